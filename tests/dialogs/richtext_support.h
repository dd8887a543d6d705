// A real rich-text control in a shown frame for the note HTML tests, the
// control's content described by attribute names, and pictures of windows.
// GUI thread only.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/richtext/richtextctrl.h>

#include "gui/wxstring.h"
#include "guisupport.h"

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

// The window as the screen shows it, saved as PNG under the build folder;
// returns the picture.
inline wxImage screenshot(wxWindow* window, const std::string& name)
{
    // Painting reaches the screen through the X server: give it a moment.
    window->Refresh();
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    testsupport::pumpUntil([&] { return std::chrono::steady_clock::now() >= until; });
    window->Update();
    testsupport::pump();
    const wxRect r = window->GetScreenRect();
    wxBitmap shot(r.width, r.height, 24);
    {
        wxScreenDC screen;
        wxMemoryDC dc(shot);
        dc.Blit(0, 0, r.width, r.height, &screen, r.x, r.y);
    }
    const wxImage image = shot.ConvertToImage();
    const std::filesystem::path dir = BRINDLE_SCREENSHOT_DIR;
    std::filesystem::create_directories(dir);
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    EXPECT_TRUE(image.SaveFile(wxString::FromUTF8((dir / (name + ".png")).string()), wxBITMAP_TYPE_PNG));
    return image;
}

}  // namespace notehtmltest
