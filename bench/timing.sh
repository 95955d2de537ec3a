# Shared by the benchmarks: timing whole commands, each run in a fresh empty directory.
# shellcheck shell=bash

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# time_in_fresh_dir COMMAND...: runs COMMAND in a new empty directory; prints microseconds.
time_in_fresh_dir() {
  local dir
  dir=$(mktemp -d -p "$scratch")
  cd "$dir"
  local start=$EPOCHREALTIME
  "$@" >/dev/null
  local end=$EPOCHREALTIME
  cd "$scratch"
  rm -rf "$dir"
  echo $(((${end/./} - ${start/./})))
}

# fresh_copy PROGRAM: copies PROGRAM into the scratch directory and prints the copy's path. The
# same program starts measurably faster from a file written whole, as cp or a package writes it,
# than from the file the linker wrote, which the system may hold in smaller pieces: every
# program a benchmark compares is timed from such a copy, so that all start alike.
fresh_copy() {
  local copy
  copy=$(mktemp -p "$scratch" "$(basename "$1").XXXXXX")
  cp "$1" "$copy"
  chmod +x "$copy"
  echo "$copy"
}

# counted_in_fresh_dir COMMAND...: runs COMMAND in a new empty directory through run-counted
# (its path in $counted), its lines thrown away; prints "US FAULTS PEAK_KIB".
counted_in_fresh_dir() {
  local dir
  dir=$(mktemp -d -p "$scratch")
  (cd "$dir" && "$counted" "$@" 2>/dev/null)
  rm -rf "$dir"
}

# take_turns FUNCTION NAME...: calls FUNCTION NAME for each NAME, in an order shuffled anew at
# each call. A program's writes that the system still puts away when it ends slow whichever
# program runs next: shuffled, no program always comes after the same one. The shuffles are the
# same from one run of a script to the next.
RANDOM=1
take_turns() {
  local run=$1
  shift
  local names=("$@") i j swapped
  for ((i = ${#names[@]} - 1; i > 0; i--)); do
    j=$((RANDOM % (i + 1)))
    swapped=${names[i]}
    names[i]=${names[j]}
    names[j]=$swapped
  done
  for swapped in "${names[@]}"; do
    "$run" "$swapped"
  done
}

# The median of the numbers on standard input, one a line.
median() { sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
# The median of column $1 of the lines on standard input.
median_of() { awk -v k="$1" '{print $k}' | median; }
