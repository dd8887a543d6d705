/*
 * Looks characters up in sorted code page tables, hands out shared code page instances, and keeps
 * the current code page, a choice per thread with a process-wide default behind it. Conversions on
 * a system object go through _current(), which on a thread's first use adopts the default (UTF-8
 * unless set_default() chose otherwise) and then forwards to the selected page. gMutex guards the
 * default and is not recursive, so detection has to finish before it is taken. Neither the default
 * nor a selection made here is the forwarding object itself, since resolve() replaces it.
 */
#include "velmora/codepage.h"

#include <algorithm>

#include "velmora/codepages.h"
#include "velmora/toss.h"
#include "velmora/unicode.h"

namespace velmora {

boost::optional<wchar_t> codepage_t::_find(const table_t& table, wchar_t key)
{
    // Table keys are 16 bits wide. Without this test the cast would turn 0x10041 into 0x0041 and
    // find a wrong entry.
    if (key < 0 || key > 0xFFFE)
        return boost::none;
    const pair_t probe(static_cast<std::uint16_t>(key), 0);
    const auto it = std::lower_bound(table.begin(), table.end(), probe);
    if (it != table.end() && it->key == probe.key)
        return static_cast<wchar_t>(it->value);
    return boost::none;
}

// Swaps the halves of each pair and sorts, because _find() does a binary search. Entries already
// in target stay, and two source pairs with the same value give two entries with the same key.
void codepage_t::_invert(const table_t& source, table_t& target)
{
    target.reserve(target.size() + source.size());
    for (const pair_t& p : source)
        target.emplace_back(p.value, p.key);
    std::sort(target.begin(), target.end());
}

namespace codepage {

boost::optional<wchar_t> _sbcs_codepage_t::to_unicode(std::string::const_iterator& pos,
                                                      std::string::const_iterator end) const
{
    if (pos == end)
        return boost::none;
    // Goes through unsigned char, because a plain char holding 0xE9 may be negative and would
    // count as out of range.
    const wchar_t byte = static_cast<unsigned char>(*pos);
    // Moves on even if the byte turns out to have no character, so a caller can tell that case
    // from the end of input, where pos stays put.
    ++pos;
    return to_unicode(byte);
}

bool _sbcs_codepage_t::from_unicode(wchar_t c, std::string& out) const
{
    const boost::optional<wchar_t> byte = from_unicode(c);
    if (!byte)
        return false;
    out.push_back(static_cast<char>(*byte & 0xFF));
    return true;
}

codepage_t* utf32::ptr() const
{
    static utf32 instance;
    return &instance;
}

codepage_t* utf8::ptr() const
{
    static utf8 instance;
    return &instance;
}

codepage_t* utf16::ptr() const
{
    static utf16 instance;
    return &instance;
}

codepage_t* us_ascii::ptr() const { return _safeinit<us_ascii>(); }

codepage_t* iso8859_1::ptr() const { return _safeinit<iso8859_1>(); }

// ---------------------------------------------------------------------------
// The current code page.

namespace {

// The process default; guarded by gMutex.
std::mutex gMutex;
codepage_t* gDefault = nullptr;
// Tells a default not chosen yet (false, so reset() takes UTF-8) from one set to an unknown number
// (true with gDefault null, so reset() fails).
bool gDefaultDetectionDone = false;

// The calling thread's selection. The code page is not owned (shared
// instances live until exit); the mark is plain thread storage, gone with
// the thread.
thread_local codepage_t* tDetected = nullptr;
thread_local bool tDetectionDone = false;

typedef codepage_t* (*instance_fn)();

// Wraps a class in a plain function that fits number_row_t, so listing a class in the table
// creates no instance of it.
template <class T>
codepage_t* instance_of()
{
    return T().ptr();
}

struct number_row_t {
    unsigned int number;
    instance_fn instance;
};

// Microsoft code page identifiers of the pages the library offers. 874
// (Thai) and 38598 (Hebrew, logical order) are further numbers of the classes
// that report 28601 and 28598.
const number_row_t cNumbers[] = {
    {874, &instance_of<iso8859_11>},
    {932, &instance_of<windows31j>},
    {1200, &instance_of<utf16>},
    {1250, &instance_of<windows1250>},
    {1251, &instance_of<windows1251>},
    {1252, &instance_of<windows1252>},
    {1253, &instance_of<windows1253>},
    {1254, &instance_of<windows1254>},
    {1255, &instance_of<windows1255>},
    {1256, &instance_of<windows1256>},
    {1257, &instance_of<windows1257>},
    {1258, &instance_of<windows1258>},
    {12000, &instance_of<utf32>},
    {20127, &instance_of<us_ascii>},
    {20866, &instance_of<koi8r>},
    {21866, &instance_of<koi8u>},
    {28591, &instance_of<iso8859_1>},
    {28592, &instance_of<iso8859_2>},
    {28593, &instance_of<iso8859_3>},
    {28594, &instance_of<iso8859_4>},
    {28595, &instance_of<iso8859_5>},
    {28596, &instance_of<iso8859_6>},
    {28597, &instance_of<iso8859_7>},
    {28598, &instance_of<iso8859_8>},
    {28599, &instance_of<iso8859_9>},
    {28600, &instance_of<iso8859_10>},
    {28601, &instance_of<iso8859_11>},
    {28603, &instance_of<iso8859_13>},
    {28604, &instance_of<iso8859_14>},
    {28605, &instance_of<iso8859_15>},
    {28606, &instance_of<iso8859_16>},
    {38598, &instance_of<iso8859_8>},
    {65001, &instance_of<utf8>},
};

// The code page a forwarding object stands for: the current code page itself
// resolves to the calling thread's code page, so that forwarding never
// reaches the forwarding object again.
codepage_t* resolve(const codepage_t& cp)
{
    codepage_t* p = cp.ptr();
    if (p == system().ptr()) {
        system::_detect();
        p = tDetected;
    }
    return p;
}

}  // namespace

bool system::valid() const
{
    _detect();
    return is_detected();
}

boost::optional<wchar_t> system::to_unicode(std::string::const_iterator& pos,
                                            std::string::const_iterator end) const
{
    return _current()->to_unicode(pos, end);
}

bool system::from_unicode(wchar_t c, std::string& out) const { return _current()->from_unicode(c, out); }

bool system::is_utf8() const { return _current()->is_utf8(); }

bool system::is_utf16() const { return _current()->is_utf16(); }

bool system::is_utf32() const { return _current()->is_utf32(); }

std::uint32_t system::codepage_number() const { return _current()->codepage_number(); }

// Returns the shared forwarding object, not the selected page; resolve() compares against it to
// recognise the current code page.
codepage_t* system::ptr() const { return _safeinit<system>(); }

codepage_t* system::id(unsigned int n)
{
    for (const number_row_t& row : cNumbers)
        if (row.number == n)
            return row.instance();
    return nullptr;
}

// An unknown number returns false, yet it also clears the thread's selection and marks detection
// as done. Later conversions then report an error instead of adopting the default, until a set()
// or reset() succeeds.
bool system::set(unsigned int n)
{
    std::lock_guard<std::mutex> lock(gMutex);
    set_detected(id(n));
    detectionDone(true);
    return is_detected();
}

bool system::set(const codepage_t& cp)
{
    // Resolved before locking: the current code page's own check may have to
    // choose the process default, which takes the lock itself.
    if (!cp.valid())
        return false;
    codepage_t* target = resolve(cp);
    if (!target)
        return false;
    std::lock_guard<std::mutex> lock(gMutex);
    detectionDone(true);
    set_detected(target);
    return true;
}

// Leaves threads that already have a selection as they are until they call reset(). An unknown
// number leaves no default at all, and UTF-8 does not step in.
bool system::set_default(unsigned int n)
{
    std::lock_guard<std::mutex> lock(gMutex);
    gDefault = id(n);
    gDefaultDetectionDone = true;
    return gDefault != nullptr;
}

bool system::set_default(const codepage_t& cp)
{
    if (!cp.valid())
        return false;
    codepage_t* target = resolve(cp);
    if (!target)
        return false;
    std::lock_guard<std::mutex> lock(gMutex);
    gDefaultDetectionDone = true;
    gDefault = target;
    return true;
}

// Copies the default under the lock and lets go before set(), which locks the same mutex. With no
// default it returns without touching the thread's state, so a thread not yet detected tries again
// on its next use.
bool system::reset()
{
    codepage_t* def;
    {
        std::lock_guard<std::mutex> lock(gMutex);
        if (!gDefaultDetectionDone) {
            gDefault = utf8().ptr();
            gDefaultDetectionDone = true;
        }
        def = gDefault;
    }
    if (!def)
        return false;
    return set(*def);
}

bool system::is_detected() { return tDetected != nullptr; }

bool system::detectionDone() { return tDetectionDone; }

void system::detectionDone(bool done) { tDetectionDone = done; }

void system::set_detected(codepage_t* cp) { tDetected = cp; }

void system::_detect()
{
    if (!detectionDone())
        reset();
}

void system::_check() const
{
    _detect();
    if (!is_detected())
        toss<unicode::conversion_error>(
            unicode::conversion_error(0, "no known system-default conversion class"));
}

// Runs detection before reading tDetected, which is still null when a thread has not used the
// current code page.
codepage_t* system::_current()
{
    system()._check();
    return tDetected;
}

}  // namespace codepage

}  // namespace velmora
