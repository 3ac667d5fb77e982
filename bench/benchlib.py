"""Shared pieces of the benchmarks: a private X server and D-Bus, pseudo-terminals, a
prepared settings folder for the program, XTEST input, process memory and I/O counters."""

import atexit
import fcntl
import os
import shutil
import signal
import struct
import subprocess
import tempfile
import termios
import threading
import time
import tty

from Xlib import X, display as xdisplay
from Xlib.ext import xtest
from Xlib import XK

HERE = os.path.dirname(os.path.abspath(__file__))
TOOLS = os.path.join(tempfile.gettempdir(), "vantrelo-bench-tools")


def build_tools():
    """Builds the small C helpers (XTEST, pings, start-up watch) into a temp folder."""
    os.makedirs(TOOLS, exist_ok=True)
    helpers = {
        "xping": (["xping.c"], ["-lX11"]),
        "hotkey": (["hotkey.c"], ["-lX11", "-lXtst"]),
        "startwatch": (["startwatch.c"], ["-lX11", "-lXdamage"]),
        "ptyshim.so": (["ptyshim.c"], ["-shared", "-fPIC", "-ldl"]),
    }
    for out, (srcs, libs) in helpers.items():
        target = os.path.join(TOOLS, out)
        paths = [os.path.join(HERE, s) for s in srcs]
        if os.path.exists(target) and all(os.path.getmtime(p) <= os.path.getmtime(target) for p in paths):
            continue
        subprocess.run(["cc", "-O2", "-Wall", "-Wextra", "-o", target] + paths + libs, check=True)
    # The limits: for start-up, the smallest Qt 6 Widgets program that maps a window; for the
    # part of a block switch before its first cell, a plain table and menu.
    qt_flags = None
    for name in ("barewindow", "baremenu"):
        bare = os.path.join(TOOLS, name)
        src = os.path.join(HERE, name + ".cpp")
        if not os.path.exists(bare) or os.path.getmtime(src) > os.path.getmtime(bare):
            if qt_flags is None:
                qt_flags = subprocess.run(["pkg-config", "--cflags", "--libs", "Qt6Widgets"],
                                          capture_output=True, text=True, check=True).stdout.split()
            subprocess.run(["c++", "-O2", "-fPIC", "-o", bare, src] + qt_flags, check=True)


def tool(name):
    return os.path.join(TOOLS, name)


def now():
    return time.monotonic_ns()


def display_base():
    """The first X display number the benchmarks may take (VBENCH_DISPLAY_BASE, set by
    run-all's --display-base), or None to let Xvfb pick the first free one."""
    v = os.environ.get("VBENCH_DISPLAY_BASE")
    return int(v) if v else None


def end_xvfb(xvfb):
    """Ends an X server of ours. One that does not end on SIGTERM within 10 s is killed: a
    benchmark must never hang on its own server (one run did, once, with the disk loaded)."""
    xvfb.terminate()
    try:
        xvfb.wait(timeout=10)
    except subprocess.TimeoutExpired:
        xvfb.kill()
        xvfb.wait()


def start_xvfb(size, number=None):
    """Starts Xvfb on display `number` (None: the first free one); returns (process, number)
    or (None, None) when that display is taken."""
    r, w = os.pipe()
    argv = ["Xvfb"] + ([":%d" % number] if number is not None else []) + [
        "-displayfd", str(w), "-screen", "0", size + "x24", "-nolisten", "tcp", "-noreset"]
    xvfb = subprocess.Popen(argv, pass_fds=[w], stderr=subprocess.DEVNULL)
    os.close(w)
    num = b""
    while not num.endswith(b"\n"):
        chunk = os.read(r, 16)
        if not chunk:
            break
        num += chunk
    os.close(r)
    if not num.endswith(b"\n"):
        end_xvfb(xvfb)
        return None, None
    return xvfb, int(num.decode().strip())


