// The item-type classes of notes, bookmarks and checklists: a note body, a link, a list of entries.
// Each reads its block into its record `data_t` and makes its view and edit
// panels; records compare as their fields say (std::bad_cast across classes).
// Thread-safety: GUI thread, as basetype_t.
#pragma once

#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include "velmora/json.h"
#include "velmora/u8string.h"
#include "zuzedozav/typedata/basetype.h"
#include "zuzedozav/typedata/parts.h"

namespace zuzedozav::typedata {

class note_t final : public basetype_t, public parts::basic_t, public parts::note_t {
public:
    // The flag is accepted for the factory's call and has no effect.
    explicit note_t(bool) {}

    class data_t : public parts::basic_t::data_t, public parts::note_t::data_t {
    public:
        bool operator==(basedata_t const& other) const override;
    };

    zuzedozav::type::type_t type() const override { return zuzedozav::type::note; }
    void readblock(block_t const& block) override;
    void writeblock(block_t& block) const override;
    viewpanel_t* _makeView(viewframe_t* frame) const override;
    editpanel_t* _makeEdit(editframe_t* frame) const override;
    using basetype_t::_data;
    basedata_t& _data() override { return mData; }
    boost::shared_ptr<basedata_t> _newdata() const override { return boost::make_shared<data_t>(); }

private:
    data_t mData;
};

class bookmark_t final : public basetype_t, public parts::basic_t, public parts::note_t {
public:
    class data_t : public parts::basic_t::data_t, public parts::note_t::data_t {
    public:
        bool operator==(basedata_t const& other) const override;

        velmora::u8string url;
        bool hasDescription = false;
    };

    zuzedozav::type::type_t type() const override { return zuzedozav::type::bmrk; }
    void readblock(block_t const& block) override;
    void writeblock(block_t& block) const override;
    viewpanel_t* _makeView(viewframe_t* frame) const override;
    editpanel_t* _makeEdit(editframe_t* frame) const override;
    using basetype_t::_data;
    basedata_t& _data() override { return mData; }
    boost::shared_ptr<basedata_t> _newdata() const override { return boost::make_shared<data_t>(); }

private:
    data_t mData;
};

class checklist_t final : public basetype_t, public parts::basic_t {
public:
    // One entry.
    class itemdata_t {
    public:
        itemdata_t() = default;
        itemdata_t(uuid_t const& id, velmora::u8string const& text, bool done)
            : uuid(id), name(text), complete(done) {}
        bool operator==(itemdata_t const& other) const {
            return uuid == other.uuid && name == other.name && complete == other.complete;
        }
        bool operator!=(itemdata_t const& other) const { return !(*this == other); }

        uuid_t uuid;  // invalid: no stored sub-item yet
        velmora::u8string name;
        bool complete = false;
    };

    // Opens the editor at one entry.
    class extradata_t : public typedata::extradata_t {
    public:
        extradata_t(int position, bool onIcon) : index(position), iconColumn(onIcon) {}

        int index;  // in the full entry list; negative: none
        bool iconColumn;
    };

    class data_t : public parts::basic_t::data_t {
    public:
        bool operator==(basedata_t const& other) const override;

        std::vector<itemdata_t> items;
    };

    zuzedozav::type::type_t type() const override { return zuzedozav::type::clst; }
    void readblock(block_t const& block) override;
    void writeblock(block_t& block) const override;
    viewpanel_t* _makeView(viewframe_t* frame) const override;
    editpanel_t* _makeEdit(editframe_t* frame) const override;
    using basetype_t::_data;
    basedata_t& _data() override { return mData; }
    boost::shared_ptr<basedata_t> _newdata() const override { return boost::make_shared<data_t>(); }

private:
    data_t mData;
};

}  // namespace zuzedozav::typedata
