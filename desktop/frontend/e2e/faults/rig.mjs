// One stand-in server, the fault proxy in front of it and serve-mode programs on one data folder, with the
// checks every fault ends with.
import assert from "node:assert/strict";
import { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { startDevserver, startMail, stopChild } from "../programs.mjs";
import { startFaultProxy } from "./proxy.mjs";

// A test that fails or times out must not leave its programs running.
const running = new Set();
process.on("exit", () => {
  for (const child of running) child.kill("SIGKILL");
});

// Long enough for a loaded machine; a call that needs more has stopped answering.
export const ANSWER_MS = 30_000;

// `devserver` options go to the stand-in server (see startDevserver).
export async function startRig({ devserver: devOptions } = {}) {
  const folder = mkdtempSync(join(tmpdir(), "zem-faults-"));
  const started = [];
  let dev;
  let proxy;
  const stop = async () => {
    await Promise.all(started.map((p) => stopChild(p.child)));
    await proxy?.close();
    if (dev) await stopChild(dev.child);
    rmSync(folder, { recursive: true, force: true });
  };
  try {
    dev = await startDevserver(folder, devOptions);
    running.add(dev.child);
    proxy = await startFaultProxy(dev.devUrl);
    const rig = {
      folder,
      proxy,
      dataFolder: join(folder, "data"),
      accountsFile: join(folder, "data", "accounts.json"),
      accounts: dev.accounts.filter((a) => !a.totp),
      // Another program on the same data folder.
      async startProgram() {
        const program = await startMail(folder, proxy.url);
        started.push(program);
        running.add(program.child);
        return program;
      },
      // Everything every program printed, killed ones included.
      logs: () => started.map((p) => p.log()).join("\n"),
      stop,
    };
    assert.ok(rig.accounts.length >= 2, "the demo offers two accounts without a second step");
    return rig;
  } catch (err) {
    await stop();
    throw err;
  }
}

// One bridge call as the page makes it: { result } or { error }, whichever the program answers.
export async function call(program, name, args = [], { callId, timeoutMs = ANSWER_MS } = {}) {
  const url = new URL(program.appUrl);
  const headers = { "Content-Type": "application/json", "X-Zem-Token": url.searchParams.get("token") ?? "" };
  if (callId) headers["X-Zem-Call-Id"] = callId;
  let response;
  try {
    response = await fetch(new URL(`/bridge/call/${name}`, url.origin), {
      method: "POST",
      headers,
      body: JSON.stringify(args),
      signal: AbortSignal.timeout(timeoutMs),
    });
  } catch (err) {
    if (err?.name === "TimeoutError") throw new Error(`${name} did not answer within ${timeoutMs} ms`);
    throw err;
  }
  const body = await response.json();
  assert.equal(response.status, 200, `${name} answered HTTP ${response.status}: ${JSON.stringify(body)}`);
  return body;
}

export async function succeeds(program, name, args = []) {
  const answer = await call(program, name, args);
  assert.equal(answer.error, undefined, `${name} failed: ${answer.error}`);
  return answer.result;
}

export async function cancel(program, callId) {
  const url = new URL(program.appUrl);
  const response = await fetch(new URL(`/bridge/cancel/${callId}`, url.origin), {
    method: "POST",
    headers: { "X-Zem-Token": url.searchParams.get("token") ?? "" },
  });
  assert.equal(response.status, 204);
}

export const inbox = (program) => succeeds(program, "List", [{ kind: "inbox" }, 0, 50]);

export async function signIn(rig, program, account) {
  assert.equal(await succeeds(program, "SignIn", [rig.proxy.url, account.email, account.password]), "");
}

// The IDs and addresses of the accounts the program lists, in a stable order.
export async function listedAccounts(program) {
  const state = await succeeds(program, "State");
  return state.accounts.map((a) => ({ id: a.id, email: a.email })).sort((x, y) => x.email.localeCompare(y.email));
}

// The accounts file as the next start reads it; fails when it is missing, cut short or not the file's shape.
// Signs the program in to the demo's first two accounts, the second becoming current; returns what it lists.
export async function signInBoth(rig, program) {
  for (const account of rig.accounts.slice(0, 2)) await signIn(rig, program, account);
  return listedAccounts(program);
}

// A rig whose program is signed in to the first two accounts with its inbox listed, and the accounts file
// that saved.
export async function signedInRig(t, options) {
  const rig = await startRig(options);
  t.after(rig.stop);
  const program = await rig.startProgram();
  await signInBoth(rig, program);
  await inbox(program);
  return { rig, program, second: rig.accounts[1], before: savedAccounts(rig) };
}

export function savedAccounts(rig) {
  const text = readFileSync(rig.accountsFile, "utf8");
  let saved;
  assert.doesNotThrow(() => (saved = JSON.parse(text)), `accounts.json does not parse:\n${text}`);
  assert.ok(Array.isArray(saved.accounts), `accounts.json holds no account list:\n${text}`);
  return saved.accounts.map((a) => ({ id: a.id, email: a.email })).sort((x, y) => x.email.localeCompare(y.email));
}

export function temporaryFiles(rig) {
  return existsSync(rig.dataFolder) ? readdirSync(rig.dataFolder).filter((n) => n.endsWith(".tmp")) : [];
}

// No password, token or stored secret in anything a program printed.
export function assertNoSecretsLogged(rig) {
  const logs = rig.logs();
  const secrets = [...rig.accounts.map((a) => a.password), ...rig.proxy.tokens()];
  assert.ok(rig.proxy.tokens().length > 0, "the proxy saw the tokens it looks for");
  for (const secret of secrets) {
    assert.ok(!logs.includes(secret), `a secret (${secret.slice(0, 6)}…) is in the program's log:\n${logs}`);
  }
}

// Polls `probe` until it yields something truthy; the deadline only bounds a wait that never ends.
export async function eventually(what, probe, timeoutMs = ANSWER_MS) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const value = await probe();
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`still waiting for ${what} after ${timeoutMs} ms`);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

// The interface's event stream: `next(name)` waits for the next event of that name and yields its payload.
export async function bridgeEvents(program) {
  const url = new URL(program.appUrl);
  const abort = new AbortController();
  const response = await fetch(new URL(`/bridge/events?token=${url.searchParams.get("token")}`, url.origin), {
    signal: abort.signal,
  });
  assert.equal(response.status, 200);
  const reader = response.body.pipeThrough(new TextDecoderStream()).getReader();
  let buffered = "";
  return {
    async next(name, timeoutMs = ANSWER_MS) {
      const timer = setTimeout(() => abort.abort(), timeoutMs);
      try {
        for (;;) {
          const block = /event: (\S+)\ndata: (.*)\n\n/.exec(buffered);
          if (block) {
            buffered = buffered.slice(block.index + block[0].length);
            if (block[1] === name) return JSON.parse(block[2]);
            continue;
          }
          const { value, done } = await reader.read();
          if (done) throw new Error(`the event stream ended before ${name}`);
          buffered += value;
        }
      } catch (err) {
        if (abort.signal.aborted) throw new Error(`no ${name} event within ${timeoutMs} ms`);
        throw err;
      } finally {
        clearTimeout(timer);
      }
    },
    close: () => abort.abort(),
  };
}
