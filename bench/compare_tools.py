#!/usr/bin/env python3
"""Times three tools of the chain against the common tool that does the same
work on the equivalent input, in the same run, pair by pair (A B A B ...):

  tobar /t on a library       vs  nm --target=elf64-x86-64 on an ar archive of
                                  ELF objects with the same member and symbol
                                  counts (5,000, 10,000, 20,000 members)
  palude on a linked object   vs  objcopy -O ihex on an ELF with the same bytes
                                  in the same sections (1, 2, 4 MiB)
  TORLEX, DREMOLT, holvrank   vs  a one-line awk that takes the same columns
                                  apart (1 and 2 million lines)

Before it reports a ratio it checks that both sides produced the same data:
the same member names in the same order, the same bytes at the same hex
addresses, byte-identical debug-data files. Figures are the medians of the
counted runs (processor time, user + system, of the child; wall time; peak
resident size) and the ratios of those medians, ours / theirs.

  bench/compare_tools.py [--bin DIR] [--runs N] [--only library,hex,lists]
                         [--quick]

Without --bin the programs are built optimised, without sanitizers, in
build-bench-compare. --quick uses the smallest size of each group only.
"""
import argparse
import os
import shutil
import struct
import subprocess
import sys
import tempfile

from benchlib import alternating_medians, build, write


# ---------------------------------------------------------------- timing

def time_pair(ours, theirs, cwd, runs):
    """One warm-up of each, then `runs` counted pairs. Returns the medians of
    each side as (cpu, wall, peak KB)."""
    return tuple(alternating_medians([ours, theirs], cwd, runs))


def report(group, size, input_bytes, ours, theirs):
    cpu_ratio = ours[0] / theirs[0] if theirs[0] > 0 else float("nan")
    wall_ratio = ours[1] / theirs[1] if theirs[1] > 0 else float("nan")
    print(f"{group:<18} {size:>9} {input_bytes / 1048576:8.1f} "
          f"{ours[0]:8.3f} {theirs[0]:8.3f} {cpu_ratio:6.2f} "
          f"{ours[1]:8.3f} {theirs[1]:8.3f} {wall_ratio:6.2f} "
          f"{ours[2] / 1024:8.1f} {theirs[2] / 1024:8.1f}", flush=True)


def print_heading():
    print(f"{'pair':<18} {'size':>9} {'in MiB':>8} "
          f"{'cpu A':>8} {'cpu B':>8} {'A/B':>6} "
          f"{'wall A':>8} {'wall B':>8} {'A/B':>6} {'peak A':>8} {'peak B':>8}")
    print("  (A ours, B theirs; medians in seconds, peak resident MiB)", flush=True)


# ---------------------------------------------------------------- COFF objects

def coff_symbol(name, value, scnum, type_, sclass, numaux, offsets):
    if len(name) <= 8:
        field = name.encode().ljust(8, b"\0")
    else:
        field = struct.pack("<II", 0, offsets[name])
    return field + struct.pack("<IhIbB", value, scnum, type_, sclass, numaux)


def coff_object(sections, symbols, strings, relocs=(), lines=(), opt=(0x5678, 44200, 0x2550, 14, 8),
                flags=0, timdat=1700000000):
    """An object image laid out as the chain's writer lays it out: headers,
    raw data, relocations, line numbers, symbols, string table.
    sections: (name, flags, paddr, size, data or None for udata);
    relocs and lines belong to the first section."""
    offsets, next_offset = {}, 4
    for text in strings:
        offsets[text] = next_offset
        next_offset += len(text) + 1
    data_start = 20 + 18 + 40 * len(sections)
    raw_length = sum(len(data) for (_, _, _, _, data) in sections if data is not None)
    reloc_start = data_start + raw_length
    line_start = reloc_start + 12 * len(relocs)
    sym_start = line_start + 16 * len(lines)
    entries = symbols(offsets)
    header = struct.pack("<HHIIIHH", 0x1240, len(sections), timdat, sym_start if entries else 0,
                         len(entries), 18, flags)
    out = [header, struct.pack("<HIIII", *opt)]
    position = data_start
    for index, (name, scn_flags, paddr, size, data) in enumerate(sections):
        name_field = name.encode().ljust(8, b"\0") if len(name) <= 8 else struct.pack("<II", 0, offsets[name])
        scnptr = 0 if data is None or size == 0 else position
        first = index == 0
        out.append(name_field + struct.pack(
            "<IIIIIIHHI", paddr, paddr, size, scnptr,
            reloc_start if first and relocs else 0, line_start if first and lines else 0,
            len(relocs) if first else 0, len(lines) if first else 0, scn_flags))
        if data is not None:
            position += len(data)
    out.extend(data for (_, _, _, _, data) in sections if data is not None)
    out.extend(struct.pack("<IIhH", *r) for r in relocs)
    out.extend(struct.pack("<IHIHI", *l) for l in lines)
    out.extend(entries)
    out.append(struct.pack("<I", next_offset))
    out.extend(text.encode() + b"\0" for text in strings)
    return b"".join(out)


