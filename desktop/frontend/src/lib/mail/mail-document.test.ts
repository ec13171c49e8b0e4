import { describe, expect, it } from "vitest";
import { mailPolicy, prepareMail } from "./mail-document";

function directives(policy: string): Map<string, string> {
  return new Map(
    policy
      .split(";")
      .map((d) => d.trim().split(/\s+/))
      .map(([name, ...values]) => [name, values.join(" ")]),
  );
}

function parse(text: string): Document {
  return new DOMParser().parseFromString(text, "text/html");
}

function frame(html: string, remoteImages = false): Document {
  return parse(prepareMail(html, remoteImages).document);
}

describe("the mail policy", () => {
  it.each([false, true])("with remote images %s, nothing runs, submits or embeds", (remoteImages) => {
    const policy = directives(mailPolicy(remoteImages));
    for (const name of ["default-src", "script-src", "object-src", "frame-src", "child-src", "form-action", "base-uri"])
      expect(policy.get(name), name).toBe("'none'");
  });

  it("lets pictures from the web through only when they are allowed", () => {
    const held = directives(mailPolicy(false)).get("img-src")?.split(" ");
    const shown = directives(mailPolicy(true)).get("img-src")?.split(" ");
    expect(held).toEqual(expect.arrayContaining(["data:"]));
    expect(held).not.toEqual(expect.arrayContaining(["http:"]));
    expect(held).not.toEqual(expect.arrayContaining(["https:"]));
    expect(shown).toEqual(expect.arrayContaining(["http:", "https:", "data:"]));
  });
});

describe("prepareMail", () => {
  it.each([
    ["plain markup", "<p>Hello</p>"],
    ["a full document of its own", "<html><head><title>x</title></head><body><p>Hello</p></body></html>"],
    ["a policy of its own", '<meta http-equiv="Content-Security-Policy" content="script-src *"><p>Hello</p>'],
    ["a closing head first", "</head><script>alert(1)</script><p>Hello</p>"],
    ["a looser referrer policy", '<meta name="referrer" content="unsafe-url"><p>Hello</p>'],
  ])("with %s, the head holds only the frame's own policies, the policy first", (_, html) => {
    for (const remoteImages of [false, true]) {
      const doc = frame(html, remoteImages);
      const policy = doc.head.querySelector('meta[http-equiv="Content-Security-Policy"]');
      expect(policy?.getAttribute("content")).toBe(mailPolicy(remoteImages));
      expect(doc.querySelectorAll('meta[http-equiv="Content-Security-Policy"]')).toHaveLength(1);
      expect([...doc.querySelectorAll('meta[name="referrer"]')].map((m) => m.getAttribute("content"))).toEqual([
        "no-referrer",
      ]);
      const first = doc.head.firstElementChild;
      expect([first, first?.nextElementSibling]).toContain(policy);
      expect(doc.body.textContent).toContain("Hello");
    }
  });

  it.each([
    ["prefetch", '<link rel="prefetch" href="http://canary.test/prefetch">'],
    ["DNS prefetch", '<link rel="dns-prefetch" href="//canary.test">'],
    ["preconnect", '<link rel="preconnect" href="http://canary.test">'],
    ["preload", '<link rel="preload" as="image" href="http://canary.test/preload.png">'],
    ["a refresh", '<meta http-equiv="refresh" content="0;url=http://canary.test/refresh">'],
    ["a cookie", '<meta http-equiv="Set-Cookie" content="a=b">'],
  ])("removes %s before the frame sees it", (_, markup) => {
    const doc = frame(`<p>Hello</p>${markup}<table><tr><td>${markup}cell</td></tr></table>`);
    expect(doc.body.querySelectorAll("link, meta")).toHaveLength(0);
    expect(doc.documentElement.outerHTML).not.toContain("canary.test");
    expect(doc.body.textContent).toContain("cell");
  });

  it("removes every element's own referrer policy", () => {
    const doc = frame(
      '<img referrerpolicy="unsafe-url" src="http://canary.test/x.gif"><a referrerpolicy="unsafe-url" href="https://x.test">x</a>',
    );
    expect(doc.querySelectorAll("[referrerpolicy]")).toHaveLength(0);
    expect(doc.querySelector("img")?.getAttribute("src")).toBe("http://canary.test/x.gif");
  });

  it("carries the fixed style before the mail's own", () => {
    const doc = frame("<style>body{color:red}</style><p>x</p>");
    const styles = [...doc.querySelectorAll("style")];
    expect(styles[0].parentElement).toBe(doc.head);
    expect(styles[0].textContent).toContain("#6F4FC1");
    expect(styles[1].textContent).toBe("body{color:red}");
  });

  // The frame parses what it is given once more; what it builds must be what it would have built from the mail.
  it.each([
    ["paragraphs", "<p>One<p>Two <b>bold <i>both</b> italic</i>"],
    ["a table with stray text", "<table>stray<tr><td>a<td>b</table>"],
    [
      "a document of its own",
      '<html><head><style>p{margin:0}</style></head><body bgcolor="#eee"><p>x</p></body></html>',
    ],
    ["comments and entities", "<!-- note --><p>&lt;tag&gt; &amp; &nbsp;&copy;</p>"],
    ["SVG", '<svg width="10" height="10"><circle r="4" cx="5" cy="5"/></svg>'],
    ["lists and quotes", "<ul><li>a<li>b</ul><blockquote>q</blockquote><pre>  x\n y</pre>"],
  ])("shows %s as the frame alone would", (_, html) => {
    const alone = parse(`<!doctype html><html><head></head><body>${html}</body></html>`).body;
    const prepared = frame(html).body;
    expect(prepared.outerHTML).toBe(alone.outerHTML);
  });
});

