// The toolkit's own HTML parser with no handlers: every paired tag is parsed
// inside the one around it, so the depth of its tag calls is the depth of
// its recursion; and the text it finds. For the tests and the fuzz target of
// the note HTML bound.
#pragma once

#include <algorithm>
#include <cstddef>

#include <wx/html/htmlpars.h>
#include <wx/html/htmltag.h>

class htmldepth_t : public wxHtmlParser {
public:
    explicit htmldepth_t(const wxString& page)
    {
        AddTagHandler(new quiet_t);
        Parse(page);
    }
    std::size_t most = 0;
    wxString text;

    wxObject* GetProduct() override { return nullptr; }
    void AddText(const wxString& t) override { text += t; }
    void AddTag(const wxHtmlTag& tag) override
    {
        ++_depth;
        most = std::max(most, _depth);
        wxHtmlParser::AddTag(tag);
        --_depth;
    }

private:
    // One handler, so that the parser does not take itself for unlinked.
    class quiet_t : public wxHtmlTagHandler {
    public:
        wxString GetSupportedTags() override { return wxT("HTMLDEPTHPROBE"); }
        bool HandleTag(const wxHtmlTag&) override { return false; }
    };
    std::size_t _depth = 0;
};
