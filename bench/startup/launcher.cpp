// SPDX-License-Identifier: GPL-3.0-or-later
// velmora-bench-startup: the whole life of a window program, from its start to its window shown
// and closed, as a user starts and closes it. Each program is started on the X display in
// DISPLAY (a bare Xvfb, no window manager); when its window is mapped, the launcher closes it
// the way a window manager does, with a WM_DELETE_WINDOW message, and waits for the program to
// end. Kinds run interleaved; medians of wall time and of peak memory are printed.
//
// Mapping a window on a display without a window manager makes the server send the program
// its Expose event at once. The close message is sent only after the map is seen, so it reaches
// the program behind that Expose: the program paints its window before it handles the close,
// and the time measured includes the first paint.
#include <xcb/xcb.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

// The launcher's own environment, read once by Launcher to build the environment every program is
// started with.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Printed to standard output for -h or --help, and to standard error with exit code 2 when an
// argument is not understood or no LABEL=PROGRAM is given.
constexpr const char* kUsage =
    "Usage: velmora-bench-startup [--runs N] [--warm-up N] [--title TEXT] [--timeout SECONDS]\n"
    "                             [--ratio NAME=A/B[:GOAL]]... [--cpu-ratio NAME=A/B[:GOAL]]...\n"
    "                             [--rss-ratio NAME=A/B[:GOAL]]... [--rss-goal LABEL=MIB]...\n"
    "                             LABEL=PROGRAM...\n"
    "\n"
    "Starts each PROGRAM (no arguments, QT_QPA_PLATFORM=xcb) on the display in DISPLAY, closes\n"
    "its first mapped top-level window titled TEXT (default Velmora) with WM_DELETE_WINDOW and\n"
    "waits for it to end; N runs of each (default 30, after 3 warm-up runs), interleaved.\n"
    "Prints each kind's median wall time, CPU time (user and system) and peak memory, for each\n"
    "--ratio the ratio of kind A's median wall time to kind B's, for each --cpu-ratio that of\n"
    "their median CPU times and for each --rss-ratio that of their median peak memory, against\n"
    "GOAL when one is given; each --rss-goal holds a kind's median peak memory against MIB.\n"
    "Every window must have the same size.\n";

