/*
 * Animates a label's number and scale on unscaled time. SetText and SetNumber store what to show
 * and start a punch or a count; Update advances both and goes to sleep once neither runs. So
 * whatever starts one must also call SetUpdateOnRequest(false). A count is running while counting_
 * is set, a punch while punchAt_ is not negative.
 */
#include "screens/CountUpText.h"

#include <cmath>

#include "platform/Easing.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/ui/Text.h"

namespace pelvora {

Text* CountUpText::Label() const { return GetComponent<Text>(); }

void CountUpText::AddTo(GameObject* root, std::initializer_list<const char*> paths) {
  for (const char* path : paths) {
    // Labels that already have the component are skipped, so calling this again adds no second
    // one.
    if (GameObject* o = root->Find(path); o && o->GetComponent<Text>() && !o->GetComponent<CountUpText>()) {
      o->AddComponent<CountUpText>();
    }
  }
}

void CountUpText::Show(Text* label, const std::string& text) {
  if (!label) return;
  if (auto* c = label->GetComponent<CountUpText>()) c->SetText(text);
  else label->text = text;
}

void CountUpText::ShowNumber(Text* label, float value, Format format) {
  if (!label) return;
  if (auto* c = label->GetComponent<CountUpText>()) c->SetNumber(value, std::move(format));
  else label->text = format(value);
}

void CountUpText::Punch() {
  // The rest size is read only when no punch runs. Read in mid-punch, a swollen 1.16 would become
  // the new rest size and the label would grow with each change.
  if (punchAt_ < 0) baseScale_ = transform().localScale().x;
  punchAt_ = engine().time().unscaledTime();
  SetUpdateOnRequest(false);
}

void CountUpText::SetText(const std::string& text) {
  Text* t = Label();
  if (!t) return;
  bool changed = hasText_ && t->text != text;
  t->text = text;
  hasText_ = true;
  // The next number after a text is shown at once, with no count from an outdated value.
  hasNumber_ = false;
  counting_ = false;
  // A hidden label changes without a show nobody sees.
  if (changed && gameObject().activeInHierarchy()) Punch();
}

void CountUpText::SetNumber(float value, Format format) {
  Text* t = Label();
  if (!t) return;
  format_ = std::move(format);
  bool visible = gameObject().activeInHierarchy();
  // Infinite or NaN values cannot be interpolated, so they too are set directly.
  if (!hasNumber_ || !visible || !std::isfinite(value) || !std::isfinite(to_)) {
    from_ = to_ = value;
    counting_ = false;
    hasNumber_ = true;
    hasText_ = true;
    t->text = format_(value);
    return;
  }
  // A count already heading for this value runs on undisturbed.
  if (value == to_) return;
  // Counting on from where the shown number is now, so quick changes do not jump back.
  float shown = to_;
  if (counting_) {
    float k = static_cast<float>((engine().time().unscaledTime() - countAt_) / countSeconds);
    shown = from_ + (to_ - from_) * Easing::Evaluate(Ease::OutCubic, k);
  }
  from_ = shown;
  to_ = value;
  countAt_ = engine().time().unscaledTime();
  counting_ = true;
  SetUpdateOnRequest(false);
  Punch();
}

void CountUpText::Finish() {
  if (counting_) {
    counting_ = false;
    if (Text* t = Label()) t->text = format_(to_);
  }
  if (punchAt_ >= 0) {
    punchAt_ = -1;
    transform().SetLocalScale({baseScale_, baseScale_, 1});
  }
}

void CountUpText::Update() {
  if (!counting_ && punchAt_ < 0) {
    // Idle labels sleep in fast runs until a count or a punch starts.
    SetUpdateOnRequest(true);
    return;
  }
  double now = engine().time().unscaledTime();
  if (counting_) {
    double k = (now - countAt_) / countSeconds;
    Text* t = Label();
    if (k >= 1) {
      counting_ = false;
      if (t) t->text = format_(to_);
    } else if (t) {
      // From 100 to 200, half the time gives an eased 0.875 and shows 187.5.
      t->text = format_(from_ + (to_ - from_) * Easing::Evaluate(Ease::OutCubic, static_cast<float>(k)));
    }
  }
  if (punchAt_ >= 0) {
    double k = (now - punchAt_) / punchSeconds;
    float s = baseScale_;
    // The sine rises from 0 to 1 and back, so the label peaks halfway at 1.16 times its base and
    // ends exactly on the base.
    if (k >= 1) punchAt_ = -1;
    else s = baseScale_ * (1 + punchScale * static_cast<float>(std::sin(3.14159265 * k)));
    transform().SetLocalScale({s, s, 1});
  }
}

}  // namespace pelvora
