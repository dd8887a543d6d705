"""Random note HTML documents for the round-trip checks.

Usage: notehtml_docs.py COUNT SEED
Writes COUNT documents to standard output, each as its length in bytes, a
line feed and its UTF-8 bytes. The documents mix nested b, i, u and a
elements, lists at two indents, alignments, named and numeric references
(valid and not), malformed tags and references, text outside ASCII, line
ends of every kind and picture tags both whole and cut short.
"""

import random
import sys

WORDS = ["note", "a", "Zebra", "tea", "x", "  ", "\t", "42", "'", "=", "/", ";", "-"]
NON_ASCII = ["é", "À", "€", "中文", "😀", "ß", "\u00a0", "e\u0301", "→", "\u200b", "Ω"]
NAMED = ["&amp;", "&lt;", "&gt;", "&quot;", "&nbsp;", "&eacute;", "&Agrave;", "&euro;", "&sup2;",
         "&frac12;", "&yuml;", "&apos;", "&AGRAVE;", "&mdash;", "&hellip;"]
NUMERIC = ["&#41;", "&#e9;", "&#2192;", "&#1F600;", "&#9;", "&#a;", "&#d;", "&#1d;", "&#;", "&#0;",
           "&#d800;", "&#DFFF;", "&#110000;", "&#100000041;", "&#ffffffffff;", "&#10ffff;", "&#fffe;",
           "&#41", "&#zz;", "&#7f;", "&#1;"]
MALFORMED_REFS = ["&", "& ", "&;", "&amp", "&#", "&x y;", "&&", "&1;"]
MALFORMED_TAGS = ["<", "< b>", "<!-- c -->", "<h1>", "</h1>", "<p align=center>", "<b x='1'>", "</>",
                  "<br", "<a href='q'>", "<span style=\"color: red\">", "</span>", "<font size=2>",
                  "<table>", "<3", "<<", ">", "<p/>", "<div/>", "<li/>", "</li>", "</ul>", "</ol>",
                  "</b>", "</i>", "</u>", "</a>", "</div>", "</p>", "<B>", "</I>"]
ALIGNS = ["center", "right", "justify", "left", "CENTER", "Right", "middle", "center "]
IMAGES_WHOLE = ["<img src=\"a.png\">", "<img src=\"b.png\" width=20 height=\"30\">", "<img>", "</img>",
                "<img src=\"x>y\" />", "<IMG SRC=\"c.png\">", "<img alt=\"é\">"]
IMAGES_CUT = ["<img src=\"a.png\" alt='x'>", "<img src=\"b.png\"", "<img src=\"c", "<img\nsrc=\"d\">",
              "<img src=\"e\" width=w>", "<img src=\"f\" x>"]
HREFS = ["u", "https://example.org/?a=1&b=2", "a b", "é", "", "javascript:x", "a%20b", "x<y", "t\tu"]
LINE_ENDS = ["\n", "\r\n", "\r", "<br>", "<br/>", "<br />", "</br>"]


def text(r):
    k = r.random()
    if k < 0.45:
        return r.choice(WORDS)
    if k < 0.60:
        return r.choice(NON_ASCII)
    if k < 0.72:
        return r.choice(NAMED)
    if k < 0.84:
        return r.choice(NUMERIC)
    if k < 0.90:
        return r.choice(MALFORMED_REFS)
    return r.choice(LINE_ENDS)


def inline(r, depth):
    """Text with nested b, i, u and a, sometimes left open or closed twice."""
    out = []
    for _ in range(r.randint(1, 4)):
        k = r.random()
        if depth < 3 and k < 0.35:
            name = r.choice(["b", "i", "u", "a"])
            open_tag = "<a href=\"%s\">" % r.choice(HREFS) if name == "a" else "<%s>" % name
            close = "" if r.random() < 0.1 else "</%s>" % name
            out.append(open_tag + inline(r, depth + 1) + close)
        elif k < 0.42:
            out.append(r.choice(MALFORMED_TAGS))
        elif k < 0.47:
            out.append(r.choice(IMAGES_WHOLE if r.random() < 0.6 else IMAGES_CUT))
        else:
            out.append(text(r))
    return "".join(out)


def items(r, depth):
    out = []
    for _ in range(r.randint(1, 3)):
        body = inline(r, 1)
        if depth == 0 and r.random() < 0.3:
            body += block_list(r, 1)
        out.append(("<li>" + body + ("</li>" if r.random() < 0.9 else "")))
    return "".join(out)


def block_list(r, depth):
    kind = r.choice(["ul", "ol"])
    return "<%s>%s</%s>" % (kind, items(r, depth), kind)


def aligned(r):
    a = r.choice(ALIGNS)
    if r.random() < 0.5:
        return "<p align=\"%s\">%s</p>" % (a, inline(r, 0))
    return "<div style=\"text-align: %s;\">%s</div>" % (a, inline(r, 0))


def document(r):
    parts = []
    for _ in range(r.randint(1, 6)):
        k = r.random()
        if k < 0.25:
            parts.append(block_list(r, 0))
        elif k < 0.45:
            parts.append(aligned(r))
        else:
            parts.append(inline(r, 0))
            if r.random() < 0.6:
                parts.append(r.choice(LINE_ENDS))
    return "".join(parts)


def main():
    count, seed = int(sys.argv[1]), int(sys.argv[2])
    r = random.Random(seed)
    out = sys.stdout.buffer
    for _ in range(count):
        doc = document(r).encode("utf-8")
        out.write(b"%d\n" % len(doc))
        out.write(doc)


if __name__ == "__main__":
    main()
