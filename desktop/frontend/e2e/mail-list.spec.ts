import type { Locator, Page } from "@playwright/test";
import { expect, plainAccounts, seriousViolations, signIn, test, type Stack } from "./fixtures";
import { callsOfDone, recordBridgeCalls } from "./bridge-calls.mjs";
import { callOperation, deliverMail } from "./programs.mjs";

interface Row {
  id: string;
}

async function openInbox(page: Page, stack: Stack) {
  const [account] = plainAccounts(stack);
  await page.goto(stack.appUrl);
  await signIn(page, account);
  const grid = page.getByRole("grid", { name: "Conversations" });
  await expect(grid.getByRole("row").first()).toBeVisible();
  return { account, grid };
}

// The number of conversations a view holds, asked of the bridge page by page as the list does.
async function conversationsOf(stack: Stack, source: object = { kind: "inbox" }): Promise<number> {
  const rows: unknown[] = [];
  // Pages count only the view's own messages; the rows also carry their conversations' other messages.
  for (let offset = 0; ;) {
    const page = (await callOperation(stack.appUrl, "List", [source, offset, 50])) as {
      rows: unknown[] | null;
      own_count: number;
    };
    rows.push(...(page.rows ?? []));
    offset += page.own_count;
    if (page.own_count < 50) break;
  }
  return ((await callOperation(stack.appUrl, "Group", [rows])) as Row[]).length;
}

// Scrolls to the bottom until every conversation is loaded.
async function pageToEnd(page: Page, grid: Locator, total: number) {
  const scroller = grid.locator("..");
  await expect(async () => {
    await scroller.evaluate((el) => el.scrollTo(0, el.scrollHeight));
    await expect(grid).toHaveAttribute("aria-rowcount", String(total), { timeout: 1000 });
  }).toPass();
  await expect(page.getByText("Loading…")).toBeHidden();
  return scroller;
}

const selectedRow = (grid: Locator) => grid.locator('[role="row"][aria-selected="true"]');
const rowOf = (grid: Locator, id: string) => grid.locator(`[role="row"][data-conversation="${id}"]`);
const notice = (page: Page) => page.getByRole("status");

async function selectedId(grid: Locator): Promise<string> {
  const id = await selectedRow(grid).getAttribute("data-conversation");
  expect(id).toBeTruthy();
  return id!;
}

test("the inbox pages to its end and the keys move the selection, keeping it in view", async ({ page, stack }) => {
  const { grid } = await openInbox(page, stack);
  const total = await conversationsOf(stack);
  expect(total, "the demo inbox needs more than one page").toBeGreaterThan(50);
  // Fewer rows are in the page than in the list: the rest are not rendered.
  expect(await grid.getByRole("row").count()).toBeLessThan(total);

  const scroller = await pageToEnd(page, grid, total);
  await scroller.evaluate((el) => el.scrollTo(0, 0));
  const rows = grid.getByRole("row");
  await expect(rows.first()).toHaveAttribute("aria-selected", "true");
  await page.keyboard.press("j");
  await page.keyboard.press("ArrowDown");
  await expect(selectedRow(grid)).toHaveAttribute("aria-rowindex", "3");
  await page.keyboard.press("k");
  await expect(selectedRow(grid)).toHaveAttribute("aria-rowindex", "2");

  for (let i = 0; i < 40; i++) await page.keyboard.press("j");
  await expect(selectedRow(grid)).toHaveAttribute("aria-rowindex", "42");
  await expect(selectedRow(grid)).toBeInViewport({ ratio: 1 });
  for (let i = 0; i < 41; i++) await page.keyboard.press("k");
  await expect(selectedRow(grid)).toHaveAttribute("aria-rowindex", "1");
  await expect(selectedRow(grid)).toBeInViewport({ ratio: 1 });

  // Opening hides the list under the conversation; going back shows it with the same selection.
  const opened = await selectedId(grid);
  await page.keyboard.press("Enter");
  await expect(grid).toBeHidden();
  await page.keyboard.press("Escape");
  await expect(grid).toBeVisible();
  await expect(selectedRow(grid)).toHaveAttribute("data-conversation", opened);

  // A press selects without opening; a click opens.
  const third = rows.nth(2);
  await third.dispatchEvent("mousedown", { button: 0 });
  await expect(third).toHaveAttribute("aria-selected", "true");
  await expect(grid).toBeVisible();
  await third.click();
  await expect(grid).toBeHidden();
});

