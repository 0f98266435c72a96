#!/bin/sh
# Fails when libQuorvin2.so exports anything but Quorvin2_ functions and the module marker.
set -eu
lib=$1
syms=$(nm -D --defined-only "$lib" | awk '{print $3}')
echo "$syms" | grep -qx '_quorvin2_entry_point' || { echo "module marker missing"; exit 1; }
bad=$(echo "$syms" | grep -v -e '^Quorvin2_' -e '^_quorvin2_entry_point$' -e '^$' || true)
if [ -n "$bad" ]; then
  echo "unexpected exports:"; echo "$bad"; exit 1
fi
echo "$(echo "$syms" | grep -c '^Quorvin2_' || true) Quorvin2_ exports"
