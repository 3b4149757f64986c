/*
 * Serves an HTTP interface and a status page over a data folder with a database, parameters and
 * update files. Start opens the store, makes the parameter source, registers the routes and binds
 * the port, then gives the listening loop its own thread. The form handlers share one path: decode
 * the form, require its fields, write to the store and answer through Send. Handlers hold
 * references to objects the server owns, so the thread must be joined before those go away; the
 * destructor does this through Stop.
 */
#include "ReferenceServer.h"

#include <httplib.h>

#include <charconv>
#include <cmath>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "FormDecoder.h"

namespace pelvora {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;
using Pairs = FormDecoder::Pairs;

// The code in the body and the HTTP status are separate: Send(res, 1001, ...) leaves the status at
// 200, while BadRequest sets both to 400. Without content the field is still present, as null.
void Send(httplib::Response& res, int code, const std::string& msg, const Json& content = nullptr,
          int status = 200) {
  Json r;
  r["code"] = code;
  r["msg"] = msg;
  r["content"] = content;
  res.status = status;
  // The replace handler writes U+FFFD for bytes that are not UTF-8; the default one would throw
  // while the answer is being built.
  res.set_content(r.dump(-1, ' ', false, Json::error_handler_t::replace), "application/json; charset=utf-8");
}

void BadRequest(httplib::Response& res, const std::string& why) { Send(res, 400, why, nullptr, 400); }

// The form of a POST body; nothing (after answering 400) when it cannot be read.
std::optional<Pairs> Form(const httplib::Request& req, httplib::Response& res) {
  std::string error;
  auto pairs = FormDecoder::Decode(req.body, error);
  if (!pairs) BadRequest(res, "the form cannot be read: " + error);
  return pairs;
}

// The query of a GET, decoded by the same rules as a form.
std::optional<Pairs> Query(const httplib::Request& req, httplib::Response& res) {
  // The raw target still has its escapes, which FormDecoder needs. Without a "?" the query is
  // empty and decodes to no pairs, and Need then names the missing field.
  size_t q = req.target.find('?');
  std::string query = q == std::string::npos ? std::string() : req.target.substr(q + 1);
  std::string error;
  auto pairs = FormDecoder::Decode(query, error);
  if (!pairs) BadRequest(res, "the query cannot be read: " + error);
  return pairs;
}

// Required fields, in order; false (after answering 400) when one is missing or empty.
bool Need(const Pairs& pairs, httplib::Response& res, std::initializer_list<std::pair<const char*, std::string*>> fields) {
  for (auto [name, out] : fields) {
    const std::string* v = FormDecoder::Find(pairs, name);
    // Outputs are filled as the loop goes, so on false the fields before the missing one are
    // already set.
    if (!v || v->empty()) {
      BadRequest(res, std::string("missing ") + name);
      return false;
    }
    *out = *v;
  }
  return true;
}

std::string Optional(const Pairs& pairs, const char* name) {
  const std::string* v = FormDecoder::Find(pairs, name);
  return v ? *v : std::string();
}

// Works in one pass over the source characters, so the "&" that an entity brings in is not escaped
// a second time.
std::string Html(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '&': out += "&amp;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

// Cells are escaped here, so callers pass raw text; escaping beforehand would show entities on the
// page. Without rows, one cell spans all the columns.
std::string Table(const std::vector<std::string>& head, const std::vector<std::vector<std::string>>& rows) {
  std::string out = "<table><tr>";
  for (const auto& h : head) out += "<th>" + Html(h) + "</th>";
  out += "</tr>";
  for (const auto& row : rows) {
    out += "<tr>";
    for (const auto& cell : row) out += "<td>" + Html(cell) + "</td>";
    out += "</tr>";
  }
  if (rows.empty()) out += "<tr><td colspan=\"" + std::to_string(head.size()) + "\">none</td></tr>";
  return out + "</table>";
}

// Stream formatting drops trailing zeros: 100.0 shows as 100, where std::to_string would give
// 100.000000.
std::string Score(double v) {
  std::ostringstream s;
  s << v;
  return s.str();
}

// An update file's name below the update folder: the same rules the client keeps.
bool SafeName(const std::string& name) {
  if (name.empty() || name.size() > 1024 || name.front() == '/') return false;
  size_t start = 0;
  for (;;) {
    size_t end = name.find('/', start);
    std::string part = name.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // An empty part covers both "a//b" and "a/". The name is later joined to the update folder,
    // and ".." would climb out of it.
    if (part.empty() || part == "." || part == "..") return false;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  for (char ch : name) {
    auto c = static_cast<unsigned char>(ch);
    // The cast to unsigned char matters: where char is signed, the non-ASCII bytes of a UTF-8 name
    // are negative and would count as below 0x20.
    if (c < 0x20 || c == 0x7F || c == '\\' || c == ':') return false;
  }
  return true;
}

}  // namespace

std::unique_ptr<ReferenceServer> ReferenceServer::Start(const Options& options, std::string& error) {
  std::unique_ptr<ReferenceServer> s(new ReferenceServer());
  s->options_ = options;
  if (options.dataDir.empty()) {
    error = "a data folder is needed (--data-dir DIR)";
    return nullptr;
  }
  std::error_code ec;
  fs::create_directories(fs::path(options.dataDir) / "update" / "android", ec);
  if (ec) {
    error = "the data folder " + options.dataDir + " cannot be made: " + ec.message();
    return nullptr;
  }
  s->store_ = ServerStore::Open((fs::path(options.dataDir) / "server.db").string(), error);
  if (!s->store_) {
    error = "server.db: " + error;
    return nullptr;
  }
  s->params_ = std::make_unique<ParamSource>((fs::path(options.dataDir) / "params.json").string());
  s->http_ = std::make_unique<httplib::Server>();
  // Routes dereferences the store, the parameter source and the HTTP server, so all three must
  // exist by now.
  s->Routes();
  if (options.port == 0) {
    s->port_ = s->http_->bind_to_any_port(options.host);
  } else if (s->http_->bind_to_port(options.host, options.port)) {
    s->port_ = options.port;
  }
  // Binding is done here and not in the thread, so a taken port can be reported to the caller.
  // bind_to_any_port gives -1 on failure, which this check catches too. Returning destroys s,
  // whose Stop then finds no thread to join.
  if (s->port_ <= 0) {
    error = "cannot listen on " + options.host + ":" + std::to_string(options.port);
    return nullptr;
  }
  httplib::Server* http = s->http_.get();
  s->thread_ = std::thread([http] { http->listen_after_bind(); });
  // Serving starts in the thread; answer once it accepts.
  for (int i = 0; i < 500 && !http->is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  // The wait above lasts at most 500 steps of 2 ms, about one second; after that the server is
  // returned whether or not it reports running.
  return s;
}

ReferenceServer::~ReferenceServer() { Stop(); }

// May be called again, as the destructor does after an explicit Stop: once joined, the thread is
// no longer joinable. Stopping comes first because join waits for listen_after_bind to return.
void ReferenceServer::Stop() {
  if (http_) http_->stop();
  if (thread_.joinable()) thread_.join();
}

std::string ReferenceServer::origin() const { return "http://" + options_.host + ":" + std::to_string(port_); }

// The handlers run after this function has returned. Their references name objects the server
// owns, while dataDir is a local and is therefore captured by copy.
void ReferenceServer::Routes() {
  httplib::Server& http = *http_;
  ServerStore& store = *store_;
  ParamSource& params = *params_;
  std::string dataDir = options_.dataDir;
  http.set_payload_max_length(options_.maxBodyBytes);
  http.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr e) {
    std::string what = "internal error";
    try {
      // Rethrowing is how the message inside an exception_ptr is reached. Anything not derived
      // from std::exception keeps "internal error".
      if (e) std::rethrow_exception(e);
    } catch (const std::exception& ex) {
      what = ex.what();
    } catch (...) {
    }
    Send(res, 500, what, nullptr, 500);
  });
  http.set_error_handler(httplib::Server::HandlerWithResponse([](const httplib::Request& req, httplib::Response& res) {
    // A handler that answered with its own reason keeps it.
    if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
    // An empty body here means no handler gave a reason: 404 for a path without a route, 413 for a
    // body above the limit set earlier.
    if (res.status == 404) {
      Send(res, 404, "no such path: " + req.path, nullptr, 404);
    } else if (res.status == 413) {
      Send(res, 413, "the request is larger than this server takes", nullptr, 413);
    } else {
      Send(res, res.status, "the request cannot be served", nullptr, res.status);
    }
    return httplib::Server::HandlerResponse::Handled;
  }));

  // The captured segment is not read, so each one gets the same parameters; one of 65 characters
  // does not match and ends as 404. Reply is already complete JSON with its own field names, so
  // Send is not used.
  http.Get(R"(/gameserver/app/v1/gameParam/([A-Za-z0-9]{1,64}))",
           [&params](const httplib::Request&, httplib::Response& res) {
             res.set_content(params.Reply(), "application/json; charset=utf-8");
           });

  http.Post("/app/v1/mobile/register", [&store](const httplib::Request& req, httplib::Response& res) {
    auto form = Form(req, res);
    if (!form) return;
    ServerStore::Device d;
    if (!Need(*form, res, {{"imei", &d.imei}, {"gameCode", &d.gameCode}})) return;
    d.androidId = Optional(*form, "androidId");
    d.address = Optional(*form, "address");
    std::string error;
    auto udid = store.RegisterDevice(d, error);
    // A store failure shows as code 500 in the body while the HTTP status stays 200.
    if (!udid) return Send(res, 500, error);
    Send(res, 0, "", Json{{"taviUdid", *udid}});
  });

  http.Post("/app/v1/member/register", [&store](const httplib::Request& req, httplib::Response& res) {
    auto form = Form(req, res);
    if (!form) return;
    std::string udid, platform, gameCode;
    if (!Need(*form, res, {{"taviUdid", &udid}, {"platformType", &platform}, {"gameCode", &gameCode}})) return;
    std::string account = Optional(*form, "platformAccount");
    // A guest may leave the platform account out; other platforms must name one. The head is
    // likewise left out of a guest's answer.
    if (platform != "guest" && account.empty()) return BadRequest(res, "missing platformAccount");
    // The device is looked up by udid and gameCode together, so a client goes through
    // mobile/register first.
    if (!store.HasDevice(udid, gameCode)) return Send(res, 2000, "this device is not registered");
    std::string error;
    auto a = store.LogIn(udid, platform, account, Optional(*form, "nikename"), Optional(*form, "head"), gameCode, error);
    if (!a) return Send(res, 500, error);
    Json content{{"taviAccount", a->account}, {"nikename", a->nikename}};
    if (platform != "guest") content["head"] = a->head;
    Send(res, 0, "", content);
  });

  http.Post("/app/v1/rank/upload", [&store](const httplib::Request& req, httplib::Response& res) {
    auto form = Form(req, res);
    if (!form) return;
    ServerStore::Rank r;
    std::string head, score;
    // The value of taviUdid is used as the account here and is looked up with HasAccount below.
    if (!Need(*form, res, {{"taviUdid", &r.account}, {"rankName", &r.rankName}, {"userScore", &score}})) return;
    head = Optional(*form, "userHead");
    r.userName = Optional(*form, "userName");
    char* end = nullptr;
    r.score = std::strtod(score.c_str(), &end);
    // strtod must use up the whole text, so "12x" is refused at the x. isfinite turns away "inf",
    // "nan" and 1e999, which overflows to infinity. Need has already refused an empty score, which
    // would otherwise pass as 0.
    if (!end || *end != '\0' || !std::isfinite(r.score)) return BadRequest(res, "userScore is not a number");
    if (!head.empty()) {
      auto [p, ec] = std::from_chars(head.data(), head.data() + head.size(), r.userHead);
      // Overflow shows in ec, while "7x" converts and is caught because p stops before the end.
      if (ec != std::errc() || p != head.data() + head.size()) return BadRequest(res, "userHead is not a number");
    }
    if (!store.HasAccount(r.account)) return Send(res, 1001, "no such account");
    // Time and day come from the server and not from the form; Today also supplies the day that
    // rank/today asks for.
    r.at = ServerStore::Now();
    r.day = ServerStore::Today();
    std::string error;
    if (!store.AddRank(r, error)) return Send(res, 500, error);
    Send(res, 0, "");
  });

  // Makes the handler for both rankings. The inner lambda copies today because the outer parameter
  // is gone before the first request arrives.
  auto rankQuery = [&store](bool today) {
    return [&store, today](const httplib::Request& req, httplib::Response& res) {
      auto query = Query(req, res);
      if (!query) return;
      std::string account, rankName;
      if (!Need(*query, res, {{"taviUdid", &account}, {"rankName", &rankName}})) return;
      if (!store.HasAccount(account)) return Send(res, 1001, "no such account");
      std::string day = ServerStore::Today();
      auto leaders = store.Leaders(rankName, today ? &day : nullptr, 100);
      Json list = Json::array();
      int mine = 0;
      for (size_t i = 0; i < leaders.size(); ++i) {
        const auto& l = leaders[i];
        // Places count from 1, so index 0 is rank 1, and myRank stays 0 when the account is not
        // among the returned entries.
        if (l.account == account) mine = static_cast<int>(i + 1);
        list.push_back({{"rank", i + 1}, {"userName", l.userName}, {"userHead", l.userHead}, {"userScore", l.score}});
      }
      Send(res, 0, "", Json{{"rankName", rankName}, {"myRank", mine}, {"list", list}});
    };
  };
  http.Get("/app/v1/rank/total", rankQuery(false));
  http.Get("/app/v1/rank/today", rankQuery(true));

  http.Get("/app/v1/game/gettime", [](const httplib::Request&, httplib::Response& res) {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch());
    // The content is a bare number of milliseconds, not an object.
    Send(res, 0, "", Json(static_cast<int64_t>(ms.count())));
  });

