/*
 * Points the shared description editor at the description of file records.
 */
#include "dialogs/editfile.h"

#include "zuzedozav/typedata/media.h"

wxIMPLEMENT_DYNAMIC_CLASS(editfile_t, wxPanel);

editfile_t::kind_t const editfile_t::kind = kindOf<zuzedozav::typedata::file_t::data_t>();
