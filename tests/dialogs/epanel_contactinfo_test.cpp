// The contact-information panel inside the person, business and restaurant
// editors on a real storage.sqlite: the five kinds of New, deletes that ask,
// Ctrl+Up / Ctrl+Down and grip drags, with the windows' ids walked after
// every step; an entry of a kind the panel cannot show kept byte for byte;
// the three hosts' own fields; and every generated checklist, restaurant,
// business and person opened and confirmed untouched recording nothing.
#include <algorithm>
#include <memory>
#include <sstream>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/bmpbuttn.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/menu.h>
#include <wx/scrolwin.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "dialogs/editbusiness.h"
#include "dialogs/editperson.h"
#include "dialogs/editrestaurant.h"
#include "dialogs/epanel_contactinfo.h"
#include "rowlists_fixture.h"
#include "zuzedozav/typedata/contacts.h"

using namespace itemframes;
using namespace rowlists;
using namespace zuzedozav;
using namespace zuzedozav::typedata;

namespace {

std::string const personId = "ab480000-0000-4000-8000-000000000101";
std::string const phoneId = "ab480000-0000-4000-8000-000000000111";
std::string const otherId = "ab480000-0000-4000-8000-000000000112";
std::string const addrId = "ab480000-0000-4000-8000-000000000113";
// A kind the panel does not show, with members in an order of its own.
std::string const otherEntry = R"({"uuid": "/UUID(ab480000-0000-4000-8000-000000000112)/", "type": "/Type(Email)/",)"
                               R"( "properties": {"zeta": 1, "address": "someone@example.org", "alpha": [true]}})";

std::string contacts() {
    return R"({"title": "Chef & Owner", "company": "Zo\u00eb's", "contactInfo": [)" +
           subitem("Phone", phoneId, "", R"({"type": "Work Phone", "number": "+1 555 0101"})") + ", " + otherEntry +
           ", " + subitem("Address", addrId, "Home & Office", R"({"text": "1 Rue Zo\u00eb\nParis"})") + "]}";
}

class GuiContactPanel : public rows_test {
protected:
    epanel_contactinfo_t* openPerson(std::string const& props) {
        store(type::cntc, personId, props);
        editor = edit(personId);
        if (!editor) return nullptr;
        auto* person = dynamic_cast<editperson_t*>(editor->getContent());
        return person ? person->contacts() : nullptr;
    }
    // Every live row's windows carry 4i to 4i+3, in the window tree's order.
    static void checkIds(epanel_contactinfo_t* panel, std::string const& step) {
        SCOPED_TRACE(step);
        auto const& rows = panel->rows();
        std::size_t live = 0;
        for (wxWindow* child : panel->list()->GetChildren()) {
            if (!child->IsShown()) continue;
            auto const at = std::find_if(rows.begin(), rows.end(), [&](auto const& r) { return r.panel == child; });
            ASSERT_NE(at, rows.end());
            int const i = static_cast<int>(at - rows.begin());
            int k = 0;
            for (wxWindow* w : child->GetChildren()) EXPECT_EQ(w->GetId(), 4 * i + k++) << "row " << i;
            EXPECT_EQ(k, 4);
            ++live;
        }
        EXPECT_EQ(live, rows.size());
    }
    // The rows as labels and values ("label=value"), in order.
    static std::string shown(epanel_contactinfo_t* panel) {
        std::string out;
        for (auto const& r : panel->rows())
            out += (out.empty() ? "" : " | ") + gui::utf(r.label->GetValue()).string() + "=" +
                   gui::utf(r.value->GetValue()).string();
        return out;
    }
    static wxWindow* child(epanel_contactinfo_t* panel, int row, int k) {
        return panel->rows().at(row).panel->GetChildren()[k];
    }

