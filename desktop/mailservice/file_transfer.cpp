/*
 * Moves files between the desktop and the mail session. Picked or dropped paths are checked and
 * stored under fresh random IDs; a caller later exchanges an ID for its path and media type
 * through picked() and gives it up through release(). In the other direction, saveFile and
 * openFile each settle on a destination and pass it to download, which runs the caller's fetch
 * step inside a session and writes the bytes. The map of picked files is shared between calls, so
 * each access to it holds mu_.
 */
#include "mailservice/file_transfer.h"

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <utility>

#include <openssl/rand.h>

#include "core/common/ui_events.h"
#include "core/common/unicode.h"
#include "core/models/json.h"
#include "platform/media_types.h"
#include "platform/shell_files.h"
#include "platform/user_dirs.h"

namespace zem::mailservice {

namespace {

// Formats 16 random bytes as a version 4 UUID in lowercase hex. A failing random source is an
// error, so no predictable ID is ever handed out.
Result<std::string> newUUID() {
  unsigned char b[16];
  if (RAND_bytes(b, sizeof b) != 1) return Error::Failed("the secure random source failed");
  // The high half of this byte is the UUID version, 4: 0xab becomes 0x4b.
  b[6] = static_cast<unsigned char>((b[6] & 0x0f) | 0x40);
  // The top two bits are the UUID variant, binary 10: 0xff becomes 0xbf.
  b[8] = static_cast<unsigned char>((b[8] & 0x3f) | 0x80);
  // 32 hex digits, 4 hyphens and the closing null.
  char out[37];
  std::snprintf(out, sizeof out, "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", b[0],
                b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14],
                b[15]);
  return std::string(out);
}

// From the last "." on, unless a folder separator follows it.
std::string_view extension(std::string_view path) {
  // "plan.tar.gz" gives "gz", while "/a.b/c" gives nothing because a separator follows its last
  // dot.
  size_t dot = path.find_last_of('.');
  if (dot == std::string_view::npos) return {};
  if (path.find_first_of("/\\", dot) != std::string_view::npos) return {};
  return path.substr(dot + 1);
}

}  // namespace

Result<models::Message> WithSafeAttachmentNames(Result<models::Message> message) {
  if (message.ok()) {
    for (auto& a : message->Attachments) a.Filename = platform::SafeFileName(a.Filename);
  }
  return message;
}

FileTransfer::FileTransfer(Sessions& sessions, std::shared_ptr<platform::Shell> shell)
    : sessions_(sessions), shell_(std::move(shell)) {}

std::vector<PickedAttachment> FileTransfer::pick(const std::vector<std::string>& paths) {
  std::vector<PickedAttachment> out;
  for (const auto& path : paths) {
    // Links are followed; folders and what cannot be found are skipped.
    std::error_code ec;
    const std::filesystem::path file(path);
    const auto status = std::filesystem::status(file, ec);
    if (ec || std::filesystem::is_directory(status)) continue;
    // Only a regular file has a size to ask for; a pipe or device that got this far is listed with
    // 0.
    const std::uintmax_t size =
        std::filesystem::is_regular_file(status) ? std::filesystem::file_size(file, ec) : 0;
    // Catches a file whose size can't be read, such as one deleted since the status call.
    if (ec) continue;
    std::string type = platform::MediaTypeForExtension(text::ToLower(extension(path)));
    if (type.empty()) type = "application/octet-stream";
    auto id = newUUID();
    if (!id.ok()) continue;
    {
      // Held for the insertion alone, so slow file system queries don't block picked() and
      // release().
      std::lock_guard lk(mu_);
      picked_[*id] = PickedFile{path, type};
    }
    out.push_back({*id, file.filename().string(), type, static_cast<int64_t>(size)});
  }
  return out;
}

void FileTransfer::dropped(const std::string& target, const std::vector<std::string>& paths) {
  auto files = pick(paths);
  if (files.empty()) return;
  sessions_.emit(events::kAttachmentsDropped, models::ToJSON(DroppedAttachments{target, std::move(files)}));
}

std::optional<FileTransfer::PickedFile> FileTransfer::picked(const std::string& id) const {
  std::lock_guard lk(mu_);
  auto it = picked_.find(id);
  if (it == picked_.end()) return std::nullopt;
  // Returned as a copy, which stays valid when another thread releases the ID after the lock is
  // gone.
  return it->second;
}

void FileTransfer::release(const std::vector<std::string>& ids) {
  std::lock_guard lk(mu_);
  // Erasing an unknown or repeated ID does nothing, so releasing twice is harmless.
  for (const auto& id : ids) picked_.erase(id);
}

Result<std::string> FileTransfer::saveFile(const Context& ctx, const std::string& defaultName,
                                           const FetchStep& fetch) {
  if (!shell_) return Error::Failed("no window to show a file dialog in");
  platform::SaveFileOptions options;
  options.default_name = platform::SafeFileName(defaultName);
  options.create_folders = true;
  auto path = shell_->SaveFileDialog(options);
  if (!path.ok()) return std::move(path).error();
  // A cancelled dialog is a success with empty text, and nothing is fetched.
  if (path->empty()) return std::string();
  if (Status s = download(ctx, *path, fetch); !s.ok()) return std::move(s).error();
  return *path;
}

Status FileTransfer::openFile(const Context& ctx, const std::string& name, const FetchStep& fetch) {
  auto folder = platform::MakeTempFolder(platform::TempDir(), "zem-mail-");
  if (!folder.ok()) return std::move(folder).error();
  // Only the name's last element, so a hostile name cannot point outside the fresh folder.
  std::string destination = *folder + "/" + platform::SafeFileName(name);
  if (Status s = download(ctx, destination, fetch); !s.ok()) return s;
  if (!shell_) return Error::Failed("no desktop to open the file with");
  return shell_->OpenURL(destination);
}

Status FileTransfer::download(const Context&, const std::string& destination, const FetchStep& fetch) {
  return sessions_.withSession([&](Session& session) -> Status {
    // The fetch comes before the write, so a failed fetch leaves the destination untouched.
    auto bytes = fetch(*session.client);
    if (!bytes.ok()) return std::move(bytes).error();
    return platform::WriteFileOwnerOnly(destination, *bytes);
  });
}

}  // namespace zem::mailservice
