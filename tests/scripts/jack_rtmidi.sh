#!/bin/bash
# The system-port backend against a real JACK peer: a private JACK server on the dummy
# driver, jack_midi_dump as the receiving program, and lyrabell-cli sending to it. Checks
# the exact bytes that arrive. Exit 77 (skipped) when JACK cannot run here.
set -u
BUILD_DIR=${1:?usage: jack_rtmidi.sh BUILD_DIR SOURCE_DIR}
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

# Two JACK servers starting side by side (this check run from several build trees at once)
# refuse each other's clients now and then; one at a time on this machine.
exec 9>"${TMPDIR:-/tmp}/lyrabell-jack-check.lock"
flock -w 240 9 || skip "another run of this check held the lock for 4 minutes"

# A private server name: nothing of a JACK server the user may run is touched, and no
# client may start a server on its own.
export JACK_DEFAULT_SERVER="lyrabell-test-$$"
export JACK_NO_START_SERVER=1
export JACK_NO_AUDIO_RESERVATION=1

# Without a server the JACK API lists nothing, and listing neither hangs nor fails.
timeout 20 "$CLI" ports >"$WORK/ports-none.txt" 2>"$WORK/ports-none.err" \
    || fail "ports without a JACK server: exit $? $(cat "$WORK/ports-none.err")"
[ "$(head -n 1 "$WORK/ports-none.txt")" = "-1 MIDI Mapper" ] \
    || fail "ports without a server: first line is '$(head -n 1 "$WORK/ports-none.txt")'"
# ... and prints nothing but the device table: neither libjack nor libasound (no sequencer
# device here, or one) talks on the user's terminal.
[ ! -s "$WORK/ports-none.err" ] || fail "ports without a server wrote on stderr: $(cat "$WORK/ports-none.err")"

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

timeout 20 "$CLI" ports >"$WORK/ports.txt" 2>"$WORK/ports.err" || fail "ports: exit $?"
[ ! -s "$WORK/ports.err" ] || fail "ports with a server wrote on stderr: $(cat "$WORK/ports.err")"
[ "$(head -n 1 "$WORK/ports.txt")" = "-1 MIDI Mapper" ] || fail "ports: first line wrong"
grep -Eq "^[0-9]+ $PEER\$" "$WORK/ports.txt" || { cat "$WORK/ports.txt"; fail "ports does not list $PEER"; }

timeout 20 "$CLI" send-test "$PEER" || fail "send-test: exit $?"
timeout 20 "$CLI" send-test "$PEER" --with-reset || fail "send-test --with-reset: exit $?"
# A note still held when the port closes is ended by the close.
timeout 20 "$CLI" send-test "$PEER" --leave-note || fail "send-test --leave-note: exit $?"
timeout 20 "$CLI" send-test no-such-client:input 2>/dev/null && fail "send-test to a missing port succeeded"

# The bytes of each event jack_midi_dump printed ("   0: 90 3c 78 note on ..."), upper case.
EXPECTED=$(
    printf '%s\n' "90 3C 78" "80 3C 00" "F0 7E 7F 09 01 F7"
    printf '%s\n' "90 3C 78" "80 3C 00" "90 40 64" "80 40 00"
    for ch in 0 1 2 3 4 5 6 7 8 9 A B C D E F; do printf '%s\n' "B$ch 40 00" "B$ch 7B 00"; done
    printf '%s\n' "F0 7E 7F 09 01 F7"
    printf '%s\n' "90 3C 78" "80 3C 00" "F0 7E 7F 09 01 F7" "90 43 5A" "80 43 00"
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
    fail "the peer did not receive exactly the bytes sent"
fi
echo "PASS: $want messages arrived byte for byte"
