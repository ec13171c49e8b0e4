#include "core/conversations/conversation.h"

#include <algorithm>
#include <numeric>
#include <unordered_map>
#include <unordered_set>

#include "core/address/address.h"
#include "core/common/unicode.h"
#include "core/conversations/predicates.h"
#include "core/conversations/subject.h"

namespace zem::conversations {
namespace {

using models::MessageSummary;

// Undated messages sort as the earliest instant.
absl::Time sortTime(const MessageSummary& m) {
  return m.Date.value_or(absl::InfinitePast());
}

// Orders indices into `messages` newest first, keeping the given order among equal dates.
void sortNewestFirst(std::vector<size_t>& order, const std::vector<MessageSummary>& messages) {
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return sortTime(messages[a]) > sortTime(messages[b]); });
}

std::string groupKey(const MessageSummary& m) {
  std::string base = text::ToLower(BaseSubject(m.Subject));
  if (base.empty()) return "id:" + m.ID;
  return "subject:" + base;
}

// Shared by the copying and the moving Group; `take(i)` yields the i-th message.
template <class Take>
std::vector<Conversation> group(const std::vector<MessageSummary>& messages, Take take) {
  std::unordered_set<std::string_view> seenIDs;
  seenIDs.reserve(messages.size());
  std::unordered_map<std::string, size_t> slotOfKey;
  std::vector<std::string> keys;
  std::vector<std::vector<size_t>> members;
  for (size_t i = 0; i < messages.size(); ++i) {
    if (!seenIDs.insert(messages[i].ID).second) continue;
    auto [it, inserted] = slotOfKey.try_emplace(groupKey(messages[i]), keys.size());
    if (inserted) {
      keys.push_back(it->first);
      members.emplace_back();
    }
    members[it->second].push_back(i);
  }

  for (std::vector<size_t>& m : members) sortNewestFirst(m, messages);
  std::vector<size_t> slots(keys.size());
  std::iota(slots.begin(), slots.end(), size_t{0});
  std::stable_sort(slots.begin(), slots.end(), [&](size_t a, size_t b) {
    return sortTime(messages[members[a].front()]) > sortTime(messages[members[b].front()]);
  });

  std::vector<Conversation> out(slots.size());
  for (size_t k = 0; k < slots.size(); ++k) {
    Conversation& c = out[k];
    c.ID = std::move(keys[slots[k]]);
    const std::vector<size_t>& idx = members[slots[k]];
    c.Messages.reserve(idx.size());
    for (size_t i : idx) c.Messages.push_back(take(i));
  }
  return out;
}

}  // namespace

std::string Conversation::Subject() const {
  std::string s = BaseSubject(Messages.back().Subject);
  if (s.empty()) return std::string(kNoSubject);
  return s;
}

bool Conversation::IsUnread() const {
  return std::any_of(Messages.begin(), Messages.end(),
                     [](const MessageSummary& m) { return conversations::IsUnread(m); });
}

bool Conversation::IsStarred() const {
  return std::any_of(Messages.begin(), Messages.end(),
                     [](const MessageSummary& m) { return conversations::IsStarred(m); });
}

bool Conversation::HasAttachments() const {
  return std::any_of(Messages.begin(), Messages.end(),
                     [](const MessageSummary& m) { return m.HasAttachments; });
}

std::string Conversation::Snippet() const {
  for (const MessageSummary& m : Messages) {
    if (!text::IsBlank(m.Snippet)) return m.Snippet;
  }
  return {};
}

std::vector<models::MessageLabel> Conversation::Labels() const {
  std::vector<models::MessageLabel> out;
  std::unordered_set<std::string_view> taken;
  for (const MessageSummary& m : Messages) {
    for (const models::MessageLabel& label : m.Labels) {
      if (label.System || !taken.insert(label.ID).second) continue;
      out.push_back(label);
    }
  }
  return out;
}

std::string Conversation::Participants(std::string_view me) const {
  const std::string meLower = text::ToLower(me);
  std::vector<std::string> entries;
  std::unordered_set<std::string> seen;
  for (auto it = Messages.rbegin(); it != Messages.rend(); ++it) {
    address::Address from = address::ParseAddress(it->From);
    if (from.Email.empty()) continue;
    std::string lower = text::ToLower(from.Email);
    const bool isMe = lower == meLower;
    if (!seen.insert(std::move(lower)).second) continue;
    if (isMe) {
      entries.emplace_back("me");
    } else {
      entries.push_back(from.Name.empty() ? std::move(from.Email) : std::move(from.Name));
    }
  }
  if (entries.empty()) return {};
  if (entries.size() == 1) return std::move(entries.front());
  std::string out;
  for (const std::string& e : entries) {
    if (!out.empty()) out += ", ";
    out += address::FirstName(e);
  }
  return out;
}

std::vector<std::string> Conversation::IDsIn(std::string_view mailbox) const {
  std::vector<std::string> ids;
  if (!mailbox.empty()) {
    for (const MessageSummary& m : Messages) {
      if (m.Mailbox.empty() || m.Mailbox == mailbox) ids.push_back(m.ID);
    }
  }
  if (ids.empty()) {
    ids.reserve(Messages.size());
    for (const MessageSummary& m : Messages) ids.push_back(m.ID);
  }
  return ids;
}

std::string Conversation::Mailbox() const {
  const std::string& box = Latest().Mailbox;
  return box.empty() ? std::string(kDefaultMailbox) : box;
}

ConversationView Conversation::View(std::string_view me) const& {
  Conversation copy{ID, Messages};
  return std::move(copy).View(me);
}

ConversationView Conversation::View(std::string_view me) && {
  ConversationView v;
  v.Subject = Subject();
  v.Date = Date();
  v.IsUnread = IsUnread();
  v.IsStarred = IsStarred();
  v.HasAttachments = HasAttachments();
  v.Snippet = Snippet();
  v.Labels = Labels();
  v.Participants = Participants(me);
  v.Mailbox = Mailbox();
  v.ID = std::move(ID);
  v.Messages = std::move(Messages);
  return v;
}

Conversation NewConversation(std::string id, const std::vector<MessageSummary>& messages) {
  std::vector<size_t> order(messages.size());
  std::iota(order.begin(), order.end(), size_t{0});
  sortNewestFirst(order, messages);
  Conversation c{std::move(id), {}};
  c.Messages.reserve(messages.size());
  for (size_t i : order) c.Messages.push_back(messages[i]);
  return c;
}

std::vector<Conversation> Group(const std::vector<MessageSummary>& messages) {
  return group(messages, [&](size_t i) -> const MessageSummary& { return messages[i]; });
}

std::vector<Conversation> Group(std::vector<MessageSummary>&& messages) {
  return group(messages, [&](size_t i) -> MessageSummary&& { return std::move(messages[i]); });
}

}  // namespace zem::conversations
