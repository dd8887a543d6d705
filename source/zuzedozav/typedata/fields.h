// zuzedozav::typedata::fields: an item type's own properties described once,
// as a table of fields (property, member, kind, comparison), from which one
// loop reads the record, one writes it and one compares two records. A type
// that lists a field in its table cannot forget it in one of the three.
//
// The kinds convert as every property does: text and byte strings through
// asString, flags through asBool (missing reads false unless the field says
// otherwise), whole and real numbers through asInteger and asReal (missing
// reads 0), lists through asArrayCopy and back as an array, dates and repeat
// rules as dependent sub-items updated in place (a new one where the item
// holds none), and periods as a flag that is true unless the text is "min".
// Every field is written on every call unless it is written only while a
// flag of the record is set.
//
// read, write and equal also take the record's parts (basic, then note or
// contact information, by the record's bases) before the table; the
// *Fields forms take the table alone, for a type whose own special fields
// must come between.
// Thread-safety: the tables are constants; the loops touch only the caller's
// record and block (GUI thread).
#pragma once

#include <cmath>
#include <span>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "velmora/json.h"
#include "velmora/u8string.h"
#include "zuzedozav/block.h"
#include "zuzedozav/date.h"
#include "zuzedozav/repeat.h"
#include "zuzedozav/typedata/basedata.h"
#include "zuzedozav/typedata/parts.h"

namespace zuzedozav::typedata::fields {

enum class kind_t { text, bytes, flag, whole, real, list, date, frequency, period };

enum class compare_t {
    equal,
    // Real numbers that differ by less than 0.01 are equal.
    withinACent,
    // Compared only while the field is written (its record's flag is set).
    whileWritten,
    never,
};

template <class R>
struct field_t {
    using member_t = std::variant<velmora::u8string R::*, std::string R::*, bool R::*, long long R::*,
                                  double R::*, std::vector<velmora::json_t> R::*, date_t R::*, repeat_t R::*>;

    char const* property;
    kind_t kind;
    member_t member;
    compare_t compare = compare_t::equal;
    // The record's flag without which the field is not written; null: always.
    bool R::*when = nullptr;
    // Flags: what a missing property reads as.
    bool missing = false;
    // Texts: the text the service sends for an empty value, read as empty.
    char const* emptyText = nullptr;

