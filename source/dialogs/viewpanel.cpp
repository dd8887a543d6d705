#include "dialogs/viewpanel.h"

#include <set>

#include <wx/combobox.h>
#include <wx/control.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "dialogs/editgenericlist.h"
#include "dialogs/viewrows.h"
#include "globals.h"
#include "gui/wraptext.h"
#include "gui/wxstring.h"
#include "lists.h"
#include "localdb.h"

namespace {

velmora::u8string joined(std::vector<velmora::json_t> const& values, velmora::u8string const& separator) {
    std::string text;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i) text += separator.string();
        text += values[i].asString().string();
    }
    return velmora::u8string(text);
}

}  // namespace

void viewpanel_t::fill(zuzedozav::uuid_t uuid, zuzedozav::typedata::basedata_t const& data,
                       zuzedozav::typedata::extradata_t const* extra) {
    mUuid = std::move(uuid);
    _fill(data, extra);
}

void viewpanel_t::_add(velmora::u8string const& label, velmora::u8string const& value) {
    if (value.empty()) return;
    viewrows::addRow(this, label, value);
}

void viewpanel_t::_add(velmora::u8string const& label, std::vector<velmora::json_t> const& values,
                       velmora::u8string const& separator) {
    _add(label, joined(values, separator));
}

void editpanel_t::onNavigate(wxNavigationKeyEvent&) {}

void editpanel_t::onPostNavigate(wxCommandEvent&) {}

void editpanel_t::_update(wxComboBox* combo, velmora::u8string const& value, genericlist_t const& list) {
    std::set<velmora::u8string> entries = db->getList(list);
    if (!value.empty()) entries.insert(value);
    combo->Clear();
    combo->SetValue(wxString());
    for (velmora::u8string const& e : entries) combo->Append(gui::wx(e));
    if (!value.empty()) combo->SetValue(gui::wx(value));
}

velmora::u8string editpanel_t::_fetch(wxComboBox* combo, genericlist_t const& list) {
    velmora::u8string const text = gui::utf(combo->GetValue());
    if (text.empty() || !mRemember) return text;
    std::set<velmora::u8string> entries = db->getList(list);
    if (entries.insert(text).second) db->setList(list.name(), entries);
    return text;
}

void editpanel_t::_update(wxStaticText* label, std::vector<velmora::json_t> const& values) {
    wxString const shown =
        values.empty() ? wxGetTranslation("(none specified)") : gui::wx(joined(values, velmora::u8string("; ")));
    // A wrapping text keeps the whole text to wrap again at other widths.
    if (auto* wrapping = dynamic_cast<gui::wraptext_t*>(label))
        wrapping->setText(shown);
    else
        label->SetLabelText(shown);
}

void editpanel_t::_editlist(wxStaticText* label, std::vector<velmora::json_t>& values,
                            genericlist_t const& list) {
    editgenericlist_t editor(this, editgenericlist_t::ID_DIALOG, wxGetTranslation("Edit List"),
                             wxDefaultPosition, wxSize(400, 300),
                             wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL);
    editor.fill(values, list);
    if (editor.ShowModal() != 0) {
        values = editor.fetch();
        _update(label, values);
    }
}
