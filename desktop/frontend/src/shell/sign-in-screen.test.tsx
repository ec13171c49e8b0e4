import { act, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import type { Account, AppState } from "@/lib/bridge/types";
import { installFakeBridge, type Operation } from "@/test/fake-bridge";
import App from "./app";

const ada: Account = { id: "u1", email: "ada@example.com", display_name: " Ada ", server_url: "http://mail.test:8025" };
const bob: Account = { id: "u2", email: "bob@example.com", server_url: "not a url" };

function start(state: AppState, ops: Record<string, Operation> = {}) {
  const fake = installFakeBridge({
    State: () => state,
    Meta: () => new Promise(() => undefined),
    Avatar: () => "",
    ...ops,
  });
  render(<App />);
  return fake;
}

const type = (label: string, value: string) => fireEvent.change(screen.getByLabelText(label), { target: { value } });

describe("sign-in screen", () => {
  it("signs in through the second step with the typed server", async () => {
    const fake = start(
      { accounts: [], current: null, default_server: "http://start:1" },
      { SignIn: () => "challenge-7", VerifyCode: () => null },
    );
    const submit = await screen.findByRole("button", { name: "Sign in" });
    expect(submit).toBeDisabled();
    await waitFor(() => expect(screen.getByLabelText("Email or username")).toHaveFocus());
    type("Email or username", "   ");
    type("Password", "secret");
    expect(submit).toBeDisabled();
    type("Email or username", "ada");
    expect(submit).toBeEnabled();

    fireEvent.click(screen.getByRole("button", { name: "Server" }));
    expect(screen.getByLabelText("Server address")).toHaveValue("http://start:1");
    type("Server address", "http://other:2");
    fireEvent.click(submit);

    expect(await screen.findByRole("heading", { name: "Two-step verification" })).toBeInTheDocument();
    await waitFor(() => expect(screen.getByLabelText("Verification code")).toHaveFocus());
    expect(fake.callsOf("SignIn")[0].args).toEqual(["http://other:2", "ada", "secret"]);
    const verify = screen.getByRole("button", { name: "Verify" });
    type("Verification code", "12345");
    expect(verify).toBeDisabled();
    type("Verification code", " 123456 ");
    expect(verify).toBeEnabled();
    fireEvent.submit(verify.closest("form")!);
    await waitFor(() => expect(fake.callsOf("VerifyCode")).toHaveLength(1));
    expect(fake.callsOf("VerifyCode")[0].args).toEqual(["http://other:2", "challenge-7", " 123456 "]);
  });

  it("shows the error text on the form and keeps the input", async () => {
    start(
      { accounts: [], current: null, default_server: "" },
      { SignIn: () => Promise.reject(new Error("That address and password don’t match.")) },
    );
    await screen.findByRole("heading", { name: "Sign in" });
    type("Email or username", "ada");
    type("Password", "wrong");
    fireEvent.click(screen.getByRole("button", { name: "Sign in" }));
    expect(await screen.findByRole("alert")).toHaveTextContent("That address and password don’t match.");
    expect(screen.getByLabelText("Email or username")).toHaveValue("ada");
    expect(screen.getByLabelText("Password")).toHaveValue("wrong");
  });

  it("“Use a different account” returns to the first step with name and password kept", async () => {
    start({ accounts: [], current: null, default_server: "" }, { SignIn: () => "c" });
    await screen.findByRole("heading", { name: "Sign in" });
    type("Email or username", "ada");
    type("Password", "pw");
    fireEvent.click(screen.getByRole("button", { name: "Sign in" }));
    await screen.findByRole("heading", { name: "Two-step verification" });
    type("Verification code", "999");
    fireEvent.click(screen.getByRole("button", { name: "Use a different account" }));
    expect(screen.getByRole("heading", { name: "Sign in" })).toBeInTheDocument();
    expect(screen.getByLabelText("Email or username")).toHaveValue("ada");
    expect(screen.getByLabelText("Password")).toHaveValue("pw");
    fireEvent.click(screen.getByRole("button", { name: "Sign in" }));
    await screen.findByRole("heading", { name: "Two-step verification" });
    expect(screen.getByLabelText("Verification code")).toHaveValue("");
  });
});

describe("accounts", () => {
  it("adding an account shows the sign-in screen with Cancel back to the main layout", async () => {
    start({ accounts: [ada, bob], current: ada, default_server: "" });
    const accountButton = await screen.findByRole("button", { name: "Account" });
    expect(accountButton).toHaveTextContent("Ada");
    expect(accountButton).toHaveTextContent("ada@example.com");
    fireEvent.click(accountButton);
    fireEvent.click(await screen.findByRole("menuitem", { name: /Add account/ }));
    expect(await screen.findByRole("heading", { name: "Sign in" })).toBeInTheDocument();
    fireEvent.click(screen.getByRole("button", { name: "Cancel" }));
    expect(await screen.findByRole("button", { name: "Account" })).toBeInTheDocument();
  });

  it("the accounts dialog asks before signing out and reports failures as a notice", async () => {
    const fake = start(
      { accounts: [ada, bob], current: ada, default_server: "" },
      { SignOut: () => Promise.reject(new Error("Can’t reach the mail server. Check your connection.")) },
    );
    fireEvent.click(await screen.findByRole("button", { name: "Account" }));
    fireEvent.click(await screen.findByRole("menuitem", { name: /Accounts…/ }));
    const dialog = await screen.findByRole("dialog", { name: "Accounts" });
    expect(dialog).toHaveTextContent("Labels, smart labels and account settings are on the web at mail.zem.example.");
    expect(within(dialog).getByText("mail.test:8025")).toBeInTheDocument();
    expect(within(dialog).getByText("not a url")).toBeInTheDocument();
    expect(within(dialog).getByText("Ada")).toBeInTheDocument();

    fireEvent.click(within(dialog).getByRole("button", { name: "Sign out of bob@example.com" }));
    const question = await screen.findByRole("dialog", { name: "Sign out of bob@example.com?" });
    expect(question).toHaveTextContent("Its mail stays on the server. You can sign in again any time.");
    expect(within(question).queryByRole("button", { name: "Close" })).toBeNull();
    fireEvent.click(within(question).getByRole("button", { name: "Cancel" }));
    await waitFor(() => expect(screen.queryByRole("dialog", { name: /\?$/ })).toBeNull());
    expect(fake.callsOf("SignOut")).toHaveLength(0);

    fireEvent.click(within(dialog).getByRole("button", { name: "Sign out of bob@example.com" }));
    const again = await screen.findByRole("dialog", { name: "Sign out of bob@example.com?" });
    await act(async () => fireEvent.click(within(again).getByRole("button", { name: "Sign out" })));
    await waitFor(() => expect(fake.callsOf("SignOut")).toHaveLength(1));
    expect(fake.callsOf("SignOut")[0].args).toEqual(["u2"]);
    // The open dialog hides the rest of the page from assistive technology, the notice included.
    expect(await screen.findByRole("status", { hidden: true })).toHaveTextContent(
      "Can’t reach the mail server. Check your connection.",
    );
  });
});
