// Records as the service sends and receives them, and the events with their payloads: generated from the
// C++ declarations (see generated.ts).
export type * from "./generated";

// How ReplyDraft answers a message.
export type ReplyMode = "reply" | "replyAll" | "forward";
