/*
 * Runs HTTP transfers on one network thread per engine, which drives a libcurl multi handle while
 * callers block on their own Transfer. start() ties a Transfer to the context's cancel and queues
 * it in EngineCore; run() takes it from there, sets up its curl handle and calls finish() when it
 * ends. Perform waits for that and returns the whole body, while Open waits only for the headers
 * and returns a ResponseStream whose Read takes the body as it arrives. Results pass between the
 * threads under each Transfer's mutex and condition variable.
 */
#include "core/client/transfer_engine.h"

#include <curl/curl.h>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <unordered_map>
#include <utility>

#include "core/client/status_text.h"
#include "zem/build_settings.h"

namespace zem::client {

// Shared by the waiting caller, the cancel hook and the network thread, so it lives until the last
// of them lets go. `req` and `timeout_ms` are filled before it is queued and only read afterwards,
// which is why they need no lock.
struct Transfer {
  HttpRequest req;
  long timeout_ms = 0;

  // Touched by the network thread only.
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  std::array<char, CURL_ERROR_SIZE> errbuf{};

  // Guards the fields below it.
  std::mutex mu;
  std::condition_variable cv;
  bool headers_done = false;
  bool finished = false;
  bool cancelled = false;
  CURLcode code = CURLE_OK;
  bool answer_lost = false;  // the failure came after the whole request was written
  std::string error;
  int status = 0;
  std::string status_line;  // the raw first line of the final answer
  std::string body;         // the whole body, or what the stream reader has not taken yet
};

// The engine owns this; cancel hooks and streams hold weak pointers, so a cancel after the engine
// is gone does nothing. `mu` guards the two queues and `stop`.
struct EngineCore {
  CURLM* multi = nullptr;
  std::mutex mu;
  std::deque<std::shared_ptr<Transfer>> pending;
  std::vector<std::shared_ptr<Transfer>> cancels;
  bool stop = false;

  EngineCore() : multi(curl_multi_init()) {}
  ~EngineCore() { curl_multi_cleanup(multi); }

  void submit(std::shared_ptr<Transfer> t) {
    {
      std::lock_guard<std::mutex> lock(mu);
      pending.push_back(std::move(t));
    }
    // Ends the network thread's poll at once; without it a new request could sit for up to a
    // second.
    curl_multi_wakeup(multi);
  }

