/*
 * Runs each download on a background worker and brings its result back to the main thread. Get
 * puts a job among the hub's running ones and starts the worker, which fetches, moves the job to
 * the finished list and wakes a waiting quit. Update empties that list, fixes the requests and
 * runs their completions. The hub's mutex guards the lists and the fetcher, and jobs carry their
 * facility's life token, so one engine's downloads are not delivered to another's.
 */
#include "platform/WebDownload.h"

#include <chrono>
#include <condition_variable>
#include <set>

#include "platform/BackgroundThreads.h"
#include "platform/CurlWebFetcher.h"
#include "platform/Engine.h"
#include "platform/Log.h"

namespace pelvora {
namespace {

struct Job {
  std::shared_ptr<WebRequest> request;
  WebDownload::Completion completion;
  WebLimits limits;
  WebResult result;
  std::atomic<bool> cancelled{false};
  // The facility that started it; a finished job of an engine that is gone is dropped.
  std::weak_ptr<LifeToken> owner;
  // Compared by address only, so quitting can pick out its own jobs without locking the weak
  // pointer.
  const LifeToken* ownerId = nullptr;
};

struct Hub {
  std::mutex mutex;
  std::condition_variable idle;
  std::shared_ptr<WebFetcher> fetcher;
  std::set<std::shared_ptr<Job>> running;
  std::vector<std::shared_ptr<Job>> finished;
};

Hub& TheHub() {
  static Hub* hub = new Hub();  // never destroyed: detached workers may outlive exit
  return *hub;
}

std::shared_ptr<WebFetcher> Fetcher() {
  Hub& h = TheHub();
  std::lock_guard lock(h.mutex);
  if (!h.fetcher) h.fetcher = std::make_shared<CurlWebFetcher>();
  return h.fetcher;
}

}  // namespace

// The request's fields are written by the main thread only (when its completion runs); the
// worker fills the job's own result.
class WebRequestAccess {
 public:
  static void Finish(WebRequest& r, WebResult result) {
    r.result_ = std::move(result);
    r.done_ = true;
  }
  static void SetUrl(WebRequest& r, std::string url) { r.url_ = std::move(url); }
};

WebDownload* WebDownload::Current() {
  if (WebDownload* d = current_.Get()) return d;
  Engine* engine = Engine::Current();
  if (!engine || engine->tearingDown()) return nullptr;
  GameObject* object = engine->CreateObject("WebDownload");
  engine->DontDestroyOnLoad(object);
  WebDownload* d = object->AddComponent<WebDownload>();
  current_ = Ref<WebDownload>(d);
  return d;
}

std::shared_ptr<const WebRequest> WebDownload::Get(const std::string& url, Completion completion, WebLimits limits) {
  WebDownload* facility = Current();
  if (!facility) {
    Log::Error("WebDownload: no engine runs; " + url + " is not fetched");
    return nullptr;
  }
  auto job = std::make_shared<Job>();
  job->request = std::make_shared<WebRequest>();
  WebRequestAccess::SetUrl(*job->request, url);
  job->completion = std::move(completion);
  job->limits = limits;
  job->owner = facility->Life();
  job->ownerId = facility->Life().get();
  // Taken before the lock below, as Fetcher locks the same mutex.
  std::shared_ptr<WebFetcher> fetcher = Fetcher();
  Hub& h = TheHub();
  {
    std::lock_guard lock(h.mutex);
    // Listed before the worker starts, so its erase finds the job and a quit can cancel it.
    h.running.insert(job);
  }
  BackgroundThreads::Run([job, fetcher] {
    WebResult r = fetcher->Fetch(job->request->url(), job->limits, job->cancelled);
    // These two lines keep the rule that the error is empty exactly when ok is true.
    if (r.ok) r.error.clear();
    if (!r.ok && r.error.empty()) r.error = "download failed";
    job->result = std::move(r);
    Hub& hub = TheHub();
    std::lock_guard lock(hub.mutex);
    hub.running.erase(job);
    if (!job->cancelled) hub.finished.push_back(job);
    hub.idle.notify_all();
  });
  return job->request;
}

void WebDownload::Update() {
  std::vector<std::shared_ptr<Job>> done;
  {
    Hub& h = TheHub();
    std::lock_guard lock(h.mutex);
    // Completions run after the lock is released, as one that calls Get would otherwise deadlock;
    // jobs finishing meanwhile wait for the next Update.
    done.swap(h.finished);
  }
  for (auto& job : done) {
    auto owner = job->owner.lock();
    if (!owner || owner.get() != Life().get()) continue;
    WebRequestAccess::Finish(*job->request, std::move(job->result));
    if (job->completion) {
      auto completion = std::move(job->completion);
      completion(*job->request);
    }
  }
}

void WebDownload::OnApplicationQuit() {
  Hub& h = TheHub();
  std::unique_lock lock(h.mutex);
  for (const auto& job : h.running) {
    if (job->ownerId == Life().get()) job->cancelled = true;
  }
  // Waiting releases the mutex, which the workers need to take their jobs off the list; jobs of
  // other engines are not waited for.
  bool idle = h.idle.wait_for(lock, std::chrono::seconds(1), [&] {
    for (const auto& job : h.running) {
      if (job->ownerId == Life().get()) return false;
    }
    return true;
  });
  if (!idle) Log::Warning("WebDownload: downloads still running at quit");
}

void WebDownload::OnDestroy() {
  // A facility made since then keeps its place.
  if (current_.Raw() == this) current_ = Ref<WebDownload>();
}

void WebDownload::SetFetcher(std::shared_ptr<WebFetcher> fetcher) {
  Hub& h = TheHub();
  std::lock_guard lock(h.mutex);
  h.fetcher = std::move(fetcher);
}

int WebDownload::InFlight() {
  Hub& h = TheHub();
  std::lock_guard lock(h.mutex);
  return static_cast<int>(h.running.size());
}

}  // namespace pelvora
