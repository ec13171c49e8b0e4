// The Search tab in serve mode over the demo data plus 100,000 generated messages: from Enter in the field to the
// first result rows painted. Each run searches another word of the generated text, so no answer is reused.
import { settle } from "./in-page.mjs";
import { WAIT_MS, figure, measureOnce, signedInStack } from "./measure.mjs";
import { median, report } from "./report.mjs";

const ACCOUNT = "mara@zem.example";
const BULK = 100000;
// The devserver writes them all before it listens: about 20 s on the 2-core machine at rest.
const SEED_TIMEOUT_MS = 300000;
const RUNS = 10;
// Past the field's wait before it asks for person suggestions, so their answer is not painted inside a measure.
const SUGGEST_WAIT_MS = 400;
// The generated text's rarer words are three of these syllables: each such word is in about 1% of the messages.
const SYLLABLES = ["ka", "lo", "mi", "ne", "ru", "sa", "ti", "vo", "pe", "da", "go", "fi", "be", "zu"];
const viewport = { viewport: { width: 1280, height: 820 } };

const queries = Array.from(
  { length: RUNS },
  (_, i) => SYLLABLES[i] + SYLLABLES[(i + 5) % SYLLABLES.length] + SYLLABLES[(i + 9) % SYLLABLES.length],
);

async function searches(browser, appUrl) {
  const context = await browser.newContext(viewport);
  try {
    const page = await context.newPage();
    await page.goto(appUrl);
    await page.locator('[role="row"]').first().waitFor({ timeout: WAIT_MS });
    await page.evaluate(settle);
    const field = page.getByRole("textbox", { name: "Search mail" });
    const times = [];
    for (const query of queries) {
      await page.keyboard.press("/");
      await field.waitFor({ timeout: WAIT_MS });
      await field.fill(query);
      await page.waitForTimeout(SUGGEST_WAIT_MS);
      await page.evaluate(settle);
      times.push(
        await measureOnce(page, { eventType: "keydown", condition: "searchRows", mark: query }, () =>
          page.keyboard.press("Enter"),
        ),
      );
      await page.evaluate(settle);
    }
    return times;
  } finally {
    await context.close();
  }
}

export async function searchFigures(browser) {
  const started = performance.now();
  const stack = await signedInStack("search figures", ACCOUNT, {
    seedBulk: { email: ACCOUNT, count: BULK },
    seedTimeoutMs: SEED_TIMEOUT_MS,
  });
  if (!stack) return;
  const count = BULK.toLocaleString("en");
  console.log(
    `web: stack with ${count} generated messages started in ${Math.round((performance.now() - started) / 1000)} s`,
  );
  try {
    await figure("search", async () => {
      const times = await searches(browser, stack.appUrl);
      report(
        `web: search from Enter to the first result rows painted (demo data + ${count} messages), median of ${RUNS}`,
        Math.round(median(times)),
        "ms",
        150,
      );
    });
  } finally {
    await stack.stop();
  }
}
