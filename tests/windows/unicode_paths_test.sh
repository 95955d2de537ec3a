#!/usr/bin/env bash
# tests/windows/unicode_paths_test.sh MARLSPLIT_EXE SAMPLE_SET DAMAGED_SET SAMPLE_ZIP
# Runs marlsplit.exe under wine as Windows users do, with file and folder names that no ANSI
# code page holds whole, on a Western (1252) and a Japanese (932) system; wine takes its code
# page from LANG. Every run must cut the sample set into its 82 files, byte for byte as a run
# in a plain folder does. Also: a look-alike name that Windows' best-fit mapping would open
# instead, an input named like an output in a Japanese folder, the console's lines, and the
# manifest in the program; a zip of the set (SAMPLE_ZIP) dropped, cut into a folder named after
# it; and what a window of its own says last when files are dropped: the damaged files of a
# damaged dump (DAMAGED_SET, the set with sectors of MB702 and ADPCM marked bad), the disks a
# set lacks, a file that holds no disk, and a damaged dump dropped again into
# the folder of a good one. Prints one line per check and "N passed, N failed" at the end.
set -uo pipefail

exe=$1
sample=$2
damaged=$3
sample_zip=$4
image=416688  # one disk image of the sample set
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

# in_console TRANSCRIPT DIR PROMPT COMMAND: runs COMMAND in DIR on a terminal of its own, as a
# console window shows it, keeps what the terminal shows up to PROMPT in TRANSCRIPT, and answers
# PROMPT with Enter: a carriage return, kept as it is by the terminal, is the Enter key to wine's
# console. Reading up to a prompt, rather than until the program ends, leaves the transcript
# whole: what wine's console draws after the program ends may never reach it. Gives up when two
# minutes pass without a byte, and ends the command after five.
in_console() {
  local transcript=$1 dir=$2 prompt=$3 command=$4 piece="" shown answer pid answered=false
  coproc CONSOLE {
    cd "$dir" && LANG=$western exec timeout 300 script -qec "stty -icrnl; $command" /dev/null 2>&1
  }
  # Copies of the coprocess's pipes and its number, which bash forgets once it ends.
  pid=$CONSOLE_PID
  exec {shown}<&"${CONSOLE[0]}" {answer}>&"${CONSOLE[1]}"
  : >"$transcript"
  while IFS= read -r -t 120 -d '.' piece <&"$shown"; do
    printf '%s.' "$piece" >>"$transcript"
    case $piece in *"$prompt"*)
      printf '\r' >&"$answer"
      answered=true
      break
      ;;
    esac
  done
  $answered || { printf '%s' "$piece" >>"$transcript"; kill "$pid" 2>/dev/null; }
  wait "$pid"
  exec {shown}<&- {answer}>&-
}

# plain TRANSCRIPT: what the terminal showed, its escapes and carriage returns taken out.
plain() {
  sed -e 's/\x1b\[[0-9;?]*[A-Za-z]//g' "$1" | tr -d '\r'
}

# shows TRANSCRIPT TEXT: whether the terminal showed TEXT; when not, prints what it showed.
shows() {
  plain "$1" | grep -qF "$2" && return 0
  plain "$1" | sed 's/^/  | /'
  echo
  return 1
}

# A real console: the lines are UTF-16 to the console, so they read right whatever its code
# page; the terminal wine draws the console on shows them in UTF-8. The console waits at a
# prompt after the program, so that all it drew is there to read.
dir="$work/console"
mkdir -p "$dir"
head -c "$image" "$sample" >"$dir/x.d88"
for input in x.d88 missing.d88; do
  in_console "$work/console-$input.txt" "$dir" "Press any key to continue" \
    "wine cmd /c \"chcp 437 >nul & $(winepath -w "$exe") $input & pause\""
done
check "console on code page 437: the Japanese line reads right" \
  shows "$work/console-x.d88.txt" "Disk A を認識しました."
check "console on code page 437: the open failure reads right" \
  shows "$work/console-missing.d88.txt" "ファイルをオープンできません."

# Files dropped onto the program: a console of its own, whose window waits for Enter. The set
# split in two, given out of name order from another folder: cut into a new folder beside the
# one that holds the most disks, named after it, as an archiver's "extract to" does, and the
# window says so. A file that already holds that name gives the folder a suffix.
dir="$work/dropped/デスクトップ"
mkdir -p "$dir" "$work/elsewhere"
head -c $((4 * image)) "$sample" >"$dir/セット.d88"
tail -c +$((4 * image + 1)) "$sample" >"$dir/セット2.d88"

# drop TRANSCRIPT FILE...: drops the files onto the program from another folder, in the order
# given, and answers the window's prompt once it shows.
drop() {
  local transcript=$1 arguments="" file
  shift
  for file in "$@"; do
    arguments+=" \"$(winepath -w "$file")\""
  done
  in_console "$transcript" "$work/elsewhere" "press Enter to close this window" \
    "wine \"$(winepath -w "$exe")\" $arguments"
}

# closing TRANSCRIPT: the window's closing lines, from the blank line before them to the
# prompt, as one run of text: the terminal's escapes and carriage returns taken out and its
# lines joined, as it breaks a line of more than 80 columns where it fills the row.
closing() {
  plain "$1" | awk '/^$/ { block = ""; next } { block = block $0 } END { printf "%s", block }'
}

