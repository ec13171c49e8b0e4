// @vitest-environment node
import { describe, expect, it } from "vitest";
import { isOpenableLink, linkPieces } from "./links";

const urls = (text: string) => linkPieces(text).flatMap((p) => (p.url ? [p.url] : []));

describe("linkPieces", () => {
  it.each([
    ["see https://zem.test/a?b=1&c=2 now", ["https://zem.test/a?b=1&c=2"]],
    ["at http://zem.test.", ["http://zem.test"]],
    ["ends http://zem.test/x?!", ["http://zem.test/x"]],
    ["list https://a.test, https://b.test; done", ["https://a.test", "https://b.test"]],
    ["(https://zem.test/path)", ["https://zem.test/path"]],
    ["[https://zem.test]", ["https://zem.test"]],
    ["<https://zem.test/x>", ["https://zem.test/x"]],
    ['"https://zem.test/q"', ["https://zem.test/q"]],
    ["'https://zem.test/q'", ["https://zem.test/q"]],
    ["https://zem.test/a.b/c", ["https://zem.test/a.b/c"]],
    ["line\nhttps://zem.test\nnext", ["https://zem.test"]],
    ["xhttps://zem.test", []],
    ["https:// spaced", []],
    ["https://.", []],
    ["ftp://zem.test and www.zem.test", []],
    ["HTTPS://zem.test", []],
    ["mailto:ada@zem.test", []],
  ])("%j links %j", (text, links) => {
    expect(urls(text)).toEqual(links);
  });

  it("keeps the text around the links, in order", () => {
    expect(linkPieces("a https://x.test/1 b https://y.test")).toEqual([
      { text: "a " },
      { text: "https://x.test/1", url: "https://x.test/1" },
      { text: " b " },
      { text: "https://y.test", url: "https://y.test" },
    ]);
    expect(linkPieces("")).toEqual([]);
  });
});

describe("isOpenableLink", () => {
  it.each([
    ["https://zem.test", true],
    ["HTTP://zem.test", true],
    ["MailTo:ada@zem.test", true],
    ["javascript:alert(1)", false],
    [" javascript:alert(1)", false],
    ["data:text/html,hi", false],
    ["file:///etc/passwd", false],
    ["#top", false],
    ["/relative", false],
    ["", false],
  ])("%j: %j", (href, openable) => {
    expect(isOpenableLink(href)).toBe(openable);
  });
});
