#include "utility/zipresource.h"

#include <map>
#include <vector>

#include <boost/make_shared.hpp>

#include <wx/filename.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

namespace zip {

rawbuffer_t::rawbuffer_t(std::size_t size) : _bytes(size, 0) {}

rawbuffer_t::rawbuffer_t(const char* data, std::size_t size) : _bytes(data, data + size) {}

struct resource_t::impl_t {
    // An archive this size or smaller is read into memory at once: the zip
    // stream reads its directory a few bytes at a time, each a call into
    // the system (some 600 of them for the icons' 73 entries at start-up).
    static constexpr wxFileOffset cHeldSize = wxFileOffset(16) << 20;

    wxString path;
    std::vector<char> held;  // the whole file, when it was read into memory
    std::unique_ptr<wxZipInputStream> stream;  // owns the file or memory stream
    // A failed read (a CRC or length fault, a short entry) leaves the zip
    // stream failed for good; the next open starts from a new one.
    bool failed = false;
    std::map<wxString, boost::shared_ptr<wxZipEntry>> index;

    // Reads the file into `held` when it is small enough and reads whole;
    // otherwise leaves the stream at its start, to be read from.
    bool hold(wxFileInputStream& file) {
        const wxFileOffset length = file.GetLength();
        if (length <= 0 || length > cHeldSize) return true;
        std::vector<char> bytes(static_cast<std::size_t>(length));
        if (file.ReadAll(bytes.data(), bytes.size()) && file.LastRead() == bytes.size()) {
            held = std::move(bytes);
            return true;
        }
        return file.SeekI(0) == 0;
    }

    bool fresh() {
        std::unique_ptr<wxInputStream> input;
        if (held.empty()) {
            auto file = std::make_unique<wxFileInputStream>(path);
            if (!file->IsOk() || !hold(*file)) return false;
            if (held.empty()) input = std::move(file);
        }
        if (!input) input = std::make_unique<wxMemoryInputStream>(held.data(), held.size());
        stream = std::make_unique<wxZipInputStream>(input.release(), wxConvLocal);
        failed = false;
        return true;
    }
};

resource_t::resource_t(const boost::filesystem::path& file) : _impl(std::make_unique<impl_t>())
{
    // The toolkit's own file-name conversion, so every name that exists opens.
    _open(wxFileName(wxString(file.string().c_str(), *wxConvFileName)));
}

resource_t::resource_t(const wxFileName& file) : _impl(std::make_unique<impl_t>()) { _open(file); }

resource_t::~resource_t() = default;

void resource_t::_open(const wxFileName& file)
{
    // Failures are answered through size() and null results; the toolkit's
    // own reports would pop up as message boxes in the windowed program.
    wxLogNull quiet;
    _impl->path = file.GetFullPath();
    if (!_impl->fresh()) return;
    _read();
}

void resource_t::_read()
{
    while (wxZipEntry* raw = _impl->stream->GetNextEntry()) {
        boost::shared_ptr<wxZipEntry> entry(raw);
        if (entry->IsDir()) continue;
        _impl->index.emplace(entry->GetName(wxPATH_NATIVE), entry);  // the first keeps a name
    }
}

std::size_t resource_t::size() const { return _impl->index.size(); }

boost::shared_ptr<wxZipEntry> resource_t::find(const wxString& name) const
{
    const auto it = _impl->index.find(name);
    return it == _impl->index.end() ? boost::shared_ptr<wxZipEntry>() : it->second;
}

bool resource_t::open(const boost::shared_ptr<wxZipEntry>& entry)
{
    if (!entry || !_impl->stream) return false;
    wxLogNull quiet;
    if (_impl->failed && !_impl->fresh()) return false;
    if (_impl->stream->OpenEntry(*entry)) return true;
    _impl->failed = true;
    return false;
}

bool resource_t::open(const wxString& name) { return open(find(name)); }

boost::shared_ptr<rawbuffer_t> resource_t::read(const boost::shared_ptr<wxZipEntry>& entry)
{
    if (!entry) return {};
    const wxFileOffset size = entry->GetSize();
    if (size < 0 || static_cast<unsigned long long>(size) > max_entry_size) return {};
    if (!open(entry)) return {};

    wxLogNull quiet;
    auto buffer = boost::make_shared<rawbuffer_t>(static_cast<std::size_t>(size));
    std::size_t got = 0;
    while (got < buffer->size()) {
        const std::size_t n = _impl->stream->Read(buffer->writable() + got, buffer->size() - got).LastRead();
        if (n == 0) break;
        got += n;
    }
    // A cut-short entry is no picture: never hand out zero-padded bytes.
    // Reading on to the entry's end lets the stream check the length and the
    // CRC; a stored entry cut short would otherwise run on into the directory.
    char beyond = 0;
    if (got != buffer->size() || _impl->stream->Read(&beyond, 1).LastRead() != 0 ||
        _impl->stream->GetLastError() != wxSTREAM_EOF) {
        _impl->failed = true;
        return {};
    }
    return buffer;
}

boost::shared_ptr<rawbuffer_t> resource_t::read(const wxString& name) { return read(find(name)); }

}  // namespace zip
