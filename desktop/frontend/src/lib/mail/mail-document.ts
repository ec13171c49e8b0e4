// The document a mail's HTML is shown in. The frame's sandbox already stops scripts and navigation; the policy
// is the second wall, so that a mistake in either one alone lets nothing run, submit or embed. Pictures from the
// web load only once the user allows them: until then the policy lets through what the mail itself carries.
export function mailPolicy(remoteImages: boolean): string {
  return [
    "default-src 'none'",
    "script-src 'none'",
    "object-src 'none'",
    "frame-src 'none'",
    "child-src 'none'",
    "form-action 'none'",
    "base-uri 'none'",
    remoteImages ? "img-src http: https: data: cid:" : "img-src data: cid:",
    "style-src 'unsafe-inline'",
    "font-src 'self' data:",
  ].join("; ");
}

export const MAIL_STYLE = `
html, body { margin: 0; padding: 0; background: #fff; }
body {
  font: 14.5px/1.55 "HK Grotesk", system-ui, -apple-system, "Segoe UI", Roboto, sans-serif;
  color: #111;
  overflow-wrap: anywhere;
  word-break: break-word;
}
img, video { max-width: 100%; height: auto; }
table { max-width: 100%; }
pre { white-space: pre-wrap; }
blockquote { margin: 0 0 0 8px; padding-left: 10px; border-left: 2px solid #ddd; color: #666; }
a { color: #6F4FC1; cursor: pointer; }
`;

export interface PreparedMail {
  // The frame's whole document.
  document: string;
  // Whether the mail asks for pictures from elsewhere, which the document holds back unless allowed.
  remote: boolean;
}

function escapeAttribute(text: string): string {
  return text.replace(/&/g, "&amp;").replace(/"/g, "&quot;");
}

// What a mail may not bring along: links fetch or connect outside any policy (prefetch, DNS prefetch,
// preconnect), metas could loosen the referrer or refresh the frame, and an element's own referrer policy
// overrides the document's.
function removeHostileMarkup(doc: Document) {
  for (const el of doc.querySelectorAll("link, meta")) el.remove();
  for (const el of doc.querySelectorAll("[referrerpolicy]")) el.removeAttribute("referrerpolicy");
}

const LOCAL_URL = /^(data|cid):/i;

// Anything but the mail's own data is fetched from somewhere: a relative address too, from the page's server.
function isRemoteUrl(url: string): boolean {
  const u = url.trim();
  return u !== "" && !u.startsWith("#") && !LOCAL_URL.test(u);
}

function srcsetUrls(srcset: string): string[] {
  return srcset
    .split(",")
    .map((candidate) => candidate.trim().split(/\s+/)[0] ?? "")
    .filter((u) => u !== "");
}

// Resolves CSS escapes such as "\75 rl(" first, which a browser reads as "url(".
function unescapeCss(text: string): string {
  return text.replace(/\\([0-9a-f]{1,6})\s?/gi, (_, hex: string) => String.fromCodePoint(parseInt(hex, 16) || 0xfffd));
}

const CSS_URL = /url\(\s*(?:"([^"]*)"|'([^']*)'|([^)]*))\)/gi;
const CSS_IMAGE_SET = /image-set\(([^)]*)\)/gi;
const CSS_STRING = /"([^"]*)"|'([^']*)'/g;

function cssUrls(css: string): string[] {
  const text = unescapeCss(css);
  const urls = [...text.matchAll(CSS_URL)].map((m) => m[1] ?? m[2] ?? m[3] ?? "");
  for (const set of text.matchAll(CSS_IMAGE_SET)) {
    for (const s of (set[1] ?? "").matchAll(CSS_STRING)) urls.push(s[1] ?? s[2] ?? "");
  }
  return urls;
}

const XLINK = "http://www.w3.org/1999/xlink";

// Every address of a picture the mail would load: image elements and sources, picture sources, image inputs,
// video posters, table and body backgrounds, SVG images, and CSS in style elements and attributes.
function pictureUrls(doc: Document): string[] {
  const urls: string[] = [];
  for (const el of doc.querySelectorAll("*")) {
    const name = el.localName;
    const attr = (a: string) => el.getAttribute(a);
    if (name === "img" || name === "input" || name === "source") urls.push(attr("src") ?? "");
    if (name === "img" || name === "source") urls.push(...srcsetUrls(attr("srcset") ?? ""));
    if (name === "video") urls.push(attr("poster") ?? "");
    if (name === "image" || name === "feimage" || name === "feImage") {
      urls.push(attr("href") ?? "", el.getAttributeNS(XLINK, "href") ?? "");
    }
    urls.push(attr("background") ?? "");
    urls.push(...cssUrls(attr("style") ?? ""));
    if (name === "style") urls.push(...cssUrls(el.textContent ?? ""));
  }
  return urls;
}

function frameDocument(body: string, remoteImages: boolean): string {
  return (
    "<!doctype html><html><head>" +
    '<meta charset="utf-8">' +
    `<meta http-equiv="Content-Security-Policy" content="${escapeAttribute(mailPolicy(remoteImages))}">` +
    '<meta name="referrer" content="no-referrer">' +
    '<meta http-equiv="x-dns-prefetch-control" content="off">' +
    `<style>${MAIL_STYLE}</style>` +
    `</head>${body}</html>`
  );
}

// Builds the frame's document from a mail's HTML. The mail is read into an inert document first (nothing in it
// loads or runs), cleared of what fetches or loosens outside the policy, and written back: the mail's own head
// elements land in the body, as the frame's parser would put them, so the reader shows the same.
export function prepareMail(html: string, remoteImages: boolean): PreparedMail {
  const doc = new DOMParser().parseFromString(
    `<!doctype html><html><head></head><body>${html}</body></html>`,
    "text/html",
  );
  removeHostileMarkup(doc);
  const remote = pictureUrls(doc).some(isRemoteUrl);
  return { document: frameDocument(doc.body.outerHTML, remoteImages), remote };
}
