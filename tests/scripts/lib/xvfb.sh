# Shared part of the screenshot checks, sourced after the check has set build (the build
# folder, absolute). Gives skip/fail, a work folder work removed on exit, out (where the
# pictures go), wait_window, and xvfb_start: a private virtual X display (1024 x 768 x 24)
# on a free display number, exported as DISPLAY. The program the check starts goes in
# app_pid; it and the display are stopped on exit. Exit 77 (skipped) when the tools are
# missing or Xvfb does not start.

skip() { echo "SKIPPED: $*"; exit 77; }
for tool in Xvfb xdotool import convert; do
    command -v "$tool" > /dev/null || skip "$tool is not installed (apt-get install xvfb xdotool imagemagick)"
done
[[ -x "$build/lyrabell" ]] || skip "$build/lyrabell is not built"

work="$(mktemp -d)"
out="$build/screenshots"
mkdir -p "$out"
xvfb_pid=""
app_pid=""
cleanup() {
    [[ -n "$app_pid" ]] && kill "$app_pid" 2> /dev/null && wait "$app_pid" 2> /dev/null
    [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2> /dev/null && wait "$xvfb_pid" 2> /dev/null
    rm -rf "$work"
}
trap cleanup EXIT

xvfb_start() {
    # A free display number.
    local display=99
    while [[ -e "/tmp/.X${display}-lock" || -e "/tmp/.X11-unix/X${display}" ]]; do display=$((display + 1)); done
    Xvfb ":$display" -screen 0 1024x768x24 -nolisten tcp > "$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    export DISPLAY=":$display"
    for _ in $(seq 50); do xdotool getdisplaygeometry > /dev/null 2>&1 && break; sleep 0.1; done
    xdotool getdisplaygeometry > /dev/null 2>&1 || skip "Xvfb did not start: $(cat "$work/xvfb.log")"
}

wait_window() {  # name, tries of 0.2 s; prints the window id
    for _ in $(seq "$2"); do
        xdotool search --onlyvisible --name "$1" 2> /dev/null | head -1 && return 0
        sleep 0.2
    done
    return 1
}
fail() { echo "FAILED: $*"; echo "--- program output"; cat "$work/app.log"; exit 1; }
