// The photo's view panel: the file viewer (viewfile.h) over the photo's
// record, asking the photo's warning before View; every label, tool tip and
// message is the file viewer's.
// GUI thread only.
#pragma once

#include "dialogs/viewfile.h"

class viewphoto_t : public viewfile_t {
    wxDECLARE_DYNAMIC_CLASS(viewphoto_t);

public:
    enum { ID_PANEL = 10205 };

    viewphoto_t();
    viewphoto_t(wxWindow* parent, wxWindowID id, wxPoint const& pos, wxSize const& size, long style);

protected:
    void _read(zuzedozav::typedata::basedata_t const& data, velmora::u8string& name, velmora::u8string& description,
               std::string& url) const override;
    bool _warn() const override;
};
