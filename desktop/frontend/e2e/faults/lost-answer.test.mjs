// Answers lost on the way back after the server acted: a renewal that rotated the tokens, a send that stored
// the message. Neither may cost the user the account or a second copy.
import assert from "node:assert/strict";
import { randomBytes } from "node:crypto";
import { test } from "node:test";
import {
  assertNoSecretsLogged,
  call,
  eventually,
  inbox,
  listedAccounts,
  savedAccounts,
  signedInRig,
  succeeds,
} from "./rig.mjs";

test("refresh-answer-cut: the renewed session goes on and the account stays", async (t) => {
  // Tokens that live five seconds are renewed before every call.
  const { rig, program, before } = await signedInRig(t, { devserver: { tokenTtl: 5 } });
  rig.proxy.setFault("refresh-answer-cut");
  rig.proxy.dropConnections();

  // The call or the event stream, whichever renews first, meets the cut; a call may fail on it.
  const during = await call(program, "List", [{ kind: "inbox" }, 0, 50]);
  if (during.error) assert.equal(during.error, "Can’t reach the mail server. Check your connection.");
  const [cut] = await eventually(
    "the cut renewal answer",
    () => rig.proxy.cutAnswers().length > 0 && rig.proxy.cutAnswers(),
  );
  assert.match(cut.body, /"refresh_token"/, "the server had rotated the tokens whose answer was cut");

  // The next renewals, the first with the token the server had just replaced, work.
  for (let i = 0; i < 3; i++) await inbox(program);
  assert.equal(rig.proxy.cutAnswers().length, 1);
  assert.deepEqual(savedAccounts(rig), before);
  assert.deepEqual(await listedAccounts(program), before);
  assertNoSecretsLogged(rig);
});

const folder = (name) => ({ kind: "folder", name });

test("send-answer-cut: the retry from the kept draft sends it once", async (t) => {
  const { rig, program } = await signedInRig(t);
  const subject = `Lost answer ${randomBytes(4).toString("hex")}`;
  // What the composer keeps: the draft and the key it chose at the first try.
  const kept = {
    draft: {
      to: [{ name: "", email: rig.accounts[0].email }],
      cc: [],
      bcc: [],
      subject,
      body: "Only once, please.",
      quoted: "",
      in_reply_to: "",
    },
    idempotency_key: randomBytes(16).toString("hex"),
  };
  const copiesInSent = async () =>
    (await succeeds(program, "List", [folder("Sent"), 0, 50])).rows.filter((m) => m.subject === subject).length;

  rig.proxy.setFault("send-answer-cut");
  rig.proxy.dropConnections();
  const first = await call(program, "Send", [kept]);
  assert.equal(first.error, "The message may already have been sent. Check Sent before trying again.");
  assert.equal(rig.proxy.cutAnswers().length, 1, "the answer was cut after the server stored the message");
  assert.equal(await copiesInSent(), 1);

  assert.equal(await succeeds(program, "Send", [kept]), "Sent");
  rig.proxy.setFault(null);
  assert.equal(await copiesInSent(), 1);
  assertNoSecretsLogged(rig);
});
