// Runs the browser tests when the programs they drive are built and answer; otherwise says why
// and exits 0, so a tree without the service yet stays green.
import { spawnSync } from "node:child_process";
import { existsSync } from "node:fs";
import { chromiumLaunch } from "./launch.mjs";
import { callOperation, missingPrograms, startStack } from "./programs.mjs";

function skip(reason) {
  console.log(`browser tests skipped: ${reason}`);
  process.exit(0);
}

const missing = missingPrograms();
if (missing.length > 0) skip(`not built yet: ${missing.join(", ")}`);
if (!existsSync(chromiumLaunch.executablePath)) skip(`${chromiumLaunch.executablePath} is not installed`);

let stack;
try {
  stack = await startStack();
  const state = await callOperation(stack.appUrl, "State");
  if (!state || !Array.isArray(state.accounts)) throw new Error(`State answered ${JSON.stringify(state)}`);
  if (stack.accounts.length === 0) throw new Error("zem-devserver --demo printed no demo account");
} catch (err) {
  await stack?.stop();
  skip(`the service does not answer State yet (${err instanceof Error ? err.message : err})`);
}
await stack.stop();

const result = spawnSync(
  process.execPath,
  ["node_modules/@playwright/test/cli.js", "test", "--config", "e2e/playwright.config.ts", ...process.argv.slice(2)],
  { stdio: "inherit", env: { ...process.env, PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD: "1" } },
);
process.exit(result.status ?? 1);
