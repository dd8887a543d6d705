// Note HTML through a real rich-text control: the reader's and the writer's
// cases as one table, content built with the control's own calls, the
// shared list styles and picture, the viewers' form, and the generated
// entity table against python3's html.entities.
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/artprov.h>
#include <wx/richtext/richtextstyles.h>

#include "deepnotes.h"
#include "dialogs/notehtml.h"
#include "globals.h"
#include "htmldepth.h"
#include "pictures/zipimages.h"
#include "richtext_support.h"
#include "testsupport.h"
#include "utility/zipresource.h"

namespace {

using notehtmltest::dump;
using notehtmltest::joined;

class GuiNoteHtml : public notehtmltest::richtext_test {};

struct case_t {
    std::string html;
    std::vector<std::string> paragraphs;
    std::string written;
};

const std::string fffd = "\xEF\xBF\xBD";

std::string _repeat(const std::string& s, std::size_t n)
{
    std::string out;
    for (std::size_t i = 0; i < n; ++i)
        out += s;
    return out;
}

TEST_F(GuiNoteHtml, ReadsAndWritesTheFormatsCases)
{
    const std::vector<case_t> cases = {
        // paragraphs and line ends
        {"", {""}, "<br>"},
        {"Hello", {"Hello"}, "Hello<br>"},
        {"a<br>b<br>", {"a", "b"}, "a<br>b<br>"},
        {"<p>a</p><p>b</p>", {"a", "b"}, "a<br>b<br>"},
        {"<div>a</div><div>b</div>", {"ab"}, "ab<br>"},
        {"a\r\nb", {"a", "b"}, "a<br>b<br>"},
        {"a\rb\nc", {"a", "b", "c"}, "a<br>b<br>c<br>"},
        {"a<br/>b<br />c</br>", {"a", "b", "c"}, "a<br>b<br>c<br>"},
        {"<br><br>", {"", ""}, "<br><br>"},
        // character references
        {"x&#e9;;y", {"xé;y"}, "x&eacute;;y<br>"},
        {"&#41;&#2192;&#1F600;", {"A→😀"}, "A&#2192;&#1f600;<br>"},
        {"&Agrave;&agrave;&AGRAVE;", {"Àà" + fffd}, "&Agrave;&agrave;&#fffd;<br>"},
        {"&sup2;&frac12;&apos;&euro;", {"²½" + fffd + "€"}, "&sup2;&frac12;&#fffd;&euro;<br>"},
        {"AT&T, a & b, &; &amp", {"AT&T, a & b, &; &amp"}, "AT&amp;T, a &amp; b, &amp;; &amp;amp<br>"},
        {"&amp;&lt;&gt;&quot;&nbsp;'", {"&<>\"\xC2\xA0'"}, "&amp;&lt;&gt;&quot;&nbsp;'<br>"},
        {"tab\there", {"tab\\x09here"}, "tab&#9;here<br>"},
        // numeric references that are no scalar value read as U+FFFD
        {"[&#;][&#0;][&#d800;][&#DFFF;][&#110000;][&#100000041;][&#ffffffffff;]",
         {"[" + fffd + "][" + fffd + "][" + fffd + "][" + fffd + "][" + fffd + "][" + fffd + "][" + fffd + "]"},
         "[&#fffd;][&#fffd;][&#fffd;][&#fffd;][&#fffd;][&#fffd;][&#fffd;]<br>"},
        {"&#10FFFF;&#0000000041;&#d7ff;&#e000", {"\xF4\x8F\xBF\xBF" "A\xED\x9F\xBF\xEE\x80\x80"},
         "&#10ffff;A&#d7ff;&#e000;<br>"},
        // the toolkit's line break is read as the paragraph break it is written as
        {"a&#1d;b", {"a", "b"}, "a<br>b<br>"},
        {"<ul><li>a&#1d;b</li></ul>", {"[ul]a", "[ul]b"}, "<ul><li>a</li><li>b</li></ul>"},
        // malformed and unknown markup
        {"<h1>Title</h1>", {"1>Title1>"}, "1&gt;Title1&gt;<br>"},
        {"<!-- note -->", {"!-- note -->"}, "!-- note --&gt;<br>"},
        {"<p align=center>x</p>", {"align=center>x"}, "align=center&gt;x<br>"},
        {"<span style=\"color: red\">x</span><font>y</font><table>z</table>", {"xyz"}, "xyz<br>"},
        {"< b>x", {"b>x"}, "b&gt;x<br>"},
        // styles
        {"<b>x</i>y", {"(x){bold}y"}, "<b>x</b>y<br>"},
        {"€<i>tea</i>x", {"€(tea){italic}x"}, "&euro;<i>tea</i>x<br>"},
        {"€<p align=\"center \"><i>tea<br /></i>42</p>", {"€(tea){italic}", "42"}, "&euro;<i>tea</i><br>42<br>"},
        {"a<b>b<br>c</b><a href=\"u\">d<br>e</a>f", {"a(b){bold}", "(c){bold}(d){url=u}", "(e){url=u}f"},
         "a<b>b</b><br><b>c</b><a href=\"u\">d</a><br><a href=\"u\">e</a>f<br>"},
        {"<b><i><a href=\"u\">x</a></i></b>", {"(x){bold,italic,url=u}"}, "<b><i><a href=\"u\">x</a></i></b><br>"},
        {"<u>x</u><a href=\"v\"><u>y</u></a>", {"(x){underline}(y){url=v}"}, "<u>x</u><a href=\"v\">y</a><br>"},
        {"<a>x</a>", {"(x){url=}"}, "<a href=\"\">x</a><br>"},
        {"<A HREF = \"w\">x</A>", {"(x){url=w}"}, "<a href=\"w\">x</a><br>"},
        // a link target cannot leave its attribute
        {"<a href=\"a b<c>\t\">x</a>", {"(x){url=a b<c>\t}"}, "<a href=\"a%20b%3Cc%3E%09\">x</a><br>"},
        {"<a href=\"a%20b\">x</a>", {"(x){url=a%20b}"}, "<a href=\"a%20b\">x</a><br>"},
        {"<a href=\"é\">x</a>", {"(x){url=é}"}, "<a href=\"é\">x</a><br>"},
        // alignment
        {"<p align=\"CENTER\">x</p>", {"(x){center}"}, "<div style=\"text-align: center;\">x<br></div>"},
        {"<div style=\"TEXT-ALIGN : Right\">x</div>", {"(x){right}"}, "<div style=\"text-align: right;\">x<br></div>"},
        {"<div style=\"text-align: center ;\">x</div>", {"x"}, "x<br>"},
        {"<div style=\"text-align: center;\">x<br></div>y<br>", {"(x){center}", "y"},
         "<div style=\"text-align: center;\">x<br></div>y<br>"},
        {"<p align=\"justify\">x</p><p align=\"left\">y</p>", {"(x){justify}", "y"},
         "<div style=\"text-align: justify;\">x<br></div>y<br>"},
        // lists
        {"<ul><li>a</li><li>b</li></ul>c", {"[ul]a", "[ul]b", "c"}, "<ul><li>a</li><li>b</li></ul>c<br>"},
        {"text<ul><li>a</li></ul>", {"[ul]text", "[ul]a"}, "<ul><li>text</li><li>a</li></ul>"},
        {"<ol><li>1</li></ol><ul><li>2</li></ul>", {"[ol]1", "[ul]2"}, "<ol><li>1</li></ol><ul><li>2</li></ul>"},
        // a list closed again takes the paragraph that its last close opened
        {"<ol><li>a</li><li>b</li></ol></ol>c", {"[ol]a", "[ol]b", "[ol]", "c"},
         "<ol><li>a</li><li>b</li><li></li></ol>c<br>"},
        {"<ul><li>a</li></ul></ol>b", {"[ol]a", "[ol]", "b"}, "<ol><li>a</li><li></li></ol>b<br>"},
        {"<ol><li>a</li></ol>b</ul>c", {"[ul]a", "[ul]b", "c"}, "<ul><li>a</li><li>b</li></ul>c<br>"},
        {"<ul><li><div style=\"text-align: center;\">a</li><li></div>b</li></ul>", {"[ul](a){center}", "[ul]b"},
         "<ul><li><div style=\"text-align: center;\">a</li><li></div>b</li></ul>"},
        // pictures: whole tags are kept, a tag cut short is text
        {"<img src=\"a.png\" width=20>", {"{img:image#<img src=\"a.png\" width=20>}"}, "<img src=\"a.png\" width=20><br>"},
        {"x</img>y", {"x{img:image#</img>}y"}, "x</img>y<br>"},
        {"<img src=\"a.png\" alt='x'>y", {"<img src=\"a.png\" alt='x'>y"},
         "&lt;img src=&quot;a.png&quot; alt='x'&gt;y<br>"},
        {"a<img src=\"b.png\"", {"a<img src=\"b.png\""}, "a&lt;img src=&quot;b.png&quot;<br>"},
        {"<img src=\"c.png", {"<img src=\"c.png"}, "&lt;img src=&quot;c.png<br>"},
        // text outside ASCII
        {"中文 é", {"中文 é"}, "&#4e2d;&#6587; &eacute;<br>"},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE("html: " + c.html);
        fill(ctrl, c.html);
        EXPECT_EQ(joined(dump(ctrl)), joined(c.paragraphs));
        EXPECT_EQ(fetch(ctrl), c.written);
        // Merging runs leaves the meaning as it was.
        EXPECT_EQ(joined(dump(ctrl)), joined(c.paragraphs));
        EXPECT_EQ(ctrl->GetCaretPosition(), -1);
    }
}

TEST_F(GuiNoteHtml, ListParagraphsCarryTheSharedListStyles)
{
    fill(ctrl, "<ul><li>a</li><li>b</li></ul><ol><li>c</li><li>d</li></ol>e");
    ASSERT_EQ(joined(dump(ctrl)), joined({"[ul]a", "[ul]b", "[ol]c", "[ol]d", "e"}));
    wxRichTextBuffer& buffer = ctrl->GetBuffer();
    auto para = [&](int i) { return static_cast<wxRichTextParagraph*>(buffer.GetChild(i))->GetCombinedAttributes(); };
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(para(i).GetLeftIndent(), 25);
        EXPECT_EQ(para(i).GetLeftSubIndent(), 50);
    }
    EXPECT_EQ(para(0).GetBulletName(), wxT("standard/circle"));
    EXPECT_EQ(para(2).GetBulletNumber(), 1);
    EXPECT_EQ(para(3).GetBulletNumber(), 2);
    EXPECT_FALSE(para(4).HasBulletStyle());

