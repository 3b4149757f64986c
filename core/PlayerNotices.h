#pragma once

#include <string>
#include <utility>
#include <vector>

#include "core/XLocalization.h"

namespace pelvora {

// Messages for the player that arise outside the screens (a damaged save found at start, a disk
// that refuses writes): kept here until a screen shows them. A notice is a localisation key,
// whose text may hold "{0}" for its argument (a file name, a reason).
class PlayerNotices {
 public:
  struct Notice {
    std::string key;
    std::string argument;
  };

  static void Post(std::string key, std::string argument = {}) {
    pending().push_back({std::move(key), std::move(argument)});
  }
  // Every notice not shown yet, oldest first; the list is then empty.
  static std::vector<Notice> Take() { return std::exchange(pending(), {}); }
  static bool Empty() { return pending().empty(); }
  static void Reset() { pending().clear(); }

  // The notice in the current language; the argument is itself looked up, so a known reason
  // ("disk full") reads in the player's language too.
  static std::string Text(const Notice& n) {
    std::string text = XLocalization::Get(n.key);
    auto at = text.find("{0}");
    if (at != std::string::npos) text.replace(at, 3, n.argument.empty() ? "" : XLocalization::Get(n.argument));
    return text;
  }

  // Keys of the notices the game posts.
  static constexpr const char* kSaveRestored = "存档已损坏，已移到{0}，并恢复了最近的备份。";
  static constexpr const char* kSaveStartedNew = "存档已损坏，已移到{0}；没有可用的备份，游戏重新开始。";
  static constexpr const char* kSaveFailing = "无法保存进度：{0}。游戏会继续尝试保存。";

 private:
  static std::vector<Notice>& pending() {
    static std::vector<Notice> list;
    return list;
  }
};

}  // namespace pelvora