class Session:
    """One Xvfb with its own D-Bus session bus; everything started inside it shares its
    environment and is ended with it."""

    def __init__(self, size="1280x1024"):
        self.home = tempfile.mkdtemp(prefix="vbench-home-")
        base = display_base()
        if base is None:
            self.xvfb, number = start_xvfb(size)
        else:
            # Numbers from the base up, skipping those whose lock or socket exists; a server
            # that still fails to start lost a race for its number, and the next is tried.
            self.xvfb, number = None, None
            for n in range(base, base + 200):
                if os.path.exists("/tmp/.X%d-lock" % n) or os.path.exists("/tmp/.X11-unix/X%d" % n):
                    continue
                self.xvfb, number = start_xvfb(size, n)
                if self.xvfb:
                    break
        if not self.xvfb:
            raise RuntimeError("Xvfb did not start")
        self.display = ":%d" % number
        self.env = dict(os.environ)
        for k in ["WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "DBUS_SESSION_BUS_ADDRESS",
                  "SESSION_MANAGER", "XDG_SESSION_TYPE"]:
            self.env.pop(k, None)
        self.env.update({"DISPLAY": self.display, "HOME": self.home,
                         "XDG_CONFIG_HOME": os.path.join(self.home, ".config"),
                         "XDG_RUNTIME_DIR": self.home, "LC_ALL": "C.UTF-8",
                         "QT_ACCESSIBILITY": "0", "NO_AT_BRIDGE": "1"})
        bus = subprocess.run(["dbus-daemon", "--session", "--fork", "--print-address=1",
                              "--print-pid=1"], env=self.env, capture_output=True, text=True,
                             check=True).stdout.split()
        self.env["DBUS_SESSION_BUS_ADDRESS"] = bus[0]
        self.bus_pid = int(bus[1])
        os.environ["DISPLAY"] = self.display
        self.x = xdisplay.Display(self.display)
        self.procs = []

    def close(self):
        for p in self.procs:
            kill(p)
        try:
            self.x.close()
        except Exception:
            pass
        try:
            os.kill(self.bus_pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
        end_xvfb(self.xvfb)
        shutil.rmtree(self.home, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *a):
        self.close()

    # --- XTEST input -------------------------------------------------------------------
    def keycode(self, name):
        return self.x.keysym_to_keycode(XK.string_to_keysym(name))

    def key(self, name, mods=()):
        for m in mods:
            xtest.fake_input(self.x, X.KeyPress, self.keycode(m))
        kc = self.keycode(name)
        xtest.fake_input(self.x, X.KeyPress, kc)
        xtest.fake_input(self.x, X.KeyRelease, kc)
        for m in reversed(mods):
            xtest.fake_input(self.x, X.KeyRelease, self.keycode(m))
        self.x.sync()

    def focus(self, wid):
        # No window manager gives focus to anything: hand it over, as one would.
        self.x.create_resource_object("window", wid).set_input_focus(X.RevertToParent, X.CurrentTime)
        self.x.sync()
        time.sleep(0.1)

    def move(self, x, y):
        xtest.fake_input(self.x, X.MotionNotify, x=int(x), y=int(y))
        self.x.sync()

    def press(self, button=1):
        xtest.fake_input(self.x, X.ButtonPress, button)
        self.x.sync()

    def release(self, button=1):
        xtest.fake_input(self.x, X.ButtonRelease, button)
        self.x.sync()

    def click(self, x, y, pause=0.05):
        self.move(x, y)
        time.sleep(pause)
        self.press()
        time.sleep(0.02)
        self.release()
        time.sleep(pause)

    def drag(self, x0, y0, x1, y1, steps=20):
        self.move(x0, y0)
        time.sleep(0.05)
        self.press()
        for i in range(1, steps + 1):
            self.move(x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps)
            time.sleep(0.01)
        time.sleep(0.05)
        self.release()

    def geometry(self, wid):
        w = self.x.create_resource_object("window", wid)
        g = w.get_geometry()
        t = w.translate_coords(self.x.screen().root, 0, 0)
        return -t.x, -t.y, g.width, g.height

    def top_windows(self, pid):
        """Mapped top-level windows of a process (by _NET_WM_PID)."""
        atom = self.x.intern_atom("_NET_WM_PID")
        out = []
        for w in self.x.screen().root.query_tree().children:
            try:
                prop = w.get_full_property(atom, X.AnyPropertyType)
                if prop and prop.value[0] == pid and w.get_attributes().map_state == X.IsViewable:
                    out.append(w.id)
            except Exception:
                pass
        return out

    def wait_window(self, pid, count=1, timeout=20.0, exclude=()):
        end = time.time() + timeout
        while time.time() < end:
            ws = [w for w in self.top_windows(pid) if w not in exclude]
            if len(ws) >= count:
                return ws
            time.sleep(0.02)
        raise RuntimeError("no window of pid %d appeared" % pid)

    def screenshot(self, path):
        subprocess.run(["import", "-display", self.display, "-window", "root", path],
                       env=self.env, check=False)


class Pinger:
    """Runs xping on a window; stats() gives the reply delays in ms."""

    def __init__(self, session, wid, period_ms=20):
        self.out = tempfile.mktemp(prefix="vbench-ping-")
        self.p = subprocess.Popen([tool("xping"), str(wid), str(period_ms), self.out],
                                  env=session.env)

    def stop(self):
        self.p.send_signal(signal.SIGINT)
        self.p.wait()
        rows = []
        with open(self.out) as f:
            for line in f:
                seq, sent, got = map(int, line.split())
                rows.append((sent, got))
        os.unlink(self.out)
        return rows


def ping_stats(rows, t_from=None, t_to=None):
    """Delays of the pings sent inside [t_from, t_to]; an unanswered ping counts as +inf."""
    d = []
    for sent, got in rows:
        if (t_from is None or sent >= t_from) and (t_to is None or sent <= t_to):
            d.append((got - sent) / 1e6 if got else float("inf"))
    if not d:
        return {"n": 0, "max": float("nan"), "late": 0, "stall": 0.0}
    # The longest stall: the longest span during which the UI answered nothing, measured
    # as the worst reply delay (a stalled loop answers the whole queue at once at its end).
    return {"n": len(d), "max": max(d), "late": sum(1 for x in d if x > 50),
            "median": sorted(d)[len(d) // 2]}


class Pty:
    """A raw pseudo-terminal pair; the program opens `path`, the benchmark reads `master`."""

    def __init__(self):
        self.master, self.slave = os.openpty()
        tty.setraw(self.slave)
        attrs = termios.tcgetattr(self.slave)
        attrs[0] &= ~(termios.IXON | termios.IXOFF | termios.IXANY)
        termios.tcsetattr(self.slave, termios.TCSANOW, attrs)
        self.path = os.ttyname(self.slave)

    def pending_in_slave(self):
        buf = fcntl.ioctl(self.slave, termios.FIONREAD, b"\0\0\0\0")
        return struct.unpack("i", buf)[0]

    def close(self):
        for fd in (self.master, self.slave):
            try:
                os.close(fd)
            except OSError:
                pass


class WireRecorder(threading.Thread):
    """Reads the pty master and keeps (time_ns, bytes) of every read."""

    def __init__(self, fd):
        super().__init__(daemon=True)
        self.fd = fd
        self.chunks = []
        self.running = True
        self.start()

    def run(self):
        import select
        while self.running:
            r, _, _ = select.select([self.fd], [], [], 0.2)
            if r:
                try:
                    data = os.read(self.fd, 65536)
                except OSError:
                    return
                self.chunks.append((now(), data))

    def stop(self):
        self.running = False
        self.join()

    def data(self):
        return b"".join(c for _, c in self.chunks)


def command_starts(chunks, commands):
    """Time of the read holding the first byte of each expected command, in order."""
    stream = b"".join(c for _, c in chunks)
    offsets = []
    pos = 0
    for c in commands:
        i = stream.find(c, pos)
        if i < 0:
            break
        offsets.append(i)
        pos = i + len(c)
    times = []
    base = 0
    k = 0
    for t, c in chunks:
        while k < len(offsets) and offsets[k] < base + len(c):
            times.append(t)
            k += 1
        base += len(c)
    return times


def proc_status_kb(pid, field):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    return -1


def proc_cpu_s(pid):
    """CPU time of a process so far, all its threads (also those that have ended), in seconds.
    Read from the kernel's CPU clock of the process, to the nanosecond: /proc/PID/stat counts
    clock ticks of 10 ms, too coarse for a switch of 16 cells that takes some 20 ms."""
    try:
        # clock_getcpuclockid(pid): the process's clock of scheduled time (CPUCLOCK_SCHED).
        return time.clock_gettime_ns(((~pid) << 3) | 2) / 1e9
    except OSError:
        with open("/proc/%d/stat" % pid) as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def proc_rchar(pid):
    with open("/proc/%d/io" % pid) as f:
        for line in f:
            if line.startswith("rchar:"):
                return int(line.split()[1])
    return -1


def kill(p):
    pid = p if isinstance(p, int) else p.pid
    try:
        os.kill(pid, signal.SIGTERM)
    except ProcessLookupError:
        return
    for _ in range(50):
        try:
            r, _ = os.waitpid(pid, os.WNOHANG)
            if r:
                return
        except ChildProcessError:
            # not our child: poll for its end
            if not os.path.exists("/proc/%d" % pid):
                return
        time.sleep(0.02)
    try:
        os.kill(pid, signal.SIGKILL)
    except ProcessLookupError:
        pass


# --- the program's settings folder -----------------------------------------------------

def ini_text(sections):
    lines = []
    for name, keys in sections.items():
        lines.append("[%s]" % name)
        lines += ["%s=%s" % (k, v) for k, v in keys.items()]
        lines.append("")
    return "\r\n".join(lines).encode("gbk")


def program_folder(exe, port, tab=0, columns_index=14, rows_index=14, interval_index=0,
                   patrol_interval=None, scenes=None, base=None):
    """A temp folder with a copy of the program and its three settings files: the program
    uses the folder of its own executable when it can write there."""
    folder = tempfile.mkdtemp(prefix="vbench-app-", dir=base)
    atexit.register(shutil.rmtree, folder, True)
    shutil.copy2(exe, os.path.join(folder, "vantrelo"))
    config = {
        "串口设置": {"串口": port},
        "控制界面": {"活动界面": tab},
        "行列设置": {"行": 7, "列": 7, "输入": 24, "切换间隔时间": interval_index},
    }
    if patrol_interval is not None:
        config["巡检方案"] = {"间隔时间": patrol_interval, "切换指令": "V"}
    with open(os.path.join(folder, "Config"), "wb") as f:
        f.write(ini_text(config))
    with open(os.path.join(folder, "ConfigVGA"), "wb") as f:
        f.write(ini_text({"行列设置": {"行": columns_index, "列": rows_index, "输入": 256,
                                       "切换间隔时间": interval_index}}))
    with open(os.path.join(folder, "Save"), "wb") as f:
        f.write(ini_text(scenes or {}))
    return folder
