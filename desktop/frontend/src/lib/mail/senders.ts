import { readAddress, readAddressList, shortName } from "@/lib/address";
import type { Address, Message, MessageSummary } from "@/lib/bridge/types";

function isMe(email: string, me: string): boolean {
  return me !== "" && email.toLowerCase() === me.toLowerCase();
}

// The person the conversation is with: the latest sender who is someone else, else the latest sender (a thread
// of one's own notes).
export function counterpart(messages: readonly Pick<MessageSummary, "from">[], me: string): Address {
  for (let i = messages.length - 1; i >= 0; i--) {
    const sender = readAddress(messages[i].from ?? "");
    if (sender.email !== "" && !isMe(sender.email, me)) return sender;
  }
  return readAddress(messages.at(-1)?.from ?? "");
}

export function senderLabel(from: string, me: string): string {
  const sender = readAddress(from);
  if (isMe(sender.email, me)) return "Me";
  return sender.name || sender.email;
}

// "to Ada & Bob", or "to Ada, Bob & 3 more", with the user last; empty without recipients.
export function recipientsLine(message: Pick<Message, "to" | "cc">, me: string): string {
  const addresses = [...readAddressList(message.to ?? ""), ...readAddressList(message.cc ?? "")];
  const others = addresses.filter((a) => !isMe(a.email, me)).map((a) => (a.name ? shortName(a.name) : a.email));
  const mine = addresses.filter((a) => isMe(a.email, me)).map(() => "Me");
  const names = [...others, ...mine];
  if (names.length === 0) return "";
  if (names.length <= 2) return `to ${names.join(" & ")}`;
  return `to ${names[0]}, ${names[1]} & ${names.length - 2} more`;
}

// Reply all is the default until the latest body says there is only one other recipient.
export function replyAllDefault(latest: Pick<Message, "to" | "cc"> | undefined): boolean {
  if (!latest) return true;
  return readAddressList(latest.to ?? "").length + readAddressList(latest.cc ?? "").length > 1;
}