test("actions on the current conversation, with notices and undo", async ({ page, stack }) => {
  const { grid } = await openInbox(page, stack);

  // Done, undone by the key and by the notice's button.
  let id = await selectedId(grid);
  await page.keyboard.press("e");
  await expect(notice(page)).toContainText("Marked done");
  await expect(rowOf(grid, id)).toHaveCount(0);
  await page.keyboard.press("Control+z");
  await expect(rowOf(grid, id)).toHaveCount(1);

  // The selection moved on when the row went; the undo brought the row back, not the selection.
  await expect(selectedRow(grid)).toHaveAttribute("aria-rowindex", "2");
  await page.keyboard.press("k");
  await expect(selectedRow(grid)).toHaveAttribute("data-conversation", id);
  await page.keyboard.press("e");
  await expect(rowOf(grid, id)).toHaveCount(0);
  await notice(page).getByRole("button", { name: /Undo/ }).click();
  await expect(rowOf(grid, id)).toHaveCount(1);

  // Trash hands the selection to the next row; it is on the second since the done above.
  await expect(selectedRow(grid)).toHaveAttribute("aria-rowindex", "2");
  id = await selectedId(grid);
  const next = await grid.locator(`[role="row"][aria-rowindex="3"]`).getAttribute("data-conversation");
  await page.keyboard.press("#");
  await expect(notice(page)).toContainText("Moved to Trash");
  await expect(rowOf(grid, id)).toHaveCount(0);
  await expect(selectedRow(grid)).toHaveAttribute("data-conversation", next!);

  // A reminder from the picker's first preset takes the conversation out without undo.
  id = await selectedId(grid);
  await page.keyboard.press("h");
  // The digits pick presets once the presets are on screen.
  await expect(page.getByRole("dialog", { name: "Remind me" }).getByRole("button", { name: /^1/ })).toBeVisible();
  await page.keyboard.press("1");
  await expect(notice(page)).toContainText("Reminder set for");
  await expect(notice(page).getByRole("button", { name: /Undo/ })).toHaveCount(0);
  await expect(rowOf(grid, id)).toHaveCount(0);

  // Flags toggle on the row at once.
  const row = selectedRow(grid);
  const unread = (await row.getByText("Unread", { exact: true }).count()) > 0;
  await page.keyboard.press("u");
  await expect(row.getByText("Unread", { exact: true })).toHaveCount(unread ? 0 : 1);
  await page.keyboard.press("u");
  await expect(row.getByText("Unread", { exact: true })).toHaveCount(unread ? 1 : 0);
  const starred = (await row.getByText("Starred", { exact: true }).count()) > 0;
  await page.keyboard.press("s");
  await expect(row.getByText("Starred", { exact: true })).toHaveCount(starred ? 0 : 1);

  // Labels: the filter narrows to one entry, Enter toggles it, Ctrl+Enter saves.
  id = await selectedId(grid);
  const hadFamily = (await rowOf(grid, id).getByText("family", { exact: true }).count()) > 0;
  await page.keyboard.press("l");
  const dialog = page.getByRole("dialog", { name: "Labels" });
  await expect(dialog.getByRole("textbox", { name: "Filter labels" })).toBeFocused();
  await page.keyboard.type("fami");
  await page.keyboard.press("Enter");
  await expect(dialog.getByRole("button", { name: /Family/ })).toHaveAttribute("aria-pressed", String(!hadFamily));
  await page.keyboard.press("Control+Enter");
  await expect(dialog).toBeHidden();
  await expect(rowOf(grid, id).getByText("family", { exact: true })).toHaveCount(hadFamily ? 0 : 1);
});

