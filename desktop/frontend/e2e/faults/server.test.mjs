// The stand-in server misbehaving behind the proxy while a program with two accounts keeps working.
import assert from "node:assert/strict";
import { test } from "node:test";
import {
  assertNoSecretsLogged,
  bridgeEvents,
  call,
  eventually,
  inbox,
  listedAccounts,
  savedAccounts,
  signedInRig,
  succeeds,
} from "./rig.mjs";

const failsWith = (text) => (answer) => assert.equal(answer.error, text);

// An accepted stream that then breaks is given up and opened again, more than once while the fault lasts.
const reopensTheStream = async ({ rig, program, fault }) => {
  await eventually(
    "the event stream opened twice into the fault",
    () => rig.proxy.requestsDuring(fault).filter((url) => url === "/api/events").length >= 2,
  );
  await inbox(program);
};

const cases = [
  {
    fault: "server-error",
    during: async ({ program }) => failsWith("internal error")(await call(program, "List", [{ kind: "inbox" }, 0, 50])),
  },
  {
    fault: "malformed-json",
    during: async ({ program, events }) => {
      failsWith("The server sent something this version of the app can’t read.")(
        await call(program, "List", [{ kind: "inbox" }, 0, 50]),
      );
      // The event's broken data still reaches the interface, without a mailbox; an earlier real change may come first.
      while ((await events.next("mail:changed")) !== "");
    },
  },
  { fault: "stream-cut", during: reopensTheStream },
  { fault: "long-line", during: reopensTheStream },
  {
    // The renewal's answer is no verdict on the session: the tokens are kept for when the server is back.
    fault: "refresh-refused-400",
    during: async ({ program }) =>
      assert.ok((await call(program, "List", [{ kind: "inbox" }, 0, 50])).error, "the call fails while refused"),
  },
  {
    // A refused refresh token ends that session: its account (the current one) goes, the other stays and opens.
    fault: "refresh-refused-401",
    during: async ({ program }) => {
      failsWith("Your session has ended. Sign in again.")(await call(program, "List", [{ kind: "inbox" }, 0, 50]));
      // The next account's session opens once the ended one is gone.
      await eventually("the ended account to be forgotten", async () => {
        const state = await succeeds(program, "State");
        return state.accounts.length === 1 && state.current?.id === state.accounts[0].id;
      });
    },
    forgetsCurrent: true,
  },
];

for (const tc of cases) {
  test(`${tc.fault}: the program answers, keeps its accounts and recovers`, async (t) => {
    const { rig, program, second, before } = await signedInRig(t);
    const events = await bridgeEvents(program);
    t.after(events.close);

    rig.proxy.setFault(tc.fault, { user: second.email });
    // Open connections were made before the fault; the program's next ones meet it.
    rig.proxy.dropConnections();
    await tc.during({ rig, program, events, fault: tc.fault });
    assert.ok((await listedAccounts(program)).length > 0, "State answers during the fault");
    rig.proxy.setFault(null);

    const expected = tc.forgetsCurrent ? before.filter((a) => a.email !== second.email) : before;
    assert.deepEqual(savedAccounts(rig), expected);
    assert.deepEqual(await listedAccounts(program), expected);
    await inbox(program);
    assertNoSecretsLogged(rig);
  });
}
