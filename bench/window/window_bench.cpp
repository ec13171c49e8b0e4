// Cold start and memory of the desktop window against a bare WebKitGTK window, the script each start runs,
// and the mail list's keys in the window, for `make bench`.
// Run on a display and a session bus of its own, as scripts/bench.sh does:
//   xvfb-run -a dbus-run-session -- zem_window_bench [--runs N] [--zem-mail PATH] [--devserver PATH]
// Figures only: a figure over its goal is marked, and the run still succeeds.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "processes.h"

// Last: Xlib's macros (None, Status, True) would rewrite the project's own names.
// clang-format off
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
// clang-format on

extern char** environ;

namespace zem::bench {
namespace {

constexpr double kRatioGoal = 1.3;
constexpr double kMemoryGoalMB = 220;
// The script a signed-in start runs to its main layout with the inbox.
constexpr double kScriptBudgetKB = 450;
constexpr double kOpenGoalMs = 100;
constexpr double kMoveGoalMs = 16;
// Keys pressed in the one start that measures the list's interactions.
constexpr int kMoves = 20;
constexpr int kOpens = 9;
// The page's own work after its first paint (the inbox's first page, the event stream) is done by then.
constexpr auto kSettle = std::chrono::seconds(3);

struct Options {
  std::string zem_mail = ZEM_MAIL_PROGRAM;
  std::string devserver = ZEM_DEVSERVER_PROGRAM;
  std::string bare = ZEM_BARE_WINDOW_PROGRAM;
  std::string probe = ZEM_PAINT_PROBE_MODULE;
  std::string export_dir = ZEM_EXPORT_DIR;  // the files zem-mail carries, to weigh the scripts a start ran
  int runs = 7;
};

// What a window holds once painted: the condition the probe waits for in its page.
struct Subject {
  std::string name;
  std::vector<std::string> argv;
  std::string ready;
  bool signs_in = false;  // the first, uncounted start signs in; the counted ones start signed in
};

struct Sample {
  double paint_ms = 0;
  // From starting the program: the page's navigation began, its scripts had run (DOMContentLoaded), and
  // the ready element appeared.
  double navigation_ms = 0;
  double loaded_ms = 0;
  double ready_ms = 0;
  // The page's own marks of its start (state asked, state, layout loaded, ...), from starting the program,
  // in the order the page made them.
  std::vector<std::pair<std::string, double>> marks;
  std::vector<std::string> scripts;         // the paths of the scripts the page ran, to its paint
  std::map<std::string, double> memory_mb;  // per role, and "total"
};

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  size_t m = v.size() / 2;
  return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

std::string role(const std::string& comm) {
  if (comm.rfind("WebKitWebProces", 0) == 0) return "web";
  if (comm.rfind("WebKitNetworkPr", 0) == 0) return "network";
  return "ui";
}

void report(const std::string& name, double value, const char* unit, double goal, bool within) {
  std::printf("%s: %.2f %s (limit %.2f %s) %s\n", name.c_str(), value, unit, goal, unit,
              within ? "ok" : "OVER");
}

// The demo devserver, on a free loopback port, for the whole run.
struct Devserver {
  Spawned process;
  std::string url;
};

Result<Devserver> startDevserver(const Options& o, const std::string& work) {
  std::string dir = work + "/devserver";
  std::filesystem::create_directories(dir);
  auto p = Spawn({o.devserver, "--demo", "--db", dir + "/devserver.db", "--addr", "127.0.0.1:0"},
                 {"PATH=/usr/bin:/bin", "HOME=" + dir}, dir);
  if (!p.ok()) return p.error();
  for (int i = 0; i < 600; ++i) {
    std::ifstream out(dir + "/out");
    std::string line;
    while (std::getline(out, line)) {
      const std::string lead = "zem-devserver listening on ";
      if (line.rfind(lead, 0) == 0) return Devserver{*p, line.substr(lead.size())};
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  Stop(*p);
  return Error::Failed("the devserver never listened");
}

// The session's own environment (display, bus), with a home of the run's own so each start is cold. The
// data folder is the run's too, except that zem-mail keeps one across runs: the first run signs in, as a new
// user does once, and the counted runs start signed in, as every later start does (signing in costs the
// server's password hashing, which is no part of starting).
std::vector<std::string> runEnvironment(const std::string& dir, const std::string& work, const Options& o,
                                        const Subject& s, const std::string& server, bool first,
                                        bool interact) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string v = *e;
    for (const char* dropped : {"WAYLAND_DISPLAY=", "GTK_MODULES=", "HOME=", "XDG_", "ZEM_"}) {
      if (v.rfind(dropped, 0) == 0) v.clear();
    }
    if (!v.empty()) env.push_back(v);
  }
  for (std::string v :
       {"HOME=" + dir, "XDG_DATA_HOME=" + dir + "/xdg-data", "XDG_CACHE_HOME=" + dir + "/xdg-cache",
        "XDG_CONFIG_HOME=" + dir + "/xdg-config", "ZEM_MAIL_DATA_DIR=" + work + "/" + s.name + "-data",
        "ZEM_API_URL=" + server, "GTK_MODULES=" + o.probe, std::string("ZEM_PROBE_FD=3"),
        "ZEM_PROBE_READY=" + s.ready}) {
    env.push_back(v);
  }
  if (first && s.signs_in) env.push_back("ZEM_DEV_LOGIN=mara@zem.example:mara-demo-pass@" + server);
  if (interact) env.push_back("ZEM_PROBE_INTERACT=1");
  return env;
}

// The program's last words, for a failure's message.
std::string errorTail(const std::string& dir) {
  std::ifstream err(dir + "/err");
  std::string said((std::istreambuf_iterator<char>(err)), std::istreambuf_iterator<char>());
  return said.size() > 2000 ? said.substr(said.size() - 2000) : said;
}

Result<Sample> measure(const Options& o, const Subject& s, const std::string& work, const std::string& server,
                       int run) {
  std::string dir = work + "/" + s.name + "-" + std::to_string(run);
  std::filesystem::create_directories(dir);
  auto p = Spawn(s.argv, runEnvironment(dir, work, o, s, server, run == 0, false), dir);
  if (!p.ok()) return p.error();
  Result<std::string> line = Error::Failed("");
  do {
    line = ReadLine(p->report, std::chrono::seconds(60));
  } while (line.ok() && line->rfind("painted ", 0) != 0);
  if (!line.ok()) {
    Stop(*p);
    return Error::Failed(s.name + " was never painted (" + line.error().text() + "); it said:\n" +
                         errorTail(dir));
  }
  Sample sample;
  sample.paint_ms = static_cast<double>(std::stoll(line->substr(8)) - p->started_ns) / 1e6;
  auto milestone = [&](const std::string& key) {
    size_t at = line->find(" " + key + "=");
    return at == std::string::npos ? 0.0 : std::atof(line->c_str() + at + key.size() + 2);
  };
  sample.navigation_ms = sample.paint_ms - milestone("sent");
  sample.loaded_ms = sample.navigation_ms + milestone("loaded");
  sample.ready_ms = sample.navigation_ms + milestone("ready");
  // The scripts come last, as a list of paths.
  if (size_t at = line->find(" scripts="); at != std::string::npos) {
    std::string list = line->substr(at + 9);
    line->erase(at);
    for (size_t from = 0; from < list.size();) {
      size_t comma = list.find(',', from);
      if (comma == std::string::npos) comma = list.size();
      if (comma > from) sample.scripts.push_back(list.substr(from, comma - from));
      from = comma + 1;
    }
  }
  for (size_t at = line->find(" zem:"); at != std::string::npos; at = line->find(" zem:", at + 1)) {
    size_t eq = line->find('=', at);
    if (eq == std::string::npos) break;
    sample.marks.emplace_back(line->substr(at + 5, eq - at - 5),
                              sample.navigation_ms + milestone(line->substr(at + 1, eq - at - 1)));
  }
  std::this_thread::sleep_for(kSettle);
  for (const auto& m : TreeMemory(p->pid)) {
    double mb = static_cast<double>(m.pss_kb) / 1024.0;
    sample.memory_mb[role(m.name)] += mb;
    sample.memory_mb["total"] += mb;
  }
  Stop(*p);
  std::filesystem::remove_all(dir);
  return sample;
}

// The bytes of the scripts a start ran, read from the files the program carries; a path not among them is
// counted in `missing`.
double scriptKB(const Options& o, const Sample& s, int* missing = nullptr) {
  uintmax_t bytes = 0;
  for (const auto& path : s.scripts) {
    std::error_code ec;
    uintmax_t n = std::filesystem::file_size(o.export_dir + path, ec);
    if (ec) {
      if (missing) ++*missing;
      continue;
    }
    bytes += n;
  }
  return static_cast<double>(bytes) / 1024.0;
}

// The display's own keyboard, through XTest, as a hand on the keys: the page sees trusted key events.
class Keyboard {
 public:
  Keyboard() : display_(XOpenDisplay(nullptr)) {
    int event = 0, error = 0, major = 0, minor = 0;
    if (display_ && !XTestQueryExtension(display_, &event, &error, &major, &minor)) {
      XCloseDisplay(display_);
      display_ = nullptr;
    }
  }
  ~Keyboard() {
    if (display_) XCloseDisplay(display_);
  }
  Keyboard(const Keyboard&) = delete;
  Keyboard& operator=(const Keyboard&) = delete;
  bool usable() const { return display_ != nullptr; }
  // With no window manager, the keyboard goes to the window under the pointer.
  void point(int x, int y) {
    XTestFakeMotionEvent(display_, -1, x, y, CurrentTime);
    XFlush(display_);
  }
  void press(KeySym key) {
    KeyCode code = XKeysymToKeycode(display_, key);
    XTestFakeKeyEvent(display_, code, True, CurrentTime);
    XTestFakeKeyEvent(display_, code, False, CurrentTime);
    XFlush(display_);
  }

