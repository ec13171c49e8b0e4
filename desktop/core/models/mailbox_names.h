#pragma once

#include <array>
#include <string_view>

// Mailboxes are addressed by name, by the server, the back end and the interface alike. The interface's
// copies (MAILBOX in the generated TypeScript) are written from these.
namespace zem::models {

inline constexpr const char* kInbox = "INBOX";
inline constexpr const char* kSent = "Sent";
inline constexpr const char* kArchive = "Archive";
inline constexpr const char* kTrash = "Trash";
inline constexpr const char* kDrafts = "Drafts";
inline constexpr const char* kJunk = "Junk";

inline constexpr std::array<std::string_view, 6> kMailboxNames = {kInbox, kSent,   kArchive,
                                                                  kTrash, kDrafts, kJunk};

}  // namespace zem::models