    // The definitions are shared and hold level 0 only.
    EXPECT_EQ(getBulletListStyle(), getBulletListStyle());
    EXPECT_EQ(getBulletListStyle()->GetLevelAttributes(0)->GetBulletStyle(), wxTEXT_ATTR_BULLET_STYLE_STANDARD);
    EXPECT_EQ(getNumberListStyle()->GetLevelAttributes(0)->GetBulletStyle(),
              wxTEXT_ATTR_BULLET_STYLE_ARABIC | wxTEXT_ATTR_BULLET_STYLE_PERIOD);
    EXPECT_EQ(getNoListStyle()->GetLevelAttributes(0)->GetLeftIndent(), 0);
    EXPECT_TRUE(getNoListStyle()->GetLevelAttributes(0)->HasBulletStyle());
    EXPECT_EQ(getNoListStyle()->GetLevelAttributes(0)->GetBulletStyle(), wxTEXT_ATTR_BULLET_STYLE_NONE);
    EXPECT_FALSE(getBulletListStyle()->GetLevelAttributes(1)->HasLeftIndent());

    // The no-list style leaves an ordinary paragraph to the writer.
    ctrl->SetListStyle(wxRichTextRange(0, 1), getNoListStyle(), wxRICHTEXT_SETSTYLE_SPECIFY_LEVEL, 1, 0);
    EXPECT_EQ(fetch(ctrl), "a<br><ul><li>b</li></ul><ol><li>c</li><li>d</li></ol>e<br>");
}

