"use client";

import { useEffect, useMemo, useState } from "react";
import { readAddress } from "@/lib/address";
import type { Message } from "@/lib/bridge/types";
import { isHtmlBody, plainBody } from "@/lib/mail/body";
import { prepareMail } from "@/lib/mail/mail-document";
import { remoteDecision, setHeld, useRemoteImages, useRemoteImageSettings } from "@/lib/mail/remote-images";
import type { MessageBody } from "@/lib/mail/thread-store";
import { LinkedText } from "./linked-text";
import { MailFrame } from "./mail-frame";
import { RemoteImagesBar } from "./remote-images-bar";
import { useApp } from "@/state/app-context";

// One message's body, the same for the reader and the discussions: the HTML when there is any, else the text.
export function BodyView({ body }: { body: MessageBody }) {
  if (isHtmlBody(body.message)) return <HtmlBody message={body.message} />;
  return <PlainBody body={body} />;
}

// Remote pictures wait for the user's word (or the sender's place on the account's list); the bar says so.
function HtmlBody({ message }: { message: Message }) {
  const account = useApp((app) => app.state?.current?.id);
  useRemoteImageSettings(account);
  const sender = readAddress(message.from ?? "").email;
  const decision = useRemoteImages((s) => (s.account === account ? remoteDecision(s, message.id, sender) : "unknown"));
  const remoteShown = decision === "show";
  const html = message.body_html ?? "";
  const prepared = useMemo(() => prepareMail(html, remoteShown), [html, remoteShown]);
  const held = prepared.remote && decision === "hold";

  useEffect(() => {
    setHeld(message.id, sender, held);
    return () => setHeld(message.id, sender, false);
  }, [message.id, sender, held]);

  return (
    <>
      {held && <RemoteImagesBar messageId={message.id} sender={sender} />}
      <MailFrame key={remoteShown ? "remote" : "held"} srcDoc={prepared.document} />
    </>
  );
}

function PlainBody({ body }: { body: MessageBody }) {
  const [quotedShown, setQuotedShown] = useState(false);
  const { visible, quoted } = plainBody(body.message, body.split);
  return (
    <div className="text-prose leading-[1.55] break-words">
      <div className="whitespace-pre-wrap select-text">
        <LinkedText text={visible} />
      </div>
      {quoted && (
        <>
          <button
            type="button"
            onClick={() => setQuotedShown((on) => !on)}
            aria-expanded={quotedShown}
            className="mt-2 rounded-full bg-muted px-2.5 py-0.5 text-small text-muted-text outline-none hover:bg-accent focus-visible:ring-2 focus-visible:ring-ring/50"
          >
            {quotedShown ? "Hide quoted text" : "Show quoted text"}
          </button>
          {quotedShown && (
            <div className="mt-2 text-ui whitespace-pre-wrap text-muted-text select-text">
              <LinkedText text={quoted} />
            </div>
          )}
        </>
      )}
    </div>
  );
}