describe("remote content", () => {
  const canary = "http://canary.test/i.gif";
  it.each([
    ["an image", `<img src="${canary}">`],
    ["a protocol-relative image", '<img src="//canary.test/i.gif">'],
    ["a relative image", '<img src="/bridge/files/download?path=x">'],
    ["a srcset", `<img src="data:," srcset="data:, 1x, ${canary} 2x">`],
    ["a picture source", `<picture><source srcset="${canary}"><img src="data:,"></picture>`],
    ["a table background", `<table background="${canary}"><tr><td>x</td></tr></table>`],
    ["a body background", `<body background="${canary}"><p>x</p></body>`],
    ["a CSS background", `<div style="background:url(${canary})">x</div>`],
    ["a quoted CSS background", `<div style="background-image: url('${canary}')">x</div>`],
    ["an escaped CSS url", `<div style="background:\\75 rl(${canary})">x</div>`],
    ["an image set", `<div style='background-image: image-set("${canary}" 1x)'>x</div>`],
    ["a style element", `<style>.x { background: url("${canary}") }</style><p class="x">x</p>`],
    ["an SVG image", `<svg><image href="${canary}" width="1" height="1"/></svg>`],
    ["an SVG image by xlink", `<svg><image xlink:href="${canary}" width="1" height="1"/></svg>`],
    ["an image input", `<input type="image" src="${canary}">`],
    ["a video poster", `<video poster="${canary}"></video>`],
  ])("%s is held", (_, html) => {
    expect(prepareMail(html, false).remote).toBe(true);
  });

  it.each([
    ["text", "<p>Hello</p>"],
    ["images carried in the mail", '<img src="data:image/gif;base64,R0lGODlhAQABAAAAACw="><img src="cid:logo@x">'],
    ["a local SVG reference", '<svg><image href="#sprite"/></svg>'],
    ["links", '<a href="https://x.test/page">x</a>'],
    ["CSS without addresses", '<div style="color:red; background: #fff">x</div>'],
    ["prefetch, which is removed", '<link rel="prefetch" href="http://canary.test/p">'],
  ])("%s holds nothing", (_, html) => {
    expect(prepareMail(html, false).remote).toBe(false);
  });
});
