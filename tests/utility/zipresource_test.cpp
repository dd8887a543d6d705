/*
 * Tests reading entries from a ZIP archive and decoding images and animations from them. SetUp()
 * has Python write a fresh archive and a manifest of its contents in hex, which becomes the
 * expected map that reads are compared with. The damage helpers then edit the archive's raw bytes
 * at fixed ZIP header offsets, and the result is written to disk before a new resource object
 * opens it. Across the tests a failed read has to be a null buffer, while an empty entry is a
 * valid buffer of size zero.
 */
#include "utility/zipresource.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <wx/animate.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/zipstrm.h>

#include "pictures/zipimages.h"
#include "testsupport.h"

namespace {

// Writes test archives with Python's zipfile, the independent writer. The
// PNG and the two-frame GIF are built by hand here, not by any toolkit.
const char* cMakeArchive = R"PY(
import struct, sys, zipfile, zlib

def png(w, h, rgb):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    rows = b"".join(b"\x00" + bytes(rgb) * w for _ in range(h))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))

def gif2():
    frame = (b"\x21\xf9\x04\x00\x0a\x00\x00\x00"          # graphic control: 100 ms
             b"\x2c\x00\x00\x00\x00\x01\x00\x01\x00\x00"  # image descriptor, 1x1
             b"\x02\x02\x44\x01\x00")                    # LZW: clear, 0, end
    return (b"GIF89a\x01\x00\x01\x00\x80\x00\x00" b"\xff\x00\x00\x00\x00\xff"
            b"\x21\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00" + frame + frame + b"\x3b")

path, manifest = sys.argv[1], sys.argv[2]
entries = [
    ("folder/", None, zipfile.ZIP_STORED),
    ("folder/inner.txt", b"inside the folder\n", zipfile.ZIP_STORED),
    ("stored.bin", bytes(range(256)) * 40, zipfile.ZIP_STORED),
    ("deflated.txt", b"".join(b"line %d of the deflated entry\n" % i for i in range(2000)), zipfile.ZIP_DEFLATED),
    ("empty.txt", b"", zipfile.ZIP_STORED),
    ("Upper.TXT", b"case", zipfile.ZIP_DEFLATED),
    ("pic.png", png(3, 2, (10, 200, 30)), zipfile.ZIP_DEFLATED),
    ("anim.gif", gif2(), zipfile.ZIP_STORED),
    ("dup.txt", b"first", zipfile.ZIP_STORED),
    ("dup.txt", b"second", zipfile.ZIP_STORED),
]
import warnings
warnings.simplefilter("ignore")
with zipfile.ZipFile(path, "w") as z, open(manifest, "w") as m:
    for name, data, method in entries:
        if data is None:
            z.writestr(zipfile.ZipInfo(name), b"")
            continue
        z.writestr(name, data, compress_type=method)
        m.write("%s\t%s\n" % (name, data.hex()))

# Archives whose last entry sits right before the directory, to be cut there.
tail = bytes(range(256)) * 40
for name, method in (("stored-last.zip", zipfile.ZIP_STORED), ("deflated-last.zip", zipfile.ZIP_DEFLATED)):
    with zipfile.ZipFile(path[:path.rfind("/") + 1] + name, "w") as z:
        z.writestr("head.txt", b"before the last entry", compress_type=method)
        z.writestr("last.bin", tail, compress_type=method)
)PY";

// ZIP stores numbers lowest byte first, so the loop starts at the highest: bytes 78 56 34 12 give
// 0x12345678. The cast to unsigned char stops bytes above 0x7F from being sign-extended. Four
// bytes must exist from the given offset.
std::uint32_t get32(const std::string& b, std::size_t at)
{
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
    return v;
}

