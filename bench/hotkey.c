/* Hot key to wire: presses keys by XTEST and times the first byte on a pseudo-terminal.
 *
 * usage: hotkey program MASTER_FD COUNT OUTFILE
 *   CapsLock once (turns the program's keypad hot keys on), then COUNT times: "1", a pause,
 *   then KP_Enter, timed from the XTEST request to the first byte readable on MASTER_FD.
 * usage: hotkey bare COUNT OUTFILE
 *   The floor: a bare X client of our own grabs F9 on the root window; each sample is the time
 *   from the XTEST request on one connection to the KeyPress read on the other.
 * OUTFILE gets one latency in nanoseconds per line. */
#define _GNU_SOURCE
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <errno.h>
#include <poll.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

static int64_t nowNs(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (int64_t)ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

static void sleepMs(int ms)
{
    struct timespec ts = {ms / 1000, (ms % 1000) * 1000000L};
    while (nanosleep(&ts, &ts) < 0 && errno == EINTR) { }
}

static void tap(Display *dpy, KeyCode kc)
{
    XTestFakeKeyEvent(dpy, kc, True, CurrentTime);
    XTestFakeKeyEvent(dpy, kc, False, CurrentTime);
    XFlush(dpy);
}

static size_t drain(int fd)
{
    char buf[4096];
    size_t total = 0;
    for (;;) {
        struct pollfd p = {fd, POLLIN, 0};
        if (poll(&p, 1, 0) <= 0)
            return total;
        ssize_t r = read(fd, buf, sizeof buf);
        if (r <= 0)
            return total;
        total += (size_t)r;
    }
}

static int runProgram(int fd, int count, FILE *out)
{
    Display *dpy = XOpenDisplay(NULL);
    if (!dpy)
        return 1;
    KeyCode caps = XKeysymToKeycode(dpy, XK_Caps_Lock);
    KeyCode one = XKeysymToKeycode(dpy, XK_1);
    KeyCode enter = XKeysymToKeycode(dpy, XK_KP_Enter);
    tap(dpy, caps);
    sleepMs(300);
    drain(fd);
    int missed = 0;
    for (int i = 0; i < count; ++i) {
        tap(dpy, one);
        XSync(dpy, False);
        sleepMs(8);
        if (drain(fd)) {
            fprintf(stderr, "hotkey: bytes on the wire before Enter\n");
            return 1;
        }
        int64_t t0 = nowNs();
        XTestFakeKeyEvent(dpy, enter, True, CurrentTime);
        XFlush(dpy);
        struct pollfd p = {fd, POLLIN, 0};
        int r = poll(&p, 1, 1000);
        int64_t t1 = nowNs();
        XTestFakeKeyEvent(dpy, enter, False, CurrentTime);
        XFlush(dpy);
        if (r <= 0) {
            if (++missed > 3) {
                fprintf(stderr, "hotkey: no byte after KP_Enter (are the hot keys on?)\n");
                return 1;
            }
            continue;
        }
        fprintf(out, "%lld\n", (long long)(t1 - t0));
        sleepMs(4);
        drain(fd);
    }
    tap(dpy, caps); /* leave the keypad hot keys off again */
    XSync(dpy, False);
    XCloseDisplay(dpy);
    return 0;
}

static int runBare(int count, FILE *out)
{
    Display *sender = XOpenDisplay(NULL), *grabber = XOpenDisplay(NULL);
    if (!sender || !grabber)
        return 1;
    Window root = DefaultRootWindow(grabber);
    KeyCode f9 = XKeysymToKeycode(grabber, XK_F9);
    /* The lock keys take part in X grab matching, so each combination is grabbed. */
    unsigned mods[] = {0, LockMask, Mod2Mask, LockMask | Mod2Mask};
    for (int i = 0; i < 4; ++i)
        XGrabKey(grabber, f9, mods[i], root, False, GrabModeAsync, GrabModeAsync);
    XSync(grabber, False);
    int fd = ConnectionNumber(grabber);
    for (int i = 0; i < count; ++i) {
        int64_t t0 = nowNs();
        XTestFakeKeyEvent(sender, f9, True, CurrentTime);
        XFlush(sender);
        int64_t t1 = 0;
        while (!t1) {
            while (XPending(grabber)) {
                XEvent ev;
                XNextEvent(grabber, &ev);
                if (ev.type == KeyPress && !t1)
                    t1 = nowNs();
            }
            if (t1)
                break;
            struct pollfd p = {fd, POLLIN, 0};
            if (poll(&p, 1, 1000) <= 0) {
                fprintf(stderr, "hotkey: the bare grab got no key\n");
                return 1;
            }
        }
        fprintf(out, "%lld\n", (long long)(t1 - t0));
        XTestFakeKeyEvent(sender, f9, False, CurrentTime);
        XFlush(sender);
        sleepMs(4);
        while (XPending(grabber)) {
            XEvent ev;
            XNextEvent(grabber, &ev);
        }
    }
    XCloseDisplay(sender);
    XCloseDisplay(grabber);
    return 0;
}

int main(int argc, char **argv)
{
    if (argc == 5 && !strcmp(argv[1], "program")) {
        FILE *out = fopen(argv[4], "w");
        if (!out)
            return 1;
        int rc = runProgram(atoi(argv[2]), atoi(argv[3]), out);
        fclose(out);
        return rc;
    }
    if (argc == 4 && !strcmp(argv[1], "bare")) {
        FILE *out = fopen(argv[3], "w");
        if (!out)
            return 1;
        int rc = runBare(atoi(argv[2]), out);
        fclose(out);
        return rc;
    }
    fprintf(stderr, "usage: hotkey program MASTER_FD COUNT OUTFILE | hotkey bare COUNT OUTFILE\n");
    return 2;
}
