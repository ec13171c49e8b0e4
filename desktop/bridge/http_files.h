#pragma once

#include <utility>

#include "bridge/http_server.h"

namespace httplib {
struct Request;
struct Response;
}  // namespace httplib

// Serve mode's file transfer: uploads that become picked attachments, and downloads of saved files.
namespace zem::bridge {

// Stores each uploaded file in a fresh temporary folder and picks them; the HTTP status and body.
std::pair<int, JSON> UploadForPick(const httplib::Request& req, const FileTransfer& files);

void ServeDownload(const httplib::Request& req, httplib::Response& res, const FileTransfer& files);

}  // namespace zem::bridge