// Every failure here is thrown as this type and caught in main, which prints its text after the
// program's name and returns 1.
struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Fractional milliseconds, so sub-millisecond parts of a duration are kept.
double milliseconds(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// Takes the values by copy so sorting leaves the caller's order alone; empty gives 0, and an even
// count averages the middle two, e.g. {3, 1, 4, 2} sorts to 1 2 3 4 and gives (2 + 3) / 2 = 2.5.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n == 0 ? 0.0 : n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

// One program under test. Its four vectors get one entry per measured run, pushed together, so
// they stay the same length; width and height stay 0 until the first run, warm-up included,
// records them.
struct Kind {
    std::string label;
    std::string program;
    std::vector<double> total;  // start to end, ms
    std::vector<double> mapped; // start to the window mapped, ms
    std::vector<double> rss;    // peak resident set, MiB
    std::vector<double> cpu;    // user and system time, ms
    int width = 0;
    int height = 0;
};

// A goal of 0, when none is given, makes the ratio print as a detail line rather than as met or
// MISSED; `of` picks which of the kinds' medians are divided.
struct Ratio {
    std::string name;
    std::string a;
    std::string b;
    double goal = 0.0;
    enum class Of { Wall, Cpu, Rss } of = Of::Wall;
};

struct RssGoal {
    std::string label;
    double mib = 0.0;
};

// The measures of one launch. The size stays 0 by 0 when the geometry reply fails.
struct Run {
    double total = 0.0;
    double mapped = 0.0;
    double rssMiB = 0.0;
    double cpu = 0.0;
    int width = 0;
    int height = 0;
};

// One X connection kept for every run. It selects substructure notifications on the root window,
// so the MapNotify of each top-level window any program maps arrives here; the three atoms are
// interned once, in the constructor.
class Display {
public:
    Display() {
        connection_ = xcb_connect(nullptr, nullptr);
        // A failed xcb_connect still hands back a connection object, which must be disconnected
        // before throwing.
        if (xcb_connection_has_error(connection_) != 0) {
            xcb_disconnect(connection_);
            throw Failure("cannot connect to the X display in DISPLAY");
        }
        // The connection must not leak into the programs started from here.
        const int fd = xcb_get_file_descriptor(connection_);
        fcntl(fd, F_SETFD, fcntl(fd, F_GETFD) | FD_CLOEXEC);
        // The root of the first screen listed in the connection setup.
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        // A checked request, so a refusal is reported here at once rather than arriving later
        // among the events.
        check(xcb_change_window_attributes_checked(connection_, root_, XCB_CW_EVENT_MASK, &mask),
              "cannot watch the root window");
        // Interned with only_if_exists 0, so each atom is created when the server does not have it
        // yet.
        wmProtocols_ = atom("WM_PROTOCOLS");
        wmDeleteWindow_ = atom("WM_DELETE_WINDOW");
        netWmName_ = atom("_NET_WM_NAME");
    }
    ~Display() { xcb_disconnect(connection_); }
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

    int fd() const { return xcb_get_file_descriptor(connection_); }
    xcb_window_t root() const { return root_; }

    // Does not block: it returns null once the queue is empty, which ends the draining loop in
    // Launcher::run; waiting is left to poll on fd(). A broken connection throws instead of
    // returning null forever.
    std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> nextEvent() {
        if (xcb_connection_has_error(connection_) != 0) {
            throw Failure("the connection to the X display broke");
        }
        return {xcb_poll_for_event(connection_), &std::free};
    }

    // _NET_WM_NAME is tried before WM_NAME, and the first non-empty 8-bit value wins; empty when
    // neither has one.
    std::string title(xcb_window_t window) {
        for (const xcb_atom_t property : {netWmName_, static_cast<xcb_atom_t>(XCB_ATOM_WM_NAME)}) {
            // The length is counted in 32-bit units, so at most 1024 bytes of a title are read.
            const auto cookie = xcb_get_property(connection_, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 256);
            std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
                xcb_get_property_reply(connection_, cookie, nullptr), &std::free);
            if (reply && reply->format == 8 && xcb_get_property_value_length(reply.get()) > 0) {
                return {static_cast<const char*>(xcb_get_property_value(reply.get())),
                        static_cast<std::size_t>(xcb_get_property_value_length(reply.get()))};
            }
        }
        return {};
    }

    // A blocking round trip; a window already gone yields no reply and so 0 by 0.
    std::pair<int, int> size(xcb_window_t window) {
        std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> reply(
            xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr), &std::free);
        return reply ? std::pair<int, int>(reply->width, reply->height) : std::pair<int, int>(0, 0);
    }

    // What a window manager sends when the user clicks the close button.
    void close(xcb_window_t window) {
        // The ICCCM close: a WM_PROTOCOLS client message carrying WM_DELETE_WINDOW and a
        // timestamp, sent to the window with an empty event mask so it goes to the client that
        // created it, then flushed at once so the close does not sit in the output buffer.
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = wmProtocols_;
        message.data.data32[0] = wmDeleteWindow_;
        message.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(connection_, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
        xcb_flush(connection_);
    }

private:
    // A blocking round trip; no reply throws with the atom's name.
    xcb_atom_t atom(const char* name) {
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
            xcb_intern_atom_reply(
                connection_, xcb_intern_atom(connection_, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr),
            &std::free);
        if (!reply) {
            throw Failure(std::string("cannot look up the atom ") + name);
        }
        return reply->atom;
    }

    // Waits for the answer to a checked request; any error throws with the text given.
    void check(xcb_void_cookie_t cookie, const char* what) {
        std::unique_ptr<xcb_generic_error_t, decltype(&std::free)> error(xcb_request_check(connection_, cookie),
                                                                         &std::free);
        if (error) {
            throw Failure(what);
        }
    }

    xcb_connection_t* connection_ = nullptr;
    xcb_window_t root_ = 0;
    xcb_atom_t wmProtocols_ = 0;
    xcb_atom_t wmDeleteWindow_ = 0;
    xcb_atom_t netWmName_ = 0;
};

