// Note HTML round trips through a real rich-text control: 10^4 generated
// documents settle after one round, content built with the control's own
// calls keeps its meaning, python3's html.parser finds exactly the links
// written and no picture tag cut short, and a filled control on screen.
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/richtext/richtextstyles.h>

#include "dialogs/notehtml.h"
#include "richtext_support.h"
#include "testsupport.h"

namespace {

using notehtmltest::dump;
using notehtmltest::joined;

// The documents of one generator run: length, line feed, bytes.
std::vector<std::string> _documents(int count, int seed)
{
    // The length prefix, and not the line feed, bounds a document, so a document may hold line
    // feeds itself. With the output "5\nhello3\nabc", the first line feed is at 1, the document is
    // the 5 bytes from 2, and the next length starts at 7.
    const std::string script = (testsupport::source_dir() / "tests" / "dialogs" / "notehtml_docs.py").string();
    const testsupport::process_result_t r = testsupport::run_process(
        {"/usr/bin/python3", script, std::to_string(count), std::to_string(seed)});
    // EXPECT and not ASSERT: an ASSERT returns without a value, which a function returning a
    // vector cannot do.
    EXPECT_EQ(r.exit_code, 0) << r.err;
    std::vector<std::string> docs;
    std::size_t at = 0;
    while (at < r.out.size()) {
        const std::size_t nl = r.out.find('\n', at);
        // A tail without a line feed ends the reading. The count check after the loop then reports
        // any documents that are lacking.
        if (nl == std::string::npos)
            break;
        const std::size_t n = std::stoul(r.out.substr(at, nl - at));
        docs.push_back(r.out.substr(nl + 1, n));
        at = nl + 1 + n;
    }
    EXPECT_EQ(docs.size(), std::size_t(count));
    return docs;
}

// -- idempotence: one control serves every document, so nothing of one
//    reading may stay for the next.

class GuiNoteHtmlSettles : public notehtmltest::richtext_test, public testing::WithParamInterface<int> {};

// The first round may change a document, since the writer has its own way to put things. What it
// wrote must then come back unchanged from a second round through the same control.
TEST_P(GuiNoteHtmlSettles, OneRoundGivesTheFixedForm)
{
    // The parameter runs from 0 to 19, so the seeds are 1000 to 1019. Each instance asks for its
    // own seed, and a failing one can be run alone with the same arguments to the generator.
    const std::vector<std::string> docs = _documents(500, 1000 + GetParam());
    int failures = 0;
    for (const std::string& doc : docs) {
        std::string once, twice;
        // Catching here puts the document into the report and lets the loop go on with the next
        // one; an exception leaving the test body would end the instance without naming its input.
        try {
            fill(ctrl, doc);
            once = fetch(ctrl);
            fill(ctrl, once);
            twice = fetch(ctrl);
        } catch (const std::exception& e) {
            ADD_FAILURE() << "exception " << e.what() << " for " << doc;
            ++failures;
        }
        if (twice != once) {
            ADD_FAILURE() << "document: " << doc << "\nonce:  " << once << "\ntwice: " << twice;
            ++failures;
        }
        // Five failures are enough to see a pattern; a fault common to many documents would
        // otherwise print hundreds of them.
        if (failures >= 5)
            break;
    }
}

// Range leaves out its end, so this makes 20 instances of 500 documents each.
INSTANTIATE_TEST_SUITE_P(GuiDocuments, GuiNoteHtmlSettles, testing::Range(0, 20));

// -- meaning: content made with the control's calls, written and read back

class GuiNoteHtmlMeaning : public notehtmltest::richtext_test {
protected:
    // One paragraph's runs and form.
    struct run_t {
        std::string text;
        bool bold = false, italic = false, underline = false;
        // Empty means the run is no link.
        std::string url;
    };
    struct para_t {
        int list = 0;  // 0 none, 1 bulleted, 2 numbered
        wxTextAttrAlignment alignment = wxTEXT_ALIGNMENT_LEFT;
        std::vector<run_t> runs;
    };

