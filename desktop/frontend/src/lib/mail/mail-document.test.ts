import { describe, expect, it } from "vitest";
import { MAIL_POLICY, mailDocument } from "./mail-document";

function directives(policy: string): Map<string, string> {
  return new Map(
    policy
      .split(";")
      .map((d) => d.trim().split(/\s+/))
      .map(([name, ...values]) => [name, values.join(" ")]),
  );
}

function parse(html: string): Document {
  return new DOMParser().parseFromString(mailDocument(html), "text/html");
}

describe("the mail policy", () => {
  const policy = directives(MAIL_POLICY);

  it.each([
    ["default-src", "'none'"],
    ["script-src", "'none'"],
    ["object-src", "'none'"],
    ["frame-src", "'none'"],
    ["child-src", "'none'"],
    ["form-action", "'none'"],
    ["base-uri", "'none'"],
  ])("%s is %s", (name, value) => {
    expect(policy.get(name)).toBe(value);
  });

  it("allows pictures from the web and inline data", () => {
    expect(policy.get("img-src")?.split(" ")).toEqual(expect.arrayContaining(["http:", "https:", "data:"]));
  });
});

describe("mailDocument", () => {
  it.each([
    ["plain markup", "<p>Hello</p>"],
    ["a full document of its own", "<html><head><title>x</title></head><body><p>Hello</p></body></html>"],
    ["a policy of its own", '<meta http-equiv="Content-Security-Policy" content="script-src *"><p>Hello</p>'],
    ["a closing head first", "</head><script>alert(1)</script><p>Hello</p>"],
  ])("with %s, the policy is the head's first element", (_, html) => {
    const doc = parse(html);
    const first = doc.head.firstElementChild;
    const policy = doc.head.querySelector('meta[http-equiv="Content-Security-Policy"]');
    expect(policy?.getAttribute("content")).toBe(MAIL_POLICY);
    expect(doc.head.querySelectorAll("meta[http-equiv]")).toHaveLength(1);
    expect([first, first?.nextElementSibling]).toContain(policy);
    expect(doc.body.textContent).toContain("Hello");
  });

  it("carries the fixed style before the mail's own", () => {
    const doc = parse("<style>body{color:red}</style><p>x</p>");
    const styles = [...doc.querySelectorAll("style")];
    expect(styles[0].parentElement).toBe(doc.head);
    expect(styles[0].textContent).toContain("#6F4FC1");
  });
});
