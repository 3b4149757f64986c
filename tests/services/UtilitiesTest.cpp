/*
 * Tests the helpers for JSON records, folders, sprites and XML, the image cache, and the object
 * and text tools. The fixture points all file access at a temporary folder and replaces the
 * picture codec, link opener, network state and downloader, which are shared by the process and
 * therefore undone in its destructor. Pictures are short texts, so a cached file can be compared
 * as a string. Image tests start a load, call Settle to step until downloads and their follow-ups
 * are finished, then compare the loaded list, the files and the requested addresses.
 */
#include <nlohmann/json.hpp>

#include "BackendFixture.h"
#include "platform/DeviceInfo.h"
#include "platform/GameObject.h"
#include "platform/Transform.h"
#include "platform/UrlOpener.h"
#include "services/util/CacheImage.h"
#include "services/util/LoadUtility.h"
#include "services/util/UFLumenTools.h"
#include "services/util/XmlDocument.h"

namespace pelvora {

// A plain record the JSON helpers store.
struct ShopRecord {
  std::string name;
  int visits = 0;
  std::vector<float> prices;
  // Lets a record that was read back be compared member by member with the one written.
  bool operator==(const ShopRecord&) const = default;
};
// Generates the JSON conversions, which must stand in the record's own namespace to be found.
// Reading with this macro throws when a member is absent, and the case "a member missing" depends
// on that.
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(ShopRecord, name, visits, prices)

namespace {

namespace fs = std::filesystem;
using testing::RecordingFetcher;
using testing::StepUntil;

// "Pictures" are the text "IMG:WxH"; PNG encoding writes the same text back.
class FakeCodec : public ImageCodec {
 public:
  std::optional<DecodedImage> Decode(std::string_view bytes, std::string& error) const override {
    int w = 0, h = 0;
    // The prefix test comes first, so the rest is cut off only when four characters exist. The
    // remainder is copied into a string because sscanf needs a terminating zero, which a
    // string_view does not promise.
    if (bytes.substr(0, 4) != "IMG:" || std::sscanf(std::string(bytes.substr(4)).c_str(), "%dx%d", &w, &h) != 2 ||
        w <= 0 || h <= 0) {
      error = "not a picture";
      return std::nullopt;
    }
    DecodedImage image;
    image.width = w;
    image.height = h;
    // Four bytes a pixel: "IMG:2x1" gives 8 bytes, all 0xFF.
    image.rgba.assign(static_cast<size_t>(w * h * 4), 0xFF);
    return image;
  }
  std::optional<std::string> EncodePng(const DecodedImage& image, std::string&) const override {
    // Encoding a decoded picture restores its text, so a cached "IMG:2x1" equals the downloaded
    // bytes.
    return "IMG:" + std::to_string(image.width) + "x" + std::to_string(image.height);
  }
};

class Utilities : public ::testing::Test {
 protected:
  // Both old values are taken in the initialiser list, before the body replaces the settings.
  Utilities() : saved(SDKData::Settings()), savedRoot(Resources::Root()) {
    SDKData::Apply(testing::TestSettings(data.str()));
    ImageCodec::Set(std::make_shared<FakeCodec>());
    UrlOpener::Set(opener);
    DeviceInfo::SetReachabilityOverride(DeviceInfo::Reachability::ViaLocalArea);
    engine = std::make_unique<Engine>();
  }
  ~Utilities() override {
    // The cache goes before the engine, because it was given a host component that lives in that
    // engine.
    CacheImage::Reset();
    engine.reset();
    WebDownload::SetFetcher(nullptr);
    ImageCodec::Set(nullptr);
    UrlOpener::Set(nullptr);
    DeviceInfo::SetReachabilityOverride(std::nullopt);
    Resources::SetRoot(savedRoot);
    SDKData::Apply(*saved);
  }
  // The image cache on a host of the test, its downloads answered by `script` where it has
  // an answer (cached files are read for real).
  CacheImage& Images(RecordingFetcher::Script script) {
    fetcher = std::make_shared<RecordingFetcher>(std::move(script));
    WebDownload::SetFetcher(fetcher);
    host = engine->CreateObject("Host")->AddComponent<Component>();
    return *CacheImage::Cache(host, [this](const std::string& id, const DecodedImage& image) {
      loaded.push_back(id + ":" + std::to_string(image.width) + "x" + std::to_string(image.height));
    });
  }
  // Steps until no download runs and every completion has been handled (a completion may start
  // another download).
  void Settle() {
    for (int i = 0; i < 5000; ++i) {
      // The count must be zero both before and after the step. Zero before means finished
      // downloads have their completions handled in this step; zero after means none of those
      // completions started another download.
      bool idle = WebDownload::InFlight() == 0;
      engine->Step(1.0 / 60);
      if (idle && WebDownload::InFlight() == 0) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Reached after 5000 rounds, at least five seconds, so a stuck download fails the test instead
    // of hanging it.
    ADD_FAILURE() << "downloads did not settle";
  }

  // Declared first, so the folder exists when the constructor body puts its path in the settings,
  // and it is removed only after the destructor body has restored the old ones.
  testing::TempFolder data;
  std::shared_ptr<const ServicesSettings> saved;
  std::string savedRoot;
  std::shared_ptr<RecordingUrlOpener> opener = std::make_shared<RecordingUrlOpener>();
  std::unique_ptr<Engine> engine;
  std::shared_ptr<RecordingFetcher> fetcher;
  Component* host = nullptr;
  std::vector<std::string> loaded;
};

// ---- LoadUtility and Serialization ----

TEST_F(Utilities, RecordsRoundTripAndMissingFilesReadAsNothingWithoutALine) {
  LogCapture log;
  ShopRecord r{"corner", 3, {1.5f, 2}};
  // Without a path the record goes into the data folder under its type's name, ShopRecord.Json.
  EXPECT_TRUE(LoadUtility::WriteJson(r));
  EXPECT_TRUE(fs::exists(data / "ShopRecord.Json"));
  EXPECT_EQ(LoadUtility::ReadJson<ShopRecord>(), r);
  // DirectorJson deletes the file, as the empty read after it shows. That read logs nothing,
  // because an absent file is an ordinary case.
  EXPECT_TRUE(LoadUtility::DirectorJson((data / "ShopRecord.Json").string()));
  EXPECT_EQ(LoadUtility::ReadJson<ShopRecord>(), std::nullopt);
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(Utilities, UnreadableFilesGiveNothingAndALineInsteadOfAnException) {
  struct Case {
    const char* what;
    const char* content;
  };
  // Each text fails at a different stage: syntax, member type, member presence and nesting depth.
  // All must give the same outcome, nothing returned and one log line.
  const Case cases[] = {{"not JSON", "{name:"},
                        {"wrong types", R"({"name":5,"visits":"many","prices":[]})"},
                        {"a member missing", R"({"name":"x"})"},
                        {"too deep", "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[]]]]]]]]]]"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh capture for each case keeps the count at one.
    LogCapture log;
    data.Write("r.json", c.content);
    EXPECT_EQ(LoadUtility::ReadJson<ShopRecord>((data / "r.json").string()), std::nullopt);
    EXPECT_EQ(log.Lines().size(), 1u);
  }
  LogCapture log;
  // A folder with something in it can be neither deleted as a file nor opened for writing, so both
  // calls fail and log one line each.
  fs::create_directories(data / "full/inner");
  EXPECT_FALSE(LoadUtility::DirectorJson((data / "full").string()));
  EXPECT_FALSE(LoadUtility::WriteJson(ShopRecord{}, (data / "full").string()));
  EXPECT_EQ(log.Lines().size(), 2u);
}

TEST_F(Utilities, DictionariesKeepTheirOrderAndARepeatedKeyReadsAsNothing) {
  InsertionOrderedMap<std::string, int> prices;
  // "waffle" is set before "cone" so that sorting by key would change the written order and fail
  // the comparison.
  prices.Set("waffle", 2);
  prices.Set("cone", 1);
  Serialization<std::string, int> wrapped(prices);
  std::string path = (data / "prices.json").string();
  EXPECT_EQ(LoadUtility::WriteJson(wrapped, path), R"({"keys":["waffle","cone"],"values":[2,1]})");
  EXPECT_EQ((LoadUtility::ReadJson<std::string, int>(path)), prices);

  // Keys and values are paired up to the shorter list: three keys with two values give two
  // entries, and "c" is dropped.
  data.Write("short.json", R"({"keys":["a","b","c"],"values":[1,2]})");
  auto shorter = LoadUtility::ReadJson<std::string, int>((data / "short.json").string());
  ASSERT_TRUE(shorter);
  EXPECT_EQ(shorter->size(), 2u);

  LogCapture log;
  // A repeated key refuses the whole file rather than letting one value win. The position in the
  // message counts from zero, so the second "a" is at 1.
  data.Write("twice.json", R"({"keys":["a","a"],"values":[1,2]})");
  EXPECT_EQ((LoadUtility::ReadJson<std::string, int>((data / "twice.json").string())), std::nullopt);
  EXPECT_TRUE(testing::LogHas(log, "the key at 1 is repeated"));
}

TEST_F(Utilities, CreateFolderJoinsItsTextsAsTheyAre) {
  std::string base = (data / "a/b").string();
  // No separator is inserted: "a/b" and "c" make the folder "a/bc", missing parents included. A
  // caller who wants a subfolder must supply the slash, as "/sub" does below.
  EXPECT_EQ(LoadUtility::CreateFolder(base, "c"), base + "c");
  EXPECT_TRUE(fs::is_directory(base + "c"));
  data.Write("file", "x");
  LogCapture log;
  // A regular file cannot have a folder beneath it, so creation fails, giving an empty text and
  // one log line.
  EXPECT_EQ(LoadUtility::CreateFolder((data / "file").string(), "/sub"), "");
  EXPECT_EQ(log.Lines().size(), 1u);
}

TEST_F(Utilities, ASpriteIsReadOnlyWhenTheCustomFolderHoldsAPicture) {
  data.Write("pic.png", "IMG:290x180");
  // The picture itself is valid here; it is refused because CusPNG holds nothing yet. The same
  // path succeeds once any picture lies in that folder.
  EXPECT_FALSE(LoadUtility::ReadSprite((data / "pic.png").string()));
  data.Write("CusPNG/any.png", "IMG:1x1");
  auto sprite = LoadUtility::ReadSprite((data / "pic.png").string());
  ASSERT_TRUE(sprite);
  EXPECT_EQ(sprite->width, 290);
  EXPECT_EQ(sprite->height, 180);
  // A pivot of 0.5 in both directions is the picture's centre.
  EXPECT_EQ(sprite->pivotX, 0.5f);
  EXPECT_EQ(sprite->pivotY, 0.5f);
  data.Write("bad.png", "<html>");
  LogCapture log;
  // Undecodable bytes and a missing file both log a line, unlike the JSON reader, which is silent
  // about a missing file.
  EXPECT_FALSE(LoadUtility::ReadSprite((data / "bad.png").string()));
  EXPECT_FALSE(LoadUtility::ReadSprite((data / "none.png").string()));
  EXPECT_EQ(log.Lines().size(), 2u);
}

TEST_F(Utilities, PackagedXmlIsReadFromTheResourcesFolderOnly) {
  testing::TempFolder root;
  root.Write("Configs/shop.xml", R"(<?xml version="1.0"?><!-- shop --><shop open="yes"><kind id="1">Vanilla &amp; more</kind><kind id="2"/></shop>)");
  // The packaged root is separate from the data folder; the fixture's destructor puts the old one
  // back.
  Resources::SetRoot(root.str());
  auto doc = LoadUtility::GetXMLInStreaming("Configs/shop.xml");
  ASSERT_TRUE(doc);
  EXPECT_EQ(doc->root.name, "shop");
  EXPECT_EQ(*doc->root.Attribute("open"), "yes");
  // The declaration and the comment are not counted as children. Child() gives the first of the
  // two elements named "kind", with its entity already decoded.
  ASSERT_EQ(doc->root.children.size(), 2u);
  EXPECT_EQ(doc->root.Child("kind")->text, "Vanilla & more");
  LogCapture log;
  // A path that climbs out of the root is refused just like a missing file, each with one line.
  EXPECT_FALSE(LoadUtility::GetXMLInStreaming("../shop.xml"));
  EXPECT_FALSE(LoadUtility::GetXMLInStreaming("Configs/none.xml"));
  EXPECT_EQ(log.Lines().size(), 2u);
}

TEST_F(Utilities, TheXmlReaderRefusesWhatIsNotWellFormed) {
  struct Case {
    const char* text;
    bool ok;
  };
  // Kept in a named string because the table stores only a pointer to its characters.
  std::string deep;
  for (int i = 0; i < 300; ++i) deep += "<a>";
  // Accepted are a byte order mark, either kind of quote, CDATA, processing instructions and a
  // bare DOCTYPE. Refused are crossed tags, entities beyond the predefined ones, repeated or
  // unquoted attributes, character zero, a second root, entity declarations, an open comment,
  // empty input and deep nesting.
  const Case cases[] = {
      {"<a/>", true},
      {"\xEF\xBB\xBF<a x='1' y=\"&#x41;&#66;\">t<![CDATA[<raw>]]><?pi?></a>", true},
      {"<!DOCTYPE a><a></a>", true},
      {"<a><b></a></b>", false},
      {"<a>&nbsp;</a>", false},
      {"<a x='1' x='2'/>", false},
      {"<a x=1/>", false},
      {"<a>&#0;</a>", false},
      {"<a></a><b/>", false},
      {"<!DOCTYPE a [<!ENTITY e 'x'>]><a/>", false},
      {"<a><!-- open", false},
      {"", false},
      {deep.c_str(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string error;
    auto doc = XmlDocument::Parse(c.text, error);
    EXPECT_EQ(doc.has_value(), c.ok) << error;
    if (!c.ok) {
      EXPECT_FALSE(error.empty());
    }
  }
  std::string error;
  auto doc = XmlDocument::Parse("<a x='1' y=\"&#x41;&#66;\">t<![CDATA[<raw>]]></a>", error);
  ASSERT_TRUE(doc);
  // The references are hexadecimal 41 and decimal 66, the codes of A and B. CDATA joins the
  // surrounding text unparsed, so its angle brackets survive.
  EXPECT_EQ(*doc->root.Attribute("y"), "AB");
  EXPECT_EQ(doc->root.text, "t<raw>");
}

// ---- CacheImage ----

TEST_F(Utilities, AMissIsDownloadedCachedAndHandedOnThenAHitComesFromDisk) {
  CacheImage& images = Images([](const std::string& url) -> std::optional<WebResult> {
    if (url == "http://img.test/a.png") return RecordingFetcher::Ok("IMG:2x1");
    return std::nullopt;
  });
  images.DownLoad("http://img.test/a.png", "a");
  Settle();
  EXPECT_EQ(loaded, std::vector<std::string>{"a:2x1"});
  EXPECT_EQ(Resources::ReadFile((data / "a.png").string()), "IMG:2x1");

  images.LoadTexture("http://img.test/a.png", "a");
  Settle();
  EXPECT_EQ(loaded, (std::vector<std::string>{"a:2x1", "a:2x1"}));
  auto urls = fetcher->urls();
  // One request for each call: the miss went to the web and the hit to disk, so the second load
  // used no network.
  ASSERT_EQ(urls.size(), 2u);
  EXPECT_EQ(urls[1].rfind("file://", 0), 0u) << urls[1];
  // An empty address loads the cached copy; LoadTexture does nothing with one.
  images.DownLoad("", "a");
  images.LoadTexture("", "a");
  Settle();
  // Of the last two calls only DownLoad hands a picture on, taking the list from two to three.
  EXPECT_EQ(loaded.size(), 3u);
}

TEST_F(Utilities, AFailedDownloadCachesNothingAndFallsBackToACachedCopy) {
  struct Case {
    const char* what;
    WebResult reply;
    bool cachedBefore;
    std::vector<std::string> loaded;
  };
  // A failed transfer falls back to a cached copy. A successful transfer whose body is no picture
  // does not: nothing is handed on, and the old copy stays untouched.
  const Case cases[] = {
      {"error, no copy", {false, 404, "", "HTTP status 404"}, false, {}},
      {"error, a copy", {false, 0, "", "Couldn't connect to server"}, true, {"b:3x3"}},
      {"an error page", RecordingFetcher::Ok("<html>not found</html>"), false, {}},
      {"an error page over a copy", RecordingFetcher::Ok("<html>not found</html>"), true, {}},
      {"an empty body", RecordingFetcher::Ok(""), false, {}},
      {"no pixel", RecordingFetcher::Ok("IMG:0x0"), false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // All cases share one image id, so the file of the previous case is removed first.
    fs::remove(data / "b.png");
    if (c.cachedBefore) data.Write("b.png", "IMG:3x3");
    loaded.clear();
    LogCapture log;
    CacheImage& images = Images([&c](const std::string& url) -> std::optional<WebResult> {
      if (url.rfind("http://", 0) == 0) return c.reply;
      return std::nullopt;
    });
    images.DownLoad("http://img.test/b.png", "b");
    Settle();
    EXPECT_EQ(loaded, c.loaded);
    if (c.cachedBefore) {
      EXPECT_EQ(Resources::ReadFile((data / "b.png").string()), "IMG:3x3");
    } else {
      EXPECT_FALSE(fs::exists(data / "b.png"));
    }
    // The log line is expected only for failed transfers and must contain the address and the
    // transfer's own error.
    if (!c.reply.ok) {
      EXPECT_TRUE(log.Contains("Failed to load image: http://img.test/b.png, " + c.reply.error));
    }
  }
}

TEST_F(Utilities, ImageIdsAreFileNamesAndOnlyTheLastCallbackReceives) {
  CacheImage& images = Images([](const std::string&) { return std::optional<WebResult>(RecordingFetcher::Ok("IMG:1x1")); });
  LogCapture log;
  // The id becomes a file name in the data folder, so a parent step, either kind of slash and an
  // empty id are refused before any request, with one line each.
  for (const char* id : {"../escape", "a/b", "", "c\\d"}) images.DownLoad("http://img.test/x.png", id);
  Settle();
  EXPECT_TRUE(fetcher->urls().empty());
  EXPECT_TRUE(loaded.empty());
  EXPECT_EQ(log.Lines().size(), 4u);

  std::vector<std::string> later;
  // A second Cache call replaces the receiver, so the fixture's own callback gets nothing from
  // here on.
  CacheImage::Cache(host, [&](const std::string& id, const DecodedImage&) { later.push_back(id); });
  images.DownLoad("http://img.test/x.png", "x");
  Settle();
  EXPECT_TRUE(loaded.empty());
  EXPECT_EQ(later, std::vector<std::string>{"x"});
}

TEST_F(Utilities, WithoutReachabilityOrHostNothingIsHandedOn) {
  CacheImage& images = Images([](const std::string&) { return std::optional<WebResult>(RecordingFetcher::Ok("IMG:1x1")); });
  DeviceInfo::SetReachabilityOverride(DeviceInfo::Reachability::NotReachable);
  images.DownLoad("http://img.test/x.png", "x");
  Settle();
  EXPECT_TRUE(loaded.empty());
  EXPECT_FALSE(fs::exists(data / "x.png"));
  DeviceInfo::SetReachabilityOverride(DeviceInfo::Reachability::ViaLocalArea);
  images.DownLoad("http://img.test/x.png", "x");
  // The host is destroyed with its download already started, so the finished picture finds no
  // receiver and is discarded.
  engine->Destroy(host);
  Settle();
  EXPECT_TRUE(loaded.empty());
  images.DownLoad("http://img.test/x.png", "x");  // no host: nothing starts
  Settle();
  // Three calls leave two fetches, as the one made without a host adds none.
  EXPECT_EQ(fetcher->urls().size(), 2u);
}

// ---- UFLumenTools ----

TEST_F(Utilities, HiddenObjectsAreFoundBelowAnActiveOne) {
  GameObject* ui = engine->CreateObject("UI");
  // Panel is created inactive, so Button below it is hidden through its parent although active
  // itself.
  GameObject* panel = engine->CreateObject("Panel", ui, false);
  GameObject* button = engine->CreateObject("Button", panel);
  EXPECT_EQ(UFLumenTools::FindHiddenObject("UI", "Panel/Button"), button);
  EXPECT_EQ(UFLumenTools::FindHiddenTransform("UI", "Panel"), &panel->transform());
  EXPECT_EQ(UFLumenTools::FindHiddenObject("UI/Panel", "Button"), nullptr);  // the explicit part must be active
  EXPECT_EQ(UFLumenTools::FindHiddenObject("UI", "Nothing"), nullptr);
  ui->SetActive(false);
  // The first argument must name an active object; with UI switched off the search has no starting
  // point.
  EXPECT_EQ(UFLumenTools::FindHiddenObject("UI", "Panel/Button"), nullptr);
}

TEST_F(Utilities, ChildrenAreReparentedShownHiddenAndRemoved) {
  GameObject* a = engine->CreateObject("A");
  GameObject* b = engine->CreateObject("B");
  // Values other than the defaults, so the checks below show that SetParent resets position to
  // zero and scale to one instead of keeping them.
  b->transform().SetLocalPosition({3, 4, 0});
  b->transform().SetLocalScale({2, 2, 2});
  UFLumenTools::SetParent(&b->transform(), &a->transform());
  EXPECT_EQ(b->parent(), a);
  EXPECT_EQ(b->transform().localPosition(), (Vec3{0, 0, 0}));
  EXPECT_EQ(b->transform().localScale(), (Vec3{1, 1, 1}));
  // A second child, so that removal has more than one object to go through.
  engine->CreateObject("C", a);
  UFLumenTools::SetChildObjectState(&a->transform(), false);
  EXPECT_FALSE(b->activeSelf());
  UFLumenTools::DestroyAllChildObject(&a->transform());
  // The children disappear with the next frame, so they are counted only after it.
  engine->Step(1.0 / 60);
  EXPECT_EQ(a->childCount(), 0u);
  LogCapture log;
  UFLumenTools::DestroyAllChildObject(nullptr);
  UFLumenTools::SetChildObjectState(nullptr, true);
  // Each null call logs this message once and does nothing else that the test can see.
  EXPECT_EQ(log.Count("Transform为空"), 2);
}

TEST_F(Utilities, TheRotationIsTakenAboutTheAxisAsGiven) {
  Quaternion q = UFLumenTools::GetQuaternionByAxisAndAngle({0, 0, 2}, 90);
  // The axis is not brought to length one: z is 2 * sin(45°), about 1.414, where a unit axis would
  // give 0.707. The angle is in degrees and is halved.
  EXPECT_NEAR(q.z, 2 * std::sin(std::numbers::pi / 4), 1e-6);
  EXPECT_NEAR(q.w, std::cos(std::numbers::pi / 4), 1e-6);
  EXPECT_EQ(q.x, 0);
}

TEST_F(Utilities, TextFilesGoToTheDefaultFolderAndOpenOnRequest) {
  LogCapture log;
  // Empty folder and file names select TextFiles/text.txt in the data folder, and the last
  // argument asks for the file to be opened.
  EXPECT_TRUE(UFLumenTools::GenerateTextFile("hello", "", "", true));
  EXPECT_EQ(Resources::ReadFile((data / "TextFiles/text.txt").string()), "hello");
  EXPECT_TRUE(log.Contains(LogLevel::Info, "hello"));
  ASSERT_EQ(opener->opened().size(), 1u);
  EXPECT_EQ(opener->opened()[0], "file://" + (data / "TextFiles/text.txt").string());
  EXPECT_TRUE(UFLumenTools::GenerateTextFile("x", (data / "mine").string(), "note.md", false));
  EXPECT_TRUE(fs::exists(data / "mine/note.md"));
  // A name that leads out of the folder is refused, and the number of opened links stays at one.
  EXPECT_FALSE(UFLumenTools::GenerateTextFile("x", "", "../out.txt", false));
  EXPECT_EQ(opener->opened().size(), 1u);
  // The path has Android's form for assets inside the application package, built around the
  // resources root.
  EXPECT_EQ(UFLumenTools::GetStreamingDataPath(), "jar:file://" + Resources::Root() + "!/assets");
}

}  // namespace
}  // namespace pelvora
