#!/bin/bash
# The settings window's GM, GS and XG resets on a system port: a private JACK server on the
# dummy driver, jack_midi_dump as the receiving program, and "lyrabell-cli send-resets",
# which runs the real reset logic over the system-port backend. Checks the exact bytes that
# arrive: for each reset the device's notes off first, then the message from F0 to F7, then
# the instrument back to program 0. Exit 77 (skipped) when JACK cannot run here.
set -u
BUILD_DIR=${1:?usage: jack_resets.sh BUILD_DIR SOURCE_DIR}
CLI="$BUILD_DIR/lyrabell-cli"
source "$(dirname "${BASH_SOURCE[0]}")/lib/jack.sh"

jack_start_server
jack_start_dump

timeout 30 "$CLI" send-resets "$PEER" 2>"$WORK/send.err" || { rc=$?; cat "$WORK/send.err"; fail "send-resets: exit $rc"; }
timeout 20 "$CLI" send-resets no-such-client:input 2>/dev/null && fail "send-resets to a missing port succeeded"

# The bytes of each event that must arrive, upper case.
device_reset() {
    for ch in 0 1 2 3 4 5 6 7 8 9 A B C D E F; do printf '%s\n' "B$ch 40 00" "B$ch 7B 00"; done
}
EXPECTED=$(
    printf '%s\n' "C0 00"
    device_reset; printf '%s\n' "F0 7E 7F 09 01 F7" "C0 00" "C0 00"
    device_reset; printf '%s\n' "F0 41 10 42 12 40 00 7F 00 41 F7" "C0 00" "C0 00"
    device_reset; printf '%s\n' "F0 43 10 4C 00 00 7E 00 F7" "C0 00" "C0 00"
)
jack_check_received "$EXPECTED" "the peer did not receive exactly the reset bytes"
echo "PASS: the three resets arrived byte for byte, each after the device reset ($WANT messages)"
