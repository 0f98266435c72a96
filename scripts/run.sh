#!/bin/sh
# Installs what is missing, builds the program (optimised) and starts it in its own folder.
set -eu
cd "$(dirname "$0")/.."
sh scripts/install-deps.sh run
exec sh scripts/as-invoking-user.sh make run ARGS="$*"
