// Counts the frames an X server receives for each window a show may draw in, through the DAMAGE
// extension: the root window and every top-level window mapped on the screen (or already there).
// A frame is drawing that covers the window once: the areas of the damaged rectangles are added up,
// and each time they reach the window's area one frame is counted, however many pieces it came in
// and however far apart they arrived (a program that draws its frames in strips is counted once a
// frame, not once a strip). Prints one line per frame: "<window id> <seconds since start>".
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

constexpr int MaxWindows = 256;

double NowS() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

Window watched[MaxWindows];
double windowArea[MaxWindows];
double drawnArea[MaxWindows]; // damaged since the last frame counted
int watchedCount = 0;

double AreaOf(Display *display, Window window) {
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, window, &attributes))
        return 0.0;
    return double(attributes.width) * double(attributes.height);
}

void Watch(Display *display, Window window) {
    for (int i = 0; i < watchedCount; ++i)
        if (watched[i] == window)
            return;
    if (watchedCount == MaxWindows)
        return;
    // Every rectangle drawn is reported, so the area drawn can be added up.
    XDamageCreate(display, window, XDamageReportRawRectangles);
    watched[watchedCount] = window;
    windowArea[watchedCount] = AreaOf(display, window);
    drawnArea[watchedCount] = 0.0;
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
    // A show may draw into the root window itself.
    Watch(display, root);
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
        } else if (event.type == ConfigureNotify) {
            for (int i = 0; i < watchedCount; ++i)
                if (watched[i] == event.xconfigure.window)
                    windowArea[i] = double(event.xconfigure.width) * double(event.xconfigure.height);
        } else if (event.type == damageEvent + XDamageNotify) {
            const auto *damage = reinterpret_cast<const XDamageNotifyEvent *>(&event);
            const double at = NowS() - start;
            for (int i = 0; i < watchedCount; ++i) {
                if (watched[i] != damage->drawable || windowArea[i] <= 0.0)
                    continue;
                drawnArea[i] += double(damage->area.width) * double(damage->area.height);
                // Rounding at the edges of strips may leave a few pixels short of the whole.
                if (drawnArea[i] >= windowArea[i] * 0.999) {
                    printf("0x%lx %.6f\n", static_cast<unsigned long>(watched[i]), at);
                    drawnArea[i] = 0.0;
                }
            }
        }
    }
    fflush(stdout);
    XCloseDisplay(display);
    return 0;
}
