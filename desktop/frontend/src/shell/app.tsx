"use client";

import { lazy, Suspense } from "react";
import { AppProvider, useApp } from "./app-context";
import { loadMainLayout } from "./load-main-layout";
import { NoticeView } from "./notice-view";
import { SignInScreen } from "./sign-in-screen";
import { WaitingScreen } from "./waiting-screen";

// The main layout and the menus, dialogs and tooltips under it are a chunk of their own, so a start on the
// sign-in screen does not parse and run them first.
const MainLayout = lazy(() => loadMainLayout().then((m) => ({ default: m.MainLayout })));

function Screens() {
  const { state, addingAccount } = useApp();
  if (!state) return <WaitingScreen />;
  if (state.current && !addingAccount) {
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
    <AppProvider>
      <Screens />
      <NoticeView />
    </AppProvider>
  );
}
