#!/usr/bin/env python3
"""Times the chain as a user runs it to build a hex file, `varnel` (link,
then hex), on projects of 250, 500, 1,000 and 2,000 objects with a library of
five times as many members, and in the same run the tools a user would
otherwise reach for on ELF objects of the same counts: ld.lld, then
objcopy -O ihex.

Every object i (an XT4200 module, BRANT core, linked with the part's generic
script) holds one code section with a function f<i> that calls the library
function lib<5i> and the next object's function; the library's member k
defines lib<k>, so every object pulls one member and four of five members
stay in the library. The ELF side has the same objects, symbols and archive
and one relocation for each of ours: a call here is two words with a
relocation each, so the ELF object makes two calls to each callee. Neither
side carries line numbers, and the listing (varnel /i, which the other side
has no counterpart for) is left out.

For each size it prints the medians (processor time of the child, user +
system, and wall time) of both sides and their ratio, the growth of the
chain's time against the previous size, and where the chain's time goes:
_varnel and palude run alone with the words varnel gives them.

  bench/chain.py [--bin DIR] [--runs N] [--sizes 250,500,...]

Without --bin the programs are built optimised, without sanitizers, in
build-bench-chain.
"""
import argparse
import os
import shutil
import struct
import subprocess
import sys
import tempfile

from benchlib import alternating_medians, build, write
from compare_tools import Elf, coff_object, coff_symbol, ihex_bytes

PART_OPTIONAL_HEADER = (0x5678, 0, 0x4200, 8, 8)  # XT4200: byte-addressed program memory
CALL, WORD2, RETURN, NOP = 0xEC00, 0xF000, 0x0012, 0x0000
RELOC_CALL, RELOC_CALL2 = 1, 14


def words(*values):
    return b"".join(struct.pack("<H", v) for v in values)


# ---------------------------------------------------------------- our objects

def coff_module(i, count):
    """Object i: f<i> calls lib<5i> and f<i+1>; six words, four relocations."""
    source = f"m{i}.asm"
    callees = [f"lib{5 * i}", f"f{(i + 1) % count}"]

    def symbols(offsets):
        entries = [coff_symbol(".file", 0, -2, 0, 103, 1, offsets), struct.pack("<II12x", offsets[source], 0),
                   coff_symbol(f"f{i}", 0, 1, 0x40, 2, 0, offsets)]
        return entries + [coff_symbol(name, 0, 0, 0, 2, 0, offsets) for name in callees]

    code = words(CALL, WORD2, CALL, WORD2, RETURN, NOP)
    relocs = [(0, 3, 0, RELOC_CALL), (2, 3, 0, RELOC_CALL2), (4, 4, 0, RELOC_CALL), (6, 4, 0, RELOC_CALL2)]
    return coff_object([(f"c{i}", 0x20, 0, len(code), code)], symbols, [source], relocs,
                       opt=PART_OPTIONAL_HEADER)


def coff_member(k):
    source = f"lib{k}.asm"

    def symbols(offsets):
        return [coff_symbol(".file", 0, -2, 0, 103, 1, offsets), struct.pack("<II12x", offsets[source], 0),
                coff_symbol(f"lib{k}", 0, 1, 0x40, 2, 0, offsets)]

    code = words(RETURN, NOP)
    return coff_object([(f"l{k}", 0x20, 0, len(code), code)], symbols, [source], opt=PART_OPTIONAL_HEADER)


# ---------------------------------------------------------------- ELF objects

def elf_object(source, defined, callees):
    """One x86-64 object: a file symbol, `defined` in .text, two calls (E8
    rel32) to each callee, one relocation each."""
    elf = Elf()
    calls = [n for n in range(len(callees)) for _ in range(2)]
    code = b"".join(b"\xe8\0\0\0\0" for _ in calls) + b"\xc3\x90"
    text = elf.add(".text", 1, 6, code, align=2)
    strtab = b"\0"
    names = []
    for name in [source, defined] + callees:
        names.append(len(strtab))
        strtab += name.encode() + b"\0"
    syms = [bytes(24), struct.pack("<IBBHQQ", names[0], 4, 0, 0xFFF1, 0, 0),
            struct.pack("<IBBHQQ", names[1], 0x12, 0, text, 0, len(code))]
    syms += [struct.pack("<IBBHQQ", offset, 0x10, 0, 0, 0, 0) for offset in names[2:]]
    symtab = len(elf.sections) + 2  # after .rela.text
    rela = b"".join(struct.pack("<QQq", 5 * c + 1, ((3 + n) << 32) | 4, -4) for c, n in enumerate(calls))
    if callees:
        elf.add(".rela.text", 4, 0x40, rela, link=symtab, info=text, align=8, entsize=24)
    else:
        symtab -= 1
    elf.add(".symtab", 2, 0, b"".join(syms), link=symtab + 1, info=2, align=8, entsize=24)
    elf.add(".strtab", 3, 0, strtab)
    return elf.bytes()


