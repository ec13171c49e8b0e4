import { fireEvent, screen, waitFor, within } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { LabelsDialog } from "./labels-dialog";
import { label, renderInApp } from "@/test/app";

const LABELS = [
  label("l-work", "Work", { color: "blue" }),
  label("l-home", "Home"),
  label("s-news", "Newsletters", { query: "from:news" }),
];

async function open(ops: Record<string, (...args: unknown[]) => unknown> = {}, labels = LABELS) {
  const onSaved = vi.fn();
  const onClose = vi.fn();
  const rendered = await renderInApp(
    <LabelsDialog open messageIds={["m1", "m2"]} labelIds={["l-home"]} onSaved={onSaved} onClose={onClose} />,
    { labels, ops: { ApplyLabels: () => null, ...ops } },
  );
  const dialog = await screen.findByRole("dialog", { name: "Labels" });
  const filter = within(dialog).getByRole("textbox", { name: "Filter labels" });
  return { ...rendered, dialog, filter, onSaved, onClose };
}

const entry = (dialog: HTMLElement, name: RegExp) => within(dialog).getByRole("button", { name });
const names = (dialog: HTMLElement) =>
  within(within(dialog).getByRole("list", { name: "Labels" }))
    .queryAllByRole("button")
    .map((b) => b.textContent);

describe("LabelsDialog", () => {
  it("starts with the filter focused, plain labels before splits, and the current labels chosen", async () => {
    const { dialog, filter } = await open();
    await waitFor(() => expect(names(dialog)).toEqual(["Home", "Work", "Newsletterssplit"]));
    expect(filter).toHaveFocus();
    expect(entry(dialog, /Home/)).toHaveAttribute("aria-pressed", "true");
    expect(entry(dialog, /Work/)).toHaveAttribute("aria-pressed", "false");
    expect(within(dialog).getByRole("button", { name: "Save" })).toBeDisabled();
  });

  it("Enter toggles the one entry left by the filter and nothing while several are shown", async () => {
    const { dialog, filter } = await open();
    await waitFor(() => expect(names(dialog)).toHaveLength(3));
    fireEvent.change(filter, { target: { value: "o" } });
    fireEvent.keyDown(filter, { key: "Enter" });
    expect(entry(dialog, /Home/)).toHaveAttribute("aria-pressed", "true");
    expect(entry(dialog, /Work/)).toHaveAttribute("aria-pressed", "false");

    fireEvent.change(filter, { target: { value: "  WOR " } });
    expect(names(dialog)).toEqual(["Work"]);
    fireEvent.keyDown(filter, { key: "Enter" });
    expect(entry(dialog, /Work/)).toHaveAttribute("aria-pressed", "true");
  });

  it("Ctrl+Enter saves only a changed choice, sending what was added and removed, then refreshes and closes", async () => {
    const { dialog, filter, fake, onSaved, onClose } = await open();
    await waitFor(() => expect(names(dialog)).toHaveLength(3));
    fireEvent.keyDown(filter, { key: "Enter", ctrlKey: true });
    expect(fake.callsOf("ApplyLabels")).toEqual([]);

    fireEvent.click(entry(dialog, /Home/));
    fireEvent.click(entry(dialog, /Newsletter/));
    const metaCalls = fake.callsOf("Meta").length;
    fireEvent.keyDown(filter, { key: "Enter", metaKey: true });
    await waitFor(() => expect(onClose).toHaveBeenCalled());
    expect(fake.callsOf("ApplyLabels").map((c) => c.args)).toEqual([[["m1", "m2"], ["s-news"], ["l-home"]]]);
    expect(onSaved).toHaveBeenCalledTimes(1);
    expect(fake.callsOf("Meta").length).toBe(metaCalls + 1);
  });

  it("a refused save shows a notice and keeps the dialog open for another try", async () => {
    const { dialog, onSaved, onClose } = await open({
      ApplyLabels: () => {
        throw new Error("Labels are read-only here.");
      },
    });
    await waitFor(() => expect(names(dialog)).toHaveLength(3));
    fireEvent.click(entry(dialog, /Work/));
    fireEvent.click(within(dialog).getByRole("button", { name: "Save" }));
    expect(await screen.findByText("Labels are read-only here.")).toBeVisible();
    expect(onSaved).not.toHaveBeenCalled();
    expect(onClose).not.toHaveBeenCalled();
    expect(within(dialog).getByRole("button", { name: "Save" })).toBeEnabled();
  });

  it("says where labels are made when there are none", async () => {
    const { dialog } = await open({}, []);
    expect(within(dialog).getByText("No labels yet. Make them on the web, in Settings → Labels.")).toBeVisible();
  });
});
