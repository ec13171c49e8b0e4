"use client";

import dynamic from "next/dynamic";
import { prefetchState } from "@/shell/early-state";
import { WaitingScreen } from "@/shell/waiting-screen";

const loadApp = () => import("@/shell/app");
// Start fetching the application and the state as soon as this script runs, before hydration.
const earlyApp = typeof window === "undefined" ? null : loadApp();
prefetchState();

const App = dynamic(() => earlyApp ?? loadApp(), { ssr: false, loading: () => <WaitingScreen /> });

export default function Page() {
  return <App />;
}