  void cancel(std::shared_ptr<Transfer> t) {
    {
      std::lock_guard<std::mutex> lock(t->mu);
      // A finished transfer keeps its result, so a late cancel changes nothing.
      if (t->finished) return;
      t->cancelled = true;
    }
    // Wakes the caller right away, before the network thread has dropped the connection.
    t->cv.notify_all();
    {
      // t->mu is already released here. run() takes the two locks in the opposite order when it
      // stops, so holding both could deadlock.
      std::lock_guard<std::mutex> lock(mu);
      cancels.push_back(std::move(t));
    }
    curl_multi_wakeup(multi);
  }
};

namespace {

// DNS answers and TLS sessions are shared between engines; the connection cache is not (it is not
// thread-safe in this libcurl), each engine's multi handle keeps its own.
struct Shared {
  CURLSH* share = nullptr;
  // One mutex per kind of data, so DNS and TLS session access do not block each other.
  std::array<std::mutex, CURL_LOCK_DATA_LAST> locks;
};

Shared& shared() {
  // Built once, on first use, and never freed, since an engine may still be running while static
  // objects are torn down.
  static Shared* s = [] {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    auto* out = new Shared();
    out->share = curl_share_init();
    curl_share_setopt(out->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
    curl_share_setopt(out->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
    curl_share_setopt(out->share, CURLSHOPT_USERDATA, out);
    // The plus sign turns the lambda into a plain function pointer, which a variadic call such as
    // this one needs.
    curl_share_setopt(
        out->share, CURLSHOPT_LOCKFUNC, +[](CURL*, curl_lock_data data, curl_lock_access, void* user) {
          static_cast<Shared*>(user)->locks[data].lock();
        });
    curl_share_setopt(
        out->share, CURLSHOPT_UNLOCKFUNC,
        +[](CURL*, curl_lock_data data, void* user) { static_cast<Shared*>(user)->locks[data].unlock(); });
    return out;
  }();
  return *s;
}

size_t onBody(char* data, size_t size, size_t n, void* user) {
  auto* t = static_cast<Transfer*>(user);
  {
    std::lock_guard<std::mutex> lock(t->mu);
    // Returning fewer bytes than were offered makes curl fail the transfer.
    if (t->cancelled) return 0;
    t->body.append(data, size * n);
  }
  // Only a stream reader waits for body data; Perform sleeps until the end and need not be woken
  // for each piece.
  if (t->req.Stream) t->cv.notify_all();
  return size * n;
}

size_t onHeader(char* data, size_t size, size_t n, void* user) {
  auto* t = static_cast<Transfer*>(user);
  std::string_view line(data, size * n);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  std::lock_guard<std::mutex> lock(t->mu);
  if (line.starts_with("HTTP/")) {
    // Each answer starts with such a line, so the real one replaces that of an earlier 1xx answer.
    t->status_line = std::string(line);
  } else if (line.empty()) {
    long code = 0;
    // The empty line ends a header block, and by then curl knows the status code.
    curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &code);
    if (code >= 200) {  // 1xx answers are followed by the real one
      t->status = static_cast<int>(code);
      t->headers_done = true;
      t->cv.notify_all();
    }
  }
  return size * n;
}

// "HTTP/1.1 503 Service Unavailable" -> "503 Service Unavailable"; the reason phrase comes from
// the standard table when the server sent none (as HTTP/2 never does).
std::string statusLine(int status, std::string_view raw) {
  std::string_view rest = raw;
  if (auto sp = rest.find(' '); sp != std::string_view::npos) {
    rest.remove_prefix(sp + 1);
    if (auto sp2 = rest.find(' '); sp2 != std::string_view::npos) {
      // All that follows the second space is kept, because a reason phrase may contain spaces.
      std::string_view reason = rest.substr(sp2 + 1);
      if (!reason.empty()) return std::to_string(status) + " " + std::string(reason);
    }
  }
  std::string text = std::to_string(status);
  if (std::string_view reason = StatusText(status); !reason.empty()) {
    text += " ";
    text += reason;
  }
  return text;
}

void setUp(Transfer& t, const TransferEngine::Options& options) {
  CURL* e = curl_easy_init();
  t.easy = e;
  curl_easy_setopt(e, CURLOPT_URL, t.req.URL.c_str());
  // Keeps curl from using signals for timeouts, which does not work in a program with several
  // threads.
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_SHARE, shared().share);
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.errbuf.data());
  // A server address typed by the user must not reach files or other protocols.
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
  // 2 demands that the certificate names the host being contacted.
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS,
                   static_cast<long>(absl::ToInt64Milliseconds(options.connect_timeout)));
  // 0 means no limit, as for a stream whose context has no deadline.
  curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, t.timeout_ms);
  // A stream may run for hours, so a dead connection is noticed by its low speed and not by a
  // total time.
  if (t.req.Stream) {
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, options.low_speed_limit);
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME,
                     static_cast<long>(absl::ToInt64Seconds(options.low_speed_time)));
  }
  static const std::string agent = std::string("ZemMail/") + zem::build::kVersion;
  curl_easy_setopt(e, CURLOPT_USERAGENT, agent.c_str());

  const std::string& m = t.req.Method;
  if (m == "GET") {
    curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
  } else if (m == "HEAD") {
    curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
  } else {
    // Changes only the verb on the wire. PUT or PATCH with a body still goes through the POST
    // options below, and a DELETE without one sends no body.
    if (m != "POST") curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, m.c_str());
    if (t.req.Body || m == "POST") {
      const std::string& body = t.req.Body ? *t.req.Body : std::string();
      curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
      // curl keeps this pointer without copying the data, so it must point into the Transfer and
      // not into `body`, a local copy used for its size. A POST without a body gets an empty
      // string, so that curl does not look for data elsewhere.
      curl_easy_setopt(e, CURLOPT_POSTFIELDS, t.req.Body ? t.req.Body->data() : "");
    }
  }
  // Large bodies would otherwise wait for a "100 Continue" first.
  t.headers = curl_slist_append(t.headers, "Expect:");
  for (const auto& h : t.req.Headers) t.headers = curl_slist_append(t.headers, h.c_str());
  // curl does not copy the list either; finish() frees it after the handle.
  curl_easy_setopt(e, CURLOPT_HTTPHEADER, t.headers);
  curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, onHeader);
  curl_easy_setopt(e, CURLOPT_HEADERDATA, &t);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, onBody);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
}

