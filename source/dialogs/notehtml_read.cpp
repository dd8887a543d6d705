#include "dialogs/notehtml.h"

#include <algorithm>
#include <cwctype>
#include <cstdint>
#include <map>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <wx/artprov.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/richtext/richtextctrl.h>
#include <wx/richtext/richtextstyles.h>

#include "dialogs/notehtml_chars.h"
#include "globals.h"
#include "gui/wxstring.h"
#include "utility/zipresource.h"
#include "velmora/u16string.h"

namespace {

using namespace notehtml_chars;

// -- the entity maps

std::unordered_map<wchar_t, std::string> x1;  // code point -> "&name;"

void init()
{
    if (!x1.empty())
        return;
    for (const notehtml_entities::entity_t* e = notehtml_entities::rawdata; e->codepoint != 0; ++e) {
        x1.emplace(e->codepoint, e->name);
    }
}

// -- alignment names

bool _same(const std::string& value, const char* name)
{
    std::size_t i = 0;
    for (; name[i]; ++i)
        if (i >= value.size() || lower(value[i]) != name[i])
            return false;
    return i == value.size();
}

std::optional<wxTextAttrAlignment> align(const std::string& value)
{
    if (_same(value, "center"))
        return wxTEXT_ALIGNMENT_CENTRE;
    if (_same(value, "right"))
        return wxTEXT_ALIGNMENT_RIGHT;
    if (_same(value, "justify"))
        return wxTEXT_ALIGNMENT_JUSTIFIED;
    if (_same(value, "left"))
        return wxTEXT_ALIGNMENT_LEFT;
    return std::nullopt;
}

// -- one parsed tag

struct tag {
    std::string name;
    std::string text;
    bool closing = false;
    // The parser reached the tag's ">".
    bool ended = false;
    std::map<std::string, std::string> attribs;
    std::map<std::string, std::string> rawAttribs;

    tag(iterator& it, iterator end);
    bool parseAttrib(iterator& it, iterator end);
    std::string attrib(const std::string& key) const
    {
        auto found = attribs.find(key);
        return found == attribs.end() ? std::string() : found->second;
    }
};

void _skipSpaces(iterator& it, iterator end)
{
    while (it != end && *it == ' ')
        ++it;
}

tag::tag(iterator& it, iterator end)
{
    const iterator start = it;
    ++it;
    if (it != end && *it == '/') {
        closing = true;
        ++it;
    }
    while (it != end && letter(*it))
        name += lower(*it++);
    while (parseAttrib(it, end)) {
    }
    _skipSpaces(it, end);
    if (it != end && *it == '/')
        ++it;
    if (it != end && *it == '>') {
        ++it;
        ended = true;
    }
    text.assign(start, it);
}

bool tag::parseAttrib(iterator& it, iterator end)
{
    const iterator mark = it;
    _skipSpaces(it, end);
    if (it == end || !letter(*it))
        return false;
    std::string key;
    while (it != end && letter(*it))
        key += lower(*it++);
    _skipSpaces(it, end);
    if (it == end || *it != '=') {
        it = mark;
        return false;
    }
    ++it;
    _skipSpaces(it, end);
    std::string value, raw;
    if (it != end && *it == '"') {
        const iterator from = it++;
        const iterator first = it;
        while (it != end && *it != '"')
            ++it;
        value.assign(first, it);
        if (it != end)
            ++it;
        raw.assign(from, it);
    } else if (it != end && digit(*it)) {
        const iterator first = it;
        while (it != end && digit(*it))
            ++it;
        value.assign(first, it);
        raw = value;
    } else {
        it = mark;
        return false;
    }
    attribs.emplace(key, value);
    rawAttribs.emplace(key, raw);
    return true;
}

// -- the value of a style attribute

struct style {
    std::optional<wxTextAttrAlignment> alignment;
    std::optional<std::string> textAlign;

