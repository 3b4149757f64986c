/*
 * Gives malformed resource files to the loaders and checks that each is refused with a message
 * naming the file, the place inside it and the fault. Clip cases are written to a temporary
 * resource folder, while layout cases are parsed straight from text. The last test puts one broken
 * file at a time into a copy of the shipped resources and runs the whole start check, which must
 * report the same kind of message.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "DataTestSupport.h"
#include "app/GameDataCheck.h"
#include "app/SceneLayout.h"
#include "platform/AnimationClip.h"
#include "platform/Resources.h"

namespace pelvora {
namespace {

struct BrokenCase {
  const char* name;
  std::string text;
  std::string message;  // the whole message, or its start when it ends in "..."
};

// Expectations ending in three dots are cut by those three characters and compared with the same
// length of the error, so the JSON parser's own wording after that point does not matter. An error
// shorter than the expected start still fails, because substr returns just what is there.
void ExpectMessage(const std::string& error, const BrokenCase& c) {
  std::string expected = c.message;
  if (expected.ends_with("...")) {
    expected.resize(expected.size() - 3);
    EXPECT_EQ(error.substr(0, expected.size()), expected) << c.name;
  } else {
    EXPECT_EQ(error, expected) << c.name;
  }
}

// A courier controller with one clip "Walk" of length 1 holding `clip`'s fields.
std::string Walk(const std::string& clip, const std::string& rest = "") {
  // The first argument lands inside the Walk clip. The two braces after it close the clip and the
  // clip list, so `rest` adds fields to the controller itself and has to begin with a comma, as
  // the triggers case does.
  return R"({"default": "Walk", "clips": {"Walk": {"length": 1, )" + clip + "}}" + rest + "}";
}

TEST(BrokenClip, IsRefusedNamingTheFileAndTheField) {
  const std::string file = "resources/animation/Courier.json: ";
  // Walk fixes the length at 1 s, which is why times of 1.5 and 2 are past the end. 1e39 and -1e40
  // are valid JSON numbers that fit a double but not a float, whose limit is about 3.4e38, so they
  // are refused as not finite. 7E777 does not even fit a double and fails in the parser. Positions
  // in messages count from zero: the second event is events[1].
  const BrokenCase cases[] = {
      {"EventNamingNoOperation",
       Walk(R"("events": [{"t": 0.2, "function": "EndMove"}, {"t": 0.5, "function": "Arive"}])"),
       file + "clips.Walk.events[1].function: \"Arive\" names no operation"},
      {"EventPastTheEnd", Walk(R"("events": [{"t": 1.5, "function": "EndMove"}])"),
       file + "clips.Walk.events[0].t: 1.5 s is past the clip's end at 1 s"},
      {"EventWithoutFunction", Walk(R"("events": [{"t": 0.5}])"), file + "clips.Walk.events[0].function: missing"},
      {"KeyPastTheEnd", Walk(R"("keys": [{"t": 0, "scale": [1, 1]}, {"t": 2, "scale": [2, 2]}])"),
       file + "clips.Walk.keys[1].t: 2 s is past the clip's end at 1 s"},
      {"NegativeKeyTime", Walk(R"("keys": [{"t": -0.1, "rotation": 3}])"),
       file + "clips.Walk.keys[0].t: negative time -0.1 s"},
      {"KeyValueNotFinite", Walk(R"("keys": [{"t": 0, "position": [0, 1e39]}])"),
       file + "clips.Walk.keys[0].position: not finite numbers"},
      {"RotationNotFinite", Walk(R"("keys": [{"t": 0, "rotation": -1e40}])"),
       file + "clips.Walk.keys[0].rotation: not a finite number"},
      {"ColourWithoutAlpha", Walk(R"("keys": [{"t": 0, "color": [1, 1, 1]}])"),
       file + "clips.Walk.keys[0].color: expected an array of 4 numbers"},
      {"ZeroLength", R"({"clips": {"Walk": {"length": 0}}})",
       file + "clips.Walk.length: 0 s is not a length: it must be above 0 and at most 3600 s"},
      {"AbsurdLength", R"({"clips": {"Walk": {"length": 7200}}})",
       file + "clips.Walk.length: 7200 s is not a length: it must be above 0 and at most 3600 s"},
      {"LengthNotFinite", R"({"clips": {"Walk": {"length": 1e39}}})", file + "clips.Walk.length: not a finite number"},
      {"LengthAsText", R"({"clips": {"Walk": {"length": "1"}}})", file + "clips.Walk.length: expected a number"},
      {"MissingLength", R"({"clips": {"Walk": {"loop": true}}})", file + "clips.Walk.length: missing"},
      {"MisspeltField", Walk(R"("evnets": [])"), file + "clips.Walk.evnets: unknown field"},
      {"LoopAsText", Walk(R"("loop": "yes")"), file + "clips.Walk.loop: expected true or false"},
      {"NextNamingNoClip", Walk(R"("next": "Run")"), file + "clips.Walk.next: \"Run\" names no clip of this controller"},
      {"TriggerNamingNoClip", Walk(R"("loop": true)", R"(, "triggers": {"Run": "Run"})"),
       file + "triggers.Run: \"Run\" names no clip of this controller"},
      {"NoClips", R"({"clips": {}})", file + "clips: a controller needs at least one clip"},
      {"NotJson", R"({"clips": {"Walk": )", file + "not valid JSON (parse error at line 1..."},
      {"NotAnObject", "[]", file + "expected an object"},
      // Too large for any number type: the parser throws another kind of error than for syntax.
      {"NumberOverflow", R"({"clips": {"Walk": {"length": 7E777}}})", file + "not valid JSON (number overflow..."},
  };
  for (const auto& c : cases) {
    // A new folder for each case, so the controller loaded is the one just written.
    test::TempResources temp;
    temp.Write("animation/Courier.json", c.text);
    std::string error;
    EXPECT_FALSE(AnimationLibrary::Load("Courier", error)) << c.name;
    ExpectMessage(error, c);
  }
}

TEST(BrokenClip, TheOperationsKnownAreThoseTheFloorsReceiversHandle) {
  // Registered by the staff, the conveyor pieces, the bursts, the pig and the effects.
  for (const char* op : {"PlayMading", "ShowIceCream", "EndMading", "PlayEndMading", "EndMove", "MoveToTarget", "Remove",
                         "HideThisObj", "HideParentObj"}) {
    EXPECT_TRUE(AnimationOperations::Known(op)) << op;
  }
  // The misspelling used in the clip cases has to be unknown here, or those cases would not be
  // refused for it.
  EXPECT_FALSE(AnimationOperations::Known("Arive"));
}

TEST(BrokenLayout, IsRefusedNamingTheFileAndTheField) {
  const std::string file = "resources/scenes/Game.json: ";
  // A discarded value tells LayoutWith to erase the field. A null would not do, as it would be
  // stored as the field's value and the field would still be there.
  const nlohmann::json removed = nlohmann::json(nlohmann::json::value_t::discarded);
  using test::LayoutWith;
  // Each case starts from the shipped layout and changes one place, given as a JSON pointer, so
  // the message can be traced to that change: /counters/2/position is reported as
  // counters[2].position. The last two replace the whole text, since they test input that has no
  // fields to name.
  const BrokenCase cases[] = {
      {"PositionAsText", LayoutWith("/counters/2/position", "left"),
       file + "counters[2].position: expected an array of 2 or 3 numbers"},
      {"PositionTooShort", LayoutWith("/counters/2/position", {1}),
       file + "counters[2].position: expected an array of 2 or 3 numbers"},
      {"MissingField", LayoutWith("/camera/orthographicSize", removed), file + "camera.orthographicSize: missing"},
      {"MissingSection", LayoutWith("/treasury", removed), file + "treasury: missing"},
      {"CountNotWhole", LayoutWith("/counterParts/pile/count", 2.5), file + "counterParts.pile.count: expected a whole number"},
      {"CountZero", LayoutWith("/effects/goldBurst/count", 0), file + "effects.goldBurst.count: expected a count from 1 to 100"},
      {"TwoStagePictures", LayoutWith("/counterParts/back/sprites", {"counter/back0", "counter/back1"}),
       file + "counterParts.back.sprites: expected 3 pictures, one per counter stage"},
      {"MissingPicture", LayoutWith("/counterParts/table/sprite", "counter/tabel"),
       file + "counterParts.table.sprite: \"counter/tabel\" has no picture resources/art/counter/tabel.svg"},
      {"LookArtMissing", LayoutWith("/looks/3/art", {{"headFront", "guest/hed"}}),
       file + "looks[3].art.headFront: \"guest/hed\" has no picture resources/art/guest/hed.svg"},
      {"LookNamedTwice", LayoutWith("/looks/4/name", "Guest1"), file + "looks[4].name: \"Guest1\" is used twice"},
      {"NoLooks", LayoutWith("/looks", nlohmann::json::array()), file + "looks: expected at least 1 entry"},
      {"ColourNamedWrong", LayoutWith("/counterParts/moneyText/color", "gold"),
       file + "counterParts.moneyText.color: \"gold\" names no colour of \"colors\""},
      {"UnknownField", LayoutWith("/conveyor/path", {1.0, 1.0}), file + "conveyor.path: unknown field"},
      {"RouteOfFourPoints", LayoutWith("/routes/2/points", {{0, 0}, {0, 1}, {1, 1}, {1, 0}}),
       file + "routes[2].points: expected 5 points"},
      {"CountersOutOfOrder", LayoutWith("/counters/1/id", 4), file + "counters[1].id: must be 1: counters are listed by id"},
      {"ZeroSize", LayoutWith("/floor/size", {0, 20}), file + "floor.size: sizes must be above 0"},
      {"NotJson", "{\"camera\": [", file + "not valid JSON (parse error at line 1..."},
      {"NotAnObject", "[]", file + "expected an object"},
  };
  for (const auto& c : cases) {
    std::string error;
    // Parsed from memory under the shipped file's name, which is why the messages begin with that
    // path although nothing is written.
    EXPECT_FALSE(SceneLayout::Parse(c.text, SceneLayout::kFileName, error)) << c.name;
    ExpectMessage(error, c);
  }
}

// A shipped text file without the lines that start with `prefix`.
std::string ShippedWithout(const std::string& file, const std::string& prefix) {
  // The file has to exist, as the loaded text is used without a check.
  std::string text = *Resources::LoadText(file), out;
  for (size_t start = 0; start < text.size();) {
    // A last line without a newline makes find return npos, and min turns that into the text's
    // size. For "a\nb" the first line is "a\n" and the next start is 2; then end is 3, the line is
    // "b", and start becomes 4, which ends the loop.
    size_t end = std::min(text.find('\n', start), text.size());
    std::string line = text.substr(start, end - start + 1);
    // Kept lines still carry their newline, so the rest of the file stays as shipped.
    if (!line.starts_with(prefix)) out += line;
    start = end + 1;
  }
  return out;
}

// The start refuses a broken file before the game runs: the check's message is the loader's.
TEST(BrokenData, TheStartCheckGivesTheFirstFault) {
  struct Case {
    const char* file;
    std::string text;
    std::string message;
  };
  // Some of these faults need more than one file to see. Counter 6 at index 6 keeps the layout's
  // rule that ids follow the order, and is refused because the balance table has no rows for it. A
  // text missing from English is found by comparing with Chinese. The one-line English file lacks
  // nearly all texts too, yet its carriage return is reported first.
  const Case cases[] = {
      {"animation/Courier.json", Walk(R"("loop": true, "events": [{"t": 0.3, "function": "Arive"}])"),
       "resources/animation/Courier.json: clips.Walk.events[0].function: \"Arive\" names no operation"},
      {"animation/Treasury.json", Walk(R"("keys": [{"t": 0, "sprite": "treasury/safe"}])"),
       "resources/animation/Treasury.json: clips.Walk.keys: \"treasury/safe\" has no picture resources/art/treasury/safe.svg"},
      {"scenes/Game.json", test::LayoutWith("/counters/2/position", "left"),
       "resources/scenes/Game.json: counters[2].position: expected an array of 2 or 3 numbers"},
      {"scenes/Game.json", test::LayoutWith("/counters/6", {{"id", 6}, {"position", {5.6, 5.0}}}),
       "resources/scenes/Game.json: counters[6].id: counter 6 has no rows in the balance table data/WorkbenchData"},
      {"Localization/English.txt", "升级后 = After upgrade\r\n",
       "resources/Localization/English.txt: \"升级后\": a carriage return in the text (save the file with LF line ends)"},
      {"Localization/English.txt", ShippedWithout("Localization/English.txt", "升级后 = "),
       "resources/Localization/English.txt: \"升级后\": missing (Chinese.txt has it)"},
      {"audio/clips.json", R"({"clips": {"beep": {"parts": [{"wave": "hum"}]}}})", "resources/audio/clips.json: clip 'beep': ..."},
  };
  for (const auto& c : cases) {
    // A new copy for each case: the check stops at the first fault, so a file left broken by an
    // earlier case could hide the one under test.
    test::ShippedCopy copy;
    copy.Write(c.file, c.text);
    std::string error;
    EXPECT_FALSE(GameDataCheck::Run(error)) << c.file;
    // The file name serves as the case's name in a failure.
    ExpectMessage(error, {c.file, c.text, c.message});
  }
  test::ShippedCopy copy;
  // An absent file has a message of its own, which says what needs the file instead of naming a
  // field.
  copy.Remove("animation/Starff.json");
  std::string error;
  EXPECT_FALSE(GameDataCheck::Run(error));
  EXPECT_EQ(error, "resources/animation/Starff.json: missing file (the shop floor plays it)");
}

}  // namespace
}  // namespace pelvora
