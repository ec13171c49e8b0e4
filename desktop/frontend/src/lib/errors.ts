export const FALLBACK_ERROR = "Something went wrong.";

export function errorText(err: unknown): string {
  if (err instanceof Error && err.message !== "") return err.message;
  if (err && typeof err === "object" && "message" in err) {
    const message = (err as { message: unknown }).message;
    if (typeof message === "string" && message !== "") return message;
  }
  if (typeof err === "string" && err !== "") return err;
  return FALLBACK_ERROR;
}

// Runs a service call; a failure becomes a notice and the call yields nothing.
export async function guarded<T>(call: () => Promise<T>, show: (message: string) => void): Promise<T | undefined> {
  try {
    return await call();
  } catch (err) {
    show(errorText(err));
    return undefined;
  }
}