// Whether a failed transfer had written its whole request: headers, and the body to its last byte. The
// failures that can follow that are the ones of waiting for or reading the answer.
bool answerLost(const Transfer& t, CURLcode code) {
  // Failures such as a refused connection come before anything is sent, so they can't count.
  switch (code) {
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_WEIRD_SERVER_REPLY:
      break;
    default:
      return false;
  }
  long header_bytes = 0;
  curl_off_t body_bytes = 0;
  curl_easy_getinfo(t.easy, CURLINFO_REQUEST_SIZE, &header_bytes);
  curl_easy_getinfo(t.easy, CURLINFO_SIZE_UPLOAD_T, &body_bytes);
  const auto want = static_cast<curl_off_t>(t.req.Body ? t.req.Body->size() : 0);
  // A timeout while connecting leaves header_bytes at 0 and gives false. With a 500-byte body of
  // which 300 were sent, the result is false too; a request without a body needs only its headers.
  return header_bytes > 0 && body_bytes >= want;
}

// Runs on the network thread and ends a transfer that had a curl handle, after it has been removed
// from the multi handle. `finished` is set under the lock together with the result, so a caller
// that wakes up sees all of it.
void finish(Transfer& t, CURLcode code, std::string error) {
  long status = 0;
  curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
  // Has to come before the cleanup, as it asks the handle for its byte counts.
  const bool lost = code != CURLE_OK && code != CURLE_ABORTED_BY_CALLBACK && answerLost(t, code);
  curl_easy_cleanup(t.easy);
  // The null tells run() to skip a cancel that is still queued for this transfer.
  t.easy = nullptr;
  curl_slist_free_all(t.headers);
  t.headers = nullptr;
  {
    std::lock_guard<std::mutex> lock(t.mu);
    t.finished = true;
    t.code = code;
    t.answer_lost = lost;
    t.error = std::move(error);
    if (t.status == 0) t.status = static_cast<int>(status);
  }
  t.cv.notify_all();
}

std::string curlText(const Transfer& t, CURLcode code) {
  std::string text = curl_easy_strerror(code);
  // The buffer holds curl's details for this one failure, when there are any; the general text
  // comes first.
  if (t.errbuf[0] != '\0') {
    text += ": ";
    text += t.errbuf.data();
  }
  return text;
}

