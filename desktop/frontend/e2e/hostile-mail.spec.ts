// Mail written by strangers, opened in serve mode while a server on loopback counts every request it makes.
import { mkdirSync } from "node:fs";
import { createServer, type IncomingHttpHeaders, type Server } from "node:http";
import type { AddressInfo } from "node:net";
import type { Page } from "@playwright/test";
import {
  expect,
  inboxWith,
  open,
  openAccountMenu,
  plainAccounts,
  seriousViolations,
  signIn,
  type Stack,
  stubOperation,
  test,
} from "./fixtures";
import { deliverMail } from "./programs.mjs";

interface Seen {
  path: string;
  headers: IncomingHttpHeaders;
}

// Answers every request with a one-pixel GIF and remembers it.
class Canary {
  private constructor(
    private server: Server,
    readonly origin: string,
    readonly seen: Seen[],
  ) {}

  static async start(): Promise<Canary> {
    const gif = Buffer.from("R0lGODlhAQABAIAAAP///wAAACH5BAEAAAAALAAAAAABAAEAAAICRAEAOw==", "base64");
    const seen: Seen[] = [];
    const server = createServer((req, res) => {
      seen.push({ path: new URL(req.url ?? "/", "http://x").pathname, headers: req.headers });
      res.writeHead(200, { "Content-Type": "image/gif", "Cache-Control": "no-store" });
      res.end(gif);
    });
    await new Promise<void>((done) => server.listen(0, "127.0.0.1", done));
    return new Canary(server, `http://127.0.0.1:${(server.address() as AddressInfo).port}`, seen);
  }

  forget() {
    this.seen.length = 0;
  }

  url(name: string) {
    return `${this.origin}/${name}`;
  }

  requestsFor(name: string) {
    return this.seen.filter((s) => s.path === `/${name}`);
  }

  stop() {
    this.server.closeAllConnections();
    return new Promise<void>((done) => this.server.close(() => done()));
  }
}

// Each message tries one way of reaching out; `name` is the canary path it would ask for.
function imageForms(c: Canary): { name: string; tried: string; html: string }[] {
  const u = (name: string) => c.url(name);
  return [
    { name: "img.gif", tried: "an image", html: `<img src="${u("img.gif")}" width="20" height="20" alt="">` },
    {
      name: "srcset.gif",
      tried: "an image's srcset",
      html: `<img src="data:," srcset="${u("srcset.gif")} 1x, ${u("srcset.gif")} 2x" width="20" height="20" alt="">`,
    },
    {
      name: "picture.gif",
      tried: "a picture's source",
      html: `<picture><source srcset="${u("picture.gif")}"><img src="data:," width="20" height="20" alt=""></picture>`,
    },
    {
      name: "table.gif",
      tried: "a table background",
      html: `<table background="${u("table.gif")}" width="200"><tr><td>cell</td></tr></table>`,
    },
    {
      name: "css.gif",
      tried: "a CSS background",
      html: `<div style="background-image:url('${u("css.gif")}');width:40px;height:40px">x</div>`,
    },
    {
      name: "svg.gif",
      tried: "an SVG image",
      html: `<svg width="20" height="20"><image href="${u("svg.gif")}" width="20" height="20"/></svg>`,
    },
    {
      name: "input.gif",
      tried: "an image input",
      html: `<input type="image" src="${u("input.gif")}" alt="go" width="20" height="20">`,
    },
    {
      name: "poster.gif",
      tried: "a video poster",
      html: `<video poster="${u("poster.gif")}" width="40" height="40"></video>`,
    },
    {
      name: "referrer-attribute.gif",
      tried: "an image asking for the full referrer",
      html: `<img referrerpolicy="unsafe-url" src="${u("referrer-attribute.gif")}" width="20" height="20" alt="">`,
    },
    {
      name: "referrer-meta.gif",
      tried: "a document referrer policy of its own",
      html: `<meta name="referrer" content="unsafe-url"><img src="${u("referrer-meta.gif")}" width="20" height="20" alt="">`,
    },
  ];
}

