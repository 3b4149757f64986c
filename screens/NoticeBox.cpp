/*
 * Shows notices in one box, from direct calls and from a queue that Update fills out of
 * PlayerNotices. Update waits while the box is open, but a direct showPromat replaces the text at
 * once.
 */
#include "screens/NoticeBox.h"

#include "core/PlayerNotices.h"
#include "core/TutorialFlags.h"
#include "platform/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Text.h"

namespace pelvora {

void NoticeBox::Awake() {
  instance = this;
  // The hook looks up `instance` at each call instead of holding this box.
  TutorialFlags::noticeBox = [](const std::string& info) {
    if (instance) instance->showPromat(info);
  };
}

void NoticeBox::OnDestroy() {
  if (instance != this) return;
  instance = nullptr;
  TutorialFlags::noticeBox = nullptr;
}

void NoticeBox::showPromat(const std::string& info) {
  if (info.empty()) return;
  if (Canvas* c = canvas.Get()) c->sortingOrder = kOverPanelsOrder;
  if (Text* t = txt_promat.Get()) t->text = info;
  if (GameObject* box = promat.Get()) box->SetActive(true);
}

void NoticeBox::Update() {
  if (shown()) return;
  // New notices are taken only when the queue has run empty, which keeps them in order.
  if (waiting_.empty()) {
    for (const PlayerNotices::Notice& n : PlayerNotices::Take()) waiting_.push_back(PlayerNotices::Text(n));
  }
  if (waiting_.empty()) return;
  std::string next = std::move(waiting_.front());
  waiting_.pop_front();
  showPromat(next);
}

void NoticeBox::Hide() {
  if (GameObject* box = promat.Get()) box->SetActive(false);
  if (Canvas* c = canvas.Get()) c->sortingOrder = kLayerOrder;
}

bool NoticeBox::shown() const {
  GameObject* box = promat.Get();
  return box && box->activeSelf();
}

}  // namespace pelvora