    explicit style(const std::string& value)
    {
        iterator it = value.begin();
        while (parseItem(it, value.end())) {
        }
    }
    bool parseItem(iterator& it, iterator end)
    {
        _skipSpaces(it, end);
        std::string property;
        while (it != end && (letter(*it) || *it == '-'))
            property += lower(*it++);
        _skipSpaces(it, end);
        if (it != end && *it == ':')
            ++it;
        _skipSpaces(it, end);
        if (it == end)
            return false;
        const iterator first = it;
        while (it != end && *it != ';')
            ++it;
        std::string item(first, it);
        if (it != end)
            ++it;
        if (property == "text-align") {
            alignment = align(item);
            textAlign = std::move(item);
        }
        return true;
    }
};

// -- the toolkit's tags, for the bound on nesting

// A tag as the toolkit's HTML window finds it: from "<" to the next ">",
// named by what follows the "<" up to a blank or the ">" (255 characters at
// most, upper case, up to a NUL as its comparison reads it); an end tag's
// name leaves out its "/". A comment is a tag of neither kind.
struct wxtag_t {
    std::size_t begin, end;
    bool closing;
    bool comment;
    std::wstring name;
};

// The code point at `at` (a stray byte stands for itself) and its length.
std::pair<wchar_t, std::size_t> _codepoint(const std::string& s, std::size_t at)
{
    const unsigned char c = static_cast<unsigned char>(s[at]);
    const std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n <= 1 || at + n > s.size())
        return {wchar_t(c), 1};
    std::uint32_t v = c & (0x7F >> n);
    for (std::size_t i = 1; i < n; ++i) {
        const unsigned char k = static_cast<unsigned char>(s[at + i]);
        if ((k & 0xC0) != 0x80)
            return {wchar_t(c), 1};
        v = (v << 6) | (k & 0x3F);
    }
    return {wchar_t(v), n};
}

// At "<": the end of a comment begun there, "--", blanks and ">" closing it;
// one never closed hides only its "<!--". Zero when no comment begins.
std::size_t _commentEnd(const std::string& s, std::size_t at)
{
    if (s.compare(at, 4, "<!--") != 0)
        return 0;
    int dashes = 0;
    for (std::size_t p = at + 4; p < s.size(); ++p) {
        const char c = s[p];
        if ((c == ' ' || c == '\n' || c == '\r' || c == '\t') && dashes >= 2)
            continue;
        if (c == '>' && dashes >= 2)
            return p + 1;
        dashes = c == '-' ? dashes + 1 : 0;
    }
    return at + 4;
}

// The tags and comments of `s` in order.
std::vector<wxtag_t> _wxtags(const std::string& s)
{
    std::vector<wxtag_t> tags;
    const std::size_t n = s.size();
    for (std::size_t p = 0; p < n; ++p) {
        if (s[p] != '<')
            continue;
        if (const std::size_t end = _commentEnd(s, p)) {
            tags.push_back({p, end, false, true, {}});
            p = end - 1;
            continue;
        }
        wxtag_t t{p, 0, p + 1 < n && s[p + 1] == '/', false, {}};
        std::size_t q = p + 1;
        bool cut = false;
        for (int count = 0; q < n && count < 255; ++count) {
            const auto [c, length] = _codepoint(s, q);
            if (c == L'>' || std::iswspace(wint_t(c)))
                break;
            if (c == 0)
                cut = true;
            if (!cut)
                t.name += wchar_t(std::towupper(wint_t(c)));
            q += length;
        }
        while (q < n && s[q] != '>')
            ++q;
        // Without its ">" it is text, and so is all that follows.
        if (q == n)
            break;
        if (t.closing)
            t.name.erase(0, 1);
        t.end = q + 1;
        p = q;
        tags.push_back(std::move(t));
    }
    return tags;
}

bool _rawContent(const wxtag_t& t) { return t.name == L"SCRIPT" || t.name == L"STYLE"; }

// Start tags whose handlers in the HTML window parse what follows them as
// their content even when no end tag comes: such a tag holds the rest of
// the page, and each one left open parses the rest one level deeper (a
// table's cells too). Measured against the window's own parser; tags not
// named here hold nothing unless paired.
bool _holdsRest(const wxtag_t& t)
{
    static const std::unordered_set<std::wstring> names{
        L"ADDRESS", L"B", L"BIG", L"BLOCKQUOTE", L"CITE", L"CODE", L"DEL", L"DL", L"EM", L"FONT",
        L"H1", L"H2", L"H3", L"H4", L"H5", L"H6", L"I", L"KBD", L"MAP", L"OL", L"PRE", L"SAMP",
        L"SMALL", L"SPAN", L"STRIKE", L"STRONG", L"SUB", L"SUP", L"TABLE", L"TD", L"TH", L"TT", L"U",
        L"UL"};
    return !t.closing && !t.comment && names.contains(t.name);
}

