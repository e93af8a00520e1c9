#!/usr/bin/env python3
"""Growth of the readers of linked outputs in the number of sections: palude
(hex) and kestor (COD and listing) on linked objects of 5,000, 10,000, 20,000
and 40,000 sections.

Each linked object is laid out as _varnel writes one for the XT4200 (BRANT
core): module i gives a code section c<i> of six words with a line entry
each, a data section udata_<i> without contents in the file, and the symbols
.file, f<i>, v<i> and .eof; its source file m<i>.asm lies beside the object,
so that kestor lists every line. (Symbol section numbers are 16-bit signed:
f<i> and v<i> of sections numbered above 32,767 are absolute symbols.)

For each size it prints the medians of the processor time (user + system,
wall time in brackets) of each program and its growth against the previous
size, the size doubling from row to row. With --callgrind it also counts the
instructions of one run of each under valgrind, the measure to trust on a
loaded machine.

  bench/readers.py [--bin DIR] [--runs N] [--sizes 5000,...] [--callgrind]
                   [--outputs DIR]

--outputs keeps the files the programs write (app.hex, app.cod, app.lst) in
DIR/<sections>/, with the time stamps of the COD file and the listing blanked,
so that two builds can be compared byte for byte. Without --bin the programs
are built optimised, without sanitizers, in build-bench-readers.
"""
import argparse
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile

from benchlib import build, medians, write

PART = "XT4200"
OPTIONAL_HEADER = (0x5678, 0, 0x4200, 8, 8)  # byte-addressed program memory
CODE = struct.pack("<6H", 0xEC00, 0xF000, 0xEC00, 0xF000, 0x0012, 0x0000)  # call, call, return, nop
LINES = (3, 3, 4, 4, 5, 6)  # the source line of each word
STYP_TEXT, STYP_BSS = 0x20, 0x80
C_EXT, C_STAT, C_FILE, C_EOF = 2, 3, 103, 107


def name_field(name, strings):
    """The 8-byte name field: the name itself, or a zero word and the offset
    of the name's string, which goes into `strings` (offset -> text)."""
    if len(name) <= 8:
        return name.encode().ljust(8, b"\0")
    return struct.pack("<II", 0, strings.add(name))


class Strings:
    def __init__(self):
        self.texts, self.next = [], 4

    def add(self, text):
        offset = self.next
        self.texts.append(text.encode() + b"\0")
        self.next += len(self.texts[-1])
        return offset

    def bytes(self):
        return struct.pack("<I", self.next) + b"".join(self.texts)


def symbol(name, value, scnum, sclass, numaux, strings):
    return name_field(name, strings) + struct.pack("<IhIbB", value, scnum, 0, sclass, numaux)


def section_number(number):
    """A symbol's section number is a signed 16-bit field: a symbol of a
    section numbered beyond it is written as absolute."""
    return number if number <= 0x7FFF else -1


def linked_object(sections):
    """A linked object of `sections` sections (two per module) and the source
    file of each module."""
    modules = sections // 2
    strings = Strings()
    headers, raw, lines, symbols = [], [], [], []
    data_start = 20 + 18 + 40 * 2 * modules
    line_start = data_start + len(CODE) * modules
    for i in range(modules):
        address = len(CODE) * i
        file_index = len(symbols)
        headers.append(name_field(f"c{i}", strings) + struct.pack(
            "<IIIIIIHHI", address, 0, len(CODE), data_start + len(raw) * len(CODE), 0,
            line_start + 16 * 6 * i, 0, 6, STYP_TEXT))
        raw.append(CODE)
        lines += [struct.pack("<IHIHI", file_index, line, address + 2 * word, 0, 0)
                  for word, line in enumerate(LINES)]
        headers.append(name_field(f"udata_{i}", strings) + struct.pack(
            "<IIIIIIHHI", 0x100 + 2 * i, 0, 2, 0, 0, 0, 0, 0, STYP_BSS))
        symbols += [symbol(".file", 0, -2, C_FILE, 1, strings), struct.pack("<III8x", strings.add(f"m{i}.asm"), 0, 0),
                    symbol(f"f{i}", address, section_number(2 * i + 1), C_EXT, 0, strings),
                    symbol(f"v{i}", 0x100 + 2 * i, section_number(2 * i + 2), C_STAT, 0, strings),
                    symbol(".eof", 0, -2, C_EOF, 0, strings)]
    symbol_start = line_start + 16 * len(lines)
    header = struct.pack("<HHIIIHH", 0x1240, 2 * modules, 1700000000, symbol_start, len(symbols), 18, 0x0002)
    image = b"".join([header, struct.pack("<HIIII", *OPTIONAL_HEADER)] + headers + raw + lines + symbols +
                     [strings.bytes()])
    sources = {f"m{i}.asm": f"; module {i}\nf{i}\n        call    lib{i}\n        call    f{i + 1}\n"
               "        return\n        nop\n" for i in range(modules)}
    return image, sources


