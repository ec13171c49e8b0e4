// Typing a reply to a message of 5,000 lines in serve mode: from each keystroke in the body to the frame showing
// it, first in the reply at the foot of the reader (the long message above it), then in the window it expands
// into, with the quoted 5,000 lines shown.
import { deliverMail } from "../../e2e/programs.mjs";
import { settle } from "./in-page.mjs";
import { WAIT_MS, figure, measureOnce, signedInStack } from "./measure.mjs";
import { median, report } from "./report.mjs";

const ACCOUNT = "mara@zem.example";
const LINES = 5000;
const SUBJECT = "The whole log, line by line";
const INLINE_TEXT = "Thanks, I will go through it tonight";
const WINDOW_TEXT = " and answer by Friday.";
const viewport = { viewport: { width: 1280, height: 820 } };

// Types `text` a key at a time after what the field holds already; the page settles between keys, so each time
// is the keystroke's own.
async function typeTimed(page, before, text) {
  const times = [];
  for (let i = 1; i <= text.length; i++) {
    const mark = before + text.slice(0, i);
    times.push(
      await measureOnce(page, { eventType: "keydown", condition: "typed", mark }, () =>
        page.keyboard.press(text[i - 1]),
      ),
    );
    await page.evaluate(settle);
  }
  return times;
}

async function typeInReply(browser, appUrl) {
  const context = await browser.newContext(viewport);
  try {
    const page = await context.newPage();
    await page.goto(appUrl);
    await page.getByRole("row").filter({ hasText: SUBJECT }).first().click({ timeout: WAIT_MS });
    const reader = page.getByRole("region", { name: "Conversation" });
    await reader.getByRole("heading", { level: 2, name: SUBJECT }).waitFor({ timeout: WAIT_MS });
    await page.evaluate(settle);
    await page.keyboard.press("r");
    const reply = reader.getByRole("region", { name: "Reply" });
    const inlineBody = reply.getByRole("textbox", { name: "Message" });
    await inlineBody.waitFor({ timeout: WAIT_MS });
    await inlineBody.focus();
    await page.evaluate(settle);
    const inline = await typeTimed(page, "", INLINE_TEXT);

    await reply.getByRole("button", { name: "Expand" }).click();
    const composer = page.getByRole("dialog", { name: "Reply" });
    await composer.getByRole("button", { name: "Show quoted text" }).click({ timeout: WAIT_MS });
    const quoted = composer.locator("pre");
    await quoted.waitFor({ timeout: WAIT_MS });
    const quotedLines = (await quoted.textContent()).split("\n").length;
    const windowBody = composer.getByRole("textbox", { name: "Message" });
    await windowBody.focus();
    await page.keyboard.press("Control+End");
    await page.evaluate(settle);
    const inWindow = await typeTimed(page, INLINE_TEXT, WINDOW_TEXT);
    return { inline, inWindow, quotedLines };
  } finally {
    await context.close();
  }
}

export async function composerFigures(browser) {
  const stack = await signedInStack("composer figures", ACCOUNT);
  if (!stack) return;
  try {
    await figure("composer keystroke", async () => {
      const lines = Array.from(
        { length: LINES },
        (_, i) => `Line ${i + 1} of ${LINES}: the job ran and wrote its notes.`,
      );
      await deliverMail(stack.devUrl, stack.adminToken, {
        to: ACCOUNT,
        from: "Lena Brandt <lena@northwind.example>",
        subject: SUBJECT,
        body_text: lines.join("\n"),
      });
      const { inline, inWindow, quotedLines } = await typeInReply(browser, stack.appUrl);
      report(
        `web: keystroke in the reply under a message of ${LINES.toLocaleString("en")} lines, median of ${inline.length}`,
        Number(median(inline).toFixed(1)),
        "ms",
        16,
      );
      report(
        `web: keystroke in the reply window, ${quotedLines.toLocaleString("en")} quoted lines shown, median of ${inWindow.length}`,
        Number(median(inWindow).toFixed(1)),
        "ms",
        16,
      );
    });
  } finally {
    await stack.stop();
  }
}
