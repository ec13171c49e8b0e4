import { describe, expect, it, vi } from "vitest";
import type {
  DirectoryEntry,
  Discussion,
  DiscussionComment,
  DiscussionPerson,
  DiscussionSummary,
} from "@/lib/bridge/types";
import { DirectoryCache } from "./directory";
import { detectMention, mentionIds, mentionTokens, pickMention, splitMentions, suggestions } from "./mentions";
import { mentionable, panelHeader, personName } from "./people";
import { stripName } from "./strip";

const me: DiscussionPerson = { id: "u1", email: "me@zem.test", display_name: "Me Myself" };
const ann: DiscussionPerson = { id: "u2", email: "ann@zem.test", display_name: "Ann" };
const annLee: DiscussionPerson = { id: "u3", email: "ann.lee@zem.test", display_name: "Ann Lee" };
const bob: DiscussionPerson = { id: "u4", email: "bob@zem.test" };

function discussion(members: DiscussionPerson[], owner = me): Discussion {
  return { id: "d1", subject: "Plans", is_owner: owner.id === me.id, owner, members, comments: [], messages: [] };
}

function comment(body: string, mentions: string[]): DiscussionComment {
  return { id: "c1", body, mentions, created_at: "2026-01-01T00:00:00Z", author: me };
}

describe("personName", () => {
  it.each([
    [{ email: "a@x.test", display_name: "  Ann  " }, "Ann"],
    [{ email: "a@x.test", display_name: "   " }, "a@x.test"],
    [{ email: "a@x.test" }, "a@x.test"],
    [{ email: "" }, "Someone"],
    [null, "Someone"],
    [undefined, "Someone"],
  ])("%j is %j", (person, name) => {
    expect(personName(person)).toBe(name);
  });
});

describe("panelHeader", () => {
  it.each([
    ["no discussion", null, "Comment privately · only the people you @mention will see it"],
    ["only the user", discussion([me]), "Team comments · only visible to you"],
    ["no members listed", { ...discussion([]), members: null }, "Team comments · only visible to you"],
    ["one other", discussion([me, ann]), "Team comments · only visible to you and Ann"],
    [
      "several, the user left out by id",
      discussion([ann, me, bob]),
      "Team comments · only visible to you and Ann, bob@zem.test",
    ],
  ])("%s", (_, d, text) => {
    expect(panelHeader(d, me.id)).toBe(text);
  });
});

describe("detectMention", () => {
  it.each([
    ["@", 1, { start: 0, query: "" }],
    ["hi @An", 6, { start: 3, query: "an" }],
    ["hi\n@Bo", 6, { start: 3, query: "bo" }],
    ["mail me@zem", 11, null],
    ["hi @ann there", 13, null],
    ["hi @ann there", 7, { start: 3, query: "ann" }],
    ["@@a", 3, null],
    [`@${"x".repeat(40)}`, 41, { start: 0, query: "x".repeat(40) }],
    [`@${"x".repeat(41)}`, 42, null],
  ])("%j with the caret at %d", (text, caret, found) => {
    expect(detectMention(text, caret)).toEqual(found);
  });
});

describe("suggestions", () => {
  const people: DirectoryEntry[] = Array.from({ length: 8 }, (_, i) => ({ id: `p${i}`, email: `p${i}@zem.test` }));
  const named: DirectoryEntry[] = [
    { id: "a", email: "ann@zem.test", display_name: "Ann Lee" },
    { id: "b", email: "bob@zem.test", display_name: "Robert" },
  ];

  it.each([
    ["", people, ["p0", "p1", "p2", "p3", "p4", "p5"]],
    ["p7", people, ["p7"]],
    ["lee", named, ["a"]],
    ["bob", named, ["b"]],
    ["ROB", named, ["b"]],
    ["zzz", named, []],
  ])("query %j", (query, list, ids) => {
    expect(suggestions(list, query).map((p) => p.id)).toEqual(ids);
  });

  it("never offers the user", () => {
    expect(mentionable([{ id: me.id, email: me.email }, { ...ann }], me.id).map((p) => p.id)).toEqual([ann.id]);
  });
});

describe("picking and sending mentions", () => {
  it("replaces the @ and query up to the caret and puts the caret after the blank", () => {
    const text = "hi @an, see";
    const picked = pickMention(text, 6, { start: 3, query: "an" }, annLee);
    expect(picked).toEqual({ text: "hi @Ann Lee , see", caret: 12 });
  });

  it.each([
    ["both kept", "@Ann Lee and @bob@zem.test", ["u3", "u4"]],
    ["one typed away", "@Ann L and @bob@zem.test", ["u4"]],
    ["none left", "nothing", []],
  ])("%s", (_, text, ids) => {
    expect(mentionIds(text, [annLee, bob])).toEqual(ids);
  });
});

describe("mention highlighting", () => {
  it("orders the mentioned members' tokens longest first and skips the unmentioned", () => {
    expect(mentionTokens(comment("", ["u2", "u3"]), [me, ann, annLee, bob])).toEqual(["@Ann Lee", "@Ann"]);
  });

  it.each([
    [
      "a longer name sharing a beginning",
      "@Ann Lee and @Ann\nok",
      ["u2", "u3"],
      [
        { text: "@Ann Lee", mention: true },
        { text: " and ", mention: false },
        { text: "@Ann", mention: true },
        { text: "\nok", mention: false },
      ],
    ],
    ["no mentions", "plain @Ann", [], [{ text: "plain @Ann", mention: false }]],
    ["only a token", "@Ann", ["u2"], [{ text: "@Ann", mention: true }]],
    [
      "tokens matched literally",
      "@Ann.*@Ann",
      ["u2"],
      [
        { text: "@Ann", mention: true },
        { text: ".*", mention: false },
        { text: "@Ann", mention: true },
      ],
    ],
  ])("%s", (_, body, mentions, parts) => {
    const c = comment(body, mentions);
    expect(splitMentions(body, mentionTokens(c, [ann, annLee]))).toEqual(parts);
  });
});

describe("DirectoryCache", () => {
  it("asks once per account and again when the account changes", async () => {
    const fetch = vi.fn(async () => [{ id: "a", email: "a@zem.test" }]);
    const cache = new DirectoryCache(fetch);
    const first = cache.get("one");
    expect(cache.get("one")).toBe(first);
    expect(await first).toHaveLength(1);
    expect(fetch).toHaveBeenCalledTimes(1);
    await cache.get("two");
    expect(fetch).toHaveBeenCalledTimes(2);
  });

  it("counts a failure or no answer as an empty directory, without asking again", async () => {
    const fetch = vi
      .fn<() => Promise<DirectoryEntry[] | null>>()
      .mockRejectedValueOnce(new Error("down"))
      .mockResolvedValueOnce(null);
    const cache = new DirectoryCache(fetch);
    expect(await cache.get("one")).toEqual([]);
    expect(await cache.get("one")).toEqual([]);
    expect(fetch).toHaveBeenCalledTimes(1);
    expect(await cache.get("two")).toEqual([]);
  });
});

describe("stripName", () => {
  const summary: DiscussionSummary = {
    id: "d1",
    subject: "Plans",
    is_owner: false,
    owner: ann,
    in_inbox: true,
    unread: true,
    comment_count: 1,
    last_comment_at: "2026-01-01T00:00:00Z",
  };

  it.each([
    ["the latest author", { ...summary, latest_comment: { body: "hi", created_at: "", author: bob } }, "bob@zem.test"],
    ["the owner without comments", summary, "Ann"],
  ])("%s", (_, s, name) => {
    expect(stripName(s)).toBe(name);
  });
});
