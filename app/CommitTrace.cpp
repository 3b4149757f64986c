/*
 * An observer set on the store turns each of its calls into text appended to one open file. It is
 * called with durable false as a unit starts and with durable true once that unit is on the disk,
 * and the end record reuses the number the begin record took, so the two calls must come in that
 * order.
 */
#include "app/CommitTrace.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/KeyValueStore.h"

namespace pelvora {
namespace {

// High half of the byte first: "Az" gives 417a. Empty text gives an underscore, so that the field
// never vanishes from a line split at spaces.
std::string Hex(std::string_view bytes) {
  static const char* kDigits = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char c : bytes) {
    out += kDigits[c >> 4];
    out += kDigits[c & 15];
  }
  return out.empty() ? "_" : out;
}

std::string Value(const StoredValue& v) {
  if (auto* i = std::get_if<int32_t>(&v)) return "i " + std::to_string(*i);
  if (auto* f = std::get_if<float>(&v)) {
    // The raw bits keep the exact value, so 1.5 is written as f 3fc00000.
    uint32_t bits;
    std::memcpy(&bits, f, sizeof bits);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%08x", bits);
    return std::string("f ") + buf;
  }
  return "s " + Hex(std::get<std::string>(v));
}

struct TraceFile {
  int fd = -1;
  uint64_t unit = 0;
  ~TraceFile() {
    if (fd >= 0) close(fd);
  }
  void Put(const std::string& text) const {
    size_t done = 0;
    while (done < text.size()) {
      ssize_t n = write(fd, text.data() + done, text.size() - done);
      // An interrupted write is tried again and a partial one goes on from done; another failure
      // ends the record there.
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return;
      done += static_cast<size_t>(n);
    }
  }
};

}  // namespace

bool CommitTrace::Start(KeyValueStore& store, const std::string& path) {
  auto file = std::make_shared<TraceFile>();
  file->fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (file->fd < 0) {
    std::fprintf(stderr, "pelvora: cannot write the commit trace %s: %s\n", path.c_str(), std::strerror(errno));
    return false;
  }
  KeyValueStore* s = &store;
  // The lambda shares ownership of the file, so the descriptor stays open until the last copy of
  // the observer is gone.
  store.SetCommitObserver([file, s](bool durable, const std::set<std::string, std::less<>>& keys, bool erasesAll) {
    if (durable) {
      file->Put("E " + std::to_string(file->unit) + "\n");
      return;
    }
    std::string text = "B " + std::to_string(++file->unit) + (erasesAll ? " 1\n" : " 0\n");
    for (const std::string& key : keys) {
      // A key of the unit with no entry in the store was erased.
      auto it = s->Entries().find(key);
      text += "K " + Hex(key) + " " + (it == s->Entries().end() ? std::string("- -") : Value(it->second)) + "\n";
    }
    file->Put(text);
  });
  return true;
}

}  // namespace pelvora
