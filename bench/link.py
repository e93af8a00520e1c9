#!/usr/bin/env python3
"""Times the linker proper, `_varnel`, on projects of N objects (N = 250,
500, 1,000, 2,000) linked against a library of 5N members of which a fifth
are pulled in, and in the same run `ld.lld` on ELF objects and an archive
with the same counts of sections, symbols and relocations.

Every object i (BRANT core, /p XT4200, with a script of one large code page
and many data banks, written here) holds eight sections: five code sections
of 48 bytes, one initialised and two uninitialised data sections of two
bytes. It has 39 symbols (40 table entries with the .file aux entry): ten
functions, four labels, three variables and 21 undefined externals (the
library function lib<5i>, twelve functions and eight variables of the
following objects). Each code section has 20 relocations (six calls of two
relocations each, two gotos to labels, two address loads of a variable as
low and high byte), so 100 relocations an object. Library member k defines
lib<k> and a variable; it calls a function of object k/5 and loads its
variable (four relocations). Member 5i is the one object i pulls in.

The ELF side has the same sections (.text.0-4, .data, two .bss), the same
symbols and one relocation for each of ours, of the same target.

For each size it prints the medians of the runs, ours and theirs taking
turns run by run (processor time of the child, user + system; wall time;
peak resident size), the growth of the time against the previous size
(doubling N: at most 2.2), peak memory against the total input size (at
most 3), and ld.lld's figures with the ratio ours / theirs.

  bench/link.py [--bin DIR] [--runs N] [--sizes 250,500,...] [--map]

--map adds the map file to both links (/m, -Map). Without --bin the
programs are built optimised, without sanitizers, in build-bench-link.
"""
import argparse
import os
import shutil
import struct
import subprocess
import sys
import tempfile

from benchlib import alternating_medians, build, write
from compare_tools import Elf

XT4200_OPTIONAL_HEADER = (0x5678, 0, 0x4200, 8, 8)
CODE, IDATA, UDATA = 0x20, 0x40, 0x80
EXTERNAL, LABEL, FILE_CLASS, FUNCTION_TYPE = 2, 6, 103, 0x40
RELOC_CALL, RELOC_GOTO, RELOC_HIGH, RELOC_LOW, RELOC_CALL2 = 1, 2, 3, 4, 14
CALL, GOTO, WORD2, MOVLW, RETURN, NOP = 0xEC00, 0xEF00, 0xF000, 0x0E00, 0x0012, 0x0000
CODE_SECTIONS, CODE_BYTES, DATA_BYTES = 5, 48, 2
# Numbers in names have five digits, so that every size has the same share
# of names long enough for the string table.
BANKS = 0xEF  # data banks 0x100 .. 0xEFFF, 256 bytes each

SCRIPT = ("CODEPAGE   NAME=vectors  START=0x0     END=0x29     PROTECTED\n"
          "CODEPAGE   NAME=page     START=0x2A    END=0x1FFFFF\n"
          "ACCESSBANK NAME=accessram START=0x0    END=0x5F\n"
          "DATABANK   NAME=gpr0     START=0x60    END=0xFF\n" +
          "".join(f"DATABANK   NAME=gpr{b} START={hex(b << 8)} END={hex((b << 8) | 0xFF)}\n"
                  for b in range(1, BANKS + 1)))


# ---------------------------------------------------------------- one module, both forms

