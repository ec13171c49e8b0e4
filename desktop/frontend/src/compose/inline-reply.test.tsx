import { act, fireEvent, screen, waitFor, within } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import type { Draft, Message } from "@/lib/bridge/types";
import { type ComposeContext, emptyDraft } from "@/lib/compose/types";
import { renderInApp } from "@/test/app";
import { ComposerWindow } from "./composer-window";
import { InlineReply } from "./inline-reply";

const ANN = { name: "Ann Lee", email: "ann@example.com" };
const BOB = { name: "", email: "bob@example.com" };
const ORIGINAL = { id: "m1", subject: "Plan" } as unknown as Message;

const REPLY: ComposeContext = {
  key: 1,
  draft: { ...emptyDraft(), to: [ANN], cc: [BOB], subject: "Re: Plan", quoted: "> plan", in_reply_to: "<m1>" },
  threadIds: ["m1"],
  attachments: [],
  mode: "reply",
  original: ORIGINAL,
};

async function openReply(ops = {}) {
  const handlers = { onClose: vi.fn(), onExpand: vi.fn(), onSent: vi.fn() };
  const app = await renderInApp(
    <>
      <InlineReply context={REPLY} {...handlers} />
      <ComposerWindow />
    </>,
    { ops: { Contacts: () => [], ...ops } },
  );
  const card = screen.getByRole("region", { name: "Reply" });
  const body = within(card).getByRole("textbox", { name: "Message" });
  return { ...app, ...handlers, card, body };
}

describe("the inline reply", () => {
  it("opens in the body with the recipients' short forms", async () => {
    const { card, body } = await openReply();
    expect(card).toHaveTextContent("To: Ann & bob@example.com");
    await waitFor(() => expect(body).toHaveFocus());
  });

  it("Escape closes it only while nothing is typed", async () => {
    const { body, onClose } = await openReply();
    fireEvent.change(body, { target: { value: "draft" } });
    fireEvent.keyDown(body, { key: "Escape" });
    expect(onClose).not.toHaveBeenCalled();
    fireEvent.change(body, { target: { value: "  " } });
    fireEvent.keyDown(body, { key: "Escape" });
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it("switching to Forward takes the forward draft and keeps the typed body", async () => {
    const forward: Draft = { ...emptyDraft(), subject: "Fwd: Plan", quoted: "---- Forwarded" };
    const { fake, card, body } = await openReply({ ReplyDraft: () => forward });
    fireEvent.change(body, { target: { value: "see below" } });
    fireEvent.click(within(card).getByRole("button", { name: /change how to reply/ }));
    fireEvent.click(await screen.findByRole("menuitem", { name: "Forward" }));
    await waitFor(() => expect(card).not.toHaveTextContent("Ann"));
    expect(fake.callsOf("ReplyDraft")[0].args[1]).toBe("forward");
    expect(body).toHaveValue("see below");
  });

  it("a failed mode switch shows its text and keeps the reply", async () => {
    const { card } = await openReply({
      ReplyDraft: () => {
        throw new Error("Message gone.");
      },
    });
    fireEvent.click(within(card).getByRole("button", { name: /change how to reply/ }));
    fireEvent.click(await screen.findByRole("menuitem", { name: "Reply All" }));
    expect(await within(card).findByRole("alert")).toHaveTextContent("Message gone.");
    expect(card).toHaveTextContent("To: Ann & bob@example.com");
  });

  it("sends with Ctrl+Enter and hands on the answer", async () => {
    const { fake, body, onSent } = await openReply({ Send: () => "Sent" });
    fireEvent.change(body, { target: { value: "Agreed" } });
    fireEvent.keyDown(body, { key: "Enter", metaKey: true });
    await waitFor(() => expect(onSent).toHaveBeenCalledWith("Sent"));
    expect(fake.callsOf("Send")[0].args[0]).toMatchObject({ thread_ids: ["m1"], draft: { body: "Agreed" } });
  });

  it("expanding hands over the context as typed", async () => {
    const { card, body, onExpand } = await openReply();
    fireEvent.change(body, { target: { value: "longer thoughts" } });
    fireEvent.click(within(card).getByRole("button", { name: "Expand" }));
    expect(onExpand.mock.calls[0][0]).toMatchObject({ key: 1, mode: "reply", draft: { body: "longer thoughts" } });
  });

  it("a drop on the window composer leaves the inline reply alone", async () => {
    const { app, fake, card } = await openReply();
    act(() => app().compose());
    const dialog = await screen.findByRole("dialog");
    const file = { id: "f1", filename: "notes.txt", content_type: "text/plain", size: 10 };
    act(() => fake.emit("attachments:dropped", { target: dialog.id, files: [file] }));
    expect(within(dialog).getByText(/notes\.txt/)).toBeInTheDocument();
    expect(within(card).queryByText(/notes\.txt/)).toBeNull();
  });
});
