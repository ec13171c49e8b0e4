// Functions the mail list figures run inside the page (through page.evaluate and addInitScript), so that
// each time is taken by the page's own clock from the input event to the frame that shows its effect.

// Arms a measure: the next trusted `eventType` event starts it, and it ends at the first frame painted once
// `condition` holds. window.__zemBenchTime then resolves with the milliseconds in between, or fails after
// `timeoutMs`. `watch: "mutations"` tests the condition when the page changes instead of at every frame: a frame
// always asked for makes the renderer hold other tasks, such as a call's answer, until after that frame.
export function armMeasure({ eventType, condition, mark, timeoutMs, watch = "frames" }) {
  const selected = () => document.querySelector('[role="row"][aria-selected="true"]')?.dataset.conversation;
  const before = selected();
  // The calendar's hour grid holds a column per visible day after the one of hour labels.
  const calendarColumns = () => {
    const columns = document.querySelector('[data-testid="time-grid"]')?.firstElementChild?.children.length;
    return columns ? columns - 1 : 0;
  };
  const calendarChip = () =>
    Array.prototype.some.call(document.querySelectorAll('section[aria-label="Calendar"] button'), (b) =>
      b.textContent.includes(mark),
    );
  const conditions = {
    // The latest message's text, in the page or in the frame a mail's HTML is shown in.
    latestBody: () => {
      const reader = document.querySelector('section[aria-label="Conversation"]');
      if (!reader) return false;
      if (reader.textContent.includes(mark)) return true;
      return Array.prototype.some.call(reader.querySelectorAll("iframe"), (f) =>
        (f.contentDocument?.body?.textContent ?? "").includes(mark),
      );
    },
    selectionMoved: () => {
      const now = selected();
      return now !== undefined && now !== before;
    },
    // The palette's list offers to search mail for the query typed so far, so it was built for that query.
    paletteQuery: () => document.getElementById("palette-list")?.textContent.includes(`“${mark}”`) ?? false,
    // What was typed so far is in the focused field.
    typed: () => document.activeElement?.value?.endsWith(mark) ?? false,
    // Rows under the results heading for the query: the Mail tab's own list stays in the page behind.
    searchRows: () => {
      const heading = Array.prototype.find.call(
        document.querySelectorAll("h1"),
        (h) => h.textContent === `Results for “${mark}”`,
      );
      let around = heading?.parentElement;
      while (around && !around.querySelector('[role="grid"]')) around = around.parentElement;
      return around?.querySelector('[role="grid"] [role="row"]') != null;
    },
    // A week's columns with the chips of its events: one chip in the page means the render that placed them
    // all has been committed.
    calendarWeek: () => calendarColumns() === 7 && calendarChip(),
    calendarDay: () => calendarColumns() === 1,
  };
  const holds = conditions[condition];
  window.__zemBenchTime = new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`${condition} did not hold within ${timeoutMs} ms`)), timeoutMs);
    const start = (e) => {
      if (!e.isTrusted) return;
      window.removeEventListener(eventType, start, true);
      // A frame's animation callbacks run before it is painted: once the condition holds there, a task queued
      // from them runs after that frame.
      const tick = () => {
        if (!holds()) return requestAnimationFrame(tick);
        setTimeout(() => {
          clearTimeout(timer);
          resolve(performance.now() - e.timeStamp);
        }, 0);
      };
      if (watch !== "mutations") return requestAnimationFrame(tick);
      const observer = new MutationObserver(() => {
        if (!holds()) return;
        observer.disconnect();
        requestAnimationFrame(tick);
      });
      observer.observe(document.body, { childList: true, subtree: true, attributes: true, characterData: true });
    };
    window.addEventListener(eventType, start, true);
  });
}

// Collects long tasks from the start of the page.
export function watchLongTasks() {
  window.__zemLongTasks = [];
  new PerformanceObserver((list) => {
    for (const e of list.getEntries()) window.__zemLongTasks.push({ start: e.startTime, duration: e.duration });
  }).observe({ type: "longtask", buffered: true });
}

// Where the list's scroller stands after the next frame, in rows of the list.
export function listPosition() {
  return new Promise((resolve) =>
    requestAnimationFrame(() => {
      const grid = document.querySelector('[role="grid"]');
      const row = grid?.querySelector('[role="row"]');
      let scroller = grid?.parentElement;
      while (scroller && scroller.scrollHeight <= scroller.clientHeight) scroller = scroller.parentElement;
      if (!grid || !row || !scroller) return resolve({ rowsLoaded: 0, rowsPassed: 0, atEnd: true });
      resolve({
        rowsLoaded: Number(grid.getAttribute("aria-rowcount") ?? 0),
        rowsPassed: Math.floor((scroller.scrollTop + scroller.clientHeight) / row.offsetHeight),
        atEnd: scroller.scrollTop + scroller.clientHeight >= scroller.scrollHeight - 1,
      });
    }),
  );
}

// Resolves once the page has been idle a few times in a row: its start-up work (more pages of the list,
// chunks, pictures) is then out of the way of what is measured next.
export function settle() {
  const idle = () => new Promise((resolve) => requestIdleCallback(resolve, { timeout: 2000 }));
  const frame = () => new Promise((resolve) => requestAnimationFrame(resolve));
  return [0, 1, 2].reduce((done) => done.then(frame).then(idle), Promise.resolve());
}
