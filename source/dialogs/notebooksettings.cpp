#include "dialogs/notebooksettings.h"

notebooksettings_t::notebooksettings_t(wxWindow* parent, int id, const wxString& caption, const wxPoint& pos,
                                       const wxSize& size, long style)
    : wxDialog(parent, id, caption, pos, size, style)
{
}
