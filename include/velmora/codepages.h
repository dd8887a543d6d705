// The table-driven code pages: Windows-31J (code page 932) and the single-byte
// pages ISO-8859-2 to ISO-8859-16 (but 12), Windows-1250 to Windows-1258,
// KOI8-R and KOI8-U. Each converts by its published mapping table; the tables
// are built from constant data inside the library on the first conversion
// that needs them. Reach a page's shared instance through ptr() or
// codepage::system::id with its number.
//
// Thread safety: as every code page (velmora/codepage.h): objects never change,
// any number of threads may convert at once, and each page builds its tables
// once, safely under concurrent first use.
#pragma once

#include <cstdint>
#include <string>

#include <boost/optional.hpp>

#include "velmora/codepage.h"

namespace velmora::codepage {

// Microsoft code page 932: ASCII and halfwidth katakana in one byte, everything
// else in a lead and a trail byte. The user-defined area (leads 0xF0 to 0xF9)
// and the single bytes 0x80, 0xA0 and 0xFD to 0xFF have no characters.
class windows31j : public _lcodepage_t<windows31j, codepage_t> {
public:
    windows31j();

    boost::optional<wchar_t> to_unicode(std::string::const_iterator& pos,
                                        std::string::const_iterator end) const override;
    bool from_unicode(wchar_t c, std::string& out) const override;
    codepage_t* ptr() const override;
    std::uint32_t codepage_number() const override;

    // Expands the compact stream into both tables; throws std::runtime_error
    // when the stream fails one of its checkpoints.
    void _init3() const override;
};

// ---------------------------------------------------------------------------
// Single-byte pages in two table-driven families. The family base converts the
// bytes on which the whole family agrees with ISO-8859-1 by rule and looks
// every other byte and code point up in the tables of the class the call runs
// on; every member class keeps tables of its own.

// ISO-8859 family: bytes 0x00 to 0xA0 are their own code points.
class iso8859_2 : public _lcodepage_t<iso8859_2, _sbcs_codepage_t> {
public:
    iso8859_2();
    explicit iso8859_2(const std::string& name);

    using _sbcs_codepage_t::from_unicode;
    using _sbcs_codepage_t::to_unicode;
    boost::optional<wchar_t> to_unicode(wchar_t b) const override;
    boost::optional<wchar_t> from_unicode(wchar_t c) const override;
    codepage_t* ptr() const override;
    std::uint32_t codepage_number() const override;

protected:
    struct _tables_t {
        const codepage_t::table_t* forward;
        const codepage_t::table_t* reverse;
    };
    void _init3() const override;
    // The tables of this object's class, built on first need.
    virtual _tables_t _tables() const;
};

class iso8859_3 : public iso8859_2 {
public:
    iso8859_3();
    codepage_t* ptr() const override;
    std::uint32_t codepage_number() const override;

protected:
    void _init3() const override;
    _tables_t _tables() const override;
};

class iso8859_4 : public iso8859_2 {
public:
    iso8859_4();
    codepage_t* ptr() const override;
    std::uint32_t codepage_number() const override;

protected:
    void _init3() const override;
    _tables_t _tables() const override;
};

class iso8859_5 : public iso8859_2 {
public:
    iso8859_5();
    codepage_t* ptr() const override;
    std::uint32_t codepage_number() const override;

protected:
    void _init3() const override;
    _tables_t _tables() const override;
};

class iso8859_6 : public iso8859_2 {
public:
    iso8859_6();
    codepage_t* ptr() const override;
    std::uint32_t codepage_number() const override;

protected:
    void _init3() const override;
    _tables_t _tables() const override;
};

class iso8859_7 : public iso8859_2 {
public:
    iso8859_7();
    codepage_t* ptr() const override;
    std::uint32_t codepage_number() const override;

protected:
    void _init3() const override;
    _tables_t _tables() const override;
};

class iso8859_8 : public iso8859_2 {
public:
    iso8859_8();
    codepage_t* ptr() const override;
    std::uint32_t codepage_number() const override;

protected:
    void _init3() const override;
    _tables_t _tables() const override;
};

class iso8859_10 : public iso8859_2 {
public:
    iso8859_10();
    codepage_t* ptr() const override;
    std::uint32_t codepage_number() const override;

protected:
    void _init3() const override;
    _tables_t _tables() const override;
};

// ISO/IEC 8859-11, named "TIS-620"; unlike TIS-620 proper it has 0xA0.
class iso8859_11 : public iso8859_2 {
public:
    iso8859_11();
    codepage_t* ptr() const override;
    std::uint32_t codepage_number() const override;

protected:
    void _init3() const override;
    _tables_t _tables() const override;
};

class iso8859_13 : public iso8859_2 {
public:
    iso8859_13();
    codepage_t* ptr() const override;
    std::uint32_t codepage_number() const override;

protected:
    void _init3() const override;
    _tables_t _tables() const override;
};

class iso8859_14 : public iso8859_2 {
public:
    iso8859_14();
    codepage_t* ptr() const override;
    std::uint32_t codepage_number() const override;

protected:
    void _init3() const override;
    _tables_t _tables() const override;
};

class iso8859_15 : public iso8859_2 {
public:
    iso8859_15();
    codepage_t* ptr() const override;
    std::uint32_t codepage_number() const override;

protected:
    void _init3() const override;
    _tables_t _tables() const override;
};

class iso8859_16 : public iso8859_2 {
public:
    iso8859_16();
    codepage_t* ptr() const override;
    std::uint32_t codepage_number() const override;

protected:
    void _init3() const override;
    _tables_t _tables() const override;
};

// ISO-8859-9 differs from ISO-8859-1 in six bytes only and needs no table.
class iso8859_9 : public _sbcs_codepage_t {
public:
    iso8859_9();

