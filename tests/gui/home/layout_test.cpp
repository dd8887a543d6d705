// The home window's window-free arithmetic: tile geometry, the grid and
// name wrapping against a python3 model of the formulas (random cases, the
// seed printed), grid wrapping, and the summary pane's sections and focus
// moves as tables; the title bar's name colour against python3's contrast
// ratios.
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gui/home/homelayout.h"
#include "testsupport.h"

namespace {

using namespace gui::home;

// Gives a JSON string literal for one row of model input. Only the quote, backslash, tab, newline
// and carriage return are escaped; UTF-8 bytes pass through as they are. A test name holding
// another control character would need a new branch here, since json.loads rejects raw ones.
std::string jsonText(const std::string& s)
{
    std::string out = "\"";
    for (char c : s) {
        // Adds only the escaping backslash; the character itself still falls through to the last
        // else below.
        if (c == '"' || c == '\\')
            out += '\\';
        if (c == '\t')
            out += "\\t";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out + "\"";
}

// Written as a JSON array of x, y, width, height, so that it compares equal to a plain Python list
// of four numbers.
std::string rect(const wxRect& r)
{
    std::ostringstream o;
    o << "[" << r.x << ", " << r.y << ", " << r.width << ", " << r.height << "]";
    return o.str();
}

// Each line: {"case": ..., "got": ...}; prints "same" or the first cases
// where the model disagrees.
const char* const cCompare = R"PY(
import importlib.util, json, sys
found = importlib.util.spec_from_file_location("home_model", sys.argv[1])
model = importlib.util.module_from_spec(found)
found.loader.exec_module(model)
bad = []
for line in sys.stdin:
    try:
        row = json.loads(line)
    except ValueError:
        print("unreadable row: %r" % line[:300])
        sys.exit(0)
    want = model.answer(row["case"])
    if want != row["got"]:
        bad.append({"case": row["case"], "want": want, "got": row["got"]})
print("same" if not bad else json.dumps(bad[:3]))
)PY";

// Feeds the rows to the script on standard input and returns what it prints, trailing newline
// included, so callers expect "same\n". An unreadable row also ends with exit code 0 and shows up
// only in that text.
std::string compare(const std::string& rows)
{
    // Text is split by newline only: the rows carry no raw control characters.
    const auto r = testsupport::run_python(
        cCompare, {(testsupport::source_dir() / "tests" / "gui" / "home" / "home_model.py").string()}, rows);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    return r.out;
}

TEST(HomeLayout, TileGeometryAndGridAgreeWithTheModel)
{
    // A fresh seed each run; the trace shows it beside a failure, and putting that number here
    // replays the same cases.
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    std::ostringstream rows;
    for (int i = 0; i < 400; ++i) {
        const int w = pick(20, 160), h = pick(6, 30), look = pick(0, 2);
        const wxSize client(pick(0, 2000), pick(0, 1400));
        // Cases 0, 50, 100 and so on up to 350 lay out no tiles at all; the rest have at least
        // one.
        const int count = i % 50 == 0 ? 0 : pick(1, 220);
        const tilegeometry_t g = tileGeometry(w, h, look);
        const tilelayout_t l = layoutTiles(client, g, count);
        // "case" holds the inputs the model works from and "got" the results under test. Python
        // compares the two as dictionaries, so key order is free, but the names must match the
        // model's. Each row has to stay on one line, because the script parses line by line.
        rows << "{\"case\": {\"kind\": \"tiles\", \"w\": " << w << ", \"h\": " << h << ", \"look\": " << look
             << ", \"client\": [" << client.x << ", " << client.y << "], \"count\": " << count << "}, \"got\": {"
             << "\"tile\": [" << g.tileSize.x << ", " << g.tileSize.y << "], \"cell\": [" << g.cellSize.x << ", "
             << g.cellSize.y << "], \"bar\": " << g.tileBarHeight << ", \"columns\": " << l.columns
             << ", \"rows\": " << l.rows << ", \"pageRows\": " << l.pageRows << ", \"virtual\": ["
             << l.virtualSize.x << ", " << l.virtualSize.y << "], \"rects\": [";
        for (std::size_t t = 0; t < l.tiles.size(); ++t) {
            rows << (t ? ", " : "") << rect(l.tiles[t].rect);
            // Tiles run row by row: with 3 columns, tile 5 sits in column 2 of row 1. Both checks
            // divide by the column count, which must therefore be at least 1 whenever there are
            // tiles.
            EXPECT_EQ(l.tiles[t].column, static_cast<int>(t) % l.columns);
            EXPECT_EQ(l.tiles[t].row, static_cast<int>(t) / l.columns);
        }
        rows << "]}}\n";
    }
    EXPECT_EQ(compare(rows.str()), "same\n");
}

TEST(HomeLayout, WrappedNamesAgreeWithTheModel)
{
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    // Ten pieces, drawn below by an index from 0 to 9 with both ends included; change that range
    // together with this list.
    const std::string pieces[] = {"Kitchen", "a", "Supercalifragilistic", " ", "  ", "\t", "\n", "Notes", "to", "do"};
    std::vector<std::string> names = {"", " ", "   lead", "trail   ", "x", "Wwwwwwwwwwwwwwwwwwwwwwwwwww",
                                      "two words", "A\tB\r\nC"};
    for (int i = 0; i < 300; ++i) {
        std::string name;
        const int parts = std::uniform_int_distribution<int>(1, 8)(rng);
        for (int p = 0; p < parts; ++p)
            name += pieces[std::uniform_int_distribution<int>(0, 9)(rng)];
        names.push_back(name);
    }
    std::ostringstream rows;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const int unit = 7;
        // Widths cycle from 0 to 108 in steps of 9, so they rarely fall on a character edge: 18
        // has room for two characters of 7 (14), but not for a third (21).
        const int width = static_cast<int>(i % 13) * 9;  // 0 too: one character a line
        const wxString text = wxString::FromUTF8(names[i]);
        // Running extents, not single widths: entry k is where character k ends, so "two" gives 7,
        // 14, 21. With one fixed width per character the model needs only "char" to rebuild them.
        std::vector<int> extents;
        for (std::size_t k = 0; k < text.length(); ++k)
            extents.push_back(static_cast<int>(k + 1) * unit);
        const std::vector<wxString> lines = wrapText(text, extents, width);
        rows << "{\"case\": {\"kind\": \"wrap\", \"text\": " << jsonText(names[i]) << ", \"char\": " << unit
             << ", \"width\": " << width << "}, \"got\": {\"lines\": [";
        for (std::size_t k = 0; k < lines.size(); ++k) {
            rows << (k ? ", " : "") << jsonText(lines[k].utf8_string());
            // No returned line may be empty; a name that yields no lines passes here, and the
            // model judges whether that is right.
            EXPECT_FALSE(lines[k].empty()) << names[i];
        }
        rows << "]}}\n";
    }
    EXPECT_EQ(compare(rows.str()), "same\n");
}

