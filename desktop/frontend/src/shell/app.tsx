"use client";

import { type ComponentType, useEffect, useState } from "react";
import { AppProvider, useApp } from "@/state/app-context";
import { takeEarlyState } from "./early-state";
import { loadMainLayout } from "./load-main-layout";
import { NoticeView } from "./notice-view";
import { SignInScreen } from "./sign-in-screen";
import { WaitingScreen } from "./waiting-screen";

// The main layout and the menus, dialogs and tooltips under it are a chunk of their own, so a start on the
// sign-in screen does not parse and run them first. It is waited for without Suspense: React reveals a
// suspended boundary only some 300 ms after its fallback appeared, which held back the first inbox rows.
let loadedLayout: ComponentType | null = null;

// Whether the chunk is here; a failed fetch is thrown where the layout would be.
function useMainLayoutLoaded(wanted: boolean): boolean {
  const [loaded, setLoaded] = useState(() => loadedLayout !== null);
  const [failure, setFailure] = useState<{ error: unknown } | null>(null);
  useEffect(() => {
    if (!wanted || loaded) return;
    let live = true;
    loadMainLayout().then(
      (m) => {
        loadedLayout = m.MainLayout;
        if (live) setLoaded(true);
      },
      (error: unknown) => live && setFailure({ error }),
    );
    return () => {
      live = false;
    };
  }, [wanted, loaded]);
  if (failure) throw failure.error;
  return loaded;
}

function LoadedMainLayout() {
  const Layout = loadedLayout;
  return Layout ? <Layout /> : null;
}

function Screens() {
  const waiting = useApp((app) => app.state === null);
  const main = useApp((app) => !!app.state?.current && !app.addingAccount);
  const layoutLoaded = useMainLayoutLoaded(main);
  if (waiting) return <WaitingScreen />;
  if (main) return layoutLoaded ? <LoadedMainLayout /> : <WaitingScreen />;
  return <SignInScreen />;
}

export default function App() {
  return (
    <AppProvider firstState={takeEarlyState}>
      <Screens />
      <NoticeView />
    </AppProvider>
  );
}
