/*
 * Moves files between a browser and the host over HTTP. UploadForPick writes each uploaded file to
 * disk and hands the paths to the pick callback; ServeDownload sends back a file whose path the
 * downloadable callback accepts. Both report failures as a JSON object with an error text.
 */
#include "bridge/http_files.h"

#include <httplib.h>

#include <fstream>
#include <sstream>

#include "platform/media_types.h"
#include "platform/shell_files.h"
#include "platform/user_dirs.h"

namespace zem::bridge {

namespace {

JSON errorBody(std::string_view text) {
  return JSON{{"error", text}};
}

std::string extensionOf(std::string_view name) {
  auto dot = name.rfind('.');
  return dot == std::string_view::npos ? std::string() : std::string(name.substr(dot + 1));
}

// A quoted-string fallback for agents that ignore filename*.
std::string asciiFallback(std::string_view name) {
  std::string out;
  // Works byte by byte, so each byte of a UTF-8 letter becomes its own underscore: "é.txt" gives
  // "__.txt". A quote or backslash would break the quoted string.
  for (unsigned char c : name)
    out.push_back(c >= 0x20 && c < 0x7f && c != '"' && c != '\\' ? static_cast<char>(c) : '_');
  return out;
}

}  // namespace

std::pair<int, JSON> UploadForPick(const httplib::Request& req, const FileTransfer& files) {
  // Requests that cannot be served get 404 or 400; a failure on disk or in the pick comes as 200
  // with an error in the body.
  if (!files.pick) return {404, errorBody("Uploading files is not available.")};
  if (!req.is_multipart_form_data()) return {400, errorBody("Send the files as multipart/form-data.")};
  std::string parent = files.temp_dir.empty() ? platform::TempDir() : files.temp_dir;
  std::vector<std::string> paths;
  for (const auto& [field, file] : req.files) {
    // Plain form fields carry no file name.
    if (file.filename.empty()) continue;
    // One folder per file, so two uploads of the same name do not overwrite each other.
    auto folder = platform::MakeTempFolder(parent);
    if (!folder.ok()) return {200, errorBody(folder.error().message)};
    // The name is the browser's word only: it must not reach outside the fresh folder.
    std::string path = *folder + "/" + platform::SafeFileName(file.filename);
    if (auto written = platform::WriteFileOwnerOnly(path, file.content); !written.ok())
      return {200, errorBody(written.error().message)};
    paths.push_back(std::move(path));
  }
  if (paths.empty()) return {400, errorBody("No files were sent.")};
  auto picked = files.pick(paths);
  if (!picked.ok()) return {200, errorBody(picked.error().message)};
  return {200, JSON{{"result", std::move(picked).value()}}};
}

void ServeDownload(const httplib::Request& req, httplib::Response& res, const FileTransfer& files) {
  auto notFound = [&] {
    res.status = 404;
    res.set_content(DumpJSON(errorBody("No such file.")), "application/json");
  };
  // A missing parameter reads as empty and gets the same 404 as a path that is not allowed or
  // cannot be opened, so the answer does not tell them apart.
  std::string path = req.get_param_value("path");
  // Only what the save dialog handed out, so the token does not open the whole disk.
  if (path.empty() || !files.downloadable || !files.downloadable(path)) return notFound();
  std::ifstream in(path, std::ios::binary);
  if (!in) return notFound();
  std::ostringstream bytes;
  bytes << in.rdbuf();
  std::string name = platform::SafeFileName(path);
  std::string type = platform::MediaTypeForExtension(extensionOf(name));
  if (type.empty()) type = "application/octet-stream";
  // Both forms of the name go out; agents that know filename* take the percent-encoded UTF-8 one.
  res.set_header("Content-Disposition", "attachment; filename=\"" + asciiFallback(name) +
                                            "\"; filename*=UTF-8''" + PercentEncode(name));
  res.set_content(bytes.str(), type.c_str());
}

}  // namespace zem::bridge
