#!/bin/sh
# Fails when an export that the program binds by name at start-up is missing.
set -eu
lib=$1
shift
syms=$(nm -D --defined-only "$lib" | awk '{print $3}')
missing=0
for name in "$@"; do
  echo "$syms" | grep -qx "$name" || { echo "missing: $name"; missing=1; }
done
exit $missing