def library_member(m):
    """Member m: code, initialised and uninitialised data; a .file symbol,
    three section symbols, four functions, four variables, four undefined
    externals and four labels (20 symbols, 28 entries with the aux entries);
    ten relocations and four line numbers."""
    functions = [f"function_{m}_{f}" for f in range(4)]
    strings = [f"module{m}.c"] + functions
    code = bytes((i * 7 + m) & 0xFF for i in range(256))
    idata = bytes((i * 5 + m) & 0xFF for i in range(32))
    sections = [(".code", 0x20, 0, 256, code), (".idata", 0x40, 0, 32, idata), (".udata", 0x80, 0, 64, None)]

    def symbols(offsets):
        e = [coff_symbol(".file", 0, -2, 0, 103, 1, offsets), struct.pack("<II12x", offsets[strings[0]], 0)]
        for number, name in enumerate((".code", ".idata", ".udata"), 1):
            e += [coff_symbol(name, 0, number, 0, 3, 1, offsets), bytes(20)]
        for f, name in enumerate(functions):
            e += [coff_symbol(name, 64 * f, 1, 0x40, 2, 1, offsets), struct.pack("<IIII4x", 0, 64, 0, 0)]
        for v in range(4):
            e.append(coff_symbol(f"v{m % 100000}_{v}", 8 * v, 2 + v % 2, 0, 2, 0, offsets))
        for u in range(4):
            e.append(coff_symbol(f"ext_{(m + u + 1) % 1000}", 0, 0, 0, 2, 0, offsets))
        for label in range(4):
            e.append(coff_symbol(f"L{label}", 40 * label, 1, 0, 6, 0, offsets))
        return e

    relocs = [(r * 24, 17 + r % 8, 0, 4) for r in range(10)]
    lines = [(0, 10 + l, 32 * l, 1 if l == 0 else 0, 9) for l in range(4)]
    return coff_object(sections, symbols, strings, relocs, lines)


def coff_library(count):
    out = [b"!<arch>\n"]
    for m in range(count):
        image = library_member(m)
        name = f"module{m}.o/".encode().ljust(256, b" ")
        date = b"1700000000l".ljust(12, b"\0")
        size = f"{len(image)}l".encode()[:9].ljust(10, b"\0")
        out += [name, date, size, b"\x60\x0a", image]
    return b"".join(out)


def code_object(sections):
    """A linked 14-bit-family object: `sections` code sections of 1 KiB one
    after the other in program memory (word addresses)."""
    secs = []
    for i in range(sections):
        data = bytes((i * 7 + j) & 0xFF for j in range(1024))
        secs.append((f"code{i}", 0x20, i * 512, 1024, data))
    return coff_object(secs, lambda offsets: [], [], flags=0x0002, timdat=1600000000)


# ---------------------------------------------------------------- ELF objects

