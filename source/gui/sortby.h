// gui::sortby: the content list's sort orders. The orders and their stored
// ids belong to the local database (sortorder.h); the names here are the
// same ones.
// Thread-safety: pure functions.
#pragma once

#include "sortorder.h"

namespace gui {
namespace sortby {

using localdb::sortby::type_t;
using localdb::sortby::created;
using localdb::sortby::modified;
using localdb::sortby::due;
using localdb::sortby::title;
using localdb::sortby::itemtype;
using localdb::sortby::tag;
using localdb::sortby::id;
using localdb::sortby::type;

namespace detail {
using localdb::sortby::detail::ids;
}

}  // namespace sortby
}  // namespace gui

// The orders' comparisons and group labels, the age groups of a time and the
// title groups of a title. GUI thread: the translated tables are built on
// first use, and the moment of an age pass is the calling thread's.
#include <array>
#include <functional>

#include <boost/optional.hpp>
#include <wx/arrstr.h>
#include <wx/string.h>

#include "velmora/u8string.h"

namespace gui {

namespace contentlistwindow {
class item_t;
}

namespace sortby {

using item_t = contentlistwindow::item_t;
// True when a goes before b; a strict weak ordering.
using compare_t = bool (*)(const item_t& a, const item_t& b);
// The text of a label row to put before `current`, or nothing when it goes
// on with the group of `previous` (empty for the first row).
using label_t = boost::optional<wxString> (*)(const boost::optional<const item_t&>& previous, const item_t& current);

// Indexed by type_t value.
extern const compare_t sortFunctions[6];
extern const label_t labelFunctions[6];

// The six translated names in type_t order, built on the first call.
wxArrayString& names();

// Newest first; most recently modified first.
bool compareDateCreated(const item_t& a, const item_t& b);
bool compareDateModified(const item_t& a, const item_t& b);
// Earliest due date first, rows without one last; ties by title.
bool compareDueDate(const item_t& a, const item_t& b);
// Code point by code point, case-sensitive; a prefix first.
bool compareTitle(const item_t& a, const item_t& b);
// By the catalogue's display order; types at one position by code; one
// type by title.
bool compareType(const item_t& a, const item_t& b);
// By the tags ignoring case (velmora::iless), a tag list that runs out
// first before; untagged rows last; ties by title.
bool compareTag(const item_t& a, const item_t& b);

boost::optional<wxString> labelDateCreated(const boost::optional<const item_t&>& previous, const item_t& current);
boost::optional<wxString> labelDateModified(const boost::optional<const item_t&>& previous, const item_t& current);
boost::optional<wxString> labelDueDate(const boost::optional<const item_t&>& previous, const item_t& current);
boost::optional<wxString> labelTitle(const boost::optional<const item_t&>& previous, const item_t& current);
boost::optional<wxString> labelType(const boost::optional<const item_t&>& previous, const item_t& current);
boost::optional<wxString> labelTag(const boost::optional<const item_t&>& previous, const item_t& current);
// "QuickSort" before the first of the list's "more..." rows; asked first by
// every label function.
boost::optional<wxString> labelBySpecial(const boost::optional<const item_t&>& previous, const item_t& current);

// Age groups: 0 to 20 for the past ("In the last 24 hours" ... "More than a
// year ago"), 21 + i for the future form of group i.
namespace age {
inline constexpr int count = 42;
// The translated group texts, built on the first call.
const std::array<wxString, count>& str();
}  // namespace age

// Seconds since 1970 (UTC), now.
using clockfn_t = std::function<long()>;
// Replaces the clock that age groups read (an empty one: the system clock);
// returns the one it replaces.
clockfn_t setClock(clockfn_t clock);
// The moment age groups are told against: the open pass's, else the clock's.
long now();

// One layout pass: while it lives, every age group on this thread is told
// against the one moment the clock gave when the pass began, so all rows of
// the pass are labelled alike. Passes nest; the outermost moment holds.
class agepass_t {
public:
    agepass_t();
    ~agepass_t();
    agepass_t(const agepass_t&) = delete;
    agepass_t& operator=(const agepass_t&) = delete;

private:
    bool _outer;
};

// The age group of `seconds` since 1970 against `now`, both UTC; calendar
// days and months are UTC ones. Never fails.
int classifyAge(long seconds, long now);
// The same against now().
int classifyAge(long seconds);
// Nothing when both times fall in one age group, else the current one's text.
boost::optional<wxString> labelByDate(const long& previous, const long& current);
// The title group: the first code point after leading blanks and tabs, a-z
// as A-Z, other ASCII but letters and digits 0; an empty title 0.
wchar_t classifyTitle(const velmora::u8string& title);
// The code point as text, "Other" (translated) for 0.
wxString labelTitle(const wchar_t& group);

}  // namespace sortby
}  // namespace gui
