// The HTML window's own parser, with all the window's tag handlers, on a
// page: the depth of its tag calls (each handler that parses a tag's content
// and each paired tag without one parses it one call deeper, so that is the
// depth of its recursion) and the text it finds. For the tests and the fuzz
// target of the note HTML bound; needs the GUI started (the parser measures
// text on a device context).
#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>

#include <pthread.h>

#include <wx/dcgraph.h>
#include <wx/graphics.h>
#include <wx/html/htmlcell.h>
#include <wx/html/htmltag.h>
#include <wx/html/winpars.h>
#include <wx/image.h>

class htmldepth_t : public wxHtmlWinParser {
public:
    explicit htmldepth_t(const wxString& page)
    {
        wxImage image(16, 16);
        wxGCDC dc(wxGraphicsRenderer::GetDefaultRenderer()->CreateContextFromImage(image));
        SetDC(&dc);
        delete Parse(page);
    }
    std::size_t most = 0;
    wxString text;

    void AddText(const wxString& t) override
    {
        text += t;
        wxHtmlWinParser::AddText(t);
    }
    void AddTag(const wxHtmlTag& tag) override
    {
        ++_depth;
        most = std::max(most, _depth);
        wxHtmlWinParser::AddTag(tag);
        --_depth;
    }

private:
    std::size_t _depth = 0;
};

// Runs `work` on a thread of `stack` bytes while the caller waits, so that a
// recursion the bound should have cut overflows there. True once it ran.
inline bool onSmallStack(const std::function<void()>& work, std::size_t stack = 256 * 1024)
{
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0)
        return false;
    pthread_attr_setstacksize(&attr, stack);
    pthread_t thread;
    auto run = [](void* w) -> void* {
        (*static_cast<const std::function<void()>*>(w))();
        return nullptr;
    };
    const bool started = pthread_create(&thread, &attr, run, const_cast<std::function<void()>*>(&work)) == 0;
    pthread_attr_destroy(&attr);
    return started && pthread_join(thread, nullptr) == 0;
}
