#include "zuzedozav/typedata/parts.h"

#include "zuzedozav/block.h"

namespace zuzedozav::typedata::parts {

void basic_t::data_t::readblock_basic_t(block_t const& block) {
    name = block.name();
    flagged = block.prop("flagged").asBool(false);
    tags = block.prop("tags");
    workbooks = block.workbooks();
    attachments = block.prop("attachments");
}

void basic_t::data_t::writeblock_basic_t(block_t& block) const {
    block.name(name);
    block.prop("flagged") = flagged;
    block.prop("tags") = tags;
    // An absent list stays absent (the block would store it as a one-element array).
    block.workbooks(workbooks.isNoValue() ? velmora::json_t(velmora::json::Null) : workbooks);
    block.prop("attachments") = attachments;
}

bool basic_t::data_t::operator==(data_t const& other) const {
    return name == other.name && flagged == other.flagged && tags == other.tags &&
           workbooks == other.workbooks && attachments == other.attachments;
}

void note_t::data_t::readblock_note_t(block_t const& block) {
    rich = block.prop("rich").asBool(false);
    text = block.prop("text").asString();
    compareText.reset();
}

void note_t::data_t::writeblock_note_t(block_t& block) const {
    block.prop("rich") = rich;
    block.prop("text") = text;
}

bool note_t::data_t::operator==(data_t const& other) const {
    velmora::u8string const& mine = compareText ? *compareText : text;
    velmora::u8string const& theirs = other.compareText ? *other.compareText : other.text;
    return rich == other.rich && mine == theirs;
}

bool contactinfo_t::item_t::operator==(item_t const& other) const {
    return uuid == other.uuid && kind == other.kind && label == other.label && value == other.value &&
           accountType == other.accountType;
}

bool contactinfo_t::data_t::operator==(basedata_t const& other) const {
    return items == dynamic_cast<data_t const&>(other).items;
}

}  // namespace zuzedozav::typedata::parts