// Overwrites four bytes in place, lowest first, and so never changes the string's length or moves
// the data behind it.
void put32(std::string& b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Rewrites the uncompressed size that the central directory gives an entry.
std::string withDirectorySize(std::string b, const std::string& name, std::uint32_t size)
{
    // Steps through the directory headers by their signature. In each the name length is at offset
    // 28, the uncompressed size at 24 and the name itself at 46.
    for (std::size_t at = b.find("PK\x01\x02"); at != std::string::npos; at = b.find("PK\x01\x02", at + 4)) {
        const std::size_t n = static_cast<unsigned char>(b[at + 28]) | static_cast<unsigned char>(b[at + 29]) << 8;
        // The comparison covers the whole stored name, so "a.txt" does not match "a.txt2". The
        // loop goes on after a match, so entries sharing a name are all changed.
        if (b.compare(at + 46, n, name) == 0) put32(b, at + 24, size);
    }
    return b;
}

// Flips one byte in the middle of an entry's data, found through its local
// header; the directory stays as written, so the entry fails its CRC (or its
// inflate) only when read.
std::string withDataByteFlipped(std::string b, const std::string& name)
{
    // The local header differs from the directory's: name length at 26, extra field length at 28,
    // name at 30. The data begins after both variable parts.
    for (std::size_t at = b.find("PK\x03\x04"); at != std::string::npos; at = b.find("PK\x03\x04", at + 4)) {
        const std::size_t n = static_cast<unsigned char>(b[at + 26]) | static_cast<unsigned char>(b[at + 27]) << 8;
        const std::size_t extra = static_cast<unsigned char>(b[at + 28]) | static_cast<unsigned char>(b[at + 29]) << 8;
        if (b.compare(at + 30, n, name) != 0) continue;
        const std::size_t data = at + 30 + n + extra;
        // Half the compressed size lands well inside the data. For stored.bin, with 10240 bytes,
        // that is offset 5120, where 0x00 becomes 0x5A. XOR with a nonzero value guarantees a
        // change.
        b[data + get32(b, at + 18) / 2] ^= 0x5A;  // compressed size from the local header
        return b;
    }
    // Reports a misspelt entry name as a test failure, since the unchanged archive returned here
    // would otherwise look like undamaged input.
    ADD_FAILURE() << "no entry " << name;
    return b;
}

// Drops the last `n` data bytes of the entry just before the central
// directory; the directory itself stays whole and consistent.
std::string withLastEntryCut(std::string b, std::size_t n)
{
    // The end record is searched from the back, because it is the last structure in the file. Its
    // field at offset 16 holds the position where the directory starts.
    const std::size_t end = b.rfind("PK\x05\x06");
    const std::uint32_t directory = get32(b, end + 16);
    // Erases the bytes right before the directory, so n must not exceed the last entry's data.
    // Earlier entries keep their positions, and the directory still states the full sizes.
    b.erase(directory - n, n);
    // The end record and the directory have both moved n bytes forward, so the field is found at
    // end - n + 16 and its value drops by n. Without this the directory would no longer be found
    // where the record says.
    put32(b, end - n + 16, static_cast<std::uint32_t>(directory - n));
    return b;
}

class ZipResource : public testsupport::temp_dir_test {
protected:
    // wxImage can decode only formats whose handlers are registered; once for the whole suite is
    // enough.
    static void SetUpTestSuite() { wxInitAllImageHandlers(); }

    void SetUp() override
    {
        archive = dir / "icons.zip";
        // Every test gets its own archive, so a test may overwrite or damage it without affecting
        // the next. The script also puts stored-last.zip and deflated-last.zip into the same
        // directory.
        const auto r = testsupport::run_python(cMakeArchive, {archive.string(), (dir / "manifest").string()});
        ASSERT_EQ(r.exit_code, 0) << r.err;
        std::istringstream lines(testsupport::read_file(dir / "manifest"));
        std::string line;
        while (std::getline(lines, line)) {
            const auto tab = line.find('\t');
            // emplace() leaves an existing key alone. The nine manifest lines therefore give eight
            // map entries, with "first" for dup.txt. The line of empty.txt ends at the tab and
            // yields an empty string.
            expected.emplace(line.substr(0, tab), unhex(line.substr(tab + 1)));  // the first "dup.txt" stays
        }
    }

    // Turns two hex digits into one byte: "6f6b" becomes "ok". A single digit left at the end is
    // ignored.
    static std::string unhex(const std::string& hex)
    {
        std::string out;
        for (std::size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
        return out;
    }

    // Passes the length explicitly so that zero bytes inside the data are kept. The pointer is
    // dereferenced, so it must not be null.
    static std::string bytesOf(const boost::shared_ptr<zip::rawbuffer_t>& b) { return std::string(b->data(), b->size()); }

    void cut(std::size_t length) { std::filesystem::resize_file(archive, length); }

    std::filesystem::path archive;
    // Filled from what Python was given to write, not from reading the archive back, so it is
    // independent of the reader under test.
    std::map<std::string, std::string> expected;  // entry name -> bytes
};

TEST_F(ZipResource, ServesEveryEntryAsWritten)
{
    zip::resource_t res(boost::filesystem::path(archive.string()));
    // Ten entries are written; leaving out the folder and the second dup.txt gives eight.
    EXPECT_EQ(res.size(), 8u);  // the folder is not indexed, "dup.txt" once
    for (const auto& [name, bytes] : expected) {
        SCOPED_TRACE(name);
        const auto buffer = res.read(wxString::FromUTF8(name));
        ASSERT_TRUE(buffer);
        EXPECT_EQ(bytesOf(buffer), bytes);
    }
    EXPECT_FALSE(res.find("folder/"));
    EXPECT_FALSE(res.find("folder"));
    EXPECT_TRUE(res.find("folder/inner.txt"));
    EXPECT_EQ(bytesOf(res.read("dup.txt")), "first");

    // Any order, any number of times.
    EXPECT_EQ(bytesOf(res.read("deflated.txt")), expected["deflated.txt"]);
    EXPECT_EQ(bytesOf(res.read("stored.bin")), expected["stored.bin"]);
    EXPECT_EQ(bytesOf(res.read("deflated.txt")), expected["deflated.txt"]);
    // Opening a stream directly must still work after whole entries have been read.
    EXPECT_TRUE(res.open("stored.bin"));

    // A non-null buffer of size zero sets an empty entry apart from one that could not be read.
    const auto empty = res.read("empty.txt");
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->size(), 0u);
}

TEST_F(ZipResource, UnknownNamesGiveNothing)
{
    zip::resource_t res(wxFileName(archive.string()));
    // The archive holds "Upper.TXT", so the first two names differ from it only in case and must
    // not be found.
    for (const char* name : {"upper.txt", "UPPER.TXT", "missing.png", ""}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(res.find(name));
        EXPECT_FALSE(res.open(name));
        EXPECT_FALSE(res.read(name));
        EXPECT_FALSE(pictures::readImage(res, name).IsOk());
        EXPECT_FALSE(pictures::readAnimation(res, name).IsOk());
    }
    // A null entry pointer, such as a failed find() returns, can be passed on without a check and
    // gives null again.
    EXPECT_FALSE(res.open(boost::shared_ptr<wxZipEntry>()));
    EXPECT_FALSE(res.read(boost::shared_ptr<wxZipEntry>()));
}

TEST_F(ZipResource, MissingOrForeignFileIsEmpty)
{
    // A file that does not exist gives a usable object with no entries, not an exception.
    zip::resource_t missing(boost::filesystem::path((dir / "none.zip").string()));
    EXPECT_EQ(missing.size(), 0u);
    EXPECT_FALSE(missing.read("stored.bin"));

    testsupport::write_file(dir / "text.zip", "this is no zip archive\n");
    zip::resource_t foreign(boost::filesystem::path((dir / "text.zip").string()));
    EXPECT_EQ(foreign.size(), 0u);

    // A file of zero bytes has no end record to search for and is a separate case from one with
    // the wrong content.
    testsupport::write_file(dir / "zero.zip", "");
    EXPECT_EQ(zip::resource_t(boost::filesystem::path((dir / "zero.zip").string())).size(), 0u);
}

TEST_F(ZipResource, ImagesAndAnimations)
{
    zip::resource_t res(boost::filesystem::path(archive.string()));
    const wxImage image = pictures::readImage(res, "pic.png");
    ASSERT_TRUE(image.IsOk());
    EXPECT_EQ(image.GetWidth(), 3);
    EXPECT_EQ(image.GetHeight(), 2);
    // (2, 1) is the bottom right pixel of the 3 by 2 picture, so a decoder that stopped early
    // would show here.
    EXPECT_EQ(image.GetRed(2, 1), 10);
    EXPECT_EQ(image.GetGreen(2, 1), 200);
    EXPECT_EQ(image.GetBlue(2, 1), 30);
    EXPECT_TRUE(pictures::readImage(res, res.find("pic.png")).IsOk());

    // Entries that can be read but hold no picture must give an image that is not OK: one has no
    // bytes, the other no known format.
    EXPECT_FALSE(pictures::readImage(res, "empty.txt").IsOk());
    EXPECT_FALSE(pictures::readImage(res, "stored.bin").IsOk());

    const wxAnimation animation = pictures::readAnimation(res, "anim.gif");
    ASSERT_TRUE(animation.IsOk());
    EXPECT_EQ(animation.GetSize(), wxSize(1, 1));
    EXPECT_FALSE(pictures::readAnimation(res, "stored.bin").IsOk());
    EXPECT_FALSE(pictures::readAnimation(res, "empty.txt").IsOk());
}

// A cut-short archive: whatever is still indexed reads whole and right, or
// not at all; zero-padded bytes are never handed out.
TEST_F(ZipResource, CutShortArchiveNeverPads)
{
    const std::string full = testsupport::read_file(archive);
    // The first match is the name in the local header, since the directory with its copy comes
    // later in the file.
    const std::size_t deflatedAt = full.find("deflated.txt");
    ASSERT_NE(deflatedAt, std::string::npos);
    // The cuts move from the end to the front. One byte less already breaks the 22-byte end
    // record, and 30 bytes less remove it and part of the directory. The first local header takes
    // 30 + 7 bytes for "folder/", so a length of 40 ends inside the second header's signature, and
    // 4 leaves just the first signature.
    const std::size_t cuts[] = {full.size() - 1, full.size() - 30, full.size() / 2, deflatedAt + 200, deflatedAt + 5,
                                full.find("stored.bin") + 300, 40, 4};
    for (std::size_t length : cuts) {
        SCOPED_TRACE(length);
        // Each cut starts again from the full bytes, so the cases do not depend on their order.
        testsupport::write_file(archive, full.substr(0, length));
        zip::resource_t res(boost::filesystem::path(archive.string()));
        // Without its end record the archive shows no entries at all, which
        // start-up treats as a missing archive.
        EXPECT_EQ(res.size(), 0u);
        for (const auto& [name, bytes] : expected) {
            SCOPED_TRACE(name);
            const auto buffer = res.read(wxString::FromUTF8(name));
            // Null is accepted here; a buffer that does come back must match byte for byte.
            if (buffer) {
                EXPECT_EQ(bytesOf(buffer), bytes);
            }
        }
        // At these lengths most of the compressed data is gone, so no reader could rebuild the
        // entry and null is required.
        if (length < deflatedAt + 200) {
            EXPECT_FALSE(res.read("deflated.txt"));
        }
    }
}

// An entry cut short under an intact directory: a short read is a failure,
// never the directory's size with zeros at the end.
TEST_F(ZipResource, CutShortEntryIsNull)
{
    const std::string tail = expected["stored.bin"];  // the same bytes as last.bin
    struct cut_case_t {
        const char* name;
        std::vector<std::size_t> cuts;
    };
    // A cut of 0 is the control, proving that withLastEntryCut() itself does no harm. Every larger
    // cut of the stored file loses real content.
    const cut_case_t cases[] = {{"stored-last.zip", {0, 1, 100, 5000}}, {"deflated-last.zip", {0, 1, 3, 20}}};
    for (const auto& [name, cuts] : cases) {
        const std::string pristine = testsupport::read_file(dir / name);
        for (std::size_t n : cuts) {
            SCOPED_TRACE(std::string(name) + " cut " + std::to_string(n));
            // After the cut the directory follows the data at once. With one byte gone from the
            // stored entry, the place of its final 0xFF is taken by "P", the directory's first
            // byte, so counting bytes alone would not reveal the loss.
            testsupport::write_file(dir / "cut.zip", withLastEntryCut(pristine, n));
            zip::resource_t res(boost::filesystem::path((dir / "cut.zip").string()));
            // The directory is intact, so both names stay listed and the damage can show only on
            // reading.
            ASSERT_EQ(res.size(), 2u);
            EXPECT_EQ(bytesOf(res.read("head.txt")), "before the last entry");
            const auto last = res.read("last.bin");
            if (n == 0) {
                ASSERT_TRUE(last);
                EXPECT_EQ(bytesOf(last), tail);
            } else if (last) {
                // Deflate's last byte may hold only padding bits; whatever is
                // served must be exactly the entry (its CRC was checked).
                EXPECT_EQ(bytesOf(last), tail);
                // A longer cut must give null, even if the bytes served happened to be right.
                EXPECT_EQ(n, 1u);
            }
        }
    }
}

// One damaged entry leaves every other entry readable, any number of times
// and in any order; the damaged one stays null on every read.
TEST_F(ZipResource, ADamagedEntryLeavesTheOthersReadable)
{
    struct damage_case_t {
        const char* label;
        const char* name;
        // A plain function pointer; the two lambdas below capture nothing and so convert to it.
        // They also bridge the helpers' different parameter lists.
        std::string (*damage)(const std::string&, const std::string&);
    };
    const auto flip = [](const std::string& b, const std::string& name) { return withDataByteFlipped(b, name); };
    const auto shorter = [](const std::string& b, const std::string& name) {
        // Claims one byte for entries that hold thousands. The read must fail instead of handing
        // out a one-byte buffer.
        return withDirectorySize(b, name, 1);
    };
    const damage_case_t cases[] = {
        {"stored, CRC", "stored.bin", flip},
        {"deflated, CRC", "deflated.txt", flip},
        {"deflated picture, CRC", "pic.png", flip},
        {"stored, directory size short", "stored.bin", shorter},
        {"deflated, directory size short", "deflated.txt", shorter},
    };
    const std::string pristine = testsupport::read_file(archive);
    for (const damage_case_t& c : cases) {
        SCOPED_TRACE(c.label);
        testsupport::write_file(archive, c.damage(pristine, c.name));
        zip::resource_t res(boost::filesystem::path(archive.string()));
        // Neither kind of damage touches names or offsets, so the index is complete and the fault
        // appears only when the entry is read.
        ASSERT_EQ(res.size(), 8u);
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            EXPECT_FALSE(res.read(c.name));
            for (const auto& [name, bytes] : expected) {
                if (name == c.name) continue;
                SCOPED_TRACE(name);
                const auto buffer = res.read(wxString::FromUTF8(name));
                ASSERT_TRUE(buffer);
                EXPECT_EQ(bytesOf(buffer), bytes);
                // Failing again after each good read puts an error between any two good ones, so
                // state left behind by a failed read would spoil the next.
                EXPECT_FALSE(res.read(c.name));
            }
            // The picture is skipped in the case where it is itself the damaged entry.
            if (std::string(c.name) != "pic.png") {
                EXPECT_TRUE(pictures::readImage(res, "pic.png").IsOk());
            }
            EXPECT_TRUE(pictures::readAnimation(res, "anim.gif").IsOk());
        }
    }
}

