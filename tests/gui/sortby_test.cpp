// Sort orders, group labels and age groups without a window, against the
// independent python3 models of sortby_models.py: random instants around an
// injected now, random row sets sorted and labelled by every order.
#include "gui/sortby.h"

#include <clocale>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gui/contentlistitem.h"
#include "testsupport.h"
#include "zuzedozav/type.h"
#include "zuzedozav/uuid.h"

namespace {

using gui::contentlistwindow::item_t;
namespace sortby = gui::sortby;

// The macro must expand to a string literal, since it is joined to the path at compile time.
const std::string models = BRINDLE_SOURCE_DIR "/tests/gui/sortby_models.py";

// In seconds, like every clock reading here; row times are in milliseconds and need a further
// factor of 1000.
constexpr long day = 86400;

// Seconds of a UTC calendar instant.
long utc(int y, unsigned m, unsigned d, int hh = 0, int mm = 0, int ss = 0)
{
    using namespace std::chrono;
    // The day type has to be qualified: a plain day finds the 86400 constant of this namespace
    // first, in spite of the using-directive.
    const sys_days date = year_month_day(year(y), month(m), std::chrono::day(d));
    // Whole days since 1970-01-01 plus the time of day, so utc(1970, 1, 2, 1) is 86400 + 3600 =
    // 90000.
    return long(date.time_since_epoch().count()) * day + hh * 3600 + mm * 60 + ss;
}

// A blank line inside the text is kept as an empty string, while the newline at the end adds no
// line. Callers match lines to cases by index, so dropping a blank one would shift all that
// follow.
std::vector<std::string> _lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Feeds the input to the script's standard input and returns what it prints, line by line. A
// failed run is only a non-fatal expectation, so lines come back even then; callers assert the
// count before they index.
std::vector<std::string> _model(const std::string& mode, const std::string& input)
{
    const auto r = testsupport::run_process({"/usr/bin/python3", models, mode}, input);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    return _lines(r.out);
}

// The length is passed along so that a null character inside the string does not cut it short.
std::string _u8(const wxString& s)
{
    const wxScopedCharBuffer utf8 = s.ToUTF8();
    return std::string(utf8.data(), utf8.length());
}

// Age groups are told against a clock the test sets.
class clock_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        // setClock hands back the clock it replaces, and TearDown reinstates it. The lambda holds
        // a pointer to this fixture, so it must not stay installed after the test ends.
        before = sortby::setClock([this] {
            ++reads;
            return moment;
        });
    }
    void TearDown() override { sortby::setClock(before); }

    long moment = utc(2026, 12, 16, 6, 0, 0);
    // Counts the clock readings, which lets a test tell a kept moment from one read afresh.
    int reads = 0;
    sortby::clockfn_t before;
};

class SortByAge : public clock_test {};

// The limits mix elapsed time with calendar dates. Under 24 hours back is group 0 even on
// yesterday's date, but 24 hours and 2 seconds back, from 00:00:01 to 23:59:59 two dates earlier,
// is already group 2.
TEST_F(SortByAge, EdgesOfTheRule)
{
    struct case_t {
        const char* what;
        // The table gives now first, whereas classifyAge takes the instant first and now second.
        long now, t;
        int group;
    };
    const long n = utc(2027, 1, 20, 12, 0, 0);
    // Groups 20 and 41 are the outermost past and future ones, so instants thousands of years away
    // must still land there without overflowing.
    const case_t cases[] = {
        {"23 hours ago, yesterday's date", utc(2026, 5, 10, 10), utc(2026, 5, 9, 11), 0},
        {"25 hours ago, yesterday's date", utc(2026, 5, 10, 23), utc(2026, 5, 9, 22), 1},
        {"exactly 24 hours ago", utc(2026, 5, 10, 10), utc(2026, 5, 9, 10), 1},
        {"day before yesterday, late", utc(2026, 5, 10, 0, 0, 1), utc(2026, 5, 8, 23, 59, 59), 2},
        {"now itself", n, n, 0},
        {"five hours ahead, today", utc(2026, 5, 10, 10), utc(2026, 5, 10, 15), 21},
        {"tomorrow, over 24 hours ahead", utc(2026, 5, 10, 10), utc(2026, 5, 11, 11), 22},
        {"exactly 24 hours ahead", utc(2026, 5, 10, 10), utc(2026, 5, 11, 10), 22},
        {"13 days ago", n, n - 13 * day, 5},
        {"14 days ago, same month", utc(2026, 5, 20), utc(2026, 5, 6), 6},
        {"14 days ago, month before", utc(2026, 5, 10), utc(2026, 4, 26), 7},
        {"across a year's end", utc(2027, 1, 10), utc(2026, 12, 20), 7},
        {"365 days ago", n, utc(2026, 1, 20, 12), 8},
        {"366 days ago", n, utc(2026, 1, 19, 12), 20},
        {"365 days ahead in a leap year", utc(2027, 3, 1), utc(2028, 2, 29), 29 + 1},
        {"leap day ahead, next month", utc(2028, 1, 31), utc(2028, 2, 29), 28},
        {"far past", n, -4000000000000L, 20},
        {"far future", n, 4000000000000L, 41},
    };
    for (const case_t& c : cases)
        EXPECT_EQ(sortby::classifyAge(c.t, c.now), c.group) << c.what;
}

