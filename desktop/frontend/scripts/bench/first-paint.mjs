// Time from navigation start to the first frame painted after an element entered the page, in a fresh
// browser context (no cache). The page reports the frame on the console, so Playwright does not load its own
// scripts into the page while it starts.
const PAINT_TIMEOUT_MS = 30000;

// ready: { selector, text? }: the first element matching `selector` (with exactly `text`, when given).
// Resolves with the milliseconds since navigation start, and leaves the page open for more.
export async function firstPaint(context, url, ready, { onPage } = {}) {
  const page = await context.newPage();
  onPage?.(page);
  await page.addInitScript(({ selector, text }) => {
    const seen = () =>
      text === undefined
        ? document.querySelector(selector) !== null
        : Array.prototype.some.call(document.querySelectorAll(selector), (e) => e.textContent === text);
    const observer = new MutationObserver(() => {
      if (!seen()) return;
      observer.disconnect();
      requestAnimationFrame(() => setTimeout(() => console.debug(`zem-painted ${performance.now()}`), 0));
    });
    observer.observe(document, { childList: true, subtree: true });
  }, ready);
  const painted = new Promise((resolvePaint, rejectPaint) => {
    const timer = setTimeout(
      () => rejectPaint(new Error(`${ready.selector} was not painted within ${PAINT_TIMEOUT_MS / 1000} s`)),
      PAINT_TIMEOUT_MS,
    );
    page.on("console", (m) => {
      const line = m.text();
      if (!line.startsWith("zem-painted ")) return;
      clearTimeout(timer);
      resolvePaint(Number(line.slice("zem-painted ".length)));
    });
  });
  await page.goto(url, { waitUntil: "commit" });
  return { page, ms: await painted };
}
