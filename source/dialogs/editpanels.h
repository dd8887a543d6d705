// The per-type edit panels. So far each only creates its window as a child
// of the given parent with the given id, position, size and style; its
// controls, fill and fetch come with the per-type edit panels.
// GUI thread only.
#pragma once

#include <wx/gdicmn.h>
#include <wx/string.h>

#include "dialogs/viewpanel.h"

// The edit panel of a business.
class editbusiness_t : public editpanel_t {
public:
    editbusiness_t(wxWindow* parent, int id, wxPoint const& pos, wxSize const& size, long style);
    void fetch(zuzedozav::typedata::basedata_t& data) override;

protected:
    void _fill(zuzedozav::typedata::basedata_t const& data,
               zuzedozav::typedata::extradata_t const* extra) override;
};

// The edit panel of a checklist.
class editchecklist_t : public editpanel_t {
public:
    editchecklist_t(wxWindow* parent, int id, wxPoint const& pos, wxSize const& size, long style);
    void fetch(zuzedozav::typedata::basedata_t& data) override;

protected:
    void _fill(zuzedozav::typedata::basedata_t const& data,
               zuzedozav::typedata::extradata_t const* extra) override;
};

// The edit panel of a person.
class editperson_t : public editpanel_t {
public:
    editperson_t(wxWindow* parent, int id, wxPoint const& pos, wxSize const& size, long style);
    void fetch(zuzedozav::typedata::basedata_t& data) override;

protected:
    void _fill(zuzedozav::typedata::basedata_t const& data,
               zuzedozav::typedata::extradata_t const* extra) override;
};

// The edit panel of a restaurant.
class editrestaurant_t : public editpanel_t {
public:
    editrestaurant_t(wxWindow* parent, int id, wxPoint const& pos, wxSize const& size, long style);
    void fetch(zuzedozav::typedata::basedata_t& data) override;

protected:
    void _fill(zuzedozav::typedata::basedata_t const& data,
               zuzedozav::typedata::extradata_t const* extra) override;
};