class Elf:
    """A small ELF64 little-endian x86-64 writer: sections in order, then the
    section header table."""

    def __init__(self, type_=1):
        self.type = type_
        self.sections = []  # (name, sh_type, flags, addr, data, link, info, align, entsize, size)

    def add(self, name, sh_type, flags, data, addr=0, link=0, info=0, align=1, entsize=0, size=None):
        self.sections.append((name, sh_type, flags, addr, data, link, info, align, entsize,
                              len(data) if size is None else size))
        return len(self.sections)  # index, counting the null section

    def bytes(self):
        names = b"\0"
        name_offsets = []
        for section in self.sections + [(".shstrtab",)]:
            name_offsets.append(len(names))
            names += section[0].encode() + b"\0"
        all_sections = self.sections + [(".shstrtab", 3, 0, 0, names, 0, 0, 1, 0, len(names))]
        body = bytearray()
        offsets = []
        position = 64
        for (_, sh_type, _, _, data, _, _, align, _, _) in all_sections:
            padding = (-position) % max(align, 1)
            body += bytes(padding)
            position += padding
            offsets.append(position)
            if sh_type != 8:  # NOBITS
                body += data
                position += len(data)
        padding = (-position) % 8
        body += bytes(padding)
        shoff = position + padding
        headers = [bytes(64)]
        for i, (_, sh_type, flags, addr, _, link, info, align, entsize, size) in enumerate(all_sections):
            headers.append(struct.pack("<IIQQQQIIQQ", name_offsets[i], sh_type, flags, addr, offsets[i], size,
                                       link, info, align, entsize))
        ident = b"\x7fELF" + bytes([2, 1, 1, 0]) + bytes(8)
        header = ident + struct.pack("<HHIQQQIHHHHHH", self.type, 62, 1, 0, 0, shoff, 0, 64, 0, 0, 64,
                                     len(all_sections) + 1, len(all_sections))
        return header + bytes(body) + b"".join(headers)


def elf_member(m):
    """The ELF counterpart of library_member(m): the same sections and bytes,
    the same 20 symbols, ten relocations."""
    code = bytes((i * 7 + m) & 0xFF for i in range(256))
    idata = bytes((i * 5 + m) & 0xFF for i in range(32))
    elf = Elf()
    text = elf.add(".text", 1, 6, code, align=16)
    data = elf.add(".data", 1, 3, idata, align=8)
    bss = elf.add(".bss", 8, 3, b"", align=8, size=64)
    strtab = b"\0"

    def name(text_):
        nonlocal strtab
        offset = len(strtab)
        strtab += text_.encode() + b"\0"
        return offset

    def sym(name_offset, info, shndx, value, size=0):
        return struct.pack("<IBBHQQ", name_offset, info, 0, shndx, value, size)

    syms = [bytes(24), sym(name(f"module{m}.c"), 4, 0xFFF1, 0)]
    syms += [sym(0, 3, index, 0) for index in (text, data, bss)]
    syms += [sym(name(f"L{label}"), 0, text, 40 * label) for label in range(4)]
    first_global = len(syms)
    syms += [sym(name(f"function_{m}_{f}"), 0x12, text, 64 * f, 64) for f in range(4)]
    syms += [sym(name(f"v{m % 100000}_{v}"), 0x11, data if v % 2 == 0 else bss, 8 * v, 8) for v in range(4)]
    undefined = [sym(name(f"ext_{(m + u + 1) % 1000}"), 0x10, 0, 0) for u in range(4)]
    syms += undefined
    symtab_index = len(elf.sections) + 2  # after .rela.text
    rela = b"".join(struct.pack("<QQq", r * 24, ((first_global + 8 + r % 4) << 32) | 2, 0) for r in range(10))
    elf.add(".rela.text", 4, 0x40, rela, link=symtab_index, info=text, align=8, entsize=24)
    elf.add(".symtab", 2, 0, b"".join(syms), link=symtab_index + 1, info=first_global, align=8, entsize=24)
    elf.add(".strtab", 3, 0, strtab)
    return elf.bytes()


def elf_code_image(sections):
    """The ELF counterpart of code_object: the same bytes at the same byte
    addresses, one allocated section each."""
    elf = Elf(type_=2)
    for i in range(sections):
        data = bytes((i * 7 + j) & 0xFF for j in range(1024))
        elf.add(f"code{i}", 1, 6, data, addr=i * 1024)
    return elf.bytes()


# ---------------------------------------------------------------- list files

