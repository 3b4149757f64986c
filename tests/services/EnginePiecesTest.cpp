/*
 * Checks engine-side helpers against real folders, loopback sockets and plain text buffers. The
 * identifier tests go through a temporary data folder and watch both the stored file and the
 * number of logged lines. The download tests share a fixture that owns an engine: a transfer runs
 * by itself, but its completion is handed over inside Engine::Step, so a test has to step frames
 * to see a result. Openers and fetchers are static state, and the tests put them back to null when
 * they are done.
 */
#include <sys/stat.h>

#include "BackendFixture.h"
#include "platform/CrashHook.h"
#include "platform/DeviceInfo.h"
#include "platform/UrlOpener.h"

namespace pelvora {
namespace {

namespace fs = std::filesystem;

TEST(DeviceIdentifier, IsMadeOnceKeptInTheDataFolderAndRemadeWhenDamaged) {
  testing::TempFolder data;
  std::string id = DeviceInfo::UniqueIdentifier(data.str());
  EXPECT_TRUE(DeviceInfo::IsIdentifier(id)) << id;
  EXPECT_EQ(DeviceInfo::UniqueIdentifier(data.str()), id);
  EXPECT_EQ(Resources::ReadFile((data / DeviceInfo::kIdentifierFile).string()), id + "\n");
  data.Write(DeviceInfo::kIdentifierFile, "not an id\n");
  // Capturing starts after the first identifier was made, so the single line counted below comes
  // from replacing the damaged file; reading the new identifier back adds none.
  LogCapture log;
  std::string remade = DeviceInfo::UniqueIdentifier(data.str());
  EXPECT_TRUE(DeviceInfo::IsIdentifier(remade));
  EXPECT_NE(remade, id);
  EXPECT_EQ(DeviceInfo::UniqueIdentifier(data.str()), remade);
  EXPECT_EQ(log.Lines().size(), 1u);
}

TEST(DeviceIdentifier, AFolderThatCannotBeWrittenStillGivesOneForTheRun) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
  testing::TempFolder data;
  ::chmod(data.str().c_str(), 0500);
  LogCapture log;
  // Mode 0500 allows reading and entering the folder but not creating a file, so the identifier is
  // returned without being stored.
  std::string id = DeviceInfo::UniqueIdentifier(data.str());
  ::chmod(data.str().c_str(), 0700);
  EXPECT_TRUE(DeviceInfo::IsIdentifier(id));
  EXPECT_EQ(log.Lines().size(), 1u);
  EXPECT_FALSE(fs::exists(data / DeviceInfo::kIdentifierFile));
}

// The download facility in an engine of its own.
class Downloads : public ::testing::Test {
 protected:
  ~Downloads() override {
    // The engine goes first, while the fetcher it worked with is still set; the static fetcher is
    // reset after that.
    engine.reset();
    WebDownload::SetFetcher(nullptr);
  }
  std::unique_ptr<Engine> engine = std::make_unique<Engine>();
};

TEST_F(Downloads, CompletionsRunOnTheMainThreadInTheFrameAfterTheDownloadEnded) {
  testing::RawServer peer("HTTP/1.1 200 OK\r\nContent-Length: 5\r\nConnection: close\r\n\r\nhello");
  std::thread::id main = std::this_thread::get_id();
  std::vector<std::string> seen;
  auto request = WebDownload::Get(peer.url("/file"), [&](const WebRequest& r) {
    EXPECT_EQ(std::this_thread::get_id(), main);
    // No lock is needed around this vector, because the completion runs inside Step on the thread
    // that also reads it.
    seen.push_back(r.result().ok ? r.result().bytes : r.result().error);
  });
  ASSERT_TRUE(request);
  // InFlight reaching 0 marks the end of the transfer only; the completion still waits for the
  // next Step.
  EXPECT_FALSE(request->isDone());
  while (WebDownload::InFlight() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_TRUE(seen.empty());  // not before the next frame
  engine->Step(1.0 / 60);
  EXPECT_EQ(seen, std::vector<std::string>{"hello"});
  EXPECT_TRUE(request->isDone());
  EXPECT_EQ(request->result().status, 200);
}

TEST_F(Downloads, FailuresReportTheirStatusAndReason) {
  testing::RawServer missing("HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\nConnection: close\r\n\r\nnot found");
  testing::RawServer big("HTTP/1.1 200 OK\r\nContent-Length: 2000\r\nConnection: close\r\n\r\n" + std::string(2000, 'x'));
  int port = 0;
  {
    testing::RawServer closed("");
    port = std::stoi(closed.url().substr(17));
  }
  struct Case {
    std::string url;
    std::string error;
  };
  const Case cases[] = {{missing.url("/a"), "HTTP status 404"},
                        {big.url("/b"), "the download is longer than 1000 bytes"},
                        {"http://127.0.0.1:" + std::to_string(port) + "/c", "Couldn't connect to server"},
                        {"ftp://127.0.0.1/x", "Unsupported protocol"}};
  WebLimits limits;
  // The limit holds for the four cases: the 2000-byte body breaks it, while the 9-byte 404 page
  // stays below and fails by its status alone.
  limits.maxBytes = 1000;
  limits.connectTimeoutSeconds = 2;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    std::optional<WebResult> got;
    WebDownload::Get(c.url, [&](const WebRequest& r) { got = r.result(); }, limits);
    ASSERT_TRUE(testing::StepUntil(*engine, [&] { return got.has_value(); }));
    EXPECT_FALSE(got->ok);
    EXPECT_EQ(got->error, c.error);
    EXPECT_TRUE(got->bytes.empty());
  }
}

TEST_F(Downloads, DownloadsStillRunningAtQuitNeverCallBack) {
  testing::RawServer silent("", /*hold=*/true);
  bool called = false;
  WebDownload::Get(silent.url("/slow"), [&](const WebRequest&) { called = true; });
  engine->Step(1.0 / 60);
  engine->Quit();
  EXPECT_EQ(WebDownload::InFlight(), 0);
  // A further frame after Quit would deliver a completion that was still queued.
  engine->Step(1.0 / 60);
  EXPECT_FALSE(called);
}

TEST(UrlOpenerTest, WithoutAWindowNothingOpensAndTheAddressIsLogged) {
  UrlOpener::Set(nullptr);
  LogCapture log;
  EXPECT_FALSE(UrlOpener::OpenUrl("https://example.invalid/page"));
  EXPECT_TRUE(log.Contains(LogLevel::Info, "Open address: https://example.invalid/page"));
  auto recording = std::make_shared<RecordingUrlOpener>(false);
  UrlOpener::Set(recording);
  // The call reports false although the opener did receive the address; the record shows the
  // second argument in brackets.
  EXPECT_FALSE(UrlOpener::OpenUrlWith("market://details?id=x", "store"));
  EXPECT_EQ(recording->opened(), std::vector<std::string>{"market://details?id=x [store]"});
  UrlOpener::Set(nullptr);
}

TEST(CrashHookText, CausesAreShortPlainLines) {
  char out[64];
  CrashHook::SignalCause(SIGSEGV, out, sizeof out);
  EXPECT_STREQ(out, "Fatal signal 11 (SIGSEGV)");
  // A size of 12 leaves room for 11 characters and the terminator, so the text is cut after "Fatal
  // signa".
  CrashHook::SignalCause(SIGFPE, out, 12);
  EXPECT_STREQ(out, "Fatal signa");
  const char text[] = "two\nlines\tand\x01more";
  // The length leaves out the literal's own terminator. The newline, the tab and the byte 0x01
  // each turn into one space.
  CrashHook::CopyText(out, sizeof out, text, sizeof text - 1);
  EXPECT_STREQ(out, "two lines and more");
}

}  // namespace
}  // namespace pelvora
