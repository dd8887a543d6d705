// zuzedozav::typedata::alarm_t: the item-type object of an alarm ("ALRM"):
// a moment kept in a "DTIM" sub-item, a repeat rule in a "FREQ" sub-item, a
// message and an on/off switch, beside the basic part. Writing keeps the
// identifiers and other keys of sub-items that exist and creates missing
// ones with fresh identifiers.
// Thread-safety: GUI thread, as basetype_t.
#pragma once

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include "velmora/u8string.h"
#include "zuzedozav/date.h"
#include "zuzedozav/repeat.h"
#include "zuzedozav/typedata/basetype.h"
#include "zuzedozav/typedata/parts.h"

namespace zuzedozav::typedata {

class alarm_t final : public basetype_t, public parts::basic_t {
public:
    class data_t : public parts::basic_t::data_t {
    public:
        bool operator==(basedata_t const& other) const override;

        date_t date;
        repeat_t frequency;
        velmora::u8string notes;
        bool enabled = false;
    };

    zuzedozav::type::type_t type() const override { return zuzedozav::type::alrm; }
    // A missing "enabled" reads as on, null as off.
    void readblock(block_t const& block) override;
    // Throws std::runtime_error while a missing sub-item cannot get an
    // identifier (the account's shard is not known).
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
