"use client";

import dynamic from "next/dynamic";
import { WaitingScreen } from "@/shell/waiting-screen";

const App = dynamic(() => import("@/shell/app"), { ssr: false, loading: () => <WaitingScreen /> });

export default function Page() {
  return <App />;
}
