// Prints how the interface's folders import each other: imports from one top folder of `src/` into another, the
// features' imports of the shell, and the import cycles between files (type-only and dynamic imports count).
// The last two should be 0; the script exits 1 when they are not.
// Usage: node tools/import-counts.mjs [SRC_DIR]   (default: src)
import { existsSync, readdirSync, readFileSync, statSync } from "node:fs";
import { dirname, join, relative, resolve } from "node:path";
import { fileURLToPath } from "node:url";

export const FEATURES = ["calendar", "compose", "discussions", "mail", "palette", "search"];
const EXTENSIONS = [".ts", ".tsx", ".mjs", ".js"];

// The module names a source imports: static imports and re-exports, type-only ones included, and import().
export function importedNames(text) {
  const names = [];
  const patterns = [/\b(?:import|export)\s[^'"]*?\sfrom\s*["']([^"']+)["']/g, /\bimport\s*\(?\s*["']([^"']+)["']/g];
  for (const pattern of patterns) for (const m of text.matchAll(pattern)) names.push(m[1]);
  return names;
}

function sourcesUnder(dir) {
  return readdirSync(dir).flatMap((name) => {
    const p = join(dir, name);
    if (statSync(p).isDirectory()) return sourcesUnder(p);
    return /\.(ts|tsx|mjs|js)$/.test(name) && !name.endsWith(".d.ts") ? [p] : [];
  });
}

function resolveFile(base) {
  for (const candidate of [
    base,
    ...EXTENSIONS.map((e) => base + e),
    ...EXTENSIONS.map((e) => join(base, "index" + e)),
  ]) {
    if (existsSync(candidate) && statSync(candidate).isFile()) return candidate;
  }
  return null;
}

// File → the files of `src` it imports, by path relative to `src`.
export function importGraph(src) {
  const graph = new Map();
  for (const file of sourcesUnder(src)) {
    const targets = new Set();
    for (const name of importedNames(readFileSync(file, "utf8"))) {
      const base = name.startsWith("@/")
        ? join(src, name.slice(2))
        : name.startsWith(".")
          ? resolve(dirname(file), name)
          : null;
      const target = base && resolveFile(base);
      if (target) targets.add(relative(src, target));
    }
    graph.set(relative(src, file), [...targets]);
  }
  return graph;
}

const folderOf = (file) => (file.includes("/") ? file.slice(0, file.indexOf("/")) : ".");

// Imports from one top folder into another, as "from → to" with a count.
export function folderCounts(graph) {
  const counts = new Map();
  for (const [file, targets] of graph) {
    for (const target of targets) {
      const key = `${folderOf(file)} → ${folderOf(target)}`;
      if (folderOf(file) !== folderOf(target)) counts.set(key, (counts.get(key) ?? 0) + 1);
    }
  }
  return new Map([...counts].sort(([a], [b]) => a.localeCompare(b)));
}

export function featureToShell(graph) {
  return [...graph].flatMap(([file, targets]) =>
    FEATURES.includes(folderOf(file))
      ? targets.filter((t) => folderOf(t) === "shell").map((t) => `${file} → ${t}`)
      : [],
  );
}

// The cycles: each group of files that reach each other (Tarjan's strongly connected components), and each file
// that imports itself.
export function importCycles(graph) {
  let next = 0;
  const index = new Map();
  const low = new Map();
  const stack = [];
  const onStack = new Set();
  const cycles = [];
  const visit = (file) => {
    index.set(file, next);
    low.set(file, next++);
    stack.push(file);
    onStack.add(file);
    for (const target of graph.get(file) ?? []) {
      if (!index.has(target)) {
        visit(target);
        low.set(file, Math.min(low.get(file), low.get(target)));
      } else if (onStack.has(target)) {
        low.set(file, Math.min(low.get(file), index.get(target)));
      }
    }
    if (low.get(file) !== index.get(file)) return;
    const group = [];
    let member;
    do {
      member = stack.pop();
      onStack.delete(member);
      group.push(member);
    } while (member !== file);
    if (group.length > 1 || (graph.get(file) ?? []).includes(file)) cycles.push(group.sort());
  };
  for (const file of graph.keys()) if (!index.has(file)) visit(file);
  return cycles;
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const src = resolve(process.argv[2] ?? join(dirname(fileURLToPath(import.meta.url)), "../src"));
  const graph = importGraph(src);
  console.log("imports between the folders of src/:");
  for (const [pair, count] of folderCounts(graph)) console.log(`  ${pair}: ${count}`);
  const shell = featureToShell(graph);
  const cycles = importCycles(graph);
  console.log(`features → shell imports: ${shell.length}`);
  for (const line of shell) console.log(`  ${line}`);
  console.log(`import cycles: ${cycles.length}`);
  for (const group of cycles) console.log(`  ${group.join(" ↔ ")}`);
  process.exit(shell.length > 0 || cycles.length > 0 ? 1 : 0);
}
