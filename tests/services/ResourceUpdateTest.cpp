/*
 * Runs the resource updater through whole checks against a test server. A check fetches the
 * server's bundle_list, compares its versions with the local list, downloads what differs into
 * res/ and stores the server's list only if everything succeeded. A test first prepares both sides
 * with Serve and Local, then calls Updater, which starts afresh and so reads the local list, and
 * then Check, which steps the engine until the updater is idle. The fetcher records the addresses
 * asked for, so tests can also prove what was not downloaded.
 */
#include <condition_variable>

#include "BackendFixture.h"
#include "core/NumberManager.h"
#include "core/TableSource.h"
#include "services/update/BundleList.h"
#include "services/update/SDKBundleUpdate.h"

namespace pelvora {
namespace {

namespace fs = std::filesystem;
using testing::RecordingFetcher;
using testing::StepUntil;

// `called` tells a check that reported failure from one that reported nothing. The lambda from
// Capture keeps a pointer to this object, which therefore has to stay in place until the check has
// ended.
struct Finished {
  bool called = false;
  bool ok = false;
  std::string text;
  SDKBundleUpdate::Callback Capture() {
    return [this](bool success, const std::string& t) {
      called = true;
      ok = success;
      text = t;
    };
  }
};

// Gives a missing file a text of its own, so that it is not mistaken for an empty one.
std::string Read(const fs::path& p) { return Resources::ReadFile(p.string()).value_or("<missing>"); }

// Every file under `root`, relative to it, links included.
std::vector<std::string> FilesUnder(const fs::path& root) {
  std::vector<std::string> out;
  // With an error code, a missing root gives an empty list instead of an exception.
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, ec); it != fs::recursive_directory_iterator(); ++it) {
    // A link to a folder also counts as a folder, so links are tested first. The iterator does not
    // follow them, so what lies behind a link is not listed.
    if (it->is_symlink() || !it->is_directory()) out.push_back(it->path().lexically_relative(root).string());
  }
  // The order in which a folder is read is unspecified; sorting makes the result comparable.
  std::sort(out.begin(), out.end());
  return out;
}

class ResourceUpdate : public testing::WithServer {
 protected:
  void Serve(const std::string& name, const std::string& content) { serverDir.Write("update/android/" + name, content); }
  void Local(const std::string& list) { data.Write("res/bundle_list", list); }
  // A fresh start of the updater, with the download facility's addresses recorded.
  SDKBundleUpdate& Updater(RecordingFetcher::Script script = nullptr) {
    // A new fetcher for each start, so its addresses cover only the checks made since then.
    fetcher = std::make_shared<RecordingFetcher>(std::move(script));
    WebDownload::SetFetcher(fetcher);
    NewStart();
    return *SDKBundleUpdate::Instance();
  }
  // Runs one check to its end.
  Finished Check(SDKBundleUpdate& u) {
    Finished f;
    u.startLoadBoundle(f.Capture());
    // Waits for the updater to be idle and not for the callback, because a check that finds
    // nothing to update never calls it.
    EXPECT_TRUE(StepUntil(*engine, [&] { return !u.busy(); }));
    return f;
  }
  // `name` must already be escaped as it stands in an address, for example %20 for a space.
  std::string Url(const std::string& name) const {
    return server->origin() + "/gameupdate/pelvora/resource/android/" + name;
  }
  fs::path Res(const std::string& name) const { return data / ("res/" + name); }

  std::shared_ptr<RecordingFetcher> fetcher;
};

TEST_F(ResourceUpdate, EqualListsFetchNothingAndCallNoCallback) {
  // The version 3 is a text here and a number in the server's list. Numbers are compared as text,
  // so the two are equal.
  Local(R"({"version":"5","resource":{"data/a.csv":"3","data/b.csv":"x"}})");
  Serve("bundle_list", R"({"id":1,"version":"5","resource":{"data/a.csv":3,"data/b.csv":"x"}})");
  LogCapture log;
  SDKBundleUpdate& u = Updater();
  EXPECT_EQ(u.currentVersion, "5");
  Finished f = Check(u);
  EXPECT_FALSE(f.called);
  EXPECT_TRUE(log.Contains(LogLevel::Info, "本次更新文件数：0"));
  EXPECT_EQ(u.lastCheck().kind, SDKBundleUpdate::Outcome::Kind::UpToDate);
  EXPECT_EQ(fetcher->urls(), std::vector<std::string>{Url("bundle_list")});
  EXPECT_EQ(FilesUnder(data / "res"), std::vector<std::string>{"bundle_list"});
}

