#pragma once

// The events the back end raises to the interface, by name. Their payloads are declared with the operations
// (bridge/service_operations.cpp); the interface's copies of the names (EVENT in the generated TypeScript)
// are written from that list.
namespace zem::events {

inline constexpr const char* kAccountsChanged = "accounts:changed";
inline constexpr const char* kMailChanged = "mail:changed";
inline constexpr const char* kDiscussionsChanged = "discussions:changed";
// A menu command or a click that only shows the mail view; the payload is the command's word.
inline constexpr const char* kMenu = "menu";
inline constexpr const char* kAttachmentsDropped = "attachments:dropped";
inline constexpr const char* kNotificationOpen = "notification:open";
inline constexpr const char* kNotificationDiscussion = "notification:discussion";

}  // namespace zem::events
