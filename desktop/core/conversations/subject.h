#pragma once

#include <string>
#include <string_view>

namespace zem::conversations {

// The subject without leading reply and forward prefixes ("Re:", "Fw:", "Fwd:" in any case, repeated),
// trimmed. Other prefixes are kept.
std::string BaseSubject(std::string_view subject);
// The same, as a view into `subject`.
std::string_view BaseSubjectView(std::string_view subject);

}  // namespace zem::conversations
