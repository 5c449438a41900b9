#!/bin/bash
# Screenshots of the main window under a virtual X display (1024 x 768 x 24): the program is
# started, a song is opened through the real file dialog (the path typed and Enter), PLAY is
# clicked, and pictures are taken while the song plays. Each picture must not be blank.
# Results: BUILD_DIR/screenshots/main_open.png and main_playing.png.
set -uo pipefail
build="${1:?usage: screenshot_main.sh BUILD_DIR SOURCE_DIR}"
build="$(cd "$build" && pwd)"

source "$(dirname "${BASH_SOURCE[0]}")/lib/xvfb.sh"
xvfb_start

# The program folder: the shipped data plus a song of our own that plays for a while.
home="$work/home"
mkdir -p "$home"
cp -r "$build/data/." "$home/" 2> /dev/null || true
song="$home/Screenshot.ppr"
{
    printf '[0]\r\nTitle=Twinkle, Twinkle, Little Star\r\nKey=C\r\nTempo=450\r\nLines=4\r\nLength=48\r\nIntro=0\r\n'
    printf '[Words]\r\n0=\r\n1=Twinkle, twinkle, little star,\r\n2=How I wonder what you are!\r\n'
    printf '3=Up above the world so high,\r\n4=Like a diamond in the sky.\r\n'
    melody=(60 60 67 67 69 69 67 0 65 65 64 64 62 62 60 0 67 67 65 65 64 64 62 0 67 67 65 65 64 64 62 0)
    chords=(148 0 0 0 153 0 148 0 150 0 148 0 155 0 148 0 148 0 150 0 148 0 155 0 148 0 150 0 148 0 155 0)
    for i in "${!melody[@]}"; do
        step=$((i + 1))
        printf '[%d]\r\n' "$step"
        [[ ${melody[$i]} -gt 0 ]] && printf 'M=%d\r\n' "${melody[$i]}"
        if [[ ${chords[$i]} -gt 0 ]]; then printf '1=%d\r\n2=%d\r\n' "${chords[$i]}" "${melody[$i]}"; fi
        case $step in 1) printf 'L=1\r\n' ;; 9) printf 'L=2\r\n' ;; 17) printf 'L=3\r\n' ;; 25) printf 'L=4\r\n' ;; esac
    done
} > "$song"

LYRABELL_HOME="$home" SDL_AUDIODRIVER=dummy "$build/lyrabell" > "$work/app.log" 2>&1 &
app_pid=$!


piano="$(wait_window '^Lyrabell$' 100)" || fail "the main window did not appear"
sleep 1
# A click on a transport label: at 1024 x 768 (scale 1.6) the label row is at y 422 and the
# labels' left edges at 0.03 and 0.31 of the width.
click() { xdotool mousemove "$1" "$2" click 1; }
click 45 440   # OPEN
dialog="$(wait_window 'Select a Player Piano Roll' 50)" || fail "the file dialog did not appear"
sleep 0.5
xdotool windowactivate --sync "$dialog" 2> /dev/null || true
xdotool type --delay 5 "$song"
xdotool key Return
sleep 1.5
import -window root "$out/main_open.png"
click 340 440  # PLAY
sleep 5
import -window root "$out/main_playing.png"
# Back on the background, so the hover colour resets.
xdotool mousemove 600 600
sleep 0.5
import -window root "$out/main_after_hover.png"

status=0
for shot in "$out/main_open.png" "$out/main_playing.png"; do
    [[ -s "$shot" ]] || { echo "FAILED: no picture $shot"; status=1; continue; }
    colours="$(convert "$shot" -format '%k' info:)"
    deviation="$(convert "$shot" -colorspace Gray -format '%[fx:int(standard_deviation*1000)]' info:)"
    echo "$(basename "$shot"): $colours colours, deviation $deviation/1000"
    if (( colours < 8 || deviation < 20 )); then
        echo "FAILED: $shot looks blank"
        status=1
    fi
done
kill -0 "$app_pid" 2> /dev/null || fail "the program ended during the run"
[[ $status -eq 0 ]] && echo "screenshots in $out"
exit $status