class Launcher {
public:
    // The environment is copied without any QT_QPA_PLATFORM and then given QT_QPA_PLATFORM=xcb, so
    // every program draws on the X display watched here. One log file is made for all runs and
    // truncated by each.
    Launcher(Display& display, std::string title, int timeoutSeconds)
        : display_(display), title_(std::move(title)), timeout_(std::chrono::seconds(timeoutSeconds)) {
        for (char** e = environ; *e != nullptr; ++e) {
            if (std::strncmp(*e, "QT_QPA_PLATFORM=", 16) != 0) {
                environment_.emplace_back(*e);
            }
        }
        environment_.emplace_back("QT_QPA_PLATFORM=xcb");
        const char* tmp = std::getenv("TMPDIR");
        // An unset or empty TMPDIR falls back to /tmp, giving /tmp/velmora-bench-startup.XXXXXX
        // before mkstemp.
        log_ = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/velmora-bench-startup.XXXXXX";
        // mkstemp fills the X's in place in log_'s buffer, so log_ then names the real file; its
        // descriptor is closed because run opens the file by name.
        const int fd = mkstemp(log_.data());
        if (fd < 0) {
            throw Failure("cannot make a file for the programs' output");
        }
        ::close(fd);
    }
    // Removes the log file when the launcher goes away.
    ~Launcher() { unlink(log_.c_str()); }
    Launcher(const Launcher&) = delete;
    Launcher& operator=(const Launcher&) = delete;

