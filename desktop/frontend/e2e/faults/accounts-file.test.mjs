// The accounts file under programs that die while saving it, and under two programs saving it at once.
import assert from "node:assert/strict";
import { once } from "node:events";
import { existsSync, watch } from "node:fs";
import { join } from "node:path";
import { test } from "node:test";
import {
  assertNoSecretsLogged,
  call,
  inbox,
  listedAccounts,
  savedAccounts,
  signInBoth,
  startRig,
  succeeds,
  temporaryFiles,
} from "./rig.mjs";

// Each call below saves the accounts file: a recent search, or a switch between the two accounts.
function keepSaving(program, accounts, tag) {
  let stopped = false;
  let answered = 0;
  const failures = [];
  const waiters = [];
  const loop = async () => {
    for (let i = 0; !stopped; i++) {
      const answer =
        i % 3 === 2
          ? await call(program, "SwitchAccount", [accounts[i % accounts.length].id])
          : await call(program, "RecordSearch", [`${tag} ${i}`]);
      if (answer.error) failures.push(answer.error);
      answered++;
      for (const w of waiters) if (answered >= w.count) w.resolve();
    }
  };
  // Several callers at once keep a save under way most of the time.
  const loops = [loop(), loop(), loop()];
  const ended = Promise.all(loops).then(() => {
    throw new Error("the calls ended early");
  });
  ended.catch(() => {});
  return {
    failures,
    reached: (count) =>
      Promise.race([
        ended,
        new Promise((resolve) => (answered >= count ? resolve() : waiters.push({ count, resolve }))),
      ]),
    // Calls to a killed program fail to connect, which ends them too.
    stop: () => {
      stopped = true;
      return Promise.allSettled(loops);
    },
    // Stops and fails with the first call that could not be made.
    finish: async () => {
      stopped = true;
      await Promise.all(loops);
    },
  };
}

// Kills the program as the nth save's temporary file appears, which is while that save writes it.
function killDuringSave(rig, program, nth) {
  let seen = 0;
  return new Promise((resolve) => {
    const watcher = watch(rig.dataFolder, (event, name) => {
      if (!name?.endsWith(".tmp") || !existsSync(join(rig.dataFolder, name)) || ++seen < nth) return;
      program.child.kill("SIGKILL");
      watcher.close();
      resolve();
    });
  });
}

test("killed while saving the accounts file, the program starts again with the same accounts", async (t) => {
  const rig = await startRig();
  t.after(rig.stop);
  let program = await rig.startProgram();
  const accounts = await signInBoth(rig, program);
  assert.deepEqual(savedAccounts(rig), accounts);

  // A different save each round, so the kill lands at different points of the program's work.
  for (const nth of [1, 2, 3, 5, 8, 13, 21]) {
    const exited = once(program.child, "exit");
    const killed = killDuringSave(rig, program, nth);
    const saving = keepSaving(program, accounts, `round ${nth}`);
    await killed;
    await exited;
    await saving.stop();

    assert.deepEqual(savedAccounts(rig), accounts, `after the kill during save ${nth}`);
    program = await rig.startProgram();
    assert.deepEqual(await listedAccounts(program), accounts);
    assert.deepEqual(temporaryFiles(rig), [], "the new start removed what the killed save left");
    // The tokens were in the killed program's memory only; signing in again is a save as well.
    assert.deepEqual(await signInBoth(rig, program), accounts);
  }

  await inbox(program);
  assert.deepEqual(savedAccounts(rig), accounts);
  assertNoSecretsLogged(rig);
});

test("two programs on one data folder both save the accounts file and neither loses it", async (t) => {
  const rig = await startRig();
  t.after(rig.stop);
  const programs = [await rig.startProgram(), await rig.startProgram()];
  const accounts = await signInBoth(rig, programs[0]);
  assert.deepEqual(await signInBoth(rig, programs[1]), accounts);

  const savers = programs.map((p, n) => keepSaving(p, accounts, `program ${n}`));
  await Promise.all(savers.map((s) => s.reached(60)));
  await Promise.all(savers.map((s) => s.finish()));

  for (const saver of savers) assert.deepEqual(saver.failures, []);
  assert.deepEqual(savedAccounts(rig), accounts);
  assert.deepEqual(temporaryFiles(rig), [], "every save removed or renamed its temporary file");
  for (const program of programs) {
    assert.deepEqual(await listedAccounts(program), accounts);
    await inbox(program);
    assert.ok(Array.isArray(await succeeds(program, "RecentSearches")));
  }
  assertNoSecretsLogged(rig);
});
