import { readFile } from "node:fs/promises";
import type { Request } from "@playwright/test";
import { expect, inboxWith, open, row, seriousViolations, type Stack, stubOperation, test } from "./fixtures";
import { callOperation } from "./programs.mjs";

interface Row {
  id: string;
  subject?: string;
  mailbox?: string;
  has_attachments?: boolean;
}

async function inboxRows(stack: Stack): Promise<Row[]> {
  const page = (await callOperation(stack.appUrl, "List", [{ kind: "inbox" }, 0, 50])) as { rows: Row[] };
  return page.rows;
}

test("a conversation opens its unread messages and the latest, folds quoted text, and passes axe", async ({
  page,
  stack,
}) => {
  const from = "Grace Hopper <grace@outside.example>";
  const account = await inboxWith(page, stack, [
    // Longer than a list snippet, so its last line shows only when the message is unfolded.
    {
      from,
      subject: "Quarterly plan",
      body_text: `First thoughts on the plan. ${"The numbers need another pass. ".repeat(6)}\n\nSigned, the first message.`,
    },
    { from, subject: "Re: Quarterly plan", body_text: "A second look at the numbers." },
    {
      from,
      subject: "Re: Quarterly plan",
      body_text: "Friday works for me.\n\nOn Monday, you wrote:\n> Shall we meet on Friday?\n> Bring the slides.\n",
    },
  ]);
  const first = (await inboxRows(stack)).find((r) => r.subject === "Quarterly plan");
  expect(first, "the first message is listed").toBeTruthy();
  await callOperation(stack.appUrl, "SetFlags", [[first!.id], ["\\Seen"], []]);
  await page.reload();
  await expect(page.getByRole("button", { name: "Account", exact: true })).toContainText(account.email);
  await expect(row(page, "Quarterly plan")).toBeVisible();

  await open(page, "Quarterly plan");
  const reader = page.getByRole("region", { name: "Conversation" });
  await expect(reader.getByText("Friday works for me.")).toBeVisible();
  await expect(reader.getByText("A second look at the numbers.")).toBeVisible();
  await expect(reader.getByText("Signed, the first message.")).toHaveCount(0);
  const entries = reader.getByRole("article");
  await expect(entries).toHaveCount(3);
  await expect(entries.nth(0).getByRole("button", { expanded: false })).toBeVisible();

  await expect(reader.getByText("Shall we meet on Friday?")).toHaveCount(0);
  await reader.getByRole("button", { name: "Show quoted text" }).click();
  await expect(reader.getByText(/Shall we meet on Friday\?/)).toBeVisible();
  await reader.getByRole("button", { name: "Hide quoted text" }).click();
  await expect(reader.getByText(/Shall we meet on Friday\?/)).toHaveCount(0);

  await entries.nth(0).getByRole("button", { expanded: false }).click();
  await expect(reader.getByText(/Signed, the first message\./)).toBeVisible();

  expect(await seriousViolations(page)).toEqual([]);

  await page.keyboard.press("Escape");
  await expect(reader).toHaveCount(0);
  await expect(row(page, "Quarterly plan")).toBeVisible();
});

test("an HTML message runs no script, submits no form and follows no javascript link", async ({ page, stack }) => {
  const html = [
    "<p>Hello from HTML</p>",
    "<script>document.body.setAttribute('data-ran', 'yes'); parent.document.title = 'script ran';</script>",
    '<img src="data:," onerror="parent.document.title = \'handler ran\'">',
    '<form action="https://forms.example.net/submit" method="get" target="_top">',
    '<input name="q" value="1"><button type="submit">Send the form</button></form>',
    "<p><a href=\"javascript:parent.document.title = 'link ran'\">Script link</a></p>",
    '<p><a href="https://www.example.org/page">Web link</a></p>',
    "<p>End of mail</p>",
  ].join("");
  await inboxWith(page, stack, [{ subject: "Rich newsletter", body_html: html, body_text: "The text twin." }]);
  const openUrl = await stubOperation(page, "OpenURL");
  const outside: Request[] = [];
  page.on("request", (r) => {
    if (r.url().includes("forms.example.net")) outside.push(r);
  });
  const title = await page.title();

  await open(page, "Rich newsletter");
  const mail = page.frameLocator('iframe[title="Message"]');
  await expect(mail.getByText("End of mail")).toBeVisible();
  await expect(page.getByRole("region", { name: "Conversation" }).getByText("The text twin.")).toHaveCount(0);
  await expect(mail.locator("body")).not.toHaveAttribute("data-ran", "yes");

  await mail.getByRole("button", { name: "Send the form" }).click();
  await mail.getByRole("link", { name: "Script link" }).click();
  await mail.getByRole("link", { name: "Web link" }).click();
  // The clicks are handled in order, so once the web link's call is here the others have had their turn.
  await expect.poll(() => openUrl.length).toBe(1);
  expect(openUrl).toEqual([["https://www.example.org/page"]]);
  expect(outside).toEqual([]);
  expect(await page.title()).toBe(title);
  await expect(mail.getByText("Hello from HTML")).toBeVisible();
  await expect(page.getByRole("heading", { level: 2, name: "Rich newsletter" })).toBeVisible();
});

