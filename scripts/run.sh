#!/bin/sh
# Installs what is missing, builds the program (optimised) and starts it in its own folder.
set -eu
cd "$(dirname "$0")/.."
sh scripts/install-deps.sh
exec make run ARGS="$*"