  http.Post("/app/v1/crash/report", [&store](const httplib::Request& req, httplib::Response& res) {
    auto form = Form(req, res);
    if (!form) return;
    ServerStore::Crash c;
    if (!Need(*form, res, {{"taviAccount", &c.account}, {"crashLog", &c.text}})) return;
    c.userName = Optional(*form, "userName");
    if (!store.HasAccount(c.account)) return Send(res, 1001, "no such account");
    c.at = ServerStore::Now();
    std::string error;
    if (!store.AddCrash(c, error)) return Send(res, 500, error);
    Send(res, 0, "");
  });

  http.Post("/app/v1/file/upload", [&store](const httplib::Request& req, httplib::Response& res) {
    if (!req.has_file("file")) return BadRequest(res, "no file part");
    const auto& file = req.get_file_value("file");
    // The time, name and size go to the store; the bytes themselves are not kept after the
    // request.
    ServerStore::Upload u{ServerStore::Now(), file.filename, static_cast<int64_t>(file.content.size())};
    std::string error;
    // The name comes from the multipart part and has not passed through FormDecoder, so it is
    // checked before it is stored and sent back.
    if (!FormDecoder::IsUtf8(u.fileName)) return BadRequest(res, "the file name is not UTF-8");
    if (!store.AddUpload(u, error)) return Send(res, 500, error);
    Send(res, 0, "", Json{{"fileName", u.fileName}, {"size", u.size}});
  });

