// @vitest-environment node
import { describe, expect, it } from "vitest";
import type { MessageLabel } from "@/lib/bridge/types";
import { row } from "./testing";
import { byDate, canStartDiscussion, initiallyUnfolded, isStarredThread, threadLabels, threadMessages } from "./thread";

const at = (id: string, date: string | undefined, flags = ["\\Seen"]) => row(id, { date, flags });

describe("threadMessages", () => {
  const known = [at("k2", "2026-12-02T10:00:00Z"), at("k1", "2026-12-01T10:00:00Z")];

  it.each([
    ["no answer: the conversation's, by date", null, ["k1", "k2"]],
    ["an empty answer: the conversation's", [], ["k1", "k2"]],
    [
      "the answer joined by what it lacks",
      [at("t", "2026-12-01T12:00:00Z"), at("k1", "2026-12-01T10:00:00Z")],
      ["k1", "t", "k2"],
    ],
    ["no date goes first", [at("n", undefined)], ["n", "k1", "k2"]],
  ])("%s", (_, returned, order) => {
    expect(threadMessages(returned, known).map((m) => m.id)).toEqual(order);
  });

  it("prefers the thread's copy of a message", () => {
    const fresh = row("k1", { date: "2026-12-01T10:00:00Z", subject: "fresh" });
    expect(threadMessages([fresh], known)[0].subject).toBe("fresh");
  });

  it("keeps the order of equal dates", () => {
    expect(byDate([at("b", "2026"), at("a", "2026")]).map((m) => m.id)).toEqual(["b", "a"]);
  });
});

describe("initiallyUnfolded", () => {
  it.each([
    ["all read: the latest only", [at("a", "1"), at("b", "2"), at("c", "3")], ["c"]],
    ["unread ones too", [at("a", "1", []), at("b", "2"), at("c", "3", ["\\Flagged"])], ["a", "c"]],
    ["one message", [at("a", "1")], ["a"]],
    ["none", [], []],
  ])("%s", (_, messages, unfolded) => {
    expect(initiallyUnfolded(messages)).toEqual(unfolded);
  });
});

describe("derived thread marks", () => {
  const label = (id: string, system = false): MessageLabel => ({ id, name: id, system });

  it("collects the labels that are not system ones, once each, in order of first appearance", () => {
    const messages = [
      row("a", { labels: [label("work"), label("inbox", true)] }),
      row("b", { labels: null }),
      row("c", { labels: [label("travel"), label("work")] }),
    ];
    expect(threadLabels(messages).map((l) => l.id)).toEqual(["work", "travel"]);
  });

  it.each([
    [[at("a", "1"), at("b", "2", ["\\Seen", "\\Flagged"])], true],
    [[at("a", "1"), at("b", "2")], false],
    [[row("a", { flags: null })], false],
  ])("starred %#: %j", (messages, starred) => {
    expect(isStarredThread(messages)).toBe(starred);
  });
});

describe("canStartDiscussion", () => {
  it.each([
    [true, 0, "Budget", true],
    [true, 0, "Re: Fwd: Budget", true],
    [false, 0, "Budget", false],
    [true, 1, "Budget", false],
    [true, 0, "Re: ", false],
    [true, 0, "   ", false],
  ])("allowed %j, %d discussions, subject %j: %j", (allowed, count, subject, can) => {
    expect(canStartDiscussion(allowed, count, subject)).toBe(can);
  });
});
