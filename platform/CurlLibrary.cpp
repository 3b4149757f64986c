/*
 * Opens libcurl at run time and fills a table of function pointers from it, once per process. Load
 * returns either a complete table or an error text, and Get hands that one outcome to every
 * caller. LoadInBackground makes the first Get happen on another thread; a Get called meanwhile
 * waits for it in call_once.
 */
#include "platform/CurlLibrary.h"

#include <dlfcn.h>

#include <mutex>

#include "platform/BackgroundThreads.h"

namespace pelvora {
namespace {

struct Loaded {
  CurlLibrary calls;
  bool ok = false;
  std::string error;
};

// Adds each absent name to the list instead of stopping, so one error can name them all, as in
// "curl_multi_poll, curl_multi_wakeup". The cast takes its type from the slot, which must
// therefore match the named function.
template <typename Fn>
void Bind(void* handle, const char* name, Fn& slot, std::string& missing) {
  slot = reinterpret_cast<Fn>(dlsym(handle, name));
  if (!slot) missing += (missing.empty() ? "" : ", ") + std::string(name);
}

Loaded Load() {
  Loaded l;
  // The soname of libcurl 7 and 8; never unloaded, as detached workers may hold handles until
  // the program ends.
  void* handle = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    // dlerror may return null, and building a string from null is undefined.
    const char* why = dlerror();
    l.error = std::string("the HTTP library libcurl.so.4 could not be loaded: ") + (why ? why : "unknown reason");
    return l;
  }
  std::string missing;
  CurlLibrary& c = l.calls;
  Bind(handle, "curl_easy_init", c.easy_init, missing);
  Bind(handle, "curl_easy_cleanup", c.easy_cleanup, missing);
  Bind(handle, "curl_easy_setopt", c.easy_setopt, missing);
  Bind(handle, "curl_easy_perform", c.easy_perform, missing);
  Bind(handle, "curl_easy_getinfo", c.easy_getinfo, missing);
  Bind(handle, "curl_easy_strerror", c.easy_strerror, missing);
  Bind(handle, "curl_multi_init", c.multi_init, missing);
  Bind(handle, "curl_multi_cleanup", c.multi_cleanup, missing);
  Bind(handle, "curl_multi_add_handle", c.multi_add_handle, missing);
  Bind(handle, "curl_multi_remove_handle", c.multi_remove_handle, missing);
  Bind(handle, "curl_multi_perform", c.multi_perform, missing);
  Bind(handle, "curl_multi_poll", c.multi_poll, missing);
  Bind(handle, "curl_multi_wakeup", c.multi_wakeup, missing);
  Bind(handle, "curl_multi_info_read", c.multi_info_read, missing);
  Bind(handle, "curl_slist_append", c.slist_append, missing);
  Bind(handle, "curl_slist_free_all", c.slist_free_all, missing);
  // Kept out of the table because it is needed only here.
  decltype(&curl_global_init) globalInit = nullptr;
  Bind(handle, "curl_global_init", globalInit, missing);
  // Must come before globalInit is called, since that pointer is null if its name was missing.
  if (!missing.empty()) {
    l.error = "the HTTP library libcurl.so.4 is too old (it lacks " + missing + ")";
    return l;
  }
  // Never cleaned up, for the same reason.
  if (CURLcode code = globalInit(CURL_GLOBAL_DEFAULT); code != CURLE_OK) {
    l.error = "the HTTP library could not start (curl code " + std::to_string(static_cast<int>(code)) + ")";
    return l;
  }
  l.ok = true;
  return l;
}

}  // namespace

const CurlLibrary* CurlLibrary::Get(std::string& error) {
  static std::once_flag once;
  // Never destroyed, as transfers on background threads may outlast the program's end.
  static Loaded* loaded = nullptr;
  std::call_once(once, [] { loaded = new Loaded(Load()); });
  // Read without a lock: call_once returns only after the load has finished, and nothing changes
  // the result later. A failed load is kept too, so later calls report the same error without
  // trying again.
  if (!loaded->ok) {
    error = loaded->error;
    return nullptr;
  }
  return &loaded->calls;
}

void CurlLibrary::LoadInBackground() {
  BackgroundThreads::Run([] {
    std::string ignored;  // the first transfer reports it
    Get(ignored);
  });
}

}  // namespace pelvora