// Three files differ: data/a.csv goes from 1 to 2, and sub/dir/c.txt and the oddly named one are
// new. data/b.csv has version 1 on both sides, and data/mine.csv is known only locally.
TEST_F(ResourceUpdate, ChangedFilesAreFetchedAndTheServersListKeptThenASecondCheckFindsNothing) {
  Local(R"({"version":"1","resource":{"data/a.csv":"1","data/b.csv":"1","data/mine.csv":"1"}})");
  data.Write("res/data/mine.csv", "kept");
  const std::string serverList =
      R"({"id":4,"version":"2","resource":{"data/a.csv":"2","data/b.csv":"1","sub/dir/c.txt":"1","data/with space#1.csv":"1"}})";
  Serve("bundle_list", serverList);
  Serve("data/a.csv", "a2");
  Serve("sub/dir/c.txt", "c1");
  Serve("data/with space#1.csv", "odd name");
  SDKBundleUpdate& u = Updater();
  Finished f;
  EXPECT_EQ(u.startLoadBoundle(f.Capture()), "1");  // the version before the check
  ASSERT_TRUE(StepUntil(*engine, [&] { return !u.busy(); }));
  EXPECT_TRUE(f.called);
  EXPECT_TRUE(f.ok) << f.text;
  EXPECT_EQ(f.text, "2");
  EXPECT_EQ(u.currentVersion, "2");
  EXPECT_EQ(u.totalUpdateFileCount, 3);
  EXPECT_EQ(Read(Res("data/a.csv")), "a2");
  EXPECT_EQ(Read(Res("sub/dir/c.txt")), "c1");
  EXPECT_EQ(Read(Res("data/with space#1.csv")), "odd name");
  EXPECT_EQ(Read(Res("data/mine.csv")), "kept");  // not on the server: neither fetched nor deleted
  // This file was never on disk and is still not fetched: the lists' versions decide, not whether
  // the file exists.
  EXPECT_FALSE(fs::exists(Res("data/b.csv")));
  EXPECT_EQ(Read(Res("bundle_list")), serverList);
  // The list comes first, then the files in the order the server lists them. "#" has to be
  // escaped, as it would otherwise begin the fragment and cut the name short.
  EXPECT_EQ(fetcher->urls(), (std::vector<std::string>{Url("bundle_list"), Url("data/a.csv"), Url("sub/dir/c.txt"),
                                                       Url("data/with%20space%231.csv")}));
  EXPECT_EQ(u.lastCheck().fetched, (std::vector<std::string>{"data/a.csv", "sub/dir/c.txt", "data/with space#1.csv"}));

  // Each check compares afresh, against the list it kept.
  Finished again = Check(u);
  EXPECT_FALSE(again.called);
  EXPECT_EQ(u.lastCheck().kind, SDKBundleUpdate::Outcome::Kind::UpToDate);
  EXPECT_EQ(u.totalUpdateFileCount, 0);
}