// A numbered list closed again goes on counting across what it took, and
// styles nested past the limit still end where they should.
TEST_F(GuiNoteHtml, RepeatedClosingsNumberOnAndDeepStylesEnd)
{
    fill(ctrl, "<ol><li>a</li><li>b</li></ol>c</ol><ul><li>d</li></ul>");
    wxRichTextBuffer& buffer = ctrl->GetBuffer();
    auto para = [&](int i) { return static_cast<wxRichTextParagraph*>(buffer.GetChild(i))->GetCombinedAttributes(); };
    ASSERT_EQ(joined(dump(ctrl)), joined({"[ol]a", "[ol]b", "[ol]c", "[ul]d"}));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(para(i).GetBulletNumber(), i + 1) << i;
    EXPECT_EQ(para(3).GetBulletName(), wxT("standard/circle"));

    const std::string deep = _repeat("<b>", 3 * cNestingLimit) + "x" + _repeat("</b>", 3 * cNestingLimit) + "y";
    fill(ctrl, deep);
    EXPECT_EQ(joined(dump(ctrl)), joined({"(x){bold}y"}));
    EXPECT_EQ(ctrl->GetBuffer().GetStyleStackSize(), 0u);
}

TEST_F(GuiNoteHtml, StyleSheetLinksAndUndo)
{
    fill(ctrl, "<b>x");
    ASSERT_NE(ctrl->GetStyleSheet(), nullptr);
    wxRichTextCharacterStyleDefinition* links = ctrl->GetStyleSheet()->FindCharacterStyle(wxT("links"));
    ASSERT_NE(links, nullptr);
    EXPECT_EQ(links->GetStyle().GetTextColour(), wxColour(0, 0, 255));
    EXPECT_TRUE(links->GetStyle().GetFontUnderlined());
    // Nothing to undo, and an unclosed tag leaves no style begun.
    EXPECT_FALSE(ctrl->CanUndo());
    EXPECT_EQ(ctrl->GetBuffer().GetStyleStackSize(), 0u);
}

