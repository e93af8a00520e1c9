#!/usr/bin/env bash
# Runs the built tool chain on the bundled example as a user would:
#   examples/run.sh BUILD_DIR
# The programs come from BUILD_DIR/bin; the work is done in BUILD_DIR/example.
#   thermostat/  a heater controller for the XT1440 (VELMO core, four code
#                pages, four data banks): main.asm, isr.asm, calc.asm and the
#                library libmath.lib made from mul8.asm, delay.asm, div8.asm
#   blink/       an LED blinker for the XT4200 (BRANT core), linked with the
#                part's generic linker script
# thermostat/main.LST, the assembler's list file of main.asm, goes through the
# extractor DREMOLT.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bin=$(cd "$1/bin" && pwd)
work="$(cd "$1" && pwd)/example"
rm -rf "$work"
mkdir -p "$work"
cp -r "$here/thermostat" "$here/blink" "$work"/
missing=()
# The programs are run by name, as a user with bin/ on the PATH runs them.
export PATH="$bin:$PATH"
echo "Programs: $bin"

# Shows a command, runs it and tells its exit status when it is not 0.
step() {
  echo
  echo "\$ $*"
  "$@"
  local status=$?
  [ $status -eq 0 ] || echo "(exit status $status)"
  return $status
}
# Shows the first lines of a file, cut to a readable width.
show() {
  echo
  echo "--- $1 (first $2 lines) ---"
  head -n "$2" "$1" | cut -c1-"${3:-100}"
}
# Shows a number of lines of a file from the first line that holds a text,
# cut to a readable width.
showFrom() {
  echo
  echo "--- $1 (from \"$2\") ---"
  local first
  first=$(grep -n -m1 -- "$2" "$1" | cut -d: -f1)
  [ -n "$first" ] && tail -n +"$first" "$1" | head -n "$3" | cut -c1-"$4"
}

echo "== The thermostat (XT1440) =="
cd "$work/thermostat"
step tobar /q /c libmath.lib mul8.o delay.o div8.o
step tobar /t libmath.lib
if step varnel thermostat.lkr /p XT1440 main.o isr.o calc.o /l . libmath.lib \
        /m thermostat.map /o thermostat.out /i /g; then
  show thermostat.map 37
  showFrom thermostat.lst "PROG    code" 14 100
  step cat thermostat.hex
  show report.txt 6
  cp thermostat.out thermostat8m.out
  step palude /q /a INHX8M thermostat8m.out && show thermostat8m.hex 2
  step palude /q /a INHX8S thermostat.out && show thermostat.hxl 2 && show thermostat.hxh 2
  step kestor /q /p XT1440 thermostat.out && echo "thermostat.cod: $(stat -c %s thermostat.cod) bytes"
  echo
  echo "A link without the library stops before any converter runs:"
  step varnel /q thermostat.lkr /p XT1440 main.o isr.o calc.o /o broken.out /i
else
  missing+=("the thermostat link")
fi

echo
echo "== The blinker (XT4200, generic linker script) =="
cd "$work/blink"
if step varnel /q /p XT4200 blink.o /m blink.map /o blink.out /i; then
  showFrom blink.lst "PROG    code" 9 100
  step cat blink.hex
else
  missing+=("the blink link")
fi

echo
echo "== The assembler's list file of main.asm turned into debug data =="
cd "$work/thermostat"
step DREMOLT main.LST && showFrom main.SDI "PROG" 8 100

echo
if [ ${#missing[@]} -gt 0 ]; then
  echo "Not shown, because the step failed: ${missing[*]}."
fi
echo "Files written in $work:"
(cd "$work" && find . -type f \( -name '*.lib' -o -name '*.out' -o -name '*.map' \
  -o -name '*.lst' -o -name '*.hex' -o -name '*.hx?' -o -name '*.cod' -o -name 'report.txt' \
  -o -name '*.SDI' \) | sort | sed 's|^\./|  |')
[ ${#missing[@]} -eq 0 ]
