/*
 * Passes events to the open streams through a single fanout topic. Emit turns the payload into
 * JSON text once for all of them, and FormatEventStreamMessage frames such an event, its blank
 * line marking the end.
 */
#include "bridge/event_hub.h"

#include "bridge/operation_table.h"

namespace zem::bridge {

std::string FormatEventStreamMessage(const Event& event) {
  return "event: " + event.name + "\ndata: " + event.data + "\n\n";
}

std::shared_ptr<EventHub::Stream> EventHub::Open() {
  return fanout_.Subscribe(kAll);
}

void EventHub::Close(const std::shared_ptr<Stream>& stream) {
  fanout_.Unsubscribe(kAll, stream);
}

void EventHub::CloseAll() {
  fanout_.CloseAll();
}

size_t EventHub::OpenCount() const {
  return fanout_.SubscriberCount();
}

void EventHub::Emit(std::string_view name, const JSON& payload) {
  fanout_.Publish(kAll, {std::string(name), DumpJSON(payload)});
}

}  // namespace zem::bridge
