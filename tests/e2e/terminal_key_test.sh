#!/usr/bin/env bash
# The graphics failure path in a terminal, as a person meets it without a display: "Press any
# key to halt:" ends on one key, without Enter and without echoing it, with status 1, and the
# terminal's mode is as it was after. From a pipe a line is read as before.
# Usage: terminal_key_test.sh PATH-TO-CANAL
set -u
canal=$(realpath "${1:?usage: terminal_key_test.sh PATH-TO-CANAL}")
command -v python3 >/dev/null || { echo "FAIL: python3 is not installed"; exit 1; }

python3 - "$canal" <<'PY'
import os, pty, select, sys, termios, time

canal = sys.argv[1]
failures = 0

def check(ok, what):
    global failures
    print(("PASS: " if ok else "FAIL: ") + what)
    failures += 0 if ok else 1

def read_until(fd, wanted, seconds):
    """What the terminal shows until `wanted` appears or `seconds` pass."""
    out = b""
    deadline = time.monotonic() + seconds
    while wanted not in out and time.monotonic() < deadline:
        ready, _, _ = select.select([fd], [], [], 0.1)
        if ready:
            try:
                chunk = os.read(fd, 4096)
            except OSError:
                break
            if not chunk:
                break
            out += chunk
    return out

env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
pid, fd = pty.fork()
if pid == 0:
    os.execve(canal, [canal], env)
shown = read_until(fd, b"Press any key to halt:", 20)
check(b"Press any key to halt:" in shown, "without a display the program asks for a key")
# The prompt is written just before the key is waited for: the terminal's mode changes then.
def raw(mode):
    return mode[3] & termios.ECHO == 0 and mode[3] & termios.ICANON == 0
deadline = time.monotonic() + 10
while not raw(termios.tcgetattr(fd)) and time.monotonic() < deadline:
    time.sleep(0.01)
check(raw(termios.tcgetattr(fd)), "while it waits the terminal neither echoes nor waits for a line")
os.write(fd, b"x")
status = None
deadline = time.monotonic() + 10
after = b""
while time.monotonic() < deadline:
    after += read_until(fd, b"\0", 0.2)
    done, raw = os.waitpid(pid, os.WNOHANG)
    if done:
        status = os.waitstatus_to_exitcode(raw)
        break
check(status == 1, "one key ends it, without Enter, with status 1 (status %s)" % status)
check(b"x" not in after, "the key is not echoed: %r" % after)
if status is None:
    os.kill(pid, 9)
    os.waitpid(pid, 0)
sys.exit(1 if failures else 0)
PY
status=$?

# From a pipe the key is the next byte, as before: the run ends at once with status 1.
out=$(printf 'x\n' | env -u DISPLAY -u WAYLAND_DISPLAY timeout 20 "$canal" 2>/dev/null)
piped=$?
if [[ $piped == 1 && $out == *"Press any key to halt:"* ]]; then
  echo "PASS: from a pipe the key is read as before, status 1"
else
  echo "FAIL: from a pipe: status $piped, output $out"
  status=1
fi
exit $status
