// Shared by the web interface's figures: how a figure is printed and summarised.
import { gzipSync } from "node:zlib";

export const kb = (bytes) => (bytes / 1024).toFixed(1);
export const gz = (buf) => gzipSync(buf, { level: 9 }).length;

export function median(values) {
  const s = [...values].sort((a, b) => a - b);
  const m = Math.floor(s.length / 2);
  return s.length % 2 ? s[m] : (s[m - 1] + s[m]) / 2;
}

// Figures only: a value over its goal is marked, and the run still succeeds.
export function report(name, value, unit, limit) {
  const ok = value <= limit;
  console.log(`${name}: ${value} ${unit} (limit ${limit} ${unit}) ${ok ? "ok" : "OVER"}`);
}
