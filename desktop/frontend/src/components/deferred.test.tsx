import { act, render, screen } from "@testing-library/react";
import { Component, type ReactNode } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { deferred } from "./deferred";

interface PartProps {
  open: boolean;
  text: string;
}

function Part({ open, text }: PartProps) {
  return open ? <p>{text}</p> : <p>closed</p>;
}

// A fetch the test answers: each call is counted and waits for `answer`.
function fetcher() {
  const calls: { resolve: (c: typeof Part) => void; reject: (e: Error) => void }[] = [];
  const load = vi.fn(
    () =>
      new Promise<typeof Part>((resolve, reject) => {
        calls.push({ resolve, reject });
      }),
  );
  return { load, calls };
}

class Catch extends Component<{ children: ReactNode }, { error: string | null }> {
  state = { error: null as string | null };
  static getDerivedStateFromError(e: Error) {
    return { error: e.message };
  }
  render() {
    return this.state.error ? <p>failed: {this.state.error}</p> : this.props.children;
  }
}

afterEach(() => {
  vi.useRealTimers();
});

describe("deferred part", () => {
  it("fetches nothing while not wanted, then fetches once and draws with the props when wanted", async () => {
    const { load, calls } = fetcher();
    const Deferred = deferred(load, { useWanted: (p: PartProps) => p.open });
    const { container, rerender } = render(<Deferred open={false} text="hello" />);
    expect(load).not.toHaveBeenCalled();
    expect(container).toBeEmptyDOMElement();

    rerender(<Deferred open text="hello" />);
    rerender(<Deferred open text="hello again" />);
    expect(load).toHaveBeenCalledTimes(1);
    expect(container).toBeEmptyDOMElement();
    await act(async () => calls[0].resolve(Part));
    expect(screen.getByText("hello again")).toBeInTheDocument();

    // Once here, closing and opening again draws at once, from the part itself.
    rerender(<Deferred open={false} text="x" />);
    expect(screen.getByText("closed")).toBeInTheDocument();
    expect(load).toHaveBeenCalledTimes(1);
  });

  it("fetches on its own once the page has been idle a while, so the first showing needs no fetch", async () => {
    vi.useFakeTimers();
    const { load, calls } = fetcher();
    const Deferred = deferred(load, { useWanted: (p: PartProps) => p.open });
    const { rerender } = render(<Deferred open={false} text="hello" />);
    await act(async () => vi.advanceTimersByTimeAsync(500));
    expect(load).not.toHaveBeenCalled();
    await act(async () => vi.advanceTimersByTimeAsync(1500));
    expect(load).toHaveBeenCalledTimes(1);
    await act(async () => calls[0].resolve(Part));

    rerender(<Deferred open text="hello" />);
    expect(screen.getByText("hello")).toBeInTheDocument();
    expect(load).toHaveBeenCalledTimes(1);
  });

  it("a failed fetch shows where the part would be, and the next showing asks again", async () => {
    const { load, calls } = fetcher();
    const Deferred = deferred(load);
    const first = render(
      <Catch>
        <Deferred open text="hello" />
      </Catch>,
    );
    await act(async () => calls[0].reject(new Error("chunk gone")));
    expect(screen.getByText("failed: chunk gone")).toBeInTheDocument();
    first.unmount();

    render(<Deferred open text="hello" />);
    expect(load).toHaveBeenCalledTimes(2);
    await act(async () => calls[1].resolve(Part));
    expect(screen.getByText("hello")).toBeInTheDocument();
  });
});
