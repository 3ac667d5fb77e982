#!/usr/bin/python3
"""How long the UI thread stalls on the links: the worst _NET_WM_PING reply delay while
 - "logsend": the log window sends 4 KiB typed as HEX to the serial port, whose far end takes
   the bytes at 9600 baud (960 bytes a second);
 - "blockswitch": a 16 x 16 block switch at the shortest interval runs against a far end that
   answers every command with "OK\\r\\n" and every tenth with a 4 KiB burst;
 - "connect": "打开网络" is pressed for 127.0.0.1 on a port whose listen queue is full, so the
   connection attempt runs into its 3 s time-out.

usage: linkstall.py EXE [OUTFILE] [--only logsend,blockswitch,connect] [--shot PNG]
--shot saves a picture of the screen after the log window opened (to find positions).
"""

import json
import os
import select
import socket
import struct
import sys
import threading
import time
import zlib

sys.dont_write_bytecode = True  # keep bench/ free of build products
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import benchlib as B  # noqa: E402
import vbench as V  # noqa: E402

from Xlib import X  # noqa: E402

# Positions at the top left of a screen without a window manager, taken from screenshots
# (--shot). The log window opens beside the main window.
BTN_NET_SWITCH = (287, 88)   # BtnNetSwitch "打开网络"
LOG_SEND_HEX = (896, 130)    # rb4 "HEX指令" in the log window
LOG_SEND_BOX = (846, 366)    # the send box
LOG_SEND_BUTTON = (772, 130)  # btn1 "发送"
BAUD_BYTES_PER_S = 960


def save_png(path, width, height, bgrx):
    rows = b"".join(b"\0" + bytes(v for i in range(width) for v in
                                  (bgrx[(y * width + i) * 4 + 2], bgrx[(y * width + i) * 4 + 1],
                                   bgrx[(y * width + i) * 4]))
                    for y in range(height))

    def chunk(kind, data):
        c = kind + data
        return struct.pack(">I", len(data)) + c + struct.pack(">I", zlib.crc32(c) & 0xffffffff)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(rows)))
        f.write(chunk(b"IEND", b""))


def shot(s, path, w=1280, h=1024):
    img = s.x.screen().root.get_image(0, 0, w, h, X.ZPixmap, 0xffffffff)
    save_png(path, w, h, img.data)


def type_text(s, text):
    """Types plain characters by XTEST, syncing now and then so the server keeps up."""
    for i, ch in enumerate(text):
        name = {" ": "space"}.get(ch, ch)
        kc = s.keycode(name)
        shift = ch.isupper()
        if shift:
            B.xtest.fake_input(s.x, X.KeyPress, s.keycode("Shift_L"))
        B.xtest.fake_input(s.x, X.KeyPress, kc)
        B.xtest.fake_input(s.x, X.KeyRelease, kc)
        if shift:
            B.xtest.fake_input(s.x, X.KeyRelease, s.keycode("Shift_L"))
        if i % 64 == 63:
            s.x.sync()
            time.sleep(0.002)
    s.x.sync()


class ReplyingPeer(threading.Thread):
    """The far end of the pty: answers each complete command "1V<n>" with OK\\r\\n and
    every tenth with 4 KiB more."""

    def __init__(self, fd, commands):
        super().__init__(daemon=True)
        self.fd = fd
        self.commands = commands
        self.data = b""
        self.answered = 0
        self.running = True
        self.start()

    def run(self):
        pos = 0
        while self.running:
            r, _, _ = select.select([self.fd], [], [], 0.1)
            if not r:
                continue
            try:
                self.data += os.read(self.fd, 65536)
            except OSError:
                return
            while self.answered < len(self.commands):
                c = self.commands[self.answered]
                i = self.data.find(c, pos)
                # "1V2" is the start of "1V25": a command is whole once more bytes follow.
                if i < 0 or (i + len(c) == len(self.data) and self.answered + 1 < len(self.commands)):
                    break
                pos = i + len(c)
                self.answered += 1
                reply = b"OK\r\n" + (b"R" * 4096 if self.answered % 10 == 0 else b"")
                os.write(self.fd, reply)

    def stop(self):
        self.running = False
        self.join()


def wait_quiet(s, wid, timeout=120):
    """Waits until the window answers every ping within 50 ms for half a second: the typed
    keys have all been handled."""
    end = time.time() + timeout
    while time.time() < end:
        ping = B.Pinger(s, wid, 20)
        time.sleep(0.5)
        st = B.ping_stats(ping.stop())
        if st["n"] and st["max"] < 50:
            return
    raise RuntimeError("the window did not settle")


