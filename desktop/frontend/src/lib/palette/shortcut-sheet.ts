export interface SheetGroup {
  title: string;
  // Each row: the key descriptions (see lib/keys) and the action.
  rows: readonly (readonly [keys: readonly string[], action: string])[];
}

export const SHORTCUT_SHEET: readonly SheetGroup[] = [
  {
    title: "Anywhere",
    rows: [
      [["mod+k"], "Command palette"],
      [["c"], "Compose"],
      [["/"], "Search"],
      [["mod+1", "mod+2"], "Mail · Calendar"],
      [["?"], "These shortcuts"],
    ],
  },
  {
    title: "Conversations",
    rows: [
      [["j", "k"], "Next · previous"],
      [["Enter"], "Open"],
      [["e"], "Done"],
      [["h"], "Remind me"],
      [["#"], "Trash"],
      [["l"], "Label"],
      [["u"], "Read or unread"],
      [["s"], "Star"],
      [["Escape"], "Back to the list"],
    ],
  },
  {
    title: "Writing",
    rows: [
      [["r", "a", "f"], "Reply · reply all · forward"],
      [["m"], "Comment privately with your team"],
      [["mod+Enter"], "Send"],
      [["Escape"], "Close the reply"],
    ],
  },
  {
    title: "Calendar",
    rows: [
      [["t"], "Today"],
      [["ArrowLeft", "ArrowRight"], "Back · forward"],
      [["n"], "New event"],
      [["e"], "Edit the open event"],
    ],
  },
];
