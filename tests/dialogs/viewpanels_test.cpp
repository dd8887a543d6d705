// The view panels of the collection types, the dated types and products in
// the real viewer, over items stored in a real storage.sqlite: the rows read
// back from each panel's static texts as a table per panel (which rows
// appear, their order, labels and values, borders), stored texts with "&"
// and non-ASCII letters shown unchanged, dates in local time against
// python3's zoneinfo, and a screenshot of every panel full and empty.
#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "itemframes_fixture.h"
#include "dialogs/viewalarm.h"
#include "dialogs/viewbook.h"
#include "dialogs/viewbusiness.h"
#include "dialogs/viewevent.h"
#include "dialogs/viewmovie.h"
#include "dialogs/viewperson.h"
#include "dialogs/viewproduct.h"
#include "dialogs/viewrecipe.h"
#include "dialogs/viewrestaurant.h"
#include "dialogs/viewtask.h"
#include "dialogs/viewtvshow.h"
#include "dialogs/viewwine.h"
#include "zuzedozav/block.h"
#include "zuzedozav/typedata/alarm.h"
#include "zuzedozav/typedata/collections.h"
#include "zuzedozav/typedata/contacts.h"
#include "zuzedozav/typedata/dated.h"
#include "zuzedozav/typedata/titles.h"

using namespace itemframes;
using namespace zuzedozav;
using namespace zuzedozav::typedata;

