// The Calendar tab in serve mode with 200 events created over three weeks around today: from Ctrl+2 on the Mail
// tab to the week painted with its chips, and switching week → day → week by d and w inside the loaded range.
import { callOperation } from "../../e2e/programs.mjs";
import { settle } from "./in-page.mjs";
import { WAIT_MS, figure, measureOnce, signedInStack } from "./measure.mjs";
import { median, report } from "./report.mjs";

const ACCOUNT = "mara@zem.example";
const EVENTS = 200;
// The week before the one around today, that week and the next: inside the range the page loads for it, which
// starts a week before the month of the week's first day and runs 45 days past that month's start.
const SPREAD_DAYS = 21;
const MARK = "zem-bench-event";
const RUNS = 10;
const SWITCHES = 10;
const viewport = { viewport: { width: 1280, height: 820 } };
// The calendar's views are found by watching the page change: asking for every frame until they show held the
// events' answer back until after the next frame, 7-8 ms on this machine, which the figure then counted.
const WATCH = "mutations";

// Several a day starting between 8:00 and 18:00, of 30 to 90 minutes, so they overlap in clusters.
function benchEvents(today) {
  // The week view starts on Sunday.
  const first = today.getDate() - today.getDay() - 7;
  return Array.from({ length: EVENTS }, (_, i) => {
    const day = i % SPREAD_DAYS;
    const slot = Math.floor(i / SPREAD_DAYS);
    const start = new Date(today.getFullYear(), today.getMonth(), first + day, 8 + slot, (i % 3) * 20);
    const end = new Date(start.getTime() + (30 + (i % 3) * 30) * 60_000);
    return {
      title: `${MARK} ${i + 1}`,
      start_at: start.toISOString(),
      end_at: end.toISOString(),
      all_day: false,
      location: "",
      description: "",
      color: "",
      invitees: [],
      send_invites: false,
    };
  });
}

async function createEvents(appUrl) {
  for (const event of benchEvents(new Date())) await callOperation(appUrl, "CreateEvent", [event]);
}

async function mailShown(page) {
  await page.locator('[role="row"]').first().waitFor({ timeout: WAIT_MS });
  await page.evaluate(settle);
}

// The tab is built the first time, waiting for the range's events; after that it waits behind the Mail tab
// and comes back with its week and events as they were, asking for the events again. The first time is
// printed apart.
async function openWeek(page) {
  const times = [];
  for (let run = 0; run < RUNS; run++) {
    times.push(
      await measureOnce(page, { eventType: "keydown", condition: "calendarWeek", mark: MARK, watch: WATCH }, () =>
        page.keyboard.press("Control+2"),
      ),
    );
    await page.keyboard.press("Control+1");
    await mailShown(page);
  }
  return times;
}

async function switchSpans(page) {
  await page.keyboard.press("Control+2");
  await page
    .getByRole("button", { name: new RegExp(MARK) })
    .first()
    .waitFor({ timeout: WAIT_MS });
  await page.evaluate(settle);
  const loads = [];
  page.on("request", (r) => {
    if (r.url().endsWith("/bridge/call/Events")) loads.push(r.url());
  });
  const toDay = [];
  const toWeek = [];
  for (let i = 0; i < SWITCHES; i++) {
    toDay.push(
      await measureOnce(page, { eventType: "keydown", condition: "calendarDay", watch: WATCH }, () =>
        page.keyboard.press("d"),
      ),
    );
    await page.evaluate(settle);
    toWeek.push(
      await measureOnce(page, { eventType: "keydown", condition: "calendarWeek", mark: MARK, watch: WATCH }, () =>
        page.keyboard.press("w"),
      ),
    );
    await page.evaluate(settle);
  }
  return { toDay, toWeek, loads: loads.length };
}

export async function calendarFigures(browser) {
  const stack = await signedInStack("calendar figures", ACCOUNT);
  if (!stack) return;
  try {
    try {
      await createEvents(stack.appUrl);
    } catch (err) {
      console.log(`web: calendar figures skipped, the events could not be created (${err.message.split("\n")[0]})`);
      return;
    }
    const context = await browser.newContext(viewport);
    try {
      const page = await context.newPage();
      await page.goto(stack.appUrl);
      await mailShown(page);
      await figure("calendar week", async () => {
        const times = await openWeek(page);
        console.log(
          `web: Calendar tab by Ctrl+2 the first time, waiting for the events' answer: ${times[0].toFixed(1)} ms`,
        );
        report(
          `web: Calendar tab by Ctrl+2 to the week with its chips painted, ${EVENTS} events in the range, median of ${RUNS}`,
          Number(median(times).toFixed(1)),
          "ms",
          50,
        );
      });
      await figure("calendar spans", async () => {
        const { toDay, toWeek, loads } = await switchSpans(page);
        const day = median(toDay).toFixed(1);
        const week = median(toWeek).toFixed(1);
        report(
          `web: calendar week → day → week by d and w, each switch to its view painted (d ${day} ms, w ${week} ms), median of ${toDay.length + toWeek.length}`,
          Number(median([...toDay, ...toWeek]).toFixed(1)),
          "ms",
          16,
        );
        if (loads > 0) console.log(`web: the calendar asked for events ${loads} times while switching spans`);
      });
    } finally {
      await context.close();
    }
  } finally {
    await stack.stop();
  }
}
