import { defineConfig, globalIgnores } from "eslint/config";
import nextVitals from "eslint-config-next/core-web-vitals";
import nextTs from "eslint-config-next/typescript";

// The folders of the features, which only the shell composes.
const features = [
  "./src/calendar",
  "./src/compose",
  "./src/discussions",
  "./src/mail",
  "./src/palette",
  "./src/search",
];

export default defineConfig([
  ...nextVitals,
  ...nextTs,
  globalIgnores([
    ".next/**",
    "out/**",
    "node_modules/**",
    "test-results/**",
    "playwright-report/**",
    "cache/**",
    "next-env.d.ts",
    "src/lib/bridge/generated*.ts",
  ]),
  {
    rules: {
      "import/no-cycle": ["error", { ignoreExternal: true }],
      "import/no-restricted-paths": [
        "error",
        {
          zones: [
            {
              target: ["./src/components", "./src/lib", "./src/hooks", "./src/state", ...features],
              from: "./src/shell",
              message: "Only the shell composes the features; features and shared code never reach into it.",
            },
            {
              target: "./src/state",
              from: features,
              message: "State lies below the features.",
            },
            {
              target: "./src/lib",
              from: "./src/components",
              message: "Library code imports no React components.",
            },
          ],
        },
      ],
    },
  },
  {
    // Playwright's fixtures hand their value on through a `use` callback that is no React hook.
    files: ["e2e/**"],
    rules: { "react-hooks/rules-of-hooks": "off" },
  },
]);
