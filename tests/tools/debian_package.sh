#!/usr/bin/env bash
# The Debian package as the release rule makes it (CPack from this build): its Depends hold every
# package of the run-time list beside the packaging rule, its version is the release's, the
# school's settings are its configuration file in /etc/answer, and it carries what Debian asks of
# every package (copyright, changelog, manual page, a description). With lintian installed, lintian
# finds no error. Prints the package's Depends and lintian's output.
# Usage: debian_package.sh <source tree> <build tree>
set -euo pipefail
src=$1
build=$2
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
fail=0
check() { # <what> <command...>
    local what=$1
    shift
    if "$@"; then echo "ok: $what"; else echo "FAIL: $what"; fail=1; fi
}

start=$SECONDS
(cd "$build" && cpack -G DEB -B "$out" >"$out/cpack.log" 2>&1) || { cat "$out/cpack.log"; exit 1; }
echo "cpack took $((SECONDS - start)) s"
deb=$(ls "$out"/*.deb)
echo "package: $(basename "$deb"), $(du -k "$deb" | cut -f1) KiB"

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
declare -A held=()
IFS=',' read -ra entries <<<"$depends"
for entry in "${entries[@]}"; do
    entry=$(echo "$entry" | sed -E 's/\([^)]*\)//g; s/ +/ /g; s/^ //; s/ $//')
    held["$entry"]=1
done
while IFS= read -r wanted; do
    [[ -z "$wanted" || "$wanted" == \#* ]] && continue
    check "Depends holds $wanted" test -n "${held[$wanted]:-}"
done <"$src/packaging/runtime-depends.txt"

code=$(sed -n 's/^version_code=//p' "$build/packaging/version.ini")
name=$(sed -n 's/^version_name=//p' "$build/packaging/version.ini")
version=$(cmake -DCODE="$code" -DNAME="$name" -P "$src/packaging/debianversion.cmake" 2>&1)
check "Version is the release's ($version)" test "$(dpkg-deb -f "$deb" Version)" = "$version"
check "a description beyond its first line" test "$(dpkg-deb -f "$deb" Description | wc -l)" -gt 2

contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
for file in ./etc/answer/server.ini ./usr/share/doc/answer/copyright ./usr/share/doc/answer/changelog.gz \
    ./usr/share/man/man1/answer.1.gz ./usr/lib/answer/Answer ./usr/lib/answer/updater/Updater; do
    check "the package holds $file" grep -qxF "$file" <<<"$contents"
done
check "no settings beside the program" bash -c "! grep -qx './usr/lib/answer/server.ini' <<<'$contents'"
dpkg-deb -e "$deb" "$out/control"
check "server.ini is a configuration file" grep -qxF /etc/answer/server.ini "$out/control/conffiles"
dpkg-deb -x "$deb" "$out/root"
check "the changelog names this version" \
    bash -c "zcat '$out/root/usr/share/doc/answer/changelog.gz' | head -1 | grep -qF 'answer ($version)'"

if command -v lintian >/dev/null; then
    start=$SECONDS
    lintian --tag-display-limit 0 "$deb" >"$out/lintian.log" 2>&1 || true
    echo "lintian took $((SECONDS - start)) s; its output:"
    cat "$out/lintian.log"
    check "lintian finds no error" bash -c "! grep -q '^E:' '$out/lintian.log'"
else
    echo "lintian is not installed: not run"
fi
exit $fail
