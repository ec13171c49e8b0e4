#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zem::platform {

// The activation token a notification server hands over with a click: proof that the user asked for the
// window, which lets the desktop raise and focus it. The notifier offers the token of each click just
// before the click is handled; the window takes it when it next presents itself. Any thread.
void OfferActivationToken(std::string token);
// The token offered last and not yet taken, then empty.
std::string TakeActivationToken();

// The X server time an X11 startup identifier carries ("…_TIME1234"), when it carries one.
std::optional<uint32_t> StartupIdTime(std::string_view startup_id);

}  // namespace zem::platform