def list_lines(form, count):
    out = []
    if form == "torlex":
        out = ["TORASM listing heading"] * 4
        for i in range(4, count):
            a, k = i % 0xA000, i % 4
            if k == 0:
                out.append(f"{a:04X} {(0x2800 + i) & 0xFFFF:04X}        L{i}:  goto main")
            elif k == 1:
                out.append(f"{a:04X} 3001\t\tmovlw 0x{i % 256:02X}")
            elif k == 2:
                out.append("          COUNT   equ 0x20")
            else:
                out.append("         ; a comment line of the listing")
    elif form == "dremolt":
        for i in range(count):
            a, k, n = i % 0x10000, i % 4, i % 100000
            if k == 0:
                out.append(f"{a:04X}   {(0x2800 + i) & 0xFFFF:04X}           {n:05d} L{i}    goto    main")
            elif k == 1:
                out.append(f"{a:04X}   3001 0085      {n:05d}         movlw   1")
            elif k == 2:
                out.append(f"{a:04X}   1283               M         bsf     3,5")
            else:
                out.append(f"                      {n:05d} COUNT   equ     0x20   ")
    else:
        for i in range(count):
            a, k, n = i % 0x10000, i % 4, i % 10000
            if k == 0:
                out.append(f"  {n:<4d}{a:04X} 8E0C                 L{i}  LDA #1")
            elif k == 1:
                out.append(f"  {n:<4d}{a:04X} 8E 0C 97              STA $0C")
            elif k == 2:
                out.append(f"  {n:<4d}{a:04X} 0102030405060708     DB 1,2,3,4,5,6,7,8")
            else:
                out.append(f"  {n:<4d}                           ; comment")
    return "\n".join(out) + "\n"


# One line of awk per extractor: the same columns taken apart the same way
# on these list files, written as the same debug-data lines.
AWK = {
    "torlex": r'''NR>4{if(substr($0,1,1)~/[0-9]/){a=("0x" substr($0,1,4))*2;k=substr($0,6,4);sub(/\t\t/,"               ");s=substr($0,18);l=substr(s,1,1)~/[A-Za-z]/?s:"";sub(/:.*/,"",l);printf "%06X,%s,%s,%s\n",a,k,l,s}else if(substr($0,10,1)==";")print ",,," substr($0,10);else{s=substr($0,11);l=s;sub(/:.*/,"",l);print ",," l "," s}}''',
    "dremolt": r'''{s=substr($0,29);sub(/[ \t]+$/,"",s);if(substr($0,1,1)==" "){print ",,," s;next}a=sprintf("%08X","0x" substr($0,1,4));k=substr($0,8,15);sub(/ +$/,"",k);l="";if(substr($0,27,1)=="M"){t=s;sub(/^ +/,"",t);s=substr(s,1,length(s)-length(t)) "- " t}else{l=substr(s,1,1)~/[A-Za-z0-9]/?s:"";sub(/[ \t].*/,"",l)}print a "," k "," l "," s}''',
    "holvrank": r'''{s=substr($0,32);sub(/[ \t]+$/,"",s);a=substr($0,7,4);if(a~/ /){print ",,," s;next}k=substr($0,12,16);gsub(/ /,"",k);o="";for(i=1;i<=length(k);i+=2)o=o (i>1?" ":"") substr(k,i,2);l=substr($0,33,1)~/[A-Za-z0-9]/?substr($0,33):"";sub(/[ \t].*/,"",l);print a "," o "," l "," s}''',
}
PROGRAM = {"torlex": "TORLEX", "dremolt": "DREMOLT", "holvrank": "holvrank"}


# ---------------------------------------------------------------- checks

def ihex_bytes(path):
    """Address -> byte of every data record of an Intel-hex file."""
    image, base = {}, 0
    with open(path) as text:
        for line in text:
            line = line.strip()
            if not line.startswith(":"):
                continue
            record = bytes.fromhex(line[1:])
            count, address, kind = record[0], (record[1] << 8) | record[2], record[3]
            if sum(record) & 0xFF:
                sys.exit(f"bad checksum in {path}: {line}")
            if kind == 0:
                for i in range(count):
                    image[base + address + i] = record[4 + i]
            elif kind == 2:  # extended segment address
                base = ((record[4] << 8) | record[5]) << 4
            elif kind == 4:  # extended linear address
                base = ((record[4] << 8) | record[5]) << 16
    return image


def tobar_members(path):
    names = []
    with open(path, errors="replace") as text:
        for line in text:
            if line.startswith("Member: '"):
                names.append(line[len("Member: '"):].split("'", 1)[0])
    return names


def nm_members(path):
    with open(path, errors="replace") as text:
        return [line[:-2] for line in text if line.endswith(".o:\n")]


# ---------------------------------------------------------------- groups

