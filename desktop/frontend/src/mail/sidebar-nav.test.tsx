import { act, fireEvent, screen, waitFor } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { readCommands } from "@/lib/commands";
import { SidebarNav } from "./sidebar-nav";
import { label, renderInApp } from "@/test/app";

async function renderNav() {
  const rendered = await renderInApp(<SidebarNav />, {
    mailboxes: [{ id: "1", name: "INBOX", total: 40, unseen: 3 }],
    labels: [
      label("s1", "Northwind", { query: "from:northwind", total: 12, unread: 2 }),
      label("l1", "Work", { total: 9, unread: 0 }),
    ],
  });
  await screen.findByRole("button", { name: /^Work/ });
  return rendered;
}

const current = () =>
  screen
    .queryAllByRole("button")
    .filter((b) => b.getAttribute("aria-current") === "page")
    .map((b) => b.textContent);

describe("sidebar navigation", () => {
  it("counts what is unread, and hides counts of zero", async () => {
    await renderNav();
    const names = screen.getAllByRole("button").map((b) => b.textContent);
    expect(names).toEqual([
      "Inbox3",
      "Northwind2",
      "Starred",
      "Reminders",
      "Scheduled",
      "Sent",
      "Archive",
      "Drafts",
      "Junk",
      "Trash",
      "Work",
    ]);
    expect(screen.getByRole("heading", { name: "Labels" })).toBeVisible();
  });

  it("highlights the current view only while the Mail tab is shown, and a click chooses a view", async () => {
    const { app } = await renderNav();
    expect(current()).toEqual(["Inbox3"]);
    fireEvent.click(screen.getByRole("button", { name: /^Work/ }));
    expect(app().mailView).toEqual({ kind: "label", id: "l1", name: "Work" });
    expect(current()).toEqual(["Work"]);
    act(() => app().setTab("calendar"));
    expect(current()).toEqual([]);
  });

  it("offers every entry as a Go to command that opens its view", async () => {
    const { app } = await renderNav();
    await waitFor(() => expect(readCommands().filter((c) => c.group === "Go to")).toHaveLength(11));
    const goTo = readCommands().filter((c) => c.group === "Go to");
    expect(goTo.map((c) => c.id)).toContain("go:search:is:starred");
    act(() => goTo.find((c) => c.id === "go:folder:Sent")!.run());
    expect(app().mailView).toEqual({ kind: "folder", name: "Sent" });
    expect(current()).toEqual(["Sent"]);
  });
});
