#!/usr/bin/env bash
# Makes the update package of an installed program folder: what the in-program update downloads
# and hands to the installer, and the version record the platform announces for it.
#   scripts/update-package.sh <program folder> <out folder>
# Writes <out>/answer-<version>.zip (the folder's files, with their modes, relative to the folder),
# and <out>/answer-<version>.json with "version_code", "version_name", "md5" (the zip's, lower-case
# hex) and "url" (the zip's file name, for the platform to complete). The version is the folder's
# version.ini.
set -euo pipefail
src=$(cd "$1" && pwd)
mkdir -p "$2"
out=$(cd "$2" && pwd)
ini="$src/version.ini"
[ -f "$ini" ] || { echo "update-package: $ini is missing" >&2; exit 1; }
code=$(sed -n 's/^version_code=//p' "$ini")
name=$(sed -n 's/^version_name=//p' "$ini")
zip="$out/answer-$name.zip"
rm -f "$zip"
# -y keeps links as links; no extra attributes beyond the Unix modes the installer restores.
(cd "$src" && zip -q -r -y -X "$zip" .)
md5=$(md5sum "$zip" | cut -d' ' -f1)
cat > "$out/answer-$name.json" <<JSON
{"version_code": $code, "version_name": "$name", "desc": "", "url": "answer-$name.zip", "md5": "$md5", "cdn_url": ""}
JSON
echo "$zip"
