// The document a mail's HTML is shown in. The frame's sandbox already stops scripts and navigation; the policy
// is the second wall, so that a mistake in either one alone lets nothing run, submit or embed.
export const MAIL_POLICY = [
  "default-src 'none'",
  "script-src 'none'",
  "object-src 'none'",
  "frame-src 'none'",
  "child-src 'none'",
  "form-action 'none'",
  "base-uri 'none'",
  "img-src http: https: data: cid:",
  "style-src 'unsafe-inline'",
  "font-src 'self' data:",
].join("; ");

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

function escapeAttribute(text: string): string {
  return text.replace(/&/g, "&amp;").replace(/"/g, "&quot;");
}

// The policy comes first in the head, before anything of the mail's, which the parser moves into the body.
export function mailDocument(html: string): string {
  return (
    "<!doctype html><html><head>" +
    '<meta charset="utf-8">' +
    `<meta http-equiv="Content-Security-Policy" content="${escapeAttribute(MAIL_POLICY)}">` +
    `<style>${MAIL_STYLE}</style>` +
    `</head><body>${html}</body></html>`
  );
}
