/*
 * Takes the page's JSON messages, answers cancels and drags on the caller's thread and hands calls
 * to a thread pool. A call is counted in running_, tracked by its id so that a later cancel can
 * reach it, run through the operation table and answered as a result or an error. running_ is
 * guarded by mu_, and the destructor waits for it to reach 0, so the bridge outlives its
 * unanswered calls.
 */
#include "main/window_bridge.h"

#include "bridge/body.h"
#include "bridge/limits.h"

namespace zem::app {

namespace {

std::string answerError(std::string_view text) {
  return bridge::DumpJSON(bridge::JSON{{"error", text}});
}

// A missing member and one that is not a string both read as empty, so {"type":5} ends as an
// unknown type.
std::string textMember(const bridge::JSON& message, const char* key) {
  auto it = message.find(key);
  return it != message.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

WindowBridge::WindowBridge(const bridge::OperationTable& operations, std::function<void()> on_drag)
    : operations_(operations),
      on_drag_(std::move(on_drag)),
      base_(Context::Background().WithCancel()),
      pool_(bridge::kCallThreads, bridge::kIdleThreadExit) {}

WindowBridge::~WindowBridge() {
  // Cancelled before the wait, or a call that ends only on cancel would keep the destructor
  // waiting for good.
  base_.Cancel();
  std::unique_lock lock(mu_);
  idle_.wait(lock, [this] { return running_ == 0; });
}

void WindowBridge::Handle(std::string_view message_json, Reply reply) {
  if (message_json.size() > bridge::kMaxBody) {
    reply(answerError(bridge::TooLargeText(bridge::kMaxBody)));
    return;
  }
  bridge::JSON message = bridge::ParseBody(message_json).value;
  if (!message.is_object()) {
    reply(answerError("The message could not be read."));
    return;
  }
  std::string type = textMember(message, "type");
  if (type == "call") {
    std::string name = textMember(message, "name");
    if (name.empty()) {
      reply(answerError("The call names no operation."));
      return;
    }
    call(textMember(message, "id"), std::move(name), textMember(message, "args"), std::move(reply));
  } else if (type == "cancel") {
    // A call still waiting for a thread is answered inside this line, so its reply comes before
    // the cancel's own.
    tracker_.Cancel(textMember(message, "id"));
    reply("");
  } else if (type == "drag") {
    if (on_drag_) on_drag_();
    reply("");
  } else {
    reply(answerError("Unknown message type \"" + type + "\"."));
  }
}

void WindowBridge::call(std::string id, std::string name, std::string args, Reply reply) {
  {
    std::lock_guard lock(mu_);
    ++running_;
  }
  // Exactly one of the two paths below runs; it answers, ends the call's tracking, then counts it done,
  // so the destructor cannot finish while a call still touches the tracker.
  struct Pending {
    std::unique_ptr<bridge::CallTracker::Scope> scope;
    Reply reply;
  };
  auto pending = std::make_shared<Pending>(Pending{tracker_.Begin(id, base_), std::move(reply)});
  auto finish = [this, pending](std::string answer) {
    pending->reply(std::move(answer));
    pending->scope.reset();
    // Notified with mu_ held: the destructor's wait cannot return before this thread lets the lock
    // go.
    std::lock_guard lock(mu_);
    if (--running_ == 0) idle_.notify_all();
  };
  Context ctx = pending->scope->context();
  pool_.Run(
      ctx,
      [this, pending, finish, name = std::move(name), args = std::move(args)] {
        bridge::CallResult r = operations_.CallWithBody(name, args, pending->scope->context());
        finish(r.status == bridge::CallStatus::Ok
                   ? bridge::DumpJSON(bridge::JSON{{"result", std::move(r.result)}})
                   : answerError(r.error));
      },
      [finish, ctx] {
        auto err = ctx.Err();
        finish(answerError(err ? err->message : kContextCanceled));
      });
}

int WindowBridge::Running() {
  std::lock_guard lock(mu_);
  return running_;
}

}  // namespace zem::app
