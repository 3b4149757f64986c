/*
 * Tests the HTTP helpers from pure text functions up to traffic over loopback sockets. Encoding,
 * identifiers and multipart text are compared directly, while the request tests talk to a
 * cpp-httplib server or to a raw peer that can also send broken replies or none. A failed request
 * answers with the empty text and leaves its reason to the log, so several tests read both.
 * Transport and options are static and outlast a test: a null transport selects real connections,
 * and tests that change the options put the defaults back.
 */
#include <httplib.h>

#include <future>

#include "ServicesFixture.h"
#include "services/util/SecretMask.h"

namespace pelvora {
namespace {

using testing::RawServer;
using testing::TempFolder;

TEST(HttpFormEncoding, EncodesLikeAnHtmlFormInInsertionOrder) {
  struct Case {
    HttpParams params;
    std::string expected;
  };
  // Pairs keep the order in which they were added, so z, a, m is not sorted. A space becomes "+",
  // and the characters * - . _ stay as they are while ~ is escaped, which differs from plain
  // percent-encoding of addresses. Other text is escaped byte by byte as UTF-8, three bytes for
  // each of the two Chinese characters.
  const Case cases[] = {
      {{}, ""},
      {{{"q", "a b&c"}}, "q=a+b%26c"},  // a space and an ampersand cannot split the list
      {{{"z", "1"}, {"a", "2"}, {"m", "3"}}, "z=1&a=2&m=3"},
      {{{"k=", "v=1"}}, "k%3D=v%3D1"},
      {{{"name", "金条"}}, "name=%E9%87%91%E6%9D%A1"},
      {{{"keep", "aZ09*-._"}, {"escape", "~/+%"}}, "keep=aZ09*-._&escape=%7E%2F%2B%25"},
      {{{"empty", ""}}, "empty="},
  };
  for (const auto& c : cases) EXPECT_EQ(HttpUtils::GetDicStringFormat(c.params), c.expected);
}

TEST(HttpIdentifiers, FollowTheirFormulas) {
  std::array<uint8_t, 16> zeros{};
  std::array<uint8_t, 16> ones{};
  ones.fill(0xFF);
  std::array<uint8_t, 16> counting{};
  for (size_t i = 0; i < 16; ++i) counting[i] = static_cast<uint8_t>(i + 1);

  // The bytes, each raised by one, are multiplied together and the second argument is subtracted:
  // sixteen zero bytes give 1, and 1 - 0 prints as "1".
  EXPECT_EQ(HttpUtils::GuidTo16String(zeros, 0), "1");
  // The product minus the ticks wraps around: written as the 64-bit two's-complement form.
  EXPECT_EQ(HttpUtils::GuidTo16String(zeros, 2), "ffffffffffffffff");
  // 256^16 is 0 modulo 2^64.
  EXPECT_EQ(HttpUtils::GuidTo16String(ones, 1), "ffffffffffffffff");
  // 1 - (-15) is 16, written in hexadecimal without prefix or leading zeros.
  EXPECT_EQ(HttpUtils::GuidTo16String(zeros, -15), "10");
  // The first eight bytes are read with the lowest first, so 1 to 8 give 0x0807060504030201; the
  // last eight do not show in the result.
  EXPECT_EQ(HttpUtils::GuidToLongID(counting), 0x0807060504030201LL);
  std::array<uint8_t, 16> negative{};
  // Byte 7 is the highest of the eight, so 0x80 there sets the sign bit.
  negative[7] = 0x80;
  EXPECT_LT(HttpUtils::GuidToLongID(negative), 0);

  // Without arguments a new identifier is made on each call, so two calls in a row differ.
  EXPECT_NE(HttpUtils::GuidTo16String(), HttpUtils::GuidTo16String());
  // Local ticks are past the year 2020 (637134336000000000).
  EXPECT_GT(HttpUtils::LocalTicks(), 637134336000000000LL);
}

TEST(HttpFiles, SaveImageReadsTheWholeFileOrNothing) {
  TempFolder dir;
  // The explicit length of 7 keeps the zero byte and what follows it; a plain literal would end at
  // "PNG".
  std::string bytes("\x89PNG\0\x01\xFF", 7);
  dir.Write("a.png", bytes);
  auto read = HttpUtils::SaveImage((dir / "a.png").string());
  EXPECT_EQ(std::string(read.begin(), read.end()), bytes);
  LogCapture log;
  EXPECT_TRUE(HttpUtils::SaveImage((dir / "missing.png").string()).empty());
}

TEST(HttpMultipart, FileNamesCannotInjectHeaderLines) {
  // The quote, the line breaks and the backslash become %22, %0D, %0A and %5C, so the whole name
  // stays inside the quoted filename and "X-Evil" does not start a line of its own.
  std::string body = HttpUtils::MultipartBody("B", "a\"\r\nX-Evil: 1\r\n\\.txt", "x");
  EXPECT_EQ(body,
            "\r\n--B\r\nContent-Disposition:form-data;name=\"file\";filename=\"a%22%0D%0AX-Evil: 1%0D%0A%5C.txt\"\r\n"
            "Content-Type:application/octet-stream\r\n\r\nx\r\n--B--\r\n");
}

TEST(HttpMultipart, BoundaryIsRandomUpperHexAbsentFromTheContent) {
  std::string content;
  // The content is 1600 characters of the boundary's own alphabet, so the absence checked below is
  // not simply due to different characters.
  for (int i = 0; i < 50; ++i) content += HttpUtils::NewBoundary("");
  std::string b = HttpUtils::NewBoundary(content);
  ASSERT_EQ(b.size(), 32u);
  EXPECT_EQ(b.find_first_not_of("0123456789ABCDEF"), std::string::npos);
  EXPECT_EQ(content.find(b), std::string::npos);
}

// A cpp-httplib peer on a free loopback port that records the last request.
class LoopbackPeer : public ::testing::Test {
 protected:
  void SetUp() override {
    HttpUtils::SetTransport(nullptr);
    HttpOptions o;
    o.connectTimeoutSeconds = 2;
    o.totalTimeoutSeconds = 5;
    HttpUtils::SetOptions(o);
    // Handlers run on the server's threads while the test reads `last` on its own, so both sides
    // take the mutex.
    auto record = [this](const httplib::Request& req) {
      std::lock_guard lock(mutex);
      last = req;
    };
    server.Get("/p", [record](const httplib::Request& req, httplib::Response& res) {
      // The request is recorded before the handler returns and the reply goes out, so a client
      // that has its reply can already read it through Last.
      record(req);
      res.set_content("reply 金", "text/plain");
    });
    server.Post("/p", [record](const httplib::Request& req, httplib::Response& res) {
      record(req);
      res.set_content("posted", "text/plain");
    });
    server.Get("/fail", [](const httplib::Request&, httplib::Response& res) {
      res.status = 500;
      res.set_content("error page", "text/plain");
    });
    server.Post("/fail", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content("error page", "text/plain");
    });
    server.Get("/moved", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/p"); });
    // Binding before the thread starts makes the port known here, before a request needs it.
    port = server.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port, 0);
    thread = std::thread([this] { server.listen_after_bind(); });
    // stop() before the loop runs would leave it running for good.
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  void TearDown() override {
    // stop() makes listen_after_bind return; joining first would wait forever.
    server.stop();
    thread.join();
    HttpUtils::SetOptions(HttpOptions{});
  }
  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }
  // Returns a copy made under the lock, so the caller can read it while the server goes on.
  httplib::Request Last() {
    std::lock_guard lock(mutex);
    return last;
  }

