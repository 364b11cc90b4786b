#!/usr/bin/env bash
# The CI's clean-tree check (.ci/unchanged-tree) in a repository of its own: it passes a command
# that leaves the tree as it found it, changes made before included, and fails one that adds,
# changes or removes a file, or that fails itself.
#   unchanged-tree-test.sh PATH_OF_UNCHANGED_TREE
set -uo pipefail
check=$1
repo=$(mktemp -d)
trap 'rm -rf "$repo"' EXIT
cd "$repo"
git init -q
echo kept >kept
echo changed >changed
git add kept changed
git -c user.name=test -c user.email=test@example.invalid commit -qm start
echo "changed before the command" >>changed
mkdir sub

failures=0
# expect STATUS WHAT [-C FOLDER] COMMAND...: the check, run in FOLDER (the top by default).
expect() {
  local want=$1 what=$2 folder=.; shift 2
  [ "$1" = -C ] && { folder=$2; shift 2; }
  local got=0
  (cd "$folder" && "$check" "$@") >/dev/null 2>&1 || got=$?
  [ "$got" -ne 0 ] && got=1
  if [ "$got" -ne "$want" ]; then
    echo "FAILED: $what (exit $got, expected $want)"
    failures=$((failures + 1))
  fi
}

expect 0 "nothing done" true
expect 0 "only read" cat kept
expect 1 "a file added, named like an option" touch -- --version
rm -f -- --version
expect 1 "a file added, checked from a sub-folder" -C sub touch made
rm -f sub/made
expect 1 "a changed file changed further, checked from a sub-folder" -C sub sh -c 'echo x >>../changed'
expect 1 "a file changed" sh -c 'echo more >>kept'
git checkout -q kept
expect 1 "a file changed further" sh -c 'echo more >>changed'
expect 1 "a file removed" rm kept
git checkout -q kept
expect 1 "the command fails" false
exit "$failures"
