/*
 * Orders the rows of the content list and decides where a group heading goes between them. Two
 * tables, indexed alike, pair each order's comparison with its label function, which looks at a
 * row and the one before it and gives text only where the group changes. The date labels turn a
 * time into one of 42 age groups measured against a moment taken from a replaceable clock, or from
 * the age pass open on the thread. The moment has to stay the same while a list is labelled, so a
 * layout opens a pass before it asks for labels.
 */
#include "gui/sortby.h"

#include <chrono>
#include <optional>

#include <wx/intl.h>

#include "gui/contentlistitem.h"
#include "gui/wxstring.h"
#include "velmora/textutil.h"

namespace gui {
namespace sortby {

namespace {

// Indexed by age group, so the order is fixed by the numbers `_group` and `classifyAge` produce:
// entry 8 has to be January and entry 21 the first future form. The macro only marks the strings
// for extraction; `age::str` translates them.
constexpr const char* ageTexts[age::count] = {
    wxTRANSLATE("In the last 24 hours"), wxTRANSLATE("Yesterday"), wxTRANSLATE("Two days ago"),
    wxTRANSLATE("Three days ago"), wxTRANSLATE("Earlier this week"), wxTRANSLATE("Last week"),
    wxTRANSLATE("Earlier this month"), wxTRANSLATE("Last month"), wxTRANSLATE("Last January"),
    wxTRANSLATE("Last February"), wxTRANSLATE("Last March"), wxTRANSLATE("Last April"), wxTRANSLATE("Last May"),
    wxTRANSLATE("Last June"), wxTRANSLATE("Last July"), wxTRANSLATE("Last August"),
    wxTRANSLATE("Last September"), wxTRANSLATE("Last October"), wxTRANSLATE("Last November"),
    wxTRANSLATE("Last December"), wxTRANSLATE("More than a year ago"),
    wxTRANSLATE("In the next 24 hours"), wxTRANSLATE("Tomorrow"), wxTRANSLATE("Two days from now"),
    wxTRANSLATE("Three days from now"), wxTRANSLATE("Later this week"), wxTRANSLATE("Next week"),
    wxTRANSLATE("Later this month"), wxTRANSLATE("Next month"), wxTRANSLATE("Next January"),
    wxTRANSLATE("Next February"), wxTRANSLATE("Next March"), wxTRANSLATE("Next April"), wxTRANSLATE("Next May"),
    wxTRANSLATE("Next June"), wxTRANSLATE("Next July"), wxTRANSLATE("Next August"),
    wxTRANSLATE("Next September"), wxTRANSLATE("Next October"), wxTRANSLATE("Next November"),
    wxTRANSLATE("Next December"), wxTRANSLATE("More than a year from now"),
};

constexpr const char* orderNames[] = {wxTRANSLATE("Date Created"), wxTRANSLATE("Date Modified"),
                                      wxTRANSLATE("Due Date"),     wxTRANSLATE("Title"),
                                      wxTRANSLATE("Type"),         wxTRANSLATE("Tag")};

constexpr long secondsPerDay = 86400;

long _systemNow()
{
    using namespace std::chrono;
    return long(duration_cast<seconds>(system_clock::now().time_since_epoch()).count());
}

// Held in a function so that the clock is constructed on first use, whatever the order of static
// initialisation. It is one clock for all threads, whereas the pass moment is per thread.
clockfn_t& _clock()
{
    static clockfn_t clock;
    return clock;
}

// Empty when no pass is open on this thread; being optional, it can also hold a moment of 0.
thread_local std::optional<long> passMoment;

long _readClock()
{
    const clockfn_t& clock = _clock();
    return clock ? clock() : _systemNow();
}

struct civil_t {
    long day;  // days since 1970-01-01
    int year;
    int month;  // 1 to 12
};

// Rounds down rather than towards zero, so times before 1970 land on the right day: -1 second is
// day -1, 31 December 1969.
civil_t _civil(long seconds)
{
    using namespace std::chrono;
    const sys_days day = floor<days>(sys_seconds(std::chrono::seconds(seconds)));
    const year_month_day date(day);
    return {long(day.time_since_epoch().count()), int(date.year()), int(unsigned(date.month()))};
}

// Groups 0 to 20 from the earlier instant to the later one; `future` tells
// which of the two is the item's.
int _group(long earlier, long later, bool future)
{
    const civil_t from = _civil(earlier), to = _civil(later);
    const long d = to.day - from.day;
    const civil_t& item = future ? to : from;
    if (d < 14) {
        // Tested before the day count, since a few hours can cross midnight: 23:00 to 01:00 is one
        // calendar day apart but still group 0.
        if (later - earlier < secondsPerDay)
            return 0;
        // At least 24 hours have passed here, so `d` is 1 or more. Days 4 to 6 give group 4 and
        // days 7 to 13 group 5, whatever the weekday.
        return d < 2 ? 1 : d < 3 ? 2 : d < 4 ? 3 : d < 7 ? 4 : 5;
    }
    if (d > 365)
        return 20;
    const long months = (long(to.year) * 12 + to.month) - (long(from.year) * 12 + from.month);
    // Reached only from 14 days apart, for example 2 March to 20 March.
    if (months == 0)
        return 6;
    if (months == 1)
        return 7;
    // Groups 8 to 19 name the item's own month, January being 8. With the moment at 10 November
    // 2024, an item of 3 February 2025 is 85 days and 3 months away and gives 7 + 2 = 9, which
    // `classifyAge` turns into 30, "Next February".
    return 7 + item.month;
}

std::uint64_t _position(std::uint32_t code) { return zuzedozav::type::sortorder(unsigned(code)); }

wxString _joinedTags(const std::set<velmora::u8string>& tags)
{
    std::string joined;
    for (const velmora::u8string& tag : tags) {
        if (!joined.empty())
            joined += " * ";
        joined += tag.string();
    }
    return wxString::FromUTF8(joined.data(), joined.size());
}

const wxString& _ageText(int group) { return age::str()[std::size_t(group)]; }

}  // namespace

const compare_t sortFunctions[6] = {compareDateCreated, compareDateModified, compareDueDate,
                                    compareTitle,       compareType,         compareTag};

// Same order as `sortFunctions`. `labelTitle` is overloaded, and the cast picks the form that
// takes two rows.
const label_t labelFunctions[6] = {labelDateCreated,
                                   labelDateModified,
                                   labelDueDate,
                                   static_cast<label_t>(labelTitle),
                                   labelType,
                                   labelTag};

// Filled while empty, so the texts keep the language in force at that call. The caller gets the
// shared array itself, not a copy.
wxArrayString& names()
{
    static wxArrayString shown;
    if (shown.empty())
        for (const char* name : orderNames)
            shown.Add(wxGetTranslation(name));
    return shown;
}

const std::array<wxString, age::count>& age::str()
{
    static const std::array<wxString, count> texts = [] {
        std::array<wxString, count> made;
        for (int i = 0; i < count; ++i)
            made[std::size_t(i)] = wxGetTranslation(ageTexts[i]);
        return made;
    }();
    return texts;
}

// The old clock is moved out before the new one goes in, so a caller can put it back later by
// passing the returned value in again.
clockfn_t setClock(clockfn_t clock)
{
    clockfn_t before = std::move(_clock());
    _clock() = std::move(clock);
    return before;
}

long now() { return passMoment ? *passMoment : _readClock(); }

// Only a pass that finds no moment set reads the clock and becomes the outer one. Inner passes
// leave the moment alone on entry and exit, so passes must end in the reverse order of their
// start.
agepass_t::agepass_t() : _outer(!passMoment)
{
    if (_outer)
        passMoment = _readClock();
}

agepass_t::~agepass_t()
{
    if (_outer)
        passMoment.reset();
}

int classifyAge(long seconds, long moment)
{
    // Beyond about two years the calendar need not be asked, and instants far
    // out of its range never reach it.
    constexpr long far = 800 * secondsPerDay;
    long distance = 0;
    const bool future = seconds > moment;
    // The larger value comes first, so the distance is never negative unless the subtraction
    // overflows, which counts as far. The shortcut agrees with `_group`, where anything over 365
    // days is group 20 (41 in the future).
    if (__builtin_sub_overflow(future ? seconds : moment, future ? moment : seconds, &distance) || distance > far)
        return future ? 41 : 20;
    return future ? 21 + _group(moment, seconds, true) : _group(seconds, moment, false);
}

int classifyAge(long seconds) { return classifyAge(seconds, now()); }

// Reads the moment once for both times; two readings could put equal times in different groups
// when no pass is open.
boost::optional<wxString> labelByDate(const long& previous, const long& current)
{
    const long moment = now();
    const int group = classifyAge(current, moment);
    if (classifyAge(previous, moment) == group)
        return boost::none;
    return _ageText(group);
}

// The first loop settles titles whose first non-blank character is ASCII: "\t quick" gives 'Q',
// "(draft)" gives 0. A byte of 128 or more leaves it, and the second loop starts again from the
// beginning on decoded code points. Non-ASCII letters are returned as they are, with no change of
// case.
wchar_t classifyTitle(const velmora::u8string& title)
{
    // ASCII straight from the bytes, as every row's label asks for two.
    for (const char byte : title.string()) {
        const auto c = static_cast<unsigned char>(byte);
        if (c >= 128)
            break;
        if (c == ' ' || c == '\t')
            continue;
        if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
            return c;
        if (c >= 'a' && c <= 'z')
            return c - 32;
        return 0;
    }
    for (auto it = title.begin(), end = title.end(); it != end; ++it) {
        const wchar_t c = *it;
        if (c == ' ' || c == '\t')
            continue;
        if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c >= 128)
            return c;
        if (c >= 'a' && c <= 'z')
            return c - 32;
        return 0;
    }
    return 0;
}

wxString labelTitle(const wchar_t& group)
{
    if (group == 0)
        return _("Other");
    return wxString(wxUniChar(group));
}

// ---------------------------------------------------------------- orders

bool compareDateCreated(const item_t& a, const item_t& b) { return a.summary.created > b.summary.created; }

// Equal times compare as equivalent; there is no tie-break by title here.
bool compareDateModified(const item_t& a, const item_t& b) { return a.summary.modified > b.summary.modified; }

bool compareDueDate(const item_t& a, const item_t& b)
{
    const auto& dueA = a.summary.dueDate;
    const auto& dueB = b.summary.dueDate;
    if (dueA && dueB) {
        if (*dueA != *dueB)
            return *dueA < *dueB;
        return compareTitle(a, b);
    }
    // Exactly one row has a date; the answer is true only when that is `a`, which puts undated
    // rows last.
    if (dueA || dueB)
        return bool(dueA);
    return compareTitle(a, b);
}

bool compareTitle(const item_t& a, const item_t& b)
{
    // Valid UTF-8 sorts by its bytes (compared unsigned) exactly as by its
    // code points, and comparing the bytes allocates nothing.
    return a.summary.title.string() < b.summary.title.string();
}

// Rows of one type end up next to each other, which `labelType` relies on to head each type once.
bool compareType(const item_t& a, const item_t& b)
{
    const std::uint32_t ta = a.summary.type, tb = b.summary.type;
    if (ta == tb)
        return compareTitle(a, b);
    const std::uint64_t pa = _position(ta), pb = _position(tb);
    // Codes the catalogue does not order share its last position; ordering
    // them by code keeps the comparison a strict weak ordering.
    if (pa != pb)
        return pa < pb;
    return ta < tb;
}

// Compares tags pairwise in the sets' own order, and the first pair that differs by more than case
// decides. When one set runs out first it goes before: {a} precedes {a, b}.
bool compareTag(const item_t& a, const item_t& b)
{
    const auto& ta = a.summary.tags;
    const auto& tb = b.summary.tags;
    if (ta.empty() || tb.empty()) {
        if (ta.empty() && tb.empty())
            return compareTitle(a, b);
        return tb.empty();
    }
    auto ia = ta.begin(), ib = tb.begin();
    for (; ia != ta.end() && ib != tb.end(); ++ia, ++ib)
        if (!velmora::iequals(*ia, *ib))
            return velmora::iless(*ia, *ib);
    if (ia == ta.end() && ib == tb.end())
        return compareTitle(a, b);
    return ia == ta.end();
}

// ---------------------------------------------------------------- labels

boost::optional<wxString> labelBySpecial(const boost::optional<const item_t&>& previous, const item_t& current)
{
    if (current.uuid.isEllipses() && (!previous || !previous->uuid.isEllipses()))
        return wxString(_("QuickSort"));
    return boost::none;
}

namespace {

// The member pointer lets the created and modified labels share this code. Stored times are
// divided by 1000 to match the clock's seconds. The first row has nothing to compare with, so it
// is always labelled.
boost::optional<wxString> _labelByTime(const boost::optional<const item_t&>& previous, const item_t& current,
                                       std::int64_t zuzedozav::quickinfo_t::*field)
{
    if (auto special = labelBySpecial(previous, current))
        return special;
    const long seconds = long(current.summary.*field / 1000);
    if (!previous)
        return _ageText(classifyAge(seconds));
    return labelByDate(long(previous->summary.*field / 1000), seconds);
}

}  // namespace

boost::optional<wxString> labelDateCreated(const boost::optional<const item_t&>& previous, const item_t& current)
{
    return _labelByTime(previous, current, &zuzedozav::quickinfo_t::created);
}

boost::optional<wxString> labelDateModified(const boost::optional<const item_t&>& previous, const item_t& current)
{
    return _labelByTime(previous, current, &zuzedozav::quickinfo_t::modified);
}

boost::optional<wxString> labelDueDate(const boost::optional<const item_t&>& previous, const item_t& current)
{
    if (auto special = labelBySpecial(previous, current))
        return special;
    const auto& due = current.summary.dueDate;
    if (!previous) {
        if (due)
            return _ageText(classifyAge(long(*due / 1000)));
        return boost::none;
    }
    const auto& before = previous->summary.dueDate;
    if (before && due)
        return labelByDate(long(*before / 1000), long(*due / 1000));
    // Exactly one of the two rows has a date. In the order `compareDueDate` gives, this is the
    // step from the last dated row to the first undated one. A list that starts with undated rows
    // gets no heading for them.
    if (before || due)
        return wxString(_("No due date"));
    return boost::none;
}

boost::optional<wxString> labelTitle(const boost::optional<const item_t&>& previous, const item_t& current)
{
    if (auto special = labelBySpecial(previous, current))
        return special;
    const wchar_t group = classifyTitle(current.summary.title);
    if (previous && classifyTitle(previous->summary.title) == group)
        return boost::none;
    return labelTitle(group);
}

// Compares type codes, not display positions, so two types sharing a position still get a heading
// each.
boost::optional<wxString> labelType(const boost::optional<const item_t&>& previous, const item_t& current)
{
    if (auto special = labelBySpecial(previous, current))
        return special;
    if (previous && previous->summary.type == current.summary.type)
        return boost::none;
    return zuzedozav::type_t(unsigned(current.summary.type)).display();
}

// A group is one exact set of tags, so rows tagged {a} and {a, b} are headed separately, the
// second as "a * b".
boost::optional<wxString> labelTag(const boost::optional<const item_t&>& previous, const item_t& current)
{
    if (auto special = labelBySpecial(previous, current))
        return special;
    const auto& tags = current.summary.tags;
    if (previous && previous->summary.tags == tags)
        return boost::none;
    if (tags.empty())
        return wxString(_("(No tags)"));
    return _joinedTags(tags);
}

}  // namespace sortby
}  // namespace gui
