// Sending now or later, with picked attachments read at send time.
#include <fstream>
#include <iterator>
#include <string>

#include <openssl/evp.h>

#include "core/api/mail.h"
#include "core/api/sending.h"
#include "mailservice/file_transfer.h"
#include "mailservice/mail_service.h"
#include "mailservice/sessions.h"
#include "platform/shell_files.h"

namespace zem::mailservice {

namespace {

inline constexpr const char* kCannotSendText = "Add a recipient and a message first.";
inline constexpr const char* kAttachmentGoneText =
    "An attachment is no longer available. Remove it and attach it again.";
// The request reached the server whole and no answer came back: trying again blindly could send it twice.
inline constexpr const char* kMaybeSentText =
    "The message may already have been sent. Check Sent before trying again.";
inline constexpr const char* kMaybeScheduledText =
    "The message may already have been scheduled. Check Scheduled before trying again.";

// Four characters for every three bytes begun: 5 bytes give 4 * ((5 + 2) / 3) = 8 characters, and
// empty input gives an empty string.
std::string base64(std::string_view bytes) {
  std::string out(4 * ((bytes.size() + 2) / 3), '\0');
  // EVP_EncodeBlock also writes a closing NUL, which lands on the string's own terminator; the
  // count it returns leaves that NUL out.
  int n =
      EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                      reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
  out.resize(static_cast<size_t>(n));
  return out;
}

// An empty file gives an empty string, while nullopt means the file could not be read. Binary mode
// keeps the bytes as they are on disk.
std::optional<std::string> readWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

std::string baseName(std::string_view path) {
  size_t slash = path.find_last_of('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

}  // namespace

// Checks the draft and reads all files before the request, so a failure up to there means nothing
// was sent. On success the result is the confirmation text to show.
Result<std::string> MailService::Send(const Context& ctx, const Outgoing& outgoing) {
  return sessions_->withSession([&](Session& session) -> Result<std::string> {
    if (!outgoing.Draft.CanSend()) return Error::Invalid(kCannotSendText);

    std::vector<models::OutgoingAttachment> attachments;
    for (const auto& id : outgoing.Attachments) {
      auto file = files_->picked(id);
      if (!file) return Error::Invalid(kAttachmentGoneText);
      // Just the last part of the path goes out with the message, and the read error below names
      // the file by it.
      std::string name = baseName(file->path);
      auto bytes = readWhole(file->path);
      if (!bytes) return Error::Failed("Couldn\u2019t read " + name + ".");
      attachments.push_back({name, file->contentType, base64(*bytes)});
    }

    client::Client& c = *session.client;
    auto sent = api::Compose(c, ctx, outgoing.Draft.Request(std::move(attachments), outgoing.SendAt),
                             outgoing.IdempotencyKey);
    if (!sent.ok()) {
      if (sent.error().kind != ErrorKind::AnswerLost) return std::move(sent).error();
      // Keeps the error's kind and replaces just the text, so a caller can still recognise a lost
      // answer.
      Error lost = std::move(sent).error();
      lost.message = outgoing.SendAt ? kMaybeScheduledText : kMaybeSentText;
      return lost;
    }
    // Runs after the send has succeeded, because a failed one must leave the picked files for
    // another try. Sending the same IDs again afterwards ends with kAttachmentGoneText.
    files_->release(outgoing.Attachments);

    // Read once, so that both times in the confirmation are described from the same moment.
    absl::Time now_ = now();
    std::string confirmation = "Sent";
    // SendAt is dereferenced here, so the server's Scheduled flag alone is not enough; otherwise
    // the text stays "Sent".
    if (sent->Scheduled && outgoing.SendAt)
      confirmation = "Scheduled for " + dates::DescribeTime(*outgoing.SendAt, now_, zone());
    if (outgoing.RemindAt && !outgoing.ThreadIDs.empty()) {
      // The message went out; a failed reminder only drops its part of the confirmation.
      if (api::Remind(c, ctx, outgoing.ThreadIDs, *outgoing.RemindAt).ok()) {
        confirmation += " \u00b7 reminder " + dates::DescribeTime(*outgoing.RemindAt, now_, zone());
      }
    }
    return confirmation;
  });
}

Result<std::vector<models::ScheduledSend>> MailService::ScheduledSends(const Context& ctx) {
  return sessions_->withSession([&](Session& session) { return api::ScheduledSends(*session.client, ctx); });
}

// Takes the ID from an entry of ScheduledSends.
Status MailService::CancelScheduledSend(const Context& ctx, const std::string& id) {
  return sessions_->withSession(
      [&](Session& session) { return api::CancelScheduledSend(*session.client, ctx, id); });
}

}  // namespace zem::mailservice
