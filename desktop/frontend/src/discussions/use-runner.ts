"use client";

import { useState } from "react";
import type { Discussion } from "@/lib/bridge/types";
import { errorText } from "@/lib/errors";

export interface Runner {
  pending: boolean;
  error: string;
  run: (operation: () => Promise<unknown>) => Promise<boolean>;
}

function isDiscussion(value: unknown): value is Discussion {
  return typeof value === "object" && value !== null && "id" in value && "members" in value;
}

// Every change of a panel goes through here, so one pending flag and one error line cover them all.
export function useRunner(onChange: (discussion: Discussion) => void): Runner {
  const [pending, setPending] = useState(false);
  const [error, setError] = useState("");
  const run = async (operation: () => Promise<unknown>) => {
    setPending(true);
    setError("");
    try {
      const answer = await operation();
      if (isDiscussion(answer)) onChange(answer);
      return true;
    } catch (err) {
      setError(errorText(err));
      return false;
    } finally {
      setPending(false);
    }
  };
  return { pending, error, run };
}
