// The stand-in server takes requests and never answers them. Kept apart from the other faults because the
// program's own limit per request (a minute) has to run out, which the other files run beside.
import assert from "node:assert/strict";
import { test } from "node:test";
import {
  assertNoSecretsLogged,
  call,
  cancel,
  eventually,
  inbox,
  listedAccounts,
  savedAccounts,
  signedInRig,
} from "./rig.mjs";

const LIST = [{ kind: "inbox" }, 0, 50];
// The request limit plus room for a loaded machine.
const PAST_THE_LIMIT_MS = 120_000;

test("hang: held calls end at the request limit or when cancelled, and nothing else waits for them", async (t) => {
  const { rig, program, before } = await signedInRig(t);

  rig.proxy.setFault("hang");
  const heldRequests = () => rig.proxy.requestsDuring("hang").filter((url) => url !== "/api/events");
  const abandoned = call(program, "List", LIST, { timeoutMs: PAST_THE_LIMIT_MS });
  const cancelled = call(program, "List", LIST, { callId: "faults-cancelled" });
  await eventually("both calls to reach the server", () => heldRequests().length >= 2);

  assert.deepEqual(await listedAccounts(program), before, "State answers while calls hang");
  assert.ok(Array.isArray((await call(program, "RecordSearch", ["while it hangs"])).result));
  await cancel(program, "faults-cancelled");
  assert.ok((await cancelled).error, "the cancelled call answers");

  // The server is back; what hangs still hangs, and new calls go through beside it.
  rig.proxy.setFault(null);
  await inbox(program);
  assert.equal((await abandoned).error, "Can’t reach the mail server. Check your connection.");

  assert.deepEqual(savedAccounts(rig), before);
  assert.deepEqual(await listedAccounts(program), before);
  await inbox(program);
  assertNoSecretsLogged(rig);
});
