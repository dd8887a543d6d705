// What the viewer tests share, over the item-frame fixture (a real
// storage.sqlite, the catalogue's pictures, the scripted prompt): the
// settings object with a scripted warning presenter, items stored and shown
// in the real viewer, and the real mouse (XTest) on windows shown on the
// display.
// GUI thread only.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include <gtk/gtk.h>
#include <wx/toplevel.h>
#include <wx/uiaction.h>

#include "config.h"
#include "itemframes_fixture.h"
#include "warning.h"
#include "zuzedozav/block.h"
#include "zuzedozav/typedata/basetype.h"

namespace viewers {

using namespace std::chrono_literals;

class viewers_test : public itemframes::frames_test {
protected:
    void SetUp() override {
        frames_test::SetUp();
        cfg.reset(new config_t(profile->dir.path() / "profile.cfg"));
        for (auto& token : warning::all()) token->disabled = false;
        config_t::setWarningPresenter([this](boost::shared_ptr<warning::base_token_t> token) {
            warned.push_back(token->key.string());
            return warningAnswer;
        });
    }
    void TearDown() override {
        frames_test::TearDown();
        config_t::setWarningPresenter({});
        for (auto& token : warning::all()) token->disabled = false;
        cfg.reset();
    }

    // Stores the item (the server's copy) and shows it in a new viewer;
    // the viewer's panel.
    wxWindow* show(velmora::json_t const& item) {
        EXPECT_TRUE(db->addOrUpdate(zuzedozav::block_t(item, false), zuzedozav::override::server));
        zuzedozav::typedata::object_t o =
            zuzedozav::typedata::load(zuzedozav::uuid_t(item["uuid"].asString().string()));
        EXPECT_TRUE(o);
        if (!o) return nullptr;
        viewframe_t* viewer = o->view(wxPoint(0, 0), nullptr);
        EXPECT_TRUE(viewer);
        if (!viewer) return nullptr;
        onScreen(viewer);
        return viewer->getContent();
    }

    static void settle(std::chrono::milliseconds span = 150ms) {
        testsupport::pumpUntil([] { return false; }, span);
    }
    static void onScreen(wxWindow* window) {
        window->Show();
        window->Raise();
        testsupport::pumpUntil([&] { return window->IsShownOnScreen(); }, 2s);
        settle(300ms);
    }
    // The real pointer at `at` (client coordinates of `window`; its centre
    // when unset), then a click or a double click.
    static void mouse(wxWindow* window, bool twice, wxPoint at = wxDefaultPosition) {
        if (at == wxDefaultPosition) at = wxPoint(window->GetClientSize().x / 2, window->GetClientSize().y / 2);
        wxPoint const screen = window->ClientToScreen(at);
        wxUIActionSimulator sim;
        sim.MouseMove(screen.x, screen.y);
        settle(100ms);
        if (twice)
            sim.MouseDblClick();
        else
            sim.MouseClick();
        settle(200ms);
    }

    // A PNG of what the window draws now: the top-level widget drawn into an
    // image, not read from the screen, which under Xvfb without a window
    // manager may still show the state the process drew first.
    static void shot(wxWindow* window, std::string const& name) {
        wxWindow* top = wxGetTopLevelParent(window);
        onScreen(top);
        top->Layout();
        top->Refresh();
        top->Update();
        settle(100ms);
        GtkWidget* widget = top->GetHandle();
        ASSERT_TRUE(widget && gtk_widget_get_realized(widget)) << name;
        int const width = gtk_widget_get_allocated_width(widget);
        int const height = gtk_widget_get_allocated_height(widget);
        ASSERT_GT(width, 1) << name;
        ASSERT_GT(height, 1) << name;
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
        cairo_t* cr = cairo_create(surface);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        gtk_widget_draw(widget, cr);
        cairo_destroy(cr);
        cairo_surface_flush(surface);
        std::string const file = (itemframes::shotFolder() / (name + ".png")).string();
        cairo_status_t const written = cairo_surface_write_to_png(surface, file.c_str());
        cairo_surface_destroy(surface);
        EXPECT_EQ(written, CAIRO_STATUS_SUCCESS) << file << ": " << cairo_status_to_string(written);
    }

    bool viewerOpen() const { return !open<viewframe_t>().empty(); }
    bool editorOpen() const { return !open<editframe_t>().empty(); }
    void closeAll() {
        for (wxWindow* w : wxTopLevelWindows)
            if (!wxTheApp->IsScheduledForDestruction(w)) w->Destroy();
        testsupport::pumpUntil([] { return wxTopLevelWindows.empty(); }, 5s);
    }

    std::vector<std::string> warned;
    bool warningAnswer = true;
};

}  // namespace viewers
