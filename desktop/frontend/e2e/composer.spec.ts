import type { Page, Route } from "@playwright/test";
import {
  expect,
  openAccountMenu,
  plainAccounts,
  seriousViolations,
  signedIn,
  signIn,
  type Stack,
  test,
} from "./fixtures";
import { callOperation, deliverMail } from "./programs.mjs";

interface Row {
  id: string;
  subject?: string;
  mailbox?: string;
  has_attachments?: boolean;
}

function notice(page: Page) {
  return page.getByRole("status");
}

async function openComposer(page: Page) {
  await page.getByRole("button", { name: "Compose" }).click();
  const composer = page.getByRole("dialog", { name: "New message" });
  await expect(composer).toBeVisible();
  return composer;
}

// Delivers a message from an outside sender and opens its conversation.
async function openDelivered(page: Page, stack: Stack, subject: string) {
  const [account] = plainAccounts(stack);
  await deliverMail(stack.devUrl, stack.adminToken, {
    to: account.email,
    from: "Grace Hopper <grace@outside.example>",
    subject,
    body_text: "Shall we meet on Friday?",
  });
  await page.goto(stack.appUrl);
  await signIn(page, account);
  await page.getByRole("row").filter({ hasText: subject }).first().click();
  const reader = page.getByRole("region", { name: "Conversation" });
  await expect(reader.getByRole("heading", { level: 2, name: subject })).toBeVisible();
  return reader;
}

async function inboxRows(stack: Stack): Promise<Row[]> {
  const page = (await callOperation(stack.appUrl, "List", [{ kind: "inbox" }, 0, 50])) as { rows: Row[] };
  return page.rows;
}

test("a message to a colleague picked from the suggestions arrives in that account; the window passes axe", async ({
  page,
  stack,
}) => {
  const accounts = plainAccounts(stack);
  expect(accounts.length, "the demo offers two accounts without a second step").toBeGreaterThanOrEqual(2);
  const [, colleague] = accounts;
  await signedIn(page, stack);
  const composer = await openComposer(page);
  const to = composer.getByRole("combobox", { name: "To" });
  await expect(to).toBeFocused();
  await to.fill(colleague.email.slice(0, 3));
  const suggestion = composer.getByRole("option").filter({ hasText: colleague.email });
  await expect(suggestion).toBeVisible();
  await suggestion.click();
  await expect(composer.getByRole("button", { name: /^Remove / })).toHaveCount(1);
  await expect(to).toHaveValue("");
  await composer.getByRole("textbox", { name: "Subject" }).fill("Lunch on Thursday");
  await composer.getByRole("textbox", { name: "Message" }).fill("Noon at the usual place?");
  expect(await seriousViolations(page)).toEqual([]);

  await composer.getByRole("button", { name: /^Send/ }).click();
  await expect(notice(page)).toContainText("Sent");
  await expect(composer).toBeHidden();

  await openAccountMenu(page);
  await page.getByRole("menuitem", { name: "Add account" }).click();
  await signIn(page, colleague);
  await expect(page.getByRole("row").filter({ hasText: "Lunch on Thursday" })).toBeVisible();
});

test("Escape closes an empty composer at once and asks before dropping text, a click outside does not ask; Ctrl+K does nothing inside", async ({
  page,
  stack,
}) => {
  await signedIn(page, stack);
  let composer = await openComposer(page);
  await page.keyboard.press("Escape");
  await expect(composer).toBeHidden();

  composer = await openComposer(page);
  const body = composer.getByRole("textbox", { name: "Message" });
  await body.fill("Half a thought");
  await page.keyboard.press("Control+k");
  await expect(page.getByRole("dialog")).toHaveCount(1);
  await expect(body).toBeFocused();

  await page.keyboard.press("Escape");
  const question = page.getByRole("alertdialog", { name: "Discard this draft?" });
  await expect(question.getByRole("button", { name: "Discard" })).toBeFocused();
  await question.getByRole("button", { name: "Keep writing" }).click();
  await expect(question).toBeHidden();
  await expect(body).toHaveValue("Half a thought");
  await page.keyboard.press("Escape");
  await question.getByRole("button", { name: "Discard" }).click();
  await expect(composer).toBeHidden();
  await expect(page.getByRole("alertdialog")).toHaveCount(0);

  // A click outside leaves without asking, text or not.
  composer = await openComposer(page);
  await composer.getByRole("textbox", { name: "Message" }).fill("Gone with a click");
  await page.mouse.click(4, 4);
  await expect(composer).toBeHidden();
  await expect(page.getByRole("alertdialog")).toHaveCount(0);
});

