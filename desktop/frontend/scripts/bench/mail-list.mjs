// The mail list and the reader in serve mode, against the demo data plus thousands of generated messages:
// first inbox rows after navigation, opening a conversation of ten, j/k, long tasks while scrolling, and the
// bridge calls of one e.
import { callsOfDone, recordBridgeCalls } from "../../e2e/bridge-calls.mjs";
import { deliverMail } from "../../e2e/programs.mjs";
import { firstPaint } from "./first-paint.mjs";
import { listPosition, settle, watchLongTasks } from "./in-page.mjs";
import { WAIT_MS, figure, measureOnce, signedInStack } from "./measure.mjs";
import { median, report } from "./report.mjs";

const ACCOUNT = "mara@zem.example";
const BULK = 5000;
const THREAD_SUBJECT = "ten notes on the quarterly plan";
const THREAD_LENGTH = 10;
const LATEST_MARK = "zem-bench-latest-body";
const RUNS = 10;
const KEY_MOVES = 20;
const SCROLL_ROWS = 500;
const WHEEL_STEP_PX = 400;
const LONG_TASK_MS = 50;
const CALLS_PER_DONE = 5;

const ROW = { selector: '[role="row"]' };
const viewport = { viewport: { width: 1280, height: 820 } };

// Newest in the inbox, so its row is on the first screen; all ten unread, so the reader unfolds them all.
async function deliverThread(stack, subject) {
  for (let i = 1; i <= THREAD_LENGTH; i++) {
    const latest = i === THREAD_LENGTH ? ` ${LATEST_MARK}` : "";
    await deliverMail(stack.devUrl, stack.adminToken, {
      to: ACCOUNT,
      from: "Lena Brandt <lena@northwind.example>",
      subject,
      body_text: `Note ${i} of ${THREAD_LENGTH} on the plan.${latest}\n\nLena`,
    });
  }
}

// Navigation to the first rows, then a click on a conversation of ten to its latest body: a fresh context
// each time, as the reader keeps the bodies it fetched, and a conversation of its own, as opening one marks
// it read.
async function navigateAndOpen(browser, stack) {
  const paints = [];
  const opens = [];
  for (let run = 0; run < RUNS; run++) {
    const subject = `Run ${run + 1}: ${THREAD_SUBJECT}`;
    await deliverThread(stack, subject);
    const context = await browser.newContext(viewport);
    try {
      const { page, ms } = await firstPaint(context, stack.appUrl, ROW);
      paints.push(ms);
      const row = page.locator('[role="row"]', { hasText: subject });
      await row.waitFor({ timeout: WAIT_MS });
      opens.push(
        await measureOnce(page, { eventType: "click", condition: "latestBody", mark: LATEST_MARK }, () => row.click()),
      );
    } finally {
      await context.close();
    }
  }
  return { paints, opens };
}

async function keyMoves(browser, url) {
  const context = await browser.newContext(viewport);
  try {
    const page = await context.newPage();
    await page.goto(url);
    await page.locator('[role="row"]').first().waitFor({ timeout: WAIT_MS });
    // Down and back up again from a selected row: k on the first row would have nowhere to go.
    if ((await page.locator('[role="row"][aria-selected="true"]').count()) === 0) {
      await page.keyboard.press("j");
      await page.locator('[role="row"][aria-selected="true"]').waitFor({ timeout: WAIT_MS });
    }
    await page.evaluate(settle);
    const moves = [];
    for (let i = 0; i < KEY_MOVES; i++) {
      const key = i < KEY_MOVES / 2 ? "j" : "k";
      moves.push(
        await measureOnce(page, { eventType: "keydown", condition: "selectionMoved" }, () => page.keyboard.press(key)),
      );
    }
    return moves;
  } finally {
    await context.close();
  }
}

