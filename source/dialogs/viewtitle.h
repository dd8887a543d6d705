// The view panel of movies and TV shows (viewmovie.h, viewtvshow.h): one
// label/value row per field that has a value, list fields joined with "; ".
// A kind says what the two types differ in: the record and its first row's
// field and label.
// GUI thread only.
#pragma once

#include "dialogs/titlefields.h"
#include "dialogs/viewpanel.h"

class viewtitle_t : public viewpanel_t {
public:
    struct kind_t {
        char const* firstLabel;
        titlefields_t::access_t record;
    };

    bool Create(wxWindow* parent, wxWindowID id, wxPoint const& pos, wxSize const& size, long style);
    void Init();
    void CreateControls();

protected:
    explicit viewtitle_t(kind_t const& kind);

    void _fill(zuzedozav::typedata::basedata_t const& data,
               zuzedozav::typedata::extradata_t const* extra) override;

private:
    kind_t mKind;
};
