import { fireEvent, screen, waitFor, within } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { Discussion, DiscussionPerson } from "@/lib/bridge/types";
import { renderInApp } from "@/test/app";
import { type Operation } from "@/test/fake-bridge";
import { DiscussionPanel } from "./discussion-panel";

const ada: DiscussionPerson = { id: "u1", email: "ada@example.com", display_name: "Ada" };
const ann: DiscussionPerson = { id: "u2", email: "ann@example.com", display_name: "Ann" };
const annLee: DiscussionPerson = { id: "u3", email: "lee@example.com", display_name: "Ann Lee" };

// One directory for the whole page, so every test offers the same people.
const DIRECTORY = [ada, ann, annLee, { id: "u4", email: "bo@example.com" }];

function discussion(extra: Partial<Discussion> = {}): Discussion {
  return {
    id: "d1",
    subject: "Plans",
    is_owner: true,
    owner: ada,
    members: [ada, ann, annLee],
    comments: [
      {
        id: "c1",
        body: "Ask @Ann Lee and @Ann",
        mentions: ["u2", "u3"],
        created_at: "2026-12-04T10:00:00Z",
        author: ada,
      },
      { id: "c2", body: "Sure", mentions: [], created_at: "2026-12-04T11:00:00Z", edited_at: "x", author: ann },
    ],
    messages: [],
    ...extra,
  };
}

async function renderPanel(d: Discussion | null, ops: Record<string, Operation> = {}) {
  const onChange = vi.fn();
  const onLeave = vi.fn();
  const rendered = await renderInApp(
    <DiscussionPanel discussion={d} messageId="m9" onChange={onChange} onLeave={onLeave} />,
    { ops: { Directory: () => DIRECTORY, ...ops } },
  );
  const panel = screen.getByRole("region", { name: "Team comments" });
  return { ...rendered, panel, onChange, onLeave };
}

function onPlatform(platform: string) {
  Object.defineProperty(window.navigator, "platform", { value: platform, configurable: true });
}
afterEach(() => {
  delete (window.navigator as { platform?: string }).platform;
});

function type(box: HTMLElement, value: string) {
  fireEvent.change(box, { target: { value, selectionStart: value.length, selectionEnd: value.length } });
}

