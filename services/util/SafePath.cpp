/*
 * Decides whether an outside name may become a path under a given root, and writes files by
 * replacing them whole. Names run through CheckRelative, then Resolve compares the joined path
 * with the root twice, first as text and then with links followed. WriteReplacing takes its path
 * as given, so a name from outside has to pass Resolve first. Failures come back with the reason
 * in `why`.
 */
#include "services/util/SafePath.h"

#include <filesystem>
#include <fstream>
#include <random>

namespace pelvora {
namespace {

namespace fs = std::filesystem;

constexpr char kHex[] = "0123456789ABCDEF";

// Compares whole components, so "/database" is not inside "/data", as a text prefix test would
// have it. Both paths must already be normalised, since ".." is compared like any other part. A
// path equal to the root counts as inside.
bool Inside(const fs::path& root, const fs::path& p) {
  auto r = root.begin();
  auto q = p.begin();
  for (; r != root.end(); ++r, ++q) {
    if (r->empty() && std::next(r) == root.end()) return true;  // a root ending in "/"
    if (q == p.end() || *r != *q) return false;
  }
  return true;
}

}  // namespace

bool SafePath::CheckRelative(std::string_view name, std::string& why) {
  if (name.empty()) {
    why = "the name is empty";
    return false;
  }
  if (name.size() > 1024) {
    why = "the name is longer than 1024 bytes";
    return false;
  }
  if (name.front() == '/') {
    why = "an absolute path";
    return false;
  }
  for (char ch : name) {
    // Where char is signed, a UTF-8 byte such as 0xC3 would be negative and pass for a control
    // character below.
    auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c == 0x7F) {
      why = "a control character";
      return false;
    }
    if (c == '\\') {
      why = "a backslash";
      return false;
    }
    if (c == ':') {
      why = "a colon";
      return false;
    }
  }
  size_t start = 0;
  // The <= catches a trailing slash: for "a/" the second pass starts at 2, the end, and finds an
  // empty part.
  while (start <= name.size()) {
    size_t end = name.find('/', start);
    std::string_view part = name.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (part.empty()) {
      why = "an empty part";
      return false;
    }
    if (part == "." || part == "..") {
      why = "a \"" + std::string(part) + "\" part";
      return false;
    }
    if (part.size() > 255) {
      why = "a part longer than 255 bytes";
      return false;
    }
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return true;
}

bool SafePath::CheckFileName(std::string_view name, std::string& why) {
  if (name.find('/') != std::string_view::npos) {
    why = "a slash";
    return false;
  }
  return CheckRelative(name, why);
}

std::optional<std::string> SafePath::Resolve(const std::string& root, std::string_view name, std::string& why) {
  if (!CheckRelative(name, why)) return std::nullopt;
  fs::path base = fs::path(root).lexically_normal();
  fs::path joined = (base / fs::path(std::string(name))).lexically_normal();
  if (!Inside(base, joined) || joined == base) {
    why = "the name leaves its folder";
    return std::nullopt;
  }
  // Links already on disk could still lead out: compare the real folders.
  std::error_code ec;
  // weakly_canonical follows links in the part that exists and keeps the rest, so folders still to
  // be created do not fail here.
  fs::path realBase = fs::weakly_canonical(base, ec);
  if (ec) {
    why = "the folder cannot be resolved: " + ec.message();
    return std::nullopt;
  }
  fs::path realParent = fs::weakly_canonical(joined.parent_path(), ec);
  if (ec) {
    why = "the folder cannot be resolved: " + ec.message();
    return std::nullopt;
  }
  if (!Inside(realBase, realParent)) {
    why = "the name leads out of its folder through a link";
    return std::nullopt;
  }
  return joined.string();
}

// Works byte by byte: "é" in UTF-8 becomes "%C3%A9". An existing "%" turns into "%25", so a name
// must be encoded only once.
std::string SafePath::UrlEncodePath(std::string_view name) {
  std::string out;
  for (char ch : name) {
    auto c = static_cast<unsigned char>(ch);
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
        c == '_' || c == '~' || c == '/') {
      out += ch;
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0x0F];
    }
  }
  return out;
}

std::string SafePath::Printable(std::string_view name) {
  std::string out;
  // Cut at 200 input bytes; at up to four characters each plus the dots, the result stays within
  // 803.
  for (char ch : name.substr(0, 200)) {
    auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c >= 0x7F) {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 0x0F];
    } else {
      out += ch;
    }
  }
  if (name.size() > 200) out += "...";
  return out;
}

bool SafePath::WriteReplacing(const std::string& path, std::string_view bytes, std::string& why) {
  fs::path target(path);
  std::error_code ec;
  if (target.has_parent_path()) {
    fs::create_directories(target.parent_path(), ec);
    if (ec) {
      why = "cannot create " + target.parent_path().string() + ": " + ec.message();
      return false;
    }
  }
  if (fs::is_directory(target, ec)) {
    why = target.string() + " is a folder";
    return false;
  }
  std::random_device device;
  // Placed in the target's own folder so that the rename need not cross file systems; the random
  // number makes two writers unlikely to share a name.
  fs::path tmp = target.parent_path() / ("." + target.filename().string() + "." + std::to_string(device() % 1000000) +
                                         ".part");
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) {
      why = "cannot write " + tmp.string();
      return false;
    }
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Flushed before the check so that errors held back by buffering, such as a full disk, show
    // while the old file is still in place.
    out.flush();
    if (!out) {
      why = "cannot write " + tmp.string();
      out.close();
      fs::remove(tmp, ec);
      return false;
    }
  }
  fs::rename(tmp, target, ec);
  if (ec) {
    why = "cannot replace " + target.string() + ": " + ec.message();
    std::error_code ignored;
    fs::remove(tmp, ignored);
    return false;
  }
  return true;
}

}  // namespace pelvora
