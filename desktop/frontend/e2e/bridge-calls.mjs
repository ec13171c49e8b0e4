// Counts the bridge calls of one action in serve mode, where each call is a request of its own. Shared by the
// browser tests and the bench.

// Every bridge call the page makes from now on, by operation name.
export function recordBridgeCalls(page) {
  const names = [];
  page.on("request", (request) => {
    const match = /\/bridge\/call\/([^/]+)$/.exec(new URL(request.url()).pathname);
    if (match) names.push(decodeURIComponent(match[1]));
  });
  return names;
}

// Until a whole second passes without a call, so calls that a change brings later are counted too.
export async function untilQuiet(page, names) {
  for (let seen = -1; seen !== names.length;) {
    seen = names.length;
    await page.waitForTimeout(1000);
  }
}

// The calls of one e on the selected conversation of an inbox on screen: the Move, and whatever the change the
// server then reports makes the page reload.
export async function callsOfDone(page, names) {
  await untilQuiet(page, names);
  const start = names.length;
  await page.keyboard.press("e");
  await page.getByRole("status").filter({ hasText: "Marked done" }).waitFor();
  // The change reaches the page after the Move; waiting for its reload keeps the count from ending early.
  for (let i = 0; i < 100 && !names.slice(start).includes("List"); i++) await page.waitForTimeout(100);
  await untilQuiet(page, names);
  return names.slice(start);
}
