#!/usr/bin/env bash
# tests/windows/unicode_paths_test.sh MARLSPLIT_EXE SAMPLE_SET
# Runs marlsplit.exe under wine as Windows users do, with file and folder names that no ANSI
# code page holds whole, on a Western (1252) and a Japanese (932) system; wine takes its code
# page from LANG. Every run must cut the sample set into its 82 files, byte for byte as a run
# in a plain folder does. Also: a look-alike name that Windows' best-fit mapping would open
# instead, an input named like an output in a Japanese folder, the console's lines, and the
# manifest in the program. Prints one line per check and "N passed, N failed" at the end.
set -uo pipefail

exe=$1
sample=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passed=0
failed=0

check() {
  local what=$1
  shift
  if "$@"; then
    passed=$((passed + 1))
    echo "ok: $what"
  else
    failed=$((failed + 1))
    echo "FAILED: $what"
  fi
}

# The locales wine takes its code pages from, built where no root is needed.
export LOCPATH="$work/locales"
mkdir -p "$LOCPATH"
for locale in en_US ja_JP; do
  localedef -i "$locale" -f UTF-8 "$LOCPATH/$locale.UTF-8" 2>/dev/null
done
western=en_US.UTF-8
japanese=ja_JP.UTF-8
# wine and winepath read the names here as the locale's bytes: UTF-8 whatever the caller's.
unset LC_ALL LC_CTYPE
export LANG=$western

# A digest of every file a run left in folder $1, less the input files.
digest() {
  (cd "$1" && find . -maxdepth 1 -type f ! -name '*.d88' -printf '%f\n' |
    LC_ALL=C sort | while read -r name; do sha1sum "$name"; done | sha1sum)
}

# runs LANG DIR ARG: marlsplit.exe on ARG in DIR; prints its exit status.
run_in() {
  (cd "$2" && LANG=$1 wine "$exe" "$3" >"$work/out" 2>"$work/err"; echo $?)
}

mkdir -p "$work/reference"
cp "$sample" "$work/reference/sample.d88"
run_in "$western" "$work/reference" sample.d88 >/dev/null
expected=$(digest "$work/reference")
check "a plain run cuts 82 files" test "$(find "$work/reference" -type f | wc -l)" -eq 83

names=("マール ディスク" "Disquette café" "disk 🎌 ✓")
n=0
for lang in "$western" "$japanese"; do
  for name in "${names[@]}"; do
    for form in relative absolute; do
      # The input file named so, in a plain folder.
      n=$((n + 1))
      dir="$work/run$n"
      mkdir -p "$dir"
      cp "$sample" "$dir/$name.d88"
      arg="$name.d88"
      [ "$form" = absolute ] && arg=$(winepath -w "$dir/$name.d88" 2>/dev/null)
      status=$(run_in "$lang" "$dir" "$arg")
      check "$lang, input \"$name.d88\", $form: status $status" test "$status" = 0
      check "$lang, input \"$name.d88\", $form: the 82 files" test "$(digest "$dir")" = "$expected"
      # A plain input in a folder named so, which is the working directory.
      n=$((n + 1))
      dir="$work/run$n/$name"
      mkdir -p "$dir"
      cp "$sample" "$dir/sample.d88"
      arg=sample.d88
      [ "$form" = absolute ] && arg=$(winepath -w "$dir/sample.d88" 2>/dev/null)
      status=$(run_in "$lang" "$dir" "$arg")
      check "$lang, folder \"$name\", $form: status $status" test "$status" = 0
      check "$lang, folder \"$name\", $form: the 82 files" test "$(digest "$dir")" = "$expected"
    done
  done
done

# Best fit: on code page 932 "café" would become "cafe", and the other file would be cut.
dir="$work/decoy"
mkdir -p "$dir"
cp "$sample" "$dir/Disquette café.d88"
printf 'not a disk' >"$dir/Disquette cafe.d88"
status=$(run_in "$japanese" "$dir" "Disquette café.d88")
check "best-fit look-alike: status $status" test "$status" = 0
check "best-fit look-alike: the named file is cut" test "$(digest "$dir")" = "$expected"

# An input named MA100 in a Japanese folder, given by its absolute path: never written.
dir="$work/ja/フォルダ"
mkdir -p "$dir"
cp "$sample" "$dir/MA100"
status=$(run_in "$japanese" "$dir" "$(winepath -w "$dir/MA100" 2>/dev/null)")
check "input named MA100 in a Japanese folder: status $status" test "$status" = 1
check "input named MA100 in a Japanese folder: left whole" cmp -s "$sample" "$dir/MA100"
check "input named MA100 in a Japanese folder: reported" \
  grep -q "cannot write MA100: it is the input file" "$work/err"

