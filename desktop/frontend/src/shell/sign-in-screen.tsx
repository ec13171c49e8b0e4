"use client";

import { ChevronDown } from "lucide-react";
import { type ComponentProps, type FormEvent, forwardRef, useEffect, useId, useRef, useState } from "react";
import { Button } from "@/components/ui/button";
import { inputClass, labelClass } from "@/components/ui/field-classes";
import { Spinner } from "@/components/ui/spinner";
import { errorText } from "@/lib/errors";
import { DEFAULT_SERVER_URL } from "@/lib/settings";
import { cn } from "@/lib/utils";
import { useApp } from "@/state/app-context";
import { signIn, verifyCode } from "./account-calls";
import { loadMainLayout } from "./load-main-layout";

export function isFirstStepComplete(user: string, password: string) {
  return user.trim() !== "" && password !== "";
}

export function isCodeComplete(code: string) {
  return code.trim().length >= 6;
}

type SignInFieldProps = Omit<ComponentProps<"input">, "id"> & { label: string };

// A plain label and input in the field wrapper's look. The sign-in screen is the first thing painted, and its
// fields need none of the wrapper's validation machinery, which would load and run before that paint.
const SignInField = forwardRef<HTMLInputElement, SignInFieldProps>(function SignInField(
  { label, className, ...props },
  ref,
) {
  const id = useId();
  return (
    <div className="flex flex-col gap-1.5">
      <label htmlFor={id} className={labelClass}>
        {label}
      </label>
      <input ref={ref} id={id} className={cn(inputClass, className)} {...props} />
    </div>
  );
});

export function SignInScreen() {
  const defaultServer = useApp((app) => app.state?.default_server);
  const addingAccount = useApp((app) => app.addingAccount);
  const setAddingAccount = useApp((app) => app.setAddingAccount);
  const [server, setServer] = useState(() => defaultServer || DEFAULT_SERVER_URL);
  const [user, setUser] = useState("");
  const [password, setPassword] = useState("");
  const [showServer, setShowServer] = useState(false);
  const [challenge, setChallenge] = useState<string | null>(null);
  const [code, setCode] = useState("");
  const [error, setError] = useState("");
  const [busy, setBusy] = useState(false);
  const codeField = useRef<HTMLInputElement>(null);
  const userField = useRef<HTMLInputElement>(null);

  const secondStep = challenge !== null;
  const complete = secondStep ? isCodeComplete(code) : isFirstStepComplete(user, password);

  // The field takes the focus once the screen is on show: focusing forces a layout, which the first paint
  // need not wait for.
  useEffect(() => {
    let timer = 0;
    const frame = requestAnimationFrame(() => {
      timer = window.setTimeout(() => (secondStep ? codeField : userField).current?.focus(), 0);
    });
    return () => {
      cancelAnimationFrame(frame);
      clearTimeout(timer);
    };
  }, [secondStep]);

  const submit = async (e?: FormEvent) => {
    e?.preventDefault();
    if (!complete || busy) return;
    // The main layout's chunk arrives while the server checks the password.
    loadMainLayout().catch(() => undefined);
    setError("");
    setBusy(true);
    try {
      if (challenge === null) {
        const answer = await signIn(server, user, password);
        if (answer) {
          setCode("");
          setChallenge(answer);
        }
      } else {
        await verifyCode(server, challenge, code);
      }
    } catch (err) {
      setError(errorText(err));
    } finally {
      setBusy(false);
    }
  };

  const backToFirstStep = () => {
    setChallenge(null);
    setCode("");
    setError("");
  };

  return (
    <div className="drag fixed inset-0 flex items-center justify-center overflow-auto bg-background">
      <form onSubmit={submit} noValidate className="no-drag flex w-full max-w-[24rem] flex-col gap-4 px-6 py-10">
        <div
          aria-hidden
          className="flex size-[3rem] items-center justify-center rounded-xl bg-brand text-heading font-bold text-white"
        >
          Z
        </div>
        <div>
          <h1 className="text-display leading-tight font-bold">{secondStep ? "Two-step verification" : "Sign in"}</h1>
          <p className="mt-1 text-lead text-muted-text">
            {secondStep
              ? "Enter the code from your authenticator app, or a backup code."
              : "Use your Zem address and password."}
          </p>
        </div>

        {secondStep ? (
          <SignInField
            label="Verification code"
            ref={codeField}
            name="code"
            value={code}
            onChange={(e) => setCode(e.target.value)}
            inputMode="numeric"
            autoComplete="one-time-code"
            placeholder="123456"
            className="h-12 text-center text-title tracking-[0.35em]"
          />
        ) : (
          <>
            <SignInField
              label="Email or username"
              ref={userField}
              name="username"
              value={user}
              onChange={(e) => setUser(e.target.value)}
              autoComplete="username"
              spellCheck={false}
              autoCapitalize="none"
            />
            <SignInField
              label="Password"
              name="password"
              type="password"
              value={password}
              onChange={(e) => setPassword(e.target.value)}
              autoComplete="current-password"
            />
          </>
        )}

        {error && (
          <p role="alert" className="text-control text-now">
            {error}
          </p>
        )}

        <Button type="submit" size="lg" disabled={!complete || busy}>
          {busy && <Spinner />}
          {secondStep ? "Verify" : "Sign in"}
        </Button>

        <div className="flex flex-col gap-2">
          {secondStep ? (
            <Button variant="ghost" onClick={backToFirstStep}>
              Use a different account
            </Button>
          ) : (
            <>
              <div>
                <Button variant="quiet" aria-expanded={showServer} onClick={() => setShowServer((v) => !v)}>
                  Server
                  <ChevronDown aria-hidden className={cn("size-4 transition-transform", showServer && "rotate-180")} />
                </Button>
              </div>
              {showServer && (
                <SignInField
                  label="Server address"
                  name="server"
                  value={server}
                  onChange={(e) => setServer(e.target.value)}
                  placeholder={DEFAULT_SERVER_URL}
                  spellCheck={false}
                  autoCapitalize="none"
                  autoComplete="off"
                />
              )}
            </>
          )}
          {addingAccount && (
            <Button variant="ghost" onClick={() => setAddingAccount(false)}>
              Cancel
            </Button>
          )}
        </div>
      </form>
    </div>
  );
}
