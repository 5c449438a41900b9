#!/usr/bin/env bash
# Two processes: the first runs the settings load and holds the single-copy lock; the second,
# started while the first runs, must end at once without opening a device or showing a
# window. After the first ends (or is killed), a new copy starts normally: a lock left
# behind by a process that is gone is taken over.
set -u
build=$1
bin=$build/test_sound
[[ -x $bin ]] || { echo "SKIP: $bin not built"; exit 77; }
dir=$(mktemp -d)
trap 'touch "$dir/stop"; kill "$first" 2>/dev/null; wait 2>/dev/null; rm -rf "$dir"' EXIT
run() { LYRABELL_SECOND_COPY_DIR=$dir LYRABELL_SECOND_COPY_ROLE=$1 QT_QPA_PLATFORM=offscreen \
        exec "$bin" --gtest_filter=SecondCopyProcess.RunTheLoad; }

run first >"$dir/first.out" 2>&1 &
first=$!
for _ in $(seq 100); do grep -q "start screen" "$dir/first.out" 2>/dev/null && break; sleep 0.1; done
grep -q "opened: Synth: open" "$dir/first.out" || { echo "FAIL: the first copy did not start"; cat "$dir/first.out"; exit 1; }

(run second) >"$dir/second.out" 2>&1
rc=$?
if [[ $rc -ne 0 ]] || ! grep -q "ended at once" "$dir/second.out" || grep -q "opened:\|start screen" "$dir/second.out"; then
  echo "FAIL: the second copy did not end at once (rc $rc)"; cat "$dir/second.out"; exit 1
fi
echo "second copy ended at once"

# The first copy dies without unlocking; the next copy must start anyway.
kill -9 "$first"; wait "$first" 2>/dev/null
(run third) >"$dir/third.out" 2>&1
grep -q "start screen" "$dir/third.out" || { echo "FAIL: a stale lock kept the next copy out"; cat "$dir/third.out"; exit 1; }
echo "stale lock recovered"
