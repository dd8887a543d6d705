// The change journal: the rows each write touched since a mark, per table,
// and "cannot tell" wherever the journal cannot see what changed: before it
// was kept, beyond what it keeps, a table made or dropped, another
// program's commit (python3's sqlite3).
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "database_fixture.h"

namespace {

using database::value_t;

// "2,4,6", or "cannot tell".
std::string listed(const boost::optional<std::vector<long long>>& rows)
{
    if (!rows)
        return "cannot tell";
    std::string out;
    for (long long r : *rows)
        out += (out.empty() ? "" : ",") + std::to_string(r);
    return out;
}

class DatabaseChanges : public dbtest::database_test {
protected:
    void SetUp() override
    {
        conn->query("PRAGMA journal_mode=WAL");
        items = conn->create_table("items", "[index] INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT");
        other = conn->create_table("other", "[index] INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT");
        for (int i = 1; i <= 5; ++i) {
            items->insert("name", "?", value_t("item " + std::to_string(i)));
            other->insert("name", "?", value_t("other " + std::to_string(i)));
        }
        conn->journal_changes(8);
    }
    database::table_ptr items, other;
};

TEST_F(DatabaseChanges, TheRowsWrittenSinceAMarkEachOnce)
{
    const database::change_mark_t mark = conn->change_mark();
    ASSERT_TRUE(mark.valid());
    EXPECT_TRUE(conn->unchanged_since(mark));
    EXPECT_EQ(listed(conn->changed_rows(mark, "items")), "");

    items->update("name=?", "[index]==?", value_t(std::string("renamed")), value_t(4ll));
    items->erase("[index]==?", value_t(2ll));
    items->insert("name", "?", value_t(std::string("new")));
    items->update("name=name", "[index]==?", value_t(4ll));
    other->update("name=?", "[index]==?", value_t(std::string("x")), value_t(1ll));
    EXPECT_FALSE(conn->unchanged_since(mark));
    EXPECT_EQ(listed(conn->changed_rows(mark, "items")), "2,4,6");
    EXPECT_EQ(listed(conn->changed_rows(mark, "other")), "1");
    EXPECT_EQ(listed(conn->changed_rows(mark, "none such")), "");

    // A later mark sees only what came after it; a write rolled back is
    // listed still, since the rows may have been read meanwhile.
    const database::change_mark_t later = conn->change_mark();
    {
        database::transaction_t tx(conn);
        items->update("name=?", "[index]==?", value_t(std::string("undone")), value_t(1ll));
    }
    EXPECT_EQ(listed(conn->changed_rows(later, "items")), "1");
    EXPECT_EQ(listed(conn->changed_rows(later, "other")), "");
}

TEST_F(DatabaseChanges, WhatTheJournalCannotSeeAnswersCannotTell)
{
    struct case_t {
        const char* name;
        std::function<void()> mutate;
    };
    const case_t cases[] = {
        {"more writes than the journal keeps",
         [this] {
             for (int i = 0; i < 9; ++i)
                 items->update("name=?", "[index]==?", value_t(std::to_string(i)), value_t(1ll));
         }},
        {"a table made", [this] { conn->create_table("made", "x INTEGER"); }},
        {"a table dropped", [this] { conn->drop_table("other"); }},
        {"another program's commit",
         [this] {
             dbtest::python("import sqlite3, sys\n"
                            "c = sqlite3.connect(sys.argv[1])\n"
                            "c.execute(\"UPDATE items SET name='elsewhere' WHERE [index]=3\")\n"
                            "c.commit()\n",
                            {file});
         }},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.name);
        const database::change_mark_t mark = conn->change_mark();
        c.mutate();
        EXPECT_EQ(listed(conn->changed_rows(mark, "items")), "cannot tell");
        EXPECT_FALSE(conn->unchanged_since(mark));
        // From a mark taken afterwards, the journal answers again.
        const database::change_mark_t next = conn->change_mark();
        items->update("name=?", "[index]==?", value_t(std::string("again")), value_t(5ll));
        EXPECT_EQ(listed(conn->changed_rows(next, "items")), "5");
    }
    // Without a journal, every mark is one it cannot answer.
    conn->journal_changes(0);
    const database::change_mark_t none = conn->change_mark();
    EXPECT_FALSE(none.valid());
    EXPECT_EQ(listed(conn->changed_rows(none, "items")), "cannot tell");
    EXPECT_FALSE(conn->unchanged_since(none));
}

}  // namespace
