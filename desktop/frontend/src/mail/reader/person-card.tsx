"use client";

import { Building2, Mail, MapPin, Phone } from "lucide-react";
import { useEffect, useSyncExternalStore } from "react";
import { PersonAvatar } from "@/components/person-avatar";
import { Button } from "@/components/ui/button";
import { Tooltip } from "@/components/ui/tooltip";
import type { Address, ConversationView, Person } from "@/lib/bridge/types";
import { errorText } from "@/lib/errors";
import { formatListDate } from "@/lib/format";
import { conversationOf } from "@/lib/mail/conversation-of";
import { linkLabel, linkMark, otherRecent, personName, recentSummary, telUrl, titleLine } from "@/lib/mail/person";
import { cachedPerson, ensurePerson, peopleVersion, subscribePeople } from "@/lib/person-cache";
import { useApp } from "@/state/app-context";
import { emptyDraft } from "@/state/types";
import { LinkMarkIcon } from "./link-marks";
import { openUrl } from "./open-url";

export interface PersonCardProps {
  address: Address;
  // The open conversation's subject, whose messages "Recent" leaves out.
  subject: string;
  onOpen: (conversation: ConversationView) => void;
}

export function PersonCard({ address, subject, onOpen }: PersonCardProps) {
  const me = useApp((app) => app.me);
  const show = useApp((app) => app.show);
  const compose = useApp((app) => app.compose);
  useSyncExternalStore(subscribePeople, peopleVersion, peopleVersion);
  const person = address.email ? cachedPerson(me, address.email) : null;

  useEffect(() => {
    // A failure stores nothing, so the placeholders stay and the next showing asks again.
    if (address.email) ensurePerson(me, address.email).catch(() => undefined);
  }, [me, address.email]);

  const openRecent = async (summary: ReturnType<typeof recentSummary>) => {
    try {
      const first = await conversationOf(summary);
      if (first) onOpen(first);
    } catch (err) {
      show(errorText(err));
    }
  };

  const name = personName(person, address);
  const line = person ? titleLine(person) : "";

  return (
    <aside aria-label="Contact" className="w-[18rem] shrink-0 overflow-y-auto border-l border-border p-5">
      <PersonAvatar address={address.email} name={address.name} size={64} />
      {person === undefined ? (
        <div aria-hidden className="mt-3 space-y-2">
          <div className="h-4 w-32 rounded bg-muted" />
          <div className="h-3 w-40 rounded bg-muted" />
        </div>
      ) : (
        <>
          <h3 className="mt-3 text-subheading font-semibold break-words">{name}</h3>
          {line && <p className="text-ui text-muted-text">{line}</p>}
        </>
      )}
      <p className="text-meta break-all text-muted-text select-text">{address.email}</p>
      {person && <Details person={person} show={show} />}
      <Button
        variant="secondary"
        size="sm"
        className="mt-4"
        onClick={() => compose({ draft: { ...emptyDraft(), to: [address] } })}
      >
        <Mail className="size-4" />
        Send email
      </Button>
      {person && <Recent person={person} subject={subject} onPick={(s) => void openRecent(s)} />}
      {person?.company_info && <Company person={person} show={show} />}
    </aside>
  );
}

type Show = (message: string) => void;

function Details({ person, show }: { person: Person; show: Show }) {
  const links = person.links ?? [];
  return (
    <div className="mt-3 space-y-1.5 text-ui">
      {person.department && (
        <p className="flex items-center gap-2">
          <Building2 aria-hidden className="size-4 shrink-0 text-muted-text" />
          {person.department}
        </p>
      )}
      {person.location && (
        <p className="flex items-center gap-2">
          <MapPin aria-hidden className="size-4 shrink-0 text-muted-text" />
          {person.location}
        </p>
      )}
      {(person.phones ?? []).map((phone) => (
        <button
          key={phone}
          type="button"
          onClick={() => openUrl(telUrl(phone), show)}
          className="flex items-center gap-2 rounded-md text-left outline-none hover:underline focus-visible:ring-2 focus-visible:ring-ring/50"
        >
          <Phone aria-hidden className="size-4 shrink-0 text-muted-text" />
          {phone}
        </button>
      ))}
      {person.bio && <p className="whitespace-pre-wrap text-muted-text">{person.bio}</p>}
      {links.length > 0 && (
        <div className="flex flex-wrap gap-1 pt-1">
          {links.map((link) => {
            const label = linkLabel(link);
            return (
              <Tooltip key={link.url} content={label}>
                <Button
                  variant="ghost"
                  size="icon"
                  aria-label={label}
                  onClick={() => openUrl(link.url, show)}
                  className="text-muted-foreground hover:text-muted-foreground"
                >
                  <LinkMarkIcon mark={linkMark(link.kind)} />
                </Button>
              </Tooltip>
            );
          })}
        </div>
      )}
    </div>
  );
}

function Recent({
  person,
  subject,
  onPick,
}: {
  person: Person;
  subject: string;
  onPick: (summary: ReturnType<typeof recentSummary>) => void;
}) {
  const recent = otherRecent(person.recent, subject);
  if (recent.length === 0) return null;
  return (
    <section aria-label="Recent" className="mt-5">
      <h3 className="mb-1 text-small font-semibold text-muted-text">Recent</h3>
      <ul>
        {recent.map((m) => (
          <li key={m.id}>
            <button
              type="button"
              onClick={() => onPick(recentSummary(m))}
              className="flex w-full items-baseline gap-2 rounded-md px-1 py-1 text-left text-ui outline-none hover:bg-accent focus-visible:ring-2 focus-visible:ring-ring/50"
            >
              <span className="min-w-0 flex-1 truncate">{m.subject || "(no subject)"}</span>
              {m.date && <span className="shrink-0 text-caption text-muted-text">{formatListDate(m.date)}</span>}
            </button>
          </li>
        ))}
      </ul>
    </section>
  );
}

function Company({ person, show }: { person: Person; show: Show }) {
  const info = person.company_info!;
  const url = info.url;
  const title = info.name || info.domain;
  return (
    <section aria-label="Company" className="mt-5 border-t border-border pt-4 text-ui">
      <div className="flex items-center gap-2">
        {info.logo ? (
          // eslint-disable-next-line @next/next/no-img-element
          <img src={info.logo} alt="" className="size-6 rounded" />
        ) : (
          <Building2 aria-hidden className="size-5 text-muted-text" />
        )}
        {url ? (
          <button
            type="button"
            onClick={() => openUrl(url, show)}
            className="font-medium outline-none hover:underline focus-visible:ring-2 focus-visible:ring-ring/50"
          >
            {title}
          </button>
        ) : (
          <span className="font-medium">{title}</span>
        )}
      </div>
      {info.description && <p className="mt-2 line-clamp-4 text-muted-text">{info.description}</p>}
      {info.mail_provider && <p className="mt-2 text-small text-muted-text">Email via {info.mail_provider}</p>}
    </section>
  );
}
