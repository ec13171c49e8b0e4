// Search chips and the signed-in account's recent searches; meeting links.
#include "core/search/search.h"

#include "core/accounts/registry.h"
#include "core/vask/vask.h"
#include "mailservice/mail_service.h"
#include "mailservice/sessions.h"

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

// Signed out, there is no list to show.
std::vector<std::string> MailService::RecentSearches() {
  return sessions_
      ->withSession([&](Session& session) -> Result<std::vector<std::string>> {
        return registry_->RecentSearches(session.account.ID);
      })
      .value_or({});
}

// Save failures are left out on purpose: the list in memory is still the one to show.
std::vector<std::string> MailService::RecordSearch(const std::string& query) {
  return sessions_
      ->withSession([&](Session& session) -> Result<std::vector<std::string>> {
        (void)registry_->RecordSearch(session.account.ID, query);
        return registry_->RecentSearches(session.account.ID);
      })
      .value_or({});
}

std::vector<std::string> MailService::RemoveSearch(const std::string& query) {
  return sessions_
      ->withSession([&](Session& session) -> Result<std::vector<std::string>> {
        (void)registry_->RemoveSearch(session.account.ID, query);
        return registry_->RecentSearches(session.account.ID);
      })
      .value_or({});
}

Result<std::string> MailService::NewVaskLink() {
  return vask::NewVaskLink();
}

}  // namespace zem::mailservice
