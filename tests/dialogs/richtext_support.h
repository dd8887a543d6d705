// A real rich-text control in a shown frame for the note HTML tests, the
// control's content described by attribute names, and pictures of windows.
// GUI thread only.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/richtext/richtextctrl.h>

#include "gui/wxstring.h"
#include "guisupport.h"
#include "testsupport.h"

namespace notehtmltest {

// A toolkit assertion fails the test instead of opening a dialog.
inline void _assertFails(const wxString& file, int line, const wxString& func, const wxString& cond,
                         const wxString& msg)
{
    ADD_FAILURE_AT(file.utf8_str().data(), line)
        << "toolkit assertion in " << func.utf8_str().data() << ": " << cond.utf8_str().data() << " "
        << msg.utf8_str().data();
}

class richtext_test : public testsupport::gui_test {
protected:
    void SetUp() override
    {
        gui_test::SetUp();
        _previous = wxSetAssertHandler(_assertFails);
        frame = new wxFrame(nullptr, wxID_ANY, wxT("Note"), wxPoint(0, 0), wxSize(640, 480));
        ctrl = new wxRichTextCtrl(frame, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                  wxRE_MULTILINE | wxWANTS_CHARS);
        frame->Show();
        testsupport::pump();
    }
    void TearDown() override
    {
        gui_test::TearDown();
        wxSetAssertHandler(_previous);
    }