test("one e costs the Move and one round of what the change it brings reloads", async ({ page, stack }) => {
  const names = recordBridgeCalls(page);
  const { grid } = await openInbox(page, stack);
  const id = await selectedId(grid);
  const calls = await callsOfDone(page, names);
  await expect(rowOf(grid, id)).toHaveCount(0);
  const count = (name: string) => calls.filter((c) => c === name).length;
  // The server reports the move for the inbox and for the archive; the page reloads once for both.
  expect({ Move: count("Move"), List: count("List"), Meta: count("Meta") }, calls.join(", ")).toEqual({
    Move: 1,
    List: 1,
    Meta: 1,
  });
  expect(calls.length, calls.join(", ")).toBeLessThanOrEqual(5);
});

test("the split tabs, mark all done, and a folder whose e moves back to the inbox", async ({ page, stack }) => {
  const { grid } = await openInbox(page, stack);
  const tabs = page.getByRole("tablist", { name: "Inbox and splits" });
  const nav = page.getByRole("navigation", { name: "Mailboxes" });
  await expect(tabs.getByRole("tab", { name: /^Inbox/ })).toHaveAttribute("aria-selected", "true");
  await tabs.getByRole("tab", { name: /^Northwind/ }).click();
  await expect(tabs.getByRole("tab", { name: /^Northwind/ })).toHaveAttribute("aria-selected", "true");
  await expect(nav.getByRole("button", { name: /^Northwind/ })).toHaveAttribute("aria-current", "page");
  const meta = (await callOperation(stack.appUrl, "Meta")) as { labels: { id: string; name: string }[] };
  const northwind = meta.labels.find((l) => l.name === "Northwind")!;
  const inSplit = await conversationsOf(stack, { kind: "label", id: northwind.id, name: northwind.name });
  await expect(grid).toHaveAttribute("aria-rowcount", String(inSplit));
  await tabs.getByRole("tab", { name: /^Inbox/ }).click();
  await expect(nav.getByRole("button", { name: /^Inbox/ })).toHaveAttribute("aria-current", "page");

  // Mark all done takes what is loaded, so load it all first.
  const total = await conversationsOf(stack);
  await pageToEnd(page, grid, total);
  await page.getByRole("button", { name: "Mark all done" }).click();
  const confirm = page.getByRole("dialog", { name: "Mark everything here done?" });
  await expect(confirm).toContainText(`${total} conversations move to Archive and stay searchable.`);
  await expect(confirm.getByRole("button", { name: `Mark ${total} done` })).toBeFocused();
  await page.keyboard.press("Enter");
  await expect(notice(page)).toContainText(`Marked ${total} done`);
  await expect(page.getByText("You’re all done")).toBeVisible();
  await expect(page.getByRole("button", { name: "Mark all done" })).toBeDisabled();

  await nav.getByRole("button", { name: "Sent" }).click();
  await expect(page.getByRole("heading", { level: 1, name: "Sent" })).toBeVisible();
  await expect(page.getByRole("button", { name: "Mark all done" })).toHaveCount(0);
  await expect(grid.getByRole("row").first()).toBeVisible();
  const id = await selectedId(grid);
  await page.keyboard.press("e");
  await expect(notice(page)).toContainText("Moved to Inbox");
  await expect(rowOf(grid, id)).toHaveCount(0);
  await page.keyboard.press("Control+z");
  await expect(rowOf(grid, id)).toHaveCount(1);
});

