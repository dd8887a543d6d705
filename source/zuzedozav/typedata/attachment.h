// zuzedozav::typedata::attachment_t: the item-type object of an attachment,
// a sub-item in another item's "attachments": a note, file, photo, link or
// video ("NOTE", "FILE", "FOTO", "LINK", "VDEO", fixed at construction). A
// note shows in a panel; the others open in the default browser, and only at
// an http or https address: a note attachment's record is the note part, the
// others' the title, address and description.
// Thread-safety: GUI thread, as basetype_t.
#pragma once

#include <string>

#include <boost/optional.hpp>
#include <boost/shared_ptr.hpp>

#include "velmora/u8string.h"
#include "zuzedozav/typedata/basetype.h"
#include "zuzedozav/typedata/parts.h"

namespace zuzedozav::typedata {

class attachment_t final : public basetype_t, public parts::note_t {
public:
    class data_t : public parts::note_t::data_t {
    public:
        explicit data_t(zuzedozav::type::type_t code) : type(code) {}
        // Same code first; a note compares its note part only, the others
        // name, url (absent counting as empty) and description.
        bool operator==(basedata_t const& other) const override;
        // Where the attachment can be viewed: the url when it is not empty,
        // else the file-storage address of the key; none without either,
        // without the storage base, or for a key that would leave the
        // storage ("..", "?", "#").
        boost::optional<std::string> viewurl() const;

        zuzedozav::type::type_t type;
        boost::optional<velmora::u8string> name;
        boost::optional<std::string> url;
        velmora::u8string description;
        bool metadataIsNull = true;  // not compared
        velmora::u8string key;       // not compared
    };

    explicit attachment_t(zuzedozav::type::type_t code) : mData(code) {}

    zuzedozav::type::type_t type() const override { return mData.type; }
    bool isAttachment() const override { return true; }
    // A note: when its "metadata" is not null; the others: when viewurl()
    // gives an address.
    bool canView() const override;
    void readblock(block_t const& block) override;
    void writeblock(block_t& block) const override;
    // A note: its panel. The others: open viewurl() in the browser when it
    // is an http or https address, else the "unable to find a URL" box;
    // null either way.
    viewpanel_t* _makeView(viewframe_t* frame) const override;
    editpanel_t* _makeEdit(editframe_t* frame) const override;
    using basetype_t::_data;
    basedata_t& _data() override { return mData; }
    // Present, empty name and url where the object's record has them.
    boost::shared_ptr<basedata_t> _newdata() const override;

private:
    data_t mData;
};

namespace detail {
// An address the browser may be given: the http or https scheme (any
// letter case) followed by "://" and a host.
bool _isWebAddress(std::string const& url);
}  // namespace detail

}  // namespace zuzedozav::typedata