  httplib::Server server;
  int port = 0;
  std::thread thread;
  std::mutex mutex;
  httplib::Request last;
};

TEST_F(LoopbackPeer, GetWithoutParametersSendsTheAddressUnchanged) {
  LogCapture log;
  EXPECT_EQ(HttpUtils::HttpGet(url("/p")), "reply 金");
  httplib::Request req = Last();
  EXPECT_EQ(req.method, "GET");
  EXPECT_EQ(req.target, "/p");
  EXPECT_EQ(req.get_header_value("Content-Type"), "text/html;charset=UTF-8;");
  EXPECT_TRUE(log.Contains(LogLevel::Info, "HttpGet URL:" + url("/p")));
  // An empty parameter list must not leave a bare "?" at the end of the address.
  EXPECT_EQ(HttpUtils::HttpGet(url("/p"), HttpParams{}), "reply 金");
  EXPECT_EQ(Last().target, "/p");
}

TEST_F(LoopbackPeer, GetAppendsTheEncodedParametersInOrder) {
  EXPECT_EQ(HttpUtils::HttpGet(url("/p"), {{"z", "1 2"}, {"a", "x&y=z"}}), "reply 金");
  httplib::Request req = Last();
  // The target is the text as it was sent, and the two lines below are the values as the peer
  // decodes them: "x&y=z" comes back whole and not as a second parameter.
  EXPECT_EQ(req.target, "/p?z=1+2&a=x%26y%3Dz");
  EXPECT_EQ(req.get_param_value("z"), "1 2");
  EXPECT_EQ(req.get_param_value("a"), "x&y=z");
}

TEST_F(LoopbackPeer, PostIsAFormOverHttp10WithItsByteLength) {
  LogCapture log;
  EXPECT_EQ(HttpUtils::HttpPost_Dic(url("/p"), {{"name", "金条"}, {"b", "c d"}}), "posted");
  httplib::Request req = Last();
  const std::string body = "name=%E9%87%91%E6%9D%A1&b=c+d";
  EXPECT_EQ(req.method, "POST");
  EXPECT_EQ(req.version, "HTTP/1.0");
  EXPECT_EQ(req.get_header_value("Content-Type"), "application/x-www-form-urlencoded");
  // The length counts the bytes of the encoded body, 29 here, and not the characters of the
  // original values.
  EXPECT_EQ(req.get_header_value("Content-Length"), std::to_string(body.size()));
  EXPECT_FALSE(req.has_header("Expect"));
  EXPECT_EQ(req.body, body);
  EXPECT_TRUE(log.Contains(LogLevel::Info, "发送请求信息:" + body));
}

TEST_F(LoopbackPeer, AnErrorStatusYieldsTheEmptyTextNotTheErrorPage) {
  LogCapture log;
  // The peer does send a body with its status 500; it is dropped, so a caller cannot mistake an
  // error page for a reply.
  EXPECT_EQ(HttpUtils::HttpGet(url("/fail")), "");
  EXPECT_TRUE(log.Contains(LogLevel::Error, "网络异常(HttpGet)"));
  EXPECT_EQ(HttpUtils::HttpPost_Dic(url("/fail"), {{"a", "1"}}), "");
  EXPECT_TRUE(log.Contains(LogLevel::Error, "网络异常(HttpPost_Dic)"));
}

TEST_F(LoopbackPeer, RedirectsAreFollowed) { EXPECT_EQ(HttpUtils::HttpGet(url("/moved")), "reply 金"); }

TEST_F(LoopbackPeer, AsyncCallsAnswerOnTheirOwnWorkerThread) {
  std::promise<std::pair<std::string, std::thread::id>> got, posted;
  HttpUtils::AsyncHttpGet(url("/p"), {{"k", "v"}}, [&](const std::string& reply) {
    got.set_value({reply, std::this_thread::get_id()});
  });
  HttpUtils::AsyncHttoPost(url("/p"), {{"k", "v"}}, [&](const std::string& reply) {
    posted.set_value({reply, std::this_thread::get_id()});
  });
  // Waiting for both futures also keeps the promises alive until the callbacks, which refer to
  // them, have used them.
  auto g = got.get_future().get();
  auto p = posted.get_future().get();
  EXPECT_EQ(g.first, "reply 金");
  EXPECT_EQ(p.first, "posted");
  // The callback does not come back to the calling thread, so a caller must guard the data it
  // shares with it.
  EXPECT_NE(g.second, std::this_thread::get_id());
  EXPECT_NE(p.second, std::this_thread::get_id());
}

TEST(HttpUnreachable, ARefusedConnectionFailsAsTheEmptyText) {
  HttpUtils::SetTransport(nullptr);
  // A port that was free a moment ago: nothing listens there.
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  // The zeroed port lets the system choose a free one; getsockname reads it back, and closing the
  // socket leaves nobody listening there.
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  ::close(fd);
  LogCapture log;
  EXPECT_EQ(HttpUtils::HttpGet("http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/p"), "");
  EXPECT_TRUE(log.Contains(LogLevel::Error, "网络异常(HttpGet)"));
}

// Replies that are not whole HTTP responses, from a raw socket peer.
TEST(HttpBrokenReplies, GarbageTruncatedAndHugeRepliesAreFailures) {
  HttpUtils::SetTransport(nullptr);
  HttpOptions o;
  o.totalTimeoutSeconds = 5;
  o.maxReplyBytes = 1024;
  HttpUtils::SetOptions(o);
  struct Case {
    const char* what;
    std::string reply;
    std::string expected;
  };
  // A reply counts only when it is whole: the truncated one promises 100 bytes, sends 11 and
  // yields nothing, not even the part that came. The limit of 1024 bytes applies with an announced
  // length of 4096 and also to 5000 bytes sent without a length. A byte that is not UTF-8 does not
  // fail the request but becomes the replacement character EF BF BD. The literals are split there
  // because "b" would otherwise be read as part of the hexadecimal escape.
  const Case cases[] = {
      {"whole", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello", "hello"},
      {"garbage", "this is not an HTTP reply at all\r\n\r\n", ""},
      {"no reply", "", ""},
      {"truncated", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nonly a part", ""},
      {"over the size limit", "HTTP/1.1 200 OK\r\nContent-Length: 4096\r\n\r\n" + std::string(4096, 'x'), ""},
      {"over the limit, no length", "HTTP/1.0 200 OK\r\n\r\n" + std::string(5000, 'y'), ""},
      {"invalid UTF-8",
       "HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\na\xFF"
       "b",
       "a\xEF\xBF\xBD"
       "b"},
  };
  for (const auto& c : cases) {
    RawServer peer(c.reply);
    LogCapture log;
    EXPECT_EQ(HttpUtils::HttpGet(peer.url("/x")), c.expected) << c.what;
    // None of the successful cases expects an empty text, so an empty expectation stands for a
    // failure, which must also be logged.
    if (c.expected.empty()) {
      EXPECT_TRUE(log.Contains(LogLevel::Error, "网络异常(HttpGet)")) << c.what;
    }
  }
  HttpUtils::SetOptions(HttpOptions{});
}

TEST(HttpTimeouts, ASilentPeerEndsAtTheTotalTimeOut) {
  HttpUtils::SetTransport(nullptr);
  HttpOptions o;
  // The peer takes the connection and then holds it without a word, so the connect limit does not
  // help and the total time must end the request.
  o.totalTimeoutSeconds = 0.3;
  HttpUtils::SetOptions(o);
  RawServer silent("", /*hold=*/true);
  LogCapture log;
  EXPECT_EQ(HttpUtils::HttpGet(silent.url("/x")), "");
  EXPECT_TRUE(log.Contains(LogLevel::Error, "网络异常(HttpGet)"));
  HttpUtils::SetOptions(HttpOptions{});
}

TEST(HttpQuit, RequestsInFlightAreAbortedAndAnswerEmpty) {
  HttpUtils::SetTransport(nullptr);
  HttpOptions o;
  o.totalTimeoutSeconds = 120;  // only the abort can end these
  HttpUtils::SetOptions(o);
  RawServer silent("", /*hold=*/true);
  std::mutex m;
  std::vector<std::string> replies;
  LogCapture log;
  for (int i = 0; i < 3; ++i) {
    HttpUtils::AsyncHttpGet(silent.url("/x"), {}, [&](const std::string& r) {
      std::lock_guard lock(m);
      replies.push_back(r);
    });
  }
  // Requests count as in flight as soon as the calls return, even before the peer has seen them.
  EXPECT_EQ(HttpUtils::InFlight(), 3);
  // Let the requests reach the peer before they are ended.
  for (int i = 0; i < 500 && silent.received().size() < 3; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // An abort still answers: the three callbacks run with the empty text, and by the time this
  // returns true nothing is in flight.
  EXPECT_TRUE(HttpUtils::AbortAll(10));
  EXPECT_EQ(HttpUtils::InFlight(), 0);
  std::lock_guard lock(m);
  EXPECT_EQ(replies, std::vector<std::string>(3, ""));
  HttpUtils::SetOptions(HttpOptions{});
}

TEST(HttpUpload, SendsOneMultipartFilePart) {
  HttpUtils::SetTransport(nullptr);
  HttpUtils::SetOptions(HttpOptions{});
  TempFolder dir;
  // An empty file is a valid upload and not a failure. The second content holds line breaks, a
  // line that starts like a boundary and a zero byte; the length of 31 keeps the text behind that
  // zero.
  const std::string contents[] = {std::string(), std::string("line1\r\n--not a boundary\r\n\0bytes", 31)};
  for (const std::string& content : contents) {
    dir.Write("crash.txt", content);
    RawServer peer("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
    std::promise<std::string> reply;
    HttpUtils::AsyncUploadFile(peer.url("/up"), (dir / "crash.txt").string(), "crash.txt",
                               [&](const std::string& r) { reply.set_value(r); });
    EXPECT_EQ(reply.get_future().get(), "ok");
    ASSERT_EQ(peer.received().size(), 1u);
    std::string request = peer.received()[0];
    size_t split = request.find("\r\n\r\n");
    // Two more characters keep the line break of the last header, so the search for the end of the
    // boundary line below succeeds even if that header comes last. The body starts after the blank
    // line, four characters on.
    std::string head = request.substr(0, split + 2);
    std::string body = request.substr(split + 4);
    EXPECT_EQ(head.rfind("POST /up HTTP/1.1\r\n", 0), 0u) << head;
    const std::string marker = "Content-Type: multipart/form-data;charset=utf-8;boundary=";
    size_t at = head.find(marker);
    ASSERT_NE(at, std::string::npos) << head;
    // The boundary is random, so it is read from the header and then expected in the body, once
    // before the part and once, with "--" added, at the end.
    std::string boundary = head.substr(at + marker.size(), head.find("\r\n", at) - at - marker.size());
    EXPECT_EQ(body, "\r\n--" + boundary +
                        "\r\nContent-Disposition:form-data;name=\"file\";filename=\"crash.txt\"\r\n"
                        "Content-Type:application/octet-stream\r\n\r\n" +
                        content + "\r\n--" + boundary + "--\r\n");
  }
}

TEST(HttpUpload, AMissingFileAnswersEmptyWithItsMessage) {
  LogCapture log;
  std::promise<std::string> reply;
  HttpUtils::AsyncUploadFile("http://127.0.0.1:1/up", "/nonexistent/pelvora/file.txt", "file.txt",
                             [&](const std::string& r) { reply.set_value(r); });
  // A file that cannot be read still answers through the callback, so a caller that waits for it
  // is not left hanging.
  EXPECT_EQ(reply.get_future().get(), "");
  EXPECT_TRUE(log.Contains(LogLevel::Error, "网络异常(HttpPost_File)"));
}

TEST(HttpLogs, KeysAreMaskedInLoggedAddresses) {
  SecretMask::Register("0123456789abcdef0123456789abcdef");
  // The scripted transport fails the request, so the loop below checks the lines of a failed
  // request as well as the address line.
  HttpUtils::SetTransport(std::make_shared<testing::ScriptedTransport>(
      [](const HttpRequest&) { return testing::ScriptedTransport::Unreachable(); }));
  LogCapture log;
  HttpUtils::HttpGet("http://127.0.0.1:7070/gameserver/app/v1/gameParam/0123456789abcdef0123456789abcdef");
  // Searching for the first 20 characters of the key also catches a line in which only its end was
  // masked.
  for (const auto& line : log.Lines())
    EXPECT_EQ(line.text.find("0123456789abcdef0123"), std::string::npos) << line.text;
  EXPECT_TRUE(log.Contains(LogLevel::Info, "HttpGet URL:http://127.0.0.1:7070/gameserver/app/v1/gameParam/****"));
  HttpUtils::SetTransport(nullptr);
}

}  // namespace
}  // namespace pelvora