// Ways out that stay shut even after "Show images".
function shutForms(c: Canary): { name: string; html: string }[] {
  const u = (name: string) => c.url(name);
  return [
    { name: "preload.gif", html: `<link rel="preload" as="image" href="${u("preload.gif")}">` },
    { name: "prefetch", html: `<link rel="prefetch" href="${u("prefetch")}">` },
    { name: "dns-prefetch", html: `<link rel="dns-prefetch" href="${u("dns-prefetch")}">` },
    { name: "preconnect", html: `<link rel="preconnect" href="${u("preconnect")}">` },
    { name: "stylesheet.css", html: `<link rel="stylesheet" href="${u("stylesheet.css")}">` },
    { name: "import.css", html: `<style>@import url("${u("import.css")}");</style>` },
    {
      name: "font.woff",
      html: `<style>@font-face{font-family:X;src:url("${u("font.woff")}")}</style><p style="font-family:X">font</p>`,
    },
    { name: "refresh", html: `<meta http-equiv="refresh" content="0;url=${u("refresh")}">` },
    { name: "iframe", html: `<iframe src="${u("iframe")}"></iframe>` },
    { name: "object", html: `<object data="${u("object")}"></object>` },
    { name: "credentials.gif", html: `<img src="http://user:secret@${c.origin.slice(7)}/credentials.gif" alt="">` },
  ];
}

let canary: Canary;

test.beforeEach(async () => {
  // Many messages, two programs and axe over framed documents: more than one ordinary test's time on a busy machine.
  test.slow();
  canary = await Canary.start();
});

test.afterEach(async () => {
  await canary.stop();
});

function frame(page: Page) {
  return page.frameLocator('iframe[title="Message"]');
}

// The frame's document has finished loading: every request it was going to make for its images was made.
async function frameLoaded(page: Page, marker: string) {
  await expect(frame(page).getByText(marker)).toBeVisible();
  await expect
    .poll(() =>
      page.locator('iframe[title="Message"]').evaluate((f: HTMLIFrameElement) => f.contentDocument?.readyState),
    )
    .toBe("complete");
}

// Chromium sends the page's origin as the referrer of pictures that CSS asks for, whatever the document's
// policy says (the window's engine sends none): for those, the origin alone, never a path or the token.
const CSS_PICTURES = new Set(["/css.gif"]);

function expectAnonymous(seen: Seen[], stack: Stack) {
  const token = new URL(stack.appUrl).searchParams.get("token") ?? "";
  for (const s of seen) {
    if (CSS_PICTURES.has(s.path)) expect([undefined, `${new URL(stack.appUrl).origin}/`]).toContain(s.headers.referer);
    else expect(s.headers.referer, s.path).toBeUndefined();
    expect(s.headers.cookie, s.path).toBeUndefined();
    expect(s.headers.authorization, s.path).toBeUndefined();
    expect(JSON.stringify(s.headers)).not.toContain(token);
  }
}