// The directory's sizes are not trusted: a size beyond the cap is refused
// before anything is allocated, one beyond the real data is a short read.
TEST_F(ZipResource, DirectorySizesAreChecked)
{
    struct size_case_t {
        const char* name;
        long long size;
    };
    // The first two sizes, nearly 4 GiB and exactly 3 GiB, are far beyond the archive. The last
    // two overstate the content slightly: stored.bin has 10240 bytes and is listed with 10247. The
    // values stay below 0xFFFFFFFF, which ZIP reserves to say that the size is kept in a 64-bit
    // field.
    const size_case_t cases[] = {
        {"stored.bin", 0xFFFFFFF0ll},
        {"deflated.txt", 0xC0000000ll},
        {"stored.bin", static_cast<long long>(expected["stored.bin"].size()) + 7},
        {"deflated.txt", static_cast<long long>(expected["deflated.txt"].size()) + 1},
    };
    const std::string pristine = testsupport::read_file(archive);
    for (const size_case_t& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.size));
        testsupport::write_file(archive, withDirectorySize(pristine, c.name, static_cast<std::uint32_t>(c.size)));
        zip::resource_t res(boost::filesystem::path(archive.string()));
        // The entry is still indexed with its wrong size; the refusal belongs to read().
        ASSERT_TRUE(res.find(c.name));
        EXPECT_FALSE(res.read(c.name));
        // The other entries are unharmed.
        EXPECT_EQ(bytesOf(res.read("folder/inner.txt")), expected["folder/inner.txt"]);
    }
}

}  // namespace

