// Starts zem-devserver with demo data and zem-mail in serve mode, each in a temporary folder,
// on free ports, and reads what they print. Shared by the browser tests, their runner and the bench.
import { spawn } from "node:child_process";
import { existsSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";

const repo = resolve(dirname(fileURLToPath(import.meta.url)), "../../..");
const buildDir = process.env.ZEM_E2E_BUILD_DIR || join(repo, "build/release");

export const programs = {
  devserver: process.env.ZEM_DEVSERVER || join(buildDir, "devserver/zem-devserver"),
  mail: process.env.ZEM_MAIL || join(buildDir, "desktop/main/zem-mail"),
};

export function missingPrograms() {
  return Object.values(programs).filter((p) => !existsSync(p));
}

// Longer where the programs start through an emulator (make windows runs them under Wine).
const START_TIMEOUT_MS = Number(process.env.ZEM_E2E_START_TIMEOUT_MS) || 15000;

function startProgram(file, args, env, pattern, timeoutMs = START_TIMEOUT_MS) {
  return new Promise((resolvePromise, reject) => {
    const child = spawn(file, args, { env: { ...process.env, ...env }, stdio: ["ignore", "pipe", "pipe"] });
    let out = "";
    let err = "";
    const timer = setTimeout(() => {
      child.kill("SIGKILL");
      reject(new Error(`${file} printed no start line within ${timeoutMs} ms:\n${out}${err}`));
    }, timeoutMs);
    child.stdout.setEncoding("utf8");
    child.stderr.setEncoding("utf8");
    child.stderr.on("data", (d) => (err += d));
    child.stdout.on("data", (d) => {
      out += d;
      if (pattern.test(out)) {
        clearTimeout(timer);
        resolvePromise({ child, output: () => out, log: () => out + err });
      }
    });
    child.on("error", (e) => {
      clearTimeout(timer);
      reject(e);
    });
    child.on("exit", (code) => {
      clearTimeout(timer);
      reject(new Error(`${file} ended with ${code} before it was ready:\n${out}${err}`));
    });
  });
}

export function stopChild(child) {
  return new Promise((resolvePromise) => {
    if (child.exitCode !== null || child.signalCode !== null) return resolvePromise();
    child.removeAllListeners("exit");
    const timer = setTimeout(() => child.kill("SIGKILL"), 3000);
    child.once("exit", () => {
      clearTimeout(timer);
      resolvePromise();
    });
    child.kill("SIGTERM");
  });
}

export function parseDemoAccounts(text) {
  const accounts = [];
  for (const m of text.matchAll(/^demo account: (\S+) password: (\S+)(?: totp: (\S+))?$/gm)) {
    accounts.push({ email: m[1], password: m[2], totp: m[3] ?? "" });
  }
  return accounts;
}

// The stand-in server with demo data, its database in `folder`; `tokenTtl` sets the access tokens' lifetime
// in seconds.
export async function startDevserver(folder, { seedBulk, seedTimeoutMs = START_TIMEOUT_MS, tokenTtl } = {}) {
  const bulkArgs = seedBulk ? ["--seed-bulk", `${seedBulk.email}:${seedBulk.count}`] : [];
  const ttlArgs = tokenTtl ? ["--token-ttl", String(tokenTtl)] : [];
  const dev = await startProgram(
    programs.devserver,
    ["--demo", "--addr", "127.0.0.1:0", "--db", join(folder, "devserver.sqlite"), ...bulkArgs, ...ttlArgs],
    {},
    /zem-devserver listening on (http:\/\/\S+)/,
    seedTimeoutMs,
  );
  return {
    child: dev.child,
    devUrl: /zem-devserver listening on (http:\/\/\S+)/.exec(dev.output())[1],
    accounts: parseDemoAccounts(dev.output()),
    adminToken: /^admin token: (\S+)$/m.exec(dev.output())?.[1] ?? "",
  };
}

// A serve-mode program whose data (and throwaway desktop folders) live in `folder`; no keyring answers, so
// its tokens stay in memory. log() is everything it has printed so far, both streams.
export async function startMail(folder, apiUrl) {
  const mail = await startProgram(
    programs.mail,
    ["--serve", "--addr", "127.0.0.1:0"],
    {
      ZEM_MAIL_DATA_DIR: join(folder, "data"),
      ZEM_API_URL: apiUrl,
      ZEM_DEV_LOGIN: "",
      XDG_DATA_HOME: join(folder, "xdg-data"),
      XDG_CACHE_HOME: join(folder, "xdg-cache"),
      XDG_CONFIG_HOME: join(folder, "xdg-config"),
      DBUS_SESSION_BUS_ADDRESS: "disabled:",
      DISPLAY: "",
    },
    /Zem Mail is serving at (http:\/\/\S+)/,
  );
  return {
    child: mail.child,
    appUrl: /Zem Mail is serving at (http:\/\/\S+)/.exec(mail.output())[1],
    log: mail.log,
  };
}

// One devserver and one serve-mode program with fresh data; stop() ends both and removes the folder.
// seedBulk: { email, count } adds that many generated messages to a demo mailbox; the devserver seeds them before
// it listens, so a large count needs a longer seedTimeoutMs.
export async function startStack({ seedBulk, seedTimeoutMs = START_TIMEOUT_MS } = {}) {
  const folder = mkdtempSync(join(tmpdir(), "zem-e2e-"));
  const started = [];
  try {
    const dev = await startDevserver(folder, { seedBulk, seedTimeoutMs });
    started.push(dev.child);
    let mail = await startMail(folder, dev.devUrl);
    started.push(mail.child);
    return {
      devUrl: dev.devUrl,
      appUrl: mail.appUrl,
      accounts: dev.accounts,
      adminToken: dev.adminToken,
      // Stops the program and starts it again on the same data folder; appUrl becomes the new address.
      async restartMail() {
        await stopChild(mail.child);
        started.splice(started.indexOf(mail.child), 1);
        mail = await startMail(folder, dev.devUrl);
        started.push(mail.child);
        this.appUrl = mail.appUrl;
        return mail.appUrl;
      },
      async stop() {
        await Promise.all(started.map(stopChild));
        rmSync(folder, { recursive: true, force: true });
      },
    };
  } catch (err) {
    await Promise.all(started.map(stopChild));
    rmSync(folder, { recursive: true, force: true });
    throw err;
  }
}

// Calls one bridge operation the way the page does.
export async function callOperation(appUrl, name, args = []) {
  const url = new URL(appUrl);
  const token = url.searchParams.get("token") ?? "";
  const response = await fetch(new URL(`/bridge/call/${name}`, url.origin), {
    method: "POST",
    headers: { "Content-Type": "application/json", "X-Zem-Token": token },
    body: JSON.stringify(args),
  });
  const body = await response.json();
  if (!response.ok || "error" in body) throw new Error(body.error ?? `HTTP ${response.status}`);
  return body.result;
}

// Delivers a message into a local user's inbox through the devserver's admin interface; yields its id.
export async function deliverMail(devUrl, adminToken, message) {
  const response = await fetch(new URL("/admin/deliver", devUrl), {
    method: "POST",
    headers: { "Content-Type": "application/json", "X-Admin-Token": adminToken },
    body: JSON.stringify(message),
  });
  const body = await response.json();
  if (!response.ok) throw new Error(body.error ?? `HTTP ${response.status}`);
  return body.id;
}
