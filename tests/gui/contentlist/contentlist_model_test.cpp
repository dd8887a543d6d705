// The content list against an independent python3 model of what it must
// show: random stored items in random views, orders and filters; and the
// Alerts view's pass that marks new alerts seen.
#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <ctime>
#include <random>
#include <sstream>

#include "model.h"
#include "signals.h"
#include "velmora/u16string.h"

namespace {

using namespace contentlisttest;
using gui::contentlistwindow_t;
using testsupport::pump;

constexpr auto alertsView = static_cast<zuzedozav::type::type_t>(zuzedozav::type::gui_alerts);

class GuiContentListModel : public list_test {
protected:
    static std::string notebook(int n) { return uuidText(2000 + static_cast<unsigned>(n)); }
    void addNotebooks()
    {
        for (int n = 0; n < 3; ++n)
            store("{\"uuid\":\"/UUID(" + notebook(n) + ")/\",\"type\":\"/Type(Workbook)/\",\"name\":\"Book " +
                  std::to_string(n) + "\",\"modified\":\"/Date(1600000000000)/\",\"properties\":{}}");
    }
    // Alerts for these items, new.
    static void alert(const std::vector<unsigned>& items)
    {
        const long long now = static_cast<long long>(std::time(nullptr)) * 1000;
        db->setClock([now] { return now; });
        for (const unsigned n : items)
            db->_addPendingAlert(zuzedozav::uuid_t(uuidText(n)), now - 1000);
        ASSERT_TRUE(db->checkPendingAlerts());
    }
    std::vector<int> alertMarks() const
    {
        const auto r = testsupport::run_python(
            "import sqlite3, sys\nc = sqlite3.connect(sys.argv[1])\n"
            "print(' '.join(str(n) for (n,) in c.execute('SELECT isnew FROM activealerts ORDER BY key')))\n",
            {storage()});
        EXPECT_EQ(r.exit_code, 0) << r.err;
        std::vector<int> out;
        std::istringstream in(r.out);
        for (int n; in >> n;)
            out.push_back(n);
        return out;
    }
};

// The first pass over new alerts marks them seen, says so through
// alertsChanged and leaves the rows; the rebuild that follows lists them and
// marks nothing again.
TEST_F(GuiContentListModel, AlertsViewMarksNewAlertsSeenOnce)
{
    for (unsigned n = 1; n <= 4; ++n)
        add({n, "Note", "alerted " + std::to_string(n), 1600000000000 + n});
    auto* holder = makeList();
    auto* list = holder->list();
    alert({1, 3});
    EXPECT_EQ(alertMarks(), (std::vector<int>{1, 1}));
    int signalled = 0;
    const auto counting = alertsChanged.connect([&] { ++signalled; });

    EXPECT_FALSE(holder->setNotebook(zuzedozav::uuid_t::all(), alertsView));
    EXPECT_TRUE(list->showingAlerts());
    EXPECT_EQ(signalled, 1);
    EXPECT_TRUE(list->visibleRows().empty());
    EXPECT_EQ(alertMarks(), (std::vector<int>{0, 0}));
    // The message that signal posted lists the alerts, now seen.
    ASSERT_TRUE(testsupport::pumpUntil([&] { return list->items().size() == 2u; }));
    pump();
    EXPECT_EQ(signalled, 1);
    std::vector<std::string> ids;
    for (const auto& row : list->items())
        ids.push_back(row.uuid.value());
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<std::string>{uuidText(1), uuidText(3)}));
    // Nothing new: a rebuild marks nothing.
    dataChanged();
    pump();
    EXPECT_EQ(signalled, 1);
    EXPECT_EQ(list->items().size(), 2u);

    // A new alert while the view is listed: one more marking pass.
    alert({4});
    ASSERT_TRUE(testsupport::pumpUntil([&] { return list->items().size() == 3u; }));
    pump();
    EXPECT_EQ(alertMarks(), (std::vector<int>{0, 0, 0}));
    // The pass of the alert's own signal, and the one it fired itself.
    EXPECT_EQ(signalled, 3);
    // A list of another view leaves new alerts new.
    alert({2});
    holder->setNotebook(zuzedozav::uuid_t::all(), allTypes);
    pump();
    EXPECT_EQ(alertMarks(), (std::vector<int>{0, 0, 0, 1}));
    counting.disconnect();
}

