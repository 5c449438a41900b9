# Shared part of the JACK checks, sourced after the check has set CLI (the built
# lyrabell-cli). Gives skip/fail, a work folder WORK removed on exit, the one-at-a-time lock
# and a private server name; jack_start_server starts a JACK server on the dummy driver,
# jack_start_dump a jack_midi_dump receiving on PEER, and jack_check_received compares the
# bytes it printed. Everything started here is stopped on exit. Exit 77 (skipped) when JACK
# cannot run here.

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
# refuse each other's clients now and then; one at a time on this machine. Programs started
# in the background get 9>&- so they never hold the lock past the check.
exec 9>"${TMPDIR:-/tmp}/lyrabell-jack-check.lock"
flock -w 240 9 || skip "another JACK check held the lock for 4 minutes"

# A private server name: nothing of a JACK server the user may run is touched, and no
# client may start a server on its own.
export JACK_DEFAULT_SERVER="lyrabell-test-$$"
export JACK_NO_START_SERVER=1
export JACK_NO_AUDIO_RESERVATION=1

# The server on the dummy driver, its output in WORK/jackd.log. Skips when it does not come up.
jack_start_server() {
    jackd --no-realtime -d dummy -r 48000 -p 256 >"$WORK/jackd.log" 2>&1 9>&- &
    JACKD_PID=$!
    # jack_wait -w gives up when it reaches the socket a moment before the server accepts
    # clients, so ask until a client gets in (up to 10 s).
    local up=no
    for _ in $(seq 100); do
        kill -0 "$JACKD_PID" 2>/dev/null || break
        if timeout 5 jack_lsp >/dev/null 2>&1; then up=yes; break; fi
        sleep 0.1
    done
    if [ "$up" != yes ]; then
        echo "--- jackd output:"; cat "$WORK/jackd.log"
        skip "the JACK server (jackd -d dummy) could not be started here"
    fi
}

# jack_midi_dump as the receiving program, printing to WORK/dump.txt; its input port is PEER.
# Three tries, as a client now and then fails to register on a server just started.
PEER=lyrabell-dump:input
jack_start_dump() {
    for _ in 1 2 3; do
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
}

# The bytes of each event jack_midi_dump printed ("   0: 90 3c 78 note on ..."), upper case,
# one event a line.
jack_received() {
    awk '{ out = ""; for (i = 2; i <= NF && $i ~ /^[0-9a-fA-F][0-9a-fA-F]$/; i++) out = out (out == "" ? "" : " ") toupper($i); print out }' "$WORK/dump.txt"
}

# $1 = the expected events, one a line; $2 = what the failure says. Waits up to 5 s for as
# many events as expected, then fails unless exactly those arrived. Sets WANT to their number.
jack_check_received() {
    local expected=$1 got
    WANT=$(printf '%s\n' "$expected" | wc -l)
    for _ in $(seq 100); do
        [ "$(jack_received | wc -l)" -ge "$WANT" ] && break
        sleep 0.05
    done
    got=$(jack_received)
    if [ "$got" != "$expected" ]; then
        echo "--- expected:"; printf '%s\n' "$expected"
        echo "--- jack_midi_dump printed:"; cat "$WORK/dump.txt"
        echo "--- jackd output:"; cat "$WORK/jackd.log"
        fail "$2"
    fi
}