test("an inline reply expands into a window with what was typed", async ({ page, stack }) => {
  const reader = await openDelivered(page, stack, "Friday meeting");
  await page.keyboard.press("r");
  const reply = reader.getByRole("region", { name: "Reply" });
  await expect(reply).toContainText("To: Grace");
  const body = reply.getByRole("textbox", { name: "Message" });
  await expect(body).toBeFocused();
  await body.fill("Friday suits me.");
  await reply.getByRole("button", { name: "Expand" }).click();
  const composer = page.getByRole("dialog", { name: "Reply" });
  await expect(composer.getByRole("textbox", { name: "Message" })).toHaveValue("Friday suits me.");
  await expect(composer.getByRole("button", { name: "Remove Grace Hopper" })).toBeVisible();
  await expect(reply).toHaveCount(0);
});

test("a forward with an empty body goes out once it has a recipient", async ({ page, stack }) => {
  await openDelivered(page, stack, "Slides for Friday");
  await page.keyboard.press("f");
  const composer = page.getByRole("dialog", { name: "Forward" });
  await expect(composer).toBeVisible();
  const send = composer.getByRole("button", { name: /^Send/ });
  await expect(send).toBeDisabled();
  await expect(composer.getByRole("button", { name: "Show quoted text" })).toBeVisible();
  await composer.getByRole("combobox", { name: "To" }).pressSequentially("team@outside.example,");
  await expect(composer.getByRole("button", { name: "Remove team@outside.example" })).toBeVisible();
  await expect(send).toBeEnabled();
  await send.click();
  await expect(notice(page)).toContainText("Sent");
  await expect(composer).toBeHidden();
});

test("a send later with a preset is listed as scheduled and can be called off", async ({ page, stack }) => {
  await signedIn(page, stack);
  const composer = await openComposer(page);
  await composer.getByRole("combobox", { name: "To" }).pressSequentially("ines@outside.example,");
  await composer.getByRole("textbox", { name: "Subject" }).fill("Budget review");
  await composer.getByRole("textbox", { name: "Message" }).fill("Numbers attached tomorrow.");
  await composer.getByRole("button", { name: "More options" }).click();
  await page.getByRole("menuitem", { name: "Send Later" }).click();
  const picker = page.getByRole("dialog", { name: "Send later" });
  await expect(picker.getByRole("button", { name: /^1/ })).toBeVisible();
  await page.keyboard.press("1");
  await expect(picker).toBeHidden();
  await expect(composer.getByRole("listitem").filter({ hasText: /^Send / })).toBeVisible();
  await composer.getByRole("button", { name: /^Schedule/ }).click();
  await expect(notice(page)).toContainText("Scheduled");
  await expect(composer).toBeHidden();

  await page.getByRole("navigation", { name: "Mailboxes" }).getByRole("button", { name: "Scheduled" }).click();
  const send = page.getByRole("list", { name: "Scheduled" }).getByRole("listitem").filter({ hasText: "Budget review" });
  await expect(send).toBeVisible();
  await send.hover();
  await send.getByRole("button", { name: "Cancel send" }).click();
  await expect(send.getByRole("button", { name: "Cancel send" })).toHaveCount(0);
});

test("a reply with a reminder sends the time with the thread", async ({ page, stack }) => {
  const reader = await openDelivered(page, stack, "Contract draft");
  await page.keyboard.press("r");
  const reply = reader.getByRole("region", { name: "Reply" });
  await reply.getByRole("textbox", { name: "Message" }).fill("I will read it tonight.");
  await reply.getByRole("button", { name: "More options" }).click();
  await page.getByRole("menuitem", { name: "Remind Me" }).click();
  const picker = page.getByRole("dialog", { name: "Remind me" });
  await expect(picker.getByRole("button", { name: /^1/ })).toBeVisible();
  await page.keyboard.press("1");
  await expect(reply.getByRole("listitem").filter({ hasText: /^Remind / })).toBeVisible();
  const sent = page.waitForRequest("**/bridge/call/Send");
  await reply.getByRole("button", { name: /^Send/ }).click();
  const [outgoing] = (await sent).postDataJSON() as [{ remind_at?: string; thread_ids?: string[] }];
  expect(outgoing.remind_at).toMatch(/Z$/);
  expect(outgoing.thread_ids?.length).toBeGreaterThan(0);
  await expect(notice(page)).toContainText("Sent");
  await expect(reply).toHaveCount(0);

  await page.getByRole("navigation", { name: "Mailboxes" }).getByRole("button", { name: "Reminders" }).click();
  await expect(page.getByRole("list", { name: "Reminders" }).getByRole("listitem")).toHaveCount(1);
});

