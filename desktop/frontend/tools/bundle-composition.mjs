// Which package each byte of the exported scripts comes from, read from the source maps of an export built
// with them (productionBrowserSourceMaps). Usage:
//   [DETAIL=package] node tools/bundle-composition.mjs OUT_DIR [CHUNK.js ...]
// With chunk names, only those are counted (e.g. the scripts one start runs); otherwise every chunk.
import { readFileSync, readdirSync, existsSync } from "node:fs";
import { join, basename } from "node:path";

const B64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
const digit = new Map([...B64].map((c, i) => [c, i]));

// Decodes one mappings line into segments [generatedColumn, sourceIndex | -1].
function* segments(mappings) {
  let source = 0;
  let line = 0;
  for (const lineText of mappings.split(";")) {
    let column = 0;
    for (const seg of lineText.split(",")) {
      if (!seg) continue;
      const fields = [];
      let value = 0;
      let shift = 0;
      for (const c of seg) {
        const d = digit.get(c);
        value += (d & 31) << shift;
        if (d & 32) {
          shift += 5;
        } else {
          fields.push(value & 1 ? -(value >>> 1) : value >>> 1);
          value = 0;
          shift = 0;
        }
      }
      column += fields[0];
      if (fields.length > 1) source += fields[1];
      yield { line, column, source: fields.length > 1 ? source : -1 };
    }
    line++;
  }
}

// The package a source path belongs to: node_modules/<name> or node_modules/@scope/<name>; our own code by
// its first folder under src/.
// With DETAIL naming a package, that package is split by the folder under its own (e.g. its components).
const detail = process.env.DETAIL ?? "";

export function packageOf(path) {
  const nm = path.lastIndexOf("node_modules/");
  if (nm >= 0) {
    const parts = path.slice(nm + "node_modules/".length).split("/");
    const name = parts[0].startsWith("@") ? `${parts[0]}/${parts[1]}` : parts[0];
    if (name === detail) {
      const rest = parts.slice(name.split("/").length).filter((p) => !["esm", "dist", "cjs", "src"].includes(p));
      return `${name}/${rest[0] ?? ""}`;
    }
    if (name === "next") return parts[2] === "compiled" ? `next/compiled/${parts[3]}` : "next (runtime)";
    return name;
  }
  const src = path.indexOf("/src/");
  if (src >= 0) return `app: src/${path.slice(src + 5).split("/")[0]}`;
  return "other (bundler runtime)";
}

// Bytes per package in one chunk: each mapped span runs from its segment to the next one on the line.
function attribute(js, map, totals) {
  const lines = js.split("\n");
  const sections = map.sections ?? [{ offset: { line: 0, column: 0 }, map }];
  // Index maps hold sections, each placed at an offset; spans are cut at the next segment of any section.
  const all = [];
  for (const section of sections) {
    const m = section.map;
    const { line: dl, column: dc } = section.offset;
    for (const s of segments(m.mappings)) {
      all.push({
        line: s.line + dl,
        column: s.line === 0 ? s.column + dc : s.column,
        key: s.source < 0 ? null : packageOf(m.sources[s.source]),
      });
    }
  }
  all.sort((a, b) => a.line - b.line || a.column - b.column);
  let mapped = 0;
  for (let i = 0; i < all.length; i++) {
    const s = all[i];
    const next = all[i + 1];
    const end = next && next.line === s.line ? next.column : (lines[s.line] ?? "").length;
    const bytes = Math.max(0, end - s.column);
    if (!s.key) continue;
    totals.set(s.key, (totals.get(s.key) ?? 0) + bytes);
    mapped += bytes;
  }
  const unmapped = js.length - mapped;
  totals.set("other (bundler runtime)", (totals.get("other (bundler runtime)") ?? 0) + Math.max(0, unmapped));
}

function main() {
  const [out, ...only] = process.argv.slice(2);
  if (!out) {
    console.error("usage: node tools/bundle-composition.mjs OUT_DIR [CHUNK.js ...]");
    process.exit(2);
  }
  const dir = join(out, "_next/static/chunks");
  const names = only.length ? only.map((n) => basename(n)) : readdirSync(dir).filter((n) => n.endsWith(".js"));
  const totals = new Map();
  let total = 0;
  for (const name of names) {
    const js = readFileSync(join(dir, name), "utf8");
    total += Buffer.byteLength(js);
    // The map's name is in the chunk's last line; it need not be the chunk's own name plus ".map".
    const named = /\/\/# sourceMappingURL=(\S+)\s*$/.exec(js);
    const mapFile = join(dir, named ? named[1] : `${name}.map`);
    if (!existsSync(mapFile)) {
      totals.set("unmapped chunks", (totals.get("unmapped chunks") ?? 0) + js.length);
      continue;
    }
    attribute(js, JSON.parse(readFileSync(mapFile, "utf8")), totals);
  }
  const rows = [...totals].sort((a, b) => b[1] - a[1]);
  console.log(`${names.length} chunks, ${(total / 1024).toFixed(1)} KB`);
  for (const [key, bytes] of rows) console.log(`${(bytes / 1024).toFixed(1).padStart(8)} KB  ${key}`);
}

if (process.argv[1] && import.meta.url.endsWith(basename(process.argv[1]))) main();