    // The generator comes in by reference, so successive calls go on in one sequence: each round
    // gets new content, yet the whole run repeats from the seed alone.
    std::vector<para_t> random(std::mt19937& g)
    {
        // Characters that HTML must escape, blanks that HTML would merge, a tab, a no-break space
        // and UTF-8 characters of two to four bytes. Joining up to three pieces also puts blanks
        // next to each other and at the ends of runs.
        static const std::vector<std::string> pieces = {"a",  "Word", " ", "  two", "<",  ">",  "&",  "\"", "'",
                                                        "\t", "é",    "中", "😀",    "€",  "\xC2\xA0", "x=y", ";"};
        static const std::vector<std::string> urls = {"https://example.org/a?b=1&c=2", "mailto:x@example.org",
                                                      "é", "file:///tmp/x", "#top"};
        static const wxTextAttrAlignment aligns[] = {wxTEXT_ALIGNMENT_LEFT, wxTEXT_ALIGNMENT_CENTRE,
                                                     wxTEXT_ALIGNMENT_RIGHT, wxTEXT_ALIGNMENT_JUSTIFIED};
        // Gives 0 to n - 1; n must be above zero. Taking the remainder of the raw output keeps the
        // sequence equal on every standard library, which the standard's distribution classes do
        // not promise.
        auto pick = [&](int n) { return int(g() % unsigned(n)); };
        std::vector<para_t> paras(1 + pick(8));
        for (para_t& p : paras) {
            p.list = pick(3);
            p.alignment = aligns[pick(4)];
            p.runs.resize(1 + pick(4));
            for (run_t& r : p.runs) {
                for (int n = 1 + pick(3); n > 0; --n)
                    r.text += pieces[pick(int(pieces.size()))];
                r.bold = pick(2);
                r.italic = pick(2);
                // One run in four is a link, and a third of the others are underlined. A link
                // never gets the underline flag as well, so no run asks for both.
                if (pick(4) == 0)
                    r.url = urls[pick(int(urls.size()))];
                else
                    r.underline = pick(3) == 0;
            }
        }
        return paras;
    }

