// The command palette in serve mode with 100 commands registered beside the application's own: from a keystroke
// in its field to the list built for the new text painted.
import { settle } from "./in-page.mjs";
import { WAIT_MS, figure, measureOnce, signedInStack } from "./measure.mjs";
import { median, report } from "./report.mjs";

const ACCOUNT = "mara@zem.example";
const VERBS = ["Archive", "Send", "Move", "Label", "Open", "Snooze", "Forward", "Print", "Mute", "Pin"];
const NOUNS = ["draft", "thread", "folder", "invite", "contact", "reminder", "note", "filter", "signature", "template"];
const GROUPS = ["Conversation", "Calendar", "Go to", "Anywhere", "Accounts"];
// Each typed a key at a time into an emptied field: one-letter queries match most titles, longer ones few.
const WORDS = ["snooze", "filter", "print", "temp"];
// Past the palette's wait before it asks for mail results, so their answer is not painted inside a measure.
const MAIL_WAIT_MS = 400;
const viewport = { viewport: { width: 1280, height: 820 } };

function registerExtra({ verbs, nouns, groups }) {
  const hook = window.__zemBench?.registerCommands;
  if (!hook) return false;
  const commands = [];
  verbs.forEach((verb, v) =>
    nouns.forEach((noun, n) =>
      commands.push({
        id: `bench-${v}-${n}`,
        title: `${verb} ${noun}`,
        group: groups[(v + n) % groups.length],
        keywords: `${noun}s ${verb.toLowerCase()}ing`,
        run: () => {},
      }),
    ),
  );
  hook("bench", commands);
  return true;
}

async function keystrokes(browser, appUrl) {
  const context = await browser.newContext(viewport);
  try {
    const page = await context.newPage();
    await page.addInitScript(() => {
      window.__zemBench = {};
    });
    await page.goto(appUrl);
    await page.locator('[role="row"]').first().waitFor({ timeout: WAIT_MS });
    await page.evaluate(settle);
    if (!(await page.evaluate(registerExtra, { verbs: VERBS, nouns: NOUNS, groups: GROUPS }))) {
      throw new Error("the page exposes no command registry to benchmarks");
    }
    await page.keyboard.press("Control+k");
    const field = page.getByRole("dialog", { name: "Command palette" }).getByRole("combobox");
    await field.waitFor({ timeout: WAIT_MS });
    const times = [];
    for (const word of WORDS) {
      await field.fill("");
      await page.evaluate(settle);
      for (let i = 1; i <= word.length; i++) {
        times.push(
          await measureOnce(page, { eventType: "keydown", condition: "paletteQuery", mark: word.slice(0, i) }, () =>
            page.keyboard.press(word[i - 1]),
          ),
        );
        await page.waitForTimeout(MAIL_WAIT_MS);
        await page.evaluate(settle);
      }
    }
    return times;
  } finally {
    await context.close();
  }
}

export async function paletteFigures(browser) {
  const stack = await signedInStack("palette figures", ACCOUNT);
  if (!stack) return;
  try {
    await figure("palette keystroke", async () => {
      const times = await keystrokes(browser, stack.appUrl);
      report(
        `web: palette keystroke to the updated list painted, ${VERBS.length * NOUNS.length} commands added, median of ${times.length}`,
        Number(median(times).toFixed(1)),
        "ms",
        16,
      );
    });
  } finally {
    await stack.stop();
  }
}
