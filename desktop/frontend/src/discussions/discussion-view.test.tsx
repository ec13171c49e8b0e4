import { act, fireEvent, screen, waitFor, within } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import type { Discussion } from "@/lib/bridge/types";
import { renderInApp } from "@/test/app";
import { type Operation } from "@/test/fake-bridge";
import { DiscussionView } from "./discussion-view";

const ada = { id: "u1", email: "ada@example.com", display_name: "Ada" };
const ann = { id: "u2", email: "ann@example.com", display_name: "Ann" };

function discussion(extra: Partial<Discussion> = {}): Discussion {
  return {
    id: "d1",
    subject: "Plans",
    is_owner: false,
    owner: ann,
    members: [ada, ann],
    comments: [],
    messages: [
      {
        id: "m1",
        subject: "Plans",
        from: "Ann <ann@example.com>",
        snippet: "first words",
        date: "2026-12-01T10:00:00Z",
      },
      {
        id: "m2",
        subject: "Re: Plans",
        from: "Bob <bob@example.com>",
        snippet: "second words",
        date: "2026-12-02T10:00:00Z",
      },
    ],
    ...extra,
  };
}

function message(id: string) {
  return {
    id,
    uid: 1,
    to: "ada@example.com",
    cc: "ann@example.com",
    body_text: `body of ${id}`,
    attachments: [{ index: 0, filename: "plan.pdf", size: 2048, content_type: "application/pdf" }],
  };
}

async function renderView(ops: Record<string, Operation> = {}) {
  const onClose = vi.fn();
  const rendered = await renderInApp(<DiscussionView id="d1" onClose={onClose} />, {
    ops: {
      Discussion: () => discussion(),
      DiscussionMessage: (_: unknown, id: unknown) => message(String(id)),
      Directory: () => [],
      ...ops,
    },
  });
  return { ...rendered, onClose };
}

describe("discussion view", () => {
  it.each([
    [false, "Ann’s thread, shared with you"],
    [true, "Your thread, shared with the people in this discussion"],
  ])("owned %s: the header says %j", async (owner, text) => {
    await renderView({ Discussion: () => discussion({ is_owner: owner }) });
    expect(await screen.findByText(text)).toBeVisible();
    expect(screen.getByRole("heading", { level: 2 })).toHaveTextContent("Re: Plans");
  });

  it("unfolds the latest message and fetches each message once", async () => {
    const { fake } = await renderView();
    expect(await screen.findByText("body of m2")).toBeVisible();
    expect(screen.getByText("to ada@example.com, cc ann@example.com")).toBeVisible();
    const first = screen.getByRole("article", { name: "Message from Ann" });
    expect(first).toHaveTextContent("— first words");
    const head = within(first).getByRole("button", { expanded: false });
    fireEvent.click(head);
    expect(await within(first).findByText("body of m1")).toBeVisible();
    fireEvent.click(head);
    expect(within(first).queryByText("body of m1")).toBeNull();
    fireEvent.click(head);
    expect(await within(first).findByText("body of m1")).toBeVisible();
    expect(fake.callsOf("DiscussionMessage").map((c) => c.args)).toEqual([
      ["d1", "m2"],
      ["d1", "m1"],
    ]);
  });

  it("asks again when a discussion changes, without fetching its messages again", async () => {
    let current = discussion();
    const { fake } = await renderView({ Discussion: () => current });
    expect(await screen.findByText("body of m2")).toBeVisible();
    current = discussion({
      comments: [{ id: "c1", body: "New thought", mentions: [], created_at: "2026-12-04T10:00:00Z", author: ann }],
    });
    act(() => fake.emit("discussions:changed", {}));
    expect(await screen.findByText("New thought")).toBeVisible();
    expect(fake.callsOf("Discussion")).toHaveLength(2);
    expect(fake.callsOf("DiscussionMessage")).toHaveLength(1);
  });

  it("shows a failed message fetch under the title", async () => {
    await renderView({
      DiscussionMessage: () => {
        throw new Error("Message gone");
      },
    });
    expect(await screen.findByRole("alert")).toHaveTextContent("Message gone");
  });

  it("opens and saves attachments with the discussion's ids", async () => {
    const { fake } = await renderView({ OpenDiscussionAttachment: () => null, SaveDiscussionAttachment: () => "" });
    fireEvent.click(await screen.findByRole("button", { name: "plan.pdf" }));
    fireEvent.click(screen.getByRole("button", { name: "Save plan.pdf" }));
    await waitFor(() => expect(fake.callsOf("SaveDiscussionAttachment")).toHaveLength(1));
    expect(fake.callsOf("OpenDiscussionAttachment")[0].args).toEqual(["d1", "m2", 0, "plan.pdf"]);
    expect(fake.callsOf("SaveDiscussionAttachment")[0].args).toEqual(["d1", "m2", 0, "plan.pdf"]);
  });

  it("closes with a notice when the discussion cannot be loaded", async () => {
    const { onClose } = await renderView({
      Discussion: () => {
        throw new Error("No such discussion");
      },
    });
    await waitFor(() => expect(onClose).toHaveBeenCalled());
    expect(await screen.findByText("No such discussion")).toBeVisible();
  });

  it("m focuses the comment box and Escape closes", async () => {
    const { onClose } = await renderView();
    const box = await screen.findByRole("textbox", { name: /Reply to your team/ });
    fireEvent.keyDown(document.body, { key: "m" });
    expect(box).toHaveFocus();
    box.blur();
    fireEvent.keyDown(document.body, { key: "Escape" });
    expect(onClose).toHaveBeenCalled();
  });

  it("leaving closes the view", async () => {
    const { onClose } = await renderView({ RemoveFromDiscussion: () => null });
    fireEvent.click(await screen.findByRole("button", { name: "Leave" }));
    await waitFor(() => expect(onClose).toHaveBeenCalled());
  });
});
