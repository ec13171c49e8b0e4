"use client";

import { AppProvider, useApp } from "./app-context";
import { MainLayout } from "./main-layout";
import { NoticeView } from "./notice-view";
import { SignInScreen } from "./sign-in-screen";
import { WaitingScreen } from "./waiting-screen";

function Screens() {
  const { state, addingAccount } = useApp();
  if (!state) return <WaitingScreen />;
  if (state.current && !addingAccount) return <MainLayout />;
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
