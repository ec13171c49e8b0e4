#pragma once

#include <string>
#include <vector>

#include "mailservice/mail_service.h"

namespace zem::app {

// Files dropped on the window: `target` is the id of the page's drop target under the pointer, empty
// when there is none, and the drop is then ignored. The local files among `uris` go to the service's
// drop operation, which raises "attachments:dropped" when a readable file is among them.
void OnFilesDropped(mailservice::MailService& service, const std::string& target,
                    const std::vector<std::string>& uris);

// The window gained the focus: the user has seen what the badge announced.
void OnWindowFocused(mailservice::MailService& service);

}  // namespace zem::app
