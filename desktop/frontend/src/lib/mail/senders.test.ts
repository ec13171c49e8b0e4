// @vitest-environment node
import { describe, expect, it } from "vitest";
import { counterpart, recipientsLine, replyAllDefault, senderLabel } from "./senders";

const ME = "me@zem.test";
const from = (...senders: string[]) => senders.map((s) => ({ from: s }));

describe("counterpart", () => {
  it.each([
    ["the latest sender", from("Ada <ada@x.test>", "Bob <bob@x.test>"), { name: "Bob", email: "bob@x.test" }],
    ["skips my own latest reply", from("Ada <ada@x.test>", `Me <${ME}>`), { name: "Ada", email: "ada@x.test" }],
    ["knows me in any case", from("Ada <ada@x.test>", "ME@Zem.Test"), { name: "Ada", email: "ada@x.test" }],
    ["skips a message without a sender", from("Ada <ada@x.test>", ""), { name: "Ada", email: "ada@x.test" }],
    ["only me: the latest sender", from(`Me <${ME}>`, ME), { name: "", email: ME }],
    ["no messages", [], { name: "", email: "" }],
  ])("%s", (_, messages, expected) => {
    expect(counterpart(messages, ME)).toEqual(expected);
  });
});

describe("senderLabel", () => {
  it.each([
    [`"Zem Me" <${ME}>`, "Me"],
    ["Ada Lovelace <ada@x.test>", "Ada Lovelace"],
    ["ada@x.test", "ada@x.test"],
  ])("%j is shown as %j", (sender, label) => {
    expect(senderLabel(sender, ME)).toBe(label);
  });
});

describe("recipientsLine", () => {
  it.each([
    ["nobody", "", "", ""],
    ["one by first name", "Ada Lovelace <ada@x.test>", "", "to Ada"],
    ["one by address", "ada@x.test", "", "to ada@x.test"],
    ["two", "Ada Lovelace <ada@x.test>", "bob@x.test", "to Ada & bob@x.test"],
    ["me last", `${ME}, Ada <ada@x.test>`, "", "to Ada & Me"],
    ["me alone", `Zem <${ME}>`, "", "to Me"],
    ["three", "Ada <ada@x.test>, Bob <bob@x.test>", "Cy <cy@x.test>", "to Ada, Bob & 1 more"],
    [
      "more, me among the others",
      `${ME}, Ada <ada@x.test>`,
      "Bob <bob@x.test>, Cy <cy@x.test>",
      "to Ada, Bob & 2 more",
    ],
  ])("%s", (_, to, cc, line) => {
    expect(recipientsLine({ to, cc }, ME)).toBe(line);
  });
});

describe("replyAllDefault", () => {
  it.each([
    ["while the body loads", undefined, true],
    ["one recipient", { to: ME }, false],
    ["nobody", { to: "", cc: "" }, false],
    ["two in to", { to: `${ME}, ada@x.test` }, true],
    ["one in to and one in cc", { to: ME, cc: "ada@x.test" }, true],
  ])("%s: %j", (_, latest, all) => {
    expect(replyAllDefault(latest)).toBe(all);
  });
});