    // One launch from spawn to reaping: returns its measures, or throws a Failure carrying the
    // program's output.
    Run run(const std::string& program) {
        // Pointers into environment_, valid as long as the launcher lives.
        std::vector<char*> envp;
        for (std::string& e : environment_) {
            envp.push_back(e.data());
        }
        envp.push_back(nullptr);
        std::string argv0 = program;
        // The program is started with its path as its only argument.
        char* argv[] = {argv0.data(), nullptr};

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Input from /dev/null; output truncated into the log, and standard error duplicated onto
        // it so both land in one file in the order written.
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log_.c_str(), O_WRONLY | O_TRUNC, 0);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);

        Run result;
        // Taken before posix_spawn, so the time of starting the process counts.
        const auto start = Clock::now();
        pid_t pid = 0;
        const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) {
            throw Failure(program + ": cannot start: " + std::strerror(spawned));
        }
        // The pidfd becomes readable when the child ends, so one poll waits on X events and the
        // child's end together. If it cannot be opened the child is killed and reaped before
        // throwing.
        const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
        if (pidfd < 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            throw Failure(std::string("pidfd_open: ") + std::strerror(errno));
        }

        bool closed = false;
        bool ended = false;
        std::string problem;
        // Each pass drains the queued X events, then polls; it ends when the child has been reaped
        // or the time allowed runs out.
        while (!ended) {
            while (auto event = display_.nextEvent()) {
                // The top bit of response_type marks events sent by SendEvent and is masked off.
                // Once closed is set, later maps are ignored, so only the first top-level window
                // shown counts.
                if ((event->response_type & 0x7f) != XCB_MAP_NOTIFY || closed) {
                    continue;
                }
                const auto* map = reinterpret_cast<const xcb_map_notify_event_t*>(event.get());
                // An event reported through the root's substructure selection is a child of the
                // root, so a top-level window; override-redirect windows such as menus and
                // tooltips are skipped.
                if (map->event != display_.root() || map->override_redirect != 0) {
                    continue;
                }
                const auto mappedAt = Clock::now();
                // Asked before the close: once closed, the window may be gone before a question reaches it.
                std::tie(result.width, result.height) = display_.size(map->window);
                const std::string title = display_.title(map->window);
                // A wrong title kills the program and sets closed so no later map is looked at;
                // the loop goes on until the pidfd reports the end, and the problem is then thrown
                // with the output.
                if (title != title_) {
                    problem = "the first window shown is titled '" + title + "', not '" + title_ + "'";
                    kill(pid, SIGKILL);
                    closed = true;
                    continue;
                }
                display_.close(map->window);
                closed = true;
                // Measured at the moment the MapNotify was read, before the close was sent.
                result.mapped = milliseconds(mappedAt - start);
            }
            pollfd fds[2] = {{display_.fd(), POLLIN, 0}, {pidfd, POLLIN, 0}};
            // Counted from start, so the timeout covers the whole run rather than each poll: with
            // 30 s allowed and 29.5 s gone, poll waits at most 500 ms.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(start + timeout_ - Clock::now());
            // On timeout the program is killed and reaped here, since the loop is left before the
            // pidfd is read.
            if (left.count() <= 0) {
                problem = "no window was shown and closed within the time allowed";
                kill(pid, SIGKILL);
                waitpid(pid, nullptr, 0);
                break;
            }
            // An interrupted poll just goes round the loop again.
            if (poll(fds, 2, static_cast<int>(left.count())) < 0 && errno != EINTR) {
                throw Failure(std::string("poll: ") + std::strerror(errno));
            }
            // The child has ended: the end time is taken before wait4 so reaping does not count.
            if ((fds[1].revents & POLLIN) != 0) {
                const auto end = Clock::now();
                int status = 0;
                rusage usage{};
                // wait4 reaps this child and returns the resource usage of it alone.
                if (wait4(pid, &status, 0, &usage) != pid) {
                    throw Failure(std::string("wait4: ") + std::strerror(errno));
                }
                ended = true;
                result.total = milliseconds(end - start);
                // Linux reports ru_maxrss in KiB: 51200 becomes 50.0 MiB.
                result.rssMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;
                // Seconds and microseconds are summed apart and added as durations, so a
                // microsecond sum past one second still comes out right: 0.9 s user and 0.3 s
                // system give 0 s plus 1200000 µs, 1200 ms.
                result.cpu = milliseconds(std::chrono::seconds(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                                          std::chrono::microseconds(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec));
                // The first problem recorded is kept, so a title mismatch is not replaced by the
                // SIGKILL it caused.
                if (problem.empty() && !closed) {
                    problem = "it ended before showing a window";
                }
                if (problem.empty() && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
                    problem = WIFEXITED(status) ? "it ended with code " + std::to_string(WEXITSTATUS(status))
                                                : "it was killed by signal " + std::to_string(WTERMSIG(status));
                }
            }
        }
        ::close(pidfd);
        // On any problem the whole log is read and appended to the message.
        if (!problem.empty()) {
            std::string output;
            if (FILE* f = std::fopen(log_.c_str(), "r")) {
                char buffer[4096];
                std::size_t n = 0;
                while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
                    output.append(buffer, n);
                }
                std::fclose(f);
            }
            throw Failure(program + ": " + problem + (output.empty() ? "" : "; its output:\n" + output));
        }
        return result;
    }

private:
    Display& display_;
    std::string title_;
    Clock::duration timeout_;
    std::vector<std::string> environment_;
    std::string log_;
};

// The whole text must be a decimal number from 0 to 100000: "12x", "-1" or "" throw.
int parseCount(const char* text, const char* option) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < 0 || value > 100000) {
        throw Failure(std::string(option) + " takes a whole number");
    }
    return static_cast<int>(value);
}

std::string fixed(double value, int decimals) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    return buffer;
}