drop "$work/dropped.txt" "$dir/セット2.d88" "$dir/セット.d88"
check "two files dropped: the 82 files in a new folder named after the one with most disks" \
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
drop "$work/dropped-again.txt" "$dir/セット2.d88" "$dir/セット.d88"
check "a file holds the folder's name: the 82 files in \"セット (2)\"" \
  test "$(digest "$dir/セット (2)")" = "$expected"
check "a file holds the folder's name: it is left as it was" test "$(cat "$dir/セット")" = mine

# A zip dropped with a file of three disks: its disk images count as the zip's, so the folder is
# named after the zip, which holds all seven.
dir="$work/dropped-zip"
mkdir -p "$dir"
cp "$sample_zip" "$dir/ディスク.zip"
tail -c +$((4 * image + 1)) "$sample" >"$dir/セット2.d88"
drop "$work/dropped-zip.txt" "$dir/セット2.d88" "$dir/ディスク.zip"
check "a zip dropped: the 82 files in a new folder named after the zip" \
  test "$(digest "$dir/ディスク")" = "$expected"
check "a zip dropped: nothing else beside them" \
  test "$(ls -A "$dir" | LC_ALL=C sort | tr '\n' ' ')" = "セット2.d88 ディスク ディスク.zip "

# A damaged dump dropped: the window's last lines name the damaged files, say that the dump
# marks their sectors bad and keeps their bytes, and say to dump disk G again and drop both dumps
# together; the set is all there.
dir="$work/damaged/ダンプ"
mkdir -p "$dir"
cp "$damaged" "$dir/壊れた.d88"
drop "$work/damaged.txt" "$dir/壊れた.d88"
closing "$work/damaged.txt" >"$work/damaged-closing.txt"
advice="Dump disk G again (at least tracks 7, 70), then drop both dumps onto the program together: their good sectors are combined into whole files."
for line in \
  "セットのディスク A〜G がすべて揃っています。" \
  "All seven disks of the set, A to G, are here." \
  "MB702: ディスク G のトラック 70 のセクター 4 は、ダンプしたソフトが不良と記録しています。ダンプされたとおりのバイトを残しました。" \
  "MB702: on disk G, the dumping tool marked track 70 sector 4 bad; the file holds the bytes as dumped." \
  "ADPCM: on disk G, the dumping tool marked track 7 sector 1 bad; the file holds the bytes as dumped." \
  "ディスク G をもう一度ダンプし (少なくともトラック 7、70)、両方のダンプを一緒にドロップしてください。良いセクターを合わせて完全なファイルにします。" \
  "$advice"; do
  check "damaged dump dropped: the closing lines say \"$line\"" grep -qF "$line" "$work/damaged-closing.txt"
done
before_prompt=$(cat "$work/damaged-closing.txt")
before_prompt=${before_prompt%%Enter キー*}
check "damaged dump dropped: the advice comes last, before the prompt" \
  test "${before_prompt: -${#advice}}" = "$advice"
check "damaged dump dropped: no word of zeros" test "$(grep -c 'zeros\|0 で埋め' "$work/damaged-closing.txt")" = 0

# The same dump dropped again into the folder of a good drop: the whole files there stay whole.
dir="$work/redrop"
mkdir -p "$dir"
cp "$sample" "$dir/セット.d88"
drop "$work/redrop-good.txt" "$dir/セット.d88"
cp "$damaged" "$dir/セット.d88"
drop "$work/redrop.txt" "$dir/セット.d88"
check "a damaged dump dropped again: the whole files stay whole" \
  test "$(digest "$dir/セット")" = "$expected"
check "a damaged dump dropped again: the window says the files there were kept" \
  grep -qF "2 files already in the folder were kept" "$work/redrop.txt"

# A set that lacks disks, dropped with a note that holds none: the folder is named after the
# set, and the window says which disks are missing and that the note holds none.
dir="$work/partial"
mkdir -p "$dir"
head -c $((2 * image)) "$sample" >"$dir/AB.d88"
printf 'my notes\r\n' >"$dir/00メモ.txt"
drop "$work/partial.txt" "$dir/00メモ.txt" "$dir/AB.d88"
check "a set lacking disks: its files in a folder named after it" test -d "$dir/AB"
check "a set lacking disks: no folder for the note" test ! -e "$dir/00メモ"
check "a set lacking disks: the window says which are missing" \
  grep -qF "Disks of the set found: A, B; missing: C to G." <(closing "$work/partial.txt")
check "a set lacking disks: ... in Japanese too" \
  grep -qF "ディスク A、B が見つかりました。ディスク C〜G が見つかりません。" <(closing "$work/partial.txt")
check "a set lacking disks: the note is said to hold no disk" \
  grep -qF "00メモ.txt holds no disk of the set" "$work/partial.txt"

# A file that holds no disk, dropped alone: no folder is made, and the window says why.
dir="$work/note"
mkdir -p "$dir"
printf 'my notes\r\n' >"$dir/説明.txt"
drop "$work/note.txt" "$dir/説明.txt"
check "a note dropped alone: nothing made beside it" test "$(ls -A "$dir")" = "説明.txt"
check "a note dropped alone: nothing in the working folder" test -z "$(ls -A "$work/elsewhere")"
check "a note dropped alone: the window says it holds no disk" \
  grep -qF "説明.txt にはこのセットのディスクがないため" "$work/note.txt"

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
