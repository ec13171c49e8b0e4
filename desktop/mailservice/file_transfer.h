#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/client/client.h"
#include "core/common/context.h"
#include "core/common/result.h"
#include "core/models/mail.h"
#include "mailservice/records.h"
#include "mailservice/sessions.h"
#include "platform/shell.h"

namespace zem::mailservice {

// The message with each attachment named by platform::SafeFileName, so that the name the interface shows
// is the one saved and opened.
Result<models::Message> WithSafeAttachmentNames(Result<models::Message> message);

// Files into and out of the service: the files the user picked or dropped, kept under random IDs until
// they are sent, and attachments fetched through the current session into a file the user chose or one
// opened with the desktop's handler.
//
//   auto picked = files.pick({"/home/ann/plan.pdf"});  // [{ID, "plan.pdf", "application/pdf", size}]
//   files.saveFile(ctx, "plan.pdf", [&](client::Client& c) { return api::Attachment(c, ctx, box, id, 0); });
class FileTransfer {
 public:
  struct PickedFile {
    std::string path;
    std::string contentType;
  };
  // Reads the server's bytes with the session's client.
  using FetchStep = std::function<Result<std::string>(client::Client&)>;

  // `sessions` must outlive it; without a shell, dialogs and opening fail.
  FileTransfer(Sessions& sessions, std::shared_ptr<platform::Shell> shell);

  // Picks the files among `paths`, links followed; folders and what cannot be found are skipped.
  std::vector<PickedAttachment> pick(const std::vector<std::string>& paths);
  // Files dropped on the page element `target`: picked, and announced with "attachments:dropped" when
  // any was.
  void dropped(const std::string& target, const std::vector<std::string>& paths);
  // A picked file by its ID; none once it was sent, or if it never was picked.
  std::optional<PickedFile> picked(const std::string& id) const;
  // Forgets the files of a message that went out.
  void release(const std::vector<std::string>& ids);

  // Asks where to save the file (offering `defaultName` made safe) and fetches it there: the path, or
  // empty text when the user cancelled.
  Result<std::string> saveFile(const Context& ctx, const std::string& defaultName, const FetchStep& fetch);
  // Fetches the file into a fresh temporary folder and opens it with the desktop's handler.
  Status openFile(const Context& ctx, const std::string& name, const FetchStep& fetch);
  // Fetches through the current session and writes the bytes to `destination`, readable by the owner only.
  Status download(const Context& ctx, const std::string& destination, const FetchStep& fetch);

 private:
  Sessions& sessions_;
  std::shared_ptr<platform::Shell> shell_;
  mutable std::mutex mu_;  // guards picked_
  std::map<std::string, PickedFile> picked_;
};

}  // namespace zem::mailservice
