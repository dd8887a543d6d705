#include "dialogs/notehtml.h"

#include <algorithm>
#include <optional>
#include <vector>

#include <wx/artprov.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/richtext/richtextctrl.h>
#include <wx/richtext/richtextstyles.h>

#include "dialogs/notehtml_lex.h"
#include "globals.h"
#include "gui/wxstring.h"
#include "pictures/zipimages.h"
#include "utility/zipresource.h"

namespace {

using namespace notehtml_chars;
using namespace notehtml_lex;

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
        made = pictures::readImage(*iconres, wxT("missing.png"));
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

// -- reading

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
