/*
 * Ties the shared description editor to photo records through kind.
 */
#include "dialogs/editphoto.h"

#include "zuzedozav/typedata/media.h"

wxIMPLEMENT_DYNAMIC_CLASS(editphoto_t, wxPanel);

editphoto_t::kind_t const editphoto_t::kind = kindOf<zuzedozav::typedata::photo_t::data_t>();
