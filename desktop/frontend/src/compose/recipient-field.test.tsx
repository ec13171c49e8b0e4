import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { useState } from "react";
import { describe, expect, it } from "vitest";
import type { Address, Contact } from "@/lib/bridge/types";
import { deferred, installFakeBridge, type Operation } from "@/test/fake-bridge";
import { RecipientField } from "./recipient-field";

const ANN: Contact = { name: "Ann Lee", email: "ann@example.com" };
const BOB: Contact = { name: "Bob Stone", email: "bob@example.com" };

function setup(contacts: Operation, initial: Address[] = []) {
  const fake = installFakeBridge({ Contacts: contacts, Avatar: () => "" });
  const seen: Address[][] = [];
  function Host() {
    const [value, setValue] = useState(initial);
    return (
      <RecipientField
        label="To"
        value={value}
        placeholder="Who?"
        onChange={(next) => {
          seen.push(next);
          setValue(next);
        }}
      />
    );
  }
  render(<Host />);
  const input = screen.getByRole("combobox", { name: "To" });
  const chosen = () => seen.at(-1) ?? initial;
  return { fake, input, chosen };
}

describe("RecipientField", () => {
  it("asks once the typing pauses, without chosen contacts, and Enter adds the highlighted one", async () => {
    const { fake, input, chosen } = setup(() => [ANN, BOB], [{ name: "", email: "ANN@example.com" }]);
    fireEvent.focus(input);
    fireEvent.change(input, { target: { value: "a" } });
    fireEvent.change(input, { target: { value: " ab, " } });
    expect(await screen.findByRole("option", { name: /Bob Stone/ })).toBeInTheDocument();
    expect(fake.callsOf("Contacts").map((c) => c.args)).toEqual([["ab", 6]]);
    expect(screen.queryByRole("option", { name: /Ann Lee/ })).toBeNull();
    fireEvent.keyDown(input, { key: "Enter" });
    expect(chosen()).toEqual([{ name: "", email: "ANN@example.com" }, BOB]);
    expect(input).toHaveValue("");
    expect(screen.queryByRole("listbox")).toBeNull();
  });

  it("drops an answer that arrives after a newer query's", async () => {
    const answers = new Map<string, ReturnType<typeof deferred<Contact[]>>>();
    const { fake, input } = setup((query) => {
      const d = deferred<Contact[]>();
      answers.set(String(query), d);
      return d.promise;
    });
    fireEvent.focus(input);
    fireEvent.change(input, { target: { value: "b" } });
    await waitFor(() => expect(answers.has("b")).toBe(true));
    fireEvent.change(input, { target: { value: "bo" } });
    await waitFor(() => expect(answers.has("bo")).toBe(true));
    await act(async () => answers.get("bo")!.resolve([BOB]));
    await act(async () => answers.get("b")!.resolve([ANN]));
    expect(screen.getByRole("option", { name: /Bob Stone/ })).toBeInTheDocument();
    expect(screen.queryByRole("option", { name: /Ann Lee/ })).toBeNull();
    expect(fake.callsOf("Contacts")).toHaveLength(2);
  });

  it("moves the highlight within the list, stopping at the ends", async () => {
    const { input, chosen } = setup(() => [ANN, BOB]);
    fireEvent.focus(input);
    fireEvent.change(input, { target: { value: "e" } });
    await screen.findByRole("option", { name: /Bob Stone/ });
    for (const key of ["ArrowDown", "ArrowDown", "ArrowDown"]) fireEvent.keyDown(input, { key });
    expect(screen.getByRole("option", { name: /Bob Stone/ })).toHaveAttribute("aria-selected", "true");
    for (const key of ["ArrowUp", "ArrowUp"]) fireEvent.keyDown(input, { key });
    fireEvent.keyDown(input, { key: "Tab" });
    expect(chosen()).toEqual([ANN]);
  });

  it.each([
    { name: "a comma after an address", typed: "bob@example.com,", key: null, blur: false, added: true },
    { name: "a blank after an address", typed: "bob@example.com ", key: null, blur: false, added: true },
    { name: "Enter on an address", typed: "bob@example.com", key: "Enter", blur: false, added: true },
    { name: "leaving after an address", typed: "bob@example.com", key: null, blur: true, added: true },
    { name: "Enter on a name nobody matches", typed: "zed", key: "Enter", blur: false, added: false },
    { name: "leaving after a name", typed: "zed", key: null, blur: true, added: false },
  ])("$name", ({ typed, key, blur, added }) => {
    const { input, chosen } = setup(() => []);
    fireEvent.change(input, { target: { value: typed } });
    let passed = true;
    if (key) passed = fireEvent.keyDown(input, { key });
    if (blur) fireEvent.blur(input);
    expect(chosen()).toEqual(added ? [{ name: "", email: "bob@example.com" }] : []);
    // Enter that added nothing goes on as usual.
    if (key) expect(passed).toBe(!added);
  });

  it("removes chips by Backspace in the empty input and by a click", () => {
    const { input, chosen } = setup(() => [], [ANN, BOB]);
    expect(input).not.toHaveAttribute("placeholder");
    fireEvent.keyDown(input, { key: "Backspace" });
    expect(chosen()).toEqual([ANN]);
    fireEvent.click(screen.getByRole("button", { name: "Remove Ann Lee" }));
    expect(chosen()).toEqual([]);
    expect(input).toHaveAttribute("placeholder", "Who?");
  });

  it("a press on a suggestion adds it and keeps the focus in the input", async () => {
    const { input, chosen } = setup(() => [ANN]);
    input.focus();
    fireEvent.change(input, { target: { value: "ann" } });
    const option = await screen.findByRole("option", { name: /Ann Lee/ });
    expect(fireEvent.mouseDown(option)).toBe(false);
    expect(chosen()).toEqual([ANN]);
    expect(input).toHaveFocus();
  });
});
