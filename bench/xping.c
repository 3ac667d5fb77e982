/* Samples a window's responsiveness: sends _NET_WM_PING to it on a fixed schedule and
 * records when each reply comes back. Qt answers the ping from its GUI thread's event loop,
 * so a stalled UI thread shows up as a run of late replies.
 *
 * usage: xping WINDOW_ID PERIOD_MS OUTFILE
 * Runs until SIGTERM/SIGINT, then waits 2 s for outstanding replies and writes one line per
 * ping: "seq sent_ns reply_ns" (reply_ns 0 when no reply came). Times are CLOCK_MONOTONIC. */
#define _GNU_SOURCE
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static volatile sig_atomic_t g_stop;
static void onSignal(int s)
{
    (void)s;
    g_stop = 1;
}

static int64_t nowNs(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (int64_t)ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

int main(int argc, char **argv)
{
    if (argc != 4) {
        fprintf(stderr, "usage: xping WINDOW_ID PERIOD_MS OUTFILE\n");
        return 2;
    }
    Window win = (Window)strtoul(argv[1], NULL, 0);
    int64_t period = (int64_t)(atof(argv[2]) * 1e6);
    Display *dpy = XOpenDisplay(NULL);
    if (!dpy) {
        fprintf(stderr, "xping: cannot open display\n");
        return 1;
    }
    Window root = DefaultRootWindow(dpy);
    Atom protocols = XInternAtom(dpy, "WM_PROTOCOLS", False);
    Atom ping = XInternAtom(dpy, "_NET_WM_PING", False);
    /* Qt sends its reply to the root window for clients selecting StructureNotify there. */
    XSelectInput(dpy, root, StructureNotifyMask);
    XSync(dpy, False);

    struct sigaction sa;
    memset(&sa, 0, sizeof sa);
    sa.sa_handler = onSignal;
    sigaction(SIGTERM, &sa, NULL);
    sigaction(SIGINT, &sa, NULL);

    size_t cap = 1 << 16, n = 0;
    int64_t *sent = calloc(cap, sizeof *sent), *got = calloc(cap, sizeof *got);
    int fd = ConnectionNumber(dpy);
    int64_t next = nowNs();
    int64_t drainUntil = 0;
    for (;;) {
        int64_t t = nowNs();
        if (g_stop && !drainUntil)
            drainUntil = t + 2000000000LL;
        if (drainUntil && t >= drainUntil)
            break;
        if (!drainUntil && t >= next) {
            if (n == cap) {
                cap *= 2;
                sent = realloc(sent, cap * sizeof *sent);
                got = realloc(got, cap * sizeof *got);
                memset(got + n, 0, (cap - n) * sizeof *got);
            }
            XEvent ev;
            memset(&ev, 0, sizeof ev);
            ev.xclient.type = ClientMessage;
            ev.xclient.window = win;
            ev.xclient.message_type = protocols;
            ev.xclient.format = 32;
            ev.xclient.data.l[0] = (long)ping;
            ev.xclient.data.l[1] = (long)(n + 1); /* the timestamp field carries our sequence */
            ev.xclient.data.l[2] = (long)win;
            sent[n] = nowNs();
            got[n] = 0;
            XSendEvent(dpy, win, False, NoEventMask, &ev);
            XFlush(dpy);
            ++n;
            /* Fixed schedule: a late send does not shift the following ones. */
            next += period;
            if (next < t)
                next = t + period;
        }
        while (XPending(dpy)) {
            XEvent ev;
            XNextEvent(dpy, &ev);
            if (ev.type == ClientMessage && ev.xclient.message_type == protocols
                && (Atom)ev.xclient.data.l[0] == ping) {
                int64_t at = nowNs();
                unsigned long seq = (unsigned long)ev.xclient.data.l[1];
                if (seq >= 1 && seq <= n && !got[seq - 1])
                    got[seq - 1] = at;
            }
        }
        int64_t wait = (drainUntil ? drainUntil : next) - nowNs();
        if (wait > 0) {
            struct pollfd p = {fd, POLLIN, 0};
            struct timespec ts = {(time_t)(wait / 1000000000LL), (long)(wait % 1000000000LL)};
            if (ppoll(&p, 1, &ts, NULL) < 0 && errno != EINTR)
                break;
        }
    }
    FILE *out = fopen(argv[3], "w");
    if (!out)
        return 1;
    for (size_t i = 0; i < n; ++i)
        fprintf(out, "%zu %lld %lld\n", i + 1, (long long)sent[i], (long long)got[i]);
    fclose(out);
    XCloseDisplay(dpy);
    return 0;
}