// Wheel steps over the list, a frame each, until SCROLL_ROWS rows have gone past; the list pages in more
// as it goes.
async function scrollThrough(browser, url) {
  const context = await browser.newContext(viewport);
  try {
    const page = await context.newPage();
    await page.addInitScript(watchLongTasks);
    await page.goto(url);
    const grid = page.locator('[role="grid"]');
    await page.locator('[role="row"]').first().waitFor({ timeout: WAIT_MS });
    await page.evaluate(settle);
    const box = await grid.boundingBox();
    await page.mouse.move(box.x + box.width / 2, box.y + Math.min(box.height, 400) / 2);
    const start = await page.evaluate(() => performance.now());
    let position = await page.evaluate(listPosition);
    // A wheel that moves nothing for many steps in a row means the list does not scroll under the pointer.
    for (let still = 0; position.rowsPassed < SCROLL_ROWS && still < 50;) {
      if (position.atEnd) {
        // At the end of what is loaded: the next page is on its way, unless the mailbox has no more.
        const more = await page
          .waitForFunction(
            (n) => Number(document.querySelector('[role="grid"]')?.ariaRowCount) > n,
            position.rowsLoaded,
            { timeout: WAIT_MS },
          )
          .then(
            () => true,
            () => false,
          );
        if (!more) break;
      }
      await page.mouse.wheel(0, WHEEL_STEP_PX);
      const before = position.rowsPassed;
      position = await page.evaluate(listPosition);
      still = position.rowsPassed === before ? still + 1 : 0;
    }
    const tasks = await page.evaluate((since) => window.__zemLongTasks.filter((t) => t.start >= since), start);
    return { position, tasks };
  } finally {
    await context.close();
  }
}

// One e in the inbox: the Move and the reloads of the change the server reports for it.
async function doneCalls(browser, url) {
  const context = await browser.newContext(viewport);
  try {
    const page = await context.newPage();
    const names = recordBridgeCalls(page);
    await page.goto(url);
    await page.locator('[role="row"]').first().waitFor({ timeout: WAIT_MS });
    return await callsOfDone(page, names);
  } finally {
    await context.close();
  }
}

export async function mailListFigures(browser) {
  const stack = await signedInStack("mail list figures", ACCOUNT, { seedBulk: { email: ACCOUNT, count: BULK } });
  if (!stack) return;
  try {
    // The screens may not list rows yet: say so instead of failing the whole bench.
    const probe = await browser.newContext(viewport);
    const shown = await firstPaint(probe, stack.appUrl, ROW).then(
      () => true,
      () => false,
    );
    await probe.close();
    if (!shown) {
      console.log(`web: mail list figures skipped, the inbox showed no rows (role "row") within ${WAIT_MS / 1000} s`);
      return;
    }
    // j/k and scrolling first, over the demo and generated rows only: the conversations of ten come next.
    await figure("j/k", async () => {
      const moves = await keyMoves(browser, stack.appUrl);
      report(
        `web: j/k from the key to the moved selection painted, median of ${KEY_MOVES}`,
        Number(median(moves).toFixed(1)),
        "ms",
        16,
      );
    });
    await figure("scrolling", async () => {
      const { position, tasks } = await scrollThrough(browser, stack.appUrl);
      const long = tasks.filter((t) => t.duration > LONG_TASK_MS);
      const longest = Math.round(Math.max(0, ...tasks.map((t) => t.duration)));
      const passed = Math.min(position.rowsPassed, SCROLL_ROWS);
      report(
        `web: long tasks over ${LONG_TASK_MS} ms scrolling through ${passed} conversations (longest ${longest} ms)`,
        long.length,
        "tasks",
        0,
      );
      if (passed < SCROLL_ROWS) console.log(`web: the list stopped after ${position.rowsLoaded} loaded conversations`);
    });
    await figure("bridge calls of one e", async () => {
      const calls = await doneCalls(browser, stack.appUrl);
      report(`web: bridge calls of one e in the inbox (${calls.join(", ")})`, calls.length, "calls", CALLS_PER_DONE);
    });
    const extra = `demo data + ${BULK.toLocaleString("en")} messages`;
    await figure("inbox and reader", async () => {
      const { paints, opens } = await navigateAndOpen(browser, stack);
      report(
        `web: first inbox rows painted after navigation (${extra}), median of ${RUNS}`,
        Math.round(median(paints)),
        "ms",
        400,
      );
      report(
        `web: conversation of ${THREAD_LENGTH} opened by a click to its latest body painted, median of ${RUNS}`,
        Math.round(median(opens)),
        "ms",
        100,
      );
    });
  } finally {
    await stack.stop();
  }
}
