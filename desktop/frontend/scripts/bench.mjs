// Figures of the web interface for `make bench`:
//  - the JavaScript of the export, gzipped (the whole export: an upper bound of what a page loads);
//  - with zem-devserver and zem-mail built, in serve mode in Chromium: the sign-in screen's JavaScript and first
//    paint (bench/sign-in.mjs), the mail list and reader over a large mailbox (bench/mail-list.mjs), the palette
//    with 100 more commands (bench/palette.mjs), typing a reply to a long message (bench/composer.mjs), and search
//    over 100,000 messages (bench/search.mjs), and the calendar's week with 200 events and its span switches
//    (bench/calendar.mjs).
// Usage: node scripts/bench.mjs [EXPORT_DIR]   (default: build/release/desktop/frontend/out, else ./out)
import { existsSync, readdirSync, readFileSync, statSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { missingPrograms } from "../e2e/programs.mjs";
import { gz, kb, report } from "./bench/report.mjs";

const JS_LIMIT_KB = 400;

const here = resolve(dirname(fileURLToPath(import.meta.url)), "..");
const repo = resolve(here, "../..");
const exportDir =
  process.argv[2] ??
  [join(repo, "build/release/desktop/frontend/out"), join(here, "out")].find((d) => existsSync(join(d, "index.html")));

function walk(dir) {
  return readdirSync(dir).flatMap((name) => {
    const p = join(dir, name);
    return statSync(p).isDirectory() ? walk(p) : [p];
  });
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
const { signInFigures } = await import("./bench/sign-in.mjs");
const { mailListFigures } = await import("./bench/mail-list.mjs");
const { paletteFigures } = await import("./bench/palette.mjs");
const { composerFigures } = await import("./bench/composer.mjs");
const { searchFigures } = await import("./bench/search.mjs");
const { calendarFigures } = await import("./bench/calendar.mjs");
const browser = await chromium.launch(chromiumLaunch);
try {
  await signInFigures(browser);
  await mailListFigures(browser);
  await paletteFigures(browser);
  await composerFigures(browser);
  await searchFigures(browser);
  await calendarFigures(browser);
} finally {
  await browser.close();
}
process.exit(0);
