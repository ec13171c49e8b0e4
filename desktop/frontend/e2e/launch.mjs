// Debian's Chromium headless shell, kept off the network except for loopback. The full browser's headless mode
// also runs its own interface pages, which on a two-core machine take the processor from the page under test.
export const chromiumLaunch = {
  executablePath: process.env.ZEM_CHROMIUM || "/usr/bin/chromium-headless-shell",
  args: [
    "--disable-gpu",
    "--disable-dev-shm-usage",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-sync",
    "--disable-quic",
    "--no-first-run",
    "--no-default-browser-check",
    "--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1, EXCLUDE localhost",
  ],
};
