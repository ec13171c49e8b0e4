import { createContext, useContext } from "react";

// The signed-in user's address. Pictures are cached per user, so avatars need it; the shell provides it, and
// outside the shell (tests, the sign-in screen) it is empty.
export const MeContext = createContext("");

export function useMe(): string {
  return useContext(MeContext);
}