# ---------------------------------------------------------------- one size

def make_project(here, bin_dir, count):
    objects = [f"m{i}.o" for i in range(count)]
    members = [f"lib{k}.o" for k in range(5 * count)]
    for i, name in enumerate(objects):
        write(os.path.join(here, name), coff_module(i, count))
        write(os.path.join(here, f"m{i}.elf.o"),
              elf_object(f"m{i}.asm", f"f{i}", [f"lib{5 * i}", f"f{(i + 1) % count}"]))
    for k, name in enumerate(members):
        write(os.path.join(here, name), coff_member(k))
        write(os.path.join(here, f"lib{k}.elf.o"), elf_object(f"lib{k}.asm", f"lib{k}", []))
    subprocess.run([os.path.join(bin_dir, "tobar"), "/q", "/c", "bench.lib"] + members, cwd=here, check=True)
    write(os.path.join(here, "members"), "\n".join(f"lib{k}.elf.o" for k in range(5 * count)) + "\n")
    subprocess.run(["ar", "rcs", "bench.a", "@members"], cwd=here, check=True)
    write(os.path.join(here, "objects"), "\n".join(f"m{i}.elf.o" for i in range(count)) + "\n")
    for name in members:
        os.remove(os.path.join(here, name))
    return objects


def bench_size(bin_dir, work, count, runs):
    here = os.path.join(work, f"chain{count}")
    os.makedirs(here)
    objects = make_project(here, bin_dir, count)
    link = ["/q", "/p", "XT4200"] + objects + ["/l", ".", "bench.lib", "/o", "app.out"]
    # Theirs: one command line through the shell, so the pair is timed as one.
    # Then where the chain's time goes: each child alone, with the words
    # varnel gives it. The four take turns, run by run.
    commands = {
        "chain": [os.path.join(bin_dir, "varnel")] + link,
        "theirs": ["sh", "-c", "ld.lld -static -e f0 -o app.elf @objects bench.a && "
                   "objcopy -O ihex app.elf app.ihex"],
        "link": [os.path.join(bin_dir, "_varnel")] + link,
        "hex": [os.path.join(bin_dir, "palude"), "/q", "app.out"],
    }
    figures = alternating_medians([(command, os.path.join(here, f"{name}.txt")) for name, command in commands.items()],
                                  here, runs)
    chain, theirs, link_step, hex_step = (figure[:2] for figure in figures)
    ours_hex, their_hex = ihex_bytes(os.path.join(here, "app.hex")), ihex_bytes(os.path.join(here, "app.ihex"))
    expected_bytes = 12 * count + 4 * count + 2  # objects, pulled members, the empty .cinit table
    if len(ours_hex) < expected_bytes or not their_hex:
        sys.exit(f"{count} objects: the hex files hold {len(ours_hex)} and {len(their_hex)} bytes")
    steps = {"link": link_step, "hex": hex_step}
    shutil.rmtree(here)
    return chain, theirs, steps


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--bin", help="directory of the built programs")
    parser.add_argument("--runs", type=int, default=3, help="counted runs of each command (default 3)")
    parser.add_argument("--sizes", default="250,500,1000,2000", help="object counts")
    options = parser.parse_args()
    programs = ["varnel", "_varnel", "palude", "tobar"]
    bin_dir = os.path.abspath(options.bin) if options.bin else build("chain", programs)
    sizes = [int(size) for size in options.sizes.split(",")]
    work = tempfile.mkdtemp(prefix="chain_bench.")
    try:
        print(f"{os.cpu_count()} processors, load {os.getloadavg()[0]:.1f}; medians of {options.runs} runs, "
              "seconds of processor time (wall time in brackets)")
        print(f"{'objects':>7} {'members':>7} {'varnel':>16} {'growth':>6} {'lld+objcopy':>16} {'ratio':>6}"
              f"   {'link':>6} {'hex':>6}")
        previous = None
        for count in sizes:
            chain, theirs, steps = bench_size(bin_dir, work, count, options.runs)
            growth = f"{chain[0] / previous:6.2f}" if previous else f"{'':>6}"
            ratio = chain[0] / theirs[0] if theirs[0] > 0 else float("nan")
            print(f"{count:>7} {5 * count:>7} {chain[0]:7.3f} ({chain[1]:6.3f}) {growth} "
                  f"{theirs[0]:7.3f} ({theirs[1]:6.3f}) {ratio:6.2f}   "
                  f"{steps['link'][0]:6.3f} {steps['hex'][0]:6.3f}", flush=True)
            previous = chain[0]
        print(f"load at the end {os.getloadavg()[0]:.1f}")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