    editframe_t* editor = nullptr;
};

TEST_F(GuiContactPanel, NewDeleteAndMovesKeepTheIdsAndTheUnknownEntry) {
    epanel_contactinfo_t* panel = openPerson(contacts());
    ASSERT_TRUE(panel);
    EXPECT_EQ(shown(panel), "Work Phone=+1 555 0101 | Home & Office=1 Rue Zo\xc3\xab\nParis");
    checkIds(panel, "filled");

    std::unique_ptr<wxMenu> menu(epanel_contactinfo_t::newMenu());
    ASSERT_EQ(menu->GetMenuItemCount(), 5u);
    std::vector<std::string> const labels = {"Address", "Email", "IM", "Phone", "Website"};
    for (int id = 66; id <= 70; ++id) {
        EXPECT_TRUE(menu->FindItem(id)) << id;
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(panel);
        panel->GetEventHandler()->ProcessEvent(event);
        settle();
        auto const& row = panel->rows().back();
        EXPECT_EQ(row.label->GetValue(), labels[id - 66]);
        EXPECT_EQ(row.value->GetValue(), "");
        EXPECT_EQ(row.label->GetCount(), row.entry.choices.size());
        EXPECT_EQ(panel->selected(), static_cast<int>(panel->rows().size()) - 1);
        checkIds(panel, "new " + labels[id - 66]);
    }
    ASSERT_EQ(panel->rows().size(), 7u);
    EXPECT_EQ(panel->rows()[5].label->GetString(0), "Home Phone");

    // Delete asks; only Yes deletes, and the rows after it are renumbered.
    prompt->expect("Confirm delete", wxNO, "Delete item labeled 'Home & Office'?");
    click(child(panel, 1, 2));
    EXPECT_EQ(panel->rows().size(), 7u);
    checkIds(panel, "delete no");
    prompt->expect("Confirm delete", wxYES, "Delete item labeled 'Address'?");
    click(child(panel, 2, 2));
    EXPECT_EQ(panel->rows().size(), 6u);
    checkIds(panel, "delete yes");

    // Ctrl+Down and Ctrl+Up move the selected row; at the ends the key goes on.
    focus(child(panel, 0, 1));
    ASSERT_EQ(panel->selected(), 0);
    testsupport::sendKey(child(panel, 0, 1), WXK_UP, wxMOD_CONTROL);
    EXPECT_EQ(panel->rows()[0].entry.uuid.str(), wireOf(phoneId));
    testsupport::sendKey(child(panel, 0, 1), WXK_DOWN, wxMOD_CONTROL);
    settle();
    EXPECT_EQ(panel->rows()[1].entry.uuid.str(), wireOf(phoneId));
    EXPECT_EQ(panel->selected(), 1);
    checkIds(panel, "ctrl+down");
    testsupport::sendKey(child(panel, 1, 1), WXK_UP, wxMOD_CONTROL);
    settle();
    EXPECT_EQ(panel->rows()[0].entry.uuid.str(), wireOf(phoneId));
    checkIds(panel, "ctrl+up");

    // A drag past half the next row swaps once; less leaves the order.
    editor->Raise();
    settle(150);
    int const half = panel->rows()[1].panel->GetSize().y / 2;
    dragGrip(child(panel, 0, 3), half - 3);
    EXPECT_EQ(panel->rows()[0].entry.uuid.str(), wireOf(phoneId));
    dragGrip(child(panel, 0, 3), half + 4);
    EXPECT_FALSE(panel->dragging());
    EXPECT_EQ(panel->rows()[1].entry.uuid.str(), wireOf(phoneId));
    checkIds(panel, "drag");

    // The unknown entry goes back as it came, at its place.
    click(editor->okButton());
    block_t const stored(uuid_t(wireOf(personId)), override::local);
    velmora::json_t const list = stored.prop("contactInfo");
    ASSERT_EQ(list.size(), 7u);
    std::ostringstream kept, given;
    kept << list[1];
    given << parse(otherEntry);
    EXPECT_EQ(kept.str(), given.str());
}

// Rows given back untouched change nothing, even a value a one-line field
// cannot show as stored; an edited neighbour changes only itself.
TEST_F(GuiContactPanel, UntouchedRowsGoBackExactly) {
    epanel_contactinfo_t* panel = openPerson(contacts());
    ASSERT_TRUE(panel);
    EXPECT_FALSE(editor->object()->checkForChanges(editor));
    click(editor->okButton());
    EXPECT_EQ(profile->queued(), "");

    panel = openPerson(contacts());
    ASSERT_TRUE(panel);
    auto* value = dynamic_cast<wxTextCtrl*>(child(panel, 0, 1));
    ASSERT_TRUE(value);
    value->SetValue("+1 555 0199");
    click(editor->okButton());
    EXPECT_EQ(profile->queued(), "record\nset " + wireOf(phoneId) + " number +1 555 0199\n");
    block_t const stored(uuid_t(wireOf(personId)), override::local);
    EXPECT_EQ(stored.prop("contactInfo")[2]["properties"]["text"].asString().string(),
              "1 Rue Zo\xc3\xab\nParis");
}

TEST_F(GuiContactPanel, HostsFillAndFetchTheirOwnFields) {
    // The restaurant's prices: stored untranslated, an odd one offered as it is.
    struct price_t {
        char const* stored;
        int selection;
    };
    std::string const restId = "ab480000-0000-4000-8000-000000000201";
    for (price_t const& p : std::vector<price_t>{{"", 0}, {"$$", 2}, {"$$$$", 4}, {"$$$$$", 5}, {"cheap", 5}}) {
        SCOPED_TRACE(p.stored);
        store(type::rest, restId,
              std::string(R"({"price": ")") + p.stored +
                  R"(", "cuisines": ["Italian", "Mexican"], "hasNewMenuFile": true, "menuUrl": "https://m.example/a?b=1"})");
        editor = edit(restId);
        ASSERT_TRUE(editor);
        auto* price = dynamic_cast<wxChoice*>(editor->FindWindow(editrestaurant_t::ID_PRICE));
        ASSERT_TRUE(price);
        EXPECT_EQ(price->GetSelection(), p.selection);
        EXPECT_EQ(dynamic_cast<wxStaticText*>(
                      editor->FindWindow(editrestaurant_t::ID_EDIT_CUISINES)->GetPrevSibling())
                      ->GetLabelText(),
                  "Italian; Mexican");
        EXPECT_FALSE(editor->FindWindow(editrestaurant_t::ID_MENU_URL)->IsEnabled());
        click(editor->okButton());
        EXPECT_EQ(profile->queued(), "");
    }
    store(type::rest, restId, R"({"price": "$"})");
    editor = edit(restId);
    ASSERT_TRUE(editor);
    auto* price = dynamic_cast<wxChoice*>(editor->FindWindow(editrestaurant_t::ID_PRICE));
    price->SetSelection(3);
    dynamic_cast<wxTextCtrl*>(editor->FindWindow(editrestaurant_t::ID_MENU_URL))
        ->SetValue("https://menu.example/");
    click(editor->okButton());
    std::string const queued = profile->queued();
    EXPECT_NE(queued.find("price $$$\n"), std::string::npos) << queued;
    EXPECT_NE(queued.find("menuUrl https://menu.example/\n"), std::string::npos) << queued;

