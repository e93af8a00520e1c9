#!/usr/bin/env bash
# Times TORLEX, DREMOLT and holvrank on list files of 500,000 and 1,000,000
# lines against a plain cat of the same file into a file (least CPU time,
# user + system, of five runs each; CPU time stays steady on a busy machine).
#   bench/extractors.sh [bin-directory]
# Without a directory the programs are built optimised, without sanitizers,
# in build-bench-extractors.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bin=${1:-}
if [ -z "$bin" ]; then
  build=$top/build-bench-extractors
  cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release -DVARNEL_TESTS=OFF >/dev/null
  cmake --build "$build" --target TORLEX DREMOLT holvrank -j"$(nproc)" >/dev/null
  bin=$build/bin
fi
bin=$(cd "$bin" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One list file per format; the line kinds of each format in turn.
make_list() {
  local format=$1 lines=$2 out=$3
  awk -v format="$format" -v lines="$lines" 'BEGIN {
    for (i = 0; i < lines; i++) {
      k = i % 4
      if (format == "torlex") {
        if (i < 4) { print "TORASM listing heading"; continue }
        if (k == 0) printf "%04X 2805        L%d:  goto main\n", i % 65536, i
        else if (k == 1) printf "%04X 3001\t\tmovlw 0x%02X\n", i % 65536, i % 256
        else if (k == 2) print "          COUNT   equ 0x20"
        else print "         ; a comment line of the listing"
      } else if (format == "dremolt") {
        if (k == 0) printf "%04X   2805           %05d L%d    goto    main\n", i % 65536, i % 100000, i
        else if (k == 1) printf "%04X   3001 0085      %05d         movlw   1\n", i % 65536, i % 100000
        else if (k == 2) printf "%04X   1283               M         bsf     3,5\n", i % 65536
        else printf "                      %05d COUNT   equ     0x20   \n", i % 100000
      } else {
        if (k == 0) printf "  %-4d%04X 8E0C                 L%d  LDA #1\n", i % 10000, i % 65536, i
        else if (k == 1) printf "  %-4d%04X 8E 0C 97              STA $0C\n", i % 10000, i % 65536
        else if (k == 2) printf "  %-4d%04X 0102030405060708     DB 1,2,3,4,5,6,7,8\n", i % 10000, i % 65536
        else printf "  %-4d                           ; comment\n", i % 10000
      }
    }
  }' > "$out"
}

least_of_five() {  # prints the least CPU time (user + system, seconds) of the command
  local best= TIMEFORMAT='%U %S' times
  for _ in 1 2 3 4 5; do
    times=$( { time "$@" >/dev/null 2>&1; } 2>&1 ) || { echo "failed: $*" >&2; exit 1; }
    best=$(awk -v b="$best" -v t="$times" 'BEGIN { split(t, f, " "); s = f[1] + f[2];
      if (b == "" || s < b) print s; else print b }')
  done
  echo "$best"
}

run_cat() { cat "$1" > "$2"; }

printf '%-9s %9s %10s %9s %9s %7s\n' program lines bytes "cpu s" "cat s" ratio
for format in torlex dremolt holvrank; do
  case $format in
    torlex) program=TORLEX ;;
    dremolt) program=DREMOLT ;;
    holvrank) program=holvrank ;;
  esac
  for lines in 500000 1000000; do
    list=$work/$format-$lines.LST
    make_list "$format" "$lines" "$list"
    bytes=$(wc -c < "$list")
    time_program=$(cd "$work" && least_of_five "$bin/$program" "$format-$lines")
    time_cat=$(least_of_five run_cat "$list" "$work/cat.out")
    ratio=$(awk -v p="$time_program" -v c="$time_cat" 'BEGIN { printf "%.1f", (c > 0 ? p / c : 0) }')
    printf '%-9s %9d %10d %9.3f %9.3f %7s\n' "$program" "$lines" "$bytes" "$time_program" "$time_cat" "$ratio"
  done
done
