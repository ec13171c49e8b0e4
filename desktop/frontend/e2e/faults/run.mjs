// Runs the fault suite against the programs in the release build; without them it says so and exits 0,
// as the browser tests do.
import { spawnSync } from "node:child_process";
import { readdirSync } from "node:fs";
import { dirname } from "node:path";
import { fileURLToPath } from "node:url";
import { missingPrograms } from "../programs.mjs";

const missing = missingPrograms();
if (missing.length > 0) {
  console.log(`fault tests skipped: not built yet: ${missing.join(", ")}`);
  process.exit(0);
}

const here = dirname(fileURLToPath(import.meta.url));
const files = readdirSync(here)
  .filter((name) => name.endsWith(".test.mjs"))
  .map((name) => `${here}/${name}`);
// Two files at a time: the one that waits out the request limit runs beside the others.
const result = spawnSync(
  process.execPath,
  ["--test", "--test-concurrency=2", "--test-timeout=240000", ...process.argv.slice(2), ...files],
  { stdio: "inherit" },
);
process.exit(result.status ?? 1);