    using _sbcs_codepage_t::from_unicode;
    using _sbcs_codepage_t::to_unicode;
    boost::optional<wchar_t> to_unicode(wchar_t b) const override;
    boost::optional<wchar_t> from_unicode(wchar_t c) const override;
    codepage_t* ptr() const override;
    std::uint32_t codepage_number() const override;
};

// Windows and KOI8 family: bytes 0x00 to 0x7F are their own code points.
class windows1250 : public _lcodepage_t<windows1250, _sbcs_codepage_t> {
public:
    windows1250();
    explicit windows1250(const std::string& name);

    using _sbcs_codepage_t::from_unicode;
    using _sbcs_codepage_t::to_unicode;
    boost::optional<wchar_t> to_unicode(wchar_t b) const override;
    boost::optional<wchar_t> from_unicode(wchar_t c) const override;
    codepage_t* ptr() const override;
    std::uint32_t codepage_number() const override;

protected:
    struct _tables_t {
        const codepage_t::table_t* forward;
        const codepage_t::table_t* reverse;
    };
    void _init3() const override;
    // The tables of this object's class, built on first need.
    virtual _tables_t _tables() const;
};

class windows1251 : public windows1250 {
public:
    windows1251();
    codepage_t* ptr() const override;
    std::uint32_t codepage_number() const override;

protected:
    void _init3() const override;
    _tables_t _tables() const override;
};

class windows1253 : public windows1250 {
public:
    windows1253();
    codepage_t* ptr() const override;
    std::uint32_t codepage_number() const override;

protected:
    void _init3() const override;
    _tables_t _tables() const override;
};

class windows1254 : public windows1250 {
public:
    windows1254();
    codepage_t* ptr() const override;
    std::uint32_t codepage_number() const override;

protected:
    void _init3() const override;
    _tables_t _tables() const override;
};

class windows1255 : public windows1250 {
public:
    windows1255();
    codepage_t* ptr() const override;
    std::uint32_t codepage_number() const override;

protected:
    void _init3() const override;
    _tables_t _tables() const override;
};

class windows1256 : public windows1250 {
public:
    windows1256();
    codepage_t* ptr() const override;
    std::uint32_t codepage_number() const override;

protected:
    void _init3() const override;
    _tables_t _tables() const override;
};

class windows1257 : public windows1250 {
public:
    windows1257();
    codepage_t* ptr() const override;
    std::uint32_t codepage_number() const override;

protected:
    void _init3() const override;
    _tables_t _tables() const override;
};

class windows1258 : public windows1250 {
public:
    windows1258();
    codepage_t* ptr() const override;
    std::uint32_t codepage_number() const override;

protected:
    void _init3() const override;
    _tables_t _tables() const override;
};

class koi8r : public windows1250 {
public:
    koi8r();
    codepage_t* ptr() const override;
    std::uint32_t codepage_number() const override;

protected:
    void _init3() const override;
    _tables_t _tables() const override;
};

class koi8u : public windows1250 {
public:
    koi8u();
    codepage_t* ptr() const override;
    std::uint32_t codepage_number() const override;

protected:
    void _init3() const override;
    _tables_t _tables() const override;
};

// Windows-1252 differs from ISO-8859-1 only in bytes 0x80 to 0x9F.
class windows1252 : public _lcodepage_t<windows1252, _sbcs_codepage_t> {
public:
    windows1252();

    using _sbcs_codepage_t::from_unicode;
    using _sbcs_codepage_t::to_unicode;
    boost::optional<wchar_t> to_unicode(wchar_t b) const override;
    boost::optional<wchar_t> from_unicode(wchar_t c) const override;
    codepage_t* ptr() const override;
    std::uint32_t codepage_number() const override;

protected:
    void _init3() const override;
};

}  // namespace velmora::codepage
