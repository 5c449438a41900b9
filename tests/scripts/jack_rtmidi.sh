#!/bin/bash
# The system-port backend against a real JACK peer: a private JACK server on the dummy
# driver, jack_midi_dump as the receiving program, and lyrabell-cli sending to it. Checks
# the exact bytes that arrive. Exit 77 (skipped) when JACK cannot run here.
set -u
BUILD_DIR=${1:?usage: jack_rtmidi.sh BUILD_DIR SOURCE_DIR}
CLI="$BUILD_DIR/lyrabell-cli"
source "$(dirname "${BASH_SOURCE[0]}")/lib/jack.sh"

# Without a server the JACK API lists nothing, and listing neither hangs nor fails.
timeout 20 "$CLI" ports >"$WORK/ports-none.txt" 2>"$WORK/ports-none.err" \
    || fail "ports without a JACK server: exit $? $(cat "$WORK/ports-none.err")"
[ "$(head -n 1 "$WORK/ports-none.txt")" = "-1 MIDI Mapper" ] \
    || fail "ports without a server: first line is '$(head -n 1 "$WORK/ports-none.txt")'"
# ... and prints nothing but the device table: neither libjack nor libasound (no sequencer
# device here, or one) talks on the user's terminal.
[ ! -s "$WORK/ports-none.err" ] || fail "ports without a server wrote on stderr: $(cat "$WORK/ports-none.err")"

jack_start_server
jack_start_dump

timeout 20 "$CLI" ports >"$WORK/ports.txt" 2>"$WORK/ports.err" || fail "ports: exit $?"
[ ! -s "$WORK/ports.err" ] || fail "ports with a server wrote on stderr: $(cat "$WORK/ports.err")"
[ "$(head -n 1 "$WORK/ports.txt")" = "-1 MIDI Mapper" ] || fail "ports: first line wrong"
grep -Eq "^[0-9]+ $PEER\$" "$WORK/ports.txt" || { cat "$WORK/ports.txt"; fail "ports does not list $PEER"; }

timeout 20 "$CLI" send-test "$PEER" || fail "send-test: exit $?"
timeout 20 "$CLI" send-test "$PEER" --with-reset || fail "send-test --with-reset: exit $?"
# A note still held when the port closes is ended by the close.
timeout 20 "$CLI" send-test "$PEER" --leave-note || fail "send-test --leave-note: exit $?"
timeout 20 "$CLI" send-test no-such-client:input 2>/dev/null && fail "send-test to a missing port succeeded"

# The bytes of each event that must arrive, upper case.
EXPECTED=$(
    printf '%s\n' "90 3C 78" "80 3C 00" "F0 7E 7F 09 01 F7"
    printf '%s\n' "90 3C 78" "80 3C 00" "90 40 64" "80 40 00"
    for ch in 0 1 2 3 4 5 6 7 8 9 A B C D E F; do printf '%s\n' "B$ch 40 00" "B$ch 7B 00"; done
    printf '%s\n' "F0 7E 7F 09 01 F7"
    printf '%s\n' "90 3C 78" "80 3C 00" "F0 7E 7F 09 01 F7" "90 43 5A" "80 43 00"
)
jack_check_received "$EXPECTED" "the peer did not receive exactly the bytes sent"
echo "PASS: $WANT messages arrived byte for byte"
