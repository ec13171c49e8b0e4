#pragma once

// Hands named events to the queues of whoever subscribed to their topic: a user's event streams in the
// stand-in server, every open event stream of the bridge.
//
//   EventFanout fanout;
//   auto queue = fanout.Subscribe(userId);
//   fanout.Publish(userId, {"mailbox_update", R"({"mailbox_id":"INBOX"})"});
//   std::optional<NamedEvent> e = queue->Next(std::chrono::seconds(15));

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace zem {

struct NamedEvent {
  std::string name;
  std::string data;  // the payload as JSON text
};

// One subscriber's events in the order they were published.
class EventQueue {
 public:
  // A subscriber that stops reading loses its oldest events past this many, rather than growing without
  // bound.
  static constexpr size_t kMaxQueued = 1000;

  // The next event, waiting up to `wait`; none when the time passed or the queue was closed.
  std::optional<NamedEvent> Next(std::chrono::milliseconds wait);
  bool Closed() const;

 private:
  friend class EventFanout;
  void push(const NamedEvent& event);
  void close();

  mutable std::mutex mu_;
  std::condition_variable cv_;
  std::deque<NamedEvent> queue_;
  bool closed_ = false;
};

class EventFanout {
 public:
  using Topic = int64_t;

  ~EventFanout();

  // After CloseAll the queue handed out starts closed.
  std::shared_ptr<EventQueue> Subscribe(Topic topic);
  // Removes the queue and closes it, waking its reader.
  void Unsubscribe(Topic topic, const std::shared_ptr<EventQueue>& queue);
  // Never waits for a reader.
  void Publish(Topic topic, const NamedEvent& event);
  // Closes every queue and refuses new subscribers.
  void CloseAll();
  size_t SubscriberCount() const;

 private:
  mutable std::mutex mu_;
  bool closed_ = false;
  std::multimap<Topic, std::shared_ptr<EventQueue>> queues_;
};

}  // namespace zem
