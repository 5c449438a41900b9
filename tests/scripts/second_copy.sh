#!/usr/bin/env bash
# Two copies of the real program (offscreen, silent audio). The first runs and holds the
# single-copy lock; a second one started meanwhile must end at once with status 0, without
# a window and without opening a device. After the first is killed -9 (its lock left
# behind), a new copy starts normally and shows its main window.
#
# How "no device opened" is seen: the second copy gets a SoundFont that does not exist. Had
# it gone on to open the built-in synthesizer, it would tell the failure on stderr and then
# wait on the failure box (modal, nobody answers offscreen) instead of ending.
set -u
build=$1
bin=$build/lyrabell
[[ -x $bin ]] || { echo "SKIP: $bin is not built"; exit 77; }
soundfont=""
for f in /usr/share/sounds/sf2/*.sf2 /usr/share/soundfonts/*.sf2; do [[ -r $f ]] && soundfont=$f && break; done
[[ -n $soundfont ]] || { echo "SKIP: no General MIDI SoundFont installed (apt-get install timgm6mb-soundfont)"; exit 77; }

dir=$(mktemp -d)
first=""
cleanup() { [[ -n $first ]] && kill -9 "$first" 2>/dev/null; wait 2>/dev/null; rm -rf "$dir"; }
trap cleanup EXIT
# A runtime folder of this check alone: the lock file lives there.
mkdir -m 700 "$dir/run"
export XDG_RUNTIME_DIR=$dir/run QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy LYRABELL_HOME=$build/data
lock=$dir/run/lyrabell.lock
fail() { echo "FAIL: $*"; for f in "$dir"/*.out "$dir"/*.err; do [[ -s $f ]] && { echo "--- $f"; cat "$f"; }; done; exit 1; }

LYRABELL_SOUNDFONT=$soundfont "$bin" >"$dir/first.out" 2>"$dir/first.err" &
first=$!
for _ in $(seq 100); do [[ -s $lock ]] && break; sleep 0.1; done
[[ -s $lock ]] || fail "the first copy took no lock"
sleep 1
kill -0 "$first" 2>/dev/null || fail "the first copy ended by itself"

start=$(date +%s%N)
LYRABELL_SOUNDFONT=/nonexistent/lyrabell-second-copy.sf2 LYRABELL_QUIT_WHEN_SHOWN=1 \
  timeout 10 "$bin" >"$dir/second.out" 2>"$dir/second.err"
rc=$?
ms=$(( ($(date +%s%N) - start) / 1000000 ))
[[ $rc -eq 0 ]] || fail "the second copy ended with status $rc after $ms ms (124: it did not end)"
grep -q "could not open" "$dir/second.err" && fail "the second copy opened a device"
(( ms < 5000 )) || fail "the second copy took $ms ms to end"
kill -0 "$first" 2>/dev/null || fail "the first copy did not survive the second"
echo "second copy ended at once ($ms ms, status 0, no device opened)"

# The first copy dies without unlocking; the next copy must start anyway and show its window.
kill -9 "$first"; wait "$first" 2>/dev/null; first=""
[[ -e $lock ]] || fail "no stale lock was left behind to test with"
LYRABELL_SOUNDFONT=$soundfont LYRABELL_QUIT_WHEN_SHOWN=1 timeout 20 "$bin" >"$dir/third.out" 2>"$dir/third.err"
rc=$?
[[ $rc -eq 0 ]] || fail "the copy after the killed one did not come up (status $rc)"
echo "stale lock recovered: the next copy showed its main window"
