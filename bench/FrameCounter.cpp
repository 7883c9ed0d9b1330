// Counts the frames an X server receives for each top-level window, through the DAMAGE extension:
// every window mapped on the screen (or already there) is watched, and each burst of drawing into
// it counts as one frame. Prints one line per frame: "<window id> <seconds since start>".
//
//   frame_counter SECONDS
//
// Bench tool for bench/live_frames.sh; needs libx11 and libxdamage.
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

#include <poll.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

// Drawing that reaches the server within this many seconds of the last counts as the same frame.
constexpr double SameFrameS = 0.002;
constexpr int MaxWindows = 256;

double NowS() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

Window watched[MaxWindows];
double lastFrame[MaxWindows];
int watchedCount = 0;

void Watch(Display *display, Window window) {
    for (int i = 0; i < watchedCount; ++i)
        if (watched[i] == window)
            return;
    if (watchedCount == MaxWindows)
        return;
    XDamageCreate(display, window, XDamageReportNonEmpty);
    watched[watchedCount] = window;
    lastFrame[watchedCount] = -1.0;
    ++watchedCount;
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: frame_counter SECONDS\n");
        return 2;
    }
    const double seconds = std::atof(argv[1]);
    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        fprintf(stderr, "frame_counter: cannot open the display\n");
        return 1;
    }
    int damageEvent = 0, damageError = 0;
    if (!XDamageQueryExtension(display, &damageEvent, &damageError)) {
        fprintf(stderr, "frame_counter: the X server has no DAMAGE extension\n");
        return 1;
    }
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    Window rootReturn = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, root, &rootReturn, &parent, &children, &count)) {
        for (unsigned int i = 0; i < count; ++i)
            Watch(display, children[i]);
        XFree(children);
    }
    XSync(display, False);

    const double start = NowS();
    pollfd fd = {ConnectionNumber(display), POLLIN, 0};
    for (;;) {
        const double left = seconds - (NowS() - start);
        if (left <= 0)
            break;
        if (!XPending(display)) {
            poll(&fd, 1, int(left * 1000) + 1);
            continue;
        }
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == MapNotify) {
            Watch(display, event.xmap.window);
        } else if (event.type == damageEvent + XDamageNotify) {
            const auto *damage = reinterpret_cast<const XDamageNotifyEvent *>(&event);
            XDamageSubtract(display, damage->damage, None, None);
            const double at = NowS() - start;
            for (int i = 0; i < watchedCount; ++i) {
                if (watched[i] != damage->drawable)
                    continue;
                if (lastFrame[i] < 0 || at - lastFrame[i] > SameFrameS)
                    printf("0x%lx %.6f\n", static_cast<unsigned long>(watched[i]), at);
                lastFrame[i] = at;
            }
        }
    }
    fflush(stdout);
    XCloseDisplay(display);
    return 0;
}
