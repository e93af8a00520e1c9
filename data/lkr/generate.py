#!/usr/bin/env python3
"""Writes the generic linker scripts (<part>_g.lkr) of the example device
database into this directory: python3 generate.py

One memory layout per core family, scaled by the part's page and bank
counts as the database lists them. Edit the tables here and run it again
rather than editing the scripts by hand."""

import os

HERE = os.path.dirname(os.path.abspath(__file__))

# script name (lower case, without "_g.lkr"), database part name, family, pages, banks
PARTS = [
    ("xt1110", "XT1110", "VELMO", 1, 1),
    ("xt1220", "XT1220", "VELMO", 2, 2),
    ("xt1440", "XT1440", "VELMO", 4, 4),
    ("v14gen", "XT_V14GEN", "VELMO", 4, 4),
    ("xt2110", "XT2110", "QUISP", 1, 1),
    ("xt2440", "XT2440", "QUISP", 4, 4),
    ("xt2816", "XT2816", "QUISP", 8, 16),
    ("q16gen", "XT_Q16GEN", "QUISP", 8, 16),
    ("xt3110", "XT3110", "TARNO", 1, 1),
    ("xt3220", "XT3220", "TARNO", 2, 2),
    ("xt3440", "XT3440", "TARNO", 4, 4),
    ("xt3480", "XT3480", "TARNO", 4, 8),
    ("t12gen", "XT_T12GEN", "TARNO", 4, 8),
    ("xt4200", "XT4200", "BRANT", 1, 16),
    ("xt4420", "XT4420", "BRANT", 1, 16),
    ("b16gen", "XT_B16GEN", "BRANT", 1, 16),
    ("xt5220", "XT5220", "WELKO", 2, 2),
    ("xt5440", "XT5440", "WELKO", 4, 4),
    ("xt5880", "XT5880", "WELKO", 8, 8),
    ("xt5816", "XT5816", "WELKO", 8, 16),
    ("xt5f32", "XT5F32", "WELKO", 16, 32),
    ("w14gen", "XT_W14GEN", "WELKO", 16, 32),
]


def h(value):
    return "0x%X" % value


class Script:
    def __init__(self):
        self.lines = []

    def add(self, text=""):
        self.lines.append(text)

    def stmt(self, keyword, *attributes):
        self.lines.append(("%-11s" % keyword + " ".join(attributes)).rstrip())

    def mem(self, keyword, name, start, end, *flags):
        self.stmt(keyword, "NAME=%-10s" % name, "START=%-9s" % h(start), "END=%-9s" % h(end), *flags)

    def text(self):
        return "\n".join(self.lines) + "\n"


def header(script, database_name, family, pages, banks, words, options):
    script.add("// Generic linker script for the %s (%s core): %d program page%s, %d data bank%s."
               % (database_name, family, pages, "s" if pages > 1 else "", banks,
                  "s" if banks > 1 else ""))
    script.add("// Addresses count %s." % words)
    if options:
        script.add("// /u _DEBUG keeps the top of program memory and some data memory free for a")
        script.add("// debugger; /u _CRUNTIME declares the stack of the C runtime.")
    script.add()


def velmo(script, pages, banks, welko=False):
    page_size = 0x800
    script.mem("CODEPAGE", "vectors", 0x0, 0x4, "PROTECTED")
    for page in range(pages):
        start = max(page * page_size, 0x5)
        end = page * page_size + page_size - 1
        if page == pages - 1:
            script.add("#IFDEF _DEBUG")
            script.mem("CODEPAGE", "page%d" % page, start, end - 0x100)
            script.mem("CODEPAGE", "debug", end - 0xFF, end, "PROTECTED")
            script.add("#ELSE")
            script.mem("CODEPAGE", "page%d" % page, start, end)
            script.add("#FI")
        else:
            script.mem("CODEPAGE", "page%d" % page, start, end)
    config = 0x8000 if welko else 0x2000
    script.mem("CODEPAGE", ".idlocs", config, config + 3, "PROTECTED")
    script.mem("CODEPAGE", ".config", config + 7, config + (8 if welko else 7), "PROTECTED")
    script.add()
    if welko:
        script.mem("LINEARMEM", "linear0", 0x2000, 0x2000 + 0x50 * banks - 1, "PROTECTED")
    for bank in range(banks):
        base = bank * 0x80
        script.mem("DATABANK", "sfr%d" % bank, base, base + 0x1F, "PROTECTED")
    for bank in range(banks):
        base = bank * 0x80
        shadow = ["SHADOW=linear0:" + h(0x2000 + 0x50 * bank)] if welko else []
        if bank == 0:
            script.add("#IFDEF _DEBUG")
            script.mem("DATABANK", "gpr0", base + 0x20, base + 0x6F - 0x10, *shadow)
            script.mem("DATABANK", "dbgspr", base + 0x60, base + 0x6F, "PROTECTED")
            script.add("#ELSE")
            script.mem("DATABANK", "gpr0", base + 0x20, base + 0x6F, *shadow)
            script.add("#FI")
        else:
            script.mem("DATABANK", "gpr%d" % bank, base + 0x20, base + 0x6F, *shadow)
    for bank in range(banks):
        base = bank * 0x80
        script.mem("SHAREBANK", "gprnobnk", base + 0x70, base + 0x7F)
    script.add()
    script.stmt("SECTION", "NAME=STARTUP", "ROM=vectors")
    script.stmt("SECTION", "NAME=PROG", "ROM=page0")
    script.stmt("SECTION", "NAME=IDLOCS", "ROM=.idlocs")
    script.stmt("SECTION", "NAME=CONFIG", "ROM=.config")
    script.add()
    script.add("#IFDEF _CRUNTIME")
    script.stmt("STACK", "SIZE=0x20", "RAM=gpr%d" % (banks - 1))
    script.add("#FI")


