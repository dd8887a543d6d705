// The type catalogue's pictures from the program's own icon archive, drawn
// under the display the test command gives. python3 with PIL reads the
// archive's entries and the written pixels independently.
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/animate.h>
#include <wx/bitmap.h>
#include <wx/image.h>
#include <boost/make_shared.hpp>

#include "guisupport.h"
#include "pictures/typeicons.h"
#include "pictures/zipimages.h"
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

// The entries are exactly what the program asks for: the catalogue's
// pictures, the wizard's banner, the throbber and the home background, and
// the placeholder that the note viewer reads by name. Python's zipfile lists
// the archive, so a stray or missing entry shows whatever the reader indexes.
TEST_F(GuiTypePictures, EveryNamedPictureIsInTheArchiveAndDrawsAtItsOwnSize) {
    std::set<std::string> asked = {"wizard.png", "throbber.gif", "default-background.jpg", "missing.png"};
    for (auto code : zuzedozav::type::itemsWithIcons()) {
        const std::string name = zuzedozav::type::iconurl(code);
        SCOPED_TRACE(name);
        ASSERT_EQ(name[0], '#');
        asked.insert(name.substr(1));
        const wxImage own = pictures::readImage(*archive, wxString::FromUTF8(name.substr(1)));
        ASSERT_TRUE(own.IsOk());
        EXPECT_TRUE(own.HasAlpha());
        const int side = name == "#brindle256.png" ? 256 : 72;
        EXPECT_EQ(own.GetSize(), wxSize(side, side));
        const wxBitmap b = pictures::typeIcon(code, own.GetHeight(), ic::color);
        ASSERT_TRUE(b.IsOk());
        EXPECT_EQ(b.GetWidth(), own.GetWidth());
        EXPECT_EQ(b.GetHeight(), own.GetHeight());
    }
    const wxImage wizard = pictures::readImage(*archive, "wizard.png");
    ASSERT_TRUE(wizard.IsOk());
    EXPECT_EQ(wizard.GetSize(), wxSize(164, 312));
    EXPECT_TRUE(pictures::readAnimation(*archive, "throbber.gif").IsOk());
    EXPECT_TRUE(pictures::readImage(*archive, "default-background.jpg").IsOk());
    EXPECT_EQ(archive->size(), asked.size());

    std::string want;
    for (const auto& name : asked) want += name + "\n";
    auto r = testsupport::run_python("import sys, zipfile\nprint('\\n'.join(sorted(zipfile.ZipFile(sys.argv[1]).namelist())))\n",
                                     {archivePath});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, want);
}

