#!/usr/bin/env bash
# Screenshots of the settings window as the user reaches it: the real program is started on
# a private virtual X display (1024 x 768 x 24), the MIDI label of the main window is
# clicked, and pictures are taken: BUILD_DIR/screenshots/settings_over_piano.png (the whole
# screen) and settings.png (the settings window alone). Each picture must not be blank.
# Then EXIT, with the settings window still shown, must end the program.
set -uo pipefail
build="${1:?usage: screenshot_settings.sh BUILD_DIR SOURCE_DIR}"
build="$(cd "$build" && pwd)"

source "$(dirname "${BASH_SOURCE[0]}")/lib/xvfb.sh"
xvfb_start

# A runtime folder of this run alone, so a copy of the program running elsewhere does not
# make this one end at once.
mkdir -m 700 "$work/run"
XDG_RUNTIME_DIR="$work/run" LYRABELL_HOME="$build/data" SDL_AUDIODRIVER=dummy QT_QPA_PLATFORM=xcb \
    "$build/lyrabell" > "$work/app.log" 2>&1 &
app_pid=$!


wait_window '^Lyrabell$' 100 > /dev/null || fail "the main window did not appear"
sleep 1
# The MIDI label: at 1024 x 768 (scale 1.6) the label row is at y 422, the label's left edge
# at 0.445 of the width.
xdotool mousemove 490 440 click 1
settings="$(wait_window '^MIDI Settings and Song Key Selection$' 50)" || fail "the settings window did not appear"
sleep 1
import -window root "$out/settings_over_piano.png" || fail "import of the screen"
import -window "$settings" "$out/settings.png" || fail "import of the settings window"

status=0
for shot in "$out/settings_over_piano.png" "$out/settings.png"; do
    [[ -s "$shot" ]] || { echo "FAILED: no picture $shot"; status=1; continue; }
    colours="$(convert "$shot" -format '%k' info:)"
    size="$(convert "$shot" -format '%wx%h' info:)"
    echo "$(basename "$shot"): $size, $colours colours"
    (( colours > 8 )) || { echo "FAILED: $shot looks blank"; status=1; }
done
kill -0 "$app_pid" 2> /dev/null || fail "the program ended during the run"
[[ $status -eq 0 ]] && echo "screenshots in $out"

# EXIT (right end of the label row) with the settings window still open ends the program:
# the settings window belongs to the main window and does not keep the program alive.
xdotool mousemove 955 440 click 1
for _ in $(seq 50); do kill -0 "$app_pid" 2> /dev/null || break; sleep 0.1; done
if kill -0 "$app_pid" 2> /dev/null; then echo "FAILED: EXIT with the settings window open did not end the program"; status=1
else wait "$app_pid"; echo "EXIT ended the program (status $?)"; app_pid=""; fi
exit $status
