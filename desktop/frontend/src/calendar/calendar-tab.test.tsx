import { act, fireEvent, screen, waitFor, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { CalendarEvent } from "@/lib/bridge/generated";
import { MEETING_BASE_URL } from "@/lib/calendar/meeting";
import { renderInApp } from "@/test/app";
import { useApp } from "@/state/app-context";
import { deferred } from "@/test/fake-bridge";
import { CalendarTab } from "./calendar-tab";
import { requestNewEvent } from "./new-event-request";

// Wednesday 2 December 2026: the week shown begins on Sunday 29 November, so the load is anchored on November.
const NOW = new Date(2026, 11, 2, 8, 15);
const LINK = `${MEETING_BASE_URL}/abc-defg-hij`;

beforeEach(() => {
  vi.useFakeTimers({ toFake: ["Date"] });
  vi.setSystemTime(NOW);
});
afterEach(() => vi.useRealTimers());

const review: CalendarEvent = {
  id: "e1",
  title: "Design review",
  start_at: new Date(2026, 11, 2, 10).toISOString(),
  end_at: new Date(2026, 11, 2, 11).toISOString(),
  all_day: false,
  location: LINK,
  description: `Bring sketches\nJoin with Vask: ${LINK}`,
  color: "rose",
  invitees: [{ email: "bea@example.com", name: "Bea", rsvp: "accepted" }],
};

// Edit, once the details have the full event, and the editor it opens.
async function editFrom(details: HTMLElement) {
  const edit = within(details).getByRole("button", { name: /Edit/ });
  await waitFor(() => expect(edit).toBeEnabled());
  fireEvent.click(edit);
  return screen.findByRole("dialog", { name: "Edit event" });
}

async function renderTab(ops: Record<string, (...args: unknown[]) => unknown> = {}) {
  const rendered = await renderInApp(<CalendarTab />, {
    ops: {
      Events: () => [review],
      Event: () => review,
      CreateEvent: () => ({ ...review, id: "e2" }),
      UpdateEvent: () => "",
      DeleteEvent: () => null,
      NewVaskLink: () => LINK,
      OpenURL: () => null,
      Contacts: () => [],
      SuggestContacts: () => [],
      ...ops,
    },
  });
  await screen.findByRole("button", { name: /Design review/ });
  return rendered;
}

// The tab as the main layout keeps it: in the page behind the other tabs once it has been shown.
function CalendarBehindTabs() {
  return <CalendarTab shown={useApp((app) => app.tab) === "calendar"} />;
}

const key = (k: string) => fireEvent.keyDown(document.body, { key: k });

describe("calendar views", () => {
  it("pages through the loaded range without asking again, and asks once past it", async () => {
    const { fake } = await renderTab();
    expect(fake.callsOf("Events").map((c) => c.args.map((a) => new Date(a as string).getDate()))).toEqual([[25, 16]]);
    expect(screen.getByRole("heading", { level: 1 })).toHaveTextContent(/November 2026/);

    key("ArrowRight");
    expect(screen.getByRole("heading", { level: 1 })).toHaveTextContent(/December 2026/);
    expect(fake.callsOf("Events")).toHaveLength(1);

    key("j");
    await waitFor(() => expect(fake.callsOf("Events")).toHaveLength(2));
    key("t");
    key("d");
    expect(screen.getByRole("button", { name: "Day" })).toHaveAttribute("aria-pressed", "true");
    expect(screen.getByRole("button", { name: /Design review/ })).toBeInTheDocument();
  });

  it("shows a failed load in the header and keeps the events it had", async () => {
    let fail = false;
    await renderTab({
      Events: () => {
        if (fail) throw new Error("Calendar unreachable");
        return [review];
      },
    });
    fail = true;
    key("j");
    key("j");
    expect(await screen.findByRole("alert")).toHaveTextContent("Calendar unreachable");
    key("t");
    expect(screen.getByRole("button", { name: /Design review/ })).toBeInTheDocument();
  });

  it("goes back to the week it left without building it again, at the hour the day was scrolled to", async () => {
    await renderTab();
    const weekGrid = screen.getByTestId("time-grid");
    const weekChip = screen.getByRole("button", { name: /Design review/ });

    key("d");
    const dayGrid = screen.getByTestId("time-grid");
    expect(dayGrid).not.toBe(weekGrid);
    // The week stays in the page but out of reach: one chip for the reader and the tab key, the day's.
    const reachable = screen.getAllByRole("button", { name: /Design review/ });
    expect(reachable).toHaveLength(1);
    expect(reachable[0]).not.toBe(weekChip);
    expect(weekChip).toHaveAttribute("tabindex", "-1");
    fireEvent.scroll(dayGrid, { target: { scrollTop: 300 } });

    key("w");
    expect(screen.getByTestId("time-grid")).toBe(weekGrid);
    expect(screen.getByRole("button", { name: /Design review/ })).toBe(weekChip);
    expect(weekChip).not.toHaveAttribute("tabindex");
    expect(weekGrid.scrollTop).toBe(300);

    key("3");
    key("w");
    expect(screen.getByTestId("time-grid")).toBe(weekGrid);
    key("j");
    expect(screen.getByTestId("time-grid")).not.toBe(weekGrid);
  });

  it("kept behind another tab: its keys are off, and it comes back at today and a week and asks again", async () => {
    const second = deferred<CalendarEvent[]>();
    let calls = 0;
    const { app, fake } = await renderInApp(<CalendarBehindTabs />, {
      ops: { Events: () => (++calls === 1 ? [review] : second.promise) },
    });
    act(() => app().setTab("calendar"));
    await screen.findByRole("button", { name: /Design review/ });
    key("d");
    key("j");
    fireEvent.click(screen.getByRole("button", { name: "Next month" }));
    expect(screen.getByLabelText("Month")).toHaveTextContent("January 2027");

    act(() => app().setTab("mail"));
    key("w");
    expect(screen.getByRole("button", { name: "Day" })).toHaveAttribute("aria-pressed", "true");
    act(() => app().setTab("calendar"));
    expect(screen.getByRole("button", { name: "Week" })).toHaveAttribute("aria-pressed", "true");
    expect(screen.getByRole("heading", { level: 1 })).toHaveTextContent("November 2026");
    expect(screen.getByLabelText("Month")).toHaveTextContent("December 2026");
    expect(screen.getByRole("button", { name: /Design review/ })).toBeInTheDocument();
    expect(fake.callsOf("Events")).toHaveLength(2);

    await act(async () => second.resolve([{ ...review, title: "Design review moved" }]));
    expect(await screen.findByRole("button", { name: /Design review moved/ })).toBeInTheDocument();
  });

  it("closes the event's details when another tab comes to the front", async () => {
    const { app } = await renderInApp(<CalendarBehindTabs />, { ops: { Events: () => [review], Event: () => review } });
    act(() => app().setTab("calendar"));
    fireEvent.click(await screen.findByRole("button", { name: /Design review/ }));
    await screen.findByRole("dialog");
    act(() => app().setTab("mail"));
    await waitFor(() => expect(screen.queryByRole("dialog")).not.toBeInTheDocument());
  });

  it("keeps the month picker's own month while paging and returns to the chosen day's", async () => {
    await renderTab();
    const picker = () => screen.getByLabelText("Month");
    fireEvent.click(screen.getByRole("button", { name: "Next month" }));
    fireEvent.click(screen.getByRole("button", { name: "Next month" }));
    expect(picker()).toHaveTextContent("February 2027");
    fireEvent.click(within(picker()).getByRole("button", { name: /February 10, 2027/ }));
    expect(picker()).toHaveTextContent("February 2027");
    expect(screen.getByRole("heading", { level: 1 })).toHaveTextContent("February 2027");
    fireEvent.click(screen.getByRole("button", { name: "Today" }));
    expect(picker()).toHaveTextContent("December 2026");
  });
});

describe("event details", () => {
  it("joins the meeting, lists the guests and edits the full event with e", async () => {
    const { fake } = await renderTab();
    fireEvent.click(screen.getByRole("button", { name: /Design review/ }));
    const dialog = await screen.findByRole("dialog");
    expect(within(dialog).getByText("Bea")).toBeInTheDocument();
    expect(within(dialog).getByText("Accepted")).toBeInTheDocument();
    fireEvent.click(within(dialog).getByRole("button", { name: /Join Vask meeting/ }));
    await waitFor(() => expect(fake.callsOf("OpenURL").map((c) => c.args[0])).toEqual([LINK]));

    await waitFor(() => expect(within(dialog).getByRole("button", { name: /Edit/ })).toBeEnabled());
    fireEvent.keyDown(dialog, { key: "e" });
    const editor = await screen.findByRole("dialog", { name: "Edit event" });
    expect(within(editor).getByLabelText("Title")).toHaveValue("Design review");
    expect(within(editor).getByLabelText("Notes")).toHaveValue("Bring sketches");
    expect(within(editor).getByText("Vask meeting")).toBeInTheDocument();
  });

  it("deletes after the question and loads the calendar again, also when deletion fails", async () => {
    const { fake } = await renderTab({
      DeleteEvent: () => {
        throw new Error("Not allowed");
      },
    });
    fireEvent.click(screen.getByRole("button", { name: /Design review/ }));
    const dialog = await screen.findByRole("dialog");
    fireEvent.click(within(dialog).getByRole("button", { name: /Delete event/ }));
    expect(within(dialog).getByText("Delete this event?")).toBeInTheDocument();
    fireEvent.click(within(dialog).getByRole("button", { name: "Keep" }));
    fireEvent.click(within(dialog).getByRole("button", { name: /Delete event/ }));
    fireEvent.click(within(dialog).getByRole("button", { name: "Delete" }));
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    expect(fake.callsOf("DeleteEvent").map((c) => c.args[0])).toEqual(["e1"]);
    expect(await screen.findByRole("status")).toHaveTextContent("Not allowed");
    await waitFor(() => expect(fake.callsOf("Events")).toHaveLength(2));
  });
});

describe("event editor", () => {
  it("creates an event with a meeting link and sends the record", async () => {
    const { fake } = await renderTab();
    key("n");
    const editor = await screen.findByRole("dialog", { name: "New event" });
    const title = within(editor).getByLabelText("Title");
    expect(title).toHaveFocus();
    expect(within(editor).getByLabelText("Starts")).toHaveValue("2026-12-02T09:00");
    expect(within(editor).getByRole("button", { name: "Add event" })).toBeDisabled();

    fireEvent.change(title, { target: { value: " Standup " } });
    fireEvent.change(within(editor).getByLabelText("Starts"), { target: { value: "2026-12-02T11:30" } });
    expect(within(editor).getByLabelText("Ends")).toHaveValue("2026-12-02T12:30");
    fireEvent.click(within(editor).getByRole("button", { name: /Add Vask call/ }));
    expect(await within(editor).findByText("Vask meeting")).toBeInTheDocument();
    fireEvent.click(within(editor).getByRole("button", { name: "Remove location" }));
    expect(within(editor).getByLabelText("Location")).toHaveValue("");
    fireEvent.click(within(editor).getByRole("button", { name: /Add Vask call/ }));
    await within(editor).findByText("Vask meeting");

    fireEvent.keyDown(title, { key: "Enter", ctrlKey: true });
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    expect(fake.callsOf("CreateEvent")[0].args[0]).toEqual({
      title: "Standup",
      start_at: new Date(2026, 11, 2, 11, 30).toISOString(),
      end_at: new Date(2026, 11, 2, 12, 30).toISOString(),
      all_day: false,
      location: LINK,
      description: "",
      color: "blue",
      invitees: [],
      send_invites: false,
    });
    await waitFor(() => expect(fake.callsOf("Events")).toHaveLength(2));
  });

  it("keeps the editor open with the error when saving fails, and shows the warning after an update", async () => {
    let fail = true;
    await renderTab({
      UpdateEvent: () => {
        if (fail) throw new Error("Server said no");
        return "Guests were not told";
      },
    });
    fireEvent.click(screen.getByRole("button", { name: /Design review/ }));
    const details = await screen.findByRole("dialog");
    const editor = await editFrom(details);
    fireEvent.click(within(editor).getByRole("button", { name: "Save" }));
    expect(await within(editor).findByRole("alert")).toHaveTextContent("Server said no");
    fail = false;
    fireEvent.click(within(editor).getByRole("button", { name: "Save" }));
    expect(await screen.findByRole("status")).toHaveTextContent("Guests were not told");
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it("edits a one-day all-day event from the strip and saves it as that day", async () => {
    const offsite: CalendarEvent = {
      id: "e3",
      title: "Offsite",
      start_at: new Date(2026, 11, 3).toISOString(),
      end_at: new Date(2026, 11, 4).toISOString(),
      all_day: true,
    };
    const { fake } = await renderTab({ Events: () => [review, offsite], Event: () => offsite });
    expect(screen.getByText("all-day")).toBeInTheDocument();
    fireEvent.click(screen.getByRole("button", { name: "Offsite" }));
    const details = await screen.findByRole("dialog");
    expect(details).toHaveTextContent("Thursday, December 3, 2026");
    const editor = await editFrom(details);
    expect(within(editor).getByLabelText("Starts")).toHaveValue("2026-12-03");
    expect(within(editor).getByLabelText("Ends")).toHaveValue("2026-12-03");
    expect(within(editor).getByRole("button", { name: "Colour: Default" })).toBeInTheDocument();
    fireEvent.click(within(editor).getByRole("button", { name: "Save" }));
    await waitFor(() => expect(fake.callsOf("UpdateEvent")).toHaveLength(1));
    expect(fake.callsOf("UpdateEvent")[0].args).toEqual([
      "e3",
      expect.objectContaining({ start_at: offsite.start_at, end_at: offsite.end_at, all_day: true, color: "" }),
    ]);
  });

  it("adds a guest quietly to an existing event and changes its colour", async () => {
    const { fake } = await renderTab();
    fireEvent.click(screen.getByRole("button", { name: /Design review/ }));
    const details = await screen.findByRole("dialog");
    const editor = await editFrom(details);
    const quietly = /not emailed/;
    expect(within(editor).queryByText(quietly)).toBeNull();
    const invitees = within(editor).getByRole("combobox", { name: "Invitees" });
    fireEvent.change(invitees, { target: { value: "carl@example.com" } });
    fireEvent.keyDown(invitees, { key: "Enter" });
    expect(await within(editor).findByText(quietly)).toBeInTheDocument();

    fireEvent.click(within(editor).getByRole("button", { name: "Colour: Rose" }));
    fireEvent.click(await screen.findByRole("menuitem", { name: /Teal/ }));
    expect(within(editor).getByRole("button", { name: "Colour: Teal" })).toBeInTheDocument();
    fireEvent.click(within(editor).getByRole("button", { name: "Save" }));
    await waitFor(() => expect(fake.callsOf("UpdateEvent")).toHaveLength(1));
    expect(fake.callsOf("UpdateEvent")[0].args[1]).toMatchObject({
      color: "teal",
      send_invites: false,
      invitees: [{ email: "bea@example.com", name: "Bea" }, expect.objectContaining({ email: "carl@example.com" })],
    });
  });

  it("opens on a request from the shell", async () => {
    await renderTab();
    requestNewEvent();
    expect(await screen.findByRole("dialog", { name: "New event" })).toBeInTheDocument();
  });
});
