// Code pages: conversion between a byte string in one character encoding and
// Unicode code points, one character at a time, and the current code page
// (`velmora::codepage::system`), which forwards to the calling thread's
// selection or else to the process default (UTF-8 unless chosen otherwise).
//
// Thread safety: code page objects never change after construction; any number
// of threads may convert through one at once. Shared instances and lazily built
// tables are created once, safely under concurrent first use, and live until
// process exit. The process default is guarded by one mutex; a thread's
// selection is its own and never changes another thread's.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <boost/optional.hpp>

namespace velmora {

class codepage_t {
public:
    // One entry of a conversion table; tables are sorted by key alone.
    struct pair_t {
        std::uint16_t key;
        std::uint16_t value;
        pair_t(std::uint16_t k, std::uint16_t v) : key(k), value(v) {}
        bool operator<(const pair_t& other) const { return key < other.key; }
    };
    typedef std::vector<pair_t> table_t;

    explicit codepage_t(const std::string& name) : mName(name) {}
    virtual ~codepage_t() = default;

    // Whether the code page can convert now (false only for a current code
    // page without a selection).
    virtual bool valid() const { return true; }

    // Decodes the character starting at `pos` and advances past it. Empty at
    // the end, for bytes without a character, or for a cut-off character; after
    // an empty result `pos` is undefined and callers resume one byte after the
    // character's first byte.
    virtual boost::optional<wchar_t> to_unicode(std::string::const_iterator& pos,
                                                std::string::const_iterator end) const = 0;

    // Appends the bytes of `c`; false (nothing appended) when the code page has none.
    virtual bool from_unicode(wchar_t c, std::string& out) const = 0;

    virtual bool is_utf8() const { return false; }
    virtual bool is_utf16() const { return false; }
    virtual bool is_utf32() const { return false; }

    // The shared instance of this object's class (owned by the library).
    virtual codepage_t* ptr() const = 0;

    // Microsoft's code page identifier.
    virtual std::uint32_t codepage_number() const = 0;

    // Informational only.
    const std::string& name() const { return mName; }

    // The value stored under `key` in a table sorted by key; empty when absent
    // or when the key lies outside 0 to 0xFFFE.
    static boost::optional<wchar_t> _find(const table_t& table, wchar_t key);

    // Appends every pair of `source` with key and value exchanged, then sorts
    // all of `target` by key.
    static void _invert(const table_t& source, table_t& target);

private:
    std::string mName;
};

namespace codepage {

// Base of the code pages in which one byte is one character. Derived classes
// implement the two per-character operations and should add
//   using _sbcs_codepage_t::to_unicode; using _sbcs_codepage_t::from_unicode;
// so that the byte-string forms stay visible through the derived type.
class _sbcs_codepage_t : public codepage_t {
public:
    explicit _sbcs_codepage_t(const std::string& name) : codepage_t(name) {}

    boost::optional<wchar_t> to_unicode(std::string::const_iterator& pos,
                                        std::string::const_iterator end) const override;
    bool from_unicode(wchar_t c, std::string& out) const override;

    // One byte value (0 to 255) to its code point.
    virtual boost::optional<wchar_t> to_unicode(wchar_t byte) const = 0;
    // One code point to its byte value.
    virtual boost::optional<wchar_t> from_unicode(wchar_t c) const = 0;
};

// The shared instance of code page class T: created on first call, under T's
// mutex, and destroyed at process exit. Later calls take no lock.
template <class T>
class _safeinit_data {
public:
    _safeinit_data() : mPtr(_data()) {}
    T* get() const { return mPtr; }

    static T* _data() {
        std::lock_guard<std::mutex> lock(m);
        static T instance;
        return &instance;
    }

    static inline std::mutex m;

private:
    T* mPtr;
};

template <class T>
codepage_t* _safeinit() {
    static const _safeinit_data<T> holder;
    return holder.get();
}

// Base of a code page class T whose two tables are built on first need, once
// per process. T implements `_init3()`, which replaces `sToUnicode` and
// `sFromUnicode` by complete tables; conversions call `_init()` (or test
// `mInitialized` first) before searching them. A build that throws leaves the
// tables unbuilt and the next conversion builds again.
template <class T, class Base>
class _lcodepage_t : public Base {
public:
    explicit _lcodepage_t(const std::string& name) : Base(name) {}

    virtual void _init3() const = 0;

    // Builds the tables unless built; a thread that arrives during a build
    // waits for it. (A mutex rather than std::call_once: a once-flag whose
    // callable throws is not reliably reset on every platform.)
    void _init() const {
        if (mInitialized.load(std::memory_order_acquire))
            return;
        std::lock_guard<std::mutex> lock(mInitMutex);
        if (!mInitialized.load(std::memory_order_relaxed))
            _init2();
    }

