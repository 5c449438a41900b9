#!/usr/bin/env bash
# Sets up what is missing (test tools included), builds, and runs every test.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$here/scripts/setup.sh" --test
cd "${LYRABELL_BUILD_DIR:-$here/build}"
ctest --output-on-failure -j"$(nproc)" "$@"
