#include "main/window_bridge.h"

#include <thread>

namespace zem::app {

namespace {

std::string answerError(std::string_view text) {
  return bridge::DumpJSON(bridge::JSON{{"error", text}});
}

std::string textMember(const bridge::JSON& message, const char* key) {
  auto it = message.find(key);
  return it != message.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

WindowBridge::WindowBridge(const bridge::OperationTable& operations, std::function<void()> on_drag)
    : operations_(operations), on_drag_(std::move(on_drag)), base_(Context::Background().WithCancel()) {}

WindowBridge::~WindowBridge() {
  base_.Cancel();
  std::unique_lock lock(mu_);
  idle_.wait(lock, [this] { return running_ == 0; });
}

void WindowBridge::Handle(std::string_view message_json, Reply reply) {
  bridge::JSON message = bridge::JSON::parse(message_json, nullptr, false);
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
  std::thread([this, id = std::move(id), name = std::move(name), args = std::move(args),
               reply = std::move(reply)]() mutable {
    {
      auto scope = tracker_.Begin(id, base_);
      bridge::CallResult r = operations_.CallWithBody(name, args, scope->context());
      reply(r.status == bridge::CallStatus::Ok
                ? bridge::DumpJSON(bridge::JSON{{"result", std::move(r.result)}})
                : answerError(r.error));
    }
    // Notified under the lock, so the destructor cannot finish before this thread lets go of it.
    std::lock_guard lock(mu_);
    if (--running_ == 0) idle_.notify_all();
  }).detach();
}

}  // namespace zem::app
