#!/usr/bin/env python3
"""Writes the constant tables of the library's table-driven code pages.

Every table is derived from python3's standard codecs, so the mappings are
those of the published vendor and ISO tables:

  library/codepage_tables.h         declarations (internal to the library)
  library/codepage_tables_sb.cpp    the single-byte pages
  library/codepage_tables_w31j.cpp  the Windows-31J word stream

The output is committed; the build never runs this script. Run it from
anywhere:  python3 tools/gen_codepages.py [--check] [--out DIR]
With --check nothing is written; the exit status tells whether the committed
files are up to date.
"""

import argparse
import os
import sys

# ---------------------------------------------------------------------------
# Single-byte pages.

# (class, codec, first table byte, last table byte). The family decides which
# bytes convert to the code point of the same value: 0x00-0xA0 for the
# ISO-8859 parts, 0x00-0x7F for the Windows and KOI8 pages, 0x00-0x7F and
# 0xA0-0xFF for Windows-1252.
ISO_FAMILY = [
    ("iso8859_2", "iso8859_2"),
    ("iso8859_3", "iso8859_3"),
    ("iso8859_4", "iso8859_4"),
    ("iso8859_5", "iso8859_5"),
    ("iso8859_6", "iso8859_6"),
    ("iso8859_7", "iso8859_7"),
    ("iso8859_8", "iso8859_8"),
    ("iso8859_10", "iso8859_10"),
    # ISO/IEC 8859-11 proper: 0xA0 is the no-break space, which tis_620 lacks.
    ("iso8859_11", "iso8859_11"),
    ("iso8859_13", "iso8859_13"),
    ("iso8859_14", "iso8859_14"),
    ("iso8859_15", "iso8859_15"),
    ("iso8859_16", "iso8859_16"),
]
WINDOWS_FAMILY = [
    ("windows1250", "cp1250"),
    ("windows1251", "cp1251"),
    ("windows1253", "cp1253"),
    ("windows1254", "cp1254"),
    ("windows1255", "cp1255"),
    ("windows1256", "cp1256"),
    ("windows1257", "cp1257"),
    ("windows1258", "cp1258"),
    ("koi8r", "koi8_r"),
    ("koi8u", "koi8_u"),
]

# ISO-8859-9 differs from ISO-8859-1 in these bytes only and needs no table.
ISO8859_9_EXCEPTIONS = {0xD0: 0x011E, 0xDD: 0x0130, 0xDE: 0x015E,
                        0xF0: 0x011F, 0xFD: 0x0131, 0xFE: 0x015F}


def decode_byte(codec, b):
    """The code point of byte b, or None when the byte has no character."""
    try:
        s = bytes([b]).decode(codec)
    except UnicodeDecodeError:
        return None
    if len(s) != 1:
        raise SystemExit("%s: byte %02X decodes to %d characters" % (codec, b, len(s)))
    return ord(s)


def sb_table(codec, direct, first, last):
    """The code points of bytes first..last (0 for none), after checking that
    every byte in `direct` converts to itself."""
    for b in direct:
        if decode_byte(codec, b) != b:
            raise SystemExit("%s: byte %02X does not convert to itself" % (codec, b))
    data = []
    for b in range(first, last + 1):
        cp = decode_byte(codec, b)
        if cp is not None and not 1 <= cp <= 0xFFFF:
            raise SystemExit("%s: byte %02X gives U+%X, outside the table's range" % (codec, b, cp))
        data.append(cp or 0)
    defined = [cp for cp in data if cp]
    if len(set(defined)) != len(defined):
        raise SystemExit("%s: a code point occurs twice" % codec)
    if set(defined) & set(direct):
        raise SystemExit("%s: a table byte reaches a directly converted code point" % codec)
    return data


def check_iso8859_9():
    for b in range(256):
        want = ISO8859_9_EXCEPTIONS.get(b, b)
        if decode_byte("iso8859_9", b) != want:
            raise SystemExit("iso8859_9: byte %02X differs from the rule" % b)


def single_byte_tables():
    """[(class, codec, first byte, data)] in output order."""
    tables = []
    for cls, codec in ISO_FAMILY:
        tables.append((cls, codec, 0xA1, sb_table(codec, range(0x00, 0xA1), 0xA1, 0xFF)))
    for cls, codec in WINDOWS_FAMILY:
        tables.append((cls, codec, 0x80, sb_table(codec, range(0x00, 0x80), 0x80, 0xFF)))
    direct = list(range(0x00, 0x80)) + list(range(0xA0, 0x100))
    tables.append(("windows1252", "cp1252", 0x80, sb_table("cp1252", direct, 0x80, 0x9F)))
    check_iso8859_9()
    return tables


# ---------------------------------------------------------------------------
# Windows-31J.