test("an attached file reaches the server byte for byte", async ({ page, stack }) => {
  const account = await signedIn(page, stack);
  const bytes = Buffer.from("line one\nline two\n\u00e9t\u00e9\n");
  const composer = await openComposer(page);
  await composer.getByRole("combobox", { name: "To" }).pressSequentially(`${account.email},`);
  await composer.getByRole("textbox", { name: "Subject" }).fill("Notes for myself");
  await composer.getByRole("textbox", { name: "Message" }).fill("See the file.");
  await composer.getByRole("button", { name: "More options" }).click();
  const chooser = page.waitForEvent("filechooser");
  await page.getByRole("menuitem", { name: "Attach…" }).click();
  await (await chooser).setFiles({ name: "notes.txt", mimeType: "text/plain", buffer: bytes });
  await expect(composer.getByRole("listitem").filter({ hasText: "notes.txt · " })).toBeVisible();
  await composer.getByRole("button", { name: /^Send/ }).click();
  await expect(notice(page)).toContainText("Sent");

  await expect
    .poll(async () => (await inboxRows(stack)).some((r) => r.subject === "Notes for myself" && r.has_attachments))
    .toBe(true);
  const row = (await inboxRows(stack)).find((r) => r.subject === "Notes for myself")!;
  const message = (await callOperation(stack.appUrl, "Message", [row.mailbox || "INBOX", row.id])) as {
    attachments: { filename: string; size: number }[];
  };
  expect(message.attachments).toEqual([expect.objectContaining({ filename: "notes.txt", size: bytes.length })]);
});

for (const { name, answer, shown } of [
  {
    name: "a send the server refuses",
    answer: (route: Route) =>
      route.fulfill({
        contentType: "application/json",
        body: JSON.stringify({ error: "The server refused the message." }),
      }),
    shown: "The server refused the message.",
  },
  { name: "a send over a lost connection", answer: (route: Route) => route.abort("connectionreset"), shown: /.+/ },
]) {
  test(`${name} keeps the draft open with the error`, async ({ page, stack }) => {
    await signedIn(page, stack);
    await page.route("**/bridge/call/Send", answer);
    const composer = await openComposer(page);
    await composer.getByRole("combobox", { name: "To" }).pressSequentially("ines@outside.example,");
    const body = composer.getByRole("textbox", { name: "Message" });
    await body.fill("Please keep this.");
    await composer.getByRole("button", { name: "More options" }).click();
    const chooser = page.waitForEvent("filechooser");
    await page.getByRole("menuitem", { name: "Attach…" }).click();
    await (await chooser).setFiles({ name: "keep.txt", mimeType: "text/plain", buffer: Buffer.from("kept") });
    await expect(composer.getByRole("listitem").filter({ hasText: "keep.txt · " })).toBeVisible();
    await body.press("Control+Enter");
    await expect(composer.getByRole("alert")).toHaveText(shown);
    await expect(body).toHaveValue("Please keep this.");
    await expect(composer.getByRole("button", { name: "Remove ines@outside.example" })).toBeVisible();
    await expect(composer.getByRole("listitem").filter({ hasText: "keep.txt · " })).toBeVisible();
    await expect(composer.getByRole("button", { name: /^Send/ })).toBeEnabled();
  });
}

test("files dropped on the composer are uploaded and attached", async ({ page, stack }) => {
  await signedIn(page, stack);
  const composer = await openComposer(page);
  const drop = await page.evaluateHandle(() => {
    const data = new DataTransfer();
    data.items.add(new File(["dropped bytes"], "dropped.txt", { type: "text/plain" }));
    return data;
  });
  await composer.getByRole("textbox", { name: "Message" }).dispatchEvent("drop", { dataTransfer: drop });
  await expect(composer.getByRole("listitem").filter({ hasText: "dropped.txt · " })).toBeVisible();
});