  http.Get(std::string(kUpdatePrefix) + "(.+)", [dataDir](const httplib::Request& req, httplib::Response& res) {
    // The capture may hold slashes, so "a/b.bin" names a file in a subfolder; SafeName checks each
    // part before the path is joined.
    std::string name = req.matches[1];
    if (!SafeName(name)) return Send(res, 400, "refused file name", nullptr, 400);
    fs::path path = fs::path(dataDir) / "update" / "android" / name;
    std::error_code ec;
    // A folder is not a regular file and gets the same 404 as a missing name. With ec given, a
    // failed lookup also ends here instead of throwing.
    if (!fs::is_regular_file(path, ec)) return Send(res, 404, "no such file: " + name, nullptr, 404);
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    res.set_content(bytes.str(), "application/octet-stream");
  });

  http.Get("/", [&store, &params](const httplib::Request&, httplib::Response& res) {
    std::vector<std::vector<std::string>> devices, logins, ranks, crashes, uploads, list;
    for (const auto& d : store.Devices()) devices.push_back({d.udid, d.imei, d.gameCode, d.registeredAt});
    for (const auto& l : store.Logins()) logins.push_back({l.at, l.udid, l.account, l.platformType, l.nikename});
    for (const auto& r : store.Ranks()) {
      ranks.push_back({r.at, r.account, r.rankName, r.userName, std::to_string(r.userHead), Score(r.score)});
    }
    for (const auto& u : store.Uploads()) uploads.push_back({u.at, u.fileName, std::to_string(u.size)});
    std::string crashText;
    for (const auto& c : store.Crashes()) {
      // Crash reports stand outside Table, so their text has to be escaped here.
      crashText += "<h3>" + Html(c.at + "  " + c.account + "  " + c.userName) + "</h3><pre>" + Html(c.text) + "</pre>";
    }
    if (crashText.empty()) crashText = "<p>none</p>";
    // Parsing the same reply that clients get makes the page show what they would receive.
    Json reply = Json::parse(params.Reply(), nullptr, false);
    if (!reply.is_discarded() && reply.contains("dataList")) {
      for (const auto& u : reply["dataList"]) {
        list.push_back({u.value("name", ""), u.value("value", ""), u.value("remark", "")});
      }
    }
    // The message is filled when params.json was refused, so the reason appears above the empty
    // table.
    std::string paramNote = reply.is_discarded() ? "" : reply.value("message", "");
    std::string page =
        "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>pelvora-server</title>"
        "<style>body{font-family:sans-serif}table{border-collapse:collapse}td,th{border:1px solid #999;"
        "padding:2px 6px}pre{background:#f4f4f4;padding:6px}</style></head><body><h1>pelvora-server</h1>"
        "<h2>Devices</h2>" +
        Table({"udid", "imei", "gameCode", "registered"}, devices) + "<h2>Logins</h2>" +
        Table({"at", "udid", "account", "platform", "nikename"}, logins) + "<h2>Ranks</h2>" +
        Table({"at", "account", "rankName", "userName", "userHead", "score"}, ranks) + "<h2>Crash reports</h2>" +
        crashText + "<h2>Parameters</h2>" + (paramNote.empty() ? "" : "<p>" + Html(paramNote) + "</p>") +
        Table({"name", "value", "remark"}, list) + "<h2>Uploads</h2>" + Table({"at", "file", "bytes"}, uploads) +
        "</body></html>";
    res.set_content(page, "text/html; charset=utf-8");
  });
}

}  // namespace pelvora
