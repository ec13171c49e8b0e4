#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "bridge/codec.h"
#include "core/common/event_fanout.h"

namespace zem::bridge {

using Event = NamedEvent;

// "event: NAME\ndata: JSON\n\n", one event of a server-sent event stream.
std::string FormatEventStreamMessage(const Event& event);

// Hands every raised event to every open stream. Raising never waits for a stream.
class EventHub {
 public:
  using Stream = EventQueue;

  std::shared_ptr<Stream> Open();
  void Close(const std::shared_ptr<Stream>& stream);
  // Ends every open stream and refuses new ones.
  void CloseAll();
  size_t OpenCount() const;

  void Emit(std::string_view name, const JSON& payload);

 private:
  // Every stream hears every event, so there is one topic.
  static constexpr EventFanout::Topic kAll = 0;
  EventFanout fanout_;
};

}  // namespace zem::bridge
