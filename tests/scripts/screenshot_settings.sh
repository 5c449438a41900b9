#!/usr/bin/env bash
# Shows the settings window on a private Xvfb display and takes a screenshot of it:
# BUILD_DIR/screenshots/settings.png. Checks that the picture was taken and is not blank.
set -u
build=$1
out=$build/screenshots
mkdir -p "$out"
for tool in Xvfb import convert; do
  command -v $tool >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
[[ -x $build/test_settings_gui ]] || { echo "SKIP: $build/test_settings_gui not built"; exit 77; }

display=:$((100 + RANDOM % 800))
Xvfb "$display" -screen 0 800x600x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
cleanup() { kill "$gui" 2>/dev/null; kill "$xvfb" 2>/dev/null; wait 2>/dev/null; }
trap cleanup EXIT
for _ in $(seq 50); do [[ -e /tmp/.X11-unix/X${display#:} ]] && break; sleep 0.1; done

ready=$(mktemp -u)
DISPLAY=$display QT_QPA_PLATFORM=xcb SDL_AUDIODRIVER=dummy LYRABELL_SCREENSHOT_READY=$ready \
  "$build/test_settings_gui" --gtest_filter='SettingsWindowScreenshot.*' >"$out/settings.log" 2>&1 &
gui=$!
for _ in $(seq 100); do [[ -e $ready ]] && break; sleep 0.1; done
[[ -e $ready ]] || { echo "FAIL: the window did not come up"; cat "$out/settings.log"; exit 1; }
rm -f "$ready"
DISPLAY=$display import -window root -crop 540x360+0+0 "$out/settings.png" || { echo "FAIL: import"; exit 1; }
wait "$gui" || { echo "FAIL: the window's program failed"; cat "$out/settings.log"; exit 1; }

# A blank picture has a single colour.
colours=$(convert "$out/settings.png" -format '%k' info:)
echo "screenshot: $out/settings.png ($colours colours)"
(( colours > 8 )) || { echo "FAIL: the screenshot is blank"; exit 1; }
