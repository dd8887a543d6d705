/*
 * Turns the contents of a rich text control into note HTML. fetch walks the paragraphs and their
 * runs and drives one htmlwriter_t, which appends to a single string. The calls go
 * beginParaFormat, beginAlignment at the first content, then beginCharFormat, writeText and
 * endCharFormat around text of one format, and last endParaFormat. Open lists and an alignment div
 * can outlive a paragraph, so the writer carries them along and fetch closes what is left at the
 * end.
 */
#include "dialogs/notehtml.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <wx/richtext/richtextctrl.h>

#include "dialogs/notehtml_lex.h"
#include "gui/wxstring.h"
#include "velmora/u16string.h"

namespace {

using namespace notehtml_chars;
using namespace notehtml_lex;

// -- the writer

enum listtype_t { numbered = 1, bulleted = 2 };

bool xlateflags[128];

// A link target cannot leave its attribute: quotes, angle brackets, blanks
// and control characters are percent-encoded; the reader decodes nothing in
// attributes, so the encoded form reads back as it stands.
void _appendHref(std::string& out, const std::string& url)
{
    // The bytes are taken as unsigned: as negative signed chars, UTF-8 bytes from 0x80 up would
    // pass the test for blanks and spoil the digit index. A '<' (0x3C) becomes %3C, while a '%'
    // already there is left alone, so encoding twice gives the same text.
    for (unsigned char c : url) {
        if (c == '"' || c == '<' || c == '>' || c <= ' ' || c == 0x7F) {
            out += '%';
            out += "0123456789ABCDEF"[c >> 4];
            out += "0123456789ABCDEF"[c & 15];
        } else {
            out += char(c);
        }
    }
}

class htmlwriter_t {
public:
    htmlwriter_t() = default;

    // A bulleted paragraph closes the lists indented deeper than itself and opens one only when it
    // lies deeper than the innermost still open. Bulleted paragraphs at indents 20, 40, 20 open a
    // list, open a second inside it, then close the second and go on in the first.
    void beginParaFormat(const wxTextAttr& bufferAttr, const wxTextAttr& paraAttr)
    {
        if (paraAttr.HasBulletStyle()) {
            const int indent = paraAttr.GetLeftIndent();
            // Only the exact standard style counts as bulleted; any other bullet style, or the
            // standard one combined with further flags, is written as numbered.
            const listtype_t type = paraAttr.GetBulletStyle() == wxTEXT_ATTR_BULLET_STYLE_STANDARD ? bulleted : numbered;
            closeLists(indent);
            // Same depth but the other kind of list: closing down to indent - 1 ends just that
            // list, and the test below then opens the new one.
            if (!listIndents.empty() && listIndents.back() == indent && listTypes.back() != type)
                closeLists(indent - 1);
            if ((listIndents.empty() && indent > 0) || (!listIndents.empty() && listIndents.back() < indent)) {
                listIndents.push_back(indent);
                listTypes.push_back(type);
                out += type == bulleted ? "<ul>" : "<ol>";
            }
            // At indent 0 no list is open, so no item is written; endParaFormat makes the same
            // test and writes a line break instead.
            if (indent > 0)
                out += "<li>";
        } else {
            closeAllLists();
        }
        writeFont(paraAttr);
        (void)bufferAttr;
    }

    void endParaFormat(const wxTextAttr& bufferAttr, const wxTextAttr& paraAttr)
    {
        out += paraAttr.HasBulletStyle() && paraAttr.GetLeftIndent() > 0 ? "</li>" : "<br>";
        (void)bufferAttr;
    }

    // Before a paragraph's first text run or picture. The control keeps
    // alignment with the paragraph and shows it so; what is read back aligns
    // whole paragraphs too, so the div follows paragraphs, not runs.
    void beginAlignment(const wxTextAttr& paraAttr)
    {
        const std::string a = getAlignment(paraAttr);
        if (a != alignment) {
            if (divOpen) {
                out += "</div>";
                divOpen = false;
            }
            if (a != "left") {
                out += "<div style=\"text-align: " + a + ";\">";
                divOpen = true;
            }
            alignment = a;
        }
    }

