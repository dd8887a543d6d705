// The About box: its version line, its size (its contents', not the one
// asked for), the product name's face and size, the link that opens one
// https address through the prompt seam, and every way of closing giving OK.
#include <wx/hyperlink.h>
#include <wx/settings.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include "constants.h"
#include "dialogs/aboutdialog.h"
#include "dialogs/makerpage.h"
#include "options_fixture.h"
#include "screenshot.h"

namespace dialogstest {
namespace {

constexpr long cStyle = wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL;

class GuiAboutDialog : public dialog_test {
protected:
    // drive is handed over before ShowModal, which blocks until the dialog ends, so drive has to
    // close the dialog itself. The code it closes with is what run returns.
    int run(const std::function<void(aboutdialog_t*)>& drive)
    {
        aboutdialog_t dialog(nullptr, aboutdialog_t::ID_DIALOG, "About Brindle", wxDefaultPosition,
                             wxSize(400, 300), cStyle);
        whenModal<aboutdialog_t>(drive);
        return dialog.ShowModal();
    }
};

// Builds the event a click on the control would send and processes it at once, so the dialog's
// handler has finished when this returns.
void _clickLink(aboutdialog_t* d)
{
    wxHyperlinkEvent e(d->link(), d->link()->GetId(), d->link()->GetURL());
    d->link()->GetEventHandler()->ProcessEvent(e);
}

TEST_F(GuiAboutDialog, ShowsTheVersionAtItsContentsSize)
{
    const int result = run([](aboutdialog_t* d) {
        EXPECT_EQ(d->versionLabel()->GetLabel(), "Version 0.99c-Mac");
        EXPECT_EQ(d->GetTitle(), "About Brindle");
        EXPECT_NE(d->GetSize(), wxSize(400, 300)) << "sized to its contents";
        EXPECT_EQ(d->GetMinSize(), d->GetSize()) << "and no smaller";
        const wxFont name = d->nameLabel()->GetFont();
        // The name's size follows the system font: with a default of 10 points it has to be 30.
        EXPECT_EQ(name.GetPointSize(), 3 * wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).GetPointSize());
        EXPECT_EQ(name.GetWeight(), wxFONTWEIGHT_BOLD);
        EXPECT_EQ(d->link()->GetURL().utf8_string(), constants::productPageUrl);
        // The picture has no accessor, so it is looked up by type among the dialog's direct
        // children; with several static bitmaps the last one would be taken.
        wxBitmap picture;
        for (wxWindow* child : d->GetChildren())
            if (auto* shown = dynamic_cast<wxStaticBitmap*>(child))
                picture = shown->GetBitmap();
        EXPECT_TRUE(picture.IsOk());
        if (picture.IsOk()) {
            EXPECT_EQ(picture.GetHeight(), 72);
        }
        guitest::screenshot(d, "about");
        press(d, wxID_OK);
    });
    EXPECT_EQ(result, wxID_OK);
}

TEST_F(GuiAboutDialog, TheLinkOpensOneHttpsAddressAndEveryCloseIsOk)
{
    const std::vector<std::pair<const char*, std::function<void(aboutdialog_t*)>>> endings = {
        {"ok", [](aboutdialog_t* d) { press(d, wxID_OK); }},
        {"escape", [](aboutdialog_t* d) { escape(d->link()); }},
        {"close box", [](aboutdialog_t* d) { d->Close(); }},
    };
    for (const auto& [what, end] : endings) {
        SCOPED_TRACE(what);
        // The prompt is shared by the three rounds, so the address of the round before has to go
        // for the count of one to hold.
        prompt.urls.clear();
        // The init-capture copies end because C++17 does not let a lambda capture a structured
        // binding by name.
        const int result = run([&, end = end](aboutdialog_t* d) {
            _clickLink(d);
            end(d);
        });
        EXPECT_EQ(result, wxID_OK);
        ASSERT_EQ(prompt.urls.size(), 1u) << "one launch, none by the control itself";
        EXPECT_EQ(prompt.urls[0].utf8_string(), constants::productPageUrl);
        // rfind with position 0 can match only at the very start, so a result of 0 means "begins
        // with". The added slash rules out a longer host name that merely starts with the same
        // letters.
        EXPECT_EQ(prompt.urls[0].utf8_string().rfind(constants::makerWebBase + "/", 0), 0u);
        EXPECT_EQ(prompt.urls[0].utf8_string().rfind("https://", 0), 0u);
    }
    // A browser that fails to start gets the error box.
    prompt.launchResult(false);
    prompt.expect("Error", wxOK, "Attempted to launch browser, but couldn't!");
    run([](aboutdialog_t* d) {
        _clickLink(d);
        press(d, wxID_OK);
    });
}

TEST(MakerPage, OnlyHttpsPagesOfTheMakersSite)
{
    const std::string& base = constants::makerWebBase;
    EXPECT_TRUE(dialogs::isMakerPage(constants::productPageUrl));
    EXPECT_TRUE(dialogs::isMakerPage(constants::releaseHistoryUrl));
    EXPECT_TRUE(dialogs::isMakerPage(constants::downloadPageUrl));
    // The refused addresses include the bare base without a path, a host that only extends the
    // base's name, and the same site over plain http: substr(5) drops "https" and leaves "://"
    // with the host, to which "http" is put in front.
    for (const std::string& url : {base, base + ".evil.example/", "http" + base.substr(5) + "/x",
                                   std::string("https://elsewhere.example/brindle/"), std::string("javascript:x")})
        EXPECT_FALSE(dialogs::isMakerPage(url)) << url;
}

}  // namespace
}  // namespace dialogstest
