#pragma once

#include <string>
#include <vector>

#include "core/EventInfo.h"
#include "core/PanelLoader.h"
#include "platform/Ref.h"

namespace pelvora {

class AchievementItem;
class GameObject;
class RectTransform;
class UiParts;

// The achievement list: one row per achievement in a scroll view, refreshed each time it opens.
class AchievementUI : public PanelLoader {
 public:
  std::string template_Item;  // template of a row
  Ref<GameObject> ground;     // the scrolled content the rows are created under
  // Height of a row and the gap after it, in canvas units (layout data).
  float rowHeight = 130;
  float rowGap = 10;
  std::vector<Ref<AchievementItem>> items;

  void Loading() override;
  void GenerateItem();
  void UpdateAchievementItem(EventInfo* info);
  void OnClose();
  bool Bind(UiParts& parts);
};

}  // namespace pelvora
