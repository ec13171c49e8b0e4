"use client";

import { useEffect, useRef, useState } from "react";
import { useLatest } from "@/hooks/use-latest";
import { frameHeight, INITIAL_FRAME_HEIGHT } from "@/lib/mail/body";
import { isOpenableLink } from "@/lib/mail/links";
import { useApp } from "@/state/app-context";
import { openUrl } from "./open-url";

const XLINK = "http://www.w3.org/1999/xlink";

interface FrameWatch {
  onHeight: (height: number) => void;
  onLink: (href: string) => void;
}

// Follows the document's height and takes every link click from it; yields the way to stop.
function watchDocument(doc: Document, { onHeight, onLink }: FrameWatch): () => void {
  const measure = () => onHeight(frameHeight(doc.documentElement.scrollHeight));
  const onClick = (e: MouseEvent) => {
    // The target belongs to the frame's realm, where the page's Element is not its class: no instanceof.
    // Image map areas and SVG links navigate like links do; "a" matches SVG's link element too.
    const link = (e.target as Element | null)?.closest?.("a, area");
    if (!link) return;
    e.preventDefault();
    onLink(link.getAttribute("href") ?? link.getAttributeNS(XLINK, "href") ?? "");
  };
  // Forms cannot submit from the sandbox anyway; held here too, so that nothing ever leaves the frame.
  const onSubmit = (e: Event) => e.preventDefault();
  doc.addEventListener("click", onClick, true);
  doc.addEventListener("submit", onSubmit, true);
  // Images finishing late change the height; their load events do not bubble, so they are caught on the way.
  doc.addEventListener("load", measure, true);
  const resize = typeof ResizeObserver === "undefined" ? undefined : new ResizeObserver(measure);
  resize?.observe(doc.documentElement);
  if (doc.body) resize?.observe(doc.body);
  measure();
  return () => {
    doc.removeEventListener("click", onClick, true);
    doc.removeEventListener("submit", onSubmit, true);
    doc.removeEventListener("load", measure, true);
    resize?.disconnect();
  };
}

// A mail's document (see prepareMail), in a frame that runs none of its scripts and cannot navigate.
// Same-origin access is what lets the page measure it and catch its link clicks. A new document needs a new
// frame: the caller gives each document its own key.
export function MailFrame({ srcDoc }: { srcDoc: string }) {
  const frame = useRef<HTMLIFrameElement>(null);
  const stop = useRef<() => void>(undefined);
  const [height, setHeight] = useState(INITIAL_FRAME_HEIGHT);
  const show = useApp((app) => app.show);
  const watch = useLatest<FrameWatch>({
    onHeight: setHeight,
    onLink: (href) => {
      if (isOpenableLink(href)) openUrl(href, show);
    },
  });

  const attach = (doc: Document) => {
    stop.current?.();
    stop.current = watchDocument(doc, {
      onHeight: (h) => watch.current.onHeight(h),
      onLink: (href) => watch.current.onLink(href),
    });
  };

  // The document may have finished loading before the load handler was in place.
  useEffect(() => {
    const doc = frame.current?.contentDocument;
    if (doc?.readyState === "complete" && doc.URL === "about:srcdoc") attach(doc);
    return () => stop.current?.();
    // Once, at mount: later documents announce themselves with a load event.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  return (
    <div className="overflow-hidden rounded-lg bg-white dark:p-3">
      <iframe
        ref={frame}
        title="Message"
        sandbox="allow-same-origin"
        srcDoc={srcDoc}
        onLoad={(e) => {
          const doc = e.currentTarget.contentDocument;
          if (doc) attach(doc);
        }}
        style={{ height }}
        className="block w-full border-0 bg-white"
      />
    </div>
  );
}
