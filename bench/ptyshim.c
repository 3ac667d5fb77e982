/* LD_PRELOAD shim for the comparison program: a pseudo-terminal has no modem lines, and
 * that program closes and reopens its port when asking for them fails. The shim answers
 * those requests as a serial port with the lines up would; everything else passes through. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdarg.h>
#include <sys/ioctl.h>
#include <termios.h>

int ioctl(int fd, unsigned long request, ...)
{
    static int (*real)(int, unsigned long, void *);
    va_list ap;
    va_start(ap, request);
    void *arg = va_arg(ap, void *);
    va_end(ap);
    if (!real)
        real = (int (*)(int, unsigned long, void *))dlsym(RTLD_NEXT, "ioctl");
    int saved = errno;
    int r = real(fd, request, arg);
    if (r < 0
        && (request == TIOCMGET || request == TIOCMSET || request == TIOCMBIS
            || request == TIOCMBIC)) {
        if (request == TIOCMGET && arg)
            *(int *)arg = TIOCM_DTR | TIOCM_RTS | TIOCM_CTS | TIOCM_DSR | TIOCM_CD;
        errno = saved;
        return 0;
    }
    return r;
}
