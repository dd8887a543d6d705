// The desktop font loaded beside the start-up: the GUI thread takes the
// worker's font map as its default, its text layouts work on it, and a
// worker that was never told the font, or a second round, neither hangs
// nor changes the default.
#include <gtest/gtest.h>

#include <pango/pangocairo.h>
#include <wx/dcclient.h>
#include <wx/frame.h>

#include "gui/shell/fontwarmup.h"
#include "guisupport.h"

namespace shelltest {
namespace {

using GuiFontWarmup = testsupport::gui_test;

PangoFontMap* defaultMap() { return pango_cairo_font_map_get_default(); }

TEST_F(GuiFontWarmup, TheWarmedMapBecomesTheDefaultAndMeasuresText) {
    PangoFontMap* before = defaultMap();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        gui::detail::startFontWarmup();
        gui::detail::warmFonts();
        gui::detail::takeWarmFonts();
        PangoFontMap* now = defaultMap();
        EXPECT_NE(now, before);
        before = now;
        auto* frame = new wxFrame(nullptr, wxID_ANY, "warm");
        frame->Show();
        wxClientDC dc(frame);
        const wxSize extent = dc.GetTextExtent("Hg File View");
        EXPECT_GT(extent.x, 20);
        EXPECT_GT(extent.y, 5);
        EXPECT_GT(frame->GetCharHeight(), 5);
    }
}

TEST_F(GuiFontWarmup, AWorkerNeverToldTheFontEndsWithoutChangingTheDefault) {
    PangoFontMap* before = defaultMap();
    gui::detail::takeWarmFonts();  // nothing started
    gui::detail::startFontWarmup();
    gui::detail::takeWarmFonts();  // started, never told
    EXPECT_EQ(defaultMap(), before);
}

}  // namespace
}  // namespace shelltest