    // The business's neighborhood and the person's title and company.
    std::string const bizId = "ab480000-0000-4000-8000-000000000202";
    store(type::bizn, bizId, R"({"neighborhood": "[]", "contactInfo": []})");
    editor = edit(bizId);
    ASSERT_TRUE(editor);
    auto* neighborhood = dynamic_cast<wxTextCtrl*>(editor->FindWindow(editbusiness_t::ID_NEIGHBORHOOD));
    ASSERT_TRUE(neighborhood);
    EXPECT_EQ(neighborhood->GetValue(), "");
    clearQueue();
    click(editor->okButton());
    EXPECT_EQ(profile->queued(), "");
    openPerson(contacts());
    ASSERT_TRUE(editor);
    EXPECT_EQ(dynamic_cast<wxTextCtrl*>(editor->FindWindow(editperson_t::ID_TITLE))->GetValue(),
              "Chef & Owner");
    EXPECT_EQ(dynamic_cast<wxTextCtrl*>(editor->FindWindow(editperson_t::ID_COMPANY))->GetValue(),
              wxString::FromUTF8("Zo\xc3\xab's"));
}

// One picture per process (see the CMake list): the first window it shows.
class GuiContactShots : public GuiContactPanel {};

TEST_F(GuiContactShots, LongList) {
    if (!getenv("BRINDLE_DIALOG_SHOTS")) GTEST_SKIP() << "pictures come from the run on a screen of its own";
    std::string entries;
    for (int i = 0; i < 30; ++i) {
        char id[40];
        std::snprintf(id, sizeof id, "ab480000-0000-4000-8000-1%011d", i);
        entries += (i ? ", " : "") +
                   subitem("Phone", id, "", R"({"type": "Mobile Phone", "number": "+1 555 )" + std::to_string(1000 + i) + R"("})");
    }
    epanel_contactinfo_t* panel = openPerson(R"({"contactInfo": [)" + entries + "]}");
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->rows().size(), 30u);
    checkIds(panel, "long");
    editor->SetSize(wxSize(480, 420));
    settle(300);
    shot(editor, "contacts-long");
}

// Every generated checklist, restaurant, business and person of the
// stand-in's account (with their types' properties) stored, opened and
// confirmed untouched: no change record.
TEST_F(GuiContactPanel, GeneratedItemsConfirmedUntouchedRecordNothing) {
    auto const generated = testsupport::run_python(
        "import json, sys\n"
        "sys.path.insert(0, sys.argv[1])\n"
        "import account\n"
        "for i in account.account_t(120, 48, typed=True).items.values():\n"
        "    if i['type'] in ('/Type(GeneralList)/', '/Type(Restaurant)/', '/Type(Business)/', '/Type(Person)/') \\\n"
        "            and not i['deleted']:\n"
        "        print(json.dumps(i))\n",
        {(testsupport::source_dir() / "tools/standin").string()});
    ASSERT_EQ(generated.exit_code, 0) << generated.err;
    std::size_t opened = 0;
    for (std::size_t at = 0; at < generated.out.size();) {
        std::size_t const end = generated.out.find('\n', at);
        std::string const line = generated.out.substr(at, end - at);
        at = end + 1;
        velmora::json_t const item = parse(line);
        SCOPED_TRACE(line);
        ASSERT_TRUE(db->addOrUpdate(block_t(item, false), override::server));
        object_t o = load(uuid_t(item["uuid"].asString().native()));
        ASSERT_TRUE(o);
        editframe_t* e = o->edit(wxPoint(20, 20), nullptr);
        o.reset();
        ASSERT_TRUE(e);
        settle(20);
        EXPECT_FALSE(e->object()->checkForChanges(e));
        click(e->okButton());
        EXPECT_EQ(profile->queued(), "");
        clearQueue();
        ++opened;
    }
    EXPECT_GE(opened, 20u);
}

}  // namespace
