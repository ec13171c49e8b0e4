import type { Page } from "@playwright/test";
import { expect, seriousViolations, signedIn, test } from "./fixtures";

// Waits for dialogs and menus to finish fading in, so colours are measured as they settle; spinners and
// placeholders turn for ever and are left out.
async function settled(page: Page) {
  await page.waitForFunction(() =>
    document.getAnimations().every((a) => a.playState !== "running" || a.effect?.getTiming().iterations === Infinity),
  );
}

async function checked(page: Page, screen: string, found: Record<string, string[]>) {
  await settled(page);
  const violations = await seriousViolations(page);
  if (violations.length > 0) found[screen] = violations;
}

// Every screen in the dark theme, with none of axe's serious or critical findings; all screens are gathered
// first, so one failure lists them all.
test("every screen in the dark theme passes axe", async ({ page, stack }) => {
  test.setTimeout(420_000);
  await page.emulateMedia({ colorScheme: "dark" });
  const found: Record<string, string[]> = {};

  await page.goto(stack.appUrl);
  await expect(page.getByRole("button", { name: "Sign in" })).toBeVisible();
  await expect(page.locator("html")).toHaveClass(/dark/);
  await checked(page, "sign-in", found);

  await signedIn(page, stack);
  await checked(page, "inbox", found);

  await page.getByRole("button", { name: "Account", exact: true }).click();
  await expect(page.getByRole("menu")).toBeVisible();
  await checked(page, "account menu", found);
  await page.getByRole("menuitem", { name: "Accounts…" }).click();
  await expect(page.getByRole("dialog", { name: "Accounts" })).toBeVisible();
  await checked(page, "accounts dialog", found);
  await page.keyboard.press("Escape");
  await expect(page.getByRole("dialog")).toHaveCount(0);

  await page.keyboard.press("Enter");
  await expect(page.getByRole("button", { name: "Back" })).toBeVisible();
  await checked(page, "reader", found);
  await page.keyboard.press("l");
  await expect(page.getByRole("dialog")).toBeVisible();
  await checked(page, "labels dialog", found);
  await page.keyboard.press("Escape");
  await expect(page.getByRole("dialog")).toHaveCount(0);
  await page.keyboard.press("h");
  await expect(page.getByRole("dialog", { name: "Remind me" })).toBeVisible();
  await checked(page, "time picker", found);
  await page.keyboard.press("Escape");
  await expect(page.getByRole("dialog")).toHaveCount(0);
  await page.keyboard.press("r");
  await expect(page.getByRole("button", { name: /^Send/ }).first()).toBeVisible();
  await checked(page, "inline reply", found);
  await page.keyboard.press("Escape");
  await page.keyboard.press("Escape");

  await page.keyboard.press("c");
  await expect(page.getByRole("dialog", { name: "New message" })).toBeVisible();
  await checked(page, "composer", found);
  await page.keyboard.press("Escape");
  await expect(page.getByRole("dialog")).toHaveCount(0);

  await page.keyboard.press("Control+k");
  await expect(page.getByRole("dialog", { name: "Command palette" })).toBeVisible();
  await page.keyboard.type("re");
  await checked(page, "palette", found);
  await page.keyboard.press("Escape");
  await expect(page.getByRole("dialog")).toHaveCount(0);

  await page.keyboard.press("?");
  await expect(page.getByRole("dialog", { name: "Keyboard shortcuts" })).toBeVisible();
  await checked(page, "shortcut sheet", found);
  await page.keyboard.press("Escape");
  await expect(page.getByRole("dialog")).toHaveCount(0);

  await page.keyboard.press("/");
  await expect(page.getByRole("textbox", { name: "Search mail" })).toBeFocused();
  await checked(page, "search", found);
  await page.keyboard.type("the");
  await page.keyboard.press("Enter");
  await expect(page.getByText(/Results for/)).toBeVisible();
  await checked(page, "search results", found);

  await page.keyboard.press("Control+2");
  const calendar = page.getByRole("region", { name: "Calendar" });
  await expect(calendar.getByRole("button", { name: /Team stand-up/ }).first()).toBeVisible();
  await checked(page, "calendar", found);
  await calendar
    .getByRole("button", { name: /Design review/ })
    .first()
    .click();
  await expect(page.getByRole("dialog")).toBeVisible();
  await checked(page, "event details", found);
  await page.keyboard.press("Escape");
  await expect(page.getByRole("dialog")).toHaveCount(0);
  await page.keyboard.press("n");
  await expect(page.getByRole("dialog", { name: "New event" })).toBeVisible();
  await checked(page, "event editor", found);

  expect(found).toEqual({});
});
