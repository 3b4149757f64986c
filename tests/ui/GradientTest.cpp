/*
 * Checks how a gradient colours the vertices of a label and how running tweens override its
 * colours. The tests call ModifyMesh directly on hand-made vertices, so no rendering is involved.
 * Where tweens matter, the engine is stepped first and the gradient is read afterwards.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/Engine.h"
#include "platform/Tween.h"
#include "platform/ui/Gradient.h"
#include "platform/ui/ImageFill.h"
#include "platform/ui/Text.h"

namespace pelvora {
namespace {

void ExpectColour(Color got, Color want) {
  EXPECT_NEAR(got.r, want.r, 1e-5);
  EXPECT_NEAR(got.g, want.g, 1e-5);
  EXPECT_NEAR(got.b, want.b, 1e-5);
  EXPECT_NEAR(got.a, want.a, 1e-5);
}

// The two triangles of a label block from y = -10 to y = 30, with one extra corner at y = 0.
std::vector<UIVertex> Block() {
  std::vector<UIVertex> v;
  // The quad's corners run from 0 to 1, so x maps to -40 to 40 and y to -10 to 30. Its two
  // triangles fill indices 0 to 5, which puts the first extra corner at index 6.
  for (Vec2 uv : ImageFill::FullQuad()) v.push_back({{uv.x * 80 - 40, uv.y * 40 - 10}, uv, Color::White()});
  v.push_back({{0, 0}, {0.5f, 0.25f}, Color::White()});
  v.push_back({{1, 0}, {0.5f, 0.25f}, Color::White()});
  v.push_back({{0, 30}, {0.5f, 1}, Color::White()});
  return v;
}

struct GradientScene : ::testing::Test {
  // Members are initialised in declaration order, so engine has to stay above label, which it
  // creates.
  Engine engine;
  GameObject* label = engine.CreateObject("title");
  Gradient* gradient;
  GradientScene() {
    label->AddComponent<Text>()->text = "100K";
    gradient = label->AddComponent<Gradient>();
    gradient->topColor = {1, 0.8f, 0, 1};
    gradient->bottomColor = {1, 0, 0, 0.5f};
  }
};

TEST_F(GradientScene, CornersBlendFromBottomToTopByHeightAndKeepTheirPlaces) {
  auto v = Block();
  auto before = v;
  gradient->ModifyMesh(v);
  for (size_t i = 0; i < v.size(); ++i) {
    EXPECT_EQ(v[i].position, before[i].position);
    EXPECT_EQ(v[i].uv, before[i].uv);
    // The share of the height above the lowest vertex. At y = 0 it is 10 / 40 = 0.25, giving green
    // 0.8 * 0.25 = 0.2 and alpha 0.5 + 0.5 * 0.25 = 0.625.
    float k = (v[i].position.y + 10) / 40;
    ExpectColour(v[i].color, {1, 0.8f * k, 0, 0.5f + 0.5f * k});
  }
  // The corner at a quarter of the height.
  ExpectColour(v[6].color, {1, 0.2f, 0, 0.625f});
}

// With all vertices at one height the share would be zero divided by zero, so NaN is checked for
// explicitly. An empty mesh must stay empty.
TEST_F(GradientScene, AFlatMeshTakesTheTopColourEverywhere) {
  std::vector<UIVertex> flat;
  for (float x : {0.0f, 5.0f, 9.0f}) flat.push_back({{x, 7}, {0, 0}, Color::Black()});
  gradient->ModifyMesh(flat);
  for (const UIVertex& v : flat) {
    EXPECT_FALSE(std::isnan(v.color.r));
    ExpectColour(v.color, gradient->topColor);
  }
  std::vector<UIVertex> none;
  gradient->ModifyMesh(none);
  EXPECT_TRUE(none.empty());
}

TEST_F(GradientScene, AColourTweenSetsTheTopAndAnAlphaTweenBothAlphas) {
  Tween* colour = Tween::Colour(*label, {0, 0, 1, 1}, {0, 1, 0, 1}, 1);
  engine.Step(0.5);
  // The expected colour is read from the tween, so this checks only that the gradient takes it
  // over for the top and leaves the bottom alone.
  ExpectColour(gradient->EffectiveTop(), colour->currentColor());
  ExpectColour(gradient->EffectiveBottom(), gradient->bottomColor);

  Tween* alpha = Tween::Alpha(*label, 1, 0, 1);
  engine.Step(0.25);
  float a = alpha->currentAlpha();
  EXPECT_NEAR(a, 0.75f, 1e-4);
  auto v = Block();
  gradient->ModifyMesh(v);
  // Read again, because the second step has moved the colour tween on as well.
  Color top = colour->currentColor();
  for (const UIVertex& c : v) {
    // The alpha tween replaces both alphas instead of scaling them: the bottom, whose own alpha is
    // 0.5, also ends at 0.75.
    EXPECT_NEAR(c.color.a, a, 1e-5);
    if (c.position.y == 30) ExpectColour(c.color, {top.r, top.g, top.b, a});
    if (c.position.y == -10) ExpectColour(c.color, {1, 0, 0, a});
  }

  // Killed tweens leave the gradient its own colours.
  colour->Kill();
  alpha->Kill();
  ExpectColour(gradient->EffectiveTop(), gradient->topColor);
  ExpectColour(gradient->EffectiveBottom(), gradient->bottomColor);
}

}  // namespace
}  // namespace pelvora
