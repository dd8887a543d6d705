#include "gui/contentlist/contentlistholder.h"

#include <wx/choice.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "gui/contentlist/contentlistwindow.h"

namespace gui {

wxBEGIN_EVENT_TABLE(contentlistholder_t, wxPanel)
    EVT_CHOICE(contentlistholder_t::cSortBoxID, contentlistholder_t::onSortChanged)
wxEND_EVENT_TABLE()

contentlistholder_t::contentlistholder_t(wxWindow* parent, int width)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE)
{
    _sizer = new wxBoxSizer(wxVERTICAL);
    _choice = new wxChoice(this, cSortBoxID, wxDefaultPosition, wxDefaultSize, sortby::names());
    _list = new contentlistwindow_t(this, width);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->AddStretchSpacer(1);
    row->Add(new wxStaticText(this, wxID_ANY, wxGetTranslation("Sort:")), 0, wxALIGN_CENTER);
    row->Add(_choice, 0, 0, 0);
    _sizer->Add(row, 0, wxEXPAND);
    _sizer->Add(_list, 1, wxEXPAND);
    SetSizer(_sizer);
    SetMinSize(_sizer->GetMinSize());
    _list->SetFocus();
}

bool contentlistholder_t::setNotebook(const zuzedozav::uuid_t& notebook, zuzedozav::type::type_t type)
{
    return _list->setNotebook(notebook, type);
}

bool contentlistholder_t::setView(zuzedozav::type::type_t type) { return _list->setView(type); }

bool contentlistholder_t::setView(const velmora::u8string& tag) { return _list->setView(tag); }

void contentlistholder_t::SetFocus() { _list->SetFocus(); }

void contentlistholder_t::suspend() { _list->suspend(); }

void contentlistholder_t::setSummaryWindow(summarywindow_t* summary) { _list->setSummaryWindow(summary); }

void contentlistholder_t::onMenuCommand(menuid::type_t id) { _list->onMenuCommand(id); }

void contentlistholder_t::changeSortSelection(sortby::type_t sort) { _choice->SetSelection(static_cast<int>(sort)); }

void contentlistholder_t::onSortChanged(wxCommandEvent& event)
{
    _list->setSorting(static_cast<sortby::type_t>(event.GetSelection()));
}

}  // namespace gui
