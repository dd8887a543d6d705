/*
 * Shows the stored item counts per type as one scrollable text and remembers whether the home
 * screen or one notebook is current. Setting a persona only stores state; the text changes when
 * updateData runs.
 */
#include "gui/homewindow.h"

#include <algorithm>

#include <wx/sizer.h>
#include <wx/stattext.h>

#include "globals.h"
#include "gui/shell/frame.h"
#include "localdb.h"

namespace gui {

homewindow_t::homewindow_t(frame_t* frame)
    : wxScrolledWindow(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                       wxVSCROLL | wxHSCROLL | wxFULL_REPAINT_ON_RESIZE),
      mFrame(frame)
{
    // Starts empty, and stays so until the first updateData.
    mCounts = new wxStaticText(this, wxID_ANY, wxString());
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(mCounts, wxSizerFlags(0).Border(wxALL, 8));
    SetSizer(sizer);
    SetScrollRate(8, 8);
    SetMinSize(wxSize(480, 320));
}

void homewindow_t::setHomePersona() { mHome = true; }

void homewindow_t::setNotebookPersona(const zuzedozav::uuid_t& notebook, zuzedozav::type::type_t type)
{
    mHome = false;
    mNotebook = notebook;
    mType = type;
}

boost::optional<zuzedozav::uuid_t> homewindow_t::selectedNotebook() const
{
    // mNotebook keeps the last notebook after a return to the home persona, so mHome decides
    // first.
    if (mHome)
        return boost::none;
    return mNotebook;
}

void homewindow_t::onItemMenuCommand(menuid::type_t) {}

void homewindow_t::updateData()
{
    // Without a database the previous text stays.
    if (!db)
        return;
    std::vector<unsigned long> types = db->getTypes();
    // Types with equal sortorder come in no guaranteed order.
    std::sort(types.begin(), types.end(), [](unsigned long a, unsigned long b) {
        return zuzedozav::type::sortorder(static_cast<unsigned>(a)) <
               zuzedozav::type::sortorder(static_cast<unsigned>(b));
    });
    wxString text;
    for (unsigned long code : types) {
        wxString name = zuzedozav::type::display(static_cast<unsigned>(code));
        if (name.empty())
            name = wxString::FromUTF8(zuzedozav::type::str(static_cast<unsigned>(code)));
        text << name << ": " << db->getTypeCounts(code) << "\n";
    }
    mCounts->SetLabel(text);
    // Longer text needs a larger virtual size, or the scrollbars would not reach the last lines.
    Layout();
    FitInside();
}

wxString homewindow_t::countsText() const { return mCounts->GetLabel(); }

}  // namespace gui
