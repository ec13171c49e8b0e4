// @vitest-environment node
import { describe, expect, it } from "vitest";
import type { Person } from "@/lib/bridge/types";
import { linkLabel, linkMark, otherRecent, personName, recentSummary, telUrl, titleLine } from "./person";

function person(fields: Partial<Person>): Person {
  return {
    email: "ada@x.test",
    name: "",
    title: "",
    department: "",
    company: "",
    location: "",
    bio: "",
    avatar: "",
    phones: null,
    links: null,
    colleague: false,
    role_address: false,
    recent: null,
    ...fields,
  };
}

describe("personName", () => {
  it.each([
    [person({ name: "Ada Lovelace" }), { name: "Ada", email: "ada@x.test" }, "Ada Lovelace"],
    [person({}), { name: "Ada", email: "ada@x.test" }, "Ada"],
    [null, { name: "", email: "ada@x.test" }, "ada@x.test"],
  ])("%#: %j", (record, address, name) => {
    expect(personName(record, address)).toBe(name);
  });
});

describe("titleLine", () => {
  it.each([
    ["title and company", { title: "Engineer", company: "Acme Corp" }, "Engineer · Acme Corp"],
    ["a title naming the company", { title: "Head of Design at ACME", company: "Acme Corp" }, "Head of Design at ACME"],
    [
      "the company from its record",
      { title: "Engineer", company_info: { domain: "a.test", name: "Analytical" } },
      "Engineer · Analytical",
    ],
    [
      "the own company first",
      { title: "CTO", company: "Acme", company_info: { domain: "a.test", name: "Other" } },
      "CTO · Acme",
    ],
    ["no title", { company: "Acme" }, "Acme"],
    ["no company", { title: "Engineer" }, "Engineer"],
    ["blank title", { title: "  ", company: "Acme" }, "Acme"],
    ["nothing", {}, ""],
  ])("%s", (_, fields, line) => {
    expect(titleLine(person(fields))).toBe(line);
  });
});

describe("telUrl", () => {
  it.each([
    ["+1 (555) 010-2030", "tel:+15550102030"],
    ["0044 20 7946 0000 ext. 12", "tel:0044207946000012"],
  ])("%j dials %j", (number, url) => {
    expect(telUrl(number)).toBe(url);
  });
});

describe("links", () => {
  it.each([
    ["linkedin", "https://www.linkedin.com/in/ada/", "LinkedIn", "linkedin"],
    ["x", "https://x.test/ada", "X", "x"],
    ["github", "https://github.test/ada", "GitHub", "github"],
    ["bluesky", "https://bsky.test/ada", "Bluesky", "globe"],
    ["youtube", "https://yt.test/@ada", "YouTube", "globe"],
    ["website", "https://www.ada.test/", "ada.test", "globe"],
    ["blog", "http://ada.test/notes/", "ada.test/notes", "globe"],
    ["other", "ada.test/www.", "ada.test/www.", "globe"],
  ])("%s %j is labelled %j", (kind, url, label, mark) => {
    expect(linkLabel({ kind, url })).toBe(label);
    expect(linkMark(kind)).toBe(mark);
  });
});

describe("recent messages", () => {
  const recent = [
    { id: "1", subject: "RE: Budget", mailbox: "INBOX" },
    { id: "2", subject: "Budget 2027", mailbox: "INBOX" },
    { id: "3", subject: "", mailbox: "Sent" },
  ];

  it.each([
    ["leaves out the open conversation, prefixes and case aside", "budget", ["2", "3"]],
    ["leaves out nothing for a subject of prefixes only", "Re:", ["1", "2", "3"]],
    ["leaves out nothing for an empty subject", "", ["1", "2", "3"]],
  ])("%s", (_, subject, kept) => {
    expect(otherRecent(recent, subject).map((m) => m.id)).toEqual(kept);
    expect(otherRecent(null, subject)).toEqual([]);
  });

  it("becomes a read row of its mailbox", () => {
    expect(recentSummary({ id: "9", subject: "Hi", date: "2026-12-01T10:00:00Z", mailbox: "Archive" })).toEqual({
      id: "9",
      uid: 0,
      subject: "Hi",
      from: "",
      date: "2026-12-01T10:00:00Z",
      flags: ["\\Seen"],
      mailbox: "Archive",
    });
  });
});
