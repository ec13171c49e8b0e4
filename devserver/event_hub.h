#pragma once

#include <cstdint>
#include <memory>

#include "core/common/event_fanout.h"

// Fans change notices out to the event streams each user has open.
namespace zem::devserver {

using StreamMessage = NamedEvent;

class EventHub {
 public:
  using Subscription = EventQueue;

  std::shared_ptr<Subscription> subscribe(int64_t user_id) { return fanout_.Subscribe(user_id); }
  void unsubscribe(int64_t user_id, const std::shared_ptr<Subscription>& sub) {
    fanout_.Unsubscribe(user_id, sub);
  }
  void publish(int64_t user_id, const StreamMessage& msg) { fanout_.Publish(user_id, msg); }
  // Wakes every stream so that it ends; later subscriptions start closed.
  void close() { fanout_.CloseAll(); }

 private:
  EventFanout fanout_;
};

}  // namespace zem::devserver