TEST_F(GuiNoteHtml, PicturesHoldThePlaceholderAndItsPictureCanBeReplaced)
{
    const wxImage placeholder = getPlaceholderImage();
    ASSERT_TRUE(placeholder.IsOk());
    const wxBitmap art = wxArtProvider::GetBitmap(wxART_MISSING_IMAGE, wxART_OTHER);
    if (art.IsOk()) {
        EXPECT_EQ(placeholder.GetSize(), art.GetSize());
    }

    fill(ctrl, "a<img src=\"a.png\">b");
    auto* para = static_cast<wxRichTextParagraph*>(ctrl->GetBuffer().GetChild(0));
    wxRichTextImage* picture = nullptr;
    for (auto child = para->GetChildren().GetFirst(); child; child = child->GetNext())
        if (auto* p = dynamic_cast<wxRichTextImage*>(child->GetData()))
            picture = p;
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->GetImageBlock().GetImageType(), wxBITMAP_TYPE_PNG);
    wxImage shown;
    ASSERT_TRUE(picture->GetImageBlock().Load(shown));
    EXPECT_EQ(shown.GetSize(), placeholder.GetSize());

    const wxImage red = [] {
        wxImage i(5, 3);
        i.SetRGB(wxRect(0, 0, 5, 3), 255, 0, 0);
        return i;
    }();
    setPlaceholderImage(red);
    EXPECT_EQ(getPlaceholderImage().GetSize(), wxSize(5, 3));
    fill(ctrl, "<img>");
    EXPECT_EQ(fetch(ctrl), "<img><br>");
    setPlaceholderImage(placeholder);
}

// With no picture from the art provider, the archive's "missing.png" stands
// in, and without the archive a drawn one: a process of its own, where the
// toolkit's art providers can be taken away.
TEST_F(GuiNoteHtml, PlaceholderFallsBackToTheIconArchive)
{
    testsupport::run_child_test("GuiNoteHtmlChild.ArchivePicture");
}

