#!/bin/sh
# Runs a command with a runtime folder of the user's own (XDG_RUNTIME_DIR, mode 0700). Qt
# wants one and, without it, says so on every start and makes /tmp/runtime-<user>, which
# stays behind. sudo drops the variable and su keeps the caller's: the one given is kept when
# it is this user's and private, else the user's login folder, else a private folder made for
# this run and removed at its end.
set -eu
uid=$(id -u)
runtime_ok() { [ -d "$1" ] && [ ! -L "$1" ] && [ "$(stat -c %u:%a "$1")" = "$uid:700" ]; }
if [ -z "${XDG_RUNTIME_DIR:-}" ] || ! runtime_ok "$XDG_RUNTIME_DIR"; then
  if runtime_ok "/run/user/$uid"; then
    XDG_RUNTIME_DIR=/run/user/$uid
  else
    # mktemp makes it 0700 under a name nobody could have laid out beforehand.
    XDG_RUNTIME_DIR=$(mktemp -d -t varnel-runtime.XXXXXXXXXX)
    private=$XDG_RUNTIME_DIR
    trap 'rm -rf "$private"' EXIT
    trap 'exit 130' INT
    trap 'exit 143' TERM
  fi
  export XDG_RUNTIME_DIR
fi
status=0
"$@" || status=$?
exit "$status"
