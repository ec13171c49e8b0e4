/*
 * Value records for the signed-in user, contacts and the details shown about a person, built the
 * same way as the mail records: public members, a defaulted equality and a fields() tuple that the
 * encoder walks in order. Person is the largest and holds links, recent messages and company
 * details by value. OptionalTime comes from mail.h, which is why that header is included.
 */
#pragma once

#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "core/models/mail.h"
#include "core/models/schema.h"

namespace zem::models {

// The display name is left out when empty and the MFA flag when false, so a user without MFA has
// no mfa_enabled key at all.
struct User {
  std::string ID;
  std::string Username;
  std::string Email;
  std::string DisplayName;
  bool MFAEnabled = false;
  bool operator==(const User&) const = default;
  static constexpr auto fields() {
    return std::tuple{Key("id", &User::ID), Key("username", &User::Username), Key("email", &User::Email),
                      Key("display_name", &User::DisplayName, kOpt),
                      Key("mfa_enabled", &User::MFAEnabled, kOpt)};
  }
};

struct Contact {
  std::string Name;
  std::string Email;
  bool operator==(const Contact&) const = default;
  static constexpr auto fields() {
    return std::tuple{Key("name", &Contact::Name), Key("email", &Contact::Email)};
  }
};

struct PersonLink {
  std::string Kind;
  std::string URL;
  bool operator==(const PersonLink&) const = default;
  static constexpr auto fields() {
    return std::tuple{Key("kind", &PersonLink::Kind), Key("url", &PersonLink::URL)};
  }
};

// An empty subject is written as "" but a missing date drops its key, so
// {"id":"m1","subject":"","mailbox":"Sent"} is a complete record.
struct PersonRecentMessage {
  std::string ID;
  std::string Subject;
  OptionalTime Date;
  std::string Mailbox;
  bool operator==(const PersonRecentMessage&) const = default;
  static constexpr auto fields() {
    return std::tuple{Key("id", &PersonRecentMessage::ID), Key("subject", &PersonRecentMessage::Subject),
                      Key("date", &PersonRecentMessage::Date, kOpt),
                      Key("mailbox", &PersonRecentMessage::Mailbox)};
  }
};

// Only the domain is sure to appear; a record that knows nothing else encodes as
// {"domain":"x.org"}.
struct CompanyInfo {
  std::string Domain;
  std::string Name;
  std::string Description;
  std::string URL;
  std::string Logo;
  std::string MailProvider;
  bool operator==(const CompanyInfo&) const = default;
  static constexpr auto fields() {
    return std::tuple{Key("domain", &CompanyInfo::Domain),
                      Key("name", &CompanyInfo::Name, kOpt),
                      Key("description", &CompanyInfo::Description, kOpt),
                      Key("url", &CompanyInfo::URL, kOpt),
                      Key("logo", &CompanyInfo::Logo, kOpt),
                      Key("mail_provider", &CompanyInfo::MailProvider, kOpt)};
  }
};

// Unlike most mail records, this one writes its empty texts, empty lists and false flags too. The
// sole optional key is company_info.
struct Person {
  std::string Email;
  std::string Name;
  std::string Title;
  std::string Department;
  std::string Company;
  std::string Location;
  std::string Bio;
  std::string Avatar;
  std::vector<std::string> Phones;
  std::vector<PersonLink> Links;
  bool Colleague = false;
  bool RoleAddress = false;
  // Qualified since the member shares its type's name. An optional holding a blank CompanyInfo
  // still writes "company_info":{"domain":""}; only an empty optional drops the key.
  std::optional<zem::models::CompanyInfo> CompanyInfo;
  std::vector<PersonRecentMessage> Recent;
  bool operator==(const Person&) const = default;
  static constexpr auto fields() {
    return std::tuple{Key("email", &Person::Email),
                      Key("name", &Person::Name),
                      Key("title", &Person::Title),
                      Key("department", &Person::Department),
                      Key("company", &Person::Company),
                      Key("location", &Person::Location),
                      Key("bio", &Person::Bio),
                      Key("avatar", &Person::Avatar),
                      Key("phones", &Person::Phones),
                      Key("links", &Person::Links),
                      Key("colleague", &Person::Colleague),
                      Key("role_address", &Person::RoleAddress),
                      Key("company_info", &Person::CompanyInfo, kOpt),
                      Key("recent", &Person::Recent)};
  }
};

}  // namespace zem::models
