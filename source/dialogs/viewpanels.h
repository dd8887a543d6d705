// The view panels still to come. So far each only creates its window as a
// child of the given parent with the given id, position, size and style; its
// controls and fill come later.
// GUI thread only.
#pragma once

#include <wx/gdicmn.h>
#include <wx/string.h>

#include "dialogs/viewpanel.h"

// The view panel of a bookmark.
class viewbookmark_t : public viewpanel_t {
public:
    viewbookmark_t(wxWindow* parent, int id, wxPoint const& pos, wxSize const& size, long style);

protected:
    void _fill(zuzedozav::typedata::basedata_t const& data,
               zuzedozav::typedata::extradata_t const* extra) override;
};

// The view panel of a checklist. The caption is not shown.
class viewchecklist_t : public viewpanel_t {
public:
    viewchecklist_t(wxWindow* parent, int id, wxString const& caption, wxPoint const& pos, wxSize const& size,
                    long style);

protected:
    void _fill(zuzedozav::typedata::basedata_t const& data,
               zuzedozav::typedata::extradata_t const* extra) override;
};

// The view panel of a file.
class viewfile_t : public viewpanel_t {
public:
    viewfile_t(wxWindow* parent, int id, wxPoint const& pos, wxSize const& size, long style);

protected:
    void _fill(zuzedozav::typedata::basedata_t const& data,
               zuzedozav::typedata::extradata_t const* extra) override;
};

// The view panel of a note. The caption is not shown.
class viewnote_t : public viewpanel_t {
public:
    viewnote_t(wxWindow* parent, int id, wxString const& caption, wxPoint const& pos, wxSize const& size,
               long style);

protected:
    void _fill(zuzedozav::typedata::basedata_t const& data,
               zuzedozav::typedata::extradata_t const* extra) override;
};

// The view panel of a photo.
class viewphoto_t : public viewpanel_t {
public:
    viewphoto_t(wxWindow* parent, int id, wxPoint const& pos, wxSize const& size, long style);

protected:
    void _fill(zuzedozav::typedata::basedata_t const& data,
               zuzedozav::typedata::extradata_t const* extra) override;
};

// The view panel of a video.
class viewvideo_t : public viewpanel_t {
public:
    viewvideo_t(wxWindow* parent, int id, wxPoint const& pos, wxSize const& size, long style);

protected:
    void _fill(zuzedozav::typedata::basedata_t const& data,
               zuzedozav::typedata::extradata_t const* extra) override;
};