TEST_F(SortByAge, RandomInstantsAgreeWithDatetime)
{
    // The seed differs on each run and is traced, so that a failing run can be repeated by putting
    // its number here.
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    // Leap days, the last and first second of a year and the last day of a month, where date
    // arithmetic is most likely to slip.
    const std::vector<long> nows = {utc(2026, 12, 16, 6),       utc(2024, 2, 29, 12),       utc(2024, 12, 31, 23, 59, 59),
                                    utc(2025, 1, 1, 0, 0, 0),   utc(2027, 1, 20, 12),       utc(2028, 2, 29, 0, 0, 0),
                                    utc(2026, 3, 31, 23, 0, 0), utc(2026, 10, 1, 0, 30, 0)};
    // Each limit is tried with a neighbour a second away, and below in both directions from now.
    const std::vector<long> distances = {0,           1,           day - 1,     day,         day + 1,
                                         2 * day,     7 * day,     13 * day,    14 * day,    14 * day - 1,
                                         365 * day,   365 * day + 1, 366 * day, 366 * day - 1, 31 * day};
    std::vector<std::pair<long, long>> cases;
    for (long now : nows) {
        for (long d : distances) {
            cases.emplace_back(now - d, now);
            cases.emplace_back(now + d, now);
        }
        // Two years either way, so that instants past the one-year limits come up as well.
        for (int i = 0; i < 400; ++i)
            cases.emplace_back(now + std::uniform_int_distribution<long>(-730 * day, 730 * day)(rng), now);
        // Month and year ends around it: the last and first seconds of months.
        for (int m = -25; m <= 25; ++m) {
            using namespace std::chrono;
            const year_month_day today(floor<days>(sys_seconds(seconds(now))));
            // Adding months to a year_month carries over the years: from December 2026, m = -25
            // gives November 2024.
            const year_month first = year_month(today.year(), today.month()) + months(m);
            const long start = long(sys_days(first / 1).time_since_epoch().count()) * day;
            // The first second of the month, then the last second of the month before it.
            cases.emplace_back(start, now);
            cases.emplace_back(start - 1, now);
        }
    }
    // All pairs go out as one JSON array, so python starts once for the 8 * (30 + 400 + 102) =
    // 4256 cases and not once for each.
    std::string input = "[";
    for (const auto& [t, now] : cases)
        input += (input.size() > 1 ? "," : "") + std::string("[") + std::to_string(t) + "," + std::to_string(now) + "]";
    input += "]";
    const auto expected = _model("age", input);
    ASSERT_EQ(expected.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // The one-argument classifyAge takes its now from the injected clock, so the moment has to
        // be set before the call.
        moment = cases[i].second;
        ASSERT_EQ(sortby::classifyAge(cases[i].first), std::stoi(expected[i]))
            << "t " << cases[i].first << " now " << cases[i].second;
    }
}