def quisp(script, pages, banks):
    page_size = 0x2000
    top = min(pages * page_size, 0xFE00) - 1
    script.mem("CODEPAGE", "vectors", 0x0, 0x27, "PROTECTED")
    for page in range(pages):
        start = max(page * page_size, 0x28)
        end = min(page * page_size + page_size - 1, top)
        if page == pages - 1:
            script.add("#IFDEF _DEBUG")
            script.mem("CODEPAGE", "page%d" % page, start, end - 0x100)
            script.mem("CODEPAGE", "debug", end - 0xFF, end, "PROTECTED")
            script.add("#ELSE")
            script.mem("CODEPAGE", "page%d" % page, start, end)
            script.add("#FI")
        else:
            script.mem("CODEPAGE", "page%d" % page, start, end)
    script.mem("CODEPAGE", ".config", 0xFE00, 0xFE01, "PROTECTED")
    script.add()
    script.mem("DATABANK", "sfr", 0x0, 0x19, "PROTECTED")
    script.mem("SHAREBANK", "gprnobnk", 0x1A, 0x1F)
    for bank in range(banks):
        base = bank * 0x100
        script.mem("DATABANK", "gpr%d" % bank, base + 0x20, base + 0xFF)
    script.add()
    script.stmt("SECTION", "NAME=STARTUP", "ROM=vectors")
    script.stmt("SECTION", "NAME=PROG", "ROM=page0")
    script.stmt("SECTION", "NAME=CONFIG", "ROM=.config")
    script.add()
    script.add("#IFDEF _CRUNTIME")
    script.stmt("STACK", "SIZE=0x40", "RAM=gpr%d" % (banks - 1))
    script.add("#FI")


def tarno(script, pages, banks):
    page_size = 0x200
    for page in range(pages):
        start = page * page_size
        end = start + page_size - 1
        if page == pages - 1:
            # The reset vector is the last word of program memory.
            script.mem("CODEPAGE", "page%d" % page, start, end - 1)
            script.mem("CODEPAGE", "reset", end, end, "PROTECTED")
        else:
            script.mem("CODEPAGE", "page%d" % page, start, end)
    script.mem("CODEPAGE", ".config", 0xFFF, 0xFFF, "PROTECTED")
    script.add()
    if banks == 1:
        script.mem("DATABANK", "sfr0", 0x0, 0x6, "PROTECTED")
        script.mem("DATABANK", "gpr0", 0x7, 0x1F)
    else:
        for bank in range(banks):
            base = bank * 0x20
            script.mem("DATABANK", "sfr%d" % bank, base, base + 0x7, "PROTECTED")
            script.mem("SHAREBANK", "gprnobnk", base + 0x8, base + 0xF)
            script.mem("DATABANK", "gpr%d" % bank, base + 0x10, base + 0x1F)
    script.add()
    script.stmt("SECTION", "NAME=RESET", "ROM=reset")
    script.stmt("SECTION", "NAME=CONFIG", "ROM=.config")


def brant(script, pages, banks):
    top = 0x7FFF
    script.mem("CODEPAGE", "vectors", 0x0, 0x29, "PROTECTED")
    script.add("#IFDEF _DEBUG")
    script.mem("CODEPAGE", "page", 0x2A, top - 0x240)
    script.mem("CODEPAGE", "debug", top - 0x23F, top, "PROTECTED")
    script.add("#ELSE")
    script.mem("CODEPAGE", "page", 0x2A, top)
    script.add("#FI")
    script.mem("CODEPAGE", ".idlocs", 0x200000, 0x200007, "PROTECTED")
    script.mem("CODEPAGE", ".config", 0x300000, 0x30000D, "PROTECTED")
    script.mem("CODEPAGE", ".devid", 0x3FFFFE, 0x3FFFFF, "PROTECTED")
    script.mem("CODEPAGE", "eedata", 0xF00000, 0xF000FF, "PROTECTED")
    script.add()
    script.mem("ACCESSBANK", "accessram", 0x0, 0x5F)
    script.mem("DATABANK", "gpr0", 0x60, 0xFF)
    for bank in range(1, banks - 1):
        base = bank * 0x100
        if bank == banks - 2:
            script.add("#IFDEF _DEBUG")
            script.mem("DATABANK", "gpr%d" % bank, base, base + 0xF3)
            script.mem("DATABANK", "dbgspr", base + 0xF4, base + 0xFF, "PROTECTED")
            script.add("#ELSE")
            script.mem("DATABANK", "gpr%d" % bank, base, base + 0xFF)
            script.add("#FI")
        else:
            script.mem("DATABANK", "gpr%d" % bank, base, base + 0xFF)
    last = (banks - 1) * 0x100
    script.mem("DATABANK", "gpr%d" % (banks - 1), last, last + 0x5F)
    script.mem("ACCESSBANK", "accesssfr", last + 0x60, last + 0xFF, "PROTECTED")
    script.add()
    script.stmt("SECTION", "NAME=CONFIG", "ROM=.config")
    script.stmt("SECTION", "NAME=IDLOCS", "ROM=.idlocs")
    script.stmt("SECTION", "NAME=DEVICEIDS", "ROM=.devid")
    script.stmt("SECTION", "NAME=EEDATA", "ROM=eedata")
    script.add()
    script.add("#IFDEF _CRUNTIME")
    script.stmt("STACK", "SIZE=0x100", "RAM=gpr%d" % (banks - 3))
    script.add("#FI")


