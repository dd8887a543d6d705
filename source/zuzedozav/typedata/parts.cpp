/*
 * Reads, writes and compares the record parts that item types share: basic properties, note body
 * and contact entries. Contact reading turns each sub-item into an entry, whose kind and account
 * type pick a label table that supplies its default label and choices. Writing matches entries to
 * the stored sub-items by identifier, so that fields an entry does not hold survive. Entries of a
 * kind not handled here travel as the JSON they came in.
 */
#include "zuzedozav/typedata/parts.h"

#include <wx/intl.h>
#include <initializer_list>
#include <map>
#include <stdexcept>
#include <utility>

#include "gui/wxstring.h"
#include "velmora/iter.h"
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
    // The comparison text belongs to the former body; left set, it would stand in for the new text
    // in operator==.
    compareText.reset();
}

void note_t::data_t::writeblock_note_t(block_t& block) const {
    block.prop("rich") = rich;
    block.prop("text") = text;
}

bool note_t::data_t::operator==(data_t const& other) const {
    // Each side picks its own text, so a record with text "a" and comparison text "b" equals one
    // with text "b" and none, provided rich agrees.
    velmora::u8string const& mine = compareText ? *compareText : text;
    velmora::u8string const& theirs = other.compareText ? *other.compareText : other.text;
    return rich == other.rich && mine == theirs;
}

// --- contact information

namespace {

using item_t = contactinfo_t::item_t;
using table_t = std::vector<wxString>;

// The empty text appended here is the end mark that the loops in imProvider and init stop at, so a
// label whose translation is empty would cut the table short.
table_t translated(std::initializer_list<char const*> texts) {
    table_t table;
    for (char const* t : texts) table.push_back(wxGetTranslation(t));
    table.push_back(wxString());
    return table;
}

// The table of an entry, or null for one without (an account of another
// type, or a kind that is none of the three).
table_t const* tableOf(item_t const& entry) {
    switch (entry.kind) {
    case type::acct:
        if (entry.accountType == velmora::u8string("IM")) return &contactinfo_t::cImPulldownData();
        if (entry.accountType == velmora::u8string("Email")) return &contactinfo_t::cEmailPulldownData();
        if (entry.accountType == velmora::u8string("Website")) return &contactinfo_t::cWebsitePulldownData();
        return nullptr;
    case type::fone: return &contactinfo_t::cPhonePulldownData();
    case type::addr: return &contactinfo_t::cAddressPulldownData();
    default: return nullptr;
    }
}

// The provider an IM label stands for; "Other" for a label of the user's own.
velmora::u8string imProvider(velmora::u8string const& label) {
    // Labels are matched in their translated form, as the entry holds them, and the position
    // carries over: a label found at position 2 takes provider 2.
    table_t const& labels = contactinfo_t::cImPulldownData();
    table_t const& providers = contactinfo_t::cImProviderData();
    for (std::size_t i = 0; i < labels.size() && !labels[i].empty(); ++i)
        if (gui::utf(labels[i]) == label) return gui::utf(providers[i]);
    return velmora::u8string("Other");
}

}  // namespace

// emplace leaves an existing key alone, which is what makes the first of two sub-items with the
// same identifier win. Sub-items without a valid identifier are left out, and a value that is no
// list gives an empty map.
std::map<uuid_t, velmora::json_t> subitemsById(velmora::json_t const& list) {
    std::map<uuid_t, velmora::json_t> found;
    if (!list.isArray() && !list.isObject()) return found;
    for (auto i = velmora::makeiter(list); i; ++i) {
        uuid_t const id = block_t(*i, false).uuid();
        if (id.isValid()) found.emplace(id, *i);
    }
    return found;
}

// The tables are built on first use rather than before main: translations
// are only known once the application has chosen its language.
std::vector<wxString> const& contactinfo_t::cImPulldownData() {
    // Position 0 is the default label. imProvider pairs positions here with cImProviderData, so a
    // label added or moved needs the same change there, or a lookup picks the wrong provider or
    // runs past the end.
    static table_t const table =
        translated({"IM", "AIM IM", "Yahoo IM", "ICQ IM", "Gtalk IM", "MSN IM", "Other IM"});
    return table;
}

std::vector<wxString> const& contactinfo_t::cEmailPulldownData() {
    static table_t const table = translated({"Email", "Home Email", "Work Email", "Other Email"});
    return table;
}

std::vector<wxString> const& contactinfo_t::cWebsitePulldownData() {
    static table_t const table = translated({"Website", "Home Website", "Work Website", "Other Website"});
    return table;
}

std::vector<wxString> const& contactinfo_t::cPhonePulldownData() {
    static table_t const table = translated({"Phone", "Home Phone", "Work Phone", "Mobile Phone", "Other Phone",
                                             "Home Fax", "Work Fax", "Other Fax"});
    return table;
}

std::vector<wxString> const& contactinfo_t::cAddressPulldownData() {
    static table_t const table = translated({"Address", "Home Address", "Work Address", "Other Address"});
    return table;
}

std::vector<wxString> const& contactinfo_t::cImProviderData() {
    // The last empty text stands opposite "Other IM" and also ends the table.
    static table_t const table = {"", "Aim", "Yahoo", "ICQ", "Gtalk", "MSN", ""};
    return table;
}

contactinfo_t::item_t contactinfo_t::newaddr() {
    return item_t(type::addr, velmora::u8string());
}

contactinfo_t::item_t contactinfo_t::newphone() {
    return item_t(type::fone, velmora::u8string());
}

