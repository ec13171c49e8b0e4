"use client";

import { prefetchState } from "@/shell/early-state";
import App from "@/shell/app";

// Ask for the first state as soon as this script runs, before hydration.
prefetchState();

export default function Page() {
  return <App />;
}
