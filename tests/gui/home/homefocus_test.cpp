// The selected tile shows at once: the paint that follows a key draws its
// outline, with no timer run in between (none runs in these tests).
#include "home_fixture.h"
#include "screenshot.h"

namespace hometest {
namespace {

class GuiHomeFocus : public home_test {
protected:
    // The outline's left edge, halfway down tile `i`, in the home window's picture.
    wxPoint outlinePoint(int i) const
    {
        const wxRect r = home()->home().tileInfo.at(i).rect;
        return home()->CalcScrolledPosition(wxPoint(r.x - 6, r.y + r.height / 2));
    }
    static bool dark(const wxImage& picture, const wxPoint& p)
    {
        if (!picture.IsOk() || p.x < 0 || p.y < 0 || p.x >= picture.GetWidth() || p.y >= picture.GetHeight())
            return false;
        return picture.GetRed(p.x, p.y) < 96 && picture.GetGreen(p.x, p.y) < 96 && picture.GetBlue(p.x, p.y) < 96;
    }
};

TEST_F(GuiHomeFocus, TheSelectedTileIsOutlinedByThePaintAfterTheKey)
{
    connect(0);
    ASSERT_TRUE(home()->isHomePersona());
    const wxImage before = guitest::screenshot(home(), "home-focus-none");
    EXPECT_FALSE(dark(before, outlinePoint(1)));

    ASSERT_TRUE(key(WXK_HOME));
    ASSERT_TRUE(key(WXK_RIGHT));
    ASSERT_EQ(selectedName(), notebooks[0].name.string());
    const wxImage after = guitest::screenshot(home(), "home-focus-selected");
    EXPECT_TRUE(dark(after, outlinePoint(1)));
    EXPECT_FALSE(dark(after, outlinePoint(0)));
}

}  // namespace
}  // namespace hometest