// Email, IM and website entries are all of kind acct; the account type set here selects their
// label table and cannot be left out.
contactinfo_t::item_t contactinfo_t::newemail() {
    return item_t(type::acct, velmora::u8string("Email"));
}

contactinfo_t::item_t contactinfo_t::newim() {
    return item_t(type::acct, velmora::u8string("IM"));
}

contactinfo_t::item_t contactinfo_t::newwebsite() {
    return item_t(type::acct, velmora::u8string("Website"));
}

contactinfo_t::item_t::item_t(type::type_t k, velmora::u8string const& account) : kind(k), accountType(account) {
    init();
}

contactinfo_t::item_t::item_t(block_t const& subitem) {
    readblock(subitem);
}

bool contactinfo_t::item_t::isKnownKind() const {
    return kind == type::acct || kind == type::fone || kind == type::addr;
}

// Clearing first keeps repeated calls from piling up choices. The default label fills an empty
// label but is not offered as a choice: a new phone entry gets the translated "Phone" as label and
// the seven labels after it as choices.
void contactinfo_t::item_t::init() {
    choices.clear();
    table_t const* table = tableOf(*this);
    if (!table) return;
    if (label.empty()) label = gui::utf((*table)[0]);
    for (std::size_t i = 1; i < table->size() && !(*table)[i].empty(); ++i) choices.push_back((*table)[i]);
}

void contactinfo_t::item_t::readblock(block_t const& subitem) {
    // Taken before the lookups below, which turn a value that is no object
    // into one.
    original = subitem.json();
    uuid = subitem.uuid();
    kind = subitem.type().code;
    // A known kind is rebuilt from its fields, so the copy is dropped; for the other kinds it is
    // what goes back on writing.
    if (isKnownKind()) original.reset();
    // The property "type" means two things: the account type of an account, but the label of a
    // phone number. An address has its label in the sub-item's name.
    switch (kind) {
    case type::acct:
        label = subitem.prop("label").asString();
        value = subitem.prop("username").asString();
        accountType = subitem.prop("type").asString();
        break;
    case type::fone:
        label = subitem.prop("type").asString();
        value = subitem.prop("number").asString();
        break;
    case type::addr:
        label = subitem.name();
        value = subitem.prop("text").asString();
        break;
    default:
        // Kept whole, so that writing hands the service back what it sent.
        break;
    }
    // Last, because the default label depends on the kind and account type just read and must not
    // replace a stored label.
    init();
}

void contactinfo_t::item_t::writeblock(block_t& subitem) const {
    switch (kind) {
    case type::acct:
        subitem.prop("label") = label;
        subitem.prop("username") = value;
        subitem.prop("type") = accountType;
        if (accountType == velmora::u8string("IM")) subitem.prop("provider") = imProvider(label);
        return;
    case type::fone:
        subitem.prop("type") = label;
        subitem.prop("number") = value;
        return;
    case type::addr:
        subitem.name(label);
        subitem.prop("text") = value;
        return;
    default:
        if (!original) throw std::logic_error("bad type in contactinfo_t");
        return;
    }
}

bool contactinfo_t::item_t::operator==(item_t const& other) const {
    return uuid == other.uuid && kind == other.kind && label == other.label && value == other.value &&
           accountType == other.accountType;
}

void contactinfo_t::data_t::readblock_contactinfo_t(block_t const& block) {
    velmora::json_t const list = block.prop("contactInfo");
    if (!list.isArray() && !list.isObject()) return;
    for (auto i = velmora::makeiter(list); i; ++i) {
        velmora::json_t const element = *i;
        items.emplace_back(block_t(element, false));
        // What is no object at all stays as it came, too.
        if (!element.isObject()) items.back().original = element;
    }
}

void contactinfo_t::data_t::writeblock_contactinfo_t(block_t& block) const {
    std::map<uuid_t, velmora::json_t> const stored = subitemsById(block.prop("contactInfo"));

    velmora::json_t list(velmora::json::EmptyArray);
    for (item_t const& entry : items) {
        auto const found = entry.uuid.isValid() ? stored.find(entry.uuid) : stored.end();
        // Handled before the other cases because writeblock writes nothing for these kinds.
        if (!entry.isKnownKind() && entry.original) {
            // Another kind goes back as it came; its stored copy, when there
            // is one, is the same value.
            list.push_back(found != stored.end() ? found->second : *entry.original);
            continue;
        }
        // A stored phone number without "type" reads back with the default label "Phone". If the
        // entry still says so, the two are equal and the sub-item returns without a "type"; a
        // changed number takes the next branch and stores the label as well.
        if (found != stored.end() && item_t(block_t(found->second, false)) == entry) {
            // Untouched: the sub-item as stored, with whatever the reading
            // filled in (a default label) left out.
            list.push_back(found->second);
        } else if (found != stored.end()) {
            block_t sub(found->second, false);
            entry.writeblock(sub);
            list.push_back(sub.json());
        } else {
            // Thrown while the list is still local, so the block's contactInfo has not been
            // assigned.
            if (!entry.isKnownKind()) throw std::logic_error("bad type in contactinfo_t");
            block_t sub(entry.kind, false);
            entry.writeblock(sub);
            list.push_back(sub.json());
        }
    }
    block.prop("contactInfo") = list;
}

// The records derive virtually from basedata_t, and only dynamic_cast can go down from a virtual
// base.
bool contactinfo_t::data_t::operator==(basedata_t const& other) const {
    return items == dynamic_cast<data_t const&>(other).items;
}

}  // namespace zuzedozav::typedata::parts
