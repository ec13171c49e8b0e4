// Server answers read as each record the client knows. The streaming decoder and the tree decoder
// must agree on every text: both refuse it, or both accept it and write it back the same way. What
// either accepts must also read back unchanged from what it writes.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/accounts/credentials.h"
#include "core/accounts/registry_codec.h"
#include "core/models/calendar.h"
#include "core/models/discussions.h"
#include "core/models/json.h"
#include "core/models/mail.h"
#include "core/models/people.h"
#include "core/models/sending.h"
#include "fuzz/fuzz_input.h"

namespace {

namespace m = zem::models;

template <class T>
void agree(std::string_view text, const nlohmann::json& tree) {
  const zem::Result<T> streamed = m::Decode<T>(text);
  const zem::Result<T> walked = m::FromJSON<T>(tree);
  FUZZ_CHECK(streamed.ok() == walked.ok());
  if (!streamed.ok()) return;
  const std::string written = m::Encode(*streamed);
  FUZZ_CHECK(written == m::Encode(*walked));
  const zem::Result<T> reread = m::Decode<T>(written);
  FUZZ_CHECK(reread.ok());
  FUZZ_CHECK(m::Encode(*reread) == written);
}

template <class... T>
void agreeAll(std::string_view text, const nlohmann::json& tree) {
  (agree<T>(text, tree), ...);
  // Answers that wrap a list of records.
  (agree<std::vector<T>>(text, tree), ...);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text = zem::fuzz::AsText(data, size);
  const nlohmann::json tree = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  agreeAll<m::Mailbox, m::MailLabel, m::MessageLabel, m::MessageSummary, m::Attachment, m::Unsubscribe,
           m::Message, m::MessagePage, m::SearchPage, m::ThreadDiscussion, m::Thread, m::MovedMessage>(text,
                                                                                                       tree);
  agreeAll<m::Invitee, m::CalendarEvent, m::NewInvitee, m::NewEvent>(text, tree);
  agreeAll<m::User, m::Contact, m::PersonLink, m::PersonRecentMessage, m::CompanyInfo, m::Person>(text, tree);
  agreeAll<m::Reminder, m::ScheduledSend, m::OutgoingAttachment, m::ComposeRequest, m::SendResult>(text,
                                                                                                   tree);
  agreeAll<m::DiscussionPerson, m::DirectoryEntry, m::DiscussionComment, m::DiscussionMessage, m::Discussion,
           m::LatestComment, m::DiscussionSummary>(text, tree);
  agreeAll<zem::accounts::Credentials, zem::accounts::RegistryData>(text, tree);
  agree<std::map<std::string, std::vector<std::string>>>(text, tree);
  return 0;
}