test("an attachment opens and saves as a download, and the sender's card shows beside", async ({ page, stack }) => {
  await inboxWith(page, stack);
  let found: { row: Row; message: { from?: string; attachments: { filename: string; size: number }[] } } | undefined;
  for (const r of (await inboxRows(stack)).filter((r) => r.has_attachments)) {
    const message = await callOperation(stack.appUrl, "Message", [r.mailbox || "INBOX", r.id]);
    if (message.attachments?.some((a: { filename: string }) => a.filename === "agenda.txt")) {
      found = { row: r, message };
      break;
    }
  }
  expect(found, "the demo inbox holds a message with agenda.txt").toBeTruthy();
  const openAttachment = await stubOperation(page, "OpenAttachment");

  await open(page, found!.row.subject!);
  const reader = page.getByRole("region", { name: "Conversation" });
  // The attachment came with the thread's first message, which may be folded under later replies. Each
  // unfolded head leaves the folded ones, so the first of them is taken each time (a list taken once goes stale).
  const folded = reader.getByRole("article").getByRole("button", { expanded: false });
  for (let left = 10; left > 0 && (await folded.count()) > 0; left--) await folded.first().click();
  await expect(folded).toHaveCount(0);
  const card = reader.getByRole("button", { name: /agenda\.txt/ });
  await card.click();
  await expect.poll(() => openAttachment.length).toBe(1);
  expect(openAttachment[0]).toEqual([found!.row.mailbox || "INBOX", found!.row.id, expect.any(Number), "agenda.txt"]);

  const download = page.waitForEvent("download");
  await card.hover();
  await reader.getByRole("button", { name: "Save…" }).click();
  const file = await download;
  expect(file.suggestedFilename()).toBe("agenda.txt");
  expect(await readFile((await file.path())!, "utf8")).toBe("Agenda\n1. Roadmap\n2. Budget\n3. Hiring\n");
  await expect(page.getByRole("status")).toContainText("Saved agenda.txt");

  const contact = page.getByRole("complementary", { name: "Contact" });
  await expect(contact).toBeVisible();
  const sender = /^(.*?)\s*</.exec(found!.message.from ?? "")?.[1]?.replace(/"/g, "") ?? "";
  await expect(contact.getByRole("heading", { level: 3, name: sender })).toBeVisible();
  await expect(contact.getByRole("button", { name: "Send email" })).toBeVisible();
});

test("j and k move between conversations; done from the reader moves on and undo brings it back", async ({
  page,
  stack,
}) => {
  await inboxWith(page, stack, [
    { subject: "Alpha note", body_text: "alpha" },
    { subject: "Beta note", body_text: "beta" },
    { subject: "Gamma note", body_text: "gamma" },
  ]);
  await open(page, "Beta note");
  const heading = page.getByRole("region", { name: "Conversation" }).getByRole("heading", { level: 2 });
  await page.keyboard.press("j");
  await expect(heading).not.toHaveText("Beta note");
  const next = await heading.textContent();
  await page.keyboard.press("k");
  await expect(heading).toHaveText("Beta note");

  await page.keyboard.press("e");
  await expect(page.getByRole("status")).toContainText("Marked done");
  await expect(heading).toHaveText(next!);
  await page.getByRole("status").getByRole("button", { name: /^Undo/ }).click();
  await page.keyboard.press("Escape");
  await expect(row(page, "Beta note")).toBeVisible();
});