TEST_F(ResourceUpdate, AListThatCannotBeHadOrReadFailsAndKeepsTheLocalList) {
  const std::string local = R"({"version":"1","resource":{"data/a.csv":"1"}})";
  struct Case {
    const char* what;
    const char* served;  // null: no list on the server
    const char* reason;
  };
  // In the last case the list itself is readable and only one entry has a value of the wrong type.
  // That alone fails the check. Its `reason` is null because the text is not compared.
  const Case cases[] = {{"no list", nullptr, "HTTP status 404"},
                        {"not JSON", "{version: 2", "the server's bundle_list cannot be read"},
                        {"not an object", "[1,2]", "the server's bundle_list cannot be read"},
                        {"resource not an object", R"({"version":"2","resource":["data/a.csv"]})",
                         "the server's bundle_list cannot be read"},
                        {"a version of another type", R"({"version":"2","resource":{"data/a.csv":true}})", nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Local(local);
    // Removes the list of the case before, so that "no list" holds wherever it stands in the
    // table.
    fs::remove(serverDir / "update/android/bundle_list");
    if (c.served) Serve("bundle_list", c.served);
    SDKBundleUpdate& u = Updater();
    Finished f = Check(u);
    EXPECT_TRUE(f.called);
    EXPECT_FALSE(f.ok);
    if (c.reason) {
      EXPECT_EQ(f.text, c.reason);
    }
    EXPECT_EQ(u.lastCheck().kind, SDKBundleUpdate::Outcome::Kind::Failed);
    EXPECT_EQ(Read(Res("bundle_list")), local);
    EXPECT_EQ(u.currentVersion, "1");
    // Only the list was asked for, so a failure at this stage downloads no file.
    EXPECT_EQ(fetcher->urls().size(), 1u);
  }
}

TEST_F(ResourceUpdate, NamesThatLeaveTheFolderAreRefusedTheOthersStillFetchedAndTheListKept) {
  testing::TempFolder outside;
  const std::string local = R"({"version":"1","resource":{}})";
  Local(local);
  fs::create_directories(data / "res");
  // The name link/x.csv looks harmless as text. It leads outside only because of this link on
  // disk, so checking the text of a name is not enough.
  fs::create_directory_symlink(outside.str(), data / "res/link");
  // Ten names, of which only data/ok.csv is acceptable. data/../../y.csv goes down one folder and
  // up two, and so ends above res/. The entry "bundle_list" would overwrite the updater's own
  // list.
  Serve("bundle_list", R"({"version":"2","resource":{"../evil":"1","data/ok.csv":"1","../../outside.txt":"1",)"
                       R"("/tmp/abs.txt":"1","a\\b.csv":"1","ctl\u0001.csv":"1","bundle_list":"1","link/x.csv":"1",)"
                       R"("data/../../y.csv":"1","data//z.csv":"1"}})");
  // These files exist on the server, so a download would succeed; that they are absent afterwards
  // comes from the refusal and not from a 404.
  serverDir.Write("update/evil", "evil");
  Serve("data/ok.csv", "ok");
  Serve("link/x.csv", "through the link");
  LogCapture log;
  SDKBundleUpdate& u = Updater();
  Finished f = Check(u);
  EXPECT_TRUE(f.called);
  EXPECT_FALSE(f.ok);
  EXPECT_EQ(Read(Res("data/ok.csv")), "ok");
  // One refused name is enough to keep the old list and version, although the good file has
  // already been stored.
  EXPECT_EQ(Read(Res("bundle_list")), local);
  EXPECT_EQ(u.currentVersion, "1");
  // Only the list and the good file were asked for; nothing was written outside res/.
  EXPECT_EQ(fetcher->urls(), (std::vector<std::string>{Url("bundle_list"), Url("data/ok.csv")}));
  EXPECT_EQ(FilesUnder(outside.str()), std::vector<std::string>{});
  EXPECT_EQ(FilesUnder(data.str()), (std::vector<std::string>{"res/bundle_list", "res/data/ok.csv", "res/link"}));
  EXPECT_EQ(u.lastCheck().problems.size(), 9u);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "SDKBundleUpdate: file name \"../evil\" refused: a \"..\" part"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "SDKBundleUpdate: file name \"ctl\\x01.csv\" refused: a control character"));
  EXPECT_TRUE(log.Contains(LogLevel::Error,
                           "SDKBundleUpdate: file name \"link/x.csv\" refused: the name leads out of its folder through a link"));
}

// Unlike a failed download, a failed write does not stop the check: the other file is still
// fetched. The check as a whole fails, so the local list stays.
TEST_F(ResourceUpdate, AFileThatCannotBeWrittenFailsTheCheckAndTheNextCheckFetchesAgain) {
  const std::string local = R"({"version":"1","resource":{"data/a.csv":"1","data/b.csv":"1"}})";
  Local(local);
  fs::create_directories(Res("data/a.csv"));  // a folder where the file belongs
  Serve("bundle_list", R"({"version":"2","resource":{"data/a.csv":"2","data/b.csv":"2"}})");
  Serve("data/a.csv", "a2");
  Serve("data/b.csv", "b2");
  LogCapture log;
  SDKBundleUpdate& u = Updater();
  Finished f = Check(u);
  EXPECT_TRUE(f.called);
  EXPECT_FALSE(f.ok);
  EXPECT_NE(f.text.find("\"data/a.csv\" not written"), std::string::npos) << f.text;
  EXPECT_TRUE(log.Contains(LogLevel::Error, "file is data/a.csv"));
  EXPECT_EQ(Read(Res("data/b.csv")), "b2");  // the other file still arrived
  EXPECT_EQ(Read(Res("bundle_list")), local);
  EXPECT_EQ(u.currentVersion, "1");
  // No temporary file is left behind.
  EXPECT_EQ(FilesUnder(data / "res"), (std::vector<std::string>{"bundle_list", "data/b.csv"}));

  // fs::remove takes away a folder only when it is empty, which this one still is.
  fs::remove(Res("data/a.csv"));
  Finished second = Check(u);
  EXPECT_TRUE(second.ok) << second.text;
  // data/b.csv is fetched a second time, although it arrived before. The kept list still says
  // version 1 for it, and nothing records a partly finished update.
  EXPECT_EQ(u.lastCheck().fetched, (std::vector<std::string>{"data/a.csv", "data/b.csv"}));
  EXPECT_EQ(Read(Res("data/a.csv")), "a2");
}

