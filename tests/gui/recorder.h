// A frame that records every menu-command message it handles, and says
// whether each came on the GUI thread. It owns the beacon that guarded
// messages watch.
#pragma once

#include <vector>

#include <wx/frame.h>

#include "gui/message.h"
#include "velmora/tracker.h"

namespace guitest {

class recorder_t : public wxFrame {
public:
    explicit recorder_t(wxWindow* parent = nullptr, const wxString& title = "recorder")
        : wxFrame(parent, wxID_ANY, title)
    {
        Bind(wxEVT_MENU, [this](wxCommandEvent& e) {
            ids.push_back(e.GetId());
            offThread += gui::isGuiThread() ? 0 : 1;
        });
    }

    std::vector<int> ids;  // message ids handled, in order
    int offThread = 0;     // handled off the GUI thread (must stay 0)
    tracker::beacon_t alive;
};

}  // namespace guitest
