// Shown until the first state arrives: nothing to read, but the window can be moved.
export function WaitingScreen() {
  return <div data-testid="waiting" className="drag fixed inset-0" />;
}
