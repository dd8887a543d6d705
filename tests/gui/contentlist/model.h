// The independent python3 model of a content list's rows
// (contentlist_model.py) and what the tests need around it: a view as both
// sides read it, the list's rows in the model's form, the comparison.
#pragma once

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "fixture.h"
#include "gui/quicksearch.h"
#include "velmora/u16string.h"

namespace contentlisttest {

// A view as the list is asked for it and as the model reads it.
struct view_t {
    std::string notebook;  // "all", the unfiled identifier or a notebook's
    long long type = -1;   // signed: -1 all types, -65510 alerts
    std::string tag;
    int order = 0;
    std::string filter;
};

inline std::string jsonText(const std::string& s)
{
    std::string out = "\"";
    for (const char c : s) {
        if (c == '"' || c == '\\') {
            out += std::string("\\") + c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

inline std::vector<std::string> rowList(const std::string& json)
{
    std::vector<std::string> out;
    const velmora::json_t rows = coretest::parse(json);
    for (std::size_t i = 0; i < rows.size(); ++i)
        out.push_back(rows[i].asString().string());
    return out;
}

// Where two row lists part: a few rows on each side of the first difference.
inline std::string firstDifference(const std::string& listed, const std::string& expected)
{
    const velmora::json_t a = coretest::parse(listed), b = coretest::parse(expected);
    std::size_t i = 0;
    while (i < a.size() && i < b.size() && a[i].asString() == b[i].asString())
        ++i;
    auto around = [i](const velmora::json_t& rows) {
        std::string out;
        for (std::size_t k = i >= 2 ? i - 2 : 0; k < std::min(rows.size(), i + 3); ++k)
            out += (k == i ? " >" : " ") + rows[k].asString().string();
        return out;
    };
    return "row " + std::to_string(i) + " of " + std::to_string(a.size()) + "/" + std::to_string(b.size()) +
           "\n  list: " + around(a) + "\n  model:" + around(b);
}

// The shown rows as the model writes them.
inline std::string rowsOf(const gui::contentlistwindow_t* list)
{
    std::string out = "[";
    for (const auto& row : list->visibleRows()) {
        out += out.size() > 1 ? ", " : "";
        if (row.uuid.isEllipses())
            out += "\"M\"";
        else if (row.isLabel())
            out += jsonText("L" + row.summary.title.string());
        else
            out += jsonText("I" + row.uuid.value());
    }
    return out + "]";
}
// The model's rows of each view, one line each.
inline std::vector<std::string> model(const std::vector<view_t>& views, long long now, const std::string& storage)
{
    std::string types, display;
    for (const char* raw : {"Note", "Task", "Appointment", "Reminder", "Recipe", "Book", "Movie", "GeneralList",
                            "TVShow", "Wine", "Restaurant", "Business", "Product", "Person", "Bookmark", "File",
                            "Photo", "Video", "Workbook", "ZuzedozavUser", "TrackingNumber", "DependentReminder"}) {
        const zuzedozav::type_t t = zuzedozav::type::value(std::string(raw));
        types += std::string(types.empty() ? "" : ",") + "\"" + raw + "\":{\"code\":" + std::to_string(t.code) +
                 ",\"visible\":" + (zuzedozav::type::isVisible(t.code) ? "true" : "false") +
                 ",\"dependent\":" + (zuzedozav::type::isDependent(t.code) ? "true" : "false") +
                 ",\"pos\":" + std::to_string(t.sortorder()) + "}";
        display += std::string(display.empty() ? "" : ",") + "\"" + std::to_string(t.code) + "\":\"" +
                   testsupport::hex(t.display().utf8_string()) + "\"";
    }
    display += ",\"0\":\"\"";
    std::string input = "{\"locale\":" + jsonText(std::setlocale(LC_CTYPE, nullptr)) +
                        ",\"now\":" + std::to_string(now) + ",\"types\":{" + types + "},\"display\":{" + display +
                        "},\"views\":[";
    for (std::size_t i = 0; i < views.size(); ++i) {
        const view_t& v = views[i];
        input += std::string(i ? "," : "") + "{\"notebook\":" + jsonText(v.notebook) +
                 ",\"type\":" + std::to_string(v.type) + ",\"tag\":" + jsonText(v.tag) +
                 ",\"order\":" + std::to_string(v.order) + ",\"filter\":" + jsonText(v.filter) + "}";
    }
    input += "]}";
    const auto r = testsupport::run_python(
        "import runpy, sys\nsys.argv = sys.argv[1:]\nrunpy.run_path(sys.argv[0], run_name='__main__')\n",
        {BRINDLE_SOURCE_DIR "/tests/gui/contentlist/contentlist_model.py", storage}, input);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    std::vector<std::string> lines;
    std::istringstream in(r.out);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}
// Lists `v` as the home window and the summary pane would ask for it.
inline void show(gui::contentlistholder_t* holder, const view_t& v)
{
    auto* list = holder->list();
    const zuzedozav::uuid_t notebook = v.notebook == "all"                                 ? zuzedozav::uuid_t::all()
                                       : v.notebook == zuzedozav::uuid_t::unfiled().value() ? zuzedozav::uuid_t::unfiled()
                                                                                            : zuzedozav::uuid_t(v.notebook);
    list->quickSearch()->clear();
    testsupport::pump();
    holder->setNotebook(notebook, static_cast<zuzedozav::type::type_t>(v.type));
    if (!v.tag.empty())
        holder->setView(velmora::u8string(v.tag));
    list->setSorting(static_cast<gui::sortby::type_t>(v.order));
    holder->changeSortSelection(static_cast<gui::sortby::type_t>(v.order));
    if (!v.filter.empty())
        list->quickSearch()->content(velmora::u32string(velmora::u8string(v.filter)), false);
    // The Alerts view's first pass only marks its alerts seen.
    testsupport::pump();
    testsupport::pump();
}

}  // namespace contentlisttest
