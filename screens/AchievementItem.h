#pragma once

#include <string>
#include <vector>

#include "core/Achievement.h"
#include "platform/Component.h"
#include "platform/Ref.h"

namespace pelvora {

class GameObject;
class Image;
class Text;
class UiParts;

// One row of the achievement list: name, icon, tiers as stars, progress towards the current
// threshold, and the claim of its gold-bar reward.
class AchievementItem : public Component {
 public:
  // Scene configuration.
  Ref<Image> icon;
  Ref<Text> txt_Name, txt_description, txt_progress, txt_reward;
  Ref<Image> image_progress;
  Ref<GameObject> progressBar, btn_getReward, perfection, _Level, ClickEffect;
  std::string template_Level;  // template of one tier star; its child 0 is the lit star
  float starStep = 21;         // distance between two stars, in canvas units

  // Row state.
  int level = 0;
  float currentNeed = 0;
  float ThisNum = 0;
  Achievement _achievement;
  bool isCanGet = false;
  std::vector<Ref<GameObject>> levelItem;

  void GenerateItem(const Achievement& a);
  void UpdateItem();
  void GetReward();
  bool Bind(UiParts& parts);

  void OnEnable() override;

 private:
  Routine FillProgress();
  float fillTarget_ = 0;
};

}  // namespace pelvora
