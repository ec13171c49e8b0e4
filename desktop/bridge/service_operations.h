#pragma once

#include <vector>

#include "bridge/operation_table.h"
#include "bridge/shape.h"
#include "mailservice/mail_service.h"

namespace zem::bridge {

// Every operation the interface may call on the service, each under its own name. The service must
// outlive the table's use.
void AddServiceOperations(OperationTable& table, mailservice::MailService& service);

// The same operations' shapes, without a service to call.
std::vector<OperationShape> ServiceOperationShapes();

// The events the service raises to the interface, with their payloads.
std::vector<EventShape> ServiceEvents();

// Serve mode's upload endpoint hands its stored files to this: they become picked attachments.
Result<JSON> PickUploaded(mailservice::MailService& service, const std::vector<std::string>& paths);

}  // namespace zem::bridge
