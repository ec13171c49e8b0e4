import AxeBuilder from "@axe-core/playwright";
import { expect, type Page, test as base } from "@playwright/test";
import { deliverMail, startStack } from "./programs.mjs";
import { totp } from "./totp";

export { expect };

export interface DemoAccount {
  email: string;
  password: string;
  totp: string;
}

export interface Stack {
  appUrl: string;
  devUrl: string;
  accounts: DemoAccount[];
  adminToken: string;
  restartMail(): Promise<string>;
}

// Every test gets its own devserver and its own data folder, so sign-ins never leak between tests.
export const test = base.extend<{ stack: Stack }>({
  stack: async ({}, use) => {
    const stack = await startStack();
    await use(stack);
    await stack.stop();
  },
});

export function plainAccounts(stack: Stack) {
  const plain = stack.accounts.filter((a) => !a.totp);
  expect(plain.length, "zem-devserver --demo offers accounts without a second step").toBeGreaterThan(0);
  return plain;
}

export function codeAccount(stack: Stack) {
  const account = stack.accounts.find((a) => a.totp);
  expect(account, "zem-devserver --demo offers an account with a verification code").toBeTruthy();
  return account!;
}

export async function fillFirstStep(page: Page, user: string, password: string) {
  await page.getByLabel("Email or username").fill(user);
  await page.getByLabel("Password").fill(password);
  await page.getByRole("button", { name: "Sign in" }).click();
}

export async function signIn(page: Page, account: DemoAccount) {
  await fillFirstStep(page, account.email, account.password);
  if (account.totp) {
    await expect(page.getByRole("heading", { name: "Two-step verification" })).toBeVisible();
    await page.getByLabel("Verification code").fill(totp(account.totp));
    await page.getByRole("button", { name: "Verify" }).click();
  }
  await expect(page.getByRole("button", { name: "Account", exact: true })).toBeVisible();
}

export async function openAccountMenu(page: Page) {
  await page.getByRole("button", { name: "Account", exact: true }).click();
  await expect(page.getByRole("menu")).toBeVisible();
}

// `exclude`: selectors of parts the product does not write, such as a stranger's mail.
export async function seriousViolations(page: Page, exclude: string[] = []) {
  const builder = new AxeBuilder({ page });
  for (const selector of exclude) builder.exclude(selector);
  const results = await builder.analyze();
  return results.violations
    .filter((v) => v.impact === "serious" || v.impact === "critical")
    .map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(" ")).join(", ")}`);
}

// The first plain demo account, signed in with its inbox's rows shown.
export async function signedIn(page: Page, stack: Stack) {
  const [account] = plainAccounts(stack);
  await page.goto(stack.appUrl);
  await signIn(page, account);
  await expect(page.getByRole("row").first()).toBeVisible();
  return account;
}

export interface Mail {
  from?: string;
  subject: string;
  body_text?: string;
  body_html?: string;
}

// Delivers the messages in order into the signed-in account's inbox, then shows the inbox.
export async function inboxWith(page: Page, stack: Stack, mails: Mail[] = []) {
  const [account] = plainAccounts(stack);
  for (const mail of mails) await deliverMail(stack.devUrl, stack.adminToken, { to: account.email, ...mail });
  await page.goto(stack.appUrl);
  await signIn(page, account);
  await expect(page.getByRole("row").first()).toBeVisible();
  return account;
}

export function row(page: Page, subject: string) {
  return page.getByRole("row").filter({ hasText: subject });
}

export async function open(page: Page, subject: string) {
  await row(page, subject).first().click();
  await expect(page.getByRole("heading", { level: 2, name: subject })).toBeVisible();
}

// Records calls of one operation and answers them itself, so nothing leaves the test for the desktop.
export async function stubOperation(page: Page, name: string) {
  const calls: unknown[][] = [];
  await page.route(`**/bridge/call/${name}`, async (route) => {
    calls.push(route.request().postDataJSON() as unknown[]);
    await route.fulfill({ contentType: "application/json", body: JSON.stringify({ result: null }) });
  });
  return calls;
}
