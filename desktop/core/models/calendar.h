#pragma once

#include <string>
#include <vector>

#include "core/models/mail.h"

namespace zem::models {

struct Invitee {
  std::string ID;
  std::string Email;
  std::string Name;
  std::string RSVP;
  bool operator==(const Invitee&) const = default;
};

struct CalendarEvent {
  std::string ID;
  std::string Title;
  std::string Description;
  std::string Location;
  Time StartAt;
  Time EndAt;
  bool AllDay = false;
  std::string Color;
  std::string Status;
  std::vector<Invitee> Invitees;
  bool operator==(const CalendarEvent&) const = default;
};

struct NewInvitee {
  std::string Email;
  std::string Name;
  bool operator==(const NewInvitee&) const = default;
};

struct NewEvent {
  std::string Title;
  Time StartAt;
  Time EndAt;
  bool AllDay = false;
  std::string Location;
  std::string Description;
  std::string Color;
  std::vector<NewInvitee> Invitees;
  bool SendInvites = false;
  bool operator==(const NewEvent&) const = default;
};

}  // namespace zem::models
