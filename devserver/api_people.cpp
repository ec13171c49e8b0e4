// People and their pictures.
#include "devserver/routes.h"

namespace zem::devserver {

void RegisterPeopleRoutes(httplib::Server&, App&) {}

}  // namespace zem::devserver