def paced_reader(fd, total, out):
    """Takes bytes from the pty master no faster than the line would carry them."""
    got = 0
    start = time.monotonic()
    while got < total:
        allowed = int((time.monotonic() - start) * BAUD_BYTES_PER_S) + 1 - got
        if allowed <= 0:
            time.sleep(0.005)
            continue
        r, _, _ = select.select([fd], [], [], 0.5)
        if r:
            data = os.read(fd, min(allowed, 1024))
            got += len(data)
    out.append(B.now())


def bench_logsend(exe, args):
    with B.Session() as s:
        pty = B.Pty()
        folder = B.program_folder(exe, pty.path, tab=0)
        p, wid = V.start_program(s, folder)
        s.click(*V.BTN_MONITOR)
        mon = s.wait_window(p.pid, exclude=[wid])[0]
        time.sleep(0.8)
        if args.get("shot"):
            shot(s, args["shot"])
            return {}
        s.click(*LOG_SEND_HEX)
        s.click(*LOG_SEND_BOX)
        type_text(s, "41 " * 4096)
        wait_quiet(s, mon)
        ping = B.Pinger(s, mon, 20)
        time.sleep(0.3)
        done = []
        reader = threading.Thread(target=paced_reader, args=(pty.master, 4096, done), daemon=True)
        reader.start()
        t0 = B.now()
        s.click(*LOG_SEND_BUTTON, pause=0.01)
        reader.join(30)
        time.sleep(0.3)
        rows = ping.stop()
        pty.close()
        if not done:
            return {"complete": False, "ui": B.ping_stats(rows, t0)}
        return {"complete": True, "line_s": (done[0] - t0) / 1e9, "ui": B.ping_stats(rows, t0, done[0])}


def bench_blockswitch(exe, args):
    with B.Session() as s:
        pty = B.Pty()
        folder = B.program_folder(exe, pty.path, tab=0)
        p, wid = V.start_program(s, folder)
        commands = [b"1V%d" % n for n in range(1, 257)]
        peer = ReplyingPeer(pty.master, commands)
        ping = B.Pinger(s, wid, 20)
        time.sleep(0.5)
        x0, y0 = V.cell_centre(0, 0)
        x1, y1 = V.cell_centre(15, 15)
        s.drag(x0, y0, x1, y1)
        time.sleep(0.4)
        s.key("Down")
        t0 = B.now()
        s.key("Return")
        end = time.time() + 60
        while time.time() < end and peer.answered < len(commands):
            time.sleep(0.05)
        t1 = B.now()
        time.sleep(0.3)
        rows = ping.stop()
        peer.stop()
        pty.close()
        return {"complete": peer.answered == len(commands), "commands": peer.answered,
                "ui": B.ping_stats(rows, t0, t1)}


def bench_connect(exe, args):
    # A listen queue of one, filled by a connection nobody accepts: the next SYN is dropped.
    server = socket.socket()
    server.bind(("127.0.0.1", 0))
    server.listen(0)
    port = server.getsockname()[1]
    fillers = []
    for _ in range(3):
        c = socket.socket()
        c.setblocking(False)
        try:
            c.connect(("127.0.0.1", port))
        except BlockingIOError:
            pass
        fillers.append(c)
    time.sleep(0.2)
    with B.Session() as s:
        pty = B.Pty()
        folder = B.program_folder(exe, pty.path, tab=0)
        cfg = os.path.join(folder, "Config")
        with open(cfg, "ab") as f:
            f.write(B.ini_text({"网络设置": {"IP": "127.0.0.1", "Port": port}}))
        p, wid = V.start_program(s, folder)
        ping = B.Pinger(s, wid, 20)
        time.sleep(0.3)
        t0 = B.now()
        s.click(*BTN_NET_SWITCH, pause=0.01)
        time.sleep(4.0)
        rows = ping.stop()
        pty.close()
    for c in fillers:
        c.close()
    server.close()
    return {"ui": B.ping_stats(rows, t0)}


BENCHES = {"logsend": bench_logsend, "blockswitch": bench_blockswitch, "connect": bench_connect}


def main():
    argv = sys.argv[1:]
    if not argv:
        print(__doc__)
        return 2
    exe = os.path.abspath(argv[0])
    out = argv[1] if len(argv) > 1 and not argv[1].startswith("--") else None
    names = list(BENCHES)
    args = {}
    if "--only" in argv:
        names = argv[argv.index("--only") + 1].split(",")
    if "--shot" in argv:
        args["shot"] = argv[argv.index("--shot") + 1]
        names = ["logsend"]
    B.build_tools()
    res = {"date": time.strftime("%Y-%m-%d %H:%M:%S"), "loadavg": os.getloadavg()[0]}
    for n in names:
        res[n] = BENCHES[n](exe, args)
        print(n, json.dumps(res[n]), flush=True)
    if out:
        with open(out, "w") as f:
            json.dump(res, f, indent=1, ensure_ascii=False)
    return 0


if __name__ == "__main__":
    sys.exit(main())
