// Node-side helpers shared by the page figures: one timed input, one figure that may be skipped, and a stack
// signed in to one demo account.
import { callOperation, startStack } from "../../e2e/programs.mjs";
import { armMeasure } from "./in-page.mjs";

export const WAIT_MS = 30000;

// Times `act` from its input event to the first frame painted once `condition` holds (see armMeasure).
export async function measureOnce(page, { eventType, condition, mark, watch }, act) {
  await page.evaluate(armMeasure, { eventType, condition, mark, watch, timeoutMs: WAIT_MS });
  await act();
  return page.evaluate(() => window.__zemBenchTime);
}

// One figure's failure (a screen not there yet, a hook missing) is printed and the others still run.
export async function figure(name, measure) {
  try {
    await measure();
  } catch (err) {
    console.log(`web: ${name} skipped (${err.message.split("\n")[0]})`);
  }
}

// Null, with the reason printed, when the stack does not start or the account cannot sign in.
export async function signedInStack(what, email, options) {
  let stack;
  try {
    stack = await startStack(options);
    const account = stack.accounts.find((a) => a.email === email);
    if (!account) throw new Error(`the demo has no account ${email}`);
    await callOperation(stack.appUrl, "SignIn", [stack.devUrl, account.email, account.password]);
    return stack;
  } catch (err) {
    await stack?.stop();
    console.log(`web: ${what} skipped, the stack did not start signed in (${err.message.split("\n")[0]})`);
    return null;
  }
}
