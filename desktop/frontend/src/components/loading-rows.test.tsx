import { render, screen } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { LabelChip } from "./label-chip";
import { LoadingRows, loadingBarWidth } from "./loading-rows";

describe("loading rows", () => {
  it("shows ten rows whose middle bar is 40% plus 17 times the row modulo 40", () => {
    render(<LoadingRows />);
    expect(screen.getAllByTestId("loading-row")).toHaveLength(10);
    expect([0, 1, 2, 3, 9].map(loadingBarWidth)).toEqual(["40%", "57%", "74%", "51%", "73%"]);
  });
});

describe("label chip", () => {
  it("writes the name in lower case, in its colour when it has one", () => {
    const { container, rerender } = render(<LabelChip label={{ name: "Work Stuff", color: "rose" }} />);
    const chip = container.firstElementChild as HTMLElement;
    expect(chip.textContent).toBe("work stuff");
    expect(chip.style.color).toBe("color-mix(in srgb, #E11D48 55%, var(--color-foreground))");
    rerender(<LabelChip label={{ name: "Plain", color: "not-a-colour" }} />);
    const plain = container.firstElementChild as HTMLElement;
    expect(plain.style.color).toBe("");
    expect(plain.className).toContain("bg-chip");
  });
});
