#!/bin/sh
# Runs a command as the user who started the calling script through sudo, so that what it
# builds and writes belongs to that user; as that user directly otherwise.
set -eu
if [ "$(id -u)" -eq 0 ] && [ -n "${SUDO_USER:-}" ] && [ "$SUDO_USER" != root ]; then
  user=$SUDO_USER
  # runuser keeps the environment (DISPLAY, XAUTHORITY) and sets HOME to the user's.
  as_user() { runuser -u "$user" -- "$@"; }
else
  user=$(id -un)
  as_user() { "$@"; }
fi
uid=$(id -u "$user")

# Qt wants a runtime folder of the user's own (XDG_RUNTIME_DIR, mode 0700) and names its
# stand-in on every start without one. sudo drops the variable and su keeps the caller's:
# take the user's login folder where there is one, else a private one for this run.
runtime_ok() { [ -d "$1" ] && [ ! -L "$1" ] && [ "$(stat -c %u:%a "$1")" = "$uid:700" ]; }
if [ -z "${XDG_RUNTIME_DIR:-}" ] || ! runtime_ok "$XDG_RUNTIME_DIR"; then
  if runtime_ok "/run/user/$uid"; then
    XDG_RUNTIME_DIR=/run/user/$uid
  else
    # mktemp makes it 0700, as the user, under a name nobody could have laid out beforehand.
    XDG_RUNTIME_DIR=$(as_user mktemp -d -t varnel-runtime.XXXXXXXXXX)
    private=$XDG_RUNTIME_DIR
    trap 'rm -rf "$private"' EXIT
    trap 'exit 130' INT
    trap 'exit 143' TERM
  fi
  export XDG_RUNTIME_DIR
fi
status=0
as_user "$@" || status=$?
exit "$status"
