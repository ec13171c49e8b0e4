import { fireEvent, screen, waitFor, within } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import type { Person } from "@/lib/bridge/types";
import { conversation, row } from "@/lib/mail/testing";
import { resetPersonCache } from "@/lib/person-cache";
import { resetPictureCache } from "@/lib/picture-cache";
import { renderInApp } from "@/test/app";
import { PersonCard } from "./person-card";

const GRACE: Person = {
  email: "grace@example.com",
  name: "Grace Hopper",
  title: "Head of Research at Navy Labs",
  department: "Research",
  company: "Navy Labs",
  location: "Arlington",
  bio: "Writes compilers.",
  avatar: "",
  phones: ["+1 (555) 010-2000"],
  links: [
    { kind: "github", url: "https://github.com/grace" },
    { kind: "site", url: "https://www.grace.example.org/" },
  ],
  colleague: false,
  role_address: false,
  company_info: {
    domain: "navy.example.org",
    name: "Navy Labs",
    url: "https://navy.example.org",
    description: "Ships.",
  },
  recent: [
    { id: "r1", subject: "RE: re: Budget", date: "2026-12-01T09:00:00Z", mailbox: "INBOX" },
    { id: "r2", subject: "Launch", date: "2026-12-02T09:00:00Z", mailbox: "Archive" },
    { id: "r3", subject: "", date: "2026-12-03T09:00:00Z", mailbox: "INBOX" },
  ],
};

async function showCard(person: Person | null | (() => Promise<Person | null>), ops = {}) {
  const onOpen = vi.fn();
  const app = await renderInApp(
    <PersonCard address={{ name: "Grace", email: "grace@example.com" }} subject="Re: budget" onOpen={onOpen} />,
    { ops: { Person: typeof person === "function" ? person : () => person, OpenURL: () => null, ...ops } },
  );
  return { ...app, onOpen };
}

describe("the person card", () => {
  beforeEach(() => {
    resetPersonCache();
    resetPictureCache();
  });

  it("shows the record: name, title without the company again, details, links and the company", async () => {
    const { fake } = await showCard(GRACE);
    const card = screen.getByRole("complementary", { name: "Contact" });
    expect(await within(card).findByRole("heading", { name: "Grace Hopper" })).toBeInTheDocument();
    expect(card).toHaveTextContent("Head of Research at Navy Labs");
    expect(card).not.toHaveTextContent("Navy Labs · ");
    expect(card).toHaveTextContent("Ships.");

    const cases: [string, string][] = [
      ["+1 (555) 010-2000", "tel:+15550102000"],
      ["GitHub", "https://github.com/grace"],
      ["grace.example.org", "https://www.grace.example.org/"],
      ["Navy Labs", "https://navy.example.org"],
    ];
    for (const [name, url] of cases) {
      fireEvent.click(within(card).getByRole("button", { name }));
      await waitFor(() => expect(fake.callsOf("OpenURL").at(-1)?.args).toEqual([url]));
    }
  });

  it("leaves out recent messages of the open thread, and opens another through Group", async () => {
    const { fake, onOpen } = await showCard(GRACE, {
      Group: (rows: unknown) => [conversation("Launch", rows as ReturnType<typeof row>[])],
    });
    const recent = await screen.findByRole("region", { name: "Recent" });
    expect(within(recent).queryByText(/Budget/i)).toBeNull();
    expect(within(recent).getByText("(no subject)")).toBeInTheDocument();
    fireEvent.click(within(recent).getByRole("button", { name: /Launch/ }));
    await waitFor(() => expect(onOpen).toHaveBeenCalledWith(expect.objectContaining({ id: "Launch" })));
    expect(fake.callsOf("Group")[0].args[0]).toEqual([
      {
        id: "r2",
        uid: 0,
        subject: "Launch",
        from: "",
        date: "2026-12-02T09:00:00Z",
        flags: ["\\Seen"],
        mailbox: "Archive",
      },
    ]);
  });

  it("keeps placeholders while nothing is known, then the address's own name when the service knows no one", async () => {
    let answer: (p: Person | null) => void = () => undefined;
    await showCard(() => new Promise<Person | null>((resolve) => (answer = resolve)));
    const card = screen.getByRole("complementary", { name: "Contact" });
    expect(within(card).queryByRole("heading")).toBeNull();
    answer(null);
    expect(await within(card).findByRole("heading", { name: "Grace" })).toBeInTheDocument();
    expect(within(card).queryByRole("region", { name: "Recent" })).toBeNull();
  });

  it("Send email opens the composer to the address", async () => {
    const { app } = await showCard(null);
    fireEvent.click(screen.getByRole("button", { name: "Send email" }));
    expect(app().composing?.draft.to).toEqual([{ name: "Grace", email: "grace@example.com" }]);
  });
});
