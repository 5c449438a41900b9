#!/usr/bin/env bash
# Sets up what is missing, builds, and starts Lyrabell on its built-in synthesizer.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$here/scripts/setup.sh"
exec "${LYRABELL_BUILD_DIR:-$here/build}/lyrabell" "$@"
