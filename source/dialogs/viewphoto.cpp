#include "dialogs/viewphoto.h"

#include "config.h"
#include "globals.h"
#include "zuzedozav/typedata/media.h"

wxIMPLEMENT_DYNAMIC_CLASS(viewphoto_t, wxPanel);

viewphoto_t::viewphoto_t() = default;

viewphoto_t::viewphoto_t(wxWindow* parent, wxWindowID id, wxPoint const& pos, wxSize const& size, long style) {
    Create(parent, id, pos, size, style);
}

void viewphoto_t::_read(zuzedozav::typedata::basedata_t const& data, velmora::u8string& name,
                        velmora::u8string& description, std::string& url) const {
    auto const& d = dynamic_cast<zuzedozav::typedata::photo_t::data_t const&>(data);
    name = d.name;
    description = d.description;
    url = d.url;
}

bool viewphoto_t::_warn() const { return cfg && cfg->warnCannotChangePhotoAttachment(); }
