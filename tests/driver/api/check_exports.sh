#!/bin/sh
# Fails when libQuorvin2.so exports anything but Quorvin2_ functions and the module marker,
# or, given a count, when the number of Quorvin2_ exports differs from it.
set -eu
lib=$1
syms=$(nm -D --defined-only "$lib" | awk '{print $3}')
echo "$syms" | grep -qx '_quorvin2_entry_point' || { echo "module marker missing"; exit 1; }
bad=$(echo "$syms" | grep -v -e '^Quorvin2_' -e '^_quorvin2_entry_point$' -e '^$' || true)
if [ -n "$bad" ]; then
  echo "unexpected exports:"; echo "$bad"; exit 1
fi
count=$(echo "$syms" | grep -c '^Quorvin2_' || true)
echo "$count Quorvin2_ exports"
if [ $# -ge 2 ] && [ "$count" -ne "$2" ]; then
  echo "expected $2"; exit 1
fi
