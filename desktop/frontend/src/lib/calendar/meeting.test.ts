import { describe, expect, it } from "vitest";
import { isMeetingLink, MEETING_BASE_URL, notesWithoutJoinLines } from "./meeting";

const link = `${MEETING_BASE_URL}/abc-defg-hij`;

describe("meeting links", () => {
  it.each([
    [link, true],
    [`  ${link}\n`, true],
    [`${MEETING_BASE_URL}/abc-defg-hi`, false],
    [`${MEETING_BASE_URL}/ABC-defg-hij`, false],
    [`${MEETING_BASE_URL}/abc-defg-hij/x`, false],
    [`${MEETING_BASE_URL.toUpperCase()}/abc-defg-hij`, false],
    [`see ${link}`, false],
    ["https://elsewhere.example/abc-defg-hij", false],
    ["Room 4", false],
    ["", false],
  ])("%j is a link: %s", (text, expected) => {
    expect(isMeetingLink(text)).toBe(expected);
  });

  it("treats the base's dots literally", () => {
    expect(isMeetingLink("https://meetXzem.example/abc-defg-hij", "https://meet.zem.example")).toBe(false);
  });

  it.each([
    [`Agenda\n\nJoin with Vask: ${link}\n`, "Agenda"],
    [`Join with Vask: ${link}`, ""],
    [
      `Agenda\nJoin with Vask: https://elsewhere.example/abc-defg-hij`,
      `Agenda\nJoin with Vask: https://elsewhere.example/abc-defg-hij`,
    ],
    ["Line one\nLine two  \n\n", "Line one\nLine two"],
  ])("notes from %j", (description, expected) => {
    expect(notesWithoutJoinLines(description)).toBe(expected);
  });
});
