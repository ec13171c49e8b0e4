// Figures of the web interface for `make bench`:
//  - the JavaScript of the export, gzipped (the whole export: an upper bound of what a page loads);
//  - with zem-devserver and zem-mail built: the JavaScript the page really loads, gzipped, and the time to the
//    first paint of the sign-in screen in serve mode (median of several cold loads in Chromium).
// Usage: node scripts/bench.mjs [EXPORT_DIR]   (default: build/release/desktop/frontend/out, else ./out)
import { existsSync, readdirSync, readFileSync, statSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { gzipSync } from "node:zlib";
import { callOperation, missingPrograms, startStack } from "../e2e/programs.mjs";

const JS_LIMIT_KB = 400;
const PAINT_LIMIT_MS = 300;
const RUNS = 15;

const here = resolve(dirname(fileURLToPath(import.meta.url)), "..");
const repo = resolve(here, "../..");
const exportDir =
  process.argv[2] ??
  [join(repo, "build/release/desktop/frontend/out"), join(here, "out")].find((d) => existsSync(join(d, "index.html")));

const kb = (bytes) => (bytes / 1024).toFixed(1);
const gz = (buf) => gzipSync(buf, { level: 9 }).length;

function walk(dir) {
  return readdirSync(dir).flatMap((name) => {
    const p = join(dir, name);
    return statSync(p).isDirectory() ? walk(p) : [p];
  });
}

function median(values) {
  const s = [...values].sort((a, b) => a - b);
  const m = Math.floor(s.length / 2);
  return s.length % 2 ? s[m] : (s[m - 1] + s[m]) / 2;
}

// Figures only: a value over its goal is marked, and the run still succeeds.
function report(name, value, unit, limit) {
  const ok = value <= limit;
  console.log(`${name}: ${value} ${unit} (limit ${limit} ${unit}) ${ok ? "ok" : "OVER"}`);
}

if (!exportDir) {
  console.log("web bench skipped: no export found (build the zem_frontend_assets target first)");
  process.exit(0);
}

const scripts = walk(exportDir).filter((p) => p.endsWith(".js"));
const exportBytes = scripts.reduce((sum, p) => sum + gz(readFileSync(p)), 0);
report(`web: JavaScript of the export (${scripts.length} files), gzipped`, Number(kb(exportBytes)), "KB", JS_LIMIT_KB);

const missing = missingPrograms();
if (missing.length > 0) {
  console.log(`web: page figures skipped, not built yet: ${missing.join(", ")}`);
  process.exit(0);
}

const { chromium } = await import("@playwright/test");
const { chromiumLaunch } = await import("../e2e/launch.mjs");
let stack;
try {
  stack = await startStack();
  await callOperation(stack.appUrl, "State");
} catch (err) {
  await stack?.stop();
  console.log(`web: page figures skipped, the service does not answer State yet (${err.message})`);
  process.exit(0);
}
const browser = await chromium.launch(chromiumLaunch);
try {
  const paints = [];
  let loadedBytes = 0;
  for (let run = 0; run < RUNS; run++) {
    const context = await browser.newContext({ viewport: { width: 1280, height: 820 } });
    const page = await context.newPage();
    const bodies = [];
    if (run === 0) {
      page.on("response", (r) => {
        if (r.request().resourceType() === "script") bodies.push(r.body().catch(() => Buffer.alloc(0)));
      });
    }
    // Stamps the first frame painted after the sign-in heading entered the page, and reports it on the console:
    // waiting on the page from here would make Playwright load its own scripts into it while it starts.
    await page.addInitScript(() => {
      const headings = document.getElementsByTagName("h1");
      const seen = () => Array.prototype.some.call(headings, (h) => h.textContent === "Sign in");
      const observer = new MutationObserver(() => {
        if (!seen()) return;
        observer.disconnect();
        requestAnimationFrame(() => setTimeout(() => console.debug(`zem-painted ${performance.now()}`), 0));
      });
      observer.observe(document, { childList: true, subtree: true });
    });
    const painted = new Promise((resolvePaint, rejectPaint) => {
      const timer = setTimeout(() => rejectPaint(new Error("the sign-in screen was not painted within 30 s")), 30000);
      page.on("console", (m) => {
        const text = m.text();
        if (!text.startsWith("zem-painted ")) return;
        clearTimeout(timer);
        resolvePaint(Number(text.slice("zem-painted ".length)));
      });
    });
    await page.goto(stack.appUrl, { waitUntil: "commit" });
    paints.push(await painted);
    if (run === 0) loadedBytes = (await Promise.all(bodies)).reduce((sum, b) => sum + gz(b), 0);
    await context.close();
  }
  report("web: JavaScript loaded by the sign-in page, gzipped", Number(kb(loadedBytes)), "KB", JS_LIMIT_KB);
  report(
    `web: first paint of the sign-in screen in serve mode, median of ${RUNS}`,
    Math.round(median(paints)),
    "ms",
    PAINT_LIMIT_MS,
  );
} finally {
  await browser.close();
  await stack.stop();
}
process.exit(0);
