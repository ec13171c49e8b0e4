#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/codec.h"

namespace zem::bridge {

struct Event {
  std::string name;
  std::string data;  // the payload as JSON text
};

// "event: NAME\ndata: JSON\n\n", one event of a server-sent event stream.
std::string FormatEventStreamMessage(const Event& event);

// Hands every raised event to every open stream. Raising never waits for a stream.
class EventHub {
 public:
  class Stream {
   public:
    // The next event, waiting up to `timeout`; none when the time passed or the hub closed.
    std::optional<Event> Next(std::chrono::milliseconds timeout);
    bool Closed() const;

   private:
    friend class EventHub;
    mutable std::mutex mu_;
    std::condition_variable cv_;
    std::deque<Event> queue_;
    bool closed_ = false;
  };

  ~EventHub();

  std::shared_ptr<Stream> Open();
  void Close(const std::shared_ptr<Stream>& stream);
  // Ends every open stream and refuses new ones.
  void CloseAll();
  size_t OpenCount() const;

  void Emit(std::string_view name, const JSON& payload);

 private:
  mutable std::mutex mu_;
  std::vector<std::shared_ptr<Stream>> streams_;
  bool closed_ = false;
};

}  // namespace zem::bridge