def bench_library(bin_dir, work, runs, sizes):
    for count in sizes:
        here = os.path.join(work, f"lib{count}")
        os.makedirs(here)
        write(os.path.join(here, "app.lib"), coff_library(count))
        members = []
        for m in range(count):
            name = f"module{m}.o"
            write(os.path.join(here, name), elf_member(m))
            members.append(name)
        write(os.path.join(here, "members"), "\n".join(members) + "\n")
        subprocess.run(["ar", "rcs", "app.a", "@members"], cwd=here, check=True)
        for name in members:
            os.remove(os.path.join(here, name))
        ours = ([os.path.join(bin_dir, "tobar"), "/t", "app.lib"], os.path.join(here, "tobar.txt"))
        theirs = (["nm", "--target=elf64-x86-64", "app.a"], os.path.join(here, "nm.txt"))
        a, b = time_pair(ours, theirs, here, runs)
        listed, dumped = tobar_members(ours[1]), nm_members(theirs[1])
        if listed != dumped or len(listed) != count:
            sys.exit(f"tobar /t and nm disagree on the members of {count}: {len(listed)} and {len(dumped)}")
        report("tobar/t : nm", count, os.path.getsize(os.path.join(here, "app.lib")), a, b)
        shutil.rmtree(here)


def bench_hex(bin_dir, work, runs, sizes):
    for mib in sizes:
        here = os.path.join(work, f"hex{mib}")
        os.makedirs(here)
        sections = mib * 1024
        write(os.path.join(here, "app.out"), code_object(sections))
        write(os.path.join(here, "app.elf"), elf_code_image(sections))
        ours = ([os.path.join(bin_dir, "palude"), "/q", "app.out"], os.path.join(here, "palude.txt"))
        theirs = (["objcopy", "-O", "ihex", "app.elf", "app.ihex"], os.path.join(here, "objcopy.txt"))
        a, b = time_pair(ours, theirs, here, runs)
        mine, other = ihex_bytes(os.path.join(here, "app.hex")), ihex_bytes(os.path.join(here, "app.ihex"))
        if mine != other or len(mine) != sections * 1024:
            sys.exit(f"palude and objcopy wrote different bytes for {mib} MiB")
        report("palude : objcopy", f"{mib}MiB", os.path.getsize(os.path.join(here, "app.out")), a, b)
        shutil.rmtree(here)


def bench_lists(bin_dir, work, runs, sizes):
    for form in ("torlex", "dremolt", "holvrank"):
        for lines in sizes:
            here = os.path.join(work, f"{form}{lines}")
            os.makedirs(here)
            write(os.path.join(here, "app.LST"), list_lines(form, lines))
            ours = ([os.path.join(bin_dir, PROGRAM[form]), "app"], os.path.join(here, "program.txt"))
            theirs = (["awk", AWK[form], "app.LST"], os.path.join(here, "awk.SDI"))
            a, b = time_pair(ours, theirs, here, runs)
            with open(os.path.join(here, "app.SDI"), "rb") as mine, open(theirs[1], "rb") as other:
                if mine.read() != other.read():
                    sys.exit(f"{PROGRAM[form]} and awk wrote different debug data for {lines} lines")
            report(f"{PROGRAM[form]} : awk", lines, os.path.getsize(os.path.join(here, "app.LST")), a, b)
            shutil.rmtree(here)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--bin", help="directory of the built programs")
    parser.add_argument("--runs", type=int, default=5, help="counted runs of each side (default 5)")
    parser.add_argument("--only", default="library,hex,lists", help="groups to run")
    parser.add_argument("--quick", action="store_true", help="the smallest size of each group only")
    options = parser.parse_args()
    programs = ["tobar", "palude", "TORLEX", "DREMOLT", "holvrank"]
    bin_dir = os.path.abspath(options.bin) if options.bin else build("compare", programs)
    groups = options.only.split(",")
    work = tempfile.mkdtemp(prefix="compare_tools.")
    try:
        print(f"{os.cpu_count()} processors, load {os.getloadavg()[0]:.1f}; {options.runs} counted pairs each")
        print_heading()
        if "library" in groups:
            bench_library(bin_dir, work, options.runs, [5000] if options.quick else [5000, 10000, 20000])
        if "hex" in groups:
            bench_hex(bin_dir, work, options.runs, [1] if options.quick else [1, 2, 4])
        if "lists" in groups:
            bench_lists(bin_dir, work, options.runs, [1000000] if options.quick else [1000000, 2000000])
        print(f"load at the end {os.getloadavg()[0]:.1f}")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