// Random items (titles in every title group, times around now, due dates,
// tags differing in case, items in none, one or two notebooks, alerts) in
// each view and order with a random filter: the shown rows equal the model's.
TEST_F(GuiContentListModel, RandomViewsEqualTheModel)
{
    const long long now = std::time(nullptr);
    // The model's day is the list's day.
    if (now % 86400 < 600 || now % 86400 > 86400 - 600)
        GTEST_SKIP() << "too close to midnight UTC";
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    // A time near now, but never near a group's edge: the list and the
    // model read the clock a moment apart.
    auto when = [&]() {
        static const long long spans[] = {3600, 86400, 7 * 86400, 40 * 86400, 400 * 86400, 900 * 86400};
        for (;;) {
            const long long s = now + (pick(2) ? 1 : -1) * static_cast<long long>(rng() % spans[pick(6)]);
            const bool edge = std::llabs(s - now) < 300 || std::llabs(s - now - 86400) < 300 ||
                              std::llabs(s - now + 86400) < 300 || s % 86400 < 300 || s % 86400 > 86400 - 300;
            if (!edge)
                return s * 1000 + pick(1000);
        }
    };
    const std::vector<std::string> titles = {"Apple", "apple", "Banana", "  zebra", "#hash", "42 things", "Ärger",
                                             "ärger", "\tTabbed", "Zed", "éclair", "Milk", "mILK", "x"};
    const std::vector<std::string> tagPool = {"home", "Home", "work", "Work", "ideas", "été", "Été", "a"};
    const std::vector<std::string> kinds = {"Note", "Task", "Appointment", "Recipe", "Book", "Task"};
    addNotebooks();
    const unsigned count = 120;
    for (unsigned i = 1; i <= count; ++i) {
        const std::string kind = kinds[pick(static_cast<int>(kinds.size()))];
        const std::string title = i == 1 ? std::string() : titles[pick(static_cast<int>(titles.size()))] + " " + std::to_string(i);
        std::string books, tags;
        for (int n = 0; n < 3; ++n)
            if (pick(3) == 0)
                books += std::string(books.empty() ? "" : ",") + "\"" + notebook(n) + "\"";
        for (const auto& t : tagPool)
            if (pick(5) == 0)
                tags += (tags.empty() ? "" : ",") + jsonText(t);
        std::string props = "\"workbooks\":[" + books + "],\"tags\":[" + tags + "]";
        props += std::string(",\"flagged\":") + (pick(4) ? "false" : "true");
        if (kind == "Task") {
            props += std::string(",\"complete\":") + (pick(2) ? "true" : "false");
            props += std::string(",\"hasDueDate\":") + (pick(3) ? "true" : "false");
        }
        if ((kind == "Task" || kind == "Appointment") && (i % 17 != 0))
            props += ",\"date\":{\"uuid\":\"/UUID(" + uuidText(50000 + i) +
                     ")/\",\"type\":\"/Type(DateTimeObject)/\",\"properties\":{\"date\":\"/Date(" +
                     std::to_string(when()) + ")/\"}}";
        // Distinct times: no two rows are equivalent in any order.
        const long long created = when() + i, modified = when() + i;
        store("{\"uuid\":\"/UUID(" + uuidText(i) + ")/\",\"type\":\"/Type(" + kind + ")/\",\"name\":" +
              jsonText(title) + ",\"created\":\"/Date(" + std::to_string(created) + ")/\",\"modified\":\"/Date(" +
              std::to_string(modified) + ")/\",\"properties\":{" + props + "}}");
    }
    std::vector<unsigned> alerted;
    for (unsigned i = 1; i <= count; ++i)
        if (pick(12) == 0)
            alerted.push_back(i);
    alert(alerted);

    const std::vector<std::string> filters = {"", "", "a", "E", "pp", "milk", "zzq", "ä", " 1"};
    const std::vector<long long> types = {zuzedozav::type::task, zuzedozav::type::note, zuzedozav::type::evnt,
                                          zuzedozav::type::rcpe, zuzedozav::type::foto};
    std::vector<view_t> views;
    for (int order = 0; order < 6; ++order) {
        auto filter = [&] { return filters[pick(static_cast<int>(filters.size()))]; };
        const std::string unfiled = zuzedozav::uuid_t::unfiled().value();
        const std::string anyBook = pick(4) == 0 ? "all" : pick(4) == 0 ? unfiled : notebook(pick(3));
        for (int n = 0; n < 3; ++n)
            views.push_back({notebook(n), -1, "", order, filter()});
        views.push_back({"all", -1, "", order, filter()});
        views.push_back({unfiled, -1, "", order, filter()});
        views.push_back({"all", -65510, "", order, filter()});
        views.push_back({anyBook, types[pick(static_cast<int>(types.size()))], "", order, filter()});
        views.push_back({anyBook, -1, tagPool[pick(static_cast<int>(tagPool.size()))], order, filter()});
    }
    std::shuffle(views.begin(), views.end(), rng);

    auto* holder = makeList();
    std::vector<std::string> listed;
    for (const view_t& v : views) {
        show(holder, v);
        listed.push_back(rowsOf(holder->list()));
    }
    const std::vector<std::string> expected = model(views, now, storage());
    ASSERT_EQ(expected.size(), views.size());
    int withMore = 0, empty = 0;
    for (std::size_t i = 0; i < views.size(); ++i) {
        const view_t& v = views[i];
        EXPECT_TRUE(rowList(listed[i]) == rowList(expected[i])) << firstDifference(listed[i], expected[i]) << "\nview " << v.notebook << " type " << v.type << " tag '" << v.tag
                                          << "' order " << v.order << " filter '" << v.filter << "'";
        withMore += listed[i].find("\"M\"") != std::string::npos;
        empty += listed[i] == "[]";
    }
    // The random views reach both the filtered and the plain forms.
    EXPECT_GT(withMore, 0);
    EXPECT_LT(empty, static_cast<int>(views.size()));
}

}  // namespace
