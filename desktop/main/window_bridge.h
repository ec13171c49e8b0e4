#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

#include "bridge/call_tracker.h"
#include "bridge/operation_table.h"
#include "core/common/work_pool.h"

namespace zem::app {

// The window's side of the bridge: the page's messages to the "zem" handler, each answered with the
// JSON text of serve mode's answer ({"result": …} or {"error": …}). Calls run on a pool of threads
// (bridge/limits.h) so the window never waits for the back end; a call cancelled while it waits for a
// thread answers at once without running.
class WindowBridge {
 public:
  using Reply = std::function<void(std::string answer_json)>;

  explicit WindowBridge(const bridge::OperationTable& operations, std::function<void()> on_drag = {});
  // Cancels the calls in flight and waits for them.
  ~WindowBridge();
  WindowBridge(const WindowBridge&) = delete;
  WindowBridge& operator=(const WindowBridge&) = delete;

  // `reply` is called once: at once for cancels, drags and refused messages, from the call's thread
  // for calls (or the cancelling thread, for a call cancelled before it started).
  void Handle(std::string_view message_json, Reply reply);

  // Calls answered not yet.
  int Running();
  const WorkPool& pool() const { return pool_; }

 private:
  void call(std::string id, std::string name, std::string args, Reply reply);

  const bridge::OperationTable& operations_;
  std::function<void()> on_drag_;
  bridge::CallTracker tracker_;
  Context base_;

  std::mutex mu_;
  std::condition_variable idle_;
  int running_ = 0;

  // Last, so that its threads end before the members their calls use.
  WorkPool pool_;
};

}  // namespace zem::app
