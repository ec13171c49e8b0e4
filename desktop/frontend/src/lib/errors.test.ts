// @vitest-environment node
import { describe, expect, it, vi } from "vitest";
import { errorText, guarded } from "./errors";

describe("errorText", () => {
  it.each([
    [new Error("That address and password don’t match."), "That address and password don’t match."],
    [new Error(""), "Something went wrong."],
    ["Plain text failure", "Plain text failure"],
    ["", "Something went wrong."],
    [{ message: "From an object" }, "From an object"],
    [{ message: 42 }, "Something went wrong."],
    [42, "Something went wrong."],
    [null, "Something went wrong."],
    [undefined, "Something went wrong."],
  ])("%j", (err, text) => {
    expect(errorText(err)).toBe(text);
  });
});

describe("guarded", () => {
  it("passes a result through without a notice", async () => {
    const show = vi.fn();
    await expect(guarded(async () => 7, show)).resolves.toBe(7);
    expect(show).not.toHaveBeenCalled();
  });

  it("turns a failure into a notice and yields nothing", async () => {
    const show = vi.fn();
    await expect(guarded(() => Promise.reject(new Error("No.")), show)).resolves.toBeUndefined();
    expect(show).toHaveBeenCalledWith("No.");
  });
});