// Parses the arguments, runs every kind warmUp + runs times, prints the medians, ratios and memory
// goals, and returns the exit code.
int run(int argc, char* argv[]) {
    int runs = 30;
    int warmUp = 3;
    int timeout = 30;
    std::string title = "Velmora";
    std::vector<Kind> kinds;
    std::vector<Ratio> ratios;
    std::vector<RssGoal> rssGoals;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option given last, without its value, fails every branch below and ends with the
        // usage and code 2.
        const bool hasValue = i + 1 < argc;
        if (arg == "-h" || arg == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (arg == "--runs" && hasValue) {
            // At least one measured run, so each kind's vectors are never empty when printed;
            // warm-up may be 0.
            runs = std::max(1, parseCount(argv[++i], "--runs"));
        } else if (arg == "--warm-up" && hasValue) {
            warmUp = parseCount(argv[++i], "--warm-up");
        } else if (arg == "--timeout" && hasValue) {
            timeout = std::max(1, parseCount(argv[++i], "--timeout"));
        } else if (arg == "--title" && hasValue) {
            title = argv[++i];
        } else if (arg == "--rss-goal" && hasValue) {
            const std::string goalArg = argv[++i];
            const auto eq = goalArg.find('=');
            if (eq == std::string::npos) {
                throw Failure("--rss-goal takes LABEL=MIB");
            }
            // MIB is read with atof, so text after '=' that is not a number reads as 0.
            rssGoals.push_back({goalArg.substr(0, eq), std::atof(goalArg.c_str() + eq + 1)});
        } else if ((arg == "--ratio" || arg == "--cpu-ratio" || arg == "--rss-ratio") && hasValue) {
            const std::string ratioArg = argv[++i];
            const auto eq = ratioArg.find('=');
            // The slash is searched from the '=', and a colon before the slash is ignored, so
            // "startup=full/bare:1.5" gives NAME startup, A full, B bare and goal 1.5, while
            // "x=a/b" has no goal.
            const auto slash = ratioArg.find('/', eq == std::string::npos ? 0 : eq);
            auto colon = ratioArg.rfind(':');
            if (colon != std::string::npos && colon < slash) {
                colon = std::string::npos;
            }
            if (eq == std::string::npos || slash == std::string::npos) {
                throw Failure(arg + " takes NAME=A/B[:GOAL]");
            }
            const auto end = colon == std::string::npos ? ratioArg.size() : colon;
            ratios.push_back({ratioArg.substr(0, eq), ratioArg.substr(eq + 1, slash - eq - 1),
                              ratioArg.substr(slash + 1, end - slash - 1),
                              colon == std::string::npos ? 0.0 : std::atof(ratioArg.c_str() + colon + 1),
                              arg == "--cpu-ratio"   ? Ratio::Of::Cpu
                              : arg == "--rss-ratio" ? Ratio::Of::Rss
                                                     : Ratio::Of::Wall});
        } else if (arg.find('=') != std::string::npos && arg.front() != '-') {
            // Any argument holding '=' that does not start with '-' is LABEL=PROGRAM, split at its
            // first '='.
            const auto eq = arg.find('=');
            kinds.push_back({arg.substr(0, eq), arg.substr(eq + 1), {}, {}, {}, {}, 0, 0});
        } else {
            std::fputs(kUsage, stderr);
            return 2;
        }
    }
    if (kinds.empty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    // Ratio labels are checked before any program starts, so a mistyped label fails at once;
    // --rss-goal labels are checked only after the runs.
    for (const Ratio& r : ratios) {
        for (const std::string& label : {r.a, r.b}) {
            if (std::none_of(kinds.begin(), kinds.end(), [&](const Kind& k) { return k.label == label; })) {
                throw Failure("--ratio " + r.name + " names no kind '" + label + "'");
            }
        }
    }

    // The Display is made first because Launcher keeps a reference to it, and is destroyed after
    // it.
    Display display;
    Launcher launcher(display, title, timeout);
    // Each round starts with another kind, so that no kind always follows the same one.
    for (int round = 0; round < warmUp + runs; ++round) {
        for (std::size_t k = 0; k < kinds.size(); ++k) {
            // The kind index is rotated by the round: with three kinds, round 1 runs them in the
            // order 1, 2, 0.
            Kind& kind = kinds[(k + static_cast<std::size_t>(round)) % kinds.size()];
            const Run r = launcher.run(kind.program);
            // The first run, warm-up included, sets each kind's size; any later run with another
            // size throws.
            if (kind.width == 0) {
                kind.width = r.width;
                kind.height = r.height;
            } else if (kind.width != r.width || kind.height != r.height) {
                throw Failure(kind.program + ": the window was " + std::to_string(kind.width) + "x" +
                              std::to_string(kind.height) + " and then " + std::to_string(r.width) + "x" +
                              std::to_string(r.height));
            }
            // Warm-up runs are checked but their measures are thrown away.
            if (round >= warmUp) {
                kind.total.push_back(r.total);
                kind.mapped.push_back(r.mapped);
                kind.rss.push_back(r.rssMiB);
                kind.cpu.push_back(r.cpu);
            }
        }
    }

    // min_element and max_element are dereferenced safely because runs is at least 1, so every
    // kind has measures.
    for (const Kind& kind : kinds) {
        std::printf("startup %s: median %s ms, min %s ms; CPU %s ms (median); window %dx%d mapped at %s ms (median); "
                    "peak RSS %s MiB (median; max %s) (%zu runs)\n",
                    kind.label.c_str(), fixed(median(kind.total), 1).c_str(),
                    fixed(*std::min_element(kind.total.begin(), kind.total.end()), 1).c_str(),
                    fixed(median(kind.cpu), 1).c_str(), kind.width, kind.height, fixed(median(kind.mapped), 1).c_str(),
                    fixed(median(kind.rss), 1).c_str(),
                    fixed(*std::max_element(kind.rss.begin(), kind.rss.end()), 1).c_str(), kind.total.size());
    }
    // Sizes are compared across kinds only after printing, so the numbers still appear before the
    // failure is thrown.
    bool sameSize = true;
    for (const Kind& kind : kinds) {
        sameSize = sameSize && kind.width == kinds.front().width && kind.height == kinds.front().height;
    }
    for (const Ratio& r : ratios) {
        // Dereferenced without a check because every ratio label was validated before the runs.
        const auto find = [&](const std::string& label) {
            return *std::find_if(kinds.begin(), kinds.end(), [&](const Kind& k) { return k.label == label; });
        };
        const auto of = [&](const Kind& kind) {
            return median(r.of == Ratio::Of::Cpu ? kind.cpu : r.of == Ratio::Of::Rss ? kind.rss : kind.total);
        };
        // A ratio of medians, A over B: 120 ms over 100 ms gives 1.20, met against a goal of 1.5.
        const double ratio = of(find(r.a)) / of(find(r.b));
        if (r.goal > 0.0) {
            std::printf("startup %s: %s (goal <= %s) %s\n", r.name.c_str(), fixed(ratio, 2).c_str(),
                        fixed(r.goal, 2).c_str(), ratio <= r.goal ? "met" : "MISSED");
        } else {
            std::printf("  detail: %s: %s\n", r.name.c_str(), fixed(ratio, 2).c_str());
        }
    }
    for (const RssGoal& g : rssGoals) {
        const auto kind = std::find_if(kinds.begin(), kinds.end(), [&](const Kind& k) { return k.label == g.label; });
        if (kind == kinds.end()) {
            throw Failure("--rss-goal names no kind '" + g.label + "'");
        }
        const double rss = median(kind->rss);
        std::printf("startup %s peak RSS: %s MiB (goal <= %s MiB) %s\n", g.label.c_str(), fixed(rss, 1).c_str(),
                    fixed(g.mib, 1).c_str(), rss <= g.mib ? "met" : "MISSED");
    }
    // Flushed before a possible throw so the results appear ahead of the error on standard error.
    std::fflush(stdout);
    if (!sameSize) {
        throw Failure("the windows differ in size, so their start-ups do not compare");
    }
    return 0;
}

} // namespace

// Flushes what was printed, reports any exception on standard error after the program's name and
// returns 1.
int main(int argc, char* argv[]) {
    try {
        return run(argc, argv);
    } catch (const std::exception& e) {
        std::fflush(stdout);
        std::fprintf(stderr, "velmora-bench-startup: %s\n", e.what());
        return 1;
    }
}
