#include "platform/linux/secret_service_backend.h"

#include <libsecret/secret.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include "platform/secret_fallback_backend.h"

namespace zem::platform {
namespace {

const SecretSchema* credentialSchema() {
  static const SecretSchema schema = {
      "email.zem.mail.Credentials",
      SECRET_SCHEMA_NONE,
      {
          {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
          {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
          {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
      },
  };
  return &schema;
}

enum class Op { Get, Set, Delete };

// One request, shared by the waiting caller and the worker's callback, which may outlive the wait.
struct Call {
  Op op;
  std::string service;
  std::string account;
  std::string secret;
  GCancellable* cancellable = g_cancellable_new();

  std::mutex mu;
  std::condition_variable cv;
  bool done = false;
  std::optional<Error> error;
  std::optional<std::string> found;

  Call(Op o, std::string_view s, std::string_view a, std::string_view v = {})
      : op(o), service(s), account(a), secret(v) {}
  ~Call() { g_object_unref(cancellable); }
  Call(const Call&) = delete;
  Call& operator=(const Call&) = delete;
};

using CallRef = std::shared_ptr<Call>;

Error fromGError(const GError* err) {
  std::string text = "secret service: ";
  text += err->message ? err->message : "unknown error";
  // The service answered and refused: the store is there but will not do it.
  if (err->domain == SECRET_ERROR) return Error{ErrorKind::Failed, std::move(text), 0};
  // Requests are only cancelled when a time limit runs out. libsecret shares the connection setup
  // between concurrent requests, so one request's time-out can end another one this way.
  if (g_error_matches(err, G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
    return Error{ErrorKind::DeadlineExceeded, std::move(text), 0};
  }
  // Anything else (no bus, no service on it, a broken connection) means nothing can be reached.
  return Error{ErrorKind::Network, std::move(text), 0};
}

void complete(const CallRef& call, GError* err, std::optional<std::string> found) {
  {
    std::lock_guard lock(call->mu);
    if (err) call->error = fromGError(err);
    call->found = std::move(found);
    call->done = true;
  }
  call->cv.notify_all();
  if (err) g_error_free(err);
}

// Takes back the reference handed to libsecret with the request.
CallRef adopt(gpointer data) {
  std::unique_ptr<CallRef> ref(static_cast<CallRef*>(data));
  return std::move(*ref);
}

void onLookup(GObject*, GAsyncResult* result, gpointer data) {
  const CallRef call = adopt(data);
  GError* err = nullptr;
  gchar* secret = secret_password_lookup_finish(result, &err);
  std::optional<std::string> found;
  if (secret) {
    found.emplace(secret);
    secret_password_free(secret);
  }
  complete(call, err, std::move(found));
}

void onStore(GObject*, GAsyncResult* result, gpointer data) {
  const CallRef call = adopt(data);
  GError* err = nullptr;
  secret_password_store_finish(result, &err);
  complete(call, err, std::nullopt);
}

void onClear(GObject*, GAsyncResult* result, gpointer data) {
  const CallRef call = adopt(data);
  GError* err = nullptr;
  // FALSE without an error means there was nothing to delete, which is fine.
  secret_password_clear_finish(result, &err);
  complete(call, err, std::nullopt);
}

// Runs on the worker thread: starts the asynchronous request, whose callback runs there too.
gboolean startCall(gpointer data) {
  const CallRef& call = *static_cast<CallRef*>(data);
  auto* ref = new CallRef(call);
  const char* service = call->service.c_str();
  const char* account = call->account.c_str();
  switch (call->op) {
    case Op::Get:
      secret_password_lookup(credentialSchema(), call->cancellable, onLookup, ref, "service", service,
                             "account", account, nullptr);
      break;
    case Op::Set: {
      const std::string label = accounts::SecretTargetName(call->service, call->account);
      secret_password_store(credentialSchema(), SECRET_COLLECTION_DEFAULT, label.c_str(),
                            call->secret.c_str(), call->cancellable, onStore, ref, "service", service,
                            "account", account, nullptr);
      break;
    }
    case Op::Delete:
      secret_password_clear(credentialSchema(), call->cancellable, onClear, ref, "service", service,
                            "account", account, nullptr);
      break;
  }
  return G_SOURCE_REMOVE;
}

void dropCallRef(gpointer data) {
  delete static_cast<CallRef*>(data);
}

gboolean quitLoop(gpointer loop) {
  g_main_loop_quit(static_cast<GMainLoop*>(loop));
  return G_SOURCE_REMOVE;
}

}  // namespace

// A thread that owns a private main context, so libsecret's callbacks never depend on the
// application's main loop running, nor block it.
class SecretServiceBackend::Worker {
 public:
  Worker() : ctx_(g_main_context_new()), loop_(g_main_loop_new(ctx_, FALSE)), thread_([this] { run(); }) {}

  ~Worker() {
    // Queued on the context, so it works even if the loop has not started running yet.
    g_main_context_invoke(ctx_, quitLoop, loop_);
    thread_.join();
    g_main_loop_unref(loop_);
    g_main_context_unref(ctx_);
  }

  void Post(const CallRef& call) {
    g_main_context_invoke_full(ctx_, G_PRIORITY_DEFAULT, startCall, new CallRef(call), dropCallRef);
  }

 private:
  void run() {
    g_main_context_push_thread_default(ctx_);
    g_main_loop_run(loop_);
    g_main_context_pop_thread_default(ctx_);
  }

  GMainContext* ctx_;
  GMainLoop* loop_;
  std::thread thread_;
};

namespace {

// Waits for the call's answer for at most `limit`; past it the request is cancelled and abandoned.
std::optional<Error> await(const CallRef& call, std::chrono::milliseconds limit) {
  std::unique_lock lock(call->mu);
  if (call->cv.wait_for(lock, limit, [&] { return call->done; })) return call->error;
  lock.unlock();
  g_cancellable_cancel(call->cancellable);
  return Error{ErrorKind::DeadlineExceeded,
               "secret service: no answer within " + std::to_string(limit.count()) + " ms", 0};
}

}  // namespace

SecretServiceBackend::SecretServiceBackend(std::chrono::milliseconds limit)
    : limit_(limit), worker_(std::make_unique<Worker>()) {}

SecretServiceBackend::~SecretServiceBackend() = default;

Result<std::optional<std::string>> SecretServiceBackend::Get(std::string_view service,
                                                             std::string_view account) {
  auto call = std::make_shared<Call>(Op::Get, service, account);
  worker_->Post(call);
  if (auto err = await(call, limit_)) return std::move(*err);
  std::lock_guard lock(call->mu);
  return std::move(call->found);
}

Status SecretServiceBackend::Set(std::string_view service, std::string_view account,
                                 std::string_view secret) {
  auto call = std::make_shared<Call>(Op::Set, service, account, secret);
  worker_->Post(call);
  if (auto err = await(call, limit_)) return std::move(*err);
  return OkStatus();
}

Status SecretServiceBackend::Delete(std::string_view service, std::string_view account) {
  auto call = std::make_shared<Call>(Op::Delete, service, account);
  worker_->Post(call);
  if (auto err = await(call, limit_)) return std::move(*err);
  return OkStatus();
}

}  // namespace zem::platform

namespace zem::platform {

std::shared_ptr<accounts::SecretBackend> NewSystemSecretBackend() {
  return std::make_shared<FallbackSecretBackend>(std::make_shared<SecretServiceBackend>());
}

}  // namespace zem::platform
