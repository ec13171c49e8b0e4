#include "bridge/event_hub.h"

#include <algorithm>

#include "bridge/operation_table.h"

namespace zem::bridge {

std::string FormatEventStreamMessage(const Event& event) {
  return "event: " + event.name + "\ndata: " + event.data + "\n\n";
}

std::optional<Event> EventHub::Stream::Next(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mu_);
  cv_.wait_for(lock, timeout, [&] { return closed_ || !queue_.empty(); });
  if (queue_.empty()) return std::nullopt;
  Event e = std::move(queue_.front());
  queue_.pop_front();
  return e;
}

bool EventHub::Stream::Closed() const {
  std::lock_guard lock(mu_);
  return closed_;
}

EventHub::~EventHub() {
  CloseAll();
}

std::shared_ptr<EventHub::Stream> EventHub::Open() {
  auto stream = std::make_shared<Stream>();
  std::lock_guard lock(mu_);
  if (closed_) {
    stream->closed_ = true;
    return stream;
  }
  streams_.push_back(stream);
  return stream;
}

void EventHub::Close(const std::shared_ptr<Stream>& stream) {
  {
    std::lock_guard lock(mu_);
    std::erase(streams_, stream);
  }
  std::lock_guard lock(stream->mu_);
  stream->closed_ = true;
  stream->cv_.notify_all();
}

void EventHub::CloseAll() {
  std::vector<std::shared_ptr<Stream>> streams;
  {
    std::lock_guard lock(mu_);
    closed_ = true;
    streams.swap(streams_);
  }
  for (auto& s : streams) {
    std::lock_guard lock(s->mu_);
    s->closed_ = true;
    s->cv_.notify_all();
  }
}

size_t EventHub::OpenCount() const {
  std::lock_guard lock(mu_);
  return streams_.size();
}

void EventHub::Emit(std::string_view name, const JSON& payload) {
  Event event{std::string(name), DumpJSON(payload)};
  std::lock_guard lock(mu_);
  for (auto& s : streams_) {
    std::lock_guard stream_lock(s->mu_);
    s->queue_.push_back(event);
    s->cv_.notify_one();
  }
}

}  // namespace zem::bridge