TEST(HomeLayout, GridPositionsWrapRowFirstThenWithinTheRow)
{
    // 7 tiles in 3 columns: rows of 3, 3 and 1.
    tilelayout_t l;
    // Filled by hand, with the tile rectangles left at their defaults: the lookups below are about
    // columns, rows and the number of tiles.
    l.columns = 3;
    l.rows = 3;
    l.tiles.resize(7);
    // The plain index is row * 3 + column. Row 2, column 1 gives 7, past the last tile 6: with
    // wrap it is clamped to 6, without wrap the answer is -1. Column 5 of row 0 without wrap is
    // simply index 5, though it lies in the next row. Row 5 with wrap goes back by 3 to row 2, and
    // so to tile 6.
    struct {
        int column, row;
        bool wrap;
        int want;
    } cases[] = {
        {0, 0, true, 0},  {2, 1, true, 5},  {3, 0, true, 0},    // past the row's end: its first tile
        {-1, 0, true, 2}, {1, 2, true, 6},                      // the partial last row holds one tile
        {0, 3, true, 0},  {1, -1, true, 6},                     // up from row 0: the last row, clamped
        {2, -1, true, 6}, {0, -4, true, 0},                     // wraps once, then stops at row 0
        {-1, -1, true, 6}, {1, 2, false, -1}, {5, 0, false, 5}, {0, 5, true, 6},
    };
    for (const auto& c : cases)
        EXPECT_EQ(findTileIndex(l, c.column, c.row, c.wrap), c.want)
            << "(" << c.column << ", " << c.row << ") wrap " << c.wrap;
    // With no tiles there is nothing to clamp to, so even a wrapping lookup answers -1.
    EXPECT_EQ(findTileIndex(tilelayout_t{}, 0, 0, true), -1);
}