void run(EngineCore* core, TransferEngine::Options options) {
  // Keeps each running transfer alive, as curl holds only raw pointers to it.
  std::unordered_map<CURL*, std::shared_ptr<Transfer>> active;
  while (true) {
    std::deque<std::shared_ptr<Transfer>> fresh;
    std::vector<std::shared_ptr<Transfer>> cancels;
    {
      std::lock_guard<std::mutex> lock(core->mu);
      if (core->stop) break;
      // Swapping empties the queues quickly, so callers are not kept waiting during the curl work.
      fresh.swap(core->pending);
      cancels.swap(core->cancels);
    }
    for (auto& t : fresh) {
      setUp(*t, options);
      curl_multi_add_handle(core->multi, t->easy);
      active.emplace(t->easy, t);
    }
    // Comes after the new transfers, so one that was submitted and cancelled in the same round is
    // already in `active` and can be removed.
    for (auto& t : cancels) {
      if (t->easy == nullptr) continue;  // already finished
      auto it = active.find(t->easy);
      if (it == active.end()) continue;
      curl_multi_remove_handle(core->multi, t->easy);
      active.erase(it);
      finish(*t, CURLE_ABORTED_BY_CALLBACK, "request cancelled");
    }
    int running = 0;
    curl_multi_perform(core->multi, &running);
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(core->multi, &left)) {
      if (msg->msg != CURLMSG_DONE) continue;
      auto it = active.find(msg->easy_handle);
      if (it == active.end()) continue;
      // A copy, because erasing the map entry may drop the last other owner before finish() runs.
      std::shared_ptr<Transfer> t = it->second;
      active.erase(it);
      // Read now, as the message is no longer valid once its handle is removed.
      CURLcode code = msg->data.result;
      curl_multi_remove_handle(core->multi, t->easy);
      finish(*t, code, code == CURLE_OK ? std::string() : curlText(*t, code));
    }
    // Sleeps until there is traffic, a curl timer is due or another thread calls
    // curl_multi_wakeup, for one second at most.
    curl_multi_poll(core->multi, nullptr, 0, 1000, nullptr);
  }
  // Callers may still be waiting on these, so each has to be finished and not just dropped.
  for (auto& [easy, t] : active) {
    curl_multi_remove_handle(core->multi, easy);
    finish(*t, CURLE_ABORTED_BY_CALLBACK, "the HTTP engine stopped");
  }
  std::lock_guard<std::mutex> lock(core->mu);
  // These never got a curl handle, so finish() can't be used and the fields are set here.
  for (auto& t : core->pending) {
    std::lock_guard<std::mutex> tl(t->mu);
    t->finished = true;
    t->code = CURLE_ABORTED_BY_CALLBACK;
    t->error = "the HTTP engine stopped";
    t->cv.notify_all();
  }
  core->pending.clear();
}

Error transportError(const Transfer& t) {
  // AnswerLost tells the caller that the server may have acted on the request, so sending it again
  // could repeat its effect.
  return Error{t.answer_lost ? ErrorKind::AnswerLost : ErrorKind::Network, t.error, 0};
}

}  // namespace

TransferEngine::TransferEngine(Options options) : options_(options) {
  // Comes first because it initialises curl, which the EngineCore constructor already uses.
  shared();
  core_ = std::make_shared<EngineCore>();
  // The raw pointer stays valid because the destructor joins the thread before core_ is released.
  thread_ = std::thread(run, core_.get(), options_);
}

TransferEngine::~TransferEngine() {
  {
    std::lock_guard<std::mutex> lock(core_->mu);
    core_->stop = true;
  }
  curl_multi_wakeup(core_->multi);
  thread_.join();
}

std::shared_ptr<TransferEngine> TransferEngine::Create() {
  return Create(Options());
}

std::shared_ptr<TransferEngine> TransferEngine::Create(Options options) {
  return std::shared_ptr<TransferEngine>(new TransferEngine(options));
}

std::shared_ptr<TransferEngine> TransferEngine::Process() {
  // Never destroyed: clients may still be in use while static objects are torn down.
  static auto* engine = new std::shared_ptr<TransferEngine>(Create());
  return *engine;
}

Result<std::shared_ptr<Transfer>> TransferEngine::start(const Context& ctx, HttpRequest request,
                                                        Context::Registration& reg) {
  // A context that has already ended costs no transfer at all.
  if (auto err = ctx.Err()) return *err;
  auto t = std::make_shared<Transfer>();
  t->req = std::move(request);
  absl::Duration limit = t->req.Stream ? absl::ZeroDuration() : options_.request_timeout;
  // The earlier of the two limits applies. With 0.4 ms left the result is 2 ms; a plain conversion
  // would give 0, which curl takes as no limit.
  if (auto deadline = ctx.Deadline()) {
    // One millisecond late, so that when curl gives up the context already reads as ended.
    absl::Duration left = absl::Ceil(*deadline - absl::Now(), absl::Milliseconds(1)) + absl::Milliseconds(1);
    limit = limit == absl::ZeroDuration() ? left : std::min(limit, left);
  }
  t->timeout_ms = static_cast<long>(absl::ToInt64Milliseconds(limit));
  // Registered before the submit, so a cancel that comes in between is still noted on the
  // transfer.
  reg = ctx.OnCancel([t, weak = std::weak_ptr<EngineCore>(core_)] {
    if (auto core = weak.lock()) core->cancel(t);
  });
  // An empty registration is not a failure by itself; the request still starts unless the context
  // has ended.
  if (!reg) {
    if (auto err = ctx.Err()) return *err;
  }
  core_->submit(t);
  return t;
}

