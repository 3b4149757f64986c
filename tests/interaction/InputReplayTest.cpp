/*
 * Checks input scripts, in which each line of JSON gives a tap, drag or key with its time, and the
 * recorder that writes them. The parse tests work on text alone: error messages, ordering and the
 * path of a drag. The replay tests feed a script into the engine's input before each frame and
 * look at guests and camera, and one of them records such a run, parses the recording and plays it
 * into a fresh game to compare the results.
 */
#include <gtest/gtest.h>

#include <string>

#include "TouchFixture.h"
#include "app/InputScript.h"
#include "core/StoreKeys.h"

namespace pelvora {
namespace {

using testing::TouchFixture;

TEST(InputScriptParse, AMalformedLineIsNamedByFileAndLine) {
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"{\"t\": 1, \"tap\": [1, 2]}\n\n{\"t\": 2, \"tap\": [1]}", "in.txt:3: \"tap\" must be [x, y] in window pixels"},
      {"not json", "in.txt:1: not valid JSON"},
      {"[1, 2]", "in.txt:1: expected a JSON object such as {\"t\": 3.0, \"tap\": [640, 360]}"},
      {"{\"tap\": [1, 2]}", "in.txt:1: \"t\" must be a number of seconds from the start, 0 or more"},
      {"{\"t\": -1, \"tap\": [1, 2]}", "in.txt:1: \"t\" must be a number of seconds from the start, 0 or more"},
      {"{\"t\": \"soon\", \"tap\": [1, 2]}", "in.txt:1: \"t\" must be a number of seconds from the start, 0 or more"},
      {"{\"t\": 1}", "in.txt:1: expected one of \"tap\", \"drag\" or \"key\""},
      {"{\"t\": 1, \"tap\": [1, 2], \"key\": \"B\"}", "in.txt:1: only one of \"tap\", \"drag\" or \"key\" a line"},
      {"{\"t\": 1, \"tap\": [1, 2], \"duration\": 1}", "in.txt:1: \"duration\" belongs to a drag"},
      {"{\"t\": 1, \"drag\": [[1, 2]], \"duration\": 1}",
       "in.txt:1: \"drag\" must be a list of two or more [x, y] points in window pixels"},
      {"{\"t\": 1, \"drag\": [[1, 2], [3, \"x\"]], \"duration\": 1}",
       "in.txt:1: \"drag\" must be a list of two or more [x, y] points in window pixels"},
      {"{\"t\": 1, \"drag\": [[1, 2], [3, 4]]}", "in.txt:1: a drag needs \"duration\", its length in seconds, above 0"},
      {"{\"t\": 1, \"drag\": [[1, 2], [3, 4]], \"duration\": 0}",
       "in.txt:1: a drag needs \"duration\", its length in seconds, above 0"},
      {"{\"t\": 1, \"key\": \"\"}", "in.txt:1: \"key\" must be a key name such as \"B\" or \"Escape\""},
      {"{\"t\": 1, \"key\": 66}", "in.txt:1: \"key\" must be a key name such as \"B\" or \"Escape\""},
      {"{\"t\": 1, \"tap\": [1, 2], \"button\": 1}", "in.txt:1: unknown field \"button\""},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(InputScript::Parse(c.text, "in.txt", error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
  std::string error;
  // A file that can't be opened gives an error with the path alone, as there is no line to name.
  EXPECT_FALSE(InputScript::Load("/nonexistent/dir/in.txt", error));
  EXPECT_EQ(error, "/nonexistent/dir/in.txt: cannot read the input file");
}

TEST(InputScriptParse, ActionsComeInTimeOrderAndDragsMoveThroughTheirPointsEvenly) {
  std::string error;
  auto script = InputScript::Parse(
      "{\"t\": 2.0, \"key\": \"B\"}\r\n   \n{\"t\": 1.5, \"drag\": [[0, 0], [10, 0], [10, 20]], \"duration\": 1}\n"
      "{\"t\": 1.5, \"tap\": [5, 6]}\n",
      "in.txt", error);
  ASSERT_TRUE(script) << error;
  const auto& a = script->actions();
  ASSERT_EQ(a.size(), 3u);
  EXPECT_EQ(a[0].kind, InputScript::Action::Kind::Drag);
  EXPECT_EQ(a[0].line, 3);
  EXPECT_EQ(a[1].kind, InputScript::Action::Kind::Tap) << "equal times keep their order";
  EXPECT_EQ(a[2].key, "B");
  // Each stretch between points gets an equal share of the time, whatever its length. With two
  // stretches, 0.25 is halfway along the first, (5, 0), and 0.75 halfway along the second, (10,
  // 10), although the second is twice as long. A fraction above 1 stays at the last point.
  EXPECT_EQ(InputScript::PointAlong(a[0].points, 0.25), (Vec2{5, 0}));
  EXPECT_EQ(InputScript::PointAlong(a[0].points, 0.5), (Vec2{10, 0}));
  EXPECT_EQ(InputScript::PointAlong(a[0].points, 0.75), (Vec2{10, 10}));
  EXPECT_EQ(InputScript::PointAlong(a[0].points, 2), (Vec2{10, 20}));
}

// Scripts played into the game as a run plays them: fed before each frame.
class InputReplayTest : public TouchFixture {
 protected:
  void SetUp() override { StartAt(1280, 720); }

  InputScript Script(const std::string& text) {
    std::string error;
    auto s = InputScript::Parse(text, "script", error);
    // A fatal assertion can't be used in a function that returns a value, so a bad script records
    // a failure and an empty one is played.
    EXPECT_TRUE(s) << error;
    return s ? *s : InputScript{};
  }
  // Plays `seconds` of game with the script and, when given, a recorder watching.
  void Play(InputScript& script, double seconds, InputRecorder* recorder = nullptr) {
    // Adding up kFrame gathers rounding error; the small margin keeps a sum that falls just short
    // of `seconds` from adding one more frame.
    for (double t = 0; t < seconds - 1e-9; t += kFrame) {
      script.Feed(elapsed, engine->input(), engine->screenHeight());
      // The recorder looks between the feed and the frame, so it sees the same input, at the same
      // time, as the game is about to act on.
      if (recorder) recorder->Observe(elapsed, engine->input(), engine->screenHeight());
      Frame();
      elapsed += kFrame;
    }
  }
  // A screen point (y up) as a window point (y down), as scripts give them.
  std::string Window(Vec2 p) {
    // On a screen 720 high, a point 100 above the bottom becomes 620 below the top.
    return "[" + std::to_string(p.x) + ", " + std::to_string(static_cast<float>(engine->screenHeight()) - p.y) + "]";
  }
  // Game time fed to the scripts. It carries on from one Play to the next, so a script for a new
  // game needs it set back to 0.
  double elapsed = 0;
};

TEST_F(InputReplayTest, ATapOnTheDoorCallsAGuest) {
  int before = spawner().spawned;
  InputScript script = Script("{\"t\": 0.5, \"tap\": " + Window(DoorOnScreen()) + "}");
  Play(script, 1);
  EXPECT_TRUE(script.done());
  EXPECT_EQ(spawner().spawned, before + 1);
  EXPECT_EQ(store->GetInt(StoreKeys::kClickDoor), 1);
}

TEST_F(InputReplayTest, ADragMovesTheCameraAndCallsNoGuest) {
  int before = spawner().spawned;
  Vec3 start = cameraAt();
  // Read before the drag, because the distance the camera moves for a pixel grows with this size.
  float s = camera().orthographicSize;
  Vec2 door = DoorOnScreen();
  InputScript script = Script("{\"t\": 0.2, \"drag\": [" + Window(door) + ", " + Window(door + Vec2{40, 0}) +
                              "], \"duration\": 0.4}");
  Play(script, 1);
  EXPECT_TRUE(script.done());
  // 40 pixels at 0.0015 a pixel and unit of size make 0.06 times the size; at a size of 10 the
  // view would move 0.6 to the left.
  EXPECT_NEAR(cameraAt().x, start.x - 0.0015f * 40 * s, 1e-3) << "the finger went right, the view left";
  EXPECT_EQ(spawner().spawned, before) << "the drag ended over the door but was no tap";
}

TEST_F(InputReplayTest, KeysArePressedForOneFrame) {
  MyPlayerManager::devShortcuts = true;
  int before = spawner().spawned;
  InputScript script = Script("{\"t\": 0.1, \"key\": \"I\"}\n{\"t\": 0.3, \"key\": \"I\"}");
  Play(script, 0.5);
  // Exactly two: a key that stayed down after the first line would leave the second no new press
  // to make.
  EXPECT_EQ(spawner().spawned, before + 2);
  EXPECT_FALSE(engine->input().GetKey("I")) << "released after its frame";
}

// What a player did, recorded and played back on a fresh game, does the same.
TEST_F(InputReplayTest, ARecordingPlaysBackTheSameGame) {
  InputRecorder recorder;
  Vec2 door = DoorOnScreen();
  // The three actions don't overlap, and the drag starts on the door, so a recording that turned
  // its start into a tap would call an extra guest on playback.
  InputScript player = Script("{\"t\": 0.2, \"tap\": " + Window(door) + "}\n{\"t\": 0.5, \"drag\": [" + Window(door) +
                              ", " + Window(door + Vec2{60, 30}) + ", " + Window(door + Vec2{120, 0}) +
                              "], \"duration\": 0.5}\n{\"t\": 1.2, \"key\": \"B\"}");
  Play(player, 1.5, &recorder);
  // The recording is closed at the final time before its text is read.
  recorder.Close(elapsed);
  // The results are kept now, because the new game started below replaces the camera and the
  // spawner.
  Vec3 cameraAfter = cameraAt();
  int guests = spawner().spawned;

  std::string error;
  auto recorded = InputScript::Parse(recorder.text(), "recorded", error);
  ASSERT_TRUE(recorded) << error << "\n" << recorder.text();
  // The drag reached the recorder as one pointer position a frame and has to come back as a single
  // action.
  ASSERT_EQ(recorded->actions().size(), 3u) << recorder.text();
  EXPECT_EQ(recorded->actions()[0].kind, InputScript::Action::Kind::Tap);
  EXPECT_EQ(recorded->actions()[1].kind, InputScript::Action::Kind::Drag);
  EXPECT_NEAR(recorded->actions()[1].t, 0.5, 1e-3);
  EXPECT_EQ(recorded->actions()[2].key, "B");

  StartAt(1280, 720);
  // Without this the first feed would come at about 1.5 seconds, with all three actions already
  // overdue.
  elapsed = 0;
  // Slightly longer than the recorded 1.5 seconds, which leaves room for the last action to
  // finish.
  Play(*recorded, 1.6);
  EXPECT_NEAR(cameraAt().x, cameraAfter.x, 1e-3);
  EXPECT_NEAR(cameraAt().y, cameraAfter.y, 1e-3);
  EXPECT_EQ(spawner().spawned, guests);
}

TEST(InputRecorderFile, AnUnwritablePlaceIsReported) {
  InputRecorder recorder;
  std::string error;
  // The failure shows on opening, before any play is lost to a recording that can't be kept.
  EXPECT_FALSE(recorder.Open("/nonexistent/dir/rec.txt", error));
  EXPECT_EQ(error, "/nonexistent/dir/rec.txt: cannot write the recording");
}

}  // namespace
}  // namespace pelvora
