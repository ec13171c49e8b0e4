import { describe, expect, it } from "vitest";
import { rsvpText } from "./rsvp";

describe("rsvpText", () => {
  it.each([
    ["needs_action", "Awaiting reply"],
    ["NEEDS-ACTION", "Awaiting reply"],
    ["accepted", "Accepted"],
    ["declined", "Declined"],
    ["tentative", "Maybe"],
    ["maybe", "Maybe"],
    ["delegated", "delegated"],
    ["", ""],
    [undefined, ""],
  ])("%s reads %s", (value, text) => {
    expect(rsvpText(value)).toBe(text);
  });
});