// The files are fetched one after another in list order. The 404 for the second ends the check, so
// c.csv is never asked for.
TEST_F(ResourceUpdate, ADownloadErrorStopsTheCheckBeforeTheRemainingFiles) {
  Local(R"({"version":"1","resource":{}})");
  Serve("bundle_list", R"({"version":"2","resource":{"a.csv":"1","missing.csv":"1","c.csv":"1"}})");
  Serve("a.csv", "a");
  Serve("c.csv", "c");
  LogCapture log;
  SDKBundleUpdate& u = Updater();
  Finished f = Check(u);
  EXPECT_FALSE(f.ok);
  EXPECT_EQ(f.text, "HTTP status 404");
  EXPECT_EQ(fetcher->urls(), (std::vector<std::string>{Url("bundle_list"), Url("a.csv"), Url("missing.csv")}));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "SDKBundleUpdate: " + Url("missing.csv") + ": HTTP status 404"));
  EXPECT_FALSE(fs::exists(Res("c.csv")));
  EXPECT_EQ(u.currentVersion, "1");
}

TEST_F(ResourceUpdate, ASecondCheckWhileOneRunsIsRefusedAndTheFirstGoesOn) {
  Local(R"({"version":"1","resource":{}})");
  // The script below waits on these while the test goes on stepping, so it runs on another thread
  // and every access to `release` needs the lock.
  std::mutex m;
  std::condition_variable cv;
  bool release = false;
  SDKBundleUpdate& u = Updater([&](const std::string& url) -> std::optional<WebResult> {
    // Only the list is held back; the file is answered at once.
    if (url.find("bundle_list") == std::string::npos) return RecordingFetcher::Ok("file");
    std::unique_lock lock(m);
    cv.wait(lock, [&] { return release; });
    return RecordingFetcher::Ok(R"({"version":"2","resource":{"a.csv":"1"}})");
  });
  Finished first, second;
  u.startLoadBoundle(first.Capture());
  EXPECT_TRUE(u.busy());
  // The refused call still returns the current version, and its callback has run before it
  // returns, as no step of the engine lies between. These checks are EXPECT and not ASSERT so that
  // the test always gets as far as the release; leaving early would keep the fetch waiting.
  EXPECT_EQ(u.startLoadBoundle(second.Capture()), "1");
  EXPECT_TRUE(second.called);
  EXPECT_FALSE(second.ok);
  EXPECT_EQ(second.text, "an update check is already running");
  {
    // Set under the lock, so the waiting thread cannot miss the change between testing `release`
    // and going to sleep.
    std::lock_guard lock(m);
    release = true;
  }
  cv.notify_all();
  ASSERT_TRUE(StepUntil(*engine, [&] { return first.called; }));
  EXPECT_TRUE(first.ok) << first.text;
  EXPECT_EQ(Read(Res("a.csv")), "file");
  // One address for the list and one for the file: the refused check sent nothing.
  EXPECT_EQ(fetcher->urls().size(), 2u);
}

