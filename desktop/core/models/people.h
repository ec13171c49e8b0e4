#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/models/mail.h"

namespace zem::models {

struct User {
  std::string ID;
  std::string Username;
  std::string Email;
  std::string DisplayName;
  bool MFAEnabled = false;
  bool operator==(const User&) const = default;
};

struct Contact {
  std::string Name;
  std::string Email;
  bool operator==(const Contact&) const = default;
};

struct PersonLink {
  std::string Kind;
  std::string URL;
  bool operator==(const PersonLink&) const = default;
};

struct PersonRecentMessage {
  std::string ID;
  std::string Subject;
  OptionalTime Date;
  std::string Mailbox;
  bool operator==(const PersonRecentMessage&) const = default;
};

struct CompanyInfo {
  std::string Domain;
  std::string Name;
  std::string Description;
  std::string URL;
  std::string Logo;
  std::string MailProvider;
  bool operator==(const CompanyInfo&) const = default;
};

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
  std::optional<zem::models::CompanyInfo> CompanyInfo;
  std::vector<PersonRecentMessage> Recent;
  bool operator==(const Person&) const = default;
};

}  // namespace zem::models
