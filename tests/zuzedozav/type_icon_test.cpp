// The type catalogue's pictures from the program's own icon archive, drawn
// under the display the test command gives. python3 with PIL reads the
// archive's entries and the written pixels independently.
#include <filesystem>
#include <map>
#include <string>

#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/image.h>
#include <boost/make_shared.hpp>

#include "guisupport.h"
#include "testsupport.h"
#include "utility/zipresource.h"
#include "zuzedozav/type.h"

namespace {

using zuzedozav::icontype::type_t;
namespace ic = zuzedozav::icontype;
using codes = zuzedozav::type;

const std::string archivePath = BRINDLE_SOURCE_DIR "/resources/icons.zip";

class GuiTypePictures : public testsupport::gui_test {
protected:
    void SetUp() override {
        gui_test::SetUp();
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxInitAllImageHandlers();
        zuzedozav::type::_init();
        archive = boost::make_shared<zip::resource_t>(boost::filesystem::path(archivePath));
        install();
    }
    void TearDown() override {
        zuzedozav::type::setPictureSources(nullptr, {});
        gui_test::TearDown();
    }
    void install() {
        zuzedozav::type::setPictureSources(archive,
                                           [this](codes::type_t code) -> boost::optional<std::string> {
                                               ++storedReads;
                                               auto found = stored.find(code);
                                               if (found == stored.end()) return boost::none;
                                               return found->second;
                                           });
    }
    std::string entry(const std::string& name) {
        auto bytes = archive->read(wxString::FromUTF8(name));
        return bytes ? std::string(bytes->data(), bytes->size()) : std::string();
    }