test("remote content waits for Show images, then loads with nothing that identifies the reader", async ({
  page,
  stack,
}) => {
  const forms = imageForms(canary);
  const shut = shutForms(canary);
  const mails = [
    ...forms.map((f) => ({ subject: `Hostile ${f.name}`, body_html: `<p>Form ${f.name}</p>${f.html}` })),
    {
      subject: "Hostile shut forms",
      body_html: `<p>Form shut</p>${shut.map((f) => f.html).join("")}<img src="${canary.url("last.gif")}" alt="">`,
    },
  ];
  await inboxWith(page, stack, mails);
  // The page's address no longer holds the token, and the page keeps no cookies to send along.
  expect(page.url()).not.toContain("token=");
  expect(await page.context().cookies()).toEqual([]);

  for (const [i, f] of forms.entries()) {
    await open(page, `Hostile ${f.name}`);
    await frameLoaded(page, `Form ${f.name}`);
    const bar = page.getByRole("group", { name: "Remote images" });
    await expect(bar).toContainText("Remote images are hidden to protect your privacy.");
    expect(canary.seen, `${f.tried} reached out before Show images`).toEqual([]);

    // The bar's button, its key and the palette all show them.
    if (i % 3 === 0) {
      await bar.getByRole("button", { name: "Show images" }).click();
    } else if (i % 3 === 1) {
      await page.keyboard.press("i");
    } else {
      await page.keyboard.press("Control+k");
      const palette = page.getByRole("dialog", { name: "Command palette" });
      await palette.getByRole("combobox").fill("Show images");
      await palette.getByRole("option", { name: /^Show images/ }).click();
    }
    await expect(bar).toHaveCount(0);
    await expect.poll(() => canary.requestsFor(f.name).length, f.tried).toBeGreaterThan(0);
    expect(canary.seen.every((s) => s.path === `/${f.name}`)).toBe(true);
    expectAnonymous(canary.seen, stack);
    canary.forget();
    await page.keyboard.press("Escape");
  }

  await open(page, "Hostile shut forms");
  await frameLoaded(page, "Form shut");
  expect(canary.seen).toEqual([]);
  await page.getByRole("group", { name: "Remote images" }).getByRole("button", { name: "Show images" }).click();
  // The image after them loading shows that the frame with images allowed has had its turn.
  await expect.poll(() => canary.requestsFor("last.gif").length).toBeGreaterThan(0);
  await frameLoaded(page, "Form shut");
  expect(canary.seen.map((s) => s.path)).toEqual(["/last.gif"]);
  expectAnonymous(canary.seen, stack);
});

test("always showing a sender's images outlives a restart, and the setting takes the sender off again", async ({
  page,
  stack,
}) => {
  const sender = "news@shop.example";
  const mail = {
    from: `Shop News <${sender}>`,
    subject: "Weekly deals",
    body_html: `<p>Deals inside</p><img src="${canary.url("deals.gif")}" width="20" height="20" alt="">`,
  };
  const stranger = {
    from: "Someone <someone@else.example>",
    subject: "From a stranger",
    body_html: `<p>Stranger</p><img src="${canary.url("stranger.gif")}" width="20" height="20" alt="">`,
  };
  await inboxWith(page, stack, [stranger, mail]);
  await open(page, "Weekly deals");
  await frameLoaded(page, "Deals inside");
  expect(canary.seen).toEqual([]);
  await page.getByRole("button", { name: `Always show from ${sender}` }).click();
  await expect.poll(() => canary.requestsFor("deals.gif").length).toBeGreaterThan(0);
  await expect(page.getByRole("group", { name: "Remote images" })).toHaveCount(0);

  // A new program on the same data folder: its tokens were in memory only, the list was on disk.
  await stack.restartMail();
  canary.forget();
  await page.goto(stack.appUrl);
  await signIn(page, plainAccounts(stack)[0]);
  await open(page, "Weekly deals");
  await frameLoaded(page, "Deals inside");
  await expect.poll(() => canary.requestsFor("deals.gif").length).toBeGreaterThan(0);
  await expect(page.getByRole("group", { name: "Remote images" })).toHaveCount(0);
  expectAnonymous(canary.seen, stack);

  // The stranger's images still wait.
  await page.keyboard.press("Escape");
  await open(page, "From a stranger");
  await frameLoaded(page, "Stranger");
  await expect(page.getByRole("group", { name: "Remote images" })).toBeVisible();
  expect(canary.requestsFor("stranger.gif")).toEqual([]);
  await page.keyboard.press("Escape");

  await openAccountMenu(page);
  await page.getByRole("menuitem", { name: "Remote images…" }).click();
  const dialog = page.getByRole("dialog", { name: "Remote images" });
  await expect(dialog.getByRole("switch")).toBeChecked();
  await dialog.getByRole("button", { name: `Remove ${sender}` }).click();
  await expect(dialog.getByText(sender)).toHaveCount(0);
  await dialog.getByRole("button", { name: "Done" }).click();

  canary.forget();
  await open(page, "Weekly deals");
  await frameLoaded(page, "Deals inside");
  await expect(page.getByRole("group", { name: "Remote images" })).toBeVisible();
  expect(canary.seen).toEqual([]);
});