def instructions(command, here):
    """The instructions callgrind counts in one run of the command."""
    out = os.path.join(here, "callgrind.out")
    subprocess.run(["valgrind", "--tool=callgrind", f"--callgrind-out-file={out}"] + command, cwd=here,
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    with open(out) as text:
        for line in text:
            if line.startswith("summary:") or line.startswith("totals:"):
                count = int(line.split()[1])
    os.remove(out)
    return count


def blank_time_stamps(here):
    """The COD file's date and time and the listing's generation line."""
    with open(os.path.join(here, "app.cod"), "r+b") as cod:
        cod.seek(320)  # DateLen, Date[7], Time of the first directory
        cod.write(bytes(10))
    with open(os.path.join(here, "app.lst")) as text:
        listing = re.sub(r"^Listing File Generated: .*$", "Listing File Generated:", text.read(), flags=re.M)
    write(os.path.join(here, "app.lst"), listing)


def bench_size(bin_dir, work, sections, options):
    here = os.path.join(work, str(sections))
    os.makedirs(here)
    image, sources = linked_object(sections)
    write(os.path.join(here, "app.out"), image)
    for name, text in sources.items():
        write(os.path.join(here, name), text)
    commands = {
        "palude": [os.path.join(bin_dir, "palude"), "/q", "app.out"],
        "kestor": [os.path.join(bin_dir, "kestor"), "/q", "/p", PART, "app.out"],
    }
    figures = {}
    for program, command in commands.items():
        cpu, wall, _ = medians(command, here, options.runs)
        counted = instructions(command, here) if options.callgrind else None
        figures[program] = (cpu, wall, counted)
    if options.outputs:
        blank_time_stamps(here)
        keep = os.path.join(options.outputs, str(sections))
        os.makedirs(keep, exist_ok=True)
        for name in ("app.hex", "app.cod", "app.lst"):
            shutil.copy(os.path.join(here, name), keep)
    shutil.rmtree(here)
    return figures


def growth(value, previous):
    return f"{value / previous:6.2f}" if previous else f"{'':>6}"


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--bin", help="directory of the built programs")
    parser.add_argument("--runs", type=int, default=3, help="counted runs of each command (default 3)")
    parser.add_argument("--sizes", default="5000,10000,20000,40000", help="section counts")
    parser.add_argument("--callgrind", action="store_true", help="count instructions under valgrind as well")
    parser.add_argument("--outputs", help="directory to keep the written files in")
    options = parser.parse_args()
    bin_dir = os.path.abspath(options.bin) if options.bin else build("readers", ["palude", "kestor"])
    if options.outputs:
        options.outputs = os.path.abspath(options.outputs)
    sizes = [int(size) for size in options.sizes.split(",")]
    work = tempfile.mkdtemp(prefix="readers_bench.")
    programs = ("palude", "kestor")
    try:
        print(f"{os.cpu_count()} processors, load {os.getloadavg()[0]:.1f}; medians of {options.runs} runs, "
              "seconds of processor time (wall time in brackets); growth against the row above")
        heading = f"{'sections':>8}"
        for program in programs:
            heading += f"   {program:>16} {'growth':>6}"
            if options.callgrind:
                heading += f" {'instructions':>14} {'growth':>6}"
        print(heading)
        previous = {}
        for sections in sizes:
            figures = bench_size(bin_dir, work, sections, options)
            row = f"{sections:>8}"
            for program in programs:
                cpu, wall, counted = figures[program]
                last = previous.get(program, (None, None))
                row += f"   {cpu:7.3f} ({wall:6.3f}) {growth(cpu, last[0])}"
                if options.callgrind:
                    row += f" {counted:>14,} {growth(counted, last[1])}"
                previous[program] = (cpu, counted)
            print(row, flush=True)
        print(f"load at the end {os.getloadavg()[0]:.1f}")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
