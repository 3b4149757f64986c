#pragma once

#include <filesystem>
#include <mutex>
#include <string>

namespace pelvora {

// The online parameters the reference server hands out, read from its data folder's
// params.json and read again whenever that file changes. The file is either an object from
// parameter name to value ({"ShowBanner": "0", "UPAdsVideo": 3}) or a list of
// {"name", "value", "remark"} records. Without the file the list is empty.
class ParamSource {
 public:
  explicit ParamSource(std::string path) : path_(std::move(path)) {}

  // The reply of the parameter server: {"code", "dataCount", "message", "dataList"}, every
  // value a text. A file that cannot be read gives code 1, its reason and an empty list.
  std::string Reply();

 private:
  void Refresh();
  std::string path_;
  std::mutex mutex_;
  bool known_ = false;
  std::filesystem::file_time_type stamp_{};
  uintmax_t size_ = 0;
  std::string reply_;
};

}  // namespace pelvora
