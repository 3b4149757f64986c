/*
 * Checks the order in which the engine calls its components and what becomes of objects as they
 * are hidden, destroyed or carried across scenes. Most tests add probes that append their name and
 * the callback to one shared list, step the engine, and compare the list with the exact sequence
 * expected. Others look at references, searches, transforms or captured log lines instead. The
 * list is cleared before each test, and again within a test to drop the setup calls.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Engine.h"
#include "platform/Log.h"

namespace pelvora {
namespace {

// Shared by all probes, so it shows the order of calls across components as well as within one. It
// outlives each test's engine, which is why the fixture clears it.
std::vector<std::string> gCalls;

class Probe : public Component {
 public:
  explicit Probe(std::string n, int order = 0) : name(std::move(n)), order_(order) {}
  std::string name;
  // Lower values run first, so -200 comes before -100 and 0.
  int ExecutionOrder() const override { return order_; }
  void Awake() override { gCalls.push_back(name + ".Awake"); }
  void OnEnable() override { gCalls.push_back(name + ".OnEnable"); }
  void Start() override { gCalls.push_back(name + ".Start"); }
  void Update() override { gCalls.push_back(name + ".Update"); }
  void OnDisable() override { gCalls.push_back(name + ".OnDisable"); }
  void OnDestroy() override { gCalls.push_back(name + ".OnDestroy"); }
  void OnApplicationPause(bool p) override { gCalls.push_back(name + (p ? ".Pause" : ".Resume")); }
  void OnApplicationQuit() override { gCalls.push_back(name + ".Quit"); }

 private:
  int order_;
};

class LifecycleTest : public ::testing::Test {
 protected:
  void SetUp() override { gCalls.clear(); }
  Engine engine;
};

TEST_F(LifecycleTest, AwakeAndEnableAtOnceStartBeforeFirstUpdate) {
  GameObject* o = engine.CreateObject("o");
  o->AddComponent<Probe>("a");
  EXPECT_EQ(gCalls, (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
  engine.Step(1.0 / 60);
  EXPECT_EQ(gCalls, (std::vector<std::string>{"a.Awake", "a.OnEnable", "a.Start", "a.Update"}));
}

TEST_F(LifecycleTest, InactiveObjectWakesWhenShownAndDisablesWhenHidden) {
  GameObject* parent = engine.CreateObject("p", nullptr, false);
  // The child is active itself; it is asleep only because its parent was created inactive.
  GameObject* child = engine.CreateObject("c", parent);
  child->AddComponent<Probe>("c");
  engine.Step(0.016);
  EXPECT_TRUE(gCalls.empty()) << "a hidden parent keeps its children asleep";
  EXPECT_FALSE(child->activeInHierarchy());
  parent->SetActive(true);
  engine.Step(0.016);
  parent->SetActive(false);
  EXPECT_EQ(gCalls, (std::vector<std::string>{"c.Awake", "c.OnEnable", "c.Start", "c.Update", "c.OnDisable"}));
  gCalls.clear();
  parent->SetActive(true);
  EXPECT_EQ(gCalls, (std::vector<std::string>{"c.OnEnable"})) << "Awake and Start run once per life";
}

TEST_F(LifecycleTest, ExecutionOrderDecidesStartOrderWhateverTheCreationOrder) {
  // Components are added while the object is inactive and in the reverse of their execution order,
  // so creation order cannot give the expected result by chance.
  GameObject* o = engine.CreateObject("o", nullptr, false);
  o->AddComponent<Probe>("late", 0);
  o->AddComponent<Probe>("progress", -100);
  o->AddComponent<Probe>("balance", -200);
  o->SetActive(true);
  // Drops the Awake and OnEnable calls made by showing the object; only the order within the frame
  // is compared.
  gCalls.clear();
  engine.Step(0.016);
  // All three Starts come before the first Update, not one Start and Update per component.
  EXPECT_EQ(gCalls, (std::vector<std::string>{"balance.Start", "progress.Start", "late.Start", "balance.Update",
                                              "progress.Update", "late.Update"}));
}

TEST_F(LifecycleTest, DestroyRemovesAtEndOfFrameAndRefsGoEmpty) {
  GameObject* o = engine.CreateObject("o");
  auto* p = o->AddComponent<Probe>("a");
  Ref<GameObject> ref(o);
  Ref<Probe> pref(p);
  engine.Step(0.016);
  // Destroyed between two frames, the object lives through the next one, so its probe still gets
  // an Update before OnDisable and OnDestroy. The reference to the component empties along with
  // the one to its object.
  engine.Destroy(o);
  EXPECT_TRUE(ref) << "still there until the frame ends";
  gCalls.clear();
  engine.Step(0.016);
  EXPECT_FALSE(ref);
  EXPECT_FALSE(pref);
  EXPECT_EQ(gCalls, (std::vector<std::string>{"a.Update", "a.OnDisable", "a.OnDestroy"}));
  EXPECT_EQ(engine.Find("o"), nullptr);
}

TEST_F(LifecycleTest, DelayedDestroyWaitsItsTime) {
  GameObject* o = engine.CreateObject("o");
  Ref<GameObject> ref(o);
  engine.Destroy(o, 1.0);
  engine.Advance(0.9);
  EXPECT_TRUE(ref);
  // 0.9 s is short of the one second delay, and 0.2 s more makes 1.1 s.
  engine.Advance(0.2);
  EXPECT_FALSE(ref);
}

TEST_F(LifecycleTest, DestroyImmediateFromOwnUpdateIsSafe) {
  struct SelfRemover : Component {
    // The object goes away while its own Update is still running, so nothing may use the component
    // after this call.
    void Update() override { engine().DestroyImmediate(&gameObject()); }
  };
  GameObject* o = engine.CreateObject("o");
  o->AddComponent<SelfRemover>();
  Ref<GameObject> ref(o);
  engine.Step(0.016);
  EXPECT_FALSE(ref);
  // A second frame shows that the update pass does not come back to the removed component.
  engine.Step(0.016);
}

TEST_F(LifecycleTest, SceneChangeKeepsOnlySurvivingObjects) {
  engine.RegisterScene("A", [](Engine& e, Scene&) { e.CreateObject("fromA")->AddComponent<Probe>("a"); });
  engine.RegisterScene("B", [](Engine& e, Scene&) { e.CreateObject("fromB"); });
  engine.LoadScene("A");
  // Created while scene A is active, so it would go with that scene if it were not marked to stay.
  GameObject* keeper = engine.CreateObject("keeper");
  engine.DontDestroyOnLoad(keeper);
  engine.LoadSceneAsync("B");
  EXPECT_NE(engine.Find("fromA"), nullptr) << "a background load completes at the next frame";
  engine.Step(0.016);
  EXPECT_EQ(engine.Find("fromA"), nullptr);
  EXPECT_NE(engine.Find("fromB"), nullptr);
  EXPECT_NE(engine.Find("keeper"), nullptr);
  EXPECT_EQ(engine.activeScene()->name(), "B");
}

TEST_F(LifecycleTest, UnknownSceneAndTemplateAreLoggedNotFatal) {
  LogCapture log;
  EXPECT_FALSE(engine.LoadScene("Nope"));
  EXPECT_EQ(engine.Instantiate("Nothing"), nullptr);
  // One line for each of the two failed requests.
  EXPECT_EQ(log.Lines().size(), 2u);
}

// The sibling is added after the component that looks for it. Had Awake run inside AddComponent,
// as it does on an active object, the search would find nothing; the template holds it back until
// both are there.
TEST_F(LifecycleTest, TemplatesWakeAllComponentsTogether) {
  struct NeedsSibling : Component {
    bool sawSibling = false;
    void Awake() override { sawSibling = GetComponent<Probe>() != nullptr; }
  };
  engine.RegisterTemplate("pair", [](GameObject& o) {
    o.AddComponent<NeedsSibling>();
    o.AddComponent<Probe>("p");
  });
  GameObject* o = engine.Instantiate("pair");
  ASSERT_NE(o, nullptr);
  EXPECT_TRUE(o->GetComponent<NeedsSibling>()->sawSibling);
}

TEST_F(LifecycleTest, FindByClassAndHierarchy) {
  GameObject* root = engine.CreateObject("root");
  GameObject* mid = engine.CreateObject("mid", root);
  GameObject* leaf = engine.CreateObject("leaf", mid);
  auto* p = leaf->AddComponent<Probe>("x");
  EXPECT_EQ(root->GetComponentInChildren<Probe>(), p);
  EXPECT_EQ(leaf->GetComponentInParent<Probe>(), p);
  // The path starts below the object searched, so it does not contain "root".
  EXPECT_EQ(root->Find("mid/leaf"), leaf);
  EXPECT_EQ(engine.FindObjectOfType<Probe>(), p);
  mid->SetActive(false);
  EXPECT_EQ(engine.FindObjectOfType<Probe>(), nullptr) << "searches see active objects only";
  // Passing true includes inactive objects, which the plain search leaves out.
  EXPECT_EQ(root->GetComponentInChildren<Probe>(true), p);
}

// A search keeps its type's list after the first call: it must follow components made, removed,
// hidden and made during a pass, in update order, for the searched class and its subclasses.
class Marker : public Component {};
class SubMarker : public Marker {
 public:
  // Puts it ahead of plain markers even when it is added after them.
  int ExecutionOrder() const override { return -5; }
};
class Spawner : public Component {
 public:
  void Update() override {
    // The pointer also serves as the guard, so one marker is made however many updates run.
    if (!made) made = gameObject().AddComponent<Marker>();
  }
  Marker* made = nullptr;
};

TEST_F(LifecycleTest, SearchesFollowComponentsAfterTheFirstSearch) {
  GameObject* a = engine.CreateObject("a");
  auto* first = a->AddComponent<Marker>();
  // This first search has no earlier list to rely on; the later ones must agree with everything
  // that has changed since.
  EXPECT_EQ(engine.FindObjectsOfType<Marker>(), (std::vector<Marker*>{first}));
  EXPECT_TRUE(engine.FindObjectsOfType<SubMarker>().empty());

  GameObject* b = engine.CreateObject("b");
  auto* second = b->AddComponent<Marker>();
  auto* early = b->AddComponent<SubMarker>();
  // The subclass comes first by its order of -5, and the two plain markers follow in the order
  // they were added.
  EXPECT_EQ(engine.FindObjectsOfType<Marker>(), (std::vector<Marker*>{early, first, second}))
      << "a subclass is found, in update order";
  EXPECT_EQ(engine.FindObjectsOfType<SubMarker>(), (std::vector<SubMarker*>{early}));
  EXPECT_EQ(engine.FindObjectOfType<Marker>(), early);

  b->SetActive(false);
  EXPECT_EQ(engine.FindObjectsOfType<Marker>(), (std::vector<Marker*>{first}));
  b->SetActive(true);
  // Its removal waits for the end of the frame, yet the search right after must already leave it
  // out.
  engine.Destroy(early);
  EXPECT_EQ(engine.FindObjectsOfType<Marker>(), (std::vector<Marker*>{first, second})) << "gone at once";
  engine.Destroy(a);
  engine.Step(1.0 / 60);
  EXPECT_EQ(engine.FindObjectsOfType<Marker>(), (std::vector<Marker*>{second}));

  // Made while the update pass runs.
  auto* spawner = engine.CreateObject("s")->AddComponent<Spawner>();
  engine.Step(1.0 / 60);
  // The marker is made in the first of these frames; the second runs a pass with it present and
  // must not list it twice.
  engine.Step(1.0 / 60);
  ASSERT_NE(spawner->made, nullptr);
  EXPECT_EQ(engine.FindObjectsOfType<Marker>(), (std::vector<Marker*>{second, spawner->made}));
  // Many removed in one frame leave the lists in one sweep.
  for (int i = 0; i < 40; ++i) engine.Destroy(engine.CreateObject("x")->AddComponent<Marker>());
  // All 40 are waiting for removal when this frame ends. Just the marker components were
  // destroyed, not the objects that held them.
  engine.Step(1.0 / 60);
  EXPECT_EQ(engine.FindObjectsOfType<Marker>(), (std::vector<Marker*>{second, spawner->made}));
}

TEST_F(LifecycleTest, PauseAndQuitReachActiveComponents) {
  engine.CreateObject("o")->AddComponent<Probe>("a");
  // Never shown, so it must not hear of the pause or the quit.
  engine.CreateObject("hidden", nullptr, false)->AddComponent<Probe>("h");
  gCalls.clear();
  engine.Pause(true);
  engine.Pause(false);
  engine.Quit();
  EXPECT_EQ(gCalls, (std::vector<std::string>{"a.Pause", "a.Resume", "a.Quit"}));
  EXPECT_TRUE(engine.quitRequested());
}

TEST_F(LifecycleTest, TransformComposesParentAndHalfTurn) {
  GameObject* parent = engine.CreateObject("p");
  parent->transform().SetLocalPosition({10, 5, 0});
  parent->transform().SetLocalScale({2, 2, 1});
  GameObject* child = engine.CreateObject("c", parent);
  child->transform().SetLocalPosition({1, 1, 0});
  // The parent's scale applies before its position: 10 + 2 * 1 = 12 and 5 + 2 * 1 = 7. With the
  // half turn the x part changes sign, 10 - 2 = 8.
  EXPECT_EQ(child->transform().position(), (Vec3{12, 7, 0}));
  parent->transform().SetTurnedY(true);
  EXPECT_EQ(child->transform().position(), (Vec3{8, 7, 0})) << "the half turn about y mirrors x";
  // Setting a world position works back through the parent's scale and turn, here to a local
  // position of (5, -2.5, 0). The results are compared with a tolerance because of float rounding.
  child->transform().SetPosition({0, 0, 0});
  Vec3 back = child->transform().position();
  EXPECT_NEAR(back.x, 0, 1e-5);
  EXPECT_NEAR(back.y, 0, 1e-5);
  // With true the world position is kept. If the local one were kept instead, x would become 5.
  child->SetParent(nullptr, true);
  EXPECT_NEAR(child->transform().position().x, 0, 1e-5);
}

TEST_F(LifecycleTest, ThrowingUpdateIsLoggedAndTheFrameGoesOn) {
  struct Thrower : Component {
    void Update() override { throw std::runtime_error("boom"); }
  };
  LogCapture log;
  // Created before the probe, so the exception comes first in the update pass and the probe's
  // calls show that the pass went on.
  engine.CreateObject("t")->AddComponent<Thrower>();
  engine.CreateObject("o")->AddComponent<Probe>("after");
  gCalls.clear();
  engine.Step(0.016);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Exception in Update: boom"));
  EXPECT_EQ(gCalls, (std::vector<std::string>{"after.Start", "after.Update"}));
}

}  // namespace
}  // namespace pelvora
