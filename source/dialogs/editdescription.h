// The edit panel of files and photos (editfile.h, editphoto.h): only the
// description can change; the url, the MIME type and the rest stay as the
// item's block has them. A kind says where the type's record keeps the
// description.
// GUI thread only.
#pragma once

#include "dialogs/viewpanel.h"

class wxTextCtrl;

class editdescription_t : public editpanel_t {
public:
    enum { ID_DESCRIPTION = 10210 };

    // Both throw std::bad_cast on another type's record.
    struct kind_t {
        velmora::u8string (*read)(zuzedozav::typedata::basedata_t const& data);
        void (*write)(velmora::u8string const& description, zuzedozav::typedata::basedata_t& data);
    };
    template <class Record>
    static constexpr kind_t kindOf() {
        return {[](zuzedozav::typedata::basedata_t const& data) {
                    return dynamic_cast<Record const&>(data).description;
                },
                [](velmora::u8string const& description, zuzedozav::typedata::basedata_t& data) {
                    dynamic_cast<Record&>(data).description = description;
                }};
    }

    ~editdescription_t() override;

    bool Create(wxWindow* parent, wxWindowID id, wxPoint const& pos, wxSize const& size, long style);
    void Init();
    void CreateControls();

    void fetch(zuzedozav::typedata::basedata_t& data) override;

protected:
    explicit editdescription_t(kind_t const& kind);

    void _fill(zuzedozav::typedata::basedata_t const& data,
               zuzedozav::typedata::extradata_t const* extra) override;

private:
    kind_t mKind;
    wxTextCtrl* descriptionText;
};
