/*
 * Turns a flat list of message summaries into conversations and derives from each one what a list
 * row displays. Grouping gives every distinct message a key, lays out and sorts indices by key,
 * and moves the messages themselves only at the end. The accessors depend on the newest-first
 * order set here: the front message supplies date and mailbox, the back one the subject, and the
 * direction of a scan decides which snippet, label or name wins. View gathers their results into
 * one value.
 */
#include "core/conversations/conversation.h"

#include <algorithm>
#include <numeric>

#include <absl/container/flat_hash_map.h>
#include <absl/container/flat_hash_set.h>

#include "core/address/address.h"
#include "core/common/unicode.h"
#include "core/conversations/predicates.h"
#include "core/conversations/subject.h"
#include "core/models/mailbox_names.h"

namespace zem::conversations {
namespace {

using models::MessageSummary;

// Undated messages sort as the earliest instant.
absl::Time sortTime(const MessageSummary& m) {
  return m.Date.value_or(absl::InfinitePast());
}

bool newerThan(const MessageSummary& a, const MessageSummary& b) {
  // Strictly greater, so equal dates, or two missing ones, tie and the stable sorts below keep
  // their input order.
  return sortTime(a) > sortTime(b);
}

// Appends the Unicode lower case of s; one pass settles plain ASCII without the decoder.
void appendLower(std::string& out, std::string_view s) {
  const size_t at = out.size();
  out.resize(at + s.size());
  char* dst = out.data() + at;
  // Collects the bits of every byte: a result of 0x80 or more means s is not plain ASCII, and the
  // bytes written by the loop are then cut off and replaced by the full Unicode mapping. Text
  // already in out is kept either way.
  unsigned char high = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    high |= c;
    // One unsigned comparison tests both ends of the range: 'C' gives 2 and becomes 'c', while '@'
    // gives -1, which wraps to a huge value and stays as it is.
    dst[i] = static_cast<char>(static_cast<unsigned>(c - 'A') < 26u ? c + ('a' - 'A') : c);
  }
  if (high >= 0x80) {
    out.resize(at);
    out += text::ToLower(s);
  }
}

// The prefixes keep the two kinds of key apart: a message without a base subject whose ID is 7
// gets "id:7", which cannot collide with "subject:7". The caller passes the same string each time
// so its buffer is reused.
void setGroupKey(std::string& key, const MessageSummary& m) {
  key.clear();
  const std::string_view base = BaseSubjectView(m.Subject);
  if (base.empty()) {
    key.append("id:").append(m.ID);
  } else {
    key.append("subject:");
    appendLower(key, base);
  }
}

// Moves the grouped messages out of the vector, so the caller must hand over one whose contents it
// no longer needs.
std::vector<Conversation> group(std::vector<MessageSummary>& messages) {
  constexpr size_t kSkipped = static_cast<size_t>(-1);
  const size_t n = messages.size();

  // Pass 1: the slot of every message, slots numbered in order of first appearance.
  absl::flat_hash_set<std::string_view> seenIDs;
  seenIDs.reserve(n);
  absl::flat_hash_map<std::string, size_t> slotOfKey;
  std::vector<std::string> keys;
  std::vector<size_t> slotOf(n, kSkipped);
  std::vector<size_t> sizes;
  std::string key;
  for (size_t i = 0; i < n; ++i) {
    // The set holds views of the message IDs, which stay valid because nothing is moved before the
    // last loop. A repeated ID leaves its slotOf entry at kSkipped.
    if (!seenIDs.insert(messages[i].ID).second) continue;
    setGroupKey(key, messages[i]);
    // keys.size() is the number a new slot would get; it is ignored when the key already has one.
    auto [it, inserted] = slotOfKey.try_emplace(key, keys.size());
    if (inserted) {
      keys.push_back(key);
      sizes.push_back(0);
    }
    slotOf[i] = it->second;
    ++sizes[it->second];
  }

  // Pass 2: message indices laid out slot by slot (a counting sort keeps input order within a slot),
  // then each slot's range sorted newest first.
  const size_t slots = keys.size();
  // Running totals of the sizes: 2, 1, 3 give 0, 2, 3, 6, so slot 1 owns only members[2] and slot
  // 2 owns members[3] to members[5].
  std::vector<size_t> begin(slots + 1, 0);
  for (size_t s = 0; s < slots; ++s) begin[s + 1] = begin[s] + sizes[s];
  std::vector<size_t> members(begin[slots]);
  // The next free place in each slot. It is a copy because begin is still needed unchanged for the
  // sorting and the output.
  std::vector<size_t> fill(begin.begin(), begin.end() - 1);
  for (size_t i = 0; i < n; ++i) {
    if (slotOf[i] != kSkipped) members[fill[slotOf[i]]++] = i;
  }
  const auto newer = [&](size_t a, size_t b) { return newerThan(messages[a], messages[b]); };
  for (size_t s = 0; s < slots; ++s) {
    std::stable_sort(members.begin() + static_cast<ptrdiff_t>(begin[s]),
                     members.begin() + static_cast<ptrdiff_t>(begin[s + 1]), newer);
  }

  // Every slot has at least one member, and after the sort above the one at begin[s] is its
  // newest, so that message stands for the whole slot here.
  std::vector<size_t> order(slots);
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return newer(members[begin[a]], members[begin[b]]); });

  std::vector<Conversation> out(slots);
  for (size_t k = 0; k < slots; ++k) {
    const size_t s = order[k];
    Conversation& c = out[k];
    // Each slot and each member index is visited once, and the comparisons that read the messages
    // are finished, so moving out is possible from here on.
    c.ID = std::move(keys[s]);
    c.Messages.reserve(sizes[s]);
    for (size_t j = begin[s]; j < begin[s + 1]; ++j) c.Messages.push_back(std::move(messages[members[j]]));
  }
  return out;
}

}  // namespace