    constexpr field_t uncompared() const { return with(&field_t::compare, compare_t::never); }
    constexpr field_t withinACent() const { return with(&field_t::compare, compare_t::withinACent); }
    constexpr field_t missingReads(bool value) const { return with(&field_t::missing, value); }
    constexpr field_t emptyWhen(char const* text) const { return with(&field_t::emptyText, text); }
    // Written only while `flag` is set; still read and compared.
    constexpr field_t writtenWhile(bool R::*flag) const { return with(&field_t::when, flag); }
    // Written and compared only while `flag` is set; still read.
    constexpr field_t onlyWhile(bool R::*flag) const {
        return writtenWhile(flag).with(&field_t::compare, compare_t::whileWritten);
    }

private:
    template <class T>
    constexpr field_t with(T field_t::*option, T value) const {
        field_t copy = *this;
        copy.*option = value;
        return copy;
    }
};

// --- the kinds, each made from the property's name and the record's member

template <class R>
constexpr field_t<R> text(char const* property, velmora::u8string R::*member) {
    return {property, kind_t::text, member};
}
// A text held as its UTF-8 bytes (addresses).
template <class R>
constexpr field_t<R> bytes(char const* property, std::string R::*member) {
    return {property, kind_t::bytes, member};
}
template <class R>
constexpr field_t<R> flag(char const* property, bool R::*member) {
    return {property, kind_t::flag, member};
}
template <class R>
constexpr field_t<R> whole(char const* property, long long R::*member) {
    return {property, kind_t::whole, member};
}
template <class R>
constexpr field_t<R> real(char const* property, double R::*member) {
    return {property, kind_t::real, member};
}
template <class R>
constexpr field_t<R> list(char const* property, std::vector<velmora::json_t> R::*member) {
    return {property, kind_t::list, member};
}
// A DateObject sub-item.
template <class R>
constexpr field_t<R> date(char const* property, date_t R::*member) {
    return {property, kind_t::date, member};
}
// A Frequency sub-item.
template <class R>
constexpr field_t<R> frequency(char const* property, repeat_t R::*member) {
    return {property, kind_t::frequency, member};
}
// A flag stored as "hour" (true) or "min" (false).
template <class R>
constexpr field_t<R> period(char const* property, bool R::*member) {
    return {property, kind_t::period, member};
}

template <class R>
using table_t = std::type_identity_t<std::span<field_t<R> const>>;

namespace detail {

// A sub-item to update in place; a value that is none makes way for a new one.
inline velmora::json_t subitem(velmora::json_t const& property) {
    return property.isObject() ? property : velmora::json_t(velmora::json::Null);
}

template <class R>
void take(field_t<R> const& f, velmora::json_t const& value, velmora::u8string& out) {
    out = value.asString();
    if (f.emptyText && out == velmora::u8string(f.emptyText)) out.clear();
}
template <class R>
void take(field_t<R> const&, velmora::json_t const& value, std::string& out) {
    out = value.asString().native();
}
template <class R>
void take(field_t<R> const& f, velmora::json_t const& value, bool& out) {
    out = f.kind == kind_t::period ? value.asString() != velmora::u8string("min") : value.asBool(f.missing);
}
template <class R>
void take(field_t<R> const&, velmora::json_t const& value, long long& out) {
    out = value.asInteger(0);
}
template <class R>
void take(field_t<R> const&, velmora::json_t const& value, double& out) {
    out = value.asReal(0.0);
}
template <class R>
void take(field_t<R> const&, velmora::json_t const& value, std::vector<velmora::json_t>& out) {
    out = value.asArrayCopy();
}
template <class R>
void take(field_t<R> const&, velmora::json_t const& value, date_t& out) {
    out = date_t::fromSubitem(value);
}
template <class R>
void take(field_t<R> const&, velmora::json_t const& value, repeat_t& out) {
    out = repeat_t::fromSubitem(value);
}

// Texts, byte strings and numbers.
template <class R, class T>
void put(field_t<R> const&, velmora::json_t& property, T const& value) {
    property = value;
}
template <class R>
void put(field_t<R> const& f, velmora::json_t& property, bool value) {
    if (f.kind == kind_t::period)
        property = velmora::json_t(value ? "hour" : "min");
    else
        property = value;
}
template <class R>
void put(field_t<R> const&, velmora::json_t& property, std::vector<velmora::json_t> const& value) {
    property = velmora::json_t(value);
}
template <class R>
void put(field_t<R> const&, velmora::json_t& property, date_t const& value) {
    property = value.dateSubitem(subitem(property));
}
template <class R>
void put(field_t<R> const&, velmora::json_t& property, repeat_t const& value) {
    property = value.frequencySubitem(subitem(property));
}

}  // namespace detail

// --- the loops over a table alone

template <class R>
void readFields(table_t<R> table, block_t const& block, R& record) {
    for (field_t<R> const& f : table)
        std::visit([&](auto member) { detail::take(f, block.prop(f.property), record.*member); }, f.member);
}

// In table order: where writing a field can fail (a new sub-item without an
// identifier), the fields before it are written already.
template <class R>
void writeFields(table_t<R> table, R const& record, block_t& block) {
    for (field_t<R> const& f : table) {
        if (f.when && !(record.*f.when)) continue;
        std::visit([&](auto member) { detail::put(f, block.prop(f.property), record.*member); }, f.member);
    }
}

template <class R>
bool equalFields(table_t<R> table, R const& a, R const& b) {
    for (field_t<R> const& f : table) {
        if (f.compare == compare_t::never) continue;
        if (f.compare == compare_t::whileWritten && !(a.*f.when)) continue;
        bool const same = std::visit(
            [&](auto member) {
                if constexpr (std::is_same_v<decltype(member), double R::*>) {
                    if (f.compare == compare_t::withinACent) return std::abs(a.*member - b.*member) < 0.01;
                }
                return a.*member == b.*member;
            },
            f.member);
        if (!same) return false;
    }
    return true;
}

// --- the record whole: its parts, then the table

template <class R>
void read(table_t<R> table, block_t const& block, R& record) {
    if constexpr (std::is_base_of_v<parts::basic_t::data_t, R>) record.readblock_basic_t(block);
    if constexpr (std::is_base_of_v<parts::note_t::data_t, R>) record.readblock_note_t(block);
    if constexpr (std::is_base_of_v<parts::contactinfo_t::data_t, R>) record.readblock_contactinfo_t(block);
    readFields<R>(table, block, record);
}

template <class R>
void write(table_t<R> table, R const& record, block_t& block) {
    if constexpr (std::is_base_of_v<parts::basic_t::data_t, R>) record.writeblock_basic_t(block);
    if constexpr (std::is_base_of_v<parts::note_t::data_t, R>) record.writeblock_note_t(block);
    if constexpr (std::is_base_of_v<parts::contactinfo_t::data_t, R>) record.writeblock_contactinfo_t(block);
    writeFields<R>(table, record, block);
}

// Throws std::bad_cast when `other` is no R.
template <class R>
bool equal(table_t<R> table, R const& a, basedata_t const& other) {
    R const& b = dynamic_cast<R const&>(other);
    if constexpr (std::is_base_of_v<parts::basic_t::data_t, R>) {
        if (!a.parts::basic_t::data_t::operator==(b)) return false;
    }
    if constexpr (std::is_base_of_v<parts::note_t::data_t, R>) {
        if (!a.parts::note_t::data_t::operator==(b)) return false;
    }
    if constexpr (std::is_base_of_v<parts::contactinfo_t::data_t, R>) {
        if (!(a.items == b.items)) return false;
    }
    return equalFields<R>(table, a, b);
}

}  // namespace zuzedozav::typedata::fields