// The downloaded table carries the value 999 and lies in res/, but each of the three loaders
// returns the text that came with the game. An update therefore changes the files on disk without
// changing the balance.
TEST_F(ResourceUpdate, TheBalanceLoaderReadsTheShippedTablesEvenAfterAnUpdate) {
  Local(R"({"version":"1","resource":{"data/TreasuryData.csv":"1"}})");
  Serve("bundle_list", R"({"version":"2","resource":{"data/TreasuryData.csv":"2"}})");
  Serve("data/TreasuryData.csv", "Name,Powx\nNeedCoin,999\n");
  SDKBundleUpdate& u = Updater();
  ASSERT_TRUE(Check(u).ok);
  ASSERT_EQ(Read(Res("data/TreasuryData.csv")), "Name,Powx\nNeedCoin,999\n");
  const std::string shipped = Resources::LoadText("data/TreasuryData").value();
  EXPECT_EQ(SDKBundleUpdate::LoadRes("data/TreasuryData.csv"), shipped);
  EXPECT_EQ(TableSource::Load("data/TreasuryData.csv"), shipped);
  EXPECT_EQ(NumberManager::LoadRes("/TreasuryData.csv"), shipped);
  LogCapture log;
  // A missing resource gives an empty text and an error in the log here, while NumberManager tells
  // it apart as nullopt.
  EXPECT_EQ(SDKBundleUpdate::LoadRes("data/test1"), "");
  EXPECT_TRUE(log.Contains(LogLevel::Error, "SDKBundleUpdate: no shipped resource data/test1"));
  EXPECT_EQ(NumberManager::LoadRes("/NoSuchTable.csv"), std::nullopt);
  // Without the updater the shipped tables are read directly.
  engine.reset();
  EXPECT_EQ(NumberManager::LoadRes("/TreasuryData.csv"), shipped);
}

// Local is not called, so the updater falls back on the list that came with the game. Starting
// does not copy that list into res/.
TEST_F(ResourceUpdate, TheShippedListNamesTheShippedTables) {
  SDKBundleUpdate& u = Updater();
  ASSERT_FALSE(fs::exists(Res("bundle_list")));
  EXPECT_EQ(u.currentVersion, "1");
  ASSERT_TRUE(u.jdLocalFile);
  EXPECT_TRUE(u.jdLocalFile->refused.empty());
  EXPECT_EQ(u.LocalBundleVersion.size(), 5u);
  // Each name in the list has to exist below the resource root and also load as a table, so a
  // table renamed or removed without its entry fails here.
  for (const auto& [name, version] : u.LocalBundleVersion) {
    EXPECT_TRUE(fs::is_regular_file(fs::path(Resources::Root()) / name)) << name;
    EXPECT_TRUE(TableSource::Load(name).has_value()) << name;
  }
}

TEST_F(ResourceUpdate, TheListReaderTakesTextsAndNumbersAndRefusesTheRest) {
  struct Case {
    const char* text;
    bool readable;
    const char* version;
    size_t files;
    size_t refused;
  };
  // An empty text is a readable list without version and files. A bad value inside `resource`
  // refuses only its own entry, as with null and [] beside the good "c", whereas a null version or
  // a `resource` that is no object makes the whole list unreadable. Very deep nesting is reported
  // as unreadable too.
  const Case cases[] = {
      {"", true, nullptr, 0, 0},
      {R"({"version":"3","resource":{"a":"1","b":2,"c":2.0,"d":2.5}})", true, "3", 4, 0},
      {R"({"version":7,"id":1})", true, "7", 0, 0},
      {R"({"resource":{"a":null,"b":[],"c":"1"}})", true, nullptr, 1, 2},
      {R"({"version":null})", false, nullptr, 0, 0},
      {R"({"resource":"a"})", false, nullptr, 0, 0},
      {"[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]"
       "]]]]]]]]]]]]]]]]]]]]]]]]]]",
       false, nullptr, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string error;
    auto list = BundleList::Parse(c.text, error);
    ASSERT_EQ(list.has_value(), c.readable) << error;
    // The remaining checks look into the list, which exists only for a readable text.
    if (!list) continue;
    EXPECT_EQ(list->version.has_value(), c.version != nullptr);
    if (c.version) {
      EXPECT_EQ(*list->version, c.version);
    }
    EXPECT_EQ(list->resource.size(), c.files);
    EXPECT_EQ(list->refused.size(), c.refused);
  }
  std::string error;
  auto list = BundleList::Parse(R"({"resource":{"z":"1","a":2.0,"m":2.5}})", error);
  ASSERT_TRUE(list);
  // In the list's order, numbers as text.
  std::vector<std::pair<std::string, std::string>> entries(list->resource.begin(), list->resource.end());
  EXPECT_EQ(entries, (std::vector<std::pair<std::string, std::string>>{{"z", "1"}, {"a", "2"}, {"m", "2.5"}}));
}

}  // namespace
}  // namespace pelvora
