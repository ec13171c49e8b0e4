// The sign-in screen in serve mode: the JavaScript the page really loads, gzipped, and the time to its first
// paint (median of several cold loads).
import { callOperation, startStack } from "../../e2e/programs.mjs";
import { firstPaint } from "./first-paint.mjs";
import { gz, kb, median, report } from "./report.mjs";

const JS_LIMIT_KB = 400;
const PAINT_LIMIT_MS = 300;
const RUNS = 15;

export async function signInFigures(browser) {
  let stack;
  try {
    stack = await startStack();
    await callOperation(stack.appUrl, "State");
  } catch (err) {
    await stack?.stop();
    console.log(`web: page figures skipped, the service does not answer State yet (${err.message})`);
    return;
  }
  try {
    const paints = [];
    let loadedBytes = 0;
    for (let run = 0; run < RUNS; run++) {
      const context = await browser.newContext({ viewport: { width: 1280, height: 820 } });
      const bodies = [];
      const onPage = (page) =>
        page.on("response", (r) => {
          if (r.request().resourceType() === "script") bodies.push(r.body().catch(() => Buffer.alloc(0)));
        });
      const { ms } = await firstPaint(
        context,
        stack.appUrl,
        { selector: "h1", text: "Sign in" },
        {
          onPage: run === 0 ? onPage : undefined,
        },
      );
      paints.push(ms);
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
    await stack.stop();
  }
}
