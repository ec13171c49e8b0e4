/*
 * Hands change notices to the event streams each user has open. publish copies a message into the
 * queue of every subscription filed under the user id and wakes its reader, which takes messages
 * out with next. The hub's mutex guards the map, each subscription's own mutex its queue; where
 * both are needed the hub's is taken first, and keeping that order prevents deadlock.
 */
#include "devserver/event_hub.h"

namespace zem::devserver {

namespace {
// A stream that stops reading must not let its queue grow without bound.
constexpr size_t kMaxQueued = 1000;
}  // namespace

std::optional<StreamMessage> EventHub::Subscription::next(std::chrono::milliseconds wait) {
  std::unique_lock lk(mu_);
  cv_.wait_for(lk, wait, [&] { return closed_ || !queue_.empty(); });
  // Looking at the queue rather than at closed_ lets a closed stream hand out what it still holds.
  // An empty result means a timeout or a closed stream, and closed() tells which.
  if (queue_.empty()) return std::nullopt;
  StreamMessage m = std::move(queue_.front());
  queue_.pop_front();
  return m;
}

bool EventHub::Subscription::closed() {
  std::lock_guard lk(mu_);
  return closed_;
}

std::shared_ptr<EventHub::Subscription> EventHub::subscribe(int64_t user_id) {
  auto sub = std::make_shared<Subscription>();
  std::lock_guard lk(mu_);
  if (closed_) {
    sub->closed_ = true;
    return sub;
  }
  subs_.emplace(user_id, sub);
  return sub;
}

void EventHub::unsubscribe(int64_t user_id, const std::shared_ptr<Subscription>& sub) {
  std::lock_guard lk(mu_);
  auto [b, e] = subs_.equal_range(user_id);
  for (auto it = b; it != e; ++it) {
    if (it->second == sub) {
      subs_.erase(it);
      return;
    }
  }
}

void EventHub::publish(int64_t user_id, const StreamMessage& msg) {
  std::lock_guard lk(mu_);
  auto [b, e] = subs_.equal_range(user_id);
  for (auto it = b; it != e; ++it) {
    auto& s = *it->second;
    {
      std::lock_guard slk(s.mu_);
      // At 1000 waiting messages the oldest gives way to the new one, so publish never waits for a
      // slow reader.
      if (s.queue_.size() >= kMaxQueued) s.queue_.pop_front();
      s.queue_.push_back(msg);
    }
    s.cv_.notify_all();
  }
}

void EventHub::close() {
  std::lock_guard lk(mu_);
  closed_ = true;
  for (auto& [id, s] : subs_) {
    {
      std::lock_guard slk(s->mu_);
      s->closed_ = true;
    }
    s->cv_.notify_all();
  }
  subs_.clear();
}

}  // namespace zem::devserver
