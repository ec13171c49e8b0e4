import { api } from "@/lib/bridge/api";

// What the account screens ask of the back end. Success is not read from the answers: the back end raises
// "accounts:changed", and the new state brings the screen that follows.
export const switchAccount = (id: string) => api.SwitchAccount(id);
export const signOut = (id: string) => api.SignOut(id);

// A challenge when a second step is needed, else empty text.
export const signIn = (server: string, user: string, password: string) => api.SignIn(server, user, password);
export const verifyCode = (server: string, challenge: string, code: string) => api.VerifyCode(server, challenge, code);