// Every picture as the program draws it, at the heights the windows use and
// in the grey and faded forms, on one sheet under the build folder for a
// person to look at. Python lays out the sheet and checks each drawn size.
TEST_F(GuiTypePictures, ContactSheetOfEveryPictureAtItsSizes) {
    const int heights[] = {72, 48, 32, 24, 16};
    const std::pair<type_t, const char*> forms[] = {{ic::grey, "grey"}, {ic::faded, "faded"}};
    std::set<std::string> seen;
    std::string list;
    int n = 0;
    auto save = [&](const wxImage& image, const std::string& name, const std::string& what) {
        const std::string file = (dir.path() / ("p" + std::to_string(n++) + ".png")).string();
        ASSERT_TRUE(image.SaveFile(wxString::FromUTF8(file), wxBITMAP_TYPE_PNG)) << file;
        list += name + " " + what + " " + file + "\n";
    };
    for (auto code : zuzedozav::type::itemsWithIcons()) {
        const std::string name = zuzedozav::type::iconurl(code).substr(1);
        if (!seen.insert(name).second) continue;  // Video shows Movie's picture
        for (int h : heights) {
            const wxBitmap b = pictures::typeIcon(code, h, ic::color);
            ASSERT_TRUE(b.IsOk()) << name << " " << h;
            save(b.ConvertToImage(), name, std::to_string(h));
        }
        for (auto [form, label] : forms)
            save(pictures::typeIcon(code, 24, form).ConvertToImage(), name, label);
    }
    save(pictures::readImage(*archive, "wizard.png"), "wizard.png", "312");

    const std::filesystem::path sheet = std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path().parent_path() /
                                        "screenshots" / "pictures" / "contact-sheet.png";
    std::filesystem::create_directories(sheet.parent_path());
    testsupport::write_file(dir.path() / "list.txt", list);
    const char* const script = R"PY(
import sys
from PIL import Image, ImageDraw
rows = {}
for line in open(sys.argv[1]):
    name, what, file = line.split()
    rows.setdefault(name, []).append((what, Image.open(file).convert('RGBA')))
bad = [(n, w, im.size) for n, cells in rows.items() for w, im in cells if w.isdigit() and im.size[1] != int(w)]
cols, cw, ch = 4, 300, 100
sheet = Image.new('RGB', (cols * cw, ((len(rows) + cols - 1) // cols) * ch + 220), (255, 255, 255))
d = ImageDraw.Draw(sheet)
for i, name in enumerate(sorted(n for n in rows if n != 'wizard.png')):
    x0, y0 = (i % cols) * cw, (i // cols) * ch
    x = x0 + 4
    for what, im in rows[name]:
        sheet.paste(im, (x, y0 + 76 - im.size[1]), im)
        x += im.size[0] + 4
    d.text((x0 + 4, y0 + 82), name, fill=(0, 0, 0))
wizard = rows['wizard.png'][0][1].resize((82, 156))
sheet.paste(wizard, (4, sheet.size[1] - 160), wizard)
d.text((92, sheet.size[1] - 20), 'wizard.png (at half its size)', fill=(0, 0, 0))
sheet.save(sys.argv[2], optimize=False)
print(bad or len(rows))
)PY";
    auto r = testsupport::run_python(script, {(dir.path() / "list.txt").string(), sheet.string()});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, std::to_string(seen.size() + 1) + "\n");
    EXPECT_TRUE(std::filesystem::exists(sheet)) << sheet;
}

TEST_F(GuiTypePictures, DrawnOncePerHeightCodeAndForm) {
    const wxBitmap a = pictures::typeIcon(codes::note, ic::color);
    EXPECT_EQ(a.GetHeight(), 72);
    EXPECT_TRUE(pictures::typeIcon(codes::note, 72, ic::color).IsSameAs(a));
    EXPECT_FALSE(pictures::typeIcon(codes::note, 72, ic::faded).IsSameAs(a));
    EXPECT_FALSE(pictures::typeIcon(codes::note, 40, ic::color).IsSameAs(a));
    // New sources forget what was drawn.
    install();
    EXPECT_FALSE(pictures::typeIcon(codes::note, 72, ic::color).IsSameAs(a));
    // An entry the archive lacks is no picture, and nothing is kept of it.
    zuzedozav::type::setPictureSources(nullptr, {});
    EXPECT_FALSE(pictures::typeIcon(codes::wine, 72, ic::color).IsOk());
    install();
    EXPECT_TRUE(pictures::typeIcon(codes::wine, 72, ic::color).IsOk());
}

TEST_F(GuiTypePictures, TypesWithoutAPictureFallBackToTheMissingOne) {
    const wxBitmap missing = pictures::typeIcon(codes::gui_missing, 30, ic::faded);
    ASSERT_TRUE(missing.IsOk());
    // ACCT has no picture of its own and none is stored.
    EXPECT_TRUE(pictures::typeIcon(codes::acct, 30, ic::faded).IsSameAs(missing));
    EXPECT_EQ(storedReads, 1);
    // Cached under the missing picture's key only: the store is asked again.
    pictures::typeIcon(codes::acct, 30, ic::faded);
    EXPECT_EQ(storedReads, 2);
    // An unknown code asks the store too, and gets the missing picture.
    EXPECT_TRUE(pictures::typeIcon(0x12345678u, 30, ic::faded).IsSameAs(missing));

    // A stored picture is decoded and kept.
    stored[codes::addr] = entry("wine.png");
    const wxBitmap addr = pictures::typeIcon(codes::addr, 72, ic::color);
    ASSERT_TRUE(addr.IsOk());
    EXPECT_FALSE(addr.IsSameAs(pictures::typeIcon(codes::gui_missing, 72, ic::color)));
    EXPECT_TRUE(pictures::typeIcon(codes::addr, 72, ic::color).IsSameAs(addr));
    // Bytes that are no picture give no picture.
    stored[codes::emal] = "not a picture";
    EXPECT_FALSE(pictures::typeIcon(codes::emal, 72, ic::color).IsOk());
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
        {codes::type_t(codes::gui_circle0 + 4), "circle4.png", 33, ic::color},
        {codes::type_t(codes::gui_circle0 + 4), "circle4.png", 100, ic::color},
        {codes::gui_brindle256, "brindle256.png", 256, ic::faded},
    };
    std::string list;
    int n = 0;
    for (auto& c : cases) {
        const wxBitmap b = pictures::typeIcon(c.code, c.height, c.form);
        ASSERT_TRUE(b.IsOk()) << c.entry << " " << c.height;
        const std::string file = (dir.path() / ("out" + std::to_string(n++) + ".png")).string();
        ASSERT_TRUE(b.ConvertToImage().SaveFile(wxString::FromUTF8(file), wxBITMAP_TYPE_PNG));
        list += std::string(c.entry) + " " + std::to_string(c.height) + " " + std::to_string(int(c.form)) +
                " " + file + "\n";
    }
    testsupport::write_file(dir.path() / "cases.txt", list);
    const char* const script = R"PY(
import io, sys, zipfile
from PIL import Image, ImageChops, ImageFilter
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
        # The transparent border and ground stay clear; an opaque part of one
        # colour keeps it (the one nearest the left half's middle, 7 x 7
        # pixels wide in the entry); faded halves only what was wholly opaque.
        alphas = set(got.getchannel('A').getdata())
        corner = got.getpixel((0, 0))
        if corner[3] != 0: bad.append((tag, 'corner', corner))
        if faded and 255 in alphas: bad.append((tag, 'opaque left'))
        bands = src.split()
        spread = [ImageChops.subtract(b.filter(ImageFilter.MaxFilter(7)), b.filter(ImageFilter.MinFilter(7)))
                  for b in bands[:3]]
        solid = bands[3].filter(ImageFilter.MinFilter(7))
        flat = [((x - w // 4) ** 2 + (y - h // 2) ** 2, x, y) for y in range(3, h - 3) for x in range(3, w - 3)
                if solid.getpixel((x, y)) == 255 and max(s.getpixel((x, y)) for s in spread) <= 2]
        if not flat:
            bad.append((tag, 'no flat part')); continue
        _, x, y = min(flat)
        # Padded by a pixel all round, then scaled to the height asked for.
        gx, gy = (x + 1.5) * got.size[0] / (w + 2), (y + 1.5) * got.size[1] / (h + 2)
        inner, spot = src.getpixel((x, y)), got.getpixel((int(gx), int(gy)))
        if max(abs(a - b) for a, b in zip(inner[:3], spot[:3])) > 6: bad.append((tag, 'colour', (x, y), inner, spot))
        if (127 if faded else 255) != spot[3]: bad.append((tag, 'alpha', (x, y), spot))
print(bad if bad else 'same')
)PY";
    auto r = testsupport::run_python(script, {archivePath, (dir.path() / "cases.txt").string()});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, "same\n");
}

}  // namespace

