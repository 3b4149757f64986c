/*
 * Builds the achievement list and keeps its rows current. Loading subscribes to the update event
 * and then creates the rows; later events reach UpdateAchievementItem, which lets the existing
 * rows redraw themselves. GenerateItem appends without clearing, so a second call would lay
 * another set of rows over the first.
 */
#include "screens/AchievementUI.h"

#include "core/EventManager.h"
#include "core/Events.h"
#include "core/MyPlayerManager.h"
#include "platform/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "screens/AchievementItem.h"
#include "screens/UiParts.h"

namespace pelvora {

bool AchievementUI::Bind(UiParts& parts) {
  ground = parts.Object("window/list/content");
  if (auto* b = parts.Get<Button>("window/close", "a button")) b->AddListener([this] { OnClose(); });
  return parts.ok();
}

void AchievementUI::Loading() {
  EventManager::StartListening(Events::kUpdateAchievementItem, [this](EventInfo* i) { UpdateAchievementItem(i); }, this);
  GenerateItem();
}

void AchievementUI::GenerateItem() {
  GameObject* parent = ground.Get();
  if (!parent || template_Item.empty()) return;
  const auto& list = MyPlayerManager::Instance()->achievement().item;
  float y = 0;
  for (const Achievement& a : list) {
    GameObject* row = engine().Instantiate(template_Item, parent);
    if (!row) return;
    if (auto* rt = row->GetComponent<RectTransform>()) {
      // Rows hang from the top of the content, one under the other.
      rt->anchorMin = {0, 1};
      rt->anchorMax = {1, 1};
      rt->pivot = {0.5f, 1};
      rt->sizeDelta = {0, rowHeight};
      // y points up, so lower rows get negative offsets: with height 130 and gap 10 they sit at 0,
      // -140 and -280.
      rt->anchoredPosition = {0, -y};
    }
    y += rowHeight + rowGap;
    if (auto* item = row->GetComponent<AchievementItem>()) {
      item->GenerateItem(a);
      items.emplace_back(item);
    }
  }
  // The content grows to hold all rows, including the gap after the last: three rows make 420.
  if (auto* content = parent->GetComponent<RectTransform>()) content->sizeDelta.y = y;
}

void AchievementUI::UpdateAchievementItem(EventInfo*) {
  for (auto& ref : items) {
    // A row whose reference no longer resolves is skipped.
    if (AchievementItem* item = ref.Get()) item->UpdateItem();
  }
}

void AchievementUI::OnClose() { gameObject().SetActive(false); }

}  // namespace pelvora