# A real console: the lines are UTF-16 to the console, so they read right whatever its code
# page; the terminal wine draws the console on shows them in UTF-8.
dir="$work/console"
mkdir -p "$dir"
cp "$sample" "$dir/x.d88"
(cd "$dir" && LANG=$western script -qec "wine cmd /c \"chcp 437 >nul & $(winepath -w "$exe") x.d88\"" \
  /dev/null >"$work/console.txt" 2>&1)
check "console on code page 437: the Japanese line reads right" \
  grep -q "Disk A を認識しました." "$work/console.txt"
(cd "$dir" && LANG=$western script -qec "wine cmd /c \"chcp 437 >nul & $(winepath -w "$exe") missing.d88\"" \
  /dev/null >"$work/console.txt" 2>&1)
check "console on code page 437: the open failure reads right" \
  grep -q "ファイルをオープンできません." "$work/console.txt"

# Files dropped onto the program: a console of its own, whose window waits for Enter. The set
# split in two, given out of name order from another folder: cut into a new folder beside the
# first in name order, named after it, as an archiver's "extract to" does, and the window says
# so. A file that already holds that name gives the folder a suffix.
dir="$work/dropped/デスクトップ"
mkdir -p "$dir" "$work/elsewhere"
image=416688
head -c $((3 * image)) "$sample" >"$dir/セット.d88"
tail -c +$((3 * image + 1)) "$sample" >"$dir/セット2.d88"

# drop TRANSCRIPT: drops the two files onto the program from another folder and answers the
# window's prompt with Enter once it shows: a carriage return, kept as it is by the terminal, is
# the Enter key to wine's console.
drop() {
  coproc DROPPED {
    cd "$work/elsewhere" && LANG=$western script -qec "stty -icrnl; wine \"$(winepath -w "$exe")\" \
      \"$(winepath -w "$dir/セット2.d88")\" \"$(winepath -w "$dir/セット.d88")\"" /dev/null 2>&1
  }
  : >"$1"
  while IFS= read -r -t 120 -d '.' piece <&"${DROPPED[0]}"; do
    printf '%s.' "$piece" >>"$1"
    case $piece in *"press Enter to close this window") printf '\r' >&"${DROPPED[1]}" ;; esac
  done
  wait
}

drop "$work/dropped.txt"
check "two files dropped: the 82 files in a new folder named after the first" \
  test "$(digest "$dir/セット")" = "$expected"
check "two files dropped: nothing else beside them" \
  test "$(ls -A "$dir" | LC_ALL=C sort | tr '\n' ' ')" = "セット セット.d88 セット2.d88 "
check "two files dropped: nothing in the working folder" test -z "$(ls -A "$work/elsewhere")"
check "two files dropped: the window says what was written" \
  grep -q "Disks recognised: A, B, C, D, E, F, G; 82 files written." "$work/dropped.txt"
check "two files dropped: the window names the new folder" \
  grep -q "files written to: .*デスクトップ\\\\セット" "$work/dropped.txt"

# Again, with a file named セット: the files go to "セット (2)", and the file stays as it was.
rm -rf "$dir/セット"
printf 'mine' >"$dir/セット"
drop "$work/dropped-again.txt"
check "a file holds the folder's name: the 82 files in \"セット (2)\"" \
  test "$(digest "$dir/セット (2)")" = "$expected"
check "a file holds the folder's name: it is left as it was" test "$(cat "$dir/セット")" = mine

# Six runs at once in one folder, twice over: every run ends well and every file is whole,
# though each run's renames meet files the others hold open for a moment.
dir="$work/together"
mkdir -p "$dir"
cp "$sample" "$dir/sample.d88"
for round in 1 2; do
  statuses=$(cd "$dir" && for i in 1 2 3 4 5 6; do
    (LANG=$western wine "$exe" sample.d88 >/dev/null 2>"$work/together-$i.err"; echo $?) &
  done | sort | uniq -c | tr -s ' ')
  check "six runs at once, round $round: every status 0 ($statuses)" test "$statuses" = " 6 0"
  check "six runs at once, round $round: the 82 files" test "$(digest "$dir")" = "$expected"
  check "six runs at once, round $round: no file left behind" \
    test "$(find "$dir" -type f | wc -l)" -eq 83
done

# Standard input from /dev/null is no console of its own: the program never waits.
status=$(cd "$dir" && LANG=$western timeout 60 wine "$exe" </dev/null >/dev/null 2>&1; echo $?)
check "no console of its own: no wait (status $status)" test "$status" = 1

check "the manifest allows long paths" grep -q "longPathAware" "$exe"

echo "$passed passed, $failed failed"
[ "$failed" = 0 ]
