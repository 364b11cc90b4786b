#!/bin/sh
# Checks an installed Folioscope tree: check-install.sh PREFIX [BUILD_RUNTIME_DIR]
# PREFIX is the installed prefix (for an unpacked package, ROOT/usr). With BUILD_RUNTIME_DIR,
# the build's program folder (made without benchmarks), every file of it must be installed too.
# Then the installed batch mode reads the installed samples through the link in bin/: it must
# find its own dump program in the private folder.
set -eu
prefix=$(cd "$1" && pwd)
runtime=${2:-}
private=$prefix/lib/folioscope
fail() { echo "check-install: $*" >&2; exit 1; }

[ -L "$prefix/bin/folioscope" ] || fail "bin/folioscope is not a link"
[ "$(readlink -f "$prefix/bin/folioscope")" = "$(readlink -f "$private/folioscope")" ] ||
  fail "bin/folioscope does not lead to lib/folioscope/folioscope"
[ "$(ls "$prefix/bin")" = folioscope ] || fail "bin/ holds more than the link: $(ls "$prefix/bin")"
for f in folioscope pdftk; do [ -x "$private/$f" ] || fail "$f missing from lib/folioscope"; done
for f in HAND-M.CUR Splash/splash.png; do [ -f "$private/$f" ] || fail "$f missing"; done
if [ -n "$runtime" ]; then
  missing=$(cd "$runtime" && find . -mindepth 1 | sort | while read -r f; do
    [ -e "$private/$f" ] || echo "$f"
  done)
  [ -z "$missing" ] || fail "built beside the program but not installed: $missing"
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
echo folio > "$scratch/password"
# Run from elsewhere, with no dump program on the PATH, so only the private folder can serve.
status=0
(cd "$scratch" && PATH=/usr/bin:/bin "$prefix/bin/folioscope" --batch \
  --password-file "$scratch/password" "$private/Samples" > "$scratch/out" 2> "$scratch/err") ||
  status=$?
cat "$scratch/err" >&2
[ "$status" -eq 0 ] || fail "the installed batch mode exited with $status"
count=0
for sample in "$private"/Samples/*.pdf; do
  grep -qF "$sample" "$scratch/out" || fail "no row for $sample"
  count=$((count + 1))
done
[ "$count" -gt 0 ] || fail "no samples installed"
# A value only the dump program reads, from the password-protected sample.
grep -q "Confidential Memo" "$scratch/out" || fail "the dump program's values are missing"
echo "check-install: $count samples read through $prefix/bin/folioscope"
