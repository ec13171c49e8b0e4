import { act, fireEvent, render, screen, within } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { addDays, formatWhen, toInputValue } from "@/lib/format";
import { TimePickerDialog } from "./time-picker-dialog";

function setup() {
  const now = new Date();
  const presets = [
    { id: "later", title: "Later today", date: new Date(now.getTime() + 3 * 3600_000).toISOString() },
    { id: "tomorrow", title: "Tomorrow", date: addDays(now, 1).toISOString() },
  ];
  const events: string[] = [];
  const onOpenChange = vi.fn((open: boolean) => events.push(`open:${open}`));
  const onPick = vi.fn((time: Date) => events.push(`pick:${time.toISOString()}`));
  const view = render(
    <TimePickerDialog title="Remind me" open onOpenChange={onOpenChange} onPick={onPick} presets={presets} />,
  );
  return { presets, events, onPick, onOpenChange, view };
}

describe("TimePickerDialog", () => {
  it("lists the presets numbered from 1 with their times", async () => {
    const { presets } = setup();
    const dialog = await screen.findByRole("dialog", { name: "Remind me" });
    const rows = await within(dialog).findAllByRole("button", { name: /^[12](Later today|Tomorrow)/ });
    expect(rows.map((r) => r.textContent)).toEqual([
      `1Later today${formatWhen(presets[0].date)}`,
      `2Tomorrow${formatWhen(presets[1].date)}`,
    ]);
  });

  it("a digit key picks its preset, closing the dialog first; unknown numbers do nothing", async () => {
    const { presets, events } = setup();
    await screen.findByRole("button", { name: /^2Tomorrow/ });
    fireEvent.keyDown(window, { key: "3" });
    expect(events).toEqual([]);
    fireEvent.keyDown(window, { key: "2" });
    expect(events).toEqual(["open:false", `pick:${new Date(presets[1].date).toISOString()}`]);
  });

  it("digits typed in the date field do not pick presets", async () => {
    const { onPick } = setup();
    await screen.findByRole("button", { name: /^2Tomorrow/ });
    const field = screen.getByLabelText("Pick date & time");
    field.focus();
    fireEvent.keyDown(field, { key: "1" });
    expect(onPick).not.toHaveBeenCalled();
  });

  it("Set picks a later time and stays disabled for a time in the past", async () => {
    const { onPick } = setup();
    const field = await screen.findByLabelText("Pick date & time");
    const set = screen.getByRole("button", { name: "Set" });
    expect(set).toBeEnabled(); // starts at now plus one day

    const past = toInputValue(addDays(new Date(), -1), false);
    fireEvent.change(field, { target: { value: past } });
    expect(set).toBeDisabled();
    fireEvent.keyDown(field, { key: "Enter" });
    expect(onPick).not.toHaveBeenCalled();

    const future = addDays(new Date(), 3);
    fireEvent.change(field, { target: { value: toInputValue(future, false) } });
    expect(set).toBeEnabled();
    await act(async () => fireEvent.click(set));
    const picked = onPick.mock.calls[0][0] as Date;
    expect(toInputValue(picked, false)).toBe(toInputValue(future, false));
  });
});