TESTSUPPORT_CHILD_TEST(GuiNoteHtmlChild, ArchivePicture)
{
    testsupport::startGui();
    wxSetAssertHandler(notehtmltest::_assertFails);
    for (int i = 0; i < 10 && wxArtProvider::GetBitmap(wxART_MISSING_IMAGE, wxART_OTHER).IsOk(); ++i)
        wxArtProvider::Pop();
    ASSERT_FALSE(wxArtProvider::GetBitmap(wxART_MISSING_IMAGE, wxART_OTHER).IsOk());
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);

    const wxImage drawn = getPlaceholderImage();
    ASSERT_TRUE(drawn.IsOk());
    EXPECT_EQ(drawn.GetSize(), wxSize(16, 16));

    iconres.reset(new zip::resource_t(boost::filesystem::path(BRINDLE_SOURCE_DIR "/resources/icons.zip")));
    const wxImage missing = pictures::readImage(*iconres, wxT("missing.png"));
    ASSERT_TRUE(missing.IsOk());
    setPlaceholderImage(wxImage());
    const wxImage placeholder = getPlaceholderImage();
    ASSERT_EQ(placeholder.GetSize(), missing.GetSize());
    EXPECT_EQ(std::memcmp(placeholder.GetData(), missing.GetData(), std::size_t(missing.GetWidth()) * missing.GetHeight() * 3), 0);
    iconres.reset();
}

// -- the viewers' form and escaped plain text

TEST(NoteHtmlViewer, SimplifyRewritesAlignmentStylesAndNumericReferences)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"<p style=\"text-align: center;\">", "<p ALIGN=\"center\">"},
        {"<div class=\"x\" style=\"text-align:right\">", "<div ALIGN=\"right\" class=\"x\">"},
        {"<br style=\"clear: both\" />", "<br>"},
        {"</DIV style=\"text-align: left\" id=7 b=\"q\">", "</div ALIGN=\"left\" b=\"q\" id=7>"},
        {"<span style=\"color: red\">", "<span style=\"color: red\">"},
        {"<p align=\"left\">", "<p align=\"left\">"},
        {"<p style='text-align: center'>x", "<p style='text-align: center'>x"},
        {"<div style=\"text-align: center\" x>y", "<div ALIGN=\"center\">x>y"},
        {"plain &amp; &eacute; &AGRAVE; a<b", "plain &amp; &eacute; &AGRAVE; a<b"},
        // Note HTML's digits are hexadecimal; the HTML window needs the "x".
        {"&#e9;&#41;x&#2192;;&#1F600", "&#xe9;&#x41;x&#x2192;;&#x1f600;"},
        {"&#;&#0;&#d800;&#110000;&#100000041;", "&#xfffd;&#xfffd;&#xfffd;&#xfffd;&#xfffd;"},
        {"<a href=\"&#41;\">&#41;</a>", "<a href=\"&#41;\">&#x41;</a>"},
        {"", ""},
    };
    for (const auto& [in, want] : cases) {
        EXPECT_EQ(simplifyHtml(in), want) << in;
    }
    EXPECT_EQ(simplifyHtml(velmora::u8string("<p style=\"text-align: right\">é")).string(),
              "<p ALIGN=\"right\">é");
}


