// Opening the edit panels: a type object's edit() until the new editor's
// first idle event for a recipe, movie, TV show, book, wine, product,
// alarm, event and task, and a movie with 1,000 cast entries, against a bare
// wxDialog with the editor frame's sizer layout (icon, title, two picture
// buttons, a content panel, two hidden warning rows, OK and Cancel) made,
// shown and idle in the same run: the toolkit's own cost of such a window is
// the limit. The recurrence dialog from construction to its first idle event
// against a bare wxDialog with the same sizer tree and controls. Items are
// stored in a real storage.sqlite. Closing each window is not timed. Needs a
// display (tools/brindle.sh bench runs xvfb-run).
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include <boost/make_shared.hpp>
#include <wx/app.h>
#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/image.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>

#include "dialogs/editframe.h"
#include "dialogs/repeat.h"
#include "globals.h"
#include "windowbench.h"
#include "localdb.h"
#include "utility/zipresource.h"
#include "zuzedozav/block.h"
#include "zuzedozav/type.h"
#include "zuzedozav/typedata/basetype.h"

namespace {

using namespace zuzedozav;

struct stored_t {
    char const* name;
    type::type_t code;
    char const* id;
};

// The items edited, by benchmark argument.
std::array<stored_t, 10> const items = {{
    {"recipe", type::rcpe, "ab470000-0000-4000-8000-000000000601"},
    {"movie", type::movi, "ab470000-0000-4000-8000-000000000602"},
    {"tvshow", type::show, "ab470000-0000-4000-8000-000000000603"},
    {"book", type::book, "ab470000-0000-4000-8000-000000000604"},
    {"wine", type::wine, "ab470000-0000-4000-8000-000000000605"},
    {"product", type::prod, "ab470000-0000-4000-8000-000000000606"},
    {"alarm", type::alrm, "ab470000-0000-4000-8000-000000000607"},
    {"event", type::evnt, "ab470000-0000-4000-8000-000000000608"},
    {"task", type::task, "ab470000-0000-4000-8000-000000000609"},
    {"movie1000", type::movi, "ab470000-0000-4000-8000-000000000610"},
}};

velmora::json_t parse(std::string const& text) {
    velmora::json_t j(velmora::json::Null);
    std::istringstream in(text);
    in >> j;
    return j;
}

std::string dateSub(char const* type, long long ms) {
    return R"({"type": "/Type()" + std::string(type) + R"()/", "properties": {"date": "/Date()" +
           std::to_string(ms) + R"()/"}})";
}

// Ordinary properties of each item, as the service keeps them.
std::string propertiesOf(std::size_t index) {
    std::string const never = R"({"type": "/Type(Frequency)/", "properties": {"repeat": "Never"}})";
    switch (index) {
    case 0:
        return R"({"servings": "4", "cuisine": "Thai", "course": "Dinner", "prepTime": 20, "prepPeriod": "min",
                   "cookTime": 1, "cookPeriod": "hour", "ingredientsText": "rice\nbeans", "preparationText": "boil"})";
    case 1:
        return R"({"releaseDate": "1999", "rating": "R", "plot": "p", "cast": ["Ann", "Bob"], "directors": ["Cy"],
                   "awards": ["Best Picture"]})";
    case 2: return R"({"season": "2", "rating": "PG", "plot": "p", "cast": ["Di"]})";
    case 3:
        return R"({"author": "A. Writer", "cover": "Hard Cover", "pages": 320, "genres": ["Travel"],
                   "level": "Young Adult"})";
    case 4: return R"({"vineyard": "V", "varietal": "Merlot", "region": "Rioja", "price": 19.99, "vintage": "2015"})";
    case 5: return R"({"category": "c", "manufacturer": "Acme", "model": "X1", "price": "10"})";
    case 6:
        return R"({"date": )" + dateSub("DateTimeObject", 1700000000000) + R"(, "frequency": )" + never +
               R"(, "notes": "wake", "enabled": true})";
    case 7:
        return R"({"date": )" + dateSub("DateTimeObject", 1700000000000) + R"(, "toDate": )" +
               dateSub("DateTimeObject", 1700003600000) + R"(, "frequency": )" + never +
               R"(, "where": "Hall", "note": "n", "hasDescription": true})";
    case 8:
        return R"({"date": )" + dateSub("DateObject", 1700000000000) +
               R"(, "hasDueDate": true, "description": "d", "complete": false})";
    default: {
        std::string cast;
        for (int i = 0; i < 1000; ++i) cast += (i ? ", \"Actor " : "\"Actor ") + std::to_string(i) + "\"";
        return R"({"rating": "R", "cast": [)" + cast + "]}";
    }
    }
}

// The profile, made once for the run.
struct setup_t {
    setup_t() {
        for (std::size_t i = 0; i < items.size(); ++i) {
            profile.store(items[i].code, items[i].id, items[i].name, parse(propertiesOf(i)));
        }
    }
    windowbench::profile_t profile{"editpanels_bench"};
};

// Torn down by main, while the toolkit still runs.
std::unique_ptr<setup_t>& setupHolder() {
    static std::unique_ptr<setup_t> s;
    return s;
}

void setup() {
    if (!setupHolder()) setupHolder() = std::make_unique<setup_t>();
}

void timed(benchmark::State& state, std::function<wxWindow*()> const& open) {
    setup();
    windowbench::timedOpen(state, open);
}