START_CODE = 0x8140
GAP = 0x0000        # 0x0000 d: the running code grows by d; 0x0000 0x0000 ends
CHECKPOINT = 0xFFFE  # 0xFFFE c: c must equal the running code
RUN = 0xFFFF        # 0xFFFF s n: n pairs (code+i, s+i)
MIN_RUN = 4

# A checkpoint follows the first gap at least CHECK_AFTER words past the
# previous one (or the start), and is forced before any token that would end
# more than CHECK_SPAN words past it; a last one precedes the end mark.
CHECK_AFTER = 240
CHECK_SPAN = 353

# What the stream must come to; a change in python's cp932 shows up here.
W31J_FIGURES = {
    "pairs": 7724, "literals": 7298, "runs": 24, "run pairs": 426, "gaps": 101,
    "checkpoints": 27, "words": 7628, "first checkpoint word": 257,
    "first checkpoint code": 0x8740, "last checkpoint code": 0xFC4C,
    "min checkpoint distance": 141, "max checkpoint distance": 353,
}


def w31j_pairs():
    """Double-byte mappings of cp932 outside the user-defined area (leads
    0xF0-0xF9) and without private-use results, in code order."""
    pairs = []
    for lead in list(range(0x81, 0xA0)) + list(range(0xE0, 0xFD)):
        if 0xF0 <= lead <= 0xF9:
            continue
        for trail in range(0x40, 0xFD):
            try:
                s = bytes([lead, trail]).decode("cp932")
            except UnicodeDecodeError:
                continue
            if len(s) != 1:
                continue
            cp = ord(s)
            if 0xE000 <= cp <= 0xF8FF:
                continue
            if cp in (0x0000, CHECKPOINT, RUN) or cp > 0xFFFF:
                raise SystemExit("cp932: %04X gives U+%X, which the stream cannot hold" % (lead * 256 + trail, cp))
            pairs.append((lead * 256 + trail, cp))
    return pairs


def w31j_tokens(pairs):
    """Literals, runs and gaps, without checkpoints: [(kind, words...)]."""
    tokens = []
    code = START_CODE
    i = 0
    while i < len(pairs):
        key, cp = pairs[i]
        if key != code:
            tokens.append(("gap", [GAP, key - code]))
            code = key
        j = i
        while j + 1 < len(pairs) and pairs[j + 1][0] == pairs[j][0] + 1 and pairs[j + 1][1] == pairs[j][1] + 1:
            j += 1
        n = j - i + 1
        if n >= MIN_RUN:
            tokens.append(("run", [RUN, cp, n]))
            code += n
            i = j + 1
        else:
            tokens.append(("literal", [cp]))
            code += 1
            i += 1
    return tokens


def w31j_stream(tokens):
    """The word stream with checkpoints and the end mark, and the word
    positions of the checkpoints."""
    words = []
    checkpoints = []
    code = START_CODE
    last = 0

    def checkpoint():
        nonlocal last
        checkpoints.append(len(words))
        last = len(words)
        words.extend([CHECKPOINT, code])

    for kind, tok in tokens:
        if len(words) + len(tok) - last > CHECK_SPAN:
            checkpoint()
        words.extend(tok)
        advance = {"gap": lambda: tok[1], "run": lambda: tok[2], "literal": lambda: 1}[kind]()
        code = (code + advance) & 0xFFFF
        if kind == "gap" and len(words) - last >= CHECK_AFTER:
            checkpoint()
    checkpoint()
    words.extend([GAP, 0x0000])
    return words, checkpoints


def w31j_expand(words):
    """Reads the stream back as the library does: (pairs, figures)."""
    pairs = []
    fig = {"literals": 0, "runs": 0, "run pairs": 0, "gaps": 0, "checkpoints": 0}
    code = START_CODE
    at = 0
    first_cp = None
    last_cp_code = None
    while True:
        w = words[at]
        if w == GAP:
            d = words[at + 1]
            at += 2
            if d == 0:
                break
            fig["gaps"] += 1
            code = (code + d) & 0xFFFF
        elif w == CHECKPOINT:
            if words[at + 1] != code:
                raise SystemExit("checkpoint at word %d holds %d, running code %d" % (at, words[at + 1], code))
            if first_cp is None:
                first_cp = (at, code)
            last_cp_code = code
            fig["checkpoints"] += 1
            at += 2
        elif w == RUN:
            s, n = words[at + 1], words[at + 2]
            pairs.extend((code + i, s + i) for i in range(n))
            fig["runs"] += 1
            fig["run pairs"] += n
            code = (code + n) & 0xFFFF
            at += 3
        else:
            pairs.append((code, w))
            fig["literals"] += 1
            code = (code + 1) & 0xFFFF
            at += 1
    if at != len(words):
        raise SystemExit("words after the end mark")
    fig["pairs"] = len(pairs)
    fig["words"] = len(words)
    fig["first checkpoint word"], fig["first checkpoint code"] = first_cp
    fig["last checkpoint code"] = last_cp_code
    return pairs, fig


