#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pelvora {

// Names that come from outside (the update server's file list, image ids) joined to a folder of
// ours without ever leaving it.
class SafePath {
 public:
  // A relative name of folders and a file joined by "/": no absolute path, no "." or ".."
  // part, no empty part, no backslash, colon or control character, at most 255 bytes a part
  // and 1024 in all. False with the reason otherwise.
  static bool CheckRelative(std::string_view name, std::string& why);
  // A single file name: the same rules, and no "/" either.
  static bool CheckFileName(std::string_view name, std::string& why);
  // `root` joined with a name that passed the check; nothing, with the reason, when the result
  // would not lie inside `root` (also through links already on disk).
  static std::optional<std::string> Resolve(const std::string& root, std::string_view name, std::string& why);
  // Every byte outside letters, digits, "-", ".", "_", "~" and "/" percent-encoded, for a name
  // in a download address.
  static std::string UrlEncodePath(std::string_view name);
  // The name with control and non-ASCII bytes shown as \xNN, for a log line.
  static std::string Printable(std::string_view name);
  // Writes `bytes` to a temporary file beside `path` and renames it over `path`, creating the
  // folder first; false with the reason, leaving any earlier file as it was.
  static bool WriteReplacing(const std::string& path, std::string_view bytes, std::string& why);
};

}  // namespace pelvora
