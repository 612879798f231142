#!/usr/bin/env python3
"""Starts and stops a private pcscd with the vpcd virtual reader and the virtual card.

  pcscd_fixture.py start DIR    pcscd (foreground) and the card run in their own mount and
                                network namespaces: /run is DIR/run there, so the daemon's socket
                                is DIR/run/pcscd/pcscd.comm and never clashes with a system pcscd,
                                and vpcd's port exists only on that namespace's loopback.
  pcscd_fixture.py stop DIR     stops what start started.

Clients reach the daemon with PCSCLITE_CSOCK_NAME=DIR/run/pcscd/pcscd.comm and the card's control
socket at DIR/card.sock.
"""
import fcntl
import os
import signal
import socket
import struct
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
VPCD_DRIVER = "/usr/lib/pcsc/drivers/serial/libifdvpcd.so"
VPCD_PORT = 35963
SIOCGIFFLAGS, SIOCSIFFLAGS, IFF_UP = 0x8913, 0x8914, 0x1


def paths(directory):
    return {
        "run": os.path.join(directory, "run"),
        "conf": os.path.join(directory, "reader.conf.d"),
        "socket": os.path.join(directory, "run", "pcscd", "pcscd.comm"),
        "card": os.path.join(directory, "card.sock"),
        "pid": os.path.join(directory, "supervisor.pid"),
        "log": os.path.join(directory, "pcscd.log"),
    }


def write_reader_conf(conf_dir):
    os.makedirs(conf_dir, exist_ok=True)
    with open(os.path.join(conf_dir, "vpcd"), "w") as conf:
        conf.write('FRIENDLYNAME "Virtual PCD"\n')
        conf.write("DEVICENAME   /dev/null:0x%X\n" % VPCD_PORT)
        conf.write("LIBPATH      %s\n" % VPCD_DRIVER)
        conf.write("CHANNELID    0x%X\n" % VPCD_PORT)


def bring_loopback_up():
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
        request = struct.pack("16sH", b"lo", 0)
        flags = struct.unpack("16sH", fcntl.ioctl(s, SIOCGIFFLAGS, request))[1]
        fcntl.ioctl(s, SIOCSIFFLAGS, struct.pack("16sH", b"lo", flags | IFF_UP))


def mount(*args):
    subprocess.run(["mount", *args], check=True)


def supervise(directory):
    """Runs inside the namespaces: pcscd and the card, until told to stop."""
    p = paths(directory)
    bring_loopback_up()
    mount("--bind", p["run"], "/run")
    # Keep real USB readers out of this daemon.
    if os.path.isdir("/dev/bus/usb"):
        mount("-t", "tmpfs", "none", "/dev/bus/usb")
    card = subprocess.Popen([sys.executable, os.path.join(HERE, "virtual_card.py"), "--control", p["card"],
                             "--port", str(VPCD_PORT)])
    pcscd = subprocess.Popen(["pcscd", "--foreground", "--config", p["conf"]])
    stopping = []
    signal.signal(signal.SIGTERM, lambda *_: stopping.append(True))
    while not stopping and pcscd.poll() is None and card.poll() is None:
        time.sleep(0.1)
    for child in (pcscd, card):
        if child.poll() is None:
            child.terminate()
    for child in (pcscd, card):
        try:
            child.wait(timeout=5)
        except subprocess.TimeoutExpired:
            child.kill()


def namespace_command():
    if os.geteuid() == 0:
        return ["unshare", "--mount", "--net"]
    return ["unshare", "--user", "--map-root-user", "--mount", "--net"]


def wait_for(path, supervisor, seconds=10):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if os.path.exists(path):
            return True
        if supervisor.poll() is not None:
            return False
        time.sleep(0.05)
    return False


def start(directory):
    stop(directory)
    p = paths(directory)
    os.makedirs(p["run"], exist_ok=True)
    write_reader_conf(p["conf"])
    for stale in (p["socket"], p["card"]):
        if os.path.exists(stale):
            os.unlink(stale)
    with open(p["log"], "w") as log:
        supervisor = subprocess.Popen(namespace_command() + [sys.executable, os.path.abspath(__file__), "supervise",
                                                             directory],
                                      stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT,
                                      start_new_session=True)
    with open(p["pid"], "w") as pid:
        pid.write(str(supervisor.pid))
    if wait_for(p["socket"], supervisor) and wait_for(p["card"], supervisor):
        return 0
    print("pcscd with the vpcd reader did not start; see " + p["log"], file=sys.stderr)
    with open(p["log"]) as log:
        sys.stderr.write(log.read())
    stop(directory)
    return 1


def process_alive(pid):
    try:
        os.kill(pid, 0)
        return True
    except ProcessLookupError:
        return False


def stop(directory):
    p = paths(directory)
    try:
        with open(p["pid"]) as f:
            pid = int(f.read())
    except (OSError, ValueError):
        return 0
    if process_alive(pid):
        os.kill(pid, signal.SIGTERM)
        deadline = time.monotonic() + 10
        while process_alive(pid) and time.monotonic() < deadline:
            try:
                os.waitpid(pid, os.WNOHANG)
            except ChildProcessError:
                pass
            time.sleep(0.05)
        if process_alive(pid):
            os.killpg(pid, signal.SIGKILL)
    os.unlink(p["pid"])
    return 0


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in ("start", "stop", "supervise"):
        print(__doc__, file=sys.stderr)
        return 2
    directory = os.path.abspath(sys.argv[2])
    if sys.argv[1] == "supervise":
        supervise(directory)
        return 0
    return start(directory) if sys.argv[1] == "start" else stop(directory)


if __name__ == "__main__":
    sys.exit(main())
