import { act, fireEvent, screen, waitFor, within } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { useShortcuts } from "@/hooks/use-shortcuts";
import type { Message, Outgoing } from "@/lib/bridge/types";
import { emptyDraft } from "@/lib/compose/types";
import { renderInApp } from "@/test/app";
import type { ComposePreset } from "@/state/types";
import { ComposerWindow } from "./composer-window";

const ANN = { name: "Ann Lee", email: "ann@example.com" };
const ORIGINAL = { id: "m1", subject: "Plan" } as unknown as Message;

function Palette({ onOpen }: { onOpen: () => void }) {
  useShortcuts({ "mod+k": onOpen });
  return null;
}

async function openComposer(preset: ComposePreset = {}, ops = {}) {
  const palette = vi.fn();
  const app = await renderInApp(
    <>
      <Palette onOpen={palette} />
      <ComposerWindow />
    </>,
    { ops: { Contacts: () => [], ...ops } },
  );
  act(() => app.app().compose(preset));
  const dialog = await screen.findByRole("dialog");
  return { ...app, dialog, palette };
}

const draft = (members: Partial<ComposePreset["draft"]> = {}) => ({ ...emptyDraft(), ...members });

describe("the composer window", () => {
  it.each([
    { mode: undefined, title: "New message" },
    { mode: "reply" as const, title: "Reply" },
    { mode: "replyAll" as const, title: "Reply All" },
    { mode: "forward" as const, title: "Forward" },
  ])("is titled $title", async ({ mode, title }) => {
    await openComposer({ mode, original: mode ? ORIGINAL : undefined });
    expect(screen.getByRole("dialog", { name: title })).toBeInTheDocument();
  });

  it("focuses To when it is empty, else the body; Cc and Bcc show when the draft has copies", async () => {
    await openComposer();
    await waitFor(() => expect(screen.getByRole("combobox", { name: "To" })).toHaveFocus());
    expect(screen.queryByRole("combobox", { name: "Cc" })).toBeNull();
  });

  it("starts in the body with Cc shown for a reply to several", async () => {
    await openComposer({ draft: draft({ to: [ANN], cc: [{ name: "", email: "bob@example.com" }] }) });
    await waitFor(() => expect(screen.getByRole("textbox", { name: "Message" })).toHaveFocus());
    expect(screen.getByRole("combobox", { name: "Cc" })).toBeInTheDocument();
    fireEvent.click(screen.getByRole("button", { name: "Cc and Bcc" }));
    expect(screen.queryByRole("combobox", { name: "Bcc" })).toBeNull();
  });

  it("Escape closes an empty composer at once", async () => {
    const { app, dialog } = await openComposer({ draft: draft({ to: [ANN] }) });
    fireEvent.keyDown(within(dialog).getByRole("textbox", { name: "Message" }), { key: "Escape" });
    await waitFor(() => expect(app().composing).toBeNull());
  });

  it("Escape with text asks first; keep writing goes back, discard closes", async () => {
    const { app, dialog } = await openComposer({ draft: draft({ to: [ANN], body: "half a thought" }) });
    const body = within(dialog).getByRole("textbox", { name: "Message" });
    fireEvent.keyDown(body, { key: "Escape" });
    const question = await screen.findByRole("alertdialog", { name: "Discard this draft?" });
    await waitFor(() => expect(within(question).getByRole("button", { name: "Discard" })).toHaveFocus());
    fireEvent.click(within(question).getByRole("button", { name: "Keep writing" }));
    await waitFor(() => expect(screen.queryByRole("alertdialog")).toBeNull());
    expect(app().composing).not.toBeNull();
    fireEvent.click(within(dialog).getByRole("button", { name: "Close" }));
    fireEvent.click(await screen.findByRole("button", { name: "Discard" }));
    await waitFor(() => expect(app().composing).toBeNull());
  });

  it("Ctrl+K inside it does not reach the page", async () => {
    const { dialog, palette } = await openComposer();
    fireEvent.keyDown(within(dialog).getByRole("textbox", { name: "Message" }), { key: "k", ctrlKey: true });
    expect(palette).not.toHaveBeenCalled();
    expect(screen.getByRole("dialog")).toBeInTheDocument();
  });

  it("sends with Ctrl+Enter, shows the answer and closes", async () => {
    const sent: Outgoing[] = [];
    const { app, dialog } = await openComposer(
      { draft: draft({ to: [ANN], subject: "Hi" }) },
      { Send: (out: unknown) => (sent.push(out as Outgoing), "Sent") },
    );
    const send = within(dialog).getByRole("button", { name: /Send/ });
    expect(send).toBeDisabled();
    const body = within(dialog).getByRole("textbox", { name: "Message" });
    fireEvent.change(body, { target: { value: "Hello Ann" } });
    expect(send).toBeEnabled();
    fireEvent.keyDown(body, { key: "Enter", ctrlKey: true });
    await waitFor(() => expect(app().composing).toBeNull());
    expect(sent).toEqual([
      {
        draft: draft({ to: [ANN], subject: "Hi", body: "Hello Ann" }),
        attachments: [],
        thread_ids: [],
        idempotency_key: expect.stringMatching(/^[0-9a-f]{32}$/),
      },
    ]);
    expect(app().toast?.message).toBe("Sent");
  });

  it("a refused send keeps the window, its text and attachments, with the error shown", async () => {
    const file = { id: "f1", filename: "plan.pdf", content_type: "application/pdf", size: 2048 };
    const { app, dialog } = await openComposer(
      { draft: draft({ to: [ANN], body: "keep me" }), attachments: [file] },
      {
        Send: () => {
          throw new Error("Add a recipient and a message first.");
        },
      },
    );
    fireEvent.click(within(dialog).getByRole("button", { name: /Send/ }));
    expect(await within(dialog).findByRole("alert")).toHaveTextContent("Add a recipient and a message first.");
    expect(app().composing).not.toBeNull();
    expect(within(dialog).getByRole("textbox", { name: "Message" })).toHaveValue("keep me");
    expect(within(dialog).getByText(/^plan\.pdf · \d/)).toBeInTheDocument();
    expect(within(dialog).getByRole("button", { name: /Send/ })).toBeEnabled();
  });

  it("trying again after a lost answer repeats the draft's key; an edited draft is a new message", async () => {
    const lost = "The message may already have been sent. Check Sent before trying again.";
    const keys: (string | undefined)[] = [];
    const { dialog } = await openComposer(
      { draft: draft({ to: [ANN], body: "once" }) },
      {
        Send: (out: unknown) => {
          keys.push((out as Outgoing).idempotency_key);
          throw new Error(lost);
        },
      },
    );
    const send = within(dialog).getByRole("button", { name: /Send/ });
    for (let i = 1; i <= 2; i++) {
      fireEvent.click(send);
      await waitFor(() => expect(keys).toHaveLength(i));
      expect(await within(dialog).findByRole("alert")).toHaveTextContent(lost);
      await waitFor(() => expect(send).toBeEnabled());
    }
    fireEvent.change(within(dialog).getByRole("textbox", { name: "Message" }), { target: { value: "twice" } });
    fireEvent.click(send);
    await waitFor(() => expect(keys).toHaveLength(3));
    expect(keys[0]).toMatch(/^[0-9a-f]{32}$/);
    expect(keys[1]).toBe(keys[0]);
    expect(keys[2]).toMatch(/^[0-9a-f]{32}$/);
    expect(keys[2]).not.toBe(keys[0]);
  });

  it("takes files dropped on itself and not those dropped on another target", async () => {
    const { dialog, fake } = await openComposer();
    const file = { id: "f1", filename: "notes.txt", content_type: "text/plain", size: 10 };
    act(() => fake.emit("attachments:dropped", { target: "elsewhere", files: [file] }));
    expect(within(dialog).queryByText(/notes\.txt/)).toBeNull();
    act(() => fake.emit("attachments:dropped", { target: dialog.id, files: [file] }));
    expect(within(dialog).getByText(/notes\.txt/)).toBeInTheDocument();
    fireEvent.click(within(dialog).getByRole("button", { name: "Remove" }));
    expect(within(dialog).queryByText(/notes\.txt/)).toBeNull();
  });

  it("a send time turns Send into Schedule until its chip is removed", async () => {
    const at = new Date(Date.now() + 86_400_000);
    const { dialog } = await openComposer({ draft: draft({ to: [ANN], body: "later" }), sendAt: at });
    expect(within(dialog).getByRole("button", { name: /Schedule/ })).toBeEnabled();
    fireEvent.click(within(dialog).getByRole("button", { name: "Remove" }));
    expect(within(dialog).getByRole("button", { name: /Send/ })).toBeEnabled();
    expect(within(dialog).queryByRole("button", { name: /Schedule/ })).toBeNull();
  });
});
