#!/usr/bin/env bash
# Runs the built programs on the bundled example: run.sh BUILD_DIR
#   main.o, util.o  relocatable objects of the XT1220 (VELMO core)
#   app.out         the linked program (absolute sections, a table, the configuration word)
#   app.lkr         the linker script of the application
#   main.LST        the assembler's list file of main.asm
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bin=$(cd "$1/bin" && pwd)
work="$1/example"
rm -rf "$work"
mkdir -p "$work"
cp "$here"/main.o "$here"/util.o "$here"/app.out "$here"/app.lkr "$here"/main.LST "$work"/
cd "$work"
step() { echo; echo "\$ $*"; "$@"; }

step "$bin/tobar" /c app.lib main.o util.o
step "$bin/tobar" /t app.lib
step "$bin/palude" app.out
step cat app.hex
step "$bin/palude" /q /a INHX8S /r 0x0-0xF app.out
step cat app.hxl app.hxh
step "$bin/DREMOLT" main.LST
step cat main.SDI
echo
echo "Example output in $work"
