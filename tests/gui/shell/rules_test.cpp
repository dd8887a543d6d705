// The menu-state rules as one table: every entry with a rule over each focus
// kind, online or offline, the service client absent / unauthorised /
// authorised, the sync thread absent / idle / busy, and the home persona or
// not; and the title text.
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "constants.h"
#include "gui/shell/frame_rules.h"

namespace {

using gui::frame::menuRule;
using gui::frame::ruleinputs_t;
using gui::frame::uistate_t;
namespace fi = gui::focusitem;

// Which focus flag each Notebook and Items entry follows.
const struct {
    int id;
    // Each row sets just one of the two member pointers and leaves the other null. The loop below
    // tests this one first and otherwise goes through the item pointer unchecked, so a row with
    // both null must not be added.
    bool fi::notebook_allows_t::*notebook;
    bool fi::item_allows_t::*item;
} cFlagRules[] = {
    {29, &fi::notebook_allows_t::settings, nullptr},
    {27, &fi::notebook_allows_t::newNotebook, nullptr},
    {28, &fi::notebook_allows_t::deleteNotebook, nullptr},
    {31, &fi::notebook_allows_t::tagsToNotebook, nullptr},
    {30, &fi::notebook_allows_t::notebookToTags, nullptr},
    {32, &fi::notebook_allows_t::importFromTags, nullptr},
    {33, &fi::notebook_allows_t::archive, nullptr},
    {34, &fi::notebook_allows_t::restore, nullptr},
    {35, nullptr, &fi::item_allows_t::newItem},
    {36, nullptr, &fi::item_allows_t::view},
    {37, nullptr, &fi::item_allows_t::edit},
    {38, nullptr, &fi::item_allows_t::remove},
    {39, nullptr, &fi::item_allows_t::shred},
    {40, nullptr, &fi::item_allows_t::toggleComplete},
    {41, nullptr, &fi::item_allows_t::flag},
    {42, nullptr, &fi::item_allows_t::notebooks},
    {43, nullptr, &fi::item_allows_t::tags},
    {44, nullptr, &fi::item_allows_t::attachments},
};

std::string _name(const ruleinputs_t& in, int kind)
{
    // Absent is kept apart from no, since the rules treat a missing client or thread differently
    // from a false value. A state may read "kind 3 online authorised no busy absent home".
    auto opt = [](std::optional<bool> v) { return v ? (*v ? "yes" : "no") : "absent"; };
    return "kind " + std::to_string(kind) + (in.online ? " online" : " offline") + " authorised " +
           opt(in.authorized) + " busy " + opt(in.syncBusy) + (in.homePersona ? " home" : " notebook");
}

TEST(FrameRules, EveryRuleOverEveryState)
{
    const std::optional<bool> tri[] = {std::nullopt, false, true};
    // The five loops give 9 * 2 * 3 * 3 * 2 = 324 states. The upper bound is a plain number, so a
    // further focus kind is covered only once it is raised.
    for (int kind = 0; kind <= 8; ++kind)
        for (bool online : {false, true})
            for (auto authorized : tri)
                for (auto busy : tri)
                    for (bool home : {false, true}) {
                        ruleinputs_t in;
                        in.online = online;
                        in.authorized = authorized;
                        in.syncBusy = busy;
                        in.homePersona = home;
                        in.allows = fi::allows(static_cast<fi::itemtype_t>(kind));
                        SCOPED_TRACE(_name(in, kind));

                        // The pair is enable, then check; nullopt means the rule leaves that side
                        // alone. Offline, this entry is ticked and its enabling is not touched.
                        EXPECT_EQ(menuRule(18, in), (uistate_t{std::nullopt, !online}));
                        EXPECT_EQ(menuRule(16, in), (uistate_t{online, std::nullopt}));
                        // Compared as optionals: with no client the rule must give no value, and
                        // false would fail here.
                        EXPECT_EQ(menuRule(17, in).enable, authorized);
                        EXPECT_EQ(menuRule(21, in).enable, !home);
                        std::optional<bool> sync;
                        // This asks whether both values are present, not whether they are true.
                        // Authorised no and busy no gives false on the next line, while an absent
                        // client leaves the expectation empty.
                        if (authorized && busy)
                            sync = online && *authorized && !*busy;
                        EXPECT_EQ(menuRule(25, in).enable, sync);
                        EXPECT_EQ(menuRule(26, in).enable, busy);
                        // An optional converts to whether it holds a value, so a check of false
                        // would fail here too.
                        for (int id : {16, 17, 21, 25, 26})
                            EXPECT_FALSE(menuRule(id, in).check) << id;
                        for (const auto& r : cFlagRules) {
                            const bool want = r.notebook ? in.allows.notebook.*r.notebook : in.allows.item.*r.item;
                            // The whole state is compared, so these entries must follow their
                            // focus flag alone, whatever the connection, client, thread or
                            // persona.
                            EXPECT_EQ(menuRule(r.id, in), (uistate_t{want, std::nullopt})) << r.id;
                        }
                        // Entries without a rule are never touched.
                        for (int id : {20, 22, 23, 24, 48, 49, 5006, 5014})
                            EXPECT_EQ(menuRule(id, in), uistate_t{}) << id;
                    }
}

TEST(FrameRules, TitleText)
{
    const std::string tail = " - " + constants::nameAndVersion.string();
    const struct {
        const char* name;
        const char* nickname;
        bool online;
        // The nickname appears in brackets only if it is not empty, differs from the name and the
        // name itself is not empty. The offline mark comes after both, before the tail.
        std::string want;
    } cases[] = {
        {"Ann Lee", "annie", false, "Ann Lee (annie) (offline)" + tail},
        {"Ann Lee", "annie", true, "Ann Lee (annie)" + tail},
        {"Ann Lee", "Ann Lee", true, "Ann Lee" + tail},
        {"Ann Lee", "ann lee", true, "Ann Lee (ann lee)" + tail},  // case counts
        {"", "annie", true, tail},
        {"", "", false, " (offline)" + tail},
        {"Zoë", "", true, "Zoë" + tail},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.want);
        // Both sides are compared as UTF-8 bytes, which is what the name with a non-ASCII letter
        // exercises.
        EXPECT_EQ(gui::frame::titleText(velmora::u8string(c.name), velmora::u8string(c.nickname), c.online)
                      .utf8_string(),
                  c.want);
    }
}

}  // namespace
