/*
 * Delivers published events into one bounded queue per subscriber, which readers drain at their
 * own pace. The fanout's mutex guards the subscriptions and each queue has its own mutex. Where
 * both are held, the fanout's is taken first.
 */
#include "core/common/event_fanout.h"

#include <vector>

namespace zem {

std::optional<NamedEvent> EventQueue::Next(std::chrono::milliseconds wait) {
  std::unique_lock lock(mu_);
  cv_.wait_for(lock, wait, [&] { return closed_ || !queue_.empty(); });
  // Only emptiness is tested here, so events queued before a close are still handed out before the
  // reader gets nothing.
  if (queue_.empty()) return std::nullopt;
  NamedEvent e = std::move(queue_.front());
  queue_.pop_front();
  return e;
}

bool EventQueue::Closed() const {
  std::lock_guard lock(mu_);
  return closed_;
}

void EventQueue::push(const NamedEvent& event) {
  {
    std::lock_guard lock(mu_);
    // With 1000 events waiting, the next one pushes out the oldest.
    if (queue_.size() >= kMaxQueued) queue_.pop_front();
    queue_.push_back(event);
  }
  cv_.notify_all();
}

void EventQueue::close() {
  {
    std::lock_guard lock(mu_);
    closed_ = true;
  }
  cv_.notify_all();
}

EventFanout::~EventFanout() {
  CloseAll();
}

std::shared_ptr<EventQueue> EventFanout::Subscribe(Topic topic) {
  auto queue = std::make_shared<EventQueue>();
  std::lock_guard lock(mu_);
  if (closed_) {
    queue->close();
    return queue;
  }
  queues_.emplace(topic, queue);
  return queue;
}

void EventFanout::Unsubscribe(Topic topic, const std::shared_ptr<EventQueue>& queue) {
  {
    std::lock_guard lock(mu_);
    auto [begin, end] = queues_.equal_range(topic);
    for (auto it = begin; it != end; ++it) {
      if (it->second == queue) {
        // The erased iterator is no longer valid, so the loop must end here.
        queues_.erase(it);
        break;
      }
    }
  }
  queue->close();
}

void EventFanout::Publish(Topic topic, const NamedEvent& event) {
  std::lock_guard lock(mu_);
  auto [begin, end] = queues_.equal_range(topic);
  for (auto it = begin; it != end; ++it) it->second->push(event);
}

void EventFanout::CloseAll() {
  std::multimap<Topic, std::shared_ptr<EventQueue>> queues;
  {
    std::lock_guard lock(mu_);
    closed_ = true;
    // Once the map is emptied under the lock, no Publish can reach these queues, and they can be
    // closed without holding it.
    queues.swap(queues_);
  }
  for (auto& [topic, queue] : queues) queue->close();
}

size_t EventFanout::SubscriberCount() const {
  std::lock_guard lock(mu_);
  return queues_.size();
}

}  // namespace zem