    boost::shared_ptr<zip::resource_t> archive;
    std::map<codes::type_t, std::string> stored;
    int storedReads = 0;
    testsupport::temp_dir_t dir;
};

TEST_F(GuiTypePictures, EveryNamedPictureIsInTheArchiveAndDrawsAtItsOwnSize) {
    ASSERT_EQ(archive->size(), 73u);
    for (auto code : zuzedozav::type::itemsWithIcons()) {
        const std::string name = zuzedozav::type::iconurl(code);
        SCOPED_TRACE(name);
        ASSERT_EQ(name[0], '#');
        const wxImage own = archive->readImage(wxString::FromUTF8(name.substr(1)));
        ASSERT_TRUE(own.IsOk());
        EXPECT_TRUE(own.HasAlpha());
        const wxBitmap b = zuzedozav::type::icon(code, own.GetHeight(), ic::color);
        ASSERT_TRUE(b.IsOk());
        EXPECT_EQ(b.GetWidth(), own.GetWidth());
        EXPECT_EQ(b.GetHeight(), own.GetHeight());
    }
    // The animation and the wizard's picture the windows ask for by name.
    EXPECT_TRUE(archive->readImage("wizard.png").IsOk());
    EXPECT_TRUE(archive->find("throbber.gif"));
    // The home screen's default background.
    EXPECT_TRUE(archive->find("default-background.jpg"));
}

TEST_F(GuiTypePictures, DrawnOncePerHeightCodeAndForm) {
    const wxBitmap a = zuzedozav::type_t(codes::note).icon(ic::color);
    EXPECT_EQ(a.GetHeight(), 72);
    EXPECT_TRUE(zuzedozav::type::icon(codes::note, 72, ic::color).IsSameAs(a));
    EXPECT_FALSE(zuzedozav::type::icon(codes::note, 72, ic::faded).IsSameAs(a));
    EXPECT_FALSE(zuzedozav::type::icon(codes::note, 40, ic::color).IsSameAs(a));
    // New sources forget what was drawn.
    install();
    EXPECT_FALSE(zuzedozav::type::icon(codes::note, 72, ic::color).IsSameAs(a));
    // An entry the archive lacks is no picture, and nothing is kept of it.
    zuzedozav::type::setPictureSources(nullptr, {});
    EXPECT_FALSE(zuzedozav::type::icon(codes::wine, 72, ic::color).IsOk());
    install();
    EXPECT_TRUE(zuzedozav::type::icon(codes::wine, 72, ic::color).IsOk());
}

TEST_F(GuiTypePictures, TypesWithoutAPictureFallBackToTheMissingOne) {
    const wxBitmap missing = zuzedozav::type::icon(codes::gui_missing, 30, ic::faded);
    ASSERT_TRUE(missing.IsOk());
    // ACCT has no picture of its own and none is stored.
    EXPECT_TRUE(zuzedozav::type::icon(codes::acct, 30, ic::faded).IsSameAs(missing));
    EXPECT_EQ(storedReads, 1);
    // Cached under the missing picture's key only: the store is asked again.
    zuzedozav::type::icon(codes::acct, 30, ic::faded);
    EXPECT_EQ(storedReads, 2);
    // An unknown code asks the store too, and gets the missing picture.
    EXPECT_TRUE(zuzedozav::type::icon(0x12345678u, 30, ic::faded).IsSameAs(missing));

    // A stored picture is decoded and kept.
    stored[codes::addr] = entry("wine.png");
    const wxBitmap addr = zuzedozav::type::icon(codes::addr, 72, ic::color);
    ASSERT_TRUE(addr.IsOk());
    EXPECT_FALSE(addr.IsSameAs(zuzedozav::type::icon(codes::gui_missing, 72, ic::color)));
    EXPECT_TRUE(zuzedozav::type::icon(codes::addr, 72, ic::color).IsSameAs(addr));
    // Bytes that are no picture give no picture.
    stored[codes::emal] = "not a picture";
    EXPECT_FALSE(zuzedozav::type::icon(codes::emal, 72, ic::color).IsOk());
}

// The forms and sizes, written as PNG and checked by python against the
// archive's own entries.
TEST_F(GuiTypePictures, FormsPaddingAndScalingAgreeWithPil) {
    struct {
        codes::type_t code;
        const char* entry;
        int height;
        type_t form;
    } cases[] = {
        {codes::note, "stickynote.png", 72, ic::color},
        {codes::note, "stickynote.png", 72, ic::faded},
        {codes::note, "stickynote.png", 72, ic::grey},
        {codes::note, "stickynote.png", 72, ic::greyFaded},
        {codes::note, "stickynote.png", 72, ic::mono},
        {codes::gui_brindle256, "brindle256.png", 72, ic::color},
        {codes::gui_brindle256, "brindle256.png", 72, ic::faded},
        {codes::note, "stickynote.png", 33, ic::color},
        {codes::note, "stickynote.png", 100, ic::color},
        {codes::gui_brindle256, "brindle256.png", 256, ic::faded},
    };
    std::string list;
    int n = 0;
    for (auto& c : cases) {
        const wxBitmap b = zuzedozav::type::icon(c.code, c.height, c.form);
        ASSERT_TRUE(b.IsOk()) << c.entry << " " << c.height;
        const std::string file = (dir.path() / ("out" + std::to_string(n++) + ".png")).string();
        ASSERT_TRUE(b.ConvertToImage().SaveFile(wxString::FromUTF8(file), wxBITMAP_TYPE_PNG));
        list += std::string(c.entry) + " " + std::to_string(c.height) + " " + std::to_string(int(c.form)) +
                " " + file + "\n";
    }
    testsupport::write_file(dir.path() / "cases.txt", list);
    const char* const script = R"PY(
import io, sys, zipfile
from PIL import Image
z = zipfile.ZipFile(sys.argv[1])
bad = []
for line in open(sys.argv[2]):
    entry, height, form, out = line.split()
    height, form = int(height), int(form)
    src = Image.open(io.BytesIO(z.read(entry))).convert('RGBA')
    got = Image.open(out).convert('RGBA')
    w, h = src.size
    want = (int(w * (height / h)), height) if h != height else (w, h)
    tag = '%s %d %d' % (entry, height, form)
    if got.size != want:
        bad.append((tag, 'size', got.size, want)); continue
    faded = form in (3, 4)
    if h == height:
        for (r, g, b, a), (R, G, B, A) in zip(src.getdata(), got.getdata()):
            wantA = 127 if faded and a == 255 else a
            if form == 2:
                ok = (R, G, B) == ((255,) * 3 if (r, g, b) == (255, 255, 255) else (0, 0, 0))
            elif form in (1, 4):
                grey = 0.299 * r + 0.587 * g + 0.114 * b
                ok = A == wantA and (a == 0 or (R == G == B and abs(R - grey) <= 1.5))
            else:
                ok = A == wantA and (a == 0 or max(abs(R - r), abs(G - g), abs(B - b)) <= 2)
            if not ok:
                bad.append((tag, 'pixel', (r, g, b, a), (R, G, B, A))); break
    else:
        # The transparent border and ground stay clear; the opaque body
        # keeps its colour; faded halves only what was wholly opaque.
        alphas = set(got.getchannel('A').getdata())
        cx, cy = got.size[0] // 2, got.size[1] // 2
        corner = got.getpixel((0, 0))
        inner = src.getpixel((w // 4, h // 2))
        centre = got.getpixel((cx // 2, cy))
        if corner[3] != 0: bad.append((tag, 'corner', corner))
        if max(abs(a - b) for a, b in zip(inner[:3], centre[:3])) > 6: bad.append((tag, 'colour', inner, centre))
        if (127 if faded else 255) != centre[3]: bad.append((tag, 'alpha', centre))
        if faded and 255 in alphas: bad.append((tag, 'opaque left'))
print(bad if bad else 'same')
)PY";
    auto r = testsupport::run_python(script, {archivePath, (dir.path() / "cases.txt").string()});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, "same\n");
}

}  // namespace

namespace {

// The committed archive is the generator's: drawn again, every entry has the
// same pixels (and the same frames, for the animation).
TEST(TypePictures, CommittedArchiveIsWhatTheGeneratorDraws) {
    testsupport::temp_dir_t dir;
    const std::string fresh = (dir.path() / "icons.zip").string();
    auto made =
        testsupport::run_process({"/usr/bin/python3", BRINDLE_SOURCE_DIR "/tools/gen_icons.py", fresh});
    ASSERT_EQ(made.exit_code, 0) << made.err;
    const char* const script = R"PY(
import io, sys, zipfile
from PIL import Image, ImageSequence
def frames(z, name):
    im = Image.open(io.BytesIO(z.read(name)))
    return [(f.size, f.convert('RGBA').tobytes()) for f in ImageSequence.Iterator(im)]
a, b = zipfile.ZipFile(sys.argv[1]), zipfile.ZipFile(sys.argv[2])
names = sorted(a.namelist())
if names != sorted(b.namelist()):
    print('names differ'); sys.exit()
print([n for n in names if frames(a, n) != frames(b, n)] or 'same')
)PY";
    auto r = testsupport::run_python(script, {archivePath, fresh});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, "same\n");
}

}  // namespace