// A list item's start tag.
bool _openItem(const wxtag_t& t) { return !t.closing && !t.comment && t.name == L"LI"; }

// A tag whose reading the window's parts might not agree on: a name other
// than letters and digits, a "<" inside, or a quote left open.
bool _odd(const std::string& s, const wxtag_t& t)
{
    if (t.name.empty())
        return true;
    for (wchar_t c : t.name)
        if (!((c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9')))
            return true;
    std::size_t quotes = 0, apostrophes = 0;
    for (std::size_t p = t.begin + 1; p < t.end; ++p) {
        if (s[p] == '<')
            return true;
        quotes += s[p] == '"';
        apostrophes += s[p] == '\'';
    }
    return quotes % 2 != 0 || apostrophes % 2 != 0;
}

// -- shared resources

wxRichTextStyleSheet* standardStyleSheet()
{
    static wxRichTextStyleSheet* sheet = new wxRichTextStyleSheet;
    static bool made = false;
    if (!made) {
        made = true;
        auto* links = new wxRichTextCharacterStyleDefinition(wxT("links"));
        wxRichTextAttr attr;
        attr.SetTextColour(wxColour(0, 0, 255));
        attr.SetFontUnderlined(true);
        links->SetStyle(attr);
        sheet->AddCharacterStyle(links);
    }
    return sheet;
}

wxRichTextListStyleDefinition* _listStyle(int indent, int subIndent, int bulletStyle, const wxString& bulletName)
{
    auto* def = new wxRichTextListStyleDefinition(wxEmptyString);
    wxRichTextAttr* level = def->GetLevelAttributes(0);
    level->SetLeftIndent(indent, subIndent);
    level->SetBulletStyle(bulletStyle);
    if (!bulletName.empty())
        level->SetBulletName(bulletName);
    return def;
}

std::optional<wxImage>& _placeholder()
{
    static auto* image = new std::optional<wxImage>;
    return *image;
}

// -- the reader

// The reader builds the paragraphs itself and hands them to the buffer
// whole: the control's own writing calls merge runs and update positions
// over the whole buffer on every call, which makes a long note take time
// that grows with its square. The styles begun and ended are still the
// control's (its style stack and default style), a run takes the character
// part of the style in effect as the control's writing does, and lists are
// styled by the control once the paragraphs stand.
class reader_t {
public:
    explicit reader_t(wxRichTextCtrl* ctrl) : _ctrl(ctrl) { _break(); }
    ~reader_t()
    {
        for (wxRichTextParagraph* p : _paras)
            delete p;
    }
    reader_t(const reader_t&) = delete;
    reader_t& operator=(const reader_t&) = delete;

    void read(const std::string& html)
    {
        const iterator end = html.end();
        iterator it = html.begin();
        while (it != end) {
            if (*it == '<') {
                tag t(it, end);
                _apply(t);
            } else if (*it == '&') {
                const wchar_t c = reference(it, end);
                // Written back as "<br>", the control's line break would read
                // as a paragraph break: it is one from the start.
                if (c == linebreak)
                    _newline();
                else
                    _text(wxString(c));
            } else {
                const iterator first = it;
                while (it != end && *it != '<' && *it != '&')
                    ++it;
                _text(gui::wx(std::string(first, it)));
            }
        }
        _flush();
        _finish();
    }

private:
    struct list_t {
        std::size_t first, last;  // paragraph indexes
        bool numbered;
    };

    // Text waits until a tag that acts, so that runs, references and unknown
    // tags between them make one run. Line ends become LF first, piece by
    // piece; each LF is a paragraph break.
    void _text(wxString text)
    {
        if (text.find('\r') != wxString::npos) {
            text.Replace(wxT("\r\n"), wxT("\n"));
            text.Replace(wxT("\r"), wxT("\n"));
        }
        _pending += text;
    }

    void _flush()
    {
        std::size_t from = 0;
        for (std::size_t at; (at = _pending.find('\n', from)) != wxString::npos; from = at + 1) {
            _run(_pending.substr(from, at - from));
            _break();
        }
        _run(_pending.substr(from));
        _pending.clear();
    }

    void _newline()
    {
        _flush();
        _break();
    }

    wxRichTextAttr _charStyle() const
    {
        wxRichTextAttr para, chars;
        wxRichTextSplitParaCharStyles(_ctrl->GetBuffer().GetDefaultStyle(), para, chars);
        return chars;
    }

    // A new paragraph with the empty run that stands for the style at its
    // start. Paragraphs hold no character style, and their alignment comes
    // only with content.
    void _break()
    {
        wxRichTextAttr chars = _charStyle();
        _paras.push_back(new wxRichTextParagraph(wxEmptyString, nullptr, nullptr, &chars));
        _filled = false;
    }

    // Content written under an alignment aligns its paragraph.
    wxRichTextParagraph* _content()
    {
        wxRichTextParagraph* para = _paras.back();
        const wxRichTextAttr& current = _ctrl->GetBuffer().GetDefaultStyle();
        if (current.HasAlignment())
            para->GetAttributes().SetAlignment(current.GetAlignment());
        _filled = true;
        // The empty run goes once there is content.
        wxRichTextObjectList::compatibility_iterator last = para->GetChildren().GetLast();
        if (last && last->GetData()->IsEmpty() && dynamic_cast<wxRichTextPlainText*>(last->GetData()))
            para->RemoveChild(last->GetData(), true);
        return para;
    }

    void _run(const wxString& text)
    {
        if (text.empty())
            return;
        wxRichTextAttr chars = _charStyle();
        wxRichTextParagraph* para = _content();
        wxRichTextObjectList::compatibility_iterator last = para->GetChildren().GetLast();
        auto* run = last ? dynamic_cast<wxRichTextPlainText*>(last->GetData()) : nullptr;
        if (run && run->GetAttributes() == chars)
            run->SetText(run->GetText() + text);
        else
            para->AppendChild(new wxRichTextPlainText(text, para, &chars));
    }

    // Only a whole picture tag is kept: written back verbatim, a tag cut
    // short would take the text after it into itself, so it is text.
    void _picture(const std::string& source)
    {
        if (!_image) {
            wxImage placeholder = getPlaceholderImage();
            _image.emplace();
            _image->MakeImageBlock(placeholder, wxBITMAP_TYPE_PNG);
        }
        wxRichTextAttr attr = _charStyle();
        attr.SetCharacterStyleName(wxT("image#") + gui::wx(source));
        wxRichTextParagraph* para = _content();
        para->AppendChild(new wxRichTextImage(*_image, para, &attr));
    }

    std::size_t _current() const { return _paras.size() - 1; }

    // Ends the most recently begun style of whatever kind, as every end
    // operation of the control does; nothing when none is begun. A style
    // begun past the nesting limit was only counted, and is ended so.
    void _end()
    {
        if (_unbegun > 0)
            --_unbegun;
        else if (_ctrl->GetBuffer().GetStyleStackSize() > 0)
            _ctrl->EndStyle();
    }

    template <class Begin>
    void _begin(Begin&& begin)
    {
        if (_ctrl->GetBuffer().GetStyleStackSize() >= cNestingLimit)
            ++_unbegun;
        else
            begin();
    }

    void _apply(const tag& t)
    {
        const std::string& n = t.name;
        if (n == "img" && !t.ended) {
            _text(gui::wx(t.text));
            return;
        }
        static const char* const acting[] = {"br", "i", "b", "u", "ol", "ul", "li", "p", "div", "a", "img"};
        if (std::find(std::begin(acting), std::end(acting), n) == std::end(acting))
            return;
        _flush();
        if (n == "br") {
            _break();
        } else if (n == "i") {
            t.closing ? _end() : _begin([&] { _ctrl->BeginItalic(); });
        } else if (n == "b") {
            t.closing ? _end() : _begin([&] { _ctrl->BeginBold(); });
        } else if (n == "u") {
            t.closing ? _end() : _begin([&] { _ctrl->BeginUnderline(); });
        } else if (n == "ol" || n == "ul") {
            // A list runs from the paragraph its opening tag stood in to the
            // one its closing tag stands in, even an empty last item, and not
            // the one the break opens.
            if (!t.closing) {
                _listStart = _current();
                return;
            }
            _lists.push_back({_listStart, _current(), n == "ol"});
            _break();
        } else if (n == "li") {
            // A paragraph that an item already took is not the next item's,
            // though it is still empty.
            if (!t.closing) {
                if (_filled || _current() == _itemAt)
                    _break();
                _itemAt = _current();
            }
        } else if (n == "p") {
            if (!t.closing) {
                if (auto a = align(t.attrib("align"))) {
                    _pAlign.push_back(*a);
                    _begin([&] { _ctrl->BeginAlignment(*a); });
                }
                return;
            }
            if (!_pAlign.empty()) {
                _end();
                _pAlign.pop_back();
            }
            _break();
        } else if (n == "div") {
            if (!t.closing) {
                if (auto a = style(t.attrib("style")).alignment) {
                    _divAlign.push_back(*a);
                    _begin([&] { _ctrl->BeginAlignment(*a); });
                }
            } else if (!_divAlign.empty()) {
                _end();
                _divAlign.pop_back();
            }
        } else if (n == "a") {
            t.closing ? _end() : _begin([&] { _ctrl->BeginURL(gui::wx(t.attrib("href")), wxT("links")); });
        } else if (n == "img") {
            _picture(t.text);
        }
    }

    // Every written note ends with a break; the empty paragraph it opens is
    // not part of the note. The paragraphs replace the buffer's, styled as
    // lists in the order their closing tags came: a paragraph ends in the
    // last list that holds it, so it is styled once, by that list.
    void _finish()
    {
        if (_paras.size() > 1 && !_filled) {
            delete _paras.back();
            _paras.pop_back();
        }
        std::vector<wxRichTextParagraph*> paras;
        paras.swap(_paras);
        _styleLists(paras);
        wxRichTextBuffer& buffer = _ctrl->GetBuffer();
        buffer.DeleteChildren();
        for (wxRichTextParagraph* p : paras)
            buffer.AppendChild(p);
        buffer.UpdateRanges();
        buffer.Invalidate(wxRICHTEXT_ALL);
    }

    // Each run of paragraphs that one list ends holding is styled by the
    // control's own list styling, in a buffer of that run alone: in the
    // note's buffer each styling walks the paragraphs from the first, and
    // a note of many lists would take time that grows with its square.
    void _styleLists(const std::vector<wxRichTextParagraph*>& paras)
    {
        constexpr std::size_t none = std::size_t(-1);
        const std::size_t count = paras.size();
        std::vector<std::size_t> owner(count, none);
        // The next paragraph from i on that no later list took, found
        // through links that are shortened as they are followed.
        std::vector<std::size_t> next(count + 1);
        for (std::size_t i = 0; i <= count; ++i)
            next[i] = i;
        auto free = [&](std::size_t i) {
            std::size_t root = i;
            while (next[root] != root)
                root = next[root];
            while (next[i] != root) {
                const std::size_t up = next[i];
                next[i] = root;
                i = up;
            }
            return root;
        };
        for (std::size_t l = _lists.size(); l-- > 0;) {
            const std::size_t last = std::min(_lists[l].last, count - 1);
            for (std::size_t i = free(_lists[l].first); i <= last; i = free(i)) {
                owner[i] = l;
                next[i] = i + 1;
            }
        }
        wxRichTextBuffer scratch;
        for (std::size_t i = 0; i < count;) {
            std::size_t end = i + 1;
            while (end < count && owner[end] == owner[i])
                ++end;
            if (owner[i] != none) {
                const list_t& l = _lists[owner[i]];
                for (std::size_t k = i; k < end; ++k)
                    scratch.AppendChild(paras[k]);
                scratch.UpdateRanges();
                const wxRichTextRange range(0, paras[end - 1]->GetRange().GetEnd());
                // A numbered run goes on counting from where its list began.
                if (l.numbered)
                    scratch.SetListStyle(range, getNumberListStyle(), wxRICHTEXT_SETSTYLE_RENUMBER, int(i - l.first + 1), -1);
                else
                    scratch.SetListStyle(range, getBulletListStyle(), 0, 1, -1);
                scratch.GetChildren().Clear();
            }
            i = end;
        }
    }

    wxRichTextCtrl* _ctrl;
    std::vector<wxRichTextParagraph*> _paras;
    bool _filled = false;
    wxString _pending;
    std::optional<wxRichTextImageBlock> _image;
    std::size_t _listStart = 0;
    std::size_t _itemAt = std::size_t(-1);
    std::vector<list_t> _lists;
    std::vector<wxTextAttrAlignment> _pAlign, _divAlign;
    std::size_t _unbegun = 0;
};

// Ends what fill began on every road out, an exception's included.
class fill_scope_t {
public:
    explicit fill_scope_t(wxRichTextCtrl* ctrl) : _ctrl(ctrl)
    {
        _ctrl->Freeze();
        _ctrl->BeginSuppressUndo();
        _ctrl->EndAllStyles();
        _ctrl->Clear();
        // The caret's style of the previous content must not carry over.
        _ctrl->SetDefaultStyle(wxRichTextAttr());
    }
    ~fill_scope_t()
    {
        _ctrl->EndAllStyles();
        _ctrl->EndSuppressUndo();
        _ctrl->Thaw();
    }
    fill_scope_t(const fill_scope_t&) = delete;
    fill_scope_t& operator=(const fill_scope_t&) = delete;

private:
    wxRichTextCtrl* _ctrl;
};

// -- the writer

enum listtype_t { numbered = 1, bulleted = 2 };

bool xlateflags[128];

void _appendHex(std::string& out, unsigned long v)
{
    char digits[16];
    int n = 0;
    do {
        digits[n++] = "0123456789abcdef"[v & 15];
        v >>= 4;
    } while (v);
    while (n)
        out += digits[--n];
}

// A link target cannot leave its attribute: quotes, angle brackets, blanks
// and control characters are percent-encoded; the reader decodes nothing in
// attributes, so the encoded form reads back as it stands.
void _appendHref(std::string& out, const std::string& url)
{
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

    void beginParaFormat(const wxTextAttr& bufferAttr, const wxTextAttr& paraAttr)
    {
        if (paraAttr.HasBulletStyle()) {
            const int indent = paraAttr.GetLeftIndent();
            const listtype_t type = paraAttr.GetBulletStyle() == wxTEXT_ATTR_BULLET_STYLE_STANDARD ? bulleted : numbered;
            closeLists(indent);
            if (!listIndents.empty() && listIndents.back() == indent && listTypes.back() != type)
                closeLists(indent - 1);
            if ((listIndents.empty() && indent > 0) || (!listIndents.empty() && listIndents.back() < indent)) {
                listIndents.push_back(indent);
                listTypes.push_back(type);
                out += type == bulleted ? "<ul>" : "<ol>";
            }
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
        for (wchar_t c : points.wstring()) {
            if (c == linebreak) {
                out += "<br>";
            } else if (c >= 32 && c <= 127 && !xlateflags[c]) {
                out += char(c);
            } else if (auto found = x1.find(c); found != x1.end()) {
                out += found->second;
            } else {
                out += "&#";
                _appendHex(out, static_cast<unsigned long>(c));
                out += ';';
            }
        }
    }

    void writeImage(wxRichTextImage* picture)
    {
        static const wxString prefix = wxT("image#");
        const wxString& name = picture->GetAttributes().GetCharacterStyleName();
        if (name.StartsWith(prefix))
            out += gui::utf(name.Mid(prefix.length())).string();
    }

    // Font faces, sizes and colours are not part of note HTML.
    void writeFont(const wxTextAttr&) {}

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

bool _capitals(const wxTextAttr& a)
{
    return a.HasTextEffects() && (a.GetTextEffects() & wxTEXT_ATTR_EFFECT_CAPITALS);
}

}  // namespace

// -- the shared list styles and the placeholder picture

wxRichTextListStyleDefinition* getBulletListStyle()
{
    static wxRichTextListStyleDefinition* def =
        _listStyle(25, 50, wxTEXT_ATTR_BULLET_STYLE_STANDARD, wxT("standard/circle"));
    return def;
}

wxRichTextListStyleDefinition* getNumberListStyle()
{
    static wxRichTextListStyleDefinition* def =
        _listStyle(25, 50, wxTEXT_ATTR_BULLET_STYLE_ARABIC | wxTEXT_ATTR_BULLET_STYLE_PERIOD, wxEmptyString);
    return def;
}

wxRichTextListStyleDefinition* getNoListStyle()
{
    static wxRichTextListStyleDefinition* def = _listStyle(0, 0, wxTEXT_ATTR_BULLET_STYLE_NONE, wxEmptyString);
    return def;
}

wxImage getPlaceholderImage()
{
    std::optional<wxImage>& image = _placeholder();
    if (image && image->IsOk())
        return *image;
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    wxImage made;
    const wxBitmap art = wxArtProvider::GetBitmap(wxART_MISSING_IMAGE, wxART_OTHER);
    if (art.IsOk())
        made = art.ConvertToImage();
    if (!made.IsOk() && iconres)
        made = iconres->readImage(wxT("missing.png"));
    if (!made.IsOk()) {
        // Without any picture the tag would have no place in the editor and
        // would be lost when the note is written back.
        wxBitmap drawn(16, 16);
        {
            wxMemoryDC dc(drawn);
            dc.SetBackground(*wxWHITE_BRUSH);
            dc.Clear();
            dc.SetPen(*wxGREY_PEN);
            dc.SetBrush(*wxTRANSPARENT_BRUSH);
            dc.DrawRectangle(0, 0, 16, 16);
            dc.DrawLine(0, 0, 16, 16);
            dc.DrawLine(15, 0, -1, 16);
        }
        made = drawn.ConvertToImage();
    }
    image = made;
    return made;
}

void setPlaceholderImage(const wxImage& image) { _placeholder() = image; }

// -- reading and writing

void fill(wxRichTextCtrl* ctrl, const std::string& html)
{
    init();
    ctrl->SetStyleSheet(standardStyleSheet());
    {
        fill_scope_t scope(ctrl);
        reader_t(ctrl).read(html);
    }
    ctrl->MoveHome();
    ctrl->ShowPosition(ctrl->GetFirstVisiblePosition());
}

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

// -- the viewers' form

namespace {

std::string _simplified(const std::string& html)
{
    std::string out;
    out.reserve(html.size());
    const iterator end = html.end();
    iterator it = html.begin();
    while (it != end) {
        if (*it == '&' && it + 1 != end && it[1] == '#') {
            // The HTML window reads "&#" digits as decimal; note HTML's are
            // hexadecimal.
            const wchar_t c = reference(it, end);  // at "&#": the numeric road
            out += "&#x";
            _appendHex(out, static_cast<unsigned long>(c));
            out += ';';
            continue;
        }
        if (*it != '<') {
            out += *it++;
            continue;
        }
        const tag t(it, end);
        const auto found = t.attribs.find("style");
        if (found == t.attribs.end() || !(t.name == "br" || t.name == "div" || t.name == "p")) {
            out += t.text;
            continue;
        }
        out += '<';
        if (t.closing)
            out += '/';
        out += t.name;
        if (auto textAlign = style(found->second).textAlign)
            out += " ALIGN=\"" + *textAlign + "\"";
        for (const auto& [name, raw] : t.rawAttribs)
            if (name != "style")
                out += ' ' + name + '=' + raw;
        out += '>';
    }
    return out;
}

}  // namespace

std::string simplifyHtml(const std::string& html) { return boundNesting(_simplified(html)); }

velmora::u8string simplifyHtml(const velmora::u8string& html) { return velmora::u8string(simplifyHtml(html.string())); }

std::string boundNesting(const std::string& html)
{
    const std::vector<wxtag_t> tags = _wxtags(html);
    constexpr std::size_t none = std::size_t(-1);
    // Pairs first: whether a start tag opens a level depends on an end tag
    // that may come much later.
    std::vector<std::size_t> pair(tags.size(), none);
    std::unordered_map<std::wstring, std::vector<std::size_t>> unclosed;
    for (std::size_t i = 0; i < tags.size(); ++i) {
        const wxtag_t& t = tags[i];
        if (t.comment || _rawContent(t))
            continue;
        std::vector<std::size_t>& open = unclosed[t.name];
        if (!t.closing) {
            open.push_back(i);
        } else if (!open.empty()) {
            pair[i] = open.back();
            pair[open.back()] = i;
            open.pop_back();
        }
    }
    // How deep the window goes: each paired start tag parses what lies
    // before its end tag one level deeper, and a level ends once the parse
    // has passed its end, though the level around it may have ended before.
    std::vector<bool> dropped(tags.size(), false);
    bool changed = false;
    std::size_t deepest = 0;
    {
        std::vector<std::size_t> levels;  // where each open level ends
        std::vector<bool> items;          // whether it is an item left open
        std::size_t unended = 0;          // levels that end with the page
        for (std::size_t i = 0; i < tags.size(); ++i) {
            const wxtag_t& t = tags[i];
            while (!levels.empty() && levels.back() <= t.begin) {
                levels.pop_back();
                items.pop_back();
            }
            if (t.comment || _rawContent(t)) {
                dropped[i] = changed = true;
            } else if (!t.closing && pair[i] != none) {
                levels.push_back(tags[pair[i]].begin);
                items.push_back(false);
                deepest = std::max(deepest, levels.size() + unended);
            } else if (_openItem(t)) {
                // The window lays an item out inside its list until the
                // next item or the list's end.
                if (items.empty() || !items.back()) {
                    levels.push_back(levels.empty() ? html.size() : levels.back());
                    items.push_back(true);
                    deepest = std::max(deepest, levels.size() + unended);
                }
            } else if (_holdsRest(t)) {
                // Its level ends with the page; the counted depth may only
                // exceed the window's, never fall short of it.
                ++unended;
                deepest = std::max(deepest, levels.size() + unended);
            }
        }
    }
    // A deep page is flattened. Pairs that cross (an end tag coming while
    // a pair begun inside its pair is still open) lose their tags there
    // first: the window follows such pages by rules of its own, and what is
    // left nests so plainly that its depth is the depth counted here. Past
    // the limit a pair loses its tags. Dropping a pair leaves every other
    // pair as it was: no end tag between its two tags could pair with its
    // start tag, and none after them did.
    if (deepest > cNestingLimit / 2) {
        std::vector<std::size_t> open;    // kept levels, the innermost last
        std::vector<std::size_t> beyond;  // ends of pairs dropped past the limit
        bool beyondRest = false;          // one holding the rest was dropped so
        auto drop = [&](std::size_t i) {
            dropped[i] = changed = true;
            if (pair[i] != none)
                dropped[pair[i]] = true;
        };
        auto item = [&](std::size_t i) { return pair[i] == none && _openItem(tags[i]); };
        for (std::size_t i = 0; i < tags.size(); ++i) {
            const wxtag_t& t = tags[i];
            while (!beyond.empty() && beyond.back() <= t.begin)
                beyond.pop_back();
            if (!dropped[i] && (_odd(html, t) || (t.closing && pair[i] == none))) {
                if (pair[i] != none)
                    drop(i);
                dropped[i] = changed = true;
            }
            if (dropped[i])
                continue;
            // What the window would nest past the limit keeps no tag left
            // open: list items, paragraphs and rows there cost the window's
            // layout once for every level around them.
            if (pair[i] == none && (beyondRest || !beyond.empty())) {
                drop(i);
                continue;
            }
            // One left open holds the rest of the page, an item left open
            // the rest of its list: kept within the limit (the next item
            // takes its place), lost at the first end tag of a pair around
            // it that the window would not end it by.
            if (pair[i] == none && (_holdsRest(t) || item(i))) {
                if (item(i) && !open.empty() && item(open.back())) {
                    open.back() = i;
                } else if (open.size() < cNestingLimit) {
                    open.push_back(i);
                } else {
                    drop(i);
                    beyondRest = beyondRest || _holdsRest(t);
                }
                continue;
            }
            if (pair[i] == none)
                continue;
            if (!t.closing) {
                if (open.size() < cNestingLimit) {
                    open.push_back(i);
                } else {
                    drop(i);
                    beyond.push_back(tags[pair[i]].begin);
                }
                continue;
            }
            while (open.back() != pair[i]) {
                if (!item(open.back()))
                    drop(open.back());
                open.pop_back();
            }
            open.pop_back();
        }
    }
    if (!changed)
        return html;
    std::string out;
    out.reserve(html.size());
    std::size_t from = 0;
    for (std::size_t i = 0; i < tags.size(); ++i) {
        if (!dropped[i])
            continue;
        out.append(html, from, tags[i].begin - from);
        from = tags[i].end;
    }
    out.append(html, from, std::string::npos);
    return out;
}

std::string toHtmlViewable(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '&':
            out += "&amp;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}
