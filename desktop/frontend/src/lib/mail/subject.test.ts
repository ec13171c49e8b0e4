// @vitest-environment node
import { describe, expect, it } from "vitest";
import { sameBaseSubject, stripReplyPrefixes } from "./subject";

describe("stripReplyPrefixes", () => {
  it.each([
    ["Re: Lunch", "Lunch"],
    ["RE:Lunch", "Lunch"],
    ["Fwd: Re: fw:  Lunch", "Lunch"],
    ["re: re: ", ""],
    ["Lunch re: plans", "Lunch re: plans"],
    ["Reply: Lunch", "Reply: Lunch"],
    ["Fwd Lunch", "Fwd Lunch"],
    ["", ""],
  ])("%j gives %j", (subject, base) => {
    expect(stripReplyPrefixes(subject)).toBe(base);
  });
});

describe("sameBaseSubject", () => {
  it.each([
    ["Re: Budget", "budget", true],
    ["FWD: budget", "Re: BUDGET", true],
    ["Budget 2027", "Budget", false],
    ["Re:", "Fwd:", false],
    ["", "", false],
  ])("%j and %j: %j", (a, b, same) => {
    expect(sameBaseSubject(a, b)).toBe(same);
  });
});