    wxFrame* frame = nullptr;
    wxRichTextCtrl* ctrl = nullptr;

private:
    wxAssertHandler_t _previous = nullptr;
};

inline std::string _shown(const wxString& text)
{
    std::string out;
    for (wxUniChar c : text) {
        const unsigned long v = c.GetValue();
        if (v < 0x20 || v == 0x7F) {
            char buf[16];
            std::snprintf(buf, sizeof buf, "\\x%02lx", v);
            out += buf;
        } else {
            out += wxString(c).utf8_str().data();
        }
    }
    return out;
}

// A run's attributes by name: bold, italic, underline (not for links),
// url=<target>, its alignment other than left, caps; a link that lacks the
// "links" look is marked.
inline std::string _names(const wxRichTextAttr& a)
{
    std::vector<std::string> names;
    if (a.HasFontWeight() && a.GetFontWeight() == wxFONTWEIGHT_BOLD)
        names.push_back("bold");
    if (a.HasFontItalic() && a.GetFontStyle() == wxFONTSTYLE_ITALIC)
        names.push_back("italic");
    const bool underlined = a.HasFontUnderlined() && a.GetFontUnderlined();
    if (a.HasURL()) {
        names.push_back("url=" + std::string(a.GetURL().utf8_str().data()));
        if (!underlined || !a.HasTextColour() || a.GetTextColour() != wxColour(0, 0, 255))
            names.push_back("unstyled-link");
    } else if (underlined) {
        names.push_back("underline");
    }
    switch (a.GetAlignment()) {
    case wxTEXT_ALIGNMENT_CENTRE:
        names.push_back("center");
        break;
    case wxTEXT_ALIGNMENT_RIGHT:
        names.push_back("right");
        break;
    case wxTEXT_ALIGNMENT_JUSTIFIED:
        names.push_back("justify");
        break;
    default:
        break;
    }
    if (a.HasTextEffects() && (a.GetTextEffects() & wxTEXT_ATTR_EFFECT_CAPITALS))
        names.push_back("caps");
    std::string out;
    for (const std::string& n : names)
        out += (out.empty() ? "" : ",") + n;
    return out;
}

// One line a paragraph: "[ul]" or "[ol]" for a list paragraph (a bullet
// style at left indent above 0; at indent 0 it is no list); then the runs,
// "(text){names}" for one with names; a picture is "{img:<kept text>}".
inline std::vector<std::string> dump(wxRichTextCtrl* ctrl)
{
    std::vector<std::string> paragraphs;
    wxRichTextBuffer& buffer = ctrl->GetBuffer();
    for (auto node = buffer.GetChildren().GetFirst(); node; node = node->GetNext()) {
        auto* para = dynamic_cast<wxRichTextParagraph*>(node->GetData());
        if (!para)
            continue;
        const wxRichTextAttr pa = para->GetCombinedAttributes();
        std::string line;
        if (pa.HasBulletStyle() && pa.GetLeftIndent() > 0) {
            if (pa.GetBulletStyle() == wxTEXT_ATTR_BULLET_STYLE_STANDARD)
                line += "[ul]";
            else if (pa.GetBulletStyle() == (wxTEXT_ATTR_BULLET_STYLE_ARABIC | wxTEXT_ATTR_BULLET_STYLE_PERIOD))
                line += "[ol]";
            else
                line += "[bullet " + std::to_string(pa.GetBulletStyle()) + "]";
        }
        // Runs whose names are equal are one run here, however the buffer
        // splits them.
        std::string run, runNames;
        auto flush = [&] {
            line += runNames.empty() ? run : "(" + run + "){" + runNames + "}";
            run.clear();
            runNames.clear();
        };
        for (auto child = para->GetChildren().GetFirst(); child; child = child->GetNext()) {
            wxRichTextObject* object = child->GetData();
            if (auto* text = dynamic_cast<wxRichTextPlainText*>(object)) {
                if (text->IsEmpty())
                    continue;
                const std::string names = _names(para->GetCombinedAttributes(text->GetAttributes()));
                if (names != runNames)
                    flush();
                run += _shown(text->GetText());
                runNames = names;
            } else if (auto* picture = dynamic_cast<wxRichTextImage*>(object)) {
                flush();
                const wxString name = picture->GetAttributes().GetCharacterStyleName();
                line += "{img:" + std::string(name.utf8_str().data()) + "}";
            } else {
                flush();
                line += "{object}";
            }
        }
        flush();
        paragraphs.push_back(line);
    }
    return paragraphs;
}

inline std::string joined(const std::vector<std::string>& lines)
{
    std::string out;
    for (const std::string& l : lines)
        out += l + "\n";
    return out;
}

// The window as the screen shows it, saved as PNG under the build folder.
// Other tests' windows share the display: the window is raised before each
// grab, and grabbed again (a few times) until `shows` accepts the picture.
inline wxImage screenshot(wxWindow* window, const std::string& name,
                          const std::function<bool(const wxImage&)>& shows = {})
{
    const std::filesystem::path dir = BRINDLE_SCREENSHOT_DIR;
    std::filesystem::create_directories(dir);
    const std::filesystem::path path = dir / (name + ".png");
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    wxImage image;
    for (int attempt = 0; attempt < 5; ++attempt) {
        window->Raise();
        window->Refresh();
        // Painting reaches the screen through the X server: give it a moment.
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
        testsupport::pumpUntil([&] { return std::chrono::steady_clock::now() >= until; });
        window->Update();
        testsupport::pump();
        // Grabbed by python3's Pillow from the X server, so that what the
        // screen holds is read by a peer and not through the toolkit.
        const wxRect r = window->GetScreenRect();
        const testsupport::process_result_t grab = testsupport::run_python(
            "import sys\n"
            "from PIL import ImageGrab\n"
            "x, y, w, h = (int(a) for a in sys.argv[1:5])\n"
            "ImageGrab.grab(bbox=(x, y, x + w, y + h), xdisplay=None).save(sys.argv[5])\n",
            {std::to_string(r.x), std::to_string(r.y), std::to_string(r.width), std::to_string(r.height), path.string()});
        EXPECT_EQ(grab.exit_code, 0) << grab.err;
        if (!image.LoadFile(wxString::FromUTF8(path.string()), wxBITMAP_TYPE_PNG))
            continue;
        if (!shows || shows(image))
            break;
    }
    EXPECT_TRUE(image.IsOk()) << path;
    return image;
}

}  // namespace notehtmltest