    void beginCharFormat(const wxTextAttr& bufferAttr, const wxTextAttr& charAttr, const wxTextAttr& paraAttr)
    {
        if (_bold(charAttr))
            out += "<b>";
        if (_italic(charAttr))
            out += "<i>";
        // A link takes precedence over underlining, which is then not written. endCharFormat must
        // decide alike, in reverse order, or the tags would not balance; sameFormat follows the
        // same rule.
        if (charAttr.HasURL()) {
            out += "<a href=\"" + _href(charAttr) + "\">";
        } else if (_underlined(charAttr)) {
            out += "<u>";
        }
        (void)bufferAttr;
        (void)paraAttr;
    }

    void endCharFormat(const wxTextAttr& bufferAttr, const wxTextAttr& charAttr, const wxTextAttr& paraAttr)
    {
        if (charAttr.HasURL())
            out += "</a>";
        else if (_underlined(charAttr))
            out += "</u>";
        if (_italic(charAttr))
            out += "</i>";
        if (_bold(charAttr))
            out += "</b>";
        (void)bufferAttr;
        (void)paraAttr;
    }

    void writeText(const wxString& text)
    {
        static const bool flagged = [] {
            init();
            for (char c : {'"', '&', '<', '>'})
                xlateflags[int(c)] = true;
            return true;
        }();
        (void)flagged;
        const velmora::u32string points(text.ToStdWstring());
        // The order of the tests matters: the range test keeps the index within the 128 entries of
        // xlateflags, and what is flagged or out of range is looked up in x1 before it falls back
        // to a number in hexadecimal, written without an x.
        for (wchar_t c : points.wstring()) {
            if (c == linebreak) {
                out += "<br>";
            } else if (c >= 32 && c <= 127 && !xlateflags[c]) {
                out += char(c);
            } else if (auto found = x1.find(c); found != x1.end()) {
                out += found->second;
            } else {
                out += "&#";
                appendHex(out, static_cast<unsigned long>(c));
                out += ';';
            }
        }
    }

    void writeImage(wxRichTextImage* picture)
    {
        // The text that stands for a picture travels in its character style name: what follows the
        // prefix is copied out as is, and a picture without the prefix writes nothing.
        static const wxString prefix = wxT("image#");
        const wxString& name = picture->GetAttributes().GetCharacterStyleName();
        if (name.StartsWith(prefix))
            out += gui::utf(name.Mid(prefix.length())).string();
    }

    // Font faces, sizes and colours are not part of note HTML.
    void writeFont(const wxTextAttr&) {}

    // Stored indents are above 0 and grow from outer to inner list, so popping from the back ends
    // inner lists first, and an argument of -1 closes them all.
    void closeLists(int indent)
    {
        while (!listIndents.empty() && listIndents.back() > indent) {
            out += listTypes.back() == numbered ? "</ol>" : "</ul>";
            listIndents.pop_back();
            listTypes.pop_back();
        }
    }
    void closeAllLists() { closeLists(-1); }

    static std::string getAlignment(const wxTextAttr& attr)
    {
        switch (attr.GetAlignment()) {
        case wxTEXT_ALIGNMENT_CENTRE:
            return "center";
        case wxTEXT_ALIGNMENT_JUSTIFIED:
            return "justify";
        case wxTEXT_ALIGNMENT_RIGHT:
            return "right";
        default:
            return "left";
        }
    }

    // The two runs are written with the same tags.
    static bool sameFormat(const wxTextAttr& a, const wxTextAttr& b)
    {
        if (_bold(a) != _bold(b) || _italic(a) != _italic(b) || a.HasURL() != b.HasURL())
            return false;
        return a.HasURL() ? _href(a) == _href(b) : _underlined(a) == _underlined(b);
    }

