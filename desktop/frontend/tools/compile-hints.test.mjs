import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterEach, describe, expect, it } from "vitest";
import { HINT, legacyScripts, markExport } from "./compile-hints.mjs";

const page = `<!DOCTYPE html><html><head>
<script src="/_next/static/chunks/a.js" async=""></script>
<script src="/_next/static/chunks/polyfill.js?v=1" noModule=""></script>
<script>self.__next_f=[]</script></head></html>`;

describe("compile hints", () => {
  let dir = "";
  afterEach(() => rmSync(dir, { recursive: true, force: true }));

  it("finds only the scripts a page loads for older browsers", () => {
    expect([...legacyScripts(page)]).toEqual(["/_next/static/chunks/polyfill.js"]);
  });

  it("marks every other script of the export once, and nothing else", () => {
    dir = mkdtempSync(join(tmpdir(), "zem-hints-"));
    const chunks = join(dir, "_next/static/chunks");
    mkdirSync(chunks, { recursive: true });
    writeFileSync(join(dir, "index.html"), page);
    writeFileSync(join(chunks, "a.js"), "run()");
    writeFileSync(join(chunks, "lazy.js"), "later()");
    writeFileSync(join(chunks, "polyfill.js"), "old()");
    writeFileSync(join(chunks, "style.css"), "a{}");

    expect(markExport(dir)).toBe(2);
    expect(markExport(dir)).toBe(2);
    expect(readFileSync(join(chunks, "a.js"), "utf8")).toBe(`${HINT}run()`);
    expect(readFileSync(join(chunks, "lazy.js"), "utf8")).toBe(`${HINT}later()`);
    expect(readFileSync(join(chunks, "polyfill.js"), "utf8")).toBe("old()");
    expect(readFileSync(join(chunks, "style.css"), "utf8")).toBe("a{}");
    expect(readFileSync(join(dir, "index.html"), "utf8")).toBe(page);
  });
});
