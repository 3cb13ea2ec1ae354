#!/usr/bin/env bash
# Under an X server: starts the program given, and quits it from its menu by keyboard. Exits as the program does.
set -euo pipefail

openbox 2>/dev/null &
manager=$!
trap 'kill $manager ${program:-} 2>/dev/null || true' EXIT
until xdotool get_num_desktops >/dev/null 2>&1; do sleep 0.1; done

"$1" &
program=$!
frame=$(xdotool search --sync --onlyvisible --name '^moxal$' | head -n 1)

# The program cannot tell us when it has the keyboard, so the keys are sent until they have worked: Escape closes a
# menu that a key opened too early, Escape leaves the guided set-up, N answers its question (No; on the set-up itself
# it changes nothing), and the menu bar, shut while a box is up, then quits.
while kill -0 $program 2>/dev/null; do
    xdotool windowactivate "$frame" key Escape sleep 0.5 key Escape sleep 1 key n sleep 0.5 key alt+a sleep 0.5 key e sleep 0.5 2>/dev/null || true
done
wait $program
