#!/usr/bin/env bash
# Two releases' Debian packages compare in the order of their version codes, as the in-program
# update orders them, whatever their names; the package made before versions followed the
# releases ("1.0.0") is older than any release.
# Usage: debian_version.sh <source tree>
set -euo pipefail
src=$1
version() { cmake -DCODE="$1" -DNAME="$2" -P "$src/packaging/debianversion.cmake" 2>&1; }
fail=0
# older code, older name, newer code, newer name
while read -r oc on nc nn; do
    older=$(version "$oc" "$on")
    newer=$(version "$nc" "$nn")
    if dpkg --compare-versions "$older" lt "$newer"; then
        echo "ok: $older < $newer"
    else
        echo "FAIL: $older is not before $newer"
        fail=1
    fi
done <<'CASES'
10000 1.0.0 10001 1.0.0
10001 1.0.0 10100 1.1.0
9 1.0.9 10 1.0.10
10009 1.0.9 10010 1.0.10
19999 2.0 20000 2.0
10000 1.0-beta 10001 1.0
CASES
first=$(version 10000 1.0.0)
if dpkg --compare-versions 1.0.0 lt "$first"; then echo "ok: 1.0.0 < $first"; else echo "FAIL: 1.0.0 not before $first"; fail=1; fi
# A name with characters a Debian version may not hold still gives a valid version.
odd=$(version 10002 "1.0 beta/2")
if dpkg --validate-version "$odd"; then echo "ok: $odd is valid"; else echo "FAIL: $odd"; fail=1; fi
exit $fail
