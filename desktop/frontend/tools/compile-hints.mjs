// Marks the exported scripts for eager compilation. Chromium-based engines then compile a marked script
// whole while it streams in, on a background thread, instead of compiling each module on the main thread
// the first time it runs. Other engines read the mark as a comment. The scripts only older browsers load
// (noModule) are left alone.
// Usage: node tools/compile-hints.mjs EXPORT_DIR
import { readdirSync, readFileSync, statSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { fileURLToPath } from "node:url";

export const HINT = "//# allFunctionsCalledOnLoad\n";

// URL paths of the scripts a page names with noModule.
export function legacyScripts(html) {
  const found = new Set();
  for (const tag of html.matchAll(/<script\b[^>]*>/gi)) {
    if (!/\snomodule\b/i.test(tag[0])) continue;
    const src = /\ssrc="([^"]+)"/i.exec(tag[0]);
    if (src) found.add(src[1].split(/[?#]/)[0]);
  }
  return found;
}

export function withHint(text) {
  return text.startsWith(HINT) ? text : HINT + text;
}

function scriptsUnder(dir, prefix = "") {
  return readdirSync(dir).flatMap((name) => {
    const p = join(dir, name);
    const url = `${prefix}/${name}`;
    if (statSync(p).isDirectory()) return scriptsUnder(p, url);
    return name.endsWith(".js") ? [{ path: p, url }] : [];
  });
}

export function markExport(dir) {
  const legacy = new Set();
  for (const page of readdirSync(dir).filter((n) => n.endsWith(".html"))) {
    for (const url of legacyScripts(readFileSync(join(dir, page), "utf8"))) legacy.add(url);
  }
  let marked = 0;
  for (const { path, url } of scriptsUnder(dir)) {
    if (legacy.has(url)) continue;
    const text = readFileSync(path, "utf8");
    const hinted = withHint(text);
    if (hinted !== text) writeFileSync(path, hinted);
    ++marked;
  }
  return marked;
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const dir = process.argv[2];
  if (!dir) {
    console.error("usage: node tools/compile-hints.mjs EXPORT_DIR");
    process.exit(2);
  }
  console.log(`compile hints: ${markExport(dir)} scripts marked`);
}