namespace {

using rows_t = std::vector<std::pair<std::string, std::string>>;
using strings_t = std::vector<std::string>;
using velmora::u8string;

std::string text(wxWindow* w) {
    if (auto* s = dynamic_cast<wxStaticText*>(w)) return gui::utf(s->GetLabelText()).string();
    if (auto* c = dynamic_cast<wxCheckBox*>(w))
        return std::string(c->GetValue() ? "[x] " : "[ ] ") + gui::utf(c->GetLabelText()).string() +
               (c->IsEnabled() ? " (enabled)" : "");
    return "?";
}

// A row panel's grid as label/value pairs; every text carries the toolkit's
// default border on all sides, labels right-aligned, values left-aligned.
rows_t rows(wxWindow* panel) {
    rows_t out;
    wxSizerItemList const& items = panel->GetSizer()->GetChildren();
    EXPECT_EQ(items.size() % 2, 0u);
    std::string label;
    bool isLabel = true;
    for (wxSizerItem* item : items) {
        EXPECT_TRUE(item->IsWindow());
        EXPECT_EQ(item->GetBorder(), wxSizerFlags::GetDefaultBorder());
        EXPECT_EQ(item->GetFlag() & wxALL, wxALL);
        EXPECT_TRUE(item->GetFlag() & wxALIGN_CENTER_VERTICAL);
        EXPECT_EQ(bool(item->GetFlag() & wxALIGN_RIGHT), isLabel);
        if (isLabel)
            label = text(item->GetWindow());
        else
            out.emplace_back(label, text(item->GetWindow()));
        isLabel = !isLabel;
    }
    return out;
}

// The texts a panel with fixed controls shows, in its sizers' order.
void shownIn(wxSizer* sizer, strings_t& out) {
    for (wxSizerItem* item : sizer->GetChildren()) {
        if (!item->IsShown()) continue;
        if (item->IsSizer()) shownIn(item->GetSizer(), out);
        if (item->IsWindow() && item->GetWindow()->IsShown()) out.push_back(text(item->GetWindow()));
    }
}

strings_t shown(wxWindow* panel) {
    strings_t out;
    shownIn(panel->GetSizer(), out);
    return out;
}

velmora::json_t js(char const* s) { return velmora::json_t(u8string(s)); }

parts::contactinfo_t::item_t entry(type::type_t kind, char const* label, char const* value) {
    parts::contactinfo_t::item_t e;
    e.kind = kind;
    e.label = u8string(label);
    e.value = u8string(value);
    return e;
}

// A local time's milliseconds and its text in the viewers' form, both by
// python3's zoneinfo in the named zone.
std::pair<long long, std::string> localTime(std::string const& zone, std::string const& when) {
    auto r = testsupport::run_process(
        {"/usr/bin/python3", "-c",
         "import sys, datetime, zoneinfo\n"
         "z = zoneinfo.ZoneInfo(sys.argv[1])\n"
         "d = datetime.datetime.fromisoformat(sys.argv[2]).replace(tzinfo=z)\n"
         "h = d.hour % 12 or 12\n"
         "t = str(h)\n"
         "if d.minute or d.second: t += ':%02d' % d.minute\n"
         "if d.second: t += ':%02d' % d.second\n"
         "t += 'am' if d.hour < 12 else 'pm'\n"
         "print(int(d.timestamp() * 1000), d.strftime('%Y-%m-%d') + ' ' + t)\n",
         zone, when});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    std::string const out = r.out.substr(0, r.out.find('\n'));
    auto const space = out.find(' ');
    return {std::stoll(out.substr(0, space)), out.substr(space + 1)};
}

// Runs the test's body in the named time zone, then restores the process's.
class zone_t {
public:
    explicit zone_t(char const* zone) {
        if (char const* old = std::getenv("TZ")) mOld = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~zone_t() {
        if (mOld.empty())
            unsetenv("TZ");
        else
            setenv("TZ", mOld.c_str(), 1);
        tzset();
    }

private:
    std::string mOld;
};

class GuiViewPanels : public frames_test {
protected:
    // A stored item of the type, loaded, its record then set by `set`, and
    // shown in the real viewer; the viewer's content panel.
    template <class item_t>
    wxWindow* view(type::type_t code, std::function<void(typename item_t::data_t&)> const& set,
                   char const* name = "Item") {
        // One viewer on screen at a time: without a window manager an older
        // one would cover the new one's screenshot.
        for (auto* v : open<viewframe_t>()) v->Hide();
        std::string const n = std::to_string(++mNext);
        std::string const id = "ab510000-0000-4000-8000-" + std::string(12 - n.size(), '0') + n;
        EXPECT_TRUE(db->addOrUpdate(block_t(item(code, id, name), false), override::server));
        object_t o = load(uuid_t("/UUID(" + id + ")/"));
        EXPECT_TRUE(o);
        if (!o) return nullptr;
        set(dynamic_cast<typename item_t::data_t&>(o->_data()));
        viewframe_t* viewer = o->view(wxPoint(20, 20), nullptr);
        EXPECT_TRUE(viewer);
        if (!viewer) return nullptr;
        testsupport::pump();
        return viewer->getContent();
    }
    // Only from a run on a screen of its own (see CMakeLists.txt): other
    // tests' windows on a shared display would cover the viewer.
    void shotOf(wxWindow* panel, std::string const& name) {
        if (std::getenv("BRINDLE_DIALOG_SHOTS")) shot(panel->GetParent(), name);
    }
    void closeAll() {
        for (auto* v : open<viewframe_t>()) v->Destroy();
        testsupport::pumpUntil([] {
            for (wxWindow* w : wxTopLevelWindows)
                if (dynamic_cast<viewframe_t*>(w)) return false;
            return true;
        });
    }

private:
    int mNext = 0;
};

}  // namespace

TEST_F(GuiViewPanels, EveryClassIsMadeByNameWithoutAWindow) {
    for (char const* name : {"viewrecipe_t", "viewbook_t", "viewwine_t", "viewmovie_t", "viewtvshow_t",
                             "viewrestaurant_t", "viewbusiness_t", "viewperson_t", "viewalarm_t", "viewevent_t",
                             "viewtask_t", "viewproduct_t"}) {
        SCOPED_TRACE(name);
        wxObject* made = wxCreateDynamicObject(name);
        auto* panel = dynamic_cast<viewpanel_t*>(made);
        ASSERT_TRUE(panel);
        EXPECT_EQ(panel->GetClassInfo()->GetClassName(), wxString(name));
        EXPECT_EQ(wxString(panel->GetClassInfo()->GetBaseClassName1()), "wxPanel");
        EXPECT_FALSE(panel->GetHandle());
        EXPECT_FALSE(panel->GetParent());
        delete panel;
    }
}

TEST_F(GuiViewPanels, RecipeRows) {
    struct case_t {
        char const* what;
        std::function<void(recipe_t::data_t&)> set;
        rows_t rows;
    };
    case_t const cases[] = {
        {"empty", [](recipe_t::data_t&) {}, {}},
        {"full",
         [](recipe_t::data_t& d) {
             d.servings = u8string("4-6");
             d.cuisine = u8string("Salt & Pepper");
             d.course = u8string("Entrée");
             d.prepTime = 2, d.prepInHours = true;
             d.cookTime = 45, d.cookInHours = false;
             d.totalTime = 1, d.totalInHours = true;
             d.ingredientsText = u8string("eggs\nflour & milk");
             d.preparationText = u8string("Mix, bake.");
             d.mainIngredient = u8string("Crème");
             d.sourceAdapted = true;
         },
         {{"Servings", "4-6"},
          {"Cuisine", "Salt & Pepper"},
          {"Course", "Entrée"},
          {"Prep Time", "2 hours"},
          {"Cook Time", "45 minutes"},
          {"Total Time", "1 hours"},
          {"Ingredients", "eggs\nflour & milk"},
          {"Directions", "Mix, bake."},
          {"Main Ingredient", "Crème"},
          {"Adapted", "Yes"}}},
        {"counts as stored",
         [](recipe_t::data_t& d) {
             d.prepTime = 0, d.prepInHours = true;
             d.cookTime = -5, d.cookInHours = false;
             d.totalTime = 90, d.totalInHours = false;
         },
         {{"Cook Time", "-5 minutes"}, {"Total Time", "90 minutes"}}},
    };
    for (case_t const& c : cases) {
        SCOPED_TRACE(c.what);
        wxWindow* panel = view<recipe_t>(type::rcpe, c.set, "Salt & Pepper Soup");
        ASSERT_TRUE(panel);
        EXPECT_TRUE(dynamic_cast<viewrecipe_t*>(panel));
        EXPECT_EQ(rows(panel), c.rows);
        shotOf(panel, std::string("recipe-") + c.what);
    }
    closeAll();
}

TEST_F(GuiViewPanels, ASecondFillLeavesOnlyItsRowsAndAnotherRecordFails) {
    wxWindow* panel = view<recipe_t>(type::rcpe, [](recipe_t::data_t& d) {
        d.servings = u8string("2");
        d.cuisine = u8string("Thai");
    });
    ASSERT_TRUE(panel);
    recipe_t::data_t second;
    second.course = u8string("Dessert");
    auto* p = dynamic_cast<viewpanel_t*>(panel);
    p->fill(p->uuid(), second, nullptr);
    EXPECT_EQ(rows(panel), (rows_t{{"Course", "Dessert"}}));
    EXPECT_EQ(panel->GetChildren().size(), 2u);
    // Another type's record: the cast fails before anything changes.
    book_t::data_t other;
    EXPECT_THROW(p->fill(p->uuid(), other, nullptr), std::bad_cast);
    EXPECT_EQ(rows(panel), (rows_t{{"Course", "Dessert"}}));

    wxWindow* person = view<person_t>(type::cntc, [](person_t::data_t& d) {
        d.items = {entry(type::fone, "Home", ""), entry(type::fone, "Work", "1")};
    });
    ASSERT_TRUE(person);
    person_t::data_t again;
    again.title = u8string("Dr");
    auto* q = dynamic_cast<viewpanel_t*>(person);
    q->fill(q->uuid(), again, nullptr);
    EXPECT_EQ(rows(person), (rows_t{{"Title", "Dr"}}));
    closeAll();
}

TEST_F(GuiViewPanels, BookAndWineRows) {
    wxWindow* p = view<book_t>(type::book, [](book_t::data_t&) {});
    ASSERT_TRUE(p);
    EXPECT_EQ(rows(p), rows_t{});
    shotOf(p, "book-empty");
    p = view<book_t>(type::book, [](book_t::data_t& d) {
        d.description = u8string("A tale & more");
        d.author = u8string("Zoë");
        d.price = u8string("$12 or so");
        d.publicationDate = u8string("spring 1999");
        d.cover = u8string("Hard");
        d.level = u8string("Adult");
        d.pages = 320;
        d.genres = {js("fiction"), js("mystery")};
        d.format = u8string("Print");
    });
    ASSERT_TRUE(p);
    EXPECT_EQ(rows(p), (rows_t{{"Description", "A tale & more"},
                               {"Author", "Zoë"},
                               {"Price", "$12 or so"},
                               {"Publication Date", "spring 1999"},
                               {"Cover", "Hard"},
                               {"Level", "Adult"},
                               {"Pages", "320"},
                               {"Genres", "fiction, mystery"},
                               {"Format", "Print"}}));
    shotOf(p, "book-full");
    p = view<book_t>(type::book, [](book_t::data_t& d) { d.genres = {js("")}; });
    EXPECT_EQ(rows(p), rows_t{});
    p = view<book_t>(type::book, [](book_t::data_t& d) { d.genres = {js("poetry")}; });
    EXPECT_EQ(rows(p), (rows_t{{"Genres", "poetry"}}));

    struct wine_case_t {
        double price;
        char const* shown;
    };
    for (wine_case_t const w : {wine_case_t{0, "0.00"}, {12.5, "12.50"}, {7, "7.00"}, {19.999, "20.00"}, {-3.5, "-3.50"}}) {
        SCOPED_TRACE(w.shown);
        p = view<wine_t>(type::wine, [&](wine_t::data_t& d) {
            d.vineyard = u8string("Château & Fils");
            d.price = w.price;
        });
        ASSERT_TRUE(p);
        EXPECT_EQ(rows(p), (rows_t{{"Vineyard", "Château & Fils"}, {"Price", w.shown}}));
    }
    shotOf(p, "wine-some");
    p = view<wine_t>(type::wine, [](wine_t::data_t& d) {
        d.vineyard = u8string("V");
        d.label = u8string("L");
        d.varietal = u8string("Merlot");
        d.vintage = u8string("about 2001");
        d.price = 9;
        d.wineType = u8string("Red");
        d.region = u8string("Rhône");
    });
    EXPECT_EQ(rows(p), (rows_t{{"Vineyard", "V"},
                               {"Label", "L"},
                               {"Varietal", "Merlot"},
                               {"Vintage", "about 2001"},
                               {"Price", "9.00"},
                               {"Type", "Red"},
                               {"Region", "Rhône"}}));
    shotOf(p, "wine-full");
    p = view<wine_t>(type::wine, [](wine_t::data_t&) {});
    EXPECT_EQ(rows(p), (rows_t{{"Price", "0.00"}}));
    shotOf(p, "wine-empty");
    closeAll();
}

TEST_F(GuiViewPanels, MovieAndTvShowRows) {
    auto fillBoth = [](auto& d) {
        d.cast = {js("Ann & Bob"), js("Cé")};
        d.directors = {js("D1")};
        d.producers = {js("a"), js(""), js("b")};
        d.writers = {js("")};
        d.plot = u8string("Things happen.");
        d.rating = u8string("PG");
        d.awards = {js("x"), js("y"), js("z")};
    };
    rows_t const tail{{"Cast Members", "Ann & Bob; Cé"},
                      {"Directors", "D1"},
                      {"Producers", "a; ; b"},
                      {"Plot", "Things happen."},
                      {"Rating", "PG"},
                      {"Awards", "x; y; z"}};
    wxWindow* p = view<movie_t>(type::movi, [&](movie_t::data_t& d) {
        fillBoth(d);
        d.releaseDate = u8string("soon");
    });
    ASSERT_TRUE(p);
    rows_t expected{{"Release Date", "soon"}};
    expected.insert(expected.end(), tail.begin(), tail.end());
    EXPECT_EQ(rows(p), expected);
    shotOf(p, "movie-full");
    p = view<tvshow_t>(type::show, [&](tvshow_t::data_t& d) {
        fillBoth(d);
        d.season = u8string("3");
    });
    ASSERT_TRUE(p);
    expected[0] = {"Season", "3"};
    EXPECT_EQ(rows(p), expected);
    shotOf(p, "tvshow-full");
    p = view<movie_t>(type::movi, [](movie_t::data_t& d) {
        d.plot = u8string("P");
        d.awards = {js("Best")};
    });
    EXPECT_EQ(rows(p), (rows_t{{"Plot", "P"}, {"Awards", "Best"}}));
    p = view<movie_t>(type::movi, [](movie_t::data_t&) {});
    EXPECT_EQ(rows(p), rows_t{});
    shotOf(p, "movie-empty");
    p = view<tvshow_t>(type::show, [](tvshow_t::data_t&) {});
    EXPECT_EQ(rows(p), rows_t{});
    shotOf(p, "tvshow-empty");
    closeAll();
}

TEST_F(GuiViewPanels, RestaurantBusinessAndPersonRows) {
    // Interleaved kinds as stored; an empty value; an empty label; an entry
    // of another kind, which carries nothing to show.
    std::vector<parts::contactinfo_t::item_t> const contacts{
        entry(type::fone, "Home", "555 & 1"), entry(type::addr, "Work", "1 Rue Zoë"),
        entry(type::fone, "Mobile", ""),      entry(type::acct, "", "me@example.com"),
        entry(type::note, "", ""),            entry(type::acct, "Neighborhood", "x")};
    rows_t const sparse{{"Home", "555 & 1"}, {"Work", "1 Rue Zoë"}, {"", "me@example.com"}, {"Neighborhood", "x"}};
    rows_t const every{{"Home", "555 & 1"},      {"Work", "1 Rue Zoë"},    {"Mobile", ""},
                       {"", "me@example.com"}, {"Neighborhood", "x"}};

    wxWindow* p = view<restaurant_t>(type::rest, [&](restaurant_t::data_t& d) {
        d.neighborhood = u8string("Old Town");
        d.price = u8string("$$");
        d.cuisines = {js("Thai"), js("Café & Bar")};
        d.menuUrl = u8string("https://example.com/menu?a=1&b=2");
        d.hasNewMenuFile = true;
        d.items = contacts;
    });
    ASSERT_TRUE(p);
    rows_t expected{{"Neighborhood", "Old Town"},
                    {"Price", "$$"},
                    {"Cuisine", "Thai, Café & Bar"},
                    {"Menu URL", "https://example.com/menu?a=1&b=2"}};
    expected.insert(expected.end(), sparse.begin(), sparse.end());
    EXPECT_EQ(rows(p), expected);
    shotOf(p, "restaurant-full");
    p = view<restaurant_t>(type::rest, [](restaurant_t::data_t& d) { d.hasNewMenuFile = true; });
    EXPECT_EQ(rows(p), rows_t{});
    shotOf(p, "restaurant-empty");

    p = view<business_t>(type::bizn, [&](business_t::data_t& d) {
        d.neighborhood = u8string("Docks");
        d.items = contacts;
    });
    ASSERT_TRUE(p);
    expected = {{"Neighborhood", "Docks"}};
    expected.insert(expected.end(), every.begin(), every.end());
    EXPECT_EQ(rows(p), expected);
    shotOf(p, "business-full");
    p = view<business_t>(type::bizn, [&](business_t::data_t& d) { d.items = contacts; });
    EXPECT_EQ(rows(p), every);
    p = view<business_t>(type::bizn, [](business_t::data_t&) {});
    EXPECT_EQ(rows(p), rows_t{});
    shotOf(p, "business-empty");

    p = view<person_t>(type::cntc, [&](person_t::data_t& d) {
        d.title = u8string("Chef & Owner");
        d.company = u8string("Zoë's");
        d.items = contacts;
    });
    ASSERT_TRUE(p);
    expected = {{"Title", "Chef & Owner"}, {"Company", "Zoë's"}};
    expected.insert(expected.end(), every.begin(), every.end());
    EXPECT_EQ(rows(p), expected);
    shotOf(p, "person-full");
    p = view<person_t>(type::cntc, [](person_t::data_t& d) { d.company = u8string("Acme"); });
    EXPECT_EQ(rows(p), (rows_t{{"Company", "Acme"}}));
    p = view<person_t>(type::cntc, [](person_t::data_t& d) { d.items = {entry(type::fone, "", "")}; });
    EXPECT_EQ(rows(p), (rows_t{{"", ""}}));
    p = view<person_t>(type::cntc, [](person_t::data_t&) {});
    EXPECT_EQ(rows(p), rows_t{});
    shotOf(p, "person-empty");
    closeAll();
}

TEST_F(GuiViewPanels, AlarmShowsWhenRepeatMessageAndState) {
    for (char const* zone : {"UTC", "America/New_York"}) {
        SCOPED_TRACE(zone);
        zone_t const tz(zone);
        for (char const* when : {"2012-03-05T09:30:00", "2012-03-05T00:00:00", "2012-03-05T12:00:00",
                                 "2012-03-05T14:05:09", "2012-03-05T23:00:30"}) {
            SCOPED_TRACE(when);
            auto const local = localTime(zone, when);
            long long const ms = local.first;
            std::string const expected = local.second;
            wxWindow* p = view<alarm_t>(type::alrm, [&](alarm_t::data_t& d) {
                d.date = date_t(ms);
                d.notes = u8string("Tea & toast, café");
                d.enabled = true;
            });
            ASSERT_TRUE(p);
            EXPECT_EQ(shown(p), (strings_t{"When:", expected, "Repeat:", "never", "Message:", "Tea & toast, café",
                                           "Alarm is ON"}));
        }
    }
    EXPECT_EQ(localTime("UTC", "2012-03-05T14:05:09").second, "2012-03-05 2:05:09pm");
    shotOf(open<viewframe_t>().back()->getContent(), "alarm-full");
    wxWindow* p = view<alarm_t>(type::alrm, [](alarm_t::data_t& d) {
        d.date = date_t(1330939800000LL);
        d.frequency = repeat_t(repeat::frequency::daily, 2, 0);
        d.enabled = false;
    });
    ASSERT_TRUE(p);
    strings_t const s = shown(p);
    ASSERT_EQ(s.size(), 5u);
    EXPECT_EQ(s[2], "Repeat:");
    EXPECT_EQ(s[3], repeat_t(repeat::frequency::daily, 2, 0).display());
    EXPECT_EQ(s[4], "Alarm is OFF");
    shotOf(p, "alarm-empty");
    closeAll();
}

TEST_F(GuiViewPanels, EventHidesTheRowsItHasNothingFor) {
    zone_t const tz("America/New_York");
    auto const starts = localTime("America/New_York", "2012-03-05T14:00:00");
    auto const ends = localTime("America/New_York", "2012-03-05T15:30:00");
    long long const start = starts.first, end = ends.first;
    std::string const startText = starts.second, endText = ends.second;
    auto const mwf = static_cast<unsigned char>(repeat::day::monday | repeat::day::wednesday | repeat::day::friday);
    struct case_t {
        char const* what;
        std::function<void(event_t::data_t&)> set;
        strings_t shown;
    };
    case_t const cases[] = {
        {"all day, equal ends",
         [&](event_t::data_t& d) {
             d.allDay = true;
             d.date = d.toDate = date_t(start);
         },
         {"Starts:", "2012-03-05"}},
        {"all day, ends differ in the time",
         [&](event_t::data_t& d) {
             d.allDay = true;
             d.date = date_t(start);
             d.toDate = date_t(end);
         },
         {"Starts:", "2012-03-05", "Ends:", "2012-03-05"}},
        {"timed, everything",
         [&](event_t::data_t& d) {
             d.date = date_t(start);
             d.toDate = date_t(end);
             d.frequency = repeat_t(repeat::frequency::weekly, 2, mwf);
             d.where = u8string("Café & Co");
             d.hasDescription = true;
             d.note = u8string("Bring cake & tea");
         },
         {"Starts:", startText, "Ends:", endText, "Repeat:", "every 2 weeks on Monday, Wednesday, and Friday",
          "Location:", "Café & Co", "Description:", "Bring cake & tea"}},
        {"daily with interval 0",
         [&](event_t::data_t& d) {
             d.date = d.toDate = date_t(start);
             d.frequency = repeat_t(repeat::frequency::daily, 0, 0);
         },
         {"Starts:", startText, "Repeat:", repeat_t(repeat::frequency::daily, 0, 0).display()}},
        {"weekdays",
         [&](event_t::data_t& d) {
             d.date = d.toDate = date_t(start);
             d.frequency = repeat_t(repeat::frequency::weekdays, 0, 0);
         },
         {"Starts:", startText, "Repeat:", "every weekday"}},
        {"never, a kind outside the enumeration, no description flag",
         [&](event_t::data_t& d) {
             d.date = d.toDate = date_t(start);
             d.frequency = repeat_t(static_cast<repeat::frequency::type_t>(9), 3, 0);
             d.note = u8string("hidden");
         },
         {"Starts:", startText}},
        {"description flag with an empty note",
         [&](event_t::data_t& d) {
             d.date = d.toDate = date_t(start);
             d.hasDescription = true;
         },
         {"Starts:", startText}},
    };
    for (case_t const& c : cases) {
        SCOPED_TRACE(c.what);
        wxWindow* p = view<event_t>(type::evnt, c.set);
        ASSERT_TRUE(p);
        EXPECT_EQ(shown(p), c.shown);
        if (c.shown.size() == 10) shotOf(p, "event-full");
        if (c.shown.size() == 2) shotOf(p, "event-empty");
    }
    closeAll();
}

TEST_F(GuiViewPanels, TaskAndProduct) {
    zone_t const tz("America/New_York");
    auto const local = localTime("America/New_York", "2012-03-05T23:30:00");
    long long const due = local.first;
    std::string const dueText = local.second;
    wxWindow* p = view<task_t>(type::task, [&](task_t::data_t& d) { d.date = date_t(due); });
    ASSERT_TRUE(p);
    EXPECT_EQ(shown(p), (strings_t{"Due:", "no date", "Description:", ""}));
    shotOf(p, "task-empty");
    p = view<task_t>(type::task, [&](task_t::data_t& d) {
        d.hasDueDate = true;
        d.date = date_t(due);
        d.complete = true;
        d.description = u8string("Buy salt & pepper, crème");
    });
    ASSERT_TRUE(p);
    EXPECT_EQ(dueText.substr(0, 10), "2012-03-05");
    EXPECT_EQ(shown(p), (strings_t{"Due:", "2012-03-05", "[x] Complete", "Description:", "Buy salt & pepper, crème"}));
    auto* check = dynamic_cast<wxCheckBox*>(p->FindWindow(10048));
    ASSERT_TRUE(check);
    // The mark cannot be changed by a click.
    EXPECT_FALSE(check->IsEnabled());
    shotOf(p, "task-full");

    p = view<product_t>(type::prod, [](product_t::data_t&) {});
    ASSERT_TRUE(p);
    EXPECT_EQ(shown(p), (strings_t{"Category", "", "Price", "", "Description", "", "Brand", "", "Model", "",
                                   "Tracking Number", ""}));
    shotOf(p, "product-empty");
    p = view<product_t>(type::prod, [](product_t::data_t& d) {
        d.category = u8string("Tools & Kits");
        d.price = u8string("about ten euros");
        d.description = u8string("Smörgåsbord");
        d.manufacturer = u8string("A&B");
        d.model = u8string("X-1");
        d.trackingNumber = trackingnumber_t(u8string("1Z&99"));
    });
    EXPECT_EQ(shown(p), (strings_t{"Category", "Tools & Kits", "Price", "about ten euros", "Description",
                                   "Smörgåsbord", "Brand", "A&B", "Model", "X-1", "Tracking Number", "1Z&99"}));
    shotOf(p, "product-full");
    closeAll();
}