void BM_Edit(benchmark::State& state) {
    stored_t const& item = items.at(state.range(0));
    state.SetLabel(item.name);
    timed(state, [&item] {
        return zuzedozav::typedata::load(zuzedozav::uuid_t(std::string("/UUID(") + item.id + ")/"))
            ->edit(wxDefaultPosition, nullptr);
    });
}

// The limit of edit(): the editor frame's sizer tree in a plain dialog, shown.
void BM_BareDialog(benchmark::State& state) {
    timed(state, [] { return windowbench::bareItemDialog("Groceries"); });
}

long const dialogStyle = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL;

void BM_RepeatDialog(benchmark::State& state) {
    timed(state, [] {
        auto* d = new ::repeat_t(nullptr, 10024, "Repeat Frequency", wxDefaultPosition, wxSize(400, 300),
                                 dialogStyle);
        d->Show(true);
        return d;
    });
}

// The limit of the recurrence dialog: its sizer tree and controls in a
// plain dialog (no validators, no transfer of a rule), shown.
void BM_BareRepeatDialog(benchmark::State& state) {
    timed(state, [] {
        auto* d = new wxDialog(nullptr, 10024, "Repeat Frequency", wxDefaultPosition, wxSize(400, 300),
                               dialogStyle);
        auto* top = new wxFlexGridSizer(0, 1, 0, 0);
        d->SetSizer(top);
        auto* grid = new wxFlexGridSizer(0, 2, 0, 0);
        top->Add(grid, 0, wxALIGN_CENTER_HORIZONTAL | wxALIGN_CENTER_VERTICAL | wxALL, 5);
        char const* const labels[] = {"Never", "Daily", "Weekdays", "Weekly", "Monthly", "Yearly"};
        wxRadioButton* radios[6];
        for (int i = 0; i < 6; ++i)
            radios[i] = new wxRadioButton(d, wxID_ANY, labels[i], wxDefaultPosition, wxDefaultSize,
                                          i == 0 ? wxRB_GROUP : 0);
        auto line = [&](char const* unit) {
            auto* l = new wxBoxSizer(wxHORIZONTAL);
            l->Add(new wxStaticText(d, wxID_STATIC, "Every"), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
            auto* field = new wxTextCtrl(d, wxID_ANY, "1");
            field->SetMaxLength(5);
            l->Add(field, 0, wxALIGN_CENTER_VERTICAL, 0);
            l->Add(new wxStaticText(d, wxID_STATIC, unit), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
            return l;
        };
        grid->Add(radios[0], 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
        grid->Add(5, 5, 0, wxALIGN_CENTER_VERTICAL | wxTOP, 5);
        grid->Add(radios[1], 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
        grid->Add(line("days"), 0, wxALIGN_CENTER_VERTICAL | wxTOP, 5);
        grid->Add(radios[2], 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
        grid->Add(5, 5, 0, wxALIGN_CENTER_VERTICAL | wxTOP, 5);
        grid->Add(radios[3], 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
        auto* weekly = new wxBoxSizer(wxVERTICAL);
        weekly->Add(line("weeks on"), 0, 0, 0);
        auto* firstDays = new wxBoxSizer(wxHORIZONTAL);
        auto* lastDays = new wxBoxSizer(wxHORIZONTAL);
        char const* const days[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
        for (int i = 0; i < 7; ++i) {
            auto* box = new wxCheckBox(d, wxID_ANY, days[i]);
            (i < 4 ? firstDays : lastDays)->Add(box, 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, i < 4 ? 3 : 5);
        }
        weekly->Add(firstDays, 0, wxALIGN_CENTER_HORIZONTAL, 0);
        weekly->Add(lastDays, 0, wxALIGN_CENTER_HORIZONTAL, 0);
        grid->Add(weekly, 0, wxALIGN_CENTER_VERTICAL | wxTOP, 5);
        grid->Add(radios[4], 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
        auto* monthly = new wxBoxSizer(wxVERTICAL);
        monthly->Add(line("months on"), 0, wxALIGN_CENTER_HORIZONTAL, 0);
        monthly->Add(new wxToggleButton(d, wxID_ANY, "the same day and week", wxDefaultPosition, wxDefaultSize,
                                        wxBU_LEFT),
                     0, wxEXPAND | wxLEFT, 5);
        monthly->Add(new wxToggleButton(d, wxID_ANY, "the same day of the month", wxDefaultPosition,
                                        wxDefaultSize, wxBU_LEFT),
                     0, wxEXPAND | wxLEFT, 5);
        grid->Add(monthly, 0, wxALIGN_CENTER_VERTICAL | wxTOP, 5);
        grid->Add(radios[5], 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
        grid->Add(line("years"), 0, wxALIGN_CENTER_VERTICAL | wxTOP, 5);
        auto* buttons = new wxStdDialogButtonSizer;
        buttons->AddButton(new wxButton(d, wxID_OK, "&OK"));
        buttons->AddButton(new wxButton(d, wxID_CANCEL, "&Cancel"));
        buttons->Realize();
        top->Add(buttons, 0, wxEXPAND | wxALL, 5);
        top->SetSizeHints(d);
        d->Centre(wxBOTH);
        d->Show(true);
        return d;
    });
}

}  // namespace

BENCHMARK(BM_BareDialog)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Edit)->DenseRange(0, 9)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_BareRepeatDialog)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_RepeatDialog)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);

int main(int argc, char** argv) {
    return windowbench::run(argc, argv, [] { setupHolder().reset(); });
}
