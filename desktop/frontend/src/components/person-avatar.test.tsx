import { act, render, screen, waitFor } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { FRESH_MS, resetPictureCache } from "@/lib/picture-cache";
import { deferred, installFakeBridge } from "@/test/fake-bridge";
import { avatarLetter, PersonAvatar } from "./person-avatar";

const PNG = "data:image/png;base64,iVBORw0KGgo=";

describe("PersonAvatar and the picture cache", () => {
  beforeEach(() => resetPictureCache());

  it("two avatars of one address cause one call and both show the picture", async () => {
    const answer = deferred<string>();
    const fake = installFakeBridge({ Avatar: () => answer.promise });
    const { container } = render(
      <>
        <PersonAvatar address="Ada@Example.com" name="Ada" />
        <PersonAvatar address="ada@example.com" size={22} />
      </>,
    );
    expect(fake.callsOf("Avatar")).toHaveLength(1);
    expect(container.querySelectorAll("img")).toHaveLength(0);
    await act(async () => answer.resolve(PNG));
    await waitFor(() => expect(container.querySelectorAll("img")).toHaveLength(2));
    for (const img of container.querySelectorAll("img")) expect(img.getAttribute("src")).toBe(PNG);
    expect(fake.callsOf("Avatar")).toHaveLength(1);
  });

  it("a fresh entry is not asked again; a failure shows the letter", async () => {
    const fake = installFakeBridge({
      Avatar: () => Promise.reject(new Error("Can’t reach the mail server. Check your connection.")),
    });
    const first = render(<PersonAvatar address="bob@example.com" />);
    await waitFor(() => expect(fake.callsOf("Avatar")).toHaveLength(1));
    first.unmount();
    const { container } = render(<PersonAvatar address="bob@example.com" name="Bob" size={40} />);
    await act(async () => undefined);
    expect(fake.callsOf("Avatar")).toHaveLength(1);
    const disc = container.querySelector("span")!;
    expect(disc.textContent).toBe("B");
    expect(disc.getAttribute("aria-hidden")).toBe("true");
    expect(disc.style.width).toBe("40px");
    expect(disc.style.fontSize).toBe(`${40 * 0.42}px`);
  });

  it("asks again once the entry goes stale while the avatar stays on screen", async () => {
    vi.useFakeTimers();
    try {
      const fake = installFakeBridge({ Avatar: () => PNG });
      render(<PersonAvatar address="cy@example.com" />);
      await act(async () => undefined);
      expect(fake.callsOf("Avatar")).toHaveLength(1);
      await act(async () => vi.advanceTimersByTime(FRESH_MS - 1000));
      expect(fake.callsOf("Avatar")).toHaveLength(1);
      await act(async () => vi.advanceTimersByTime(2000));
      expect(fake.callsOf("Avatar")).toHaveLength(2);
    } finally {
      vi.useRealTimers();
    }
  });

  it("shows ? when neither name nor address has a letter or digit", () => {
    installFakeBridge({ Avatar: () => "" });
    render(<PersonAvatar address="-@." name="..." />);
    expect(screen.getByText("?")).toBeInTheDocument();
  });
});

describe("avatarLetter", () => {
  it.each([
    ["Ada Lovelace", "ada@example.com", "A"],
    [undefined, "bob@example.com", "B"],
    ["", "bob@example.com", "B"],
    ['"Élodie" <e@example.com>', "e@example.com", "É"],
    ["  ...  ", "", "?"],
    [undefined, "-+-@...", "?"],
    ["42 Club", "x@example.com", "4"],
  ])("%j / %j → %j", (name, address, letter) => {
    expect(avatarLetter(name, address)).toBe(letter);
  });
});