class Module:
    """Sections, symbols and relocations of one module, written as our COFF
    object or as an ELF object. Symbols: (name, section number or 0 for
    undefined or -2 for .file, value, kind) with kind one of "file",
    "function", "label", "data", "undefined". Relocations per section:
    (byte offset, symbol name, our type)."""

    def __init__(self, source):
        self.source = source
        self.sections = []  # (name, kind, data bytes or None, size)
        self.symbols = [(source, -2, 0, "file")]
        self.relocs = {}    # section number -> [(offset, symbol, type)]

    def section(self, name, kind, data, size):
        self.sections.append((name, kind, data, size))
        return len(self.sections)

    def symbol(self, name, number, value, kind):
        self.symbols.append((name, number, value, kind))

    def coff(self):
        strings, offsets = bytearray(), {}

        def name_field(name):
            if len(name) <= 8:
                return name.encode().ljust(8, b"\0")
            if name not in offsets:
                offsets[name] = 4 + len(strings)
                strings.extend(name.encode() + b"\0")
            return struct.pack("<II", 0, offsets[name])

        entries, index = [], {}
        for name, number, value, kind in self.symbols:
            if kind == "file":
                entries.append(name_field(".file") + struct.pack("<IhIbB", 0, -2, 0, FILE_CLASS, 1))
                if name not in offsets:  # the aux entry names the source through the string table
                    offsets[name] = 4 + len(strings)
                    strings.extend(name.encode() + b"\0")
                entries.append(struct.pack("<II12x", offsets[name], 0))
                continue
            index[name] = len(entries)
            type_ = FUNCTION_TYPE if kind == "function" else 0
            sclass = LABEL if kind == "label" else EXTERNAL
            entries.append(name_field(name) + struct.pack("<IhIbB", value, number, type_, sclass, 0))
        headers_end = 20 + 18 + 40 * len(self.sections)
        raw = [data for (_, _, data, _) in self.sections]
        position = headers_end + sum(len(d) for d in raw if d is not None)
        headers, reloc_blocks = [], []
        data_position = headers_end
        for number, (name, kind, data, size) in enumerate(self.sections, 1):
            relocs = self.relocs.get(number, [])
            block = b"".join(struct.pack("<IIhH", offset, index[symbol], 0, type_)
                             for offset, symbol, type_ in relocs)
            flags = {"code": CODE, "idata": IDATA, "udata": UDATA}[kind]
            headers.append(name_field(name) + struct.pack(
                "<IIIIIIHHI", 0, 0, size, data_position if data else 0, position if relocs else 0, 0,
                len(relocs), 0, flags))
            if data:
                data_position += len(data)
            position += len(block)
            reloc_blocks.append(block)
        file_header = struct.pack("<HHIIIHH", 0x1240, len(self.sections), 1700000000, position,
                                  len(entries), 18, 0)
        return b"".join([file_header, struct.pack("<HIIII", *XT4200_OPTIONAL_HEADER)] + headers +
                        [d for d in raw if d] + reloc_blocks + entries +
                        [struct.pack("<I", 4 + len(strings)), bytes(strings)])

    def elf(self):
        elf = Elf()
        numbers = {}
        for number, (name, kind, data, size) in enumerate(self.sections, 1):
            if kind == "udata":
                numbers[number] = elf.add(name, 8, 3, b"", align=2, size=size)
            else:
                flags = 6 if kind == "code" else 3
                numbers[number] = elf.add(name, 1, flags, bytes(4 * len(self.relocs.get(number, [])) + 4)
                                          if kind == "code" else data, align=2)
        strtab = bytearray(b"\0")

        def sym(name, info, shndx, value):
            offset = len(strtab)
            strtab.extend(name.encode() + b"\0")
            return struct.pack("<IBBHQQ", offset, info, 0, shndx, value, 0)

        locals_ = [s for s in self.symbols if s[3] in ("file", "label")]
        globals_ = [s for s in self.symbols if s[3] not in ("file", "label")]
        table, index = [bytes(24)], {}
        for name, number, value, kind in locals_ + globals_:
            index[name] = len(table)
            if kind == "file":
                table.append(sym(name, 4, 0xFFF1, 0))
            elif kind == "undefined":
                table.append(sym(name, 0x10, 0, 0))
            else:
                binding = 0 if kind == "label" else 0x10
                type_ = 2 if kind == "function" else (1 if kind == "data" else 0)
                table.append(sym(name, binding | type_, numbers[number], value))
        relocated = [number for number in sorted(self.relocs) if self.relocs[number]]
        symtab = len(elf.sections) + len(relocated) + 1
        for number in relocated:
            kinds = {s[0]: s[3] for s in self.symbols}
            rela = b""
            for r, (_, symbol, type_) in enumerate(self.relocs[number]):
                elf_type = 10 if type_ in (RELOC_LOW, RELOC_HIGH) else (
                    2 if kinds[symbol] == "label" else 4)
                addend = 0 if elf_type == 10 else -4
                rela += struct.pack("<QQq", 4 * r, (index[symbol] << 32) | elf_type, addend)
            elf.add(".rela" + self.sections[number - 1][0], 4, 0x40, rela, link=symtab,
                    info=numbers[number], align=8, entsize=24)
        elf.add(".symtab", 2, 0, b"".join(table), link=symtab + 1, info=1 + len(locals_), align=8,
                entsize=24)
        elf.add(".strtab", 3, 0, bytes(strtab))
        return elf.bytes()


def words(values, size):
    code = b"".join(struct.pack("<H", v) for v in values)
    return code + bytes(size - len(code))


def function_name(i, k, j):
    return f"f{i:05d}_{k}_{j}"


def library_function(k):
    return f"lib{k:05d}"


