// Choosing, saving and opening attachments, opening links through the desktop shell, and which remote
// images show.
#include <string>

#include "core/address/mailto.h"
#include "core/api/mail.h"
#include "mailservice/file_transfer.h"
#include "mailservice/mail_service.h"
#include "mailservice/sessions.h"

namespace zem::mailservice {

namespace {

inline constexpr const char* kLinkRefusedText = "Only web, mail and phone links open from here.";

}  // namespace

Result<std::vector<PickedAttachment>> MailService::ChooseAttachments() {
  // The shell can be absent, so it is tested before use and its absence becomes an error the
  // interface can show.
  const auto& shell = platform_.shell;
  if (!shell) return Error::Failed("no window to show a file dialog in");
  platform::OpenFilesOptions options;
  options.title = "Attach files";
  options.multiple = true;
  options.choose_files = true;
  // pick leaves folders out of its answer, so a folder chosen here would vanish without a word.
  options.choose_folders = false;
  options.create_folders = true;
  options.resolve_shortcuts = false;
  auto paths = shell->OpenFilesDialog(options);
  // A dialog error ends here unchanged. An empty list of paths is no error: it goes on to pick and
  // gives an empty list back.
  if (!paths.ok()) return std::move(paths).error();
  return files_->pick(*paths);
}

Result<std::string> MailService::SaveAttachment(const Context& ctx, const std::string& mailbox,
                                                const std::string& id, int64_t index,
                                                const std::string& filename) {
  // saveFile asks for the path first and calls the function only when it has a client, so
  // cancelling needs no session and downloads nothing. The arguments are captured by reference, so
  // the function must not be kept beyond this call.
  return files_->saveFile(ctx, filename,
                          [&](client::Client& c) { return api::Attachment(c, ctx, mailbox, id, index); });
}

Status MailService::OpenAttachment(const Context& ctx, const std::string& mailbox, const std::string& id,
                                   int64_t index, const std::string& filename) {
  // The fetch is the same as in SaveAttachment, but no dialog is shown: the file goes into a new
  // temporary folder under the last element of filename, and the shell opens it.
  return files_->openFile(ctx, filename,
                          [&](client::Client& c) { return api::Attachment(c, ctx, mailbox, id, index); });
}

Status MailService::OpenURL(const std::string& url) {
  for (std::string_view scheme : {"http://", "https://", "mailto:", "tel:"}) {
    if (url.starts_with(scheme)) {
      if (!platform_.shell) return Error::Failed("no desktop to open the link with");
      // A mail's link could otherwise ask the system's mailer to attach a file of the user's.
      return platform_.shell->OpenURL(scheme == "mailto:" ? address::MailtoForCompose(url) : url);
    }
  }
  return Error::Invalid(kLinkRefusedText);
}

Result<accounts::RemoteImageSettings> MailService::RemoteImages() {
  // The session's account ID selects the settings, here and in the three methods below, so a call
  // acts on the account that is current when it runs.
  return sessions_->withSession([&](Session& session) { return remoteImages_.Get(session.account.ID); });
}

Result<accounts::RemoteImageSettings> MailService::AllowRemoteImages(const std::string& sender) {
  return sessions_->withSession(
      [&](Session& session) { return remoteImages_.Allow(session.account.ID, sender); });
}

Result<accounts::RemoteImageSettings> MailService::DisallowRemoteImages(const std::string& sender) {
  return sessions_->withSession(
      [&](Session& session) { return remoteImages_.Forget(session.account.ID, sender); });
}

Result<accounts::RemoteImageSettings> MailService::AskBeforeRemoteImages(bool ask) {
  return sessions_->withSession(
      [&](Session& session) { return remoteImages_.SetAsk(session.account.ID, ask); });
}

}  // namespace zem::mailservice
