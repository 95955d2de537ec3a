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

# The median of the numbers on standard input, one a line.
median() { sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
