// SPDX-License-Identifier: MIT
// Times programs from their start to the moment the X server maps their first
// top-level window, caught as the MapNotify event on the root window, and to
// the first drawing into that window (its first frame), caught as a
// DamageNotify event; runs them in turn so that each is measured under the
// same load as the others, and compares each with the last one named. Meant
// for a display without a window manager, where a window's map request is
// its map.
//
//   mapclock [--runs N] [--warmup N] [--settle MS] PROGRAM [PROGRAM ...]
//
// Each PROGRAM is one word, or several words in one argument ("piko -style
// fusion"). It is ended with SIGTERM MS milliseconds after its window is
// mapped (so that it has set up its signal handling and ends as a user's
// close would), and waited for before the next one starts.
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char **environ;

namespace {
double now()
{
    timespec t {};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

std::vector<std::string> words(const std::string &command)
{
    std::vector<std::string> out;
    std::istringstream in(command);
    for (std::string word; in >> word;)
        out.push_back(word);
    return out;
}

void drain(Display *display)
{
    XSync(display, False);
    while (XPending(display)) {
        XEvent event;
        XNextEvent(display, &event);
    }
}

struct Times
{
    double map = -1;
    double frame = -1;
};

// Milliseconds to the first map of a top-level window and to the first
// drawing into it; negative when the program ended or nothing came within
// the timeout.
Times timeToMap(Display *display, int damageEvent, const std::string &command, double timeoutMs, int settleMs)
{
    const Window root = DefaultRootWindow(display);
    drain(display);
    std::vector<std::string> parts = words(command);
    std::vector<char *> argv;
    for (std::string &part : parts)
        argv.push_back(part.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    Times times;
    const double start = now();
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        std::fprintf(stderr, "mapclock: cannot start %s: %s\n", argv[0], std::strerror(spawned));
        return times;
    }
    // Every top-level window is watched from its creation, so no drawing
    // after its map can come before the watch.
    std::vector<Damage> damages;
    Window mappedWindow = 0;
    const int fd = ConnectionNumber(display);
    bool ended = false;
    while (times.frame < 0) {
        while (times.frame < 0 && XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == CreateNotify && event.xcreatewindow.parent == root
                && !event.xcreatewindow.override_redirect) {
                damages.push_back(XDamageCreate(display, event.xcreatewindow.window, XDamageReportNonEmpty));
            } else if (event.type == MapNotify && event.xmap.event == root && !event.xmap.override_redirect
                && !mappedWindow) {
                times.map = now() - start;
                mappedWindow = event.xmap.window;
            } else if (event.type == damageEvent + XDamageNotify && mappedWindow) {
                const auto &damage = reinterpret_cast<const XDamageNotifyEvent &>(event);
                if (damage.drawable == mappedWindow)
                    times.frame = now() - start;
            }
        }
        if (times.frame >= 0)
            break;
        const double left = timeoutMs - (now() - start);
        if (left <= 0)
            break;
        pollfd wait { fd, POLLIN, 0 };
        poll(&wait, 1, int(std::min(left, 100.0)));
        if (waitpid(pid, nullptr, WNOHANG) == pid) {
            std::fprintf(stderr, "mapclock: %s ended before drawing a window\n", argv[0]);
            ended = true;
            break;
        }
    }
    if (times.frame >= 0 && settleMs > 0)
        poll(nullptr, 0, settleMs);
    if (!ended) {
        kill(pid, SIGTERM);
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
    }
    // The windows are gone with the program, and their damage objects with them.
    XSync(display, False);
    if (times.frame < 0)
        times.map = -1;
    return times;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}
} // namespace

int main(int argc, char **argv)
{
    int runs = 30;
    int warmup = 3;
    int settle = 300;
    std::vector<std::string> programs;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--runs" && i + 1 < argc)
            runs = std::atoi(argv[++i]);
        else if (arg == "--warmup" && i + 1 < argc)
            warmup = std::atoi(argv[++i]);
        else if (arg == "--settle" && i + 1 < argc)
            settle = std::atoi(argv[++i]);
        else
            programs.push_back(arg);
    }
    if (programs.empty() || runs < 1 || warmup < 0) {
        std::fprintf(stderr, "usage: mapclock [--runs N] [--warmup N] [--settle MS] PROGRAM [PROGRAM ...]\n");
        return 2;
    }
    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "mapclock: cannot open the display\n");
        return 1;
    }
    int damageEvent = 0;
    int damageError = 0;
    if (!XDamageQueryExtension(display, &damageEvent, &damageError)) {
        std::fprintf(stderr, "mapclock: the display has no DAMAGE extension\n");
        return 1;
    }
    // Damage objects of windows that have gone raise errors; they mean nothing here.
    XSetErrorHandler([](Display *, XErrorEvent *) { return 0; });
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);

    std::vector<std::vector<double>> maps(programs.size());
    std::vector<std::vector<double>> frames(programs.size());
    for (int round = 0; round < warmup + runs; ++round) {
        // Every other round in the opposite order, so neither side always
        // runs right after the other.
        for (size_t k = 0; k < programs.size(); ++k) {
            const size_t p = round % 2 ? programs.size() - 1 - k : k;
            const Times t = timeToMap(display, damageEvent, programs[p], 20000, settle);
            if (t.frame < 0)
                return 1;
            if (round >= warmup) {
                maps[p].push_back(t.map);
                frames[p].push_back(t.frame);
            }
        }
    }

    for (const auto &[what, times] : { std::pair { "window mapped", &maps }, std::pair { "first frame", &frames } }) {
        std::printf("%s:\n", what);
        for (size_t p = 0; p < programs.size(); ++p) {
            const auto [low, high] = std::minmax_element((*times)[p].begin(), (*times)[p].end());
            std::printf("  %-46s median %6.1f ms, fastest %6.1f ms, slowest %6.1f ms\n", programs[p].c_str(),
                median((*times)[p]), *low, *high);
        }
        // Each program against the last one, the yardstick.
        const size_t last = programs.size() - 1;
        for (size_t p = 0; p < last; ++p) {
            std::vector<double> paired;
            for (int r = 0; r < runs; ++r)
                paired.push_back((*times)[p][r] / (*times)[last][r]);
            std::printf("  %s / %s: ratio of medians %.2fx, of the fastest %.2fx, median of the %d rounds' ratios "
                        "%.2fx\n",
                words(programs[p])[0].c_str(), words(programs[last])[0].c_str(),
                median((*times)[p]) / median((*times)[last]),
                *std::min_element((*times)[p].begin(), (*times)[p].end())
                    / *std::min_element((*times)[last].begin(), (*times)[last].end()),
                runs, median(paired));
        }
    }
    XCloseDisplay(display);
    return 0;
}
