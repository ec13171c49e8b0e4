#pragma once

#include <cstddef>

#include <absl/time/time.h>

// What one transport of the bridge takes on at once, shared by serve mode and the window.
namespace zem::bridge {

// Threads that run calls, per transport. A call mostly waits on the mail server, and the HTTP engine
// drives every request from one thread, so a waiting call costs only a parked thread: the cap follows how
// many calls may wait at once (a page of avatars, a few held by a slow server), not the core count. Past
// it calls queue in order of arrival.
inline constexpr size_t kCallThreads = 128;
// A thread idle this long ends, so that a burst's threads do not stay for good.
inline constexpr absl::Duration kIdleThreadExit = absl::Seconds(30);

// The largest body the bridge reads. The largest honest one is an upload of attachments in serve mode,
// and the mail server takes at most 35 MiB for a whole message, attachments included: a larger upload
// could never be sent. No call carries file bytes (attachments travel by their picked IDs).
inline constexpr size_t kMaxBody = size_t{35} << 20;

// The deepest nesting of a call's JSON. The deepest honest argument (a record holding lists of records)
// is five levels deep; without a bound, a body of brackets grows a value per byte.
inline constexpr int kMaxDepth = 64;

}  // namespace zem::bridge