// An archive too large to be held in memory is read from its file: every
// entry, in any order, as often as asked.
TEST_F(ZipResource, ALargeArchiveIsReadFromItsFile)
{
    // The pattern of 256 bytes repeated 17 * 4096 times is 17 MiB. A ZipInfo is stored without
    // compression by default, so the archive file becomes that large too.
    const char* makeLarge = R"PY(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w") as z:
    z.writestr("small.txt", b"small entry\n")
    z.writestr(zipfile.ZipInfo("large.bin"), bytes(range(256)) * (17 * 4096))
)PY";
    const auto large = dir / "large.zip";
    const auto r = testsupport::run_python(makeLarge, {large.string()});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    // Guards the premise of the test: were the entry compressed, the file would shrink below 16
    // MiB and the case would prove nothing.
    ASSERT_GT(std::filesystem::file_size(large), std::uintmax_t(16) << 20);
    zip::resource_t res(boost::filesystem::path(large.string()));
    ASSERT_EQ(res.size(), 2u);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const auto big = res.read("large.bin");
        ASSERT_TRUE(big);
        ASSERT_EQ(big->size(), std::size_t(17) << 20);
        // The last byte of the repeated 0 to 255 pattern is 255, so a tail padded with zeros would
        // be caught.
        EXPECT_EQ(static_cast<unsigned char>(big->data()[(std::size_t(17) << 20) - 1]), 255u);
        // small.txt lies before large.bin in the file, so reading it second, and the large entry
        // again in the next round, makes the reader move both ways.
        const auto small = res.read("small.txt");
        ASSERT_TRUE(small);
        EXPECT_EQ(bytesOf(small), "small entry\n");
        EXPECT_FALSE(res.read("missing.txt"));
    }
}
