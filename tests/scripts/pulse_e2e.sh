#!/bin/bash
# End-to-end: sound really leaves the program. A private PulseAudio server with a null sink
# is started; the built-in synthesizer plays note 69 through SDL's pulseaudio driver while
# the sink's monitor is recorded, and the recording's pitch must be near 440 Hz. Then the
# server is stopped while a note plays (the program must carry on and end normally) and
# started again (the next open of the synthesizer must find it and be heard).
# Usage: pulse_e2e.sh BUILD_DIR SOURCE_DIR. Exit 77 when PulseAudio cannot run here.
set -u
build=${1:?build dir}
cli="$build/lyrabell-cli"
[ -x "$cli" ] || { echo "FAIL: $cli not built"; exit 1; }
for tool in pulseaudio parec pactl; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed (apt-get install pulseaudio pulseaudio-utils)"; exit 77; }
done

dir=$(mktemp -d)
pa_pid=""
rec_pid=""
cleanup() {
    [ -n "$rec_pid" ] && kill "$rec_pid" 2>/dev/null
    [ -n "$pa_pid" ] && kill "$pa_pid" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$dir"
}
trap cleanup EXIT

# PulseAudio refuses a per-user server as root without a home and runtime folder of its own.
export HOME="$dir" PULSE_RUNTIME_PATH="$dir/run" XDG_RUNTIME_DIR="$dir/xdg"
mkdir -p "$PULSE_RUNTIME_PATH" "$XDG_RUNTIME_DIR"
unset DBUS_SESSION_BUS_ADDRESS
export PULSE_SERVER="unix:$dir/native"
export SDL_AUDIODRIVER=pulseaudio

start_server() {
    pulseaudio -n --daemonize=no --exit-idle-time=-1 --system=false --disallow-exit \
        --use-pid-file=false \
        --load="module-native-protocol-unix socket=$dir/native auth-anonymous=1" \
        --load="module-null-sink sink_name=lyr norewinds=1" >>"$dir/pulse.log" 2>&1 &
    pa_pid=$!
    for _ in $(seq 50); do
        pactl info >/dev/null 2>&1 && return 0
        kill -0 "$pa_pid" 2>/dev/null || break
        sleep 0.1
    done
    return 1
}
stop_server() {
    kill "$pa_pid" 2>/dev/null
    wait "$pa_pid" 2>/dev/null
    pa_pid=""
}
start_recording() {  # $1 = file
    parec -d lyr.monitor --file-format=wav --rate=48000 --channels=2 "$1" &
    rec_pid=$!
    sleep 0.3
}
stop_recording() {
    kill -INT "$rec_pid" 2>/dev/null
    wait "$rec_pid" 2>/dev/null
    rec_pid=""
}
check_pitch() {  # $1 = file, $2 = what
    local line hz
    line=$("$cli" analyze "$1") || { echo "FAIL: cannot analyse $2"; exit 1; }
    hz=$(sed -n 's/^frequency=\([0-9.]*\).*/\1/p' <<<"$line")
    echo "$2: $line"
    awk -v f="$hz" 'BEGIN { exit !(f > 435 && f < 445) }' || { echo "FAIL: $2 is not near 440 Hz"; exit 1; }
}

if ! start_server; then
    echo "SKIP: pulseaudio could not start here:"; cat "$dir/pulse.log"; exit 77
fi

# 1. A note played live reaches the sound server.
start_recording "$dir/note.wav"
timeout 30 "$cli" play 69 1500 || { echo "FAIL: play exited with $?"; exit 1; }
sleep 0.3
stop_recording
check_pitch "$dir/note.wav" "live note"

# 2. The server goes away while a note plays, and comes back.
timeout 60 "$cli" play 69 1000 --repeat 6 >"$dir/repeat.out" 2>"$dir/repeat.err" &
play_pid=$!
sleep 1.0
stop_server
sleep 3.5
start_server || { echo "FAIL: pulseaudio did not start again"; exit 1; }
start_recording "$dir/again.wav"
wait "$play_pid"
rc=$?
stop_recording
cat "$dir/repeat.out" "$dir/repeat.err"
[ "$rc" -eq 0 ] || { echo "FAIL: play --repeat exited with $rc (a crash or hang, or no reopen)"; exit 1; }
grep -q "lost" "$dir/repeat.err" || { echo "FAIL: the lost device was not noticed"; exit 1; }
grep -q "rc = [1-9]" "$dir/repeat.out" || { echo "FAIL: an open while the server was away did not fail"; exit 1; }
tail -n 1 "$dir/repeat.out" | grep -q "rc = 0" || { echo "FAIL: the last open did not find the server again"; exit 1; }
check_pitch "$dir/again.wav" "note after the server came back"

# 3. The program itself: a mouse press on the on-screen key A (note 69) under a virtual
#    display is heard on the server.
app="$build/lyrabell"
if ! command -v Xvfb >/dev/null || ! command -v xdotool >/dev/null; then
    echo "SKIP: Xvfb or xdotool missing (apt-get install xvfb xdotool)"; exit 77
fi
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$dir/display" >"$dir/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do [ -s "$dir/display" ] && break; sleep 0.1; done
[ -s "$dir/display" ] || { echo "FAIL: Xvfb did not start"; cat "$dir/xvfb.log"; exit 1; }
export DISPLAY=":$(cat "$dir/display")"
QT_QPA_PLATFORM=xcb "$app" >"$dir/app.log" 2>&1 &
app_pid=$!
trap 'kill $app_pid $xvfb_pid 2>/dev/null; cleanup' EXIT
for _ in $(seq 100); do
    xdotool search --name . >/dev/null 2>&1 && break
    sleep 0.1
done
sleep 1
# White key 23 on a 1024 x 768 screen: left 1024 * (0.014 + 0.028 * 23), 25.6 px wide;
# pressed below the black keys.
start_recording "$dir/window.wav"
xdotool mousemove 686 670 mousedown 1
sleep 1.5
xdotool mouseup 1
sleep 0.5
stop_recording
kill "$app_pid" 2>/dev/null
wait "$app_pid" 2>/dev/null
check_pitch "$dir/window.wav" "on-screen key A pressed in the program"
echo "PASS"
