#!/usr/bin/env bash
# Runs the command given under an X server of its own, on a display that the server finds free by itself, so that
# runs started at once on one machine never pick the same one. Exits as the command does.
set -euo pipefail

folder=$(mktemp -d)
server=
trap '[[ -z $server ]] || { kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; } || true; rm -rf "$folder"' EXIT

# Only a client that holds the cookie may connect. The display is not known before the server starts, so the entry
# names none: it serves whichever display the server takes.
export XAUTHORITY=$folder/Xauthority
touch "$XAUTHORITY"
cookie=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
echo "ffff 0000  0000  0012 $(printf MIT-MAGIC-COOKIE-1 | od -An -tx1 | tr -d ' \n') 0010 $cookie" |
    xauth -q -f "$XAUTHORITY" nmerge -

# The server writes the number of its display to the file once clients can connect to it.
Xvfb -displayfd 3 -auth "$XAUTHORITY" -nolisten tcp -screen 0 1280x1024x24 3>"$folder/display" 2>"$folder/log" &
server=$!
for ((tenths = 0; tenths < 300; ++tenths)); do
    [[ ! -s $folder/display ]] || break
    kill -0 "$server" 2>/dev/null || { cat "$folder/log" >&2; echo "${0##*/}: the X server did not start" >&2; exit 1; }
    sleep 0.1
done
[[ -s $folder/display ]] || { cat "$folder/log" >&2; echo "${0##*/}: the X server gave no display" >&2; exit 1; }
export DISPLAY=:$(head -n 1 "$folder/display")

status=0
"$@" || status=$?
exit $status