std::string Conversation::Subject() const {
  const std::string_view s = BaseSubjectView(Messages.back().Subject);
  return std::string(s.empty() ? kNoSubject : s);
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
  // A conversation carries few distinct labels, so a scan of those taken beats a hash set.
  std::vector<models::MessageLabel> out;
  for (const MessageSummary& m : Messages) {
    for (const models::MessageLabel& label : m.Labels) {
      if (label.System) continue;
      const bool taken = std::any_of(out.begin(), out.end(),
                                     [&](const models::MessageLabel& l) { return l.ID == label.ID; });
      if (!taken) out.push_back(label);
    }
  }
  return out;
}

std::string Conversation::Participants(std::string_view me) const {
  std::string meLower;
  appendLower(meLower, me);
  struct Entry {
    std::string lower;
    std::string_view name;  // a view into a message's From
  };
  // Most conversations have a handful of senders: a scan beats hashing until there are more.
  constexpr size_t kScanLimit = 16;
  std::vector<Entry> entries;
  absl::flat_hash_set<std::string> many;
  // Below the limit the caller records a new sender by appending to entries. Once there are 16,
  // the set is filled from them a single time, and from then on its insert both tests and records.
  const auto isNew = [&](const std::string& lower) {
    if (entries.size() < kScanLimit) {
      return std::none_of(entries.begin(), entries.end(), [&](const Entry& e) { return e.lower == lower; });
    }
    if (many.empty()) {
      for (const Entry& e : entries) many.insert(e.lower);
    }
    return many.insert(lower).second;
  };

  std::string lower;
  // Walking backwards visits the oldest message first, so a sender who changed display names
  // appears under the earliest one.
  for (auto it = Messages.rbegin(); it != Messages.rend(); ++it) {
    const address::AddressView from = address::ParseAddressView(it->From);
    if (from.Email.empty()) continue;
    lower.clear();
    appendLower(lower, from.Email);
    if (isNew(lower)) entries.push_back({lower, from.Name.empty() ? from.Email : from.Name});
  }
  if (entries.empty()) return {};
  // Entries never hold an empty address, so an empty viewer address matches nobody.
  if (entries.size() == 1) return entries[0].lower == meLower ? "me" : std::string(entries[0].name);
  std::string out;
  for (const Entry& e : entries) {
    if (!out.empty()) out += ", ";
    out += e.lower == meLower ? "me" : address::FirstName(e.name);
  }
  return out;
}

std::vector<std::string> Conversation::IDsIn(std::string_view mailbox) const {
  std::vector<std::string> ids;
  if (!mailbox.empty()) {
    for (const MessageSummary& m : Messages) {
      // A message that names no mailbox counts as being in the requested one.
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
  return box.empty() ? std::string(models::kInbox) : box;
}

ConversationView Conversation::View(std::string_view me) const& {
  // Copying and then using the overload below keeps both forms of View in step.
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
  // These moves must come last: the accessors above read Messages, and front() or back() on an
  // emptied vector is undefined.
  v.ID = std::move(ID);
  v.Messages = std::move(Messages);
  return v;
}

// Sorts indices so that each message is copied just once, straight into its final place. Unlike
// Group, it keeps repeated ids and takes the conversation id as given.
Conversation NewConversation(std::string id, const std::vector<MessageSummary>& messages) {
  std::vector<size_t> order(messages.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return newerThan(messages[a], messages[b]); });
  Conversation c{std::move(id), {}};
  c.Messages.reserve(messages.size());
  for (size_t i : order) c.Messages.push_back(messages[i]);
  return c;
}

std::vector<Conversation> Group(const std::vector<MessageSummary>& messages) {
  // One copy in input order reads memory sequentially; copying straight into the groups reads it at random
  // and costs twice as much.
  return Group(std::vector<MessageSummary>(messages));
}

std::vector<Conversation> Group(std::vector<MessageSummary>&& messages) {
  return group(messages);
}

}  // namespace zem::conversations
