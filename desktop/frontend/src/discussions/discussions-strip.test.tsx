import { act, fireEvent, screen, waitFor, within } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import type { DiscussionSummary } from "@/lib/bridge/types";
import { renderInApp } from "@/test/app";
import { DiscussionsStrip } from "./discussions-strip";

const ann = { id: "u2", email: "ann@example.com", display_name: "Ann" };
const bob = { id: "u3", email: "bob@example.com", display_name: "Bob" };

function summary(id: string, extra: Partial<DiscussionSummary> = {}): DiscussionSummary {
  return {
    id,
    subject: `Subject ${id}`,
    is_owner: false,
    owner: ann,
    in_inbox: true,
    unread: false,
    comment_count: 0,
    last_comment_at: "2026-12-04T10:00:00Z",
    ...extra,
  };
}

describe("discussions strip", () => {
  it("names the latest author, else the owner, and reloads when a discussion changes", async () => {
    let list = [summary("d1", { unread: true, latest_comment: { body: "Have a look", created_at: "", author: bob } })];
    const { fake } = await renderInApp(<DiscussionsStrip />, { ops: { Discussions: () => list } });
    const strip = await screen.findByRole("list", { name: "Team comments" });
    expect(within(strip).getByText("Bob")).toHaveClass("font-semibold");
    expect(strip).toHaveTextContent("Subject d1 — Have a look");

    list = [summary("d2")];
    act(() => fake.emit("discussions:changed", {}));
    await waitFor(() => expect(screen.getByRole("list", { name: "Team comments" })).toHaveTextContent("Subject d2"));
    expect(within(screen.getByRole("list", { name: "Team comments" })).getByText("Ann")).not.toHaveClass(
      "font-semibold",
    );
  });

  it("is not shown when the load fails", async () => {
    let fail = false;
    const { fake } = await renderInApp(<DiscussionsStrip />, {
      ops: {
        Discussions: () => {
          if (fail) throw new Error("down");
          return [summary("d1")];
        },
      },
    });
    await screen.findByRole("list", { name: "Team comments" });
    fail = true;
    act(() => fake.emit("discussions:changed", {}));
    await waitFor(() => expect(screen.queryByRole("list", { name: "Team comments" })).toBeNull());
  });

  it("opens the discussion on a click", async () => {
    const { app } = await renderInApp(<DiscussionsStrip />, { ops: { Discussions: () => [summary("d1")] } });
    fireEvent.click(await screen.findByText("Subject d1"));
    expect(app().openDiscussion).toBe("d1");
  });

  it("Done takes the entry out, and a failure keeps it with a notice", async () => {
    let fail = true;
    const { fake } = await renderInApp(<DiscussionsStrip />, {
      ops: {
        Discussions: () => [summary("d1"), summary("d2")],
        DiscussionDone: () => {
          if (fail) throw new Error("Not now");
          return null;
        },
      },
    });
    const strip = await screen.findByRole("list", { name: "Team comments" });
    const doneOf = (n: number) => within(strip).getAllByRole("button", { name: "Done" })[n];
    fireEvent.click(doneOf(0));
    expect(await screen.findByText("Not now")).toBeVisible();
    expect(within(strip).getAllByRole("listitem")).toHaveLength(2);
    fail = false;
    fireEvent.click(doneOf(0));
    await waitFor(() => expect(within(strip).getAllByRole("listitem")).toHaveLength(1));
    expect(strip).toHaveTextContent("Subject d2");
    expect(fake.callsOf("DiscussionDone").map((c) => c.args)).toEqual([
      ["d1", true],
      ["d1", true],
    ]);
  });
});