Result<HttpResponse> TransferEngine::Perform(const Context& ctx, HttpRequest request) {
  Context::Registration reg;
  auto started = start(ctx, std::move(request), reg);
  if (!started.ok()) return started.error();
  std::shared_ptr<Transfer> t = *started;
  std::unique_lock<std::mutex> lock(t->mu);
  // Also wakes on `cancelled`, so the caller need not wait for the network thread to clean up.
  t->cv.wait(lock, [&] { return t->finished || t->cancelled; });
  // Any complete answer is a success at this level, a 503 included; judging the status is left to
  // the caller.
  if (t->finished && t->code == CURLE_OK) {
    HttpResponse out;
    out.Status = t->status;
    out.StatusLine = statusLine(t->status, t->status_line);
    out.Body = std::move(t->body);
    return out;
  }
  lock.unlock();
  // Asked first, so a cancel or a passed deadline is reported as such and not as a network error.
  if (auto err = ctx.Err()) return *err;
  return transportError(*t);
}

Result<std::unique_ptr<ResponseStream>> TransferEngine::Open(const Context& ctx, HttpRequest request) {
  request.Stream = true;
  Context::Registration reg;
  auto started = start(ctx, std::move(request), reg);
  if (!started.ok()) return started.error();
  std::shared_ptr<Transfer> t = *started;
  std::unique_lock<std::mutex> lock(t->mu);
  t->cv.wait(lock, [&] { return t->headers_done || t->finished || t->cancelled; });
  // A short answer may already have finished well here; it still becomes a stream, with its body
  // waiting in the buffer.
  if (t->cancelled || (t->finished && t->code != CURLE_OK)) {
    lock.unlock();
    if (auto err = ctx.Err()) return *err;
    return transportError(*t);
  }
  lock.unlock();
  // The registration moves into the stream, so the context can still cancel it after Open returns.
  return std::unique_ptr<ResponseStream>(new ResponseStream(t, core_, ctx, std::move(reg)));
}

ResponseStream::ResponseStream(std::shared_ptr<Transfer> t, std::weak_ptr<EngineCore> core, Context ctx,
                               Context::Registration reg)
    : t_(std::move(t)), core_(std::move(core)), ctx_(std::move(ctx)), reg_(std::move(reg)) {
  std::lock_guard<std::mutex> lock(t_->mu);
  status_ = t_->status;
  status_line_ = statusLine(t_->status, t_->status_line);
}

ResponseStream::~ResponseStream() {
  // Leaving a stream early stops its transfer; if it has finished or the engine is gone, nothing
  // happens.
  if (auto core = core_.lock()) core->cancel(t_);
}

// Blocks until there is data and returns all that has gathered; an empty string means the normal
// end of the body.
Result<std::string> ResponseStream::Read() {
  std::unique_lock<std::mutex> lock(t_->mu);
  t_->cv.wait(lock, [&] { return !t_->body.empty() || t_->finished || t_->cancelled; });
  // A cancel comes before any data still in the buffer, which is then not delivered.
  if (t_->cancelled) {
    lock.unlock();
    if (auto err = ctx_.Err()) return *err;
    return Error{ErrorKind::Network, "request cancelled", 0};
  }
  // Data comes before the end or a failure, so what arrived ahead of a broken connection is still
  // handed out and the error follows on the next call.
  if (!t_->body.empty()) return std::exchange(t_->body, std::string());
  if (t_->code == CURLE_OK) return std::string();
  lock.unlock();
  if (auto err = ctx_.Err()) return *err;
  return transportError(*t_);
}

}  // namespace zem::client
