// An HTTP proxy between the program and the stand-in server that misbehaves on demand, and remembers every
// token it carried so that the tests can look for them where they must not be.
import http from "node:http";

// The stream's limit per line is 1 MiB; this is past it by a margin.
const LONG_LINE_BYTES = 1024 * 1024 + 4096;

const json = (res, status, body) => {
  res.writeHead(status, { "Content-Type": "application/json" });
  res.end(JSON.stringify(body));
};

const openStream = (res, text) => {
  res.writeHead(200, { "Content-Type": "text/event-stream", "Cache-Control": "no-cache" });
  res.write(text);
};

// Each fault answers the requests it takes over and returns true; the rest go to the server.
const faults = {
  "server-error": (req, res) => (json(res, 500, { error: "internal error" }), true),
  // Held until the program gives up on it or the proxy closes.
  hang: (req) => req.url !== "/api/events",
  "stream-cut": (req, res) => {
    if (req.url !== "/api/events") return false;
    openStream(res, 'event: connected\ndata: {}\n\nevent: mailbox_update\ndata: {"mailbox_');
    // Ending the socket itself, after what was written is sent, leaves the chunk and the line unfinished.
    res.socket.end();
    return true;
  },
  "long-line": (req, res) => {
    if (req.url !== "/api/events") return false;
    openStream(res, `event: connected\ndata: {}\n\nevent: mailbox_update\ndata: ${"x".repeat(LONG_LINE_BYTES)}`);
    return true;
  },
  "malformed-json": (req, res) => {
    if (req.url === "/api/events") {
      openStream(res, 'event: connected\ndata: {}\n\nevent: mailbox_update\ndata: {"mailbox_id": "INB\n\n');
      return true;
    }
    res.writeHead(200, { "Content-Type": "application/json" });
    res.end('{"messages": [{"id": "1", "subject": ');
    return true;
  },
  "refresh-refused-401": (req, res, request) => refuseSession(req, res, request, 401),
  "refresh-refused-400": (req, res, request) => refuseSession(req, res, request, 400),
  // The server acts on the request, but the body of its 200 answer is cut short on the way back, once.
  "refresh-answer-cut": (req, res, request) => cutAnswerOnce("/api/auth/session/refresh", req, res, request),
  "send-answer-cut": (req, res, request) => cutAnswerOnce("/api/compose", req, res, request),
};

function cutAnswerOnce(path, req, res, { forward, cut }) {
  if (req.url !== path || cut.done) return false;
  cut.done = true;
  forward({ cut: true });
  return true;
}

// The server has ended one session: its access token is refused as if it had expired, and so is its
// refresh token at the renewal. Other sessions go on.
function refuseSession(req, res, { bearer, body, refused }, status) {
  if (req.url === "/api/auth/session/refresh" && refused.has(body?.refresh_token)) {
    json(res, status, { error: "invalid refresh token" });
    return true;
  }
  if (!refused.has(bearer)) return false;
  json(res, 401, { error: "invalid or expired token" });
  return true;
}

const parse = (text) => {
  try {
    return JSON.parse(text);
  } catch {
    // Not every body is JSON; those hold no tokens.
    return null;
  }
};

const tokensIn = (answer) =>
  ["token", "access_token", "refresh_token"].map((key) => answer?.[key]).filter((t) => typeof t === "string" && t);

export async function startFaultProxy(target) {
  const upstream = new URL(target);
  const sockets = new Set();
  const tokens = new Set();
  // Each signed-in user's tokens, renewed ones included.
  const sessions = new Map();
  const requests = [];
  let fault = null;
  let refused = new Set();
  let cut = { done: false };
  // The whole answers that a cut kept from the program.
  const cutAnswers = [];

  // Files the tokens of a sign-in or renewal answer under the session they belong to.
  const remember = (request, answer) => {
    const issued = tokensIn(answer);
    for (const t of issued) tokens.add(t);
    let session = request?.username ? sessions.get(request.username) : undefined;
    if (!session && request?.username) sessions.set(request.username, (session = new Set()));
    session ??= [...sessions.values()].find((s) => s.has(request?.refresh_token));
    for (const t of issued) session?.add(t);
  };

  // With `cut`, a 200 answer's headers and the first half of its body are passed on, then the connection
  // is closed: the request was carried out and its answer lost.
  const forward = (req, res, body, request, { cut = false } = {}) => {
    const outgoing = http.request(
      {
        host: upstream.hostname,
        port: upstream.port,
        method: req.method,
        path: req.url,
        headers: { ...req.headers, host: upstream.host },
      },
      (answer) => {
        res.writeHead(answer.statusCode ?? 502, answer.headers);
        if (cut && answer.statusCode === 200) {
          const chunks = [];
          answer.on("data", (d) => chunks.push(d));
          answer.on("end", () => {
            const whole = Buffer.concat(chunks);
            cutAnswers.push({ url: req.url, body: whole.toString("utf8") });
            if (req.url.startsWith("/api/auth/")) remember(request, parse(whole.toString("utf8")));
            res.write(whole.subarray(0, Math.floor(whole.length / 2)), () => res.socket?.destroy());
          });
          return;
        }
        if (!req.url.startsWith("/api/auth/")) {
          answer.pipe(res);
          return;
        }
        let text = "";
        answer.setEncoding("utf8");
        answer.on("data", (d) => (text += d));
        answer.on("end", () => {
          remember(request, parse(text));
          res.end(text);
        });
      },
    );
    outgoing.on("error", () => res.socket?.destroy());
    res.on("close", () => outgoing.destroy());
    outgoing.end(body);
  };

  const server = http.createServer((req, res) => {
    const bearer = /^Bearer (.+)$/.exec(req.headers.authorization ?? "")?.[1];
    if (bearer) tokens.add(bearer);
    requests.push({ url: req.url, fault });
    const chunks = [];
    req.on("data", (d) => chunks.push(d));
    req.on("end", () => {
      const body = Buffer.concat(chunks);
      const request = parse(body.toString("utf8"));
      for (const t of tokensIn(request)) tokens.add(t);
      const forwardThis = (options) => forward(req, res, body, request, options);
      if (fault && faults[fault](req, res, { bearer, body: request, refused, cut, forward: forwardThis })) return;
      forward(req, res, body, request);
    });
  });
  server.on("connection", (socket) => {
    sockets.add(socket);
    socket.on("close", () => sockets.delete(socket));
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));

  return {
    url: `http://127.0.0.1:${server.address().port}`,
    // Every access and refresh token seen in a request or an answer.
    tokens: () => [...tokens],
    // The requests that arrived while `name` was in force.
    requestsDuring: (name) => requests.filter((r) => r.fault === name).map((r) => r.url),
    cutAnswers: () => [...cutAnswers],
    // `user` names the signed-in user whose session a refused renewal ends.
    setFault(name, { user } = {}) {
      if (name !== null && !(name in faults)) throw new Error(`no fault named ${name}`);
      fault = name;
      refused = sessions.get(user) ?? new Set();
      cut = { done: false };
    },
    // Ends every held or open connection, as a server that went away would.
    dropConnections() {
      for (const socket of sockets) socket.destroy();
    },
    close() {
      for (const socket of sockets) socket.destroy();
      return new Promise((resolve) => server.close(() => resolve()));
    },
  };
}
