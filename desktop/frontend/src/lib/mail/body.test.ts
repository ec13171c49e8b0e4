// @vitest-environment node
import { describe, expect, it } from "vitest";
import type { Message } from "@/lib/bridge/types";
import { frameHeight, isHtmlBody, plainBody } from "./body";

describe("isHtmlBody", () => {
  it.each<[Partial<Message>, boolean]>([
    [{ body_html: "<p>Hi</p>", body_text: "Hi" }, true],
    [{ body_html: "  \n ", body_text: "Hi" }, false],
    [{ body_text: "Hi" }, false],
  ])("%j: %j", (message, html) => {
    expect(isHtmlBody(message)).toBe(html);
  });
});

describe("plainBody", () => {
  it.each([
    ["no split: the whole text", { body_text: "Hi\n> old" }, undefined, { visible: "Hi\n> old", quoted: "" }],
    ["no text", {}, null, { visible: "", quoted: "" }],
    ["a split", { body_text: "Hi\n> old" }, { visible: "Hi", quoted: "> old" }, { visible: "Hi", quoted: "> old" }],
  ])("%s", (_, message, split, parts) => {
    expect(plainBody(message, split)).toEqual(parts);
  });
});

describe("frameHeight", () => {
  it.each([
    [640, 640],
    [640.2, 641],
    [0, 20],
    [19.5, 20],
  ])("content %d gives %d", (scroll, height) => {
    expect(frameHeight(scroll)).toBe(height);
  });
});
