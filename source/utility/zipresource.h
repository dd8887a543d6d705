// The icon archive: a zip file opened once, its entries indexed by name, and
// single entries served on demand as bytes (decoded as images and animations
// by pictures/zipimages.h, which links the toolkit's image classes; this
// needs the toolkit's base library only). A missing or unreadable archive
// gives an empty index; an entry that is unknown, larger than max_entry_size,
// or cannot be read whole gives a null buffer. A damaged entry (its CRC or
// length wrong) reads as null every time and leaves every other entry
// readable: the read after a failure starts on a new stream. Nothing throws.
// Thread-safety: one stream with one position; calls must not overlap (the
// program reads the archive on the GUI thread only).
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include <boost/filesystem/path.hpp>
#include <boost/shared_ptr.hpp>

class wxFileName;
class wxString;
class wxZipEntry;

namespace zip {

// The bytes of one entry.
class rawbuffer_t {
public:
    explicit rawbuffer_t(std::size_t size);  // that many zero bytes
    rawbuffer_t(const char* data, std::size_t size);

    std::size_t size() const { return _bytes.size(); }
    char* writable() { return _bytes.data(); }
    const char* data() const { return _bytes.data(); }

private:
    std::vector<char> _bytes;
};

class resource_t {
public:
    // The largest entry served; the directory's sizes are not trusted further.
    static constexpr std::size_t max_entry_size = std::size_t(64) << 20;

    explicit resource_t(const boost::filesystem::path& file);
    explicit resource_t(const wxFileName& file);
    ~resource_t();
    resource_t(const resource_t&) = delete;
    resource_t& operator=(const resource_t&) = delete;

    // The number of indexed entries (folders are not indexed).
    std::size_t size() const;

    // The entry's directory record, null when the name is not indexed
    // (names compare exactly, letter case included).
    boost::shared_ptr<wxZipEntry> find(const wxString& name) const;

    // Positions the stream at the start of the entry's data.
    bool open(const boost::shared_ptr<wxZipEntry>& entry);
    bool open(const wxString& name);

    // The entry's bytes; null unless exactly the directory's size was read.
    boost::shared_ptr<rawbuffer_t> read(const boost::shared_ptr<wxZipEntry>& entry);
    boost::shared_ptr<rawbuffer_t> read(const wxString& name);

private:
    void _open(const wxFileName& file);
    void _read();

    struct impl_t;
    std::unique_ptr<impl_t> _impl;
};

}  // namespace zip
