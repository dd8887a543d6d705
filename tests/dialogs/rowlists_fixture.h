// What the checklist and contact-information panel tests share: stored
// items in a real storage.sqlite opened in the real editor, focus that the
// panels see (the toolkit's focus plus the focus event a window manager
// would give), the fetched record, and real mouse drags of a grip.
// GUI thread only.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include <wx/uiaction.h>

#include "dialogs/editframe.h"
#include "itemframes_fixture.h"
#include "zuzedozav/block.h"
#include "zuzedozav/typedata/basetype.h"

namespace rowlists {

inline std::string wireOf(std::string const& id) { return "/UUID(" + id + ")/"; }

// A sub-item of `kind` with its identifier, top-level name and properties.
inline std::string subitem(std::string const& kind, std::string const& id, std::string const& name,
                           std::string const& properties) {
    return R"({"uuid": ")" + wireOf(id) + R"(", "type": "/Type()" + kind + R"()/", "name": ")" + name +
           R"(", "properties": )" + properties + "}";
}

class rows_test : public itemframes::frames_test {
protected:
    void store(zuzedozav::type::type_t code, std::string const& id, std::string const& props) {
        ASSERT_TRUE(db->addOrUpdate(zuzedozav::block_t(itemframes::item(code, id, "Item", props), false),
                                    zuzedozav::override::server));
    }
    editframe_t* edit(std::string const& id, zuzedozav::typedata::extradata_t const* extra = nullptr) {
        zuzedozav::typedata::object_t o = zuzedozav::typedata::load(zuzedozav::uuid_t(wireOf(id)));
        EXPECT_TRUE(o);
        if (!o) return nullptr;
        editframe_t* editor = o->edit(wxPoint(20, 20), extra);
        settle();
        return editor;
    }
    void clearQueue() {
        profile->python("import sqlite3, sys\nc = sqlite3.connect(sys.argv[1])\n"
                        "c.execute('delete from changequeue')\nc.commit()\n");
    }
    // Lets the toolkit and the posted messages run for a moment.
    static void settle(int ms = 60) {
        testsupport::pumpUntil([] { return false; }, std::chrono::milliseconds(ms));
    }
    // The keyboard focus on `w`, and the focus event the panel listens to
    // (the display has no window manager to give it reliably).
    static void focus(wxWindow* w) {
        w->SetFocus();
        wxFocusEvent in(wxEVT_SET_FOCUS, w->GetId());
        in.SetEventObject(w);
        w->GetEventHandler()->ProcessEvent(in);
        settle();
    }
    // A real press on `grip`, moves by `dy` in `steps`, and the release
    // (none when `release` is false).
    static void dragGrip(wxWindow* grip, int dy, int steps = 4, bool release = true) {
        wxUIActionSimulator sim;
        wxRect const r = grip->GetScreenRect();
        wxPoint const at(r.x + r.width / 2, r.y + r.height / 2);
        sim.MouseMove(at);
        settle(80);
        sim.MouseDown();
        settle(80);
        for (int i = 1; i <= steps; ++i) {
            sim.MouseMove(at.x, at.y + dy * i / steps);
            settle(60);
        }
        if (!release) return;
        sim.MouseUp();
        settle(120);
    }
    static void releaseMouse() {
        wxUIActionSimulator sim;
        sim.MouseUp();
        settle(120);
    }
};

}  // namespace rowlists