def windows31j():
    pairs = w31j_pairs()
    words, checkpoints = w31j_stream(w31j_tokens(pairs))
    back, fig = w31j_expand(words)
    if back != pairs:
        raise SystemExit("the stream does not give back the pairs")
    distances = [b - a for a, b in zip(checkpoints, checkpoints[1:])]
    fig["min checkpoint distance"] = min(distances)
    fig["max checkpoint distance"] = max(distances)
    first_run_after = words[checkpoints[0] + 2]
    if fig != W31J_FIGURES or first_run_after != RUN:
        raise SystemExit("stream figures changed:\n  got  %s\n  want %s" % (fig, W31J_FIGURES))
    return words, fig


# ---------------------------------------------------------------------------
# Output.

HEADER_NOTE = "// Generated by tools/gen_codepages.py from python3's codecs; do not edit.\n"


def array_lines(values, per_line):
    lines = []
    for i in range(0, len(values), per_line):
        lines.append("    " + " ".join("0x%04X," % v for v in values[i:i + per_line]))
    return "\n".join(lines)


def write_header(sb):
    out = [HEADER_NOTE,
           "// The constant tables of the table-driven code pages; internal to the library.\n",
           "#pragma once\n\n#include <cstddef>\n#include <cstdint>\n#include <span>\n\n",
           "namespace velmora::codepage::detail {\n\n",
           "// Single-byte pages: the code point of each table byte from the first table\n",
           "// byte on, in byte order; 0 marks a byte without a character.\n"]
    for cls, codec, first, data in sb:
        out.append("extern const std::uint16_t %s_data[%d];  // from byte 0x%02X\n" % (cls, len(data), first))
    out.append("\n// Windows-31J: the forward table as a word stream read from the running\n"
               "// code 0x8140. 0x0000 d: skip d codes (d = 0 ends the stream); 0xFFFE c:\n"
               "// checkpoint, c equals the running code; 0xFFFF s n: n codes map to s,\n"
               "// s + 1, ...; any other word: one code maps to it.\n")
    out.append("inline constexpr std::size_t windows31j_words = %d;\n" % W31J_FIGURES["words"])
    out.append("extern const std::uint16_t windows31j_data[windows31j_words];\n")
    out.append("// The stream that the build reads: windows31j_data, unless a test puts\n"
               "// another in its place before the first double-byte conversion.\n"
               "extern std::span<const std::uint16_t> windows31j_stream;\n\n")
    out.append("}  // namespace velmora::codepage::detail\n")
    return "".join(out)


def write_sb(sb):
    out = [HEADER_NOTE, "#include \"codepage_tables.h\"\n\n", "namespace velmora::codepage::detail {\n"]
    for cls, codec, first, data in sb:
        out.append("\n// %s, bytes 0x%02X-0x%02X\n" % (codec, first, first + len(data) - 1))
        out.append("const std::uint16_t %s_data[%d] = {\n%s\n};\n" % (cls, len(data), array_lines(data, 8)))
    out.append("\n}  // namespace velmora::codepage::detail\n")
    return "".join(out)


def write_w31j(words, fig):
    out = [HEADER_NOTE, "#include \"codepage_tables.h\"\n\n", "namespace velmora::codepage::detail {\n\n",
           "// cp932 without the user-defined area and private-use results: %d pairs\n"
           "// as %d literals, %d runs, %d gaps and %d checkpoints.\n" % (
               fig["pairs"], fig["literals"], fig["runs"], fig["gaps"], fig["checkpoints"]),
           "const std::uint16_t windows31j_data[windows31j_words] = {\n%s\n};\n" % array_lines(words, 12),
           "\n}  // namespace velmora::codepage::detail\n"]
    return "".join(out)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--out", default=os.path.join(here, "..", "library"), help="folder of the library sources")
    ap.add_argument("--check", action="store_true", help="compare with the files instead of writing them")
    args = ap.parse_args()

    sb = single_byte_tables()
    words, fig = windows31j()
    files = {
        "codepage_tables.h": write_header(sb),
        "codepage_tables_sb.cpp": write_sb(sb),
        "codepage_tables_w31j.cpp": write_w31j(words, fig),
    }
    stale = []
    for name, text in files.items():
        path = os.path.join(args.out, name)
        if args.check:
            try:
                with open(path, encoding="utf-8") as f:
                    if f.read() != text:
                        stale.append(name)
            except FileNotFoundError:
                stale.append(name)
        else:
            with open(path, "w", encoding="utf-8", newline="\n") as f:
                f.write(text)
    if stale:
        print("out of date: " + ", ".join(stale), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