TEST_F(SortByAge, OnePassReadsTheClockOnce)
{
    item_t a, b;
    // Row times are in milliseconds. Three days back has a label of its own; 14 days back from 16
    // December is 2 December, still the same month.
    a.summary.created = (moment - 3 * day) * 1000;
    b.summary.created = (moment - 14 * day) * 1000;
    {
        // The moment is taken on construction: the clock is moved 400 days right after, and the
        // labels must not change.
        sortby::agepass_t pass;
        moment += 400 * day;  // the clock moves on; the pass keeps its moment
        for (int i = 0; i < 50; ++i) {
            EXPECT_EQ(*sortby::labelDateCreated(boost::none, a), "Three days ago");
            EXPECT_EQ(*sortby::labelDateCreated(a, b), "Earlier this month");
        }
        // A nested pass shares the outer one's moment. A reading of its own would be 400 days
        // later and turn the label into "More than a year ago", as it does below once both passes
        // are gone.
        sortby::agepass_t inner;
        EXPECT_EQ(*sortby::labelDateCreated(boost::none, a), "Three days ago");
    }
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(*sortby::labelDateCreated(boost::none, a), "More than a year ago");
    reads = 0;
    sortby::labelByDate(0, 1);
    EXPECT_EQ(reads, 1) << "two times compared, one reading";
}

// ---------------------------------------------------------------- orders

TEST(SortByOrders, IdsNamesAndTables)
{
    // The two conversions must undo each other for all six orders; a value outside them throws
    // instead of giving some default.
    for (unsigned v = 0; v < 6; ++v)
        EXPECT_EQ(sortby::type(sortby::id(sortby::type_t(v))), sortby::type_t(v));
    EXPECT_THROW(sortby::id(sortby::type_t(6)), std::logic_error);
    EXPECT_THROW(sortby::type(0), std::logic_error);
    const wxArrayString& first = sortby::names();
    const wxArrayString& second = sortby::names();
    // Both calls return the same array, and its size of 6 below shows that the second call did not
    // append the names again.
    EXPECT_EQ(&first, &second);
    ASSERT_EQ(second.size(), 6u);
    // Listed in the order of type_t, whose values also index the sort and label function tables.
    const char* shown[] = {"Date Created", "Date Modified", "Due Date", "Title", "Type", "Tag"};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(second[i], shown[i]);
    EXPECT_EQ(sortby::age::str().size(), 42u);
    EXPECT_EQ(sortby::age::str()[20], "More than a year ago");
    EXPECT_EQ(sortby::age::str()[41], "More than a year from now");
    EXPECT_EQ(sortby::sortFunctions[sortby::title], &sortby::compareTitle);
    EXPECT_EQ(sortby::labelFunctions[sortby::tag], &sortby::labelTag);
}

item_t _row(const std::string& title, std::set<velmora::u8string> tags = {})
{
    item_t r;
    r.uuid = zuzedozav::uuid_t::all();  // any valid identifier
    r.summary.title = velmora::u8string(title);
    r.summary.tags = std::move(tags);
    return r;
}

// Sorts its own copy of the rows, then walks them as a list would, giving each label function the
// row before. An entry is "title|label", or the bare title where the function returns no label.
std::vector<std::string> _labels(sortby::type_t order, std::vector<item_t> rows)
{
    // Stable, so rows that compare equal keep the order in which the test gave them.
    std::stable_sort(rows.begin(), rows.end(), sortby::sortFunctions[order]);
    std::vector<std::string> labels;
    boost::optional<item_t> previous;
    for (const item_t& r : rows) {
        // The first row has no predecessor and gets none. The others get a reference to the copy
        // in previous, which is replaced only after the label is made; replaced earlier, each row
        // would be compared with itself.
        auto text = sortby::labelFunctions[order](previous ? boost::optional<const item_t&>(*previous) : boost::none, r);
        labels.push_back(r.summary.title.string() + (text ? "|" + _u8(*text) : ""));
        previous = r;
    }
    return labels;
}

