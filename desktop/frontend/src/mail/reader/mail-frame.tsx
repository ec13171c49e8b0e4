"use client";

import { useEffect, useMemo, useRef, useState } from "react";
import { frameHeight, INITIAL_FRAME_HEIGHT } from "@/lib/mail/body";
import { isOpenableLink } from "@/lib/mail/links";
import { mailDocument } from "@/lib/mail/mail-document";
import { useApp } from "@/shell/app-context";
import { openURL } from "./open-url";

// A mail's HTML, in a frame that runs none of its scripts and cannot navigate. Same-origin access is what
// lets the page measure it and catch its link clicks.
export function MailFrame({ html }: { html: string }) {
  const frame = useRef<HTMLIFrameElement>(null);
  const stop = useRef<() => void>(undefined);
  const [height, setHeight] = useState(INITIAL_FRAME_HEIGHT);
  const show = useApp((app) => app.show);
  const srcDoc = useMemo(() => mailDocument(html), [html]);

  useEffect(() => () => stop.current?.(), []);

  const onLoad = () => {
    stop.current?.();
    const doc = frame.current?.contentDocument;
    if (!doc) return;
    const measure = () => setHeight(frameHeight(doc.documentElement.scrollHeight));
    const onClick = (e: MouseEvent) => {
      const link = e.target instanceof Element ? e.target.closest("a") : null;
      if (!link) return;
      e.preventDefault();
      const href = link.getAttribute("href") ?? "";
      if (isOpenableLink(href)) openURL(href, show);
    };
    doc.addEventListener("click", onClick, true);
    doc.addEventListener("load", measure, true);
    const resize = typeof ResizeObserver === "undefined" ? undefined : new ResizeObserver(measure);
    resize?.observe(doc.documentElement);
    if (doc.body) resize?.observe(doc.body);
    measure();
    stop.current = () => {
      doc.removeEventListener("click", onClick, true);
      doc.removeEventListener("load", measure, true);
      resize?.disconnect();
    };
  };

  return (
    <div className="overflow-hidden rounded-lg bg-white dark:p-3">
      <iframe
        ref={frame}
        title="Message"
        sandbox="allow-same-origin"
        srcDoc={srcDoc}
        onLoad={onLoad}
        style={{ height }}
        className="block w-full border-0 bg-white"
      />
    </div>
  );
}
