// The item-type classes of tasks and events: a due date, a start and end and a repeat rule.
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
#include "zuzedozav/date.h"
#include "zuzedozav/repeat.h"
#include "zuzedozav/typedata/basetype.h"
#include "zuzedozav/typedata/parts.h"

namespace zuzedozav::typedata {

class task_t final : public basetype_t, public parts::basic_t {
public:
    class data_t : public parts::basic_t::data_t {
    public:
        bool operator==(basedata_t const& other) const override;

        bool hasDueDate = false;
        date_t date;
        velmora::u8string description;
        bool complete = false;
    };

    zuzedozav::type::type_t type() const override { return zuzedozav::type::task; }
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

class event_t final : public basetype_t, public parts::basic_t {
public:
    class data_t : public parts::basic_t::data_t {
    public:
        bool operator==(basedata_t const& other) const override;

        date_t date;
        date_t toDate;
        repeat_t frequency;
        velmora::u8string where;
        velmora::u8string note;
        bool allDay = false;
        bool hasDescription = false;
    };

    zuzedozav::type::type_t type() const override { return zuzedozav::type::evnt; }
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