TEST(SortByOrders, TitlesTagsAndTheMoreRow)
{
    // Sorting heeds case while labels fold it, so "apple" comes after "Banana" and the label A
    // appears twice.
    EXPECT_EQ(_labels(sortby::title, {_row("apple"), _row("Banana"), _row("Apple")}),
              (std::vector<std::string>{"Apple|A", "Banana|B", "apple|A"}));
    // Leading blanks count for the order but not for the label: "  zebra" sorts near the top and
    // is still labelled Z. That splits the "Other" rows, so the label is given again after it.
    EXPECT_EQ(_labels(sortby::title, {_row("Apple"), _row("#hash"), _row(""), _row("42 things"), _row("  zebra")}),
              (std::vector<std::string>{"|Other", "  zebra|Z", "#hash|Other", "42 things|4", "Apple|A"}));
    // The tab is skipped and the two UTF-8 bytes are read as one letter. A leading newline is not
    // skipped, hence 0 in the next check.
    EXPECT_EQ(sortby::classifyTitle(velmora::u8string("\t\xc3\xa4rger")), L'\u00e4');
    EXPECT_EQ(sortby::classifyTitle(velmora::u8string("\nx")), 0);

    using tags = std::set<velmora::u8string>;
    // Untagged rows come last. They were given as n1, n0 and come out as n0, n1, so it is the
    // title that settles a tie.
    EXPECT_EQ(_labels(sortby::tag, {_row("i", tags{velmora::u8string("Inbox")}),
                                    _row("n1"), _row("w", tags{velmora::u8string("work"), velmora::u8string("Home")}),
                                    _row("n0")}),
              (std::vector<std::string>{"w|Home * work", "i|Inbox", "n0|(No tags)", "n1"}));
    // The two spellings tie in the order, so the titles decide, yet they differ as labels and each
    // row gets its own.
    EXPECT_EQ(_labels(sortby::tag, {_row("b", tags{velmora::u8string("Work")}), _row("a", tags{velmora::u8string("work")})}),
              (std::vector<std::string>{"a|work", "b|Work"}));
    // A tag list that is the beginning of another sorts first; the titles are chosen the other way
    // round so that they cannot produce the result.
    EXPECT_TRUE(sortby::compareTag(_row("z", tags{velmora::u8string("a")}),
                                   _row("a", tags{velmora::u8string("a"), velmora::u8string("b")})));

    // A type the catalogue does not order goes after the known ones.
    item_t known = _row("z"), unknown = _row("a");
    known.summary.type = zuzedozav::type::note;
    unknown.summary.type = 0x12345678u;
    EXPECT_TRUE(sortby::compareType(known, unknown));
    EXPECT_FALSE(sortby::compareType(unknown, known));

    // The "more..." row gets "QuickSort" whatever the order, once.
    item_t more;
    more.uuid = zuzedozav::uuid_t::ellipses();
    for (unsigned order = 0; order < 6; ++order) {
        SCOPED_TRACE(order);
        const item_t last = _row("x");
        EXPECT_EQ(_u8(*sortby::labelFunctions[order](last, more)), "QuickSort");
        EXPECT_EQ(_u8(*sortby::labelFunctions[order](boost::none, more)), "QuickSort");
        EXPECT_FALSE(sortby::labelFunctions[order](more, more));
    }

    // Without due dates a due-date list has no labels; with some, one
    // "No due date" before the first undated row.
    EXPECT_EQ(_labels(sortby::due, {_row("b"), _row("a")}), (std::vector<std::string>{"a", "b"}));
}

class SortByModel : public clock_test {
protected:
    void SetUp() override
    {
        clock_test::SetUp();
        // Tags fold their letters as the program's locale does.
        const char* current = std::setlocale(LC_CTYPE, nullptr);
        // Copied into a string because a later setlocale call may overwrite the text behind the
        // returned pointer. It is saved before the assertion, since TearDown runs even when SetUp
        // fails.
        saved = current ? current : "C";
        ASSERT_TRUE(std::setlocale(LC_CTYPE, "C.UTF-8"));
    }
    void TearDown() override
    {
        std::setlocale(LC_CTYPE, saved.c_str());
        clock_test::TearDown();
    }
    std::string saved;
};

