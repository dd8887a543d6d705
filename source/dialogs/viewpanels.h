// The per-type view panels. So far each only creates its window as a child
// of the given parent with the given id, position, size and style; its
// controls, and fill come with the per-type view panels.
// GUI thread only.
#pragma once

#include <wx/gdicmn.h>
#include <wx/string.h>

#include "dialogs/viewpanel.h"

// The view panel of an alarm.
class viewalarm_t : public viewpanel_t {
public:
    viewalarm_t(wxWindow* parent, int id, wxPoint const& pos, wxSize const& size, long style);

protected:
    void _fill(zuzedozav::typedata::basedata_t const& data,
               zuzedozav::typedata::extradata_t const* extra) override;
};

// The view panel of a book.
class viewbook_t : public viewpanel_t {
public:
    viewbook_t(wxWindow* parent, int id, wxPoint const& pos, wxSize const& size, long style);

protected:
    void _fill(zuzedozav::typedata::basedata_t const& data,
               zuzedozav::typedata::extradata_t const* extra) override;
};

// The view panel of a bookmark.
class viewbookmark_t : public viewpanel_t {
public:
    viewbookmark_t(wxWindow* parent, int id, wxPoint const& pos, wxSize const& size, long style);

protected:
    void _fill(zuzedozav::typedata::basedata_t const& data,
               zuzedozav::typedata::extradata_t const* extra) override;
};

// The view panel of a business.
class viewbusiness_t : public viewpanel_t {
public:
    viewbusiness_t(wxWindow* parent, int id, wxPoint const& pos, wxSize const& size, long style);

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

// The view panel of an event.
class viewevent_t : public viewpanel_t {
public:
    viewevent_t(wxWindow* parent, int id, wxPoint const& pos, wxSize const& size, long style);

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

// The view panel of a movie.
class viewmovie_t : public viewpanel_t {
public:
    viewmovie_t(wxWindow* parent, int id, wxPoint const& pos, wxSize const& size, long style);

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

// The view panel of a person.
class viewperson_t : public viewpanel_t {
public:
    viewperson_t(wxWindow* parent, int id, wxPoint const& pos, wxSize const& size, long style);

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

// The view panel of a product.
class viewproduct_t : public viewpanel_t {
public:
    viewproduct_t(wxWindow* parent, int id, wxPoint const& pos, wxSize const& size, long style);

protected:
    void _fill(zuzedozav::typedata::basedata_t const& data,
               zuzedozav::typedata::extradata_t const* extra) override;
};

// The view panel of a recipe.
class viewrecipe_t : public viewpanel_t {
public:
    viewrecipe_t(wxWindow* parent, int id, wxPoint const& pos, wxSize const& size, long style);

protected:
    void _fill(zuzedozav::typedata::basedata_t const& data,
               zuzedozav::typedata::extradata_t const* extra) override;
};

// The view panel of a restaurant.
class viewrestaurant_t : public viewpanel_t {
public:
    viewrestaurant_t(wxWindow* parent, int id, wxPoint const& pos, wxSize const& size, long style);

protected:
    void _fill(zuzedozav::typedata::basedata_t const& data,
               zuzedozav::typedata::extradata_t const* extra) override;
};

// The view panel of a task.
class viewtask_t : public viewpanel_t {
public:
    viewtask_t(wxWindow* parent, int id, wxPoint const& pos, wxSize const& size, long style);

protected:
    void _fill(zuzedozav::typedata::basedata_t const& data,
               zuzedozav::typedata::extradata_t const* extra) override;
};

// The view panel of a TV show.
class viewtvshow_t : public viewpanel_t {
public:
    viewtvshow_t(wxWindow* parent, int id, wxPoint const& pos, wxSize const& size, long style);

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

// The view panel of a wine.
class viewwine_t : public viewpanel_t {
public:
    viewwine_t(wxWindow* parent, int id, wxPoint const& pos, wxSize const& size, long style);

protected:
    void _fill(zuzedozav::typedata::basedata_t const& data,
               zuzedozav::typedata::extradata_t const* extra) override;
};