namespace {

// The committed archive is the generator's: drawn again from the installed
// theme, every entry has the same pixels (and the same frames, for the
// animation), every entry carries the one fixed date, and the committed
// table of where each picture comes from is the one the generator writes.
TEST(TypePictures, CommittedArchiveIsWhatTheGeneratorDraws) {
    testsupport::temp_dir_t dir;
    const std::string fresh = (dir.path() / "icons.zip").string();
    const std::string mapping = (dir.path() / "mapping.txt").string();
    auto made = testsupport::run_process(
        {"/usr/bin/python3", BRINDLE_SOURCE_DIR "/tools/gen_icons.py", fresh, "--mapping", mapping});
    ASSERT_EQ(made.exit_code, 0) << made.err;
    EXPECT_EQ(testsupport::read_file(mapping), testsupport::read_file(BRINDLE_SOURCE_DIR "/tools/icons/mapping.txt"));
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
dated = [i.filename for z in (a, b) for i in z.infolist() if i.date_time != (1980, 1, 1, 0, 0, 0)]
print(dated or [n for n in names if frames(a, n) != frames(b, n)] or 'same')
)PY";
    auto r = testsupport::run_python(script, {archivePath, fresh});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, "same\n");
}

// The item types' pictures tell apart without their colour: each pair's
// edges (on a mid-grey ground, in grey levels) differ on average by more
// than 6 of 255 at 72 and at 24 pixels. Letter badges on one shape came to
// 3 to 5 there. Video shares Movie's picture by the catalogue's design.
TEST(TypePictures, NoTwoItemTypePicturesAlike) {
    zuzedozav::type::_init();
    std::set<std::string> names;
    for (auto code : zuzedozav::type::itemsWithIcons())
        if (code < codes::gui_circle0 || code == codes::everything)
            names.insert(zuzedozav::type::iconurl(code).substr(1));
    ASSERT_GE(names.size(), 20u);
    std::vector<std::string> args = {archivePath};
    args.insert(args.end(), names.begin(), names.end());
    const char* const script = R"PY(
import io, itertools, sys, zipfile
from PIL import Image, ImageChops, ImageFilter, ImageStat
z = zipfile.ZipFile(sys.argv[1])
def edges(name, side):
    im = Image.open(io.BytesIO(z.read(name))).convert('RGBA').resize((side, side), Image.LANCZOS)
    ground = Image.new('RGBA', im.size, (128, 128, 128, 255))
    ground.alpha_composite(im)
    return ground.convert('L').filter(ImageFilter.FIND_EDGES)
alike = []
for side in (72, 24):
    e = {n: edges(n, side) for n in sys.argv[2:]}
    for a, b in itertools.combinations(sorted(e), 2):
        d = ImageStat.Stat(ImageChops.difference(e[a], e[b])).mean[0]
        if d <= 6:
            alike.append((side, a, b, round(d, 1)))
print(alike or 'apart')
)PY";
    auto r = testsupport::run_python(script, args);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, "apart\n");
}

// Done and open differ in shape, not only in colour: of the pixels either
// picture covers (alpha 128 and up), at least a fifth are covered by one only.
TEST(TypePictures, CheckedAndUncheckedDifferInShape) {
    const char* const script = R"PY(
import io, sys, zipfile
from PIL import Image, ImageChops
z = zipfile.ZipFile(sys.argv[1])
def cover(name):
    return Image.open(io.BytesIO(z.read(name))).convert('RGBA').getchannel('A').point(lambda a: 255 if a >= 128 else 0).convert('1')
out = []
for on, off in (('circle_checked.png', 'circle_unchecked.png'), ('todo_checked.png', 'todo_unchecked.png')):
    a, b = cover(on), cover(off)
    one = sum(1 for p in ImageChops.logical_xor(a, b).getdata() if p)
    either = sum(1 for p in ImageChops.logical_or(a, b).getdata() if p)
    out.append('%s %s' % (on, 'apart' if either and one * 5 >= either else 'alike %d/%d' % (one, either)))
print('\n'.join(out))
)PY";
    auto r = testsupport::run_python(script, {archivePath});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, "circle_checked.png apart\ntodo_checked.png apart\n");
}

}  // namespace
