#pragma once

#include <curl/curl.h>

#include <string>

namespace pelvora {

// libcurl's calls, loaded with the first transfer (on the worker thread that makes it): a run
// starts without loading libcurl and the thirty-odd libraries behind it, and one that never goes
// online never loads them.
struct CurlLibrary {
  decltype(&curl_easy_init) easy_init = nullptr;
  decltype(&curl_easy_cleanup) easy_cleanup = nullptr;
  decltype(&curl_easy_setopt) easy_setopt = nullptr;
  decltype(&curl_easy_perform) easy_perform = nullptr;
  decltype(&curl_easy_getinfo) easy_getinfo = nullptr;
  decltype(&curl_easy_strerror) easy_strerror = nullptr;
  decltype(&curl_multi_init) multi_init = nullptr;
  decltype(&curl_multi_cleanup) multi_cleanup = nullptr;
  decltype(&curl_multi_add_handle) multi_add_handle = nullptr;
  decltype(&curl_multi_remove_handle) multi_remove_handle = nullptr;
  decltype(&curl_multi_perform) multi_perform = nullptr;
  decltype(&curl_multi_poll) multi_poll = nullptr;
  decltype(&curl_multi_wakeup) multi_wakeup = nullptr;
  decltype(&curl_multi_info_read) multi_info_read = nullptr;
  decltype(&curl_slist_append) slist_append = nullptr;
  decltype(&curl_slist_free_all) slist_free_all = nullptr;

  // Loaded and initialised once; null, with the reason, when libcurl cannot be had.
  static const CurlLibrary* Get(std::string& error);
  // Starts loading it on a thread of its own, for a run that will go online soon: the load then
  // overlaps the start instead of holding up the first transfer (and, as loading takes the
  // loader's lock, any thread started meanwhile).
  static void LoadInBackground();
};

}  // namespace pelvora
