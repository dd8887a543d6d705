#include "dialogs/optionsdialog.h"

optionsdialog_t::optionsdialog_t(wxWindow* parent, int id, const wxString& caption, const wxPoint& pos,
                                 const wxSize& size, long style)
    : wxDialog(parent, id, caption, pos, size, style)
{
}

void optionsdialog_t::fill(const config_t&) {}

void optionsdialog_t::fetch(config_t&) {}
