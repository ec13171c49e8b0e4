#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

// Fans change notices out to the event streams each user has open.
namespace zem::devserver {

struct StreamMessage {
  std::string name;
  std::string data;  // JSON text
};

class EventHub {
 public:
  class Subscription {
   public:
    // The next message, or nothing when `wait` passed first or the hub closed.
    std::optional<StreamMessage> next(std::chrono::milliseconds wait);
    bool closed();

   private:
    friend class EventHub;
    std::mutex mu_;
    std::condition_variable cv_;
    std::deque<StreamMessage> queue_;
    bool closed_ = false;
  };

  std::shared_ptr<Subscription> subscribe(int64_t user_id);
  void unsubscribe(int64_t user_id, const std::shared_ptr<Subscription>& sub);
  void publish(int64_t user_id, const StreamMessage& msg);
  // Wakes every stream so that it ends; later subscriptions start closed.
  void close();

 private:
  std::mutex mu_;
  bool closed_ = false;
  std::multimap<int64_t, std::shared_ptr<Subscription>> subs_;
};

}  // namespace zem::devserver
