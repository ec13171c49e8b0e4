/*
 * Holds calendar events and their invitees as plain values, in one shape for existing events and a
 * smaller one, without ids or status, for new ones. Each record names its JSON keys in fields(),
 * and the generic encoder and decoder work from that list, writing keys in its order. A member
 * missing from fields() still takes part in operator== but is neither written nor read, so a new
 * member has to be added in both places.
 */
#pragma once

#include <string>
#include <tuple>
#include <vector>

#include "core/models/mail.h"
#include "core/models/schema.h"

namespace zem::models {

struct Invitee {
  std::string ID;
  std::string Email;
  std::string Name;
  std::string RSVP;
  bool operator==(const Invitee&) const = default;
  static constexpr auto fields() {
    return std::tuple{Key("id", &Invitee::ID, kOpt), Key("email", &Invitee::Email),
                      Key("name", &Invitee::Name, kOpt), Key("rsvp", &Invitee::RSVP, kOpt)};
  }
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
  static constexpr auto fields() {
    // kOpt matters only for writing. A received event without "title" still decodes, with Title
    // left empty.
    return std::tuple{Key("id", &CalendarEvent::ID),
                      Key("title", &CalendarEvent::Title),
                      Key("description", &CalendarEvent::Description, kOpt),
                      Key("location", &CalendarEvent::Location, kOpt),
                      Key("start_at", &CalendarEvent::StartAt),
                      Key("end_at", &CalendarEvent::EndAt),
                      Key("all_day", &CalendarEvent::AllDay),
                      Key("color", &CalendarEvent::Color, kOpt),
                      Key("status", &CalendarEvent::Status, kOpt),
                      Key("invitees", &CalendarEvent::Invitees, kOpt)};
  }
};

struct NewInvitee {
  std::string Email;
  std::string Name;
  bool operator==(const NewInvitee&) const = default;
  static constexpr auto fields() {
    // Neither key is optional, so an invitee without a name is still written with "name":"".
    return std::tuple{Key("email", &NewInvitee::Email), Key("name", &NewInvitee::Name)};
  }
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
  static constexpr auto fields() {
    // Unlike in CalendarEvent, an empty location, description or color is written as "" here; only
    // an empty invitee list drops its key.
    return std::tuple{Key("title", &NewEvent::Title),
                      Key("start_at", &NewEvent::StartAt),
                      Key("end_at", &NewEvent::EndAt),
                      Key("all_day", &NewEvent::AllDay),
                      Key("location", &NewEvent::Location),
                      Key("description", &NewEvent::Description),
                      Key("color", &NewEvent::Color),
                      Key("invitees", &NewEvent::Invitees, kOpt),
                      Key("send_invites", &NewEvent::SendInvites)};
  }
};

}  // namespace zem::models
