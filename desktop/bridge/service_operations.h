#pragma once

#include "bridge/operation_table.h"
#include "mailservice/mail_service.h"

namespace zem::bridge {

// Every operation the interface may call on the service, each under its own name. The service must
// outlive the table's use.
void AddServiceOperations(OperationTable& table, mailservice::MailService& service);

// Serve mode's upload endpoint hands its stored files to this: they become picked attachments.
Result<JSON> PickUploaded(mailservice::MailService& service, const std::vector<std::string>& paths);

}  // namespace zem::bridge