    std::string out;
    // Runs in step with listTypes, outermost list first; the two are pushed and popped together.
    std::vector<int> listIndents;
    std::vector<listtype_t> listTypes;
    std::string alignment = "left";
    bool divOpen = false;

private:
    static std::string _href(const wxTextAttr& a)
    {
        std::string href;
        _appendHref(href, gui::utf(a.GetURL()).string());
        return href;
    }
    static bool _bold(const wxTextAttr& a) { return a.HasFontWeight() && a.GetFontWeight() == wxFONTWEIGHT_BOLD; }
    static bool _italic(const wxTextAttr& a) { return a.HasFontItalic() && a.GetFontStyle() == wxFONTSTYLE_ITALIC; }
    static bool _underlined(const wxTextAttr& a) { return a.HasFontUnderlined() && a.GetFontUnderlined(); }
};

// This effect has no tag here, so fetch writes such text in upper case. sameFormat ignores it
// because it changes letters, not tags.
bool _capitals(const wxTextAttr& a)
{
    return a.HasTextEffects() && (a.GetTextEffects() & wxTEXT_ATTR_EFFECT_CAPITALS);
}

}  // namespace

std::string fetch(wxRichTextCtrl* ctrl)
{
    wxRichTextBuffer& buffer = ctrl->GetBuffer();
    wxRichTextDrawingContext context(&buffer);
    buffer.Defragment(context, wxRICHTEXT_ALL);
    const wxRichTextAttr bufferAttr = buffer.GetAttributes();
    htmlwriter_t writer;
    for (wxRichTextObjectList::compatibility_iterator node = buffer.GetChildren().GetFirst(); node;
         node = node->GetNext()) {
        auto* para = dynamic_cast<wxRichTextParagraph*>(node->GetData());
        if (!para)
            continue;
        const wxRichTextAttr paraAttr = para->GetCombinedAttributes();
        writer.beginParaFormat(bufferAttr, paraAttr);
        // Runs next to each other that differ only in what note HTML does not
        // hold share one set of tags, so that what is read back writes the same.
        std::optional<wxRichTextAttr> open;
        // Stays false in a paragraph without text or picture, which then leaves the alignment div
        // as it was.
        bool content = false;
        auto begin = [&] {
            if (!content)
                writer.beginAlignment(paraAttr);
            content = true;
        };
        auto close = [&] {
            if (open)
                writer.endCharFormat(bufferAttr, *open, paraAttr);
            open.reset();
        };
        for (wxRichTextObjectList::compatibility_iterator child = para->GetChildren().GetFirst(); child;
             child = child->GetNext()) {
            wxRichTextObject* object = child->GetData();
            if (auto* text = dynamic_cast<wxRichTextPlainText*>(object)) {
                if (text->IsEmpty())
                    continue;
                const wxRichTextAttr charAttr = para->GetCombinedAttributes(text->GetAttributes());
                if (!open || !htmlwriter_t::sameFormat(*open, charAttr)) {
                    close();
                    begin();
                    writer.beginCharFormat(bufferAttr, charAttr, paraAttr);
                    open = charAttr;
                }
                writer.writeText(_capitals(charAttr) ? text->GetText().Upper() : text->GetText());
            } else if (auto* picture = dynamic_cast<wxRichTextImage*>(object)) {
                // A picture stands outside the character tags, so text after it opens a fresh set
                // even when its format is unchanged.
                close();
                if (!picture->IsEmpty() || picture->GetImageBlock().GetData()) {
                    begin();
                    writer.writeImage(picture);
                }
            }
        }
        close();
        writer.endParaFormat(bufferAttr, paraAttr);
    }
    writer.closeAllLists();
    if (writer.divOpen)
        writer.out += "</div>";
    return std::move(writer.out);
}