    void _init2() const {
        _init3();
        mInitialized.store(true, std::memory_order_release);
    }

protected:
    static inline std::unique_ptr<codepage_t::table_t> sToUnicode;
    static inline std::unique_ptr<codepage_t::table_t> sFromUnicode;
    static inline std::mutex mInitMutex;
    // For derived classes that fill statics of their own through
    // std::call_once; such builds must not throw.
    static inline std::once_flag mOnceFlag;
    static inline std::atomic<bool> mInitialized{false};
};

// UTF-32 pseudo code page: a marker that users test (is_utf32) before converting
// with the UTF codecs. Its byte operations pass each byte value through.
class utf32 : public _sbcs_codepage_t {
public:
    utf32() : _sbcs_codepage_t("UTF-32") {}
    explicit utf32(const std::string& name) : _sbcs_codepage_t(name) {}

    using _sbcs_codepage_t::from_unicode;
    using _sbcs_codepage_t::to_unicode;
    boost::optional<wchar_t> to_unicode(wchar_t v) const override { return x(v); }
    boost::optional<wchar_t> from_unicode(wchar_t v) const override { return x(v); }

    bool is_utf32() const override { return true; }
    codepage_t* ptr() const override;
    std::uint32_t codepage_number() const override { return 12000; }

private:
    static boost::optional<wchar_t> x(wchar_t v) {
        if (v >= 0 && v <= 0x10FFFF) return v;
        return boost::none;
    }
};

class utf8 : public utf32 {
public:
    utf8() : utf32("UTF-8") {}
    bool is_utf32() const override { return false; }
    bool is_utf8() const override { return true; }
    codepage_t* ptr() const override;
    std::uint32_t codepage_number() const override { return 65001; }
};

class utf16 : public utf32 {
public:
    utf16() : utf32("UTF-16") {}
    bool is_utf32() const override { return false; }
    bool is_utf16() const override { return true; }
    codepage_t* ptr() const override;
    std::uint32_t codepage_number() const override { return 1200; }
};

class us_ascii : public _sbcs_codepage_t {
public:
    us_ascii() : _sbcs_codepage_t("US-ASCII") {}

    using _sbcs_codepage_t::from_unicode;
    using _sbcs_codepage_t::to_unicode;
    boost::optional<wchar_t> to_unicode(wchar_t v) const override { return x(v); }
    boost::optional<wchar_t> from_unicode(wchar_t v) const override { return x(v); }

    codepage_t* ptr() const override;
    std::uint32_t codepage_number() const override { return 20127; }

private:
    static boost::optional<wchar_t> x(wchar_t v) {
        if (v >= 0 && v <= 0x7F) return v;
        return boost::none;
    }
};

class iso8859_1 : public _sbcs_codepage_t {
public:
    iso8859_1() : _sbcs_codepage_t("ISO-8859-1") {}

    using _sbcs_codepage_t::from_unicode;
    using _sbcs_codepage_t::to_unicode;
    boost::optional<wchar_t> to_unicode(wchar_t v) const override { return x(v); }
    boost::optional<wchar_t> from_unicode(wchar_t v) const override { return x(v); }

    codepage_t* ptr() const override;
    std::uint32_t codepage_number() const override { return 28591; }

private:
    static boost::optional<wchar_t> x(wchar_t v) {
        if (v >= 0 && v <= 0xFF) return v;
        return boost::none;
    }
};

// The current code page: forwards every conversion and query to the calling
// thread's selected code page. A thread's first use copies the process default
// of that moment (UTF-8 unless set_default chose another). Conversions through
// it throw unicode::conversion_error "no known system-default conversion class"
// when the thread has no code page; valid() answers false instead.
class system : public codepage_t {
public:
    system() : codepage_t("ignored name string") {}

    bool valid() const override;
    boost::optional<wchar_t> to_unicode(std::string::const_iterator& pos,
                                        std::string::const_iterator end) const override;
    bool from_unicode(wchar_t c, std::string& out) const override;
    bool is_utf8() const override;
    bool is_utf16() const override;
    bool is_utf32() const override;
    // The shared forwarding object, not the selected code page.
    codepage_t* ptr() const override;
    std::uint32_t codepage_number() const override;

    // The shared instance of the code page with number n, or null. Selects nothing.
    static codepage_t* id(unsigned int n);

    // The calling thread's selection.
    static bool set(unsigned int n);
    static bool set(const codepage_t& cp);
    // The process default, copied by threads that have not selected yet.
    static bool set_default(unsigned int n);
    static bool set_default(const codepage_t& cp);
    // The calling thread goes back to the process default (UTF-8 when none was chosen).
    static bool reset();

    static bool is_detected();
    static bool detectionDone();
    static void detectionDone(bool done);
    static void set_detected(codepage_t* cp);
    static void _detect();
    void _check() const;

private:
    static codepage_t* _current();
};

}  // namespace codepage
}  // namespace velmora