describe("discussion panel", () => {
  it.each([
    ["the owner", true, false],
    ["a member", false, true],
  ])("%s sees Leave: %s", async (_, owner, leave) => {
    const { panel } = await renderPanel(discussion({ is_owner: owner }));
    expect(panel).toHaveTextContent("Team comments · only visible to you and Ann, Ann Lee");
    expect(within(panel).queryByRole("button", { name: "Leave" }) !== null).toBe(leave);
  });

  it("highlights both mentions, the longer name whole", async () => {
    const { panel } = await renderPanel(discussion());
    for (const name of ["@Ann Lee", "@Ann"]) expect(within(panel).getByText(name)).toHaveClass("text-primary");
  });

  it("offers edit and delete on the user's own comments only, and delete refreshes without asking", async () => {
    const fresh = discussion({ comments: [] });
    const { panel, fake, onChange } = await renderPanel(discussion(), {
      DeleteComment: () => null,
      Discussion: () => fresh,
    });
    expect(within(panel).getAllByRole("button", { name: "Delete" })).toHaveLength(1);
    expect(panel).toHaveTextContent("· edited");
    fireEvent.click(within(panel).getByRole("button", { name: "Delete" }));
    await waitFor(() => expect(onChange).toHaveBeenCalledWith(fresh));
    expect(fake.callsOf("DeleteComment")[0].args).toEqual(["d1", "c1"]);
  });

  it("edits a comment in place, keeping its mentions", async () => {
    const edited = discussion();
    const { panel, fake, onChange } = await renderPanel(discussion(), { EditComment: () => edited });
    fireEvent.click(within(panel).getByRole("button", { name: "Edit" }));
    expect(screen.queryByRole("textbox", { name: /Reply to your team/ })).toBeNull();
    const box = within(panel).getByRole("textbox", { name: "Edit your comment" });
    expect(box).toHaveValue("Ask @Ann Lee and @Ann");
    type(box, "Ask @Ann only");
    fireEvent.click(within(panel).getByRole("button", { name: "Save" }));
    await waitFor(() => expect(onChange).toHaveBeenCalledWith(edited));
    expect(fake.callsOf("EditComment")[0].args).toEqual(["d1", "c1", "Ask @Ann only", ["u2"]]);
    expect(await within(panel).findByRole("textbox", { name: /Reply to your team/ })).toBeVisible();
  });

  it("starts a discussion with a picked mention, posting on Cmd+Enter only on a Mac", async () => {
    onPlatform("MacIntel");
    const started = discussion();
    const { panel, fake, onChange } = await renderPanel(null, { StartDiscussion: () => started });
    expect(panel).toHaveTextContent("Comment privately · only the people you @mention will see it");
    const box = within(panel).getByRole("textbox", { name: "Discuss with your team… @ to mention someone" });
    box.focus();
    type(box, "look @an");
    const list = await screen.findByRole("listbox", { name: "People to mention" });
    // The user is never offered.
    const options = within(list).getAllByRole("option");
    expect(options).toHaveLength(2);
    expect(options[0]).toHaveTextContent("Annann@example.com");
    expect(options[1]).toHaveTextContent("Ann Leelee@example.com");
    fireEvent.keyDown(box, { key: "ArrowUp" });
    expect(within(list).getAllByRole("option")[1]).toHaveAttribute("aria-selected", "true");
    fireEvent.keyDown(box, { key: "ArrowDown" });
    expect(within(list).getAllByRole("option")[0]).toHaveAttribute("aria-selected", "true");
    fireEvent.keyDown(box, { key: "ArrowUp" });
    fireEvent.keyDown(box, { key: "Enter" });
    expect(box).toHaveValue("look @Ann Lee ");
    expect(screen.queryByRole("listbox")).toBeNull();

    fireEvent.keyDown(box, { key: "Enter", ctrlKey: true });
    expect(fake.callsOf("StartDiscussion")).toEqual([]);
    fireEvent.keyDown(box, { key: "Enter", metaKey: true });
    await waitFor(() => expect(onChange).toHaveBeenCalledWith(started));
    expect(fake.callsOf("StartDiscussion")[0].args).toEqual(["m9", "look @Ann Lee", ["u3"]]);
    expect(box).toHaveValue("");
  });

  // Win+Enter starts the screen reader on Windows, so off macOS Ctrl+Enter posts, and the hint says so.
  it.each([
    ["MacIntel", "⌘↵ to send", { ctrlKey: true }, false],
    ["MacIntel", "⌘↵ to send", { metaKey: true }, true],
    ["Win32", "Ctrl+Enter to send", { ctrlKey: true }, true],
    ["Linux x86_64", "Ctrl+Enter to send", { ctrlKey: true }, true],
    ["Linux x86_64", "Ctrl+Enter to send", { metaKey: true }, true],
    ["Linux x86_64", "Ctrl+Enter to send", { altKey: true }, false],
  ])("on %s the hint reads %s and Enter with %o posts: %s", async (platform, hint, held, posts) => {
    onPlatform(platform);
    const { panel, fake } = await renderPanel(discussion(), { Comment: () => discussion() });
    expect(panel).toHaveTextContent(hint);
    const box = within(panel).getByRole("textbox", { name: /Reply to your team/ });
    type(box, "On my way");
    fireEvent.keyDown(box, { key: "Enter", ...held });
    if (posts) await waitFor(() => expect(fake.callsOf("Comment")).toHaveLength(1));
    else expect(fake.callsOf("Comment")).toEqual([]);
  });

  it("Escape first closes the suggestions, then cancels the edit", async () => {
    const { panel } = await renderPanel(discussion());
    fireEvent.click(within(panel).getByRole("button", { name: "Edit" }));
    const box = within(panel).getByRole("textbox", { name: "Edit your comment" });
    type(box, "Ask @");
    expect(await screen.findByRole("listbox", { name: "People to mention" })).toBeVisible();
    fireEvent.keyDown(box, { key: "Escape" });
    expect(screen.queryByRole("listbox")).toBeNull();
    expect(box).toBeInTheDocument();
    fireEvent.keyDown(box, { key: "Escape" });
    expect(box).not.toBeInTheDocument();
    expect(within(panel).getByText("@Ann Lee")).toBeVisible();
  });

  it("an @ inside a word offers nobody", async () => {
    const { panel } = await renderPanel(null);
    const box = within(panel).getByRole("textbox");
    type(box, "mail ann@ex");
    expect(screen.queryByRole("listbox")).toBeNull();
  });

  it("keeps the text and shows the error when posting fails, until the next try", async () => {
    let fail = true;
    const { panel } = await renderPanel(discussion(), {
      Comment: () => {
        if (fail) throw new Error("Server said no");
        return discussion();
      },
    });
    const box = within(panel).getByRole("textbox", { name: /Reply to your team/ });
    type(box, "hello");
    fireEvent.click(within(panel).getByRole("button", { name: "Comment" }));
    expect(await within(panel).findByText("Server said no")).toBeVisible();
    expect(box).toHaveValue("hello");
    fail = false;
    fireEvent.click(within(panel).getByRole("button", { name: "Comment" }));
    await waitFor(() => expect(box).toHaveValue(""));
    expect(within(panel).queryByText("Server said no")).toBeNull();
  });

  it("leaving removes the user by id and says so", async () => {
    const { panel, fake, onLeave } = await renderPanel(discussion({ is_owner: false, owner: ann }), {
      RemoveFromDiscussion: () => null,
    });
    fireEvent.click(within(panel).getByRole("button", { name: "Leave" }));
    await waitFor(() => expect(onLeave).toHaveBeenCalled());
    expect(fake.callsOf("RemoveFromDiscussion")[0].args).toEqual(["d1", "u1"]);
    expect(await screen.findByText("Left the discussion")).toBeVisible();
  });
});