// Turns entries into one short string, so a whole pane compares at once. Negative indexes are
// markers: -1 is a gap "_", -2 a heading "H" with its section, -3 "more". Others read
// section.index, so 2.1 is "work" in the table below.
std::string shown(const std::vector<paneentry_t>& v)
{
    std::string out;
    for (const paneentry_t& e : v) {
        if (!out.empty())
            out += " ";
        out += e.index == -1 ? std::string("_") : e.index == -2 ? "H" + std::to_string(e.section)
                              : e.index == -3 ? std::string("more") : std::to_string(e.section) + "." + std::to_string(e.index);
    }
    return out;
}

TEST(HomeLayout, PaneSectionsUnderAFilter)
{
    // Section 0 has no heading, as the flags passed below say. With the filter "o" its three texts
    // all miss, while "Note" and the whole last section match. A section with no match loses its
    // gap and heading too, and a filter that isn't empty adds section 3 with "more".
    const std::vector<std::vector<std::string>> texts = {
        {"Everything", "Flagged/Liked", "Alerts"}, {"Note", "Task"}, {"home", "work", "type:Note"}};
    struct {
        const char* filter;
        const char* want;
        bool matched;
    } cases[] = {
        {"", "0.0 0.1 0.2 _ H1 1.0 1.1 _ H2 2.0 2.1 2.2", true},
        {"o", "_ H1 1.0 _ H2 2.0 2.1 2.2 _ H3 more", true},  // the count lines that miss go, headless
        {"WOR", "_ H2 2.1 _ H3 more", true},               // ASCII letters without case
        {"t", "0.0 0.2 _ H1 1.0 1.1 _ H2 2.2 _ H3 more", true},
        {"zzz", "_ H3 more", false},                        // nothing left: the search failed
        {"e", "0.0 0.1 0.2 _ H1 1.0 _ H2 2.0 2.2 _ H3 more", true},
    };
    for (const auto& c : cases) {
        // Starts as the opposite of the expected value, so a call that never writes it fails the
        // check.
        bool matched = !c.matched;
        EXPECT_EQ(shown(paneEntries(texts, {false, true, true}, c.filter, &matched)), c.want) << c.filter;
        EXPECT_EQ(matched, c.matched) << c.filter;
    }
    // Sections without entries show neither gap nor heading, and an empty filter adds no "more"
    // row.
    bool matched = false;
    EXPECT_EQ(shown(paneEntries({{"Everything"}, {}, {}}, {false, true, true}, "", &matched)), "0.0");
    EXPECT_TRUE(matched);
}