test("image maps and SVG links open as links do, and the frame stays where it is", async ({ page, stack }) => {
  const html = [
    "<p>Links inside</p>",
    '<img usemap="#m" width="100" height="40" alt="map" src="data:image/gif;base64,R0lGODlhAQABAIAAAP///wAAACH5BAEAAAAALAAAAAABAAEAAAICRAEAOw==">',
    '<map name="m"><area shape="rect" coords="0,0,100,40" href="https://www.example.org/area" alt="Area link"></map>',
    '<svg width="100" height="40"><a href="https://www.example.org/svg"><rect width="100" height="40" fill="#6F4FC1"/></a></svg>',
    '<svg width="100" height="40"><a xlink:href="https://www.example.org/xlink"><rect width="100" height="40" fill="#111"/></a></svg>',
    '<p><a href="mailto:x@example.org?subject=Hi&attach=/etc/passwd">Mail link</a></p>',
  ].join("");
  await inboxWith(page, stack, [{ subject: "Map mail", body_html: html }]);
  const openUrl = await stubOperation(page, "OpenURL");
  await open(page, "Map mail");
  await frameLoaded(page, "Links inside");

  // The area's own click, as the map delivers it; unheld, it would move the frame to the address.
  await frame(page).locator("area").dispatchEvent("click");
  await frame(page).locator("svg rect").first().click();
  await frame(page).locator("svg rect").nth(1).click();
  await frame(page).getByRole("link", { name: "Mail link" }).click();
  await expect
    .poll(() => openUrl)
    .toEqual([
      ["https://www.example.org/area"],
      ["https://www.example.org/svg"],
      ["https://www.example.org/xlink"],
      ["mailto:x@example.org?subject=Hi&attach=/etc/passwd"],
    ]);
  // Still the mail, not an error page.
  await expect(frame(page).getByText("Links inside")).toBeVisible();
  expect(await page.locator('iframe[title="Message"]').evaluate((f: HTMLIFrameElement) => f.contentDocument?.URL)).toBe(
    "about:srcdoc",
  );
});

// The mail's own frame is left out: it is the sender's markup, and a frame that runs no script cannot host axe
// (the run then waits for it until the test's time is out).
for (const scheme of ["light", "dark"] as const) {
  test(`a message with the bar passes axe in the ${scheme} theme`, async ({ page, stack }) => {
    await page.emulateMedia({ colorScheme: scheme });
    const [account] = plainAccounts(stack);
    await deliverMail(stack.devUrl, stack.adminToken, {
      to: account.email,
      from: "Lena Park <lena@northwind.example>",
      subject: "Spring catalogue",
      body_html: `<p>Our spring catalogue is here.</p><img src="${canary.url("catalogue.gif")}" alt="Catalogue">`,
    });
    await inboxWith(page, stack);
    await open(page, "Spring catalogue");
    await frameLoaded(page, "Our spring catalogue is here.");
    const bar = page.getByRole("group", { name: "Remote images" });
    await expect(bar).toBeVisible();
    expect(await seriousViolations(page, ['iframe[title="Message"]'])).toEqual([]);
    // Pictures of the bar for the notes, only when asked for.
    const dir = process.env.ZEM_SHOTS_DIR;
    if (dir) {
      mkdirSync(dir, { recursive: true });
      await page.getByRole("region", { name: "Conversation" }).screenshot({ path: `${dir}/bar-${scheme}.png` });
    }
    expect(canary.seen).toEqual([]);
  });
}
