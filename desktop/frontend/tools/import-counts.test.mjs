import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { afterEach, describe, expect, it } from "vitest";
import { featureToShell, folderCounts, importCycles, importedNames, importGraph } from "./import-counts.mjs";

describe("import counts", () => {
  let dir = "";
  afterEach(() => rmSync(dir, { recursive: true, force: true }));

  function tree(files) {
    dir = mkdtempSync(join(tmpdir(), "zem-imports-"));
    for (const [path, text] of Object.entries(files)) {
      mkdirSync(dirname(join(dir, path)), { recursive: true });
      writeFileSync(join(dir, path), text);
    }
    return importGraph(dir);
  }

  it("reads static, type-only, re-exported and dynamic imports, and no other text", () => {
    const text = [
      'import { a } from "./a";',
      'import type { B } from "@/lib/b";',
      'export { c } from "../c";',
      'const D = () => import("@/d/page");',
      'import "./side-effect";',
      'const s = "from \\"./not-an-import\\"";',
    ].join("\n");
    expect(importedNames(text).sort()).toEqual(["../c", "./a", "./side-effect", "@/d/page", "@/lib/b"]);
  });

  it("counts the imports between folders and names the features' imports of the shell", () => {
    const graph = tree({
      "mail/list.tsx": 'import { useApp } from "@/state/app";\nimport { Sidebar } from "@/shell/sidebar";',
      "mail/row.tsx": 'import { cn } from "../lib/utils";',
      "shell/sidebar.tsx": 'import { List } from "@/mail/list";',
      "state/app.ts": "export const useApp = 1;",
      "lib/utils.ts": "export const cn = 1;",
    });
    expect(Object.fromEntries(folderCounts(graph))).toEqual({
      "mail → lib": 1,
      "mail → shell": 1,
      "mail → state": 1,
      "shell → mail": 1,
    });
    expect(featureToShell(graph)).toEqual(["mail/list.tsx → shell/sidebar.tsx"]);
  });

  it("finds each cycle once, type-only ones and a file importing itself included", () => {
    const graph = tree({
      "a/one.ts": 'import { two } from "./two";',
      "a/two.ts": 'import type { Three } from "@/b/three";',
      "b/three.ts": 'import { one } from "@/a/one";',
      "b/self.ts": 'import { me } from "./self";',
      "b/leaf.ts": 'import { one } from "@/a/one";',
    });
    expect(importCycles(graph).sort()).toEqual([["a/one.ts", "a/two.ts", "b/three.ts"], ["b/self.ts"]]);
  });
});
