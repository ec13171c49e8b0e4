// Search chips and the signed-in account's recent searches; meeting links.
#include "core/search/search.h"

#include "core/vask/vask.h"
#include "mailservice/mail_service.h"

namespace zem::mailservice {

std::vector<std::string> MailService::SearchChips() {
  return search::SearchChips();
}

search::SearchPartial MailService::PartialSearch(const std::string& query) {
  return search::PartialSearch(query);
}

std::string MailService::CompleteSearch(const std::string& query, const std::string& op,
                                        const std::string& address) {
  return search::CompleteSearch(query, op, address);
}

std::string MailService::AppendSearchChip(const std::string& chip, const std::string& query) {
  return search::AppendSearchChip(chip, query);
}

std::vector<std::string> MailService::RecentSearches() {
  auto session = current();
  if (!session.ok()) return {};
  return registry_->RecentSearches((*session)->account.ID);
}

// Save failures are left out on purpose: the list in memory is still the one to show.
std::vector<std::string> MailService::RecordSearch(const std::string& query) {
  auto session = current();
  if (!session.ok()) return {};
  (void)registry_->RecordSearch((*session)->account.ID, query);
  return registry_->RecentSearches((*session)->account.ID);
}

std::vector<std::string> MailService::RemoveSearch(const std::string& query) {
  auto session = current();
  if (!session.ok()) return {};
  (void)registry_->RemoveSearch((*session)->account.ID, query);
  return registry_->RecentSearches((*session)->account.ID);
}

Result<std::string> MailService::NewVaskLink() {
  return vask::NewVaskLink();
}

}  // namespace zem::mailservice
