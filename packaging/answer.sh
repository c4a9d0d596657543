#!/bin/sh
# What the desktop starts. An update that died half way (a power cut while it unpacked) can leave
# the installation half old, half new, where the program itself may not even load; the installer
# needs nothing of the program, so it starts first, puts the installation back and then starts the
# program with the arguments given here. This file is replaced whole by the installer (written
# beside and renamed), never half.
dir=$(dirname "$(readlink -f "$0")")
if [ -e "$dir/updater/update.marker" ] && [ -x "$dir/updater/Updater" ]; then
    exec "$dir/updater/Updater" --then-start -- "$@"
fi
exec "$dir/Answer" "$@"
