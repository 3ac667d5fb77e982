/* Start-up on the X server: starts a program and reports when its first window carrying its
 * _NET_WM_PID is mapped and when that window is first drawn (its first Damage event), then
 * the program's peak RSS once it has settled.
 *
 * usage: startwatch SETTLE_MS -- PROGRAM [ARGS...]
 * Prints "map_ns paint_ns hwm_kb window_id pid" (times from just before fork) and leaves the
 * program running; the caller ends it by its pid. */
#define _GNU_SOURCE
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

static int64_t nowNs(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (int64_t)ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

static long windowPid(Display *dpy, Window w, Atom pidAtom)
{
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char *data = NULL;
    long pid = -1;
    if (XGetWindowProperty(dpy, w, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count,
                           &after, &data)
            == Success
        && data && count == 1 && format == 32)
        pid = (long)*(unsigned long *)data;
    if (data)
        XFree(data);
    return pid;
}

static long peakRssKb(pid_t pid)
{
    char path[64], line[256];
    snprintf(path, sizeof path, "/proc/%d/status", (int)pid);
    FILE *f = fopen(path, "r");
    long kb = -1;
    if (!f)
        return -1;
    while (fgets(line, sizeof line, f))
        if (!strncmp(line, "VmHWM:", 6))
            kb = atol(line + 6);
    fclose(f);
    return kb;
}

static int ignoreErrors(Display *d, XErrorEvent *e)
{
    (void)d;
    (void)e; /* windows may vanish between the event and our query */
    return 0;
}

int main(int argc, char **argv)
{
    if (argc < 4 || strcmp(argv[2], "--")) {
        fprintf(stderr, "usage: startwatch SETTLE_MS -- PROGRAM [ARGS...]\n");
        return 2;
    }
    int settle = atoi(argv[1]);
    Display *dpy = XOpenDisplay(NULL);
    if (!dpy)
        return 1;
    XSetErrorHandler(ignoreErrors);
    int damageEvent, damageError;
    if (!XDamageQueryExtension(dpy, &damageEvent, &damageError)) {
        fprintf(stderr, "startwatch: no DAMAGE extension\n");
        return 1;
    }
    Window root = DefaultRootWindow(dpy);
    Atom pidAtom = XInternAtom(dpy, "_NET_WM_PID", False);
    XSelectInput(dpy, root, SubstructureNotifyMask);
    XSync(dpy, False);

    int64_t t0 = nowNs();
    pid_t child = fork();
    if (child == 0) {
        close(ConnectionNumber(dpy));
        /* Our stdout is the caller's pipe: the program must not hold it open. */
        const char *log = getenv("STARTWATCH_LOG");
        int sink = open(log && *log ? log : "/dev/null", O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (sink >= 0) {
            dup2(sink, 1);
            dup2(sink, 2);
            close(sink);
        }
        execvp(argv[3], argv + 3);
        _exit(127);
    }
    int64_t tMap = 0, tPaint = 0;
    Window mapped = 0;
    int fd = ConnectionNumber(dpy);
    int64_t deadline = t0 + 30000000000LL;
    while (!tPaint && nowNs() < deadline) {
        while (XPending(dpy) && !tPaint) {
            XEvent ev;
            XNextEvent(dpy, &ev);
            int64_t at = nowNs();
            if (ev.type == CreateNotify) {
                /* Watch every new top-level window from its creation, so that no drawing
                 * before our map check is missed. */
                XDamageCreate(dpy, ev.xcreatewindow.window, XDamageReportNonEmpty);
            } else if (ev.type == MapNotify && !mapped) {
                if (windowPid(dpy, ev.xmap.window, pidAtom) == child) {
                    mapped = ev.xmap.window;
                    tMap = at;
                }
            } else if (ev.type == damageEvent + XDamageNotify) {
                XDamageNotifyEvent *d = (XDamageNotifyEvent *)&ev;
                if (mapped && d->drawable == mapped)
                    tPaint = at;
            }
        }
        if (tPaint)
            break;
        struct pollfd p = {fd, POLLIN, 0};
        if (poll(&p, 1, 100) < 0 && errno != EINTR)
            break;
    }
    if (!tPaint) {
        fprintf(stderr, "startwatch: no window of pid %d was mapped and drawn\n", (int)child);
        printf("0 0 0 0 %d\n", (int)child);
        return 1;
    }
    usleep((useconds_t)settle * 1000);
    printf("%lld %lld %ld 0x%lx %d\n", (long long)(tMap - t0), (long long)(tPaint - t0),
           peakRssKb(child), (unsigned long)mapped, (int)child);
    fflush(stdout);
    XCloseDisplay(dpy);
    return 0;
}