// Titles and tags go as hex, so that quotes, newlines and other bytes need no JSON escaping. A
// missing due date becomes null, which the model can tell from a time of 0.
std::string _json(const item_t& r)
{
    std::string tags;
    for (const auto& t : r.summary.tags)
        tags += (tags.empty() ? "\"" : ",\"") + testsupport::hex(t.string()) + "\"";
    return "{\"t\":\"" + testsupport::hex(r.summary.title.string()) + "\",\"cr\":" + std::to_string(r.summary.created) +
           ",\"mo\":" + std::to_string(r.summary.modified) +
           ",\"due\":" + (r.summary.dueDate ? std::to_string(*r.summary.dueDate) : std::string("null")) +
           ",\"ty\":" + std::to_string(r.summary.type) + ",\"tags\":[" + tags + "],\"e\":" +
           (r.uuid.isEllipses() ? "true" : "false") + "}";
}

std::string _rowsJson(const std::vector<item_t>& rows)
{
    std::string out = "[";
    for (const item_t& r : rows)
        out += (out.size() > 1 ? "," : "") + _json(r);
    return out + "]";
}

// Runs in two rounds. The model first ranks the rows of every case, which checks the comparisons;
// the sorted rows then go back to it, and its labels are compared with those made here.
TEST_F(SortByModel, RandomRowsSortAndLabelAsThePythonModel)
{
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    // The pool must not be empty, as size() - 1 would wrap round to a huge index.
    auto pick = [&](auto& pool) { return pool[std::uniform_int_distribution<std::size_t>(0, pool.size() - 1)(rng)]; };
    const std::vector<std::string> pieces = {" ", " ", "\t", "a", "A", "b", "Z", "z", "0", "9", "4", "#", "-", "(",
                                             "\xc3\xa4", "\xc3\x84", "\xc3\xa9", "\xc3\x89", "\xc3\x9f", "\xe2\x82\xac",
                                             "\xe6\x97\xa5", "\n", "m", "M"};
    const std::vector<std::string> tagPool = {"work", "Work", "WORK", "home", "Home", "a", "b", "B",
                                              "\xc3\xa9t\xc3\xa9", "\xc3\x89T\xc3\x89", "inbox", "Inbox", "z"};
    const std::vector<std::uint32_t> types = {zuzedozav::type::note, zuzedozav::type::task, zuzedozav::type::evnt,
                                              zuzedozav::type::clst, zuzedozav::type::bmrk, 0u, 0x12345678u,
                                              0x7ffffff0u};
    // Few distinct times, so that equal ones come up.
    std::vector<std::int64_t> times;
    for (int i = 0; i < 12; ++i)
        times.push_back((moment + std::uniform_int_distribution<long>(-700 * day, 700 * day)(rng)) * 1000 +
                        std::uniform_int_distribution<int>(0, 999)(rng));

    std::vector<std::vector<item_t>> cases;
    for (int c = 0; c < 60; ++c) {
        std::vector<item_t> rows;
        for (int n = std::uniform_int_distribution<>(0, 25)(rng); n > 0; --n) {
            std::string title;
            for (int k = std::uniform_int_distribution<>(0, 4)(rng); k > 0; --k)
                title += pick(pieces);
            std::set<velmora::u8string> tags;
            // Both -1 and 0 add nothing, so about two rows in five have no tags. Repeated picks
            // collapse in the set.
            for (int k = std::uniform_int_distribution<>(-1, 3)(rng); k > 0; --k)
                tags.insert(velmora::u8string(pick(tagPool)));
            item_t r = _row(title, tags);
            r.summary.created = pick(times);
            r.summary.modified = pick(times);
            if (rng() % 5 < 3)
                r.summary.dueDate = pick(times);
            r.summary.type = pick(types);
            rows.push_back(r);
        }
        cases.push_back(rows);
    }

    std::string positions, display;
    // Type positions and display names are taken from the program and handed to the model, so
    // these tables themselves are not under test, only their use.
    for (std::uint32_t code : types) {
        positions += (positions.empty() ? "\"" : ",\"") + std::to_string(code) +
                     "\":" + std::to_string(zuzedozav::type::sortorder(unsigned(code)));
        display += (display.empty() ? "\"" : ",\"") + std::to_string(code) + "\":\"" +
                   testsupport::hex(_u8(zuzedozav::type_t(unsigned(code)).display())) + "\"";
    }
    std::string rankInput = "{\"locale\":\"C.UTF-8\",\"pos\":{" + positions + "},\"cases\":[";
    for (std::size_t c = 0; c < cases.size(); ++c)
        rankInput += (c ? "," : "") + _rowsJson(cases[c]);
    const auto ranks = _model("rank", rankInput + "]}");
    // One line of ranks for each case and order, found at c * 6 + order.
    ASSERT_EQ(ranks.size(), cases.size() * 6);

    std::string labelInput = "{\"now\":" + std::to_string(moment) + ",\"display\":{" + display + "},\"cases\":[";
    std::vector<std::vector<std::string>> labels;
    item_t more;
    more.uuid = zuzedozav::uuid_t::ellipses();
    // Held over all the labelling, so each age label is told from the same moment that is sent to
    // the model as now.
    sortby::agepass_t pass;
    for (std::size_t c = 0; c < cases.size(); ++c) {
        for (unsigned order = 0; order < 6; ++order) {
            SCOPED_TRACE("case " + std::to_string(c) + " order " + std::to_string(order));
            std::vector<int> rank;
            std::istringstream in(ranks[c * 6 + order]);
            for (int r; in >> r;)
                rank.push_back(r);
            const std::vector<item_t>& rows = cases[c];
            ASSERT_EQ(rank.size(), rows.size());
            // Equal ranks must compare false both ways, which includes each row against itself.
            const auto compare = sortby::sortFunctions[order];
            // The comparison is exactly the model's key order, pair by pair.
            for (std::size_t i = 0; i < rows.size(); ++i)
                for (std::size_t j = 0; j < rows.size(); ++j)
                    ASSERT_EQ(compare(rows[i], rows[j]), rank[i] < rank[j])
                        << _json(rows[i]) << " vs " << _json(rows[j]);
            std::vector<std::size_t> sorted(rows.size());
            for (std::size_t i = 0; i < sorted.size(); ++i)
                sorted[i] = i;
            // Not stable, so tied rows may land in any order. The labels depend on that order,
            // which is why the model is sent the rows as walked and not as generated.
            std::sort(sorted.begin(), sorted.end(), [&](std::size_t a, std::size_t b) { return compare(rows[a], rows[b]); });
            std::vector<item_t> walk;
            for (std::size_t k = 0; k < sorted.size(); ++k) {
                if (k) {
                    ASSERT_LE(rank[sorted[k - 1]], rank[sorted[k]]);
                }
                walk.push_back(rows[sorted[k]]);
            }
            // Appended after the sort, so the "more..." row is labelled but not compared.
            if (c % 3 == 0)
                walk.push_back(more);
            std::vector<std::string> got;
            boost::optional<item_t> previous;
            for (const item_t& r : walk) {
                auto text = sortby::labelFunctions[order](previous ? boost::optional<const item_t&>(*previous) : boost::none, r);
                // The "h" keeps an empty label, "h", apart from no label at all, "-".
                got.push_back(text ? "h" + testsupport::hex(_u8(*text)) : "-");
                previous = r;
            }
            labels.push_back(got);
            labelInput += std::string(c || order ? "," : "") + "{\"order\":" + std::to_string(order) +
                          ",\"rows\":" + _rowsJson(walk) + "}";
        }
    }
    const auto expected = _model("label", labelInput + "]}");
    ASSERT_EQ(expected.size(), labels.size());
    // Labels were stored case by case with six orders each, so k = 13 is case 2, order 1. A case
    // without rows gives an empty line, which the model must print too.
    for (std::size_t k = 0; k < labels.size(); ++k) {
        std::string line;
        for (const std::string& l : labels[k])
            line += (line.empty() ? "" : " ") + l;
        EXPECT_EQ(line, expected[k]) << "case " << k / 6 << " order " << k % 6;
    }
}

}  // namespace