test("reminders and scheduled sends list what waits and can be called off", async ({ page, stack }) => {
  const { grid } = await openInbox(page, stack);
  await page.keyboard.press("h");
  await expect(page.getByRole("dialog", { name: "Remind me" }).getByRole("button", { name: /^1/ })).toBeVisible();
  await page.keyboard.press("1");
  await expect(notice(page)).toContainText("Reminder set for");
  await expect(grid).toBeVisible();

  const nav = page.getByRole("navigation", { name: "Mailboxes" });
  await nav.getByRole("button", { name: "Reminders" }).click();
  const reminders = page.getByRole("list", { name: "Reminders" });
  await expect(reminders.getByRole("listitem")).toHaveCount(1);
  await reminders.getByRole("listitem").hover();
  await reminders.getByRole("button", { name: "Cancel reminder" }).click();
  await expect(page.getByText("No reminders")).toBeVisible();

  await nav.getByRole("button", { name: "Scheduled" }).click();
  await expect(page.getByText("Nothing scheduled")).toBeVisible();
  const sendAt = new Date(Date.now() + 2 * 86400_000).toISOString();
  await callOperation(stack.appUrl, "Send", [
    {
      draft: {
        to: [{ name: "Ines Duarte", email: "ines@zem.example" }],
        cc: [],
        bcc: [],
        subject: "Quarterly numbers",
        body: "Attached soon.",
        quoted: "",
        in_reply_to: "",
      },
      send_at: sendAt,
    },
  ]);
  await nav.getByRole("button", { name: "Reminders" }).click();
  await nav.getByRole("button", { name: "Scheduled" }).click();
  const scheduled = page.getByRole("list", { name: "Scheduled" });
  const send = scheduled.getByRole("listitem").filter({ hasText: "Quarterly numbers" });
  await expect(send).toBeVisible();
  await send.hover();
  await send.getByRole("button", { name: "Cancel send" }).click();
  // A called-off send stays listed, no longer offering to be called off.
  await expect(send.getByRole("button", { name: "Cancel send" })).toHaveCount(0);
  await expect(send).toBeVisible();
});

test("a message delivered while the inbox is open shows without a reload; the inbox passes axe", async ({
  page,
  stack,
}) => {
  const { account, grid } = await openInbox(page, stack);
  expect(await seriousViolations(page)).toEqual([]);
  await deliverMail(stack.devUrl, stack.adminToken, {
    to: account.email,
    from: "Lena Fox <lena@outside.example>",
    subject: "Fresh off the press",
    body_text: "Hello there.",
  });
  const fresh = grid.getByRole("row").filter({ hasText: "Fresh off the press" });
  await expect(fresh).toBeVisible();
  await expect(fresh.getByText("Unread", { exact: true })).toHaveCount(1);
});

test("a folder whose list fails to load says so alone and loads on Try again", async ({ page, stack }) => {
  const { grid } = await openInbox(page, stack);
  const unreachable = "Can’t reach the mail server. Check your connection.";
  let failing = true;
  await page.route("**/bridge/call/List", (route) =>
    failing && (route.request().postData() ?? "").includes("Sent")
      ? route.fulfill({ status: 200, contentType: "application/json", body: JSON.stringify({ error: unreachable }) })
      : route.continue(),
  );
  await page.getByRole("navigation", { name: "Mailboxes" }).getByRole("button", { name: "Sent" }).click();
  await expect(page.getByRole("heading", { level: 1, name: "Sent" })).toBeVisible();
  const failure = page.getByRole("alert").filter({ hasText: unreachable });
  await expect(failure).toBeVisible();
  // Not read as an empty folder.
  await expect(page.getByText(/Nothing in Sent/)).toHaveCount(0);
  await expect(grid).toHaveCount(0);

  failing = false;
  await page.getByRole("button", { name: "Try again" }).click();
  await expect(grid.getByRole("row").first()).toBeVisible();
  await expect(failure).toHaveCount(0);
  await expect(page.getByRole("button", { name: "Try again" })).toHaveCount(0);
});
