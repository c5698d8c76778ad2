#!/bin/bash
# run_case.sh WORK_DIR TIMEOUT SIDE BUILD_DIR CASES ID
# Runs configuration ID (from WORK_DIR/CASES) with the program of BUILD_DIR in a fresh copy of
# its folder, WORK_DIR/SIDE/ID, feeding the prepared reply to the control-file prompt through a
# pipe; the console text goes to WORK_DIR/SIDE/ID.stdout and .stderr, the exit status to .rc.
# Only the prompt is used: no command-line arguments are passed, unless COMPARE_PROGRAM_ARGS
# holds some (compare_builds.sh -a), which are then given to the program, split at blanks.
set -u
work=$1 limit=$2 side=$3 build=$4 cases=$5 id=$6
prog=$(cat "$work/$cases/$id.prog")
out="$work/$side/$id"
rm -rf "$out"
cp -r "$work/$cases/$id" "$out"
cd "$out" || exit 1
# (the group's own stderr is silenced so that the shell's note on a program killed by a signal
# does not clutter the terminal; the program's stderr is captured and its status recorded)
read -r -a extra <<<"${COMPARE_PROGRAM_ARGS:-}"
{ cat "$work/$cases/$id.stdin" | timeout -k 5 "$limit" "$build/$prog" "${extra[@]}" >"$out.stdout" 2>"$out.stderr"; } 2>/dev/null
echo $? >"$out.rc"