 private:
  Display* display_;
};

// Milliseconds from pressing each key to the frame that showed its effect, by kind ("move", "open"), and the
// page's own part, from its key event (by kind + " in page").
using Interactions = std::map<std::string, std::vector<double>>;

// One start of zem-mail, signed in, with the page told to time its keys: j/k over the inbox, then
// conversations opened with Enter and closed with Escape, each a new one.
Result<Interactions> interact(const Options& o, const Subject& s, const std::string& work,
                              const std::string& server) {
  std::string dir = work + "/" + s.name + "-keys";
  std::filesystem::create_directories(dir);
  auto p = Spawn(s.argv, runEnvironment(dir, work, o, s, server, false, true), dir);
  if (!p.ok()) return p.error();
  auto fail = [&](const std::string& what) {
    Stop(*p);
    return Error::Failed(what + "; it said:\n" + errorTail(dir));
  };
  Result<std::string> line = Error::Failed("");
  do {
    line = ReadLine(p->report, std::chrono::seconds(60));
  } while (line.ok() && line->rfind("page keys ", 0) != 0);
  if (!line.ok()) return fail("the inbox never had rows (" + line.error().text() + ")");
  int x = 0, y = 0;
  long long ready_ns = 0;
  if (std::sscanf(line->c_str(), "page keys at=%lld %d %d", &ready_ns, &x, &y) != 3)
    return fail("unreadable: " + *line);
  Keyboard keys;
  if (!keys.usable()) return fail("the display offers no XTest to press keys with");
  // The sidebar's middle: the pointer over a row would hover it.
  keys.point(x + 120, y + 400);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  Interactions out;
  auto press = [&](KeySym key, const std::string& kind, bool counted) -> Result<bool> {
    const int64_t pressed_ns = MonotonicNs();
    keys.press(key);
    auto said = ReadLine(p->report, std::chrono::seconds(30));
    if (!said.ok()) return Error::Failed("no " + kind + " after its key (" + said.error().text() + ")");
    char what[16] = {};
    double page_ms = 0;
    long long at_ns = 0;
    if (std::sscanf(said->c_str(), "page %15s %lf at=%lld", what, &page_ms, &at_ns) != 3 || kind != what)
      return Error::Failed("expected " + kind + ", the page said: " + *said);
    if (counted) {
      out[kind].push_back(static_cast<double>(at_ns - pressed_ns) / 1e6);
      out[kind + " in page"].push_back(page_ms);
    }
    // The page's own work after the frame (the next page of rows, a body's images) is not the next key's.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    return true;
  };
  // A row selected first, then down and back up again.
  std::vector<std::pair<KeySym, bool>> moves{{XK_j, false}};
  for (int i = 0; i < kMoves; ++i) moves.emplace_back(i < kMoves / 2 ? XK_j : XK_k, true);
  for (auto [key, counted] : moves) {
    if (auto r = press(key, "move", counted); !r.ok()) return fail(r.error().text());
  }
  for (int i = 0; i < kOpens; ++i) {
    for (auto [key, kind, counted] : {std::tuple{XK_j, "move", false}, std::tuple{XK_Return, "open", true},
                                      std::tuple{XK_Escape, "back", false}}) {
      if (auto r = press(key, kind, counted); !r.ok()) return fail(r.error().text());
    }
  }
  Stop(*p);
  std::filesystem::remove_all(dir);
  return out;
}

std::string memoryLine(const std::vector<Sample>& samples) {
  auto of = [&](const std::string& key) {
    std::vector<double> v;
    for (const auto& s : samples) v.push_back(s.memory_mb.count(key) ? s.memory_mb.at(key) : 0.0);
    return median(v);
  };
  char text[160];
  std::snprintf(text, sizeof text, "UI %.1f + web %.1f + network %.1f", of("ui"), of("web"), of("network"));
  return text;
}

int run(const Options& o) {
  if (!std::getenv("DISPLAY")) {
    std::puts(
        "window bench skipped: no display (scripts/bench.sh runs it under xvfb-run and dbus-run-session)");
    return 0;
  }
  for (const auto& p : {o.zem_mail, o.devserver, o.bare, o.probe}) {
    if (!std::filesystem::exists(p)) {
      std::printf("window bench skipped: %s is not built\n", p.c_str());
      return 0;
    }
  }
  char tmpl[] = "/tmp/zem-bench-window-XXXXXX";
  if (!mkdtemp(tmpl)) return 1;
  const std::string work = tmpl;
  auto server = startDevserver(o, work);
  if (!server.ok()) {
    std::printf("window bench skipped: %s\n", server.error().text().c_str());
    return 0;
  }

  const Subject bare{"bare", {o.bare}, "document.querySelector('h1') !== null"};
  // The inbox's rows, not the layout around them: what a user waits for, and what the peer comparison times.
  const Subject zem{"zem-mail", {o.zem_mail}, "document.querySelector('main [role=\"row\"]') !== null", true};
  // zem-mail with no account, to its sign-in form: the framework's and the page's start with next to none
  // of the application's screens, the floor under the main layout's figure.
  const Subject floor{"sign-in", {o.zem_mail}, "document.querySelector('form') !== null"};
  std::vector<Sample> bare_samples;
  std::vector<Sample> zem_samples;
  std::vector<Sample> floor_samples;
  std::string failure;
  Result<Interactions> keys = Error::Failed("not run");
  // The first round warms the file cache and signs zem-mail in, and is not counted; the subjects alternate
  // because the machine's speed drifts over minutes.
  for (int i = 0; i <= o.runs && failure.empty(); ++i) {
    for (const Subject* s : {&bare, &zem, &floor}) {
      auto sample = measure(o, *s, work, server->url, i);
      if (!sample.ok()) {
        failure = sample.error().text();
        break;
      }
      if (i == 0) continue;
      (s == &bare ? bare_samples : s == &zem ? zem_samples : floor_samples).push_back(*sample);
    }
  }
  if (failure.empty()) keys = interact(o, zem, work, server->url);
  Stop(server->process);
  std::filesystem::remove_all(work);
  if (!failure.empty()) {
    std::printf("window bench failed: %s\n", failure.c_str());
    return 0;
  }

  auto paints = [](const std::vector<Sample>& v, double Sample::*field = &Sample::paint_ms) {
    std::vector<double> out;
    for (const auto& s : v) out.push_back(s.*field);
    return median(out);
  };
  auto steps = [&](const std::vector<Sample>& v) {
    char text[160];
    std::snprintf(text, sizeof text, "navigation %.0f, scripts run %.0f, ready %.0f",
                  paints(v, &Sample::navigation_ms), paints(v, &Sample::loaded_ms),
                  paints(v, &Sample::ready_ms));
    return std::string(text);
  };
  // The page's marks as medians, in the order of the first sample's (a mark a start lacks is left out).
  auto pageMarks = [&](const std::vector<Sample>& v) {
    std::string out;
    if (v.empty()) return out;
    for (const auto& [name, _] : v.front().marks) {
      std::vector<double> at;
      for (const auto& s : v) {
        for (const auto& [n, ms] : s.marks) {
          if (n == name) at.push_back(ms);
        }
      }
      char text[96];
      std::snprintf(text, sizeof text, "%s%s %.0f", out.empty() ? "" : ", ", name.c_str(), median(at));
      out += text;
    }
    return out;
  };
  auto total = [](const std::vector<Sample>& v) {
    std::vector<double> out;
    for (const auto& s : v) out.push_back(s.memory_mb.at("total"));
    return median(out);
  };
  std::printf(
      "window: medians of %d cold starts each, alternating; paint = from starting the program to the first "
      "frame after the page holds its ready element (requestAnimationFrame, then a task), reported to the UI "
      "process\n",
      o.runs);
  double bare_ms = paints(bare_samples);
  double zem_ms = paints(zem_samples);
  std::printf("window: bare WebKitGTK window, trivial page painted: %.0f ms (%s)\n", bare_ms,
              steps(bare_samples).c_str());
  std::printf("window: zem-mail against the demo server, inbox rows painted: %.0f ms (%s)\n", zem_ms,
              steps(zem_samples).c_str());
  if (std::string marks = pageMarks(zem_samples); !marks.empty())
    std::printf("window: zem-mail page milestones from starting the program: %s\n", marks.c_str());
  report("window: cold start ratio, zem-mail to the bare window", zem_ms / bare_ms, "x", kRatioGoal,
         zem_ms / bare_ms <= kRatioGoal);
  double bare_mb = total(bare_samples);
  double zem_mb = total(zem_samples);
  std::printf("window: bare window memory (PSS, %s): %.1f MB\n", memoryLine(bare_samples).c_str(), bare_mb);
  report("window: zem-mail memory signed in, inbox shown (PSS, " + memoryLine(zem_samples) + ")", zem_mb,
         "MB", kMemoryGoalMB, zem_mb < kMemoryGoalMB);
  double floor_ms = paints(floor_samples);
  std::printf(
      "window: floor, zem-mail with no account to its sign-in form: painted %.0f ms (%s), %.2f x the bare "
      "window; PSS %.1f MB (%s)\n",
      floor_ms, steps(floor_samples).c_str(), floor_ms / bare_ms, total(floor_samples),
      memoryLine(floor_samples).c_str());

  // The same files run on every start, so the first counted start's scripts stand for all.
  int missing = 0;
  const double zem_kb = scriptKB(o, zem_samples.front(), &missing);
  const double floor_kb = scriptKB(o, floor_samples.front(), &missing);
  report("window: script run by a signed-in start to its main layout with the inbox (" +
             std::to_string(zem_samples.front().scripts.size()) + " files)",
         zem_kb, "KB", kScriptBudgetKB, zem_kb <= kScriptBudgetKB);
  std::printf("window: script run by a start to the sign-in form: %.1f KB (%zu files)\n", floor_kb,
              floor_samples.front().scripts.size());
  if (missing > 0)
    std::printf("window: %d scripts the page ran are not in %s\n", missing, o.export_dir.c_str());

  if (!keys.ok()) {
    std::printf("window: interactions failed: %s\n", keys.error().text().c_str());
    return 0;
  }
  auto& k = *keys;
  // From the key pressed on the display to the page's report of the frame that showed it, as the paint is
  // timed; the page's own part, from its key event, in brackets.
  char part[64];
  std::snprintf(part, sizeof part, " (in the page %.0f ms)", median(k["open in page"]));
  report("window: opening a conversation with Enter to its latest body painted, median of " +
             std::to_string(k["open"].size()) + part,
         median(k["open"]), "ms", kOpenGoalMs, median(k["open"]) < kOpenGoalMs);
  std::snprintf(part, sizeof part, " (in the page %.1f ms)", median(k["move in page"]));
  report("window: j/k to the moved selection painted, median of " + std::to_string(k["move"].size()) + part,
         median(k["move"]), "ms", kMoveGoalMs, median(k["move"]) < kMoveGoalMs);
  return 0;
}

}  // namespace
}  // namespace zem::bench

int main(int argc, char** argv) {
  zem::bench::Options o;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string a = argv[i];
    if (a == "--runs")
      o.runs = std::max(1, std::atoi(argv[i + 1]));
    else if (a == "--zem-mail")
      o.zem_mail = argv[i + 1];
    else if (a == "--devserver")
      o.devserver = argv[i + 1];
    else {
      std::fprintf(stderr, "usage: zem_window_bench [--runs N] [--zem-mail PATH] [--devserver PATH]\n");
      return 2;
    }
  }
  return zem::bench::run(o);
}