    // Replaces the control's content. Character styles are set while the text is written;
    // alignment and list style follow once the paragraph's range is known.
    void build(const std::vector<para_t>& paras)
    {
        fill(ctrl, "");  // installs the style sheet with "links"
        for (std::size_t i = 0; i < paras.size(); ++i) {
            if (i > 0)
                ctrl->Newline();
            // Taken after Newline, so the range below covers this paragraph's text and not the
            // break before it.
            const long start = ctrl->GetInsertionPoint();
            for (const run_t& r : paras[i].runs) {
                if (r.bold)
                    ctrl->BeginBold();
                if (r.italic)
                    ctrl->BeginItalic();
                if (r.underline)
                    ctrl->BeginUnderline();
                if (!r.url.empty())
                    ctrl->BeginURL(wxString::FromUTF8(r.url), wxT("links"));
                ctrl->WriteText(wxString::FromUTF8(r.text));
                // Closes whatever this run opened, in whatever combination, so the next run starts
                // plain.
                ctrl->EndAllStyles();
            }
            // The control's calls take the end as exclusive: a first paragraph "Word" gives 0 to 4
            // and covers the characters 0 to 3.
            const wxRichTextRange range(start, ctrl->GetInsertionPoint());
            // Only the alignment is set in this attribute object, so applying it leaves bold,
            // italic and links of the runs as they are.
            wxRichTextAttr align;
            align.SetAlignment(paras[i].alignment);
            ctrl->SetStyle(range, align);
            if (paras[i].list == 1)
                ctrl->SetListStyle(range, getBulletListStyle(), wxRICHTEXT_SETSTYLE_RENUMBER);
            else if (paras[i].list == 2)
                ctrl->SetListStyle(range, getNumberListStyle(), wxRICHTEXT_SETSTYLE_RENUMBER);
        }
    }
};

// The content is built by calls and never comes from HTML, so a loss in the writer shows here even
// where writer and reader would agree with each other on the poorer form.
TEST_F(GuiNoteHtmlMeaning, RandomContentReadsBackTheSame)
{
    std::mt19937 g(20261216);
    for (int round = 0; round < 200; ++round) {
        build(random(g));
        // Has to be taken before fill, which replaces the content it describes.
        const std::vector<std::string> made = dump(ctrl);
        const std::string html = fetch(ctrl);
        SCOPED_TRACE("written: " + html);
        fill(ctrl, html);
        // The content is compared first, then the HTML written from it a second time. ASSERT ends
        // the test at the first round that differs, and the trace prints that round's HTML.
        ASSERT_EQ(joined(dump(ctrl)), joined(made));
        ASSERT_EQ(fetch(ctrl), html);
    }
}

// Lists nest by indent when written; the built content nests two levels.
TEST_F(GuiNoteHtmlMeaning, WriterNestsListsByIndentAndEndsThem)
{
    struct c_t {
        std::vector<std::pair<int, int>> paras;  // (indent, bullet style); style -1: no bullet style
        std::string written;
    };
    const int ul = wxTEXT_ATTR_BULLET_STYLE_STANDARD;
    const int ol = wxTEXT_ATTR_BULLET_STYLE_ARABIC | wxTEXT_ATTR_BULLET_STYLE_PERIOD;
    // In the second case indent 25 opens the ul, 50 opens an ol inside it, the return to 25 closes
    // just the ol, and the paragraph without a bullet closes the ul and ends in a br. At equal
    // indent a change of kind closes one list and opens another. In the last case 25 lies left of
    // the only open list, so that one ends and a new one starts.
    const std::vector<c_t> cases = {
        {{{25, ul}, {50, ul}}, "<ul><li>p0</li><ul><li>p1</li></ul></ul>"},
        {{{25, ul}, {50, ol}, {25, ul}, {0, -1}}, "<ul><li>p0</li><ol><li>p1</li></ol><li>p2</li></ul>p3<br>"},
        {{{25, ol}, {25, ul}}, "<ol><li>p0</li></ol><ul><li>p1</li></ul>"},
        {{{25, ul}, {0, 0}, {25, ul}}, "<ul><li>p0</li></ul>p1<br><ul><li>p2</li></ul>"},
        {{{50, ul}, {25, ul}}, "<ul><li>p0</li></ul><ul><li>p1</li></ul>"},
    };
    for (const c_t& c : cases) {
        SCOPED_TRACE(c.written);
        fill(ctrl, "");
        std::vector<long> starts;
        for (std::size_t i = 0; i < c.paras.size(); ++i) {
            if (i > 0)
                ctrl->Newline();
            // All text goes in before any bullet is set, so no list attribute can pass from one
            // paragraph to the next through Newline. The starts are kept to find the paragraphs
            // again.
            starts.push_back(ctrl->GetInsertionPoint());
            ctrl->WriteText(wxString::Format("p%d", int(i)));
        }
        for (std::size_t i = 0; i < c.paras.size(); ++i) {
            // -1 leaves the paragraph without the bullet attribute, while 0 in the fourth case
            // sets the attribute to "no bullet". Both must be written as plain paragraphs.
            if (c.paras[i].second < 0)
                continue;
            wxRichTextAttr attr;
            attr.SetLeftIndent(c.paras[i].first, 50);
            attr.SetBulletStyle(c.paras[i].second);
            // One character is enough: indent and bullet are paragraph attributes and apply to the
            // whole paragraph the range touches.
            ctrl->SetStyle(wxRichTextRange(starts[i], starts[i] + 1), attr);
        }
        EXPECT_EQ(fetch(ctrl), c.written);
    }
}

TEST_F(GuiNoteHtmlMeaning, CapitalsAreWrittenInUpperCase)
{
    fill(ctrl, "");
    wxRichTextAttr caps;
    // The effects value and its flags go together: the flags say which effect bits the value
    // decides, so both have to name capitals.
    caps.SetTextEffects(wxTEXT_ATTR_EFFECT_CAPITALS);
    caps.SetTextEffectFlags(wxTEXT_ATTR_EFFECT_CAPITALS);
    ctrl->WriteText(wxT("ab "));
    ctrl->BeginStyle(caps);
    // The "<" checks the order of the writer's steps. Upper-casing has to come before escaping, or
    // the entity would come out as "&LT;".
    ctrl->WriteText(wxT("cd<"));
    ctrl->EndStyle();
    // As the control draws it: through the toolkit's upper case.
    EXPECT_EQ(fetch(ctrl), "ab CD&lt;<br>");
}

// -- safety: what the writer makes is read by an HTML parser as written

const char* const parserPeer = R"(
import sys, urllib.parse
from html.parser import HTMLParser

class P(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.tags, self.hrefs = [], []
    def handle_starttag(self, tag, attrs):
        self.tags.append(tag)
        if tag == 'a':
            self.hrefs.append(dict(attrs).get('href'))
    def handle_startendtag(self, tag, attrs):
        self.handle_starttag(tag, attrs)

data = sys.stdin.buffer.read()
bad, at, n = 0, 0, 0
while at < len(data):
    nl = data.index(b'\n', at)
    size, count, images = (int(x) for x in data[at:nl].split())
    at = nl + 1
    doc = data[at:at + size].decode('utf-8'); at += size
    targets = []
    for _ in range(count):
        nl = data.index(b'\n', at)
        targets.append(bytes.fromhex(data[at:nl].decode()).decode('utf-8')); at = nl + 1
    p = P(); p.feed(doc); p.close()
    got = [urllib.parse.unquote(h) for h in p.hrefs]
    allowed = {'a', 'b', 'i', 'u', 'br', 'ul', 'ol', 'li', 'div', 'img'}
    if got != targets or p.tags.count('img') != images or not set(p.tags) <= allowed:
        bad += 1
        print('document %d: %r\n  tags %r\n  hrefs %r\n  want %r, %d pictures' % (n, doc, p.tags, got, targets, images))
    n += 1
print('checked', n)
sys.exit(1 if bad else 0)
)";

class GuiNoteHtmlSafety : public notehtmltest::richtext_test {};

// The Python peer compares three things for each document: the percent-decoded hrefs in order
// against the targets held by the buffer, the number of img tags, and the tag names against a
// fixed set.
TEST_F(GuiNoteHtmlSafety, HtmlParserFindsExactlyTheLinksWrittenAndNoCutShortPicture)
{
    std::mt19937 g(7);
    auto pick = [&](int n) { return int(g() % unsigned(n)); };
    // Quotes and angle brackets try to end the attribute or the tag early, and control characters
    // try to split it. No piece holds a percent sign, because the peer percent-decodes each href
    // before it compares.
    static const std::vector<std::string> hrefPieces = {"\"", "<", ">", " ", "\t", "\n", "\x7f", "javascript:",
                                                        "alert(1)", "a", "/", "=", "é", "'", "onclick=", "?x=1"};
    // Markup typed as text must stay text. Were the first piece written unescaped, the peer would
    // find an extra href "x"; the picture would raise the img count above zero.
    static const std::vector<std::string> textPieces = {"<a href=\"x\">", "</a>", "<img src=\"y\">", "\"", "<",
                                                        ">", "&", "text", " "};
    // Pictures cut short inside documents read from note HTML.
    static const std::vector<std::string> cutShort = {"<img src=\"a.png\" alt='x'>", "<img src=\"b.png\"",
                                                      "<img src=\"c", "<img\nsrc=\"d\">", "<img src=\"e\" x>"};
    std::string feed;
    for (int doc = 0; doc < 400; ++doc) {
        int images = 0;
        // Documents 3, 7, 11 and so on, 100 of the 400, are read from HTML; the other 300 are made
        // with the control's calls and expect no picture at all.
        if (doc % 4 == 3) {
            // From note HTML: whole and cut-short picture tags around text.
            std::string html;
            for (int n = pick(5) + 1; n > 0; --n) {
                if (pick(3) == 0) {
                    // Only this form counts as a picture. The cut-short ones must not come out as
                    // img tags, or the peer's count differs.
                    html += "<img src=\"ok.png\">";
                    ++images;
                } else {
                    html += cutShort[pick(int(cutShort.size()))];
                }
                // Follows every tag, so an unfinished one has markup and quotes behind it that it
                // could swallow.
                html += "<b>after</b> \"x\"";
            }
            fill(ctrl, html);
        } else {
            // Empties the control for this document and makes the "links" style available to
            // BeginURL below.
            fill(ctrl, "");
            for (int n = pick(6) + 1; n > 0; --n) {
                std::string text;
                for (int k = pick(3) + 1; k > 0; --k)
                    text += textPieces[pick(int(textPieces.size()))];
                if (pick(2)) {
                    std::string target;
                    for (int k = pick(5) + 1; k > 0; --k)
                        target += hrefPieces[pick(int(hrefPieces.size()))];
                    ctrl->BeginURL(wxString::FromUTF8(target), wxT("links"));
                    ctrl->WriteText(wxString::FromUTF8(text));
                    ctrl->EndURL();
                } else {
                    ctrl->WriteText(wxString::FromUTF8(text));
                }
                if (pick(4) == 0)
                    ctrl->Newline();
            }
        }
        const std::string html = fetch(ctrl);
        // Adjacent equal links merge in the writer's buffer: count what it holds.
        std::vector<std::string> written;
        // Walks the paragraphs and their text pieces in document order, which matters since the
        // peer compares the links as ordered lists. Pictures fail the cast to plain text and are
        // passed over.
        for (auto node = ctrl->GetBuffer().GetChildren().GetFirst(); node; node = node->GetNext())
            if (auto* para = dynamic_cast<wxRichTextParagraph*>(node->GetData()))
                for (auto child = para->GetChildren().GetFirst(); child; child = child->GetNext())
                    if (auto* text = dynamic_cast<wxRichTextPlainText*>(child->GetData()))
                        if (!text->IsEmpty() && text->GetAttributes().HasURL())
                            written.push_back(std::string(text->GetAttributes().GetURL().utf8_str().data()));
        // A record is "size links pictures", a line feed, the HTML, then one line of hex per link.
        // "x<br>" without links gives "5 0 0\nx<br>". The size counts bytes, as the peer cuts
        // before it decodes, and hex keeps a target with a line feed on one line.
        std::ostringstream head;
        head << html.size() << ' ' << written.size() << ' ' << images << '\n';
        feed += head.str() + html;
        for (const std::string& t : written)
            feed += testsupport::hex(t) + "\n";
    }
    // One interpreter run takes all the records on standard input instead of one start per
    // document.
    const testsupport::process_result_t r = testsupport::run_python(parserPeer, {}, feed);
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    // The exit code alone would not do: a peer given no input also ends with 0, but prints
    // "checked 0".
    EXPECT_NE(r.out.find("checked 400"), std::string::npos) << r.out;
}

// -- on screen

class GuiNoteHtmlShown : public notehtmltest::richtext_test {};

TEST_F(GuiNoteHtmlShown, FilledNoteOnScreenAndTypedInto)
{
    // Has named and numeric character references, two kinds of list, two alignments and a picture
    // in one note.
    const std::string note =
        "<div style=\"text-align: center;\"><b>Shopping</b> for the <i>week</i><br></div>"
        "Plain text with <u>underline</u>, a <a href=\"https://example.org/\">link</a> and "
        "&euro;&#2192;&eacute;<br>"
        "<ul><li>Bread</li><li><b>Tea</b> (green)</li></ul>"
        "<ol><li>First</li><li>Second</li></ol>"
        "<div style=\"text-align: right;\">A picture: <img src=\"photo.png\"><br></div>";
    fill(ctrl, note);
    // Kept from before the typing, to compare with the HTML afterwards.
    const std::string written = fetch(ctrl);
    // The link's blue is on screen.
    auto blue = [](const wxImage& shot) {
        // Counts pixels close to pure blue. White and black text or background fail the limits, as
        // do glyph edges blended far towards white.
        int n = 0;
        for (int y = 0; y < shot.GetHeight(); ++y)
            for (int x = 0; x < shot.GetWidth(); ++x)
                n += shot.GetRed(x, y) < 60 && shot.GetGreen(x, y) < 60 && shot.GetBlue(x, y) > 200;
        return n;
    };
    frame->Move(wxPoint(560, 420));
    const wxImage shot = notehtmltest::screenshot(frame, "notehtml-filled", [&](const wxImage& i) { return blue(i) > 10; });
    // Pixels can only be read from a valid image, so the test stops here without one.
    ASSERT_TRUE(shot.IsOk());
    EXPECT_GT(blue(shot), 10);

    // Typed keys land at the caret, which fill left at the start.
    ctrl->SetFocus();
    testsupport::sendKey(ctrl, 'N');
    testsupport::sendKey(ctrl, 'B');
    testsupport::sendKey(ctrl, ' ');
    testsupport::pump();
    notehtmltest::screenshot(frame, "notehtml-typed");
    const std::string typed = fetch(ctrl);
    const std::size_t at = typed.find("NB ");
    // The position is used in the next check, so a missing text ends the test.
    ASSERT_NE(at, std::string::npos) << typed;
    EXPECT_LT(at, typed.find("Shopping")) << typed;
    // From the first old word on, nothing may have changed. The part before it is left out, since
    // it holds the typed text and the tags around it.
    EXPECT_EQ(typed.substr(typed.find("Shopping")), written.substr(written.find("Shopping")));
}

}  // namespace
