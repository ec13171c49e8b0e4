"use client";

import { lazy, Suspense } from "react";
import { AppProvider, useApp } from "./app-context";
import { takeEarlyState } from "./early-state";
import { loadMainLayout } from "./load-main-layout";
import { NoticeView } from "./notice-view";
import { SignInScreen } from "./sign-in-screen";
import { WaitingScreen } from "./waiting-screen";

// The main layout and the menus, dialogs and tooltips under it are a chunk of their own, so a start on the
// sign-in screen does not parse and run them first.
const MainLayout = lazy(() => loadMainLayout().then((m) => ({ default: m.MainLayout })));

function Screens() {
  const waiting = useApp((app) => app.state === null);
  const main = useApp((app) => !!app.state?.current && !app.addingAccount);
  if (waiting) return <WaitingScreen />;
  if (main) {
    return (
      <Suspense fallback={<WaitingScreen />}>
        <MainLayout />
      </Suspense>
    );
  }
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
