export interface SheetGroup {
  title: string;
  rows: readonly (readonly [hint: string, action: string])[];
}

export const SHORTCUT_SHEET: readonly SheetGroup[] = [
  {
    title: "Anywhere",
    rows: [
      ["⌘K", "Command palette"],
      ["c", "Compose"],
      ["/", "Search"],
      ["⌘1 · ⌘2", "Mail · Calendar"],
      ["?", "These shortcuts"],
    ],
  },
  {
    title: "Conversations",
    rows: [
      ["j · k", "Next · previous"],
      ["Enter", "Open"],
      ["e", "Done"],
      ["h", "Remind me"],
      ["#", "Trash"],
      ["l", "Label"],
      ["u", "Read or unread"],
      ["s", "Star"],
      ["Esc", "Back to the list"],
    ],
  },
  {
    title: "Writing",
    rows: [
      ["r · a · f", "Reply · reply all · forward"],
      ["m", "Comment privately with your team"],
      ["⌘ Enter", "Send"],
      ["Esc", "Close the reply"],
    ],
  },
  {
    title: "Calendar",
    rows: [
      ["t", "Today"],
      ["← · →", "Back · forward"],
      ["n", "New event"],
      ["e", "Edit the open event"],
    ],
  },
];
