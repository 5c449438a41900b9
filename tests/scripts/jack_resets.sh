#!/bin/bash
# The settings window's GM, GS and XG resets on a system port: a private JACK server on the
# dummy driver, jack_midi_dump as the receiving program, and "lyrabell-cli send-resets",
# which runs the real reset logic over the system-port backend. Checks the exact bytes that
# arrive: for each reset the device's notes off first, then the message from F0 to F7, then
# the instrument back to program 0. Exit 77 (skipped) when JACK cannot run here.
set -u
BUILD_DIR=${1:?usage: jack_resets.sh BUILD_DIR SOURCE_DIR}
CLI="$BUILD_DIR/lyrabell-cli"

skip() { echo "SKIPPED: $*"; exit 77; }
fail() { echo "FAIL: $*"; exit 1; }

[ -x "$CLI" ] || fail "$CLI not built"
for tool in jackd jack_midi_dump jack_lsp timeout stdbuf flock; do
    command -v "$tool" >/dev/null || skip "$tool is not installed (Debian packages jackd2, coreutils, util-linux)"
done

WORK=$(mktemp -d)
JACKD_PID=
DUMP_PID=
# Ends one started process: the polite signal first, SIGKILL if it is still there after 3 s.
stop() {
    local pid=$1 sig=$2
    [ -n "$pid" ] || return 0
    kill "-$sig" "$pid" 2>/dev/null || return 0
    for _ in $(seq 60); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.05
    done
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
}
cleanup() {
    # SIGINT lets jack_midi_dump leave the server cleanly; after SIGTERM the server takes
    # seconds to notice the dead client before it exits.
    stop "$DUMP_PID" INT
    stop "$JACKD_PID" TERM
    rm -rf "$WORK"
}
trap cleanup EXIT

# Two JACK servers starting side by side (the JACK checks, or several build trees at once)
# refuse each other's clients now and then; one at a time on this machine.
exec 9>"${TMPDIR:-/tmp}/lyrabell-jack-check.lock"
flock -w 240 9 || skip "another JACK check held the lock for 4 minutes"

# A private server name: nothing of a JACK server the user may run is touched, and no
# client may start a server on its own.
export JACK_DEFAULT_SERVER="lyrabell-test-$$"
export JACK_NO_START_SERVER=1
export JACK_NO_AUDIO_RESERVATION=1

jackd --no-realtime -d dummy -r 48000 -p 256 >"$WORK/jackd.log" 2>&1 9>&- &
JACKD_PID=$!
# jack_wait -w gives up when it reaches the socket a moment before the server accepts
# clients, so ask until a client gets in (up to 10 s).
up=no
for _ in $(seq 100); do
    kill -0 "$JACKD_PID" 2>/dev/null || break
    if timeout 5 jack_lsp >/dev/null 2>&1; then up=yes; break; fi
    sleep 0.1
done
if [ "$up" != yes ]; then
    echo "--- jackd output:"; cat "$WORK/jackd.log"
    skip "the JACK server (jackd -d dummy) could not be started here"
fi

PEER=lyrabell-dump:input
for attempt in 1 2 3; do
    stdbuf -oL jack_midi_dump lyrabell-dump >"$WORK/dump.txt" 2>"$WORK/dump.err" 9>&- &
    DUMP_PID=$!
    for _ in $(seq 100); do
        jack_lsp 2>/dev/null | grep -qx "$PEER" && break
        kill -0 "$DUMP_PID" 2>/dev/null || break
        sleep 0.05
    done
    jack_lsp 2>/dev/null | grep -qx "$PEER" && break
    stop "$DUMP_PID" INT
    DUMP_PID=
done
[ -n "$DUMP_PID" ] || { cat "$WORK/dump.err"; fail "jack_midi_dump's port $PEER did not appear"; }

timeout 30 "$CLI" send-resets "$PEER" 2>"$WORK/send.err" || { cat "$WORK/send.err"; fail "send-resets: exit $?"; }
timeout 20 "$CLI" send-resets no-such-client:input 2>/dev/null && fail "send-resets to a missing port succeeded"

# The bytes of each event jack_midi_dump printed ("   0: f0 7e 7f ... sysex"), upper case.
device_reset() {
    for ch in 0 1 2 3 4 5 6 7 8 9 A B C D E F; do printf '%s\n' "B$ch 40 00" "B$ch 7B 00"; done
}
EXPECTED=$(
    printf '%s\n' "C0 00"
    device_reset; printf '%s\n' "F0 7E 7F 09 01 F7" "C0 00" "C0 00"
    device_reset; printf '%s\n' "F0 41 10 42 12 40 00 7F 00 41 F7" "C0 00" "C0 00"
    device_reset; printf '%s\n' "F0 43 10 4C 00 00 7E 00 F7" "C0 00" "C0 00"
)
want=$(printf '%s\n' "$EXPECTED" | wc -l)
received() {
    awk '{ out = ""; for (i = 2; i <= NF && $i ~ /^[0-9a-fA-F][0-9a-fA-F]$/; i++) out = out (out == "" ? "" : " ") toupper($i); print out }' "$WORK/dump.txt"
}
for _ in $(seq 100); do
    [ "$(received | wc -l)" -ge "$want" ] && break
    sleep 0.05
done
GOT=$(received)
if [ "$GOT" != "$EXPECTED" ]; then
    echo "--- expected:"; printf '%s\n' "$EXPECTED"
    echo "--- jack_midi_dump printed:"; cat "$WORK/dump.txt"
    echo "--- jackd output:"; cat "$WORK/jackd.log"
    fail "the peer did not receive exactly the reset bytes"
fi
echo "PASS: the three resets arrived byte for byte, each after the device reset ($want messages)"