// Past the limit the parser's recursion stops growing and every word stays,
// however the nesting is built: what the limit lets through is untouched.
TEST(GuiNoteHtmlViewer, BoundHoldsTheToolkitsParserWithinTheLimit)
{
    testsupport::startGui();
    std::vector<deepnotes::note_t> notes = deepnotes::deep();
    notes.push_back(deepnotes::nested("spelled apart", "<B class=x>", "</b >"));
    notes.push_back(deepnotes::nested("unnamed", "<>", "</>"));
    notes.push_back(deepnotes::nested("self-closed looking", "<br/>", "</br/>"));
    // Each level's end comes after the next level begins: nothing is open
    // twice at once, yet the parser goes one level deeper each time.
    {
        deepnotes::note_t chain{"crossed", "<x0>", {}};
        for (int i = 1; i <= 20000; ++i) {
            chain.html += "<x" + std::to_string(i) + "></x" + std::to_string(i - 1) + ">";
            if (i % 1000 == 0) {
                chain.words.push_back("w" + std::to_string(i) + ".");
                chain.html += chain.words.back();
            }
        }
        notes.push_back(chain);
    }
    // End tags that a comment or a script would hide from the parser.
    notes.push_back({"hidden ends", _repeat("<b><!-- </b> --><script></b></script>", 20000) + "core" +
                                        _repeat("</b>", 20000), {"core"}});
    for (const deepnotes::note_t& n : notes) {
        SCOPED_TRACE(n.what);
        const std::string bounded = boundNesting(n.html);
        const htmldepth_t probe(wxString::FromUTF8(bounded.data(), bounded.size()));
        EXPECT_LE(probe.most, cNestingLimit + 1);
        EXPECT_EQ(deepnotes::missing(probe.text.utf8_string(), n.words), "");
        EXPECT_EQ(simplifyHtml(n.html), bounded);
        EXPECT_EQ(boundNesting(bounded), bounded);
    }
    // At the limit nothing changes; one level more loses one pair of tags.
    const std::string within = _repeat("<ul><li>", cNestingLimit / 2) + "x" + _repeat("</li></ul>", cNestingLimit / 2);
    EXPECT_EQ(boundNesting(within), within);
    const std::string over = _repeat("<i>", cNestingLimit + 1) + "x" + _repeat("</i>", cNestingLimit + 1);
    EXPECT_EQ(boundNesting(over), _repeat("<i>", cNestingLimit) + "x" + _repeat("</i>", cNestingLimit));
    // Unpaired tags hold nothing, however many.
    const std::string breaks = _repeat("a<br>", 5000) + "<p>" + _repeat("<li>b", 5000);
    EXPECT_EQ(boundNesting(breaks), breaks);
    // Comments, and script and style tags (the parser would read their
    // content as raw text), go; their content stays.
    EXPECT_EQ(boundNesting("a<!-- x -->b<!-- y -- >c<script>d</script>e<STYLE x>f</style >g"), "abcdefg");
    EXPECT_EQ(boundNesting("a<!--b<i>c</i>"), "ab<i>c</i>");
}

TEST(NoteHtmlViewer, PlainTextIsEscaped)
{
    EXPECT_EQ(toHtmlViewable("a<b & \"c\""), "a&lt;b &amp; &quot;c&quot;");
    EXPECT_EQ(toHtmlViewable("it's > é"), "it's &gt; é");
    EXPECT_EQ(toHtmlViewable(""), "");
}

// -- the entity table

TEST(NoteHtmlEntities, CommittedTableIsCurrent)
{
    const std::string script = (testsupport::source_dir() / "tools" / "gen_entities.py").string();
    const testsupport::process_result_t r = testsupport::run_process({"/usr/bin/python3", script, "--check"});
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
}

// Every name python3 knows for the table's characters reads as its character
// and is written back by name; names outside the table read as U+FFFD.
TEST_F(GuiNoteHtml, EveryEntityReadsAndWritesAsPythonSays)
{
    const testsupport::process_result_t r = testsupport::run_python(R"(
import html.entities as e
for cp in [0x22, 0x26, 0x3c, 0x3e] + list(range(0xa0, 0x100)) + [0x20ac]:
    print('&%s; %x' % (e.codepoint2name[cp], cp))
for name in ['apos', 'mdash', 'hellip', 'Euro', 'AMP']:
    print('&%s; fffd' % name)
)");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    std::istringstream in(r.out);
    int count = 0;
    for (std::string name, hex; in >> name >> hex; ++count) {
        SCOPED_TRACE(name);
        const wchar_t c = wchar_t(std::stoul(hex, nullptr, 16));
        fill(ctrl, name);
        EXPECT_EQ(ctrl->GetValue(), wxString(c));
        EXPECT_EQ(fetch(ctrl), (c == 0xFFFD ? std::string("&#fffd;") : name) + "<br>");
    }
    EXPECT_EQ(count, 106);
}

}  // namespace
