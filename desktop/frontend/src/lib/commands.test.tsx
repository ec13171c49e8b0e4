import { render } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { type Command, readCommands, useCommands } from "./commands";

const cmd = (id: string, title = id): Command => ({ id, title, group: "Anywhere", run: vi.fn() });

function View({ commands, enabled }: { commands: Command[]; enabled?: boolean }) {
  useCommands(commands, enabled);
  return null;
}

const ids = () => readCommands().map((c) => c.id);

describe("command registry", () => {
  it("flattens the lists of the views on screen in the order they registered", () => {
    const { unmount } = render(
      <>
        <View commands={[cmd("a"), cmd("b")]} />
        <View commands={[cmd("c")]} />
      </>,
    );
    expect(ids()).toEqual(["a", "b", "c"]);
    unmount();
    expect(ids()).toEqual([]);
  });

  it("keeps each view's latest list in its place", () => {
    function Pair({ first }: { first: Command[] }) {
      return (
        <>
          <View commands={first} />
          <View commands={[cmd("z")]} />
        </>
      );
    }
    const { rerender } = render(<Pair first={[cmd("a", "old")]} />);
    rerender(<Pair first={[cmd("a", "new"), cmd("b")]} />);
    expect(readCommands().map((c) => `${c.id}:${c.title}`)).toEqual(["a:new", "b:b", "z:z"]);
  });

  it("takes a view's commands out while it is disabled or gone", () => {
    function Two({ showSecond, firstEnabled }: { showSecond: boolean; firstEnabled: boolean }) {
      return (
        <>
          <View commands={[cmd("a")]} enabled={firstEnabled} />
          {showSecond && <View commands={[cmd("b")]} />}
        </>
      );
    }
    const { rerender } = render(<Two showSecond firstEnabled />);
    rerender(<Two showSecond firstEnabled={false} />);
    expect(ids()).toEqual(["b"]);
    rerender(<Two showSecond={false} firstEnabled={false} />);
    expect(ids()).toEqual([]);
    rerender(<Two showSecond={false} firstEnabled />);
    expect(ids()).toEqual(["a"]);
  });
});
