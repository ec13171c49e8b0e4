"use client";

import { useState } from "react";
import { isHtmlBody, plainBody } from "@/lib/mail/body";
import type { MessageBody } from "@/lib/mail/thread-store";
import { LinkedText } from "./linked-text";
import { MailFrame } from "./mail-frame";

// One message's body, the same for the reader and the discussions: the HTML when there is any, else the text.
export function BodyView({ body }: { body: MessageBody }) {
  if (isHtmlBody(body.message)) return <MailFrame html={body.message.body_html ?? ""} />;
  return <PlainBody body={body} />;
}

function PlainBody({ body }: { body: MessageBody }) {
  const [quotedShown, setQuotedShown] = useState(false);
  const { visible, quoted } = plainBody(body.message, body.split);
  return (
    <div className="text-[14.5px] leading-[1.55] break-words">
      <div className="whitespace-pre-wrap select-text">
        <LinkedText text={visible} />
      </div>
      {quoted && (
        <>
          <button
            type="button"
            onClick={() => setQuotedShown((on) => !on)}
            aria-expanded={quotedShown}
            className="mt-2 rounded-full bg-muted px-2.5 py-0.5 text-[12px] text-muted-text outline-none hover:bg-accent focus-visible:ring-2 focus-visible:ring-ring/50"
          >
            {quotedShown ? "Hide quoted text" : "Show quoted text"}
          </button>
          {quotedShown && (
            <div className="mt-2 text-[13px] whitespace-pre-wrap text-muted-text select-text">
              <LinkedText text={quoted} />
            </div>
          )}
        </>
      )}
    </div>
  );
}