def generate(database_name, family, pages, banks):
    script = Script()
    words = {
        "VELMO": "14-bit words of program memory and bytes of data memory",
        "WELKO": "14-bit words of program memory and bytes of data memory",
        "TARNO": "12-bit words of program memory and bytes of data memory",
        "QUISP": "16-bit words of program memory and bytes of data memory",
        "BRANT": "bytes of program memory and of data memory",
    }[family]
    header(script, database_name, family, pages, banks, words, family != "TARNO")
    if family in ("VELMO", "WELKO"):
        velmo(script, pages, banks, welko=(family == "WELKO"))
    elif family == "QUISP":
        quisp(script, pages, banks)
    elif family == "TARNO":
        tarno(script, pages, banks)
    else:
        brant(script, pages, banks)
    return script.text()


def statements(text, defined):
    """The statements a script hands on with the given symbols defined
    (flat #IFDEF/#ELSE/#FI blocks only, as these scripts use them)."""
    taking = [True]
    for line in text.splitlines():
        line = line.split("//")[0].strip()
        if not line:
            continue
        words = line.split()
        if words[0] == "#IFDEF":
            taking.append(words[1] in defined)
        elif words[0] == "#ELSE":
            taking[-1] = not taking[-1]
        elif words[0] == "#FI":
            taking.pop()
        elif all(taking):
            yield words[0], words[1:]


def check(name, text):
    """The refusals of the linker, checked before a script is written."""
    for defined in ([], ["_DEBUG"], ["_DEBUG", "_CRUNTIME"], ["_CRUNTIME"]):
        pages, data, shares, linear, names = [], [], {}, [], set()

        def fail(message):
            raise SystemExit("%s_g.lkr with %s: %s" % (name, defined, message))

        for keyword, words in statements(text, defined):
            attributes = dict(w.split("=", 1) for w in words if "=" in w)
            if keyword == "LINEARMEM":
                linear.append((int(attributes["START"], 16), int(attributes["END"], 16), []))
                continue
            if keyword in ("CODEPAGE", "DATABANK", "SHAREBANK", "ACCESSBANK"):
                memory = (attributes["NAME"], int(attributes["START"], 16), int(attributes["END"], 16))
                if memory[1] > memory[2]:
                    fail("start above end in " + memory[0])
                if memory[0] in names and not (keyword == "SHAREBANK" and memory[0] in shares):
                    fail("duplicate " + memory[0])
                names.add(memory[0])
                space = pages if keyword == "CODEPAGE" else data
                for other in space:
                    if max(memory[1], other[1]) <= min(memory[2], other[2]):
                        fail(memory[0] + " overlaps " + other[0])
                space.append(memory)
                if keyword == "SHAREBANK":
                    length = memory[2] - memory[1]
                    if shares.setdefault(memory[0], length) != length:
                        fail("share bank lengths differ")
                shadow = attributes.get("SHADOW", "")
                if shadow.startswith("linear0:"):
                    if not linear:
                        fail("SHADOW before LINEARMEM")
                    linear[0][2].append((int(shadow[8:], 16), memory[2] - memory[1] + 1))
            elif keyword == "SECTION":
                if attributes.get("ROM") not in [p[0] for p in pages] + [None]:
                    fail("SECTION before its CODEPAGE")
            elif keyword == "STACK":
                if attributes.get("RAM") not in [d[0] for d in data]:
                    fail("STACK before its bank")
        for start, end, windows in linear:
            address = start
            for offset, length in windows:
                if offset < address or offset + length - 1 > end:
                    fail("a bank window lies outside linear0 or before the previous one")
                address = offset + length


def main():
    for name, database_name, family, pages, banks in PARTS:
        text = generate(database_name, family, pages, banks)
        check(name, text)
        with open(os.path.join(HERE, name + "_g.lkr"), "w", newline="\n") as out:
            out.write(text)


if __name__ == "__main__":
    main()