def object_module(i, count):
    """Object i of `count`: see the module comment."""
    m = Module(f"m{i:05d}.asm")
    for k in range(CODE_SECTIONS):
        m.section(f"c{i:05d}_{k}", "code", None, CODE_BYTES)
    data = m.section(f"d{i:05d}", "idata", bytes([i & 0xFF, 0x5A]), DATA_BYTES)
    m.section(f"u{i:05d}_0", "udata", None, DATA_BYTES)
    m.section(f"u{i:05d}_1", "udata", None, DATA_BYTES)
    own = [function_name(i, k, j) for k in range(CODE_SECTIONS) for j in range(2)]
    for k in range(CODE_SECTIONS):
        for j in range(2):
            m.symbol(function_name(i, k, j), k + 1, 24 * j, "function")
    labels = [f"L{k}" for k in range(4)]
    for k, label in enumerate(labels):
        m.symbol(label, k + 1, 40, "label")
    variables = [f"d{i:05d}v", f"u{i:05d}v0", f"u{i:05d}v1"]
    for number, name in enumerate(variables):
        m.symbol(name, data + number, 0, "data")
    other = [(i + 1 + n) % count for n in range(12)]
    extern_functions = [function_name(o, n % CODE_SECTIONS, (n // CODE_SECTIONS) % 2) for n, o in enumerate(other)]
    extern_data = [(f"d{o:05d}v", f"u{o:05d}v0", f"u{o:05d}v1")[n % 3] for n, o in enumerate((i + 1 + n) % count
                                                                               for n in range(8))]
    undefined = [library_function(5 * i)] + extern_functions + extern_data
    for name in dict.fromkeys(undefined):  # tiny projects repeat names
        if name not in own and name not in variables:
            m.symbol(name, 0, 0, "undefined")
    callees = [library_function(5 * i)] + extern_functions + own
    loads = variables + extern_data
    for k in range(CODE_SECTIONS):
        code, relocs = [], []
        for s in range(6):
            target = callees[(6 * k + s) % len(callees)]
            relocs += [(2 * len(code), target, RELOC_CALL), (2 * len(code) + 2, target, RELOC_CALL2)]
            code += [CALL, WORD2]
        for g in range(2):
            target = labels[(k + g) % 4]
            relocs += [(2 * len(code), target, RELOC_GOTO), (2 * len(code) + 2, target, RELOC_CALL2)]
            code += [GOTO, WORD2]
        for p in range(2):
            target = loads[(2 * k + p) % len(loads)]
            relocs += [(2 * len(code), target, RELOC_LOW), (2 * len(code) + 2, target, RELOC_HIGH)]
            code += [MOVLW, MOVLW]
        code.append(RETURN)
        m.sections[k] = (m.sections[k][0], "code", words(code, CODE_BYTES), CODE_BYTES)
        m.relocs[k + 1] = relocs
    return m


def member_module(k, count):
    """Library member k: lib<k> calls a function of object k/5 and loads
    its own variable."""
    m = Module(f"lib{k:05d}.asm")
    callee, variable = function_name((k // 5) % count, 0, 0), f"lv{k:05d}"
    m.section(f"l{k:05d}", "code", words([CALL, WORD2, MOVLW, MOVLW, RETURN, NOP], 12), 12)
    m.section(f"lu{k:05d}", "udata", None, DATA_BYTES)
    m.symbol(library_function(k), 1, 0, "function")
    m.symbol(variable, 2, 0, "data")
    m.symbol(callee, 0, 0, "undefined")
    m.relocs[1] = [(0, callee, RELOC_CALL), (2, callee, RELOC_CALL2), (4, variable, RELOC_LOW),
                   (6, variable, RELOC_HIGH)]
    return m


# ---------------------------------------------------------------- one size

def make_project(here, bin_dir, count):
    """Writes the objects, the library and the archive; returns the object
    names and the total input sizes (ours, theirs) in bytes."""
    objects = [f"m{i:05d}.o" for i in range(count)]
    members = [f"lib{k:05d}.o" for k in range(5 * count)]
    ours = theirs = 0
    for i, name in enumerate(objects):
        module = object_module(i, count)
        image, elf = module.coff(), module.elf()
        write(os.path.join(here, name), image)
        write(os.path.join(here, f"m{i:05d}.elf.o"), elf)
        ours, theirs = ours + len(image), theirs + len(elf)
    for k, name in enumerate(members):
        module = member_module(k, count)
        write(os.path.join(here, name), module.coff())
        write(os.path.join(here, f"lib{k:05d}.elf.o"), module.elf())
    subprocess.run([os.path.join(bin_dir, "tobar"), "/q", "/c", "bench.lib"] + members, cwd=here, check=True)
    write(os.path.join(here, "members"), "\n".join(f"lib{k:05d}.elf.o" for k in range(5 * count)) + "\n")
    subprocess.run(["ar", "rcs", "bench.a", "@members"], cwd=here, check=True)
    write(os.path.join(here, "objects"), "\n".join(f"m{i:05d}.elf.o" for i in range(count)) + "\n")
    write(os.path.join(here, "link.lkr"), SCRIPT)
    for k in range(5 * count):
        os.remove(os.path.join(here, f"lib{k:05d}.o"))
        os.remove(os.path.join(here, f"lib{k:05d}.elf.o"))
    ours += os.path.getsize(os.path.join(here, "bench.lib"))
    theirs += os.path.getsize(os.path.join(here, "bench.a"))
    return objects, ours, theirs


def bench_size(bin_dir, work, count, runs, with_map):
    here = os.path.join(work, f"link{count}")
    os.makedirs(here)
    objects, ours_in, theirs_in = make_project(here, bin_dir, count)
    ours = [os.path.join(bin_dir, "_varnel"), "/q", "/p", "XT4200", "link.lkr"] + objects + \
        ["/l", ".", "bench.lib", "/o", "app.out"] + (["/m", "app.map"] if with_map else [])
    theirs = ["ld.lld", "-static", "-e", function_name(0, 0, 0), "-o", "app.elf", "@objects", "bench.a"] + \
        (["-Map", "app.elf.map"] if with_map else [])
    ours_figures, theirs_figures = alternating_medians(
        [(ours, os.path.join(here, "ours.txt")), (theirs, os.path.join(here, "theirs.txt"))], here, runs)
    check_output(here, count)
    shutil.rmtree(here)
    return ours_in, theirs_in, ours_figures, theirs_figures


def check_output(here, count):
    """The output holds every object section and exactly the N pulled
    members' code sections (lib<5i> for object i)."""
    with open(os.path.join(here, "app.out"), "rb") as image:
        data = image.read()
    sections = struct.unpack_from("<H", data, 2)[0]
    names = set()
    for s in range(sections):
        field = data[38 + 40 * s: 46 + 40 * s]
        if field[:4] != b"\0\0\0\0":
            names.add(field.rstrip(b"\0").decode())
    members = {name for name in names if name.startswith("l") and name[1:].isdigit()}
    expected = {f"l{5 * i:05d}" for i in range(count)}
    codes = {f"c{i:05d}_{k}" for i in range(count) for k in range(CODE_SECTIONS)}
    if members != expected or not codes <= names:
        sys.exit(f"{count} objects: the output holds {len(members)} members' code sections "
                 f"(expected {len(expected)}) and {len(codes & names)} of {len(codes)} object code sections")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--bin", help="directory of the built programs")
    parser.add_argument("--runs", type=int, default=5, help="counted runs of each command (default 5)")
    parser.add_argument("--sizes", default="250,500,1000,2000", help="object counts")
    parser.add_argument("--map", action="store_true", help="write the map file too")
    options = parser.parse_args()
    bin_dir = os.path.abspath(options.bin) if options.bin else build("link", ["_varnel", "tobar", "device_database"])
    sizes = [int(size) for size in options.sizes.split(",")]
    work = tempfile.mkdtemp(prefix="link_bench.")
    try:
        print(f"{os.cpu_count()} processors, load {os.getloadavg()[0]:.1f}; medians of {options.runs} runs; "
              "seconds of processor time (wall in brackets), peak resident MiB")
        print(f"{'objects':>7} {'members':>7} {'in MiB':>7} {'_varnel':>16} {'growth':>6} {'peak':>6} "
              f"{'peak/in':>7}   {'in MiB':>7} {'ld.lld':>16} {'peak':>6} {'ratio':>6}")
        previous = None
        for count in sizes:
            ours_in, theirs_in, ours, theirs = bench_size(bin_dir, work, count, options.runs, options.map)
            growth = f"{ours[0] / previous:6.2f}" if previous else f"{'':>6}"
            ratio = ours[0] / theirs[0] if theirs[0] > 0 else float("nan")
            print(f"{count:>7} {5 * count:>7} {ours_in / 1048576:7.2f} {ours[0]:7.3f} ({ours[1]:6.3f}) {growth} "
                  f"{ours[2] / 1024:6.1f} {ours[2] * 1024 / ours_in:7.2f}   {theirs_in / 1048576:7.2f} "
                  f"{theirs[0]:7.3f} ({theirs[1]:6.3f}) {theirs[2] / 1024:6.1f} {ratio:6.1f}", flush=True)
            previous = ours[0]
        print(f"load at the end {os.getloadavg()[0]:.1f}")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