TEST(HomeLayout, PaneFocusMovesSkipHeadings)
{
    // _ H l l _ H l : positions 0,1 and 4,5 are headings.
    const std::vector<bool> titles = {true, true, false, false, true, true, false};
    struct {
        int focus, n, want;
    } cases[] = {
        {-1, 1, 2},  {2, 1, 3},  {3, 1, 6},  {6, 1, 6},    {6, -1, 3}, {3, -1, 2},
        {2, -1, 2},  {-1, -1, 3}, {2, -1073741823, 2}, {2, 1073741823, 6}, {-1, 3, 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(paneMoveFocus(titles, c.focus, c.n), c.want) << c.focus << " by " << c.n;
    // An empty pane has no line to focus, hence -1.
    EXPECT_EQ(paneMoveFocus({}, -1, 1), -1);
    // Headings only below: the nearest line above.
    EXPECT_EQ(paneMoveFocus({false, true, true}, 0, 1), 0);

    const std::vector<int> tops = {0, 10, 20, 52, 84, 94, 104};
    const std::vector<int> heights = {10, 10, 32, 32, 10, 10, 32};
    EXPECT_EQ(paneItemAt(tops, heights, titles, 30, 0), 2);
    EXPECT_EQ(paneItemAt(tops, heights, titles, 5, 0), -1);
    EXPECT_EQ(paneItemAt(tops, heights, titles, 5, 1), 2);
    EXPECT_EQ(paneItemAt(tops, heights, titles, 90, -1), 3);
    EXPECT_EQ(paneItemAt(tops, heights, titles, 500, 1), -1);
    EXPECT_EQ(paneMoveFocusByPixels(tops, heights, titles, 3, -200), 0);
    EXPECT_EQ(paneMoveFocusByPixels(tops, heights, titles, 2, 200), 6);
    // Item 2 starts at 20, and 40 pixels on is 60, inside item 3, which spans 52 to 84.
    EXPECT_EQ(paneMoveFocusByPixels(tops, heights, titles, 2, 40), 3);
    EXPECT_EQ(paneMoveFocusByPixels(tops, heights, titles, 6, -30), 3);
}


// The name on a notebook's title bar: black or white, whichever stands out
// more (contrast ratios by python3's own arithmetic of the sRGB luminance),
// over a grid of bar colours; a bar with no colour is slate blue.
TEST(HomeLayout, TheTitleBarsNameStandsOutOnEveryBar)
{
    // 576 colours: six levels each of red and blue, sixteen of green, which weighs most in the
    // luminance; 0 and 255 are included for all three.
    std::ostringstream rows;
    for (int r = 0; r <= 255; r += 51)
        for (int g = 0; g <= 255; g += 17)
            for (int b = 0; b <= 255; b += 51) {
                const wxColour text = textColourOn(wxColour(r, g, b));
                rows << r << " " << g << " " << b << " " << (text == *wxWHITE ? "white" : "black") << "\n";
            }
    // White on the bar has contrast 1.05 / (l + 0.05), black (l + 0.05) / 0.05. Pure red has l =
    // 0.2126, giving about 4.0 against 5.25, so black is wanted. Where the two are within 1e-9,
    // either answer passes.
    const auto check = testsupport::run_python(R"PY(
import sys
def lum(c):
    c = [v / 255 for v in c]
    c = [v / 12.92 if v <= 0.04045 else ((v + 0.055) / 1.055) ** 2.4 for v in c]
    return 0.2126 * c[0] + 0.7152 * c[1] + 0.0722 * c[2]
bad = []
for line in sys.stdin:
    r, g, b, got = line.split()
    l = lum((int(r), int(g), int(b)))
    white, black = 1.05 / (l + 0.05), (l + 0.05) / 0.05
    if abs(white - black) > 1e-9 and got != ("white" if white > black else "black"):
        bad.append(line.strip())
print(len(bad), bad[:3])
)PY",
                                                {}, rows.str());
    EXPECT_EQ(check.exit_code, 0) << check.err;
    // The script prints the number of mismatches and up to three of them, so this text means none.
    EXPECT_EQ(check.out, "0 []\n");
    EXPECT_EQ(textColourOn(*wxWHITE), *wxBLACK);
    EXPECT_EQ(textColourOn(*wxBLACK), *wxWHITE);
    EXPECT_EQ(titleBarColour(wxColour()), wxColour(95, 119, 145));
    // A close call: the default bar's luminance is about 0.177, so white reaches about 4.6 and
    // black about 4.5. A slightly lighter default would turn the name black.
    EXPECT_EQ(textColourOn(titleBarColour(wxColour())), *wxWHITE);
    EXPECT_EQ(titleBarColour(wxColour(200, 10, 10)), wxColour(200, 10, 10));
}

}  // namespace
