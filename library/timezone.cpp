// The local time zone: TZ, then "/etc/timezone" with the program's zone
// database, then a rule made from the C library's current offset.
#include "velmora/timezone.h"

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <locale>
#include <mutex>
#include <sstream>

#include <boost/date_time/local_time/local_time.hpp>
#include <boost/date_time/posix_time/posix_time.hpp>

#include "velmora/folders.h"
#include "velmora/parser.h"
#include "velmora/parser_core.h"
#include "velmora/parser_cset.h"

namespace velmora {
namespace datetime {
namespace detail {

const std::string us_timezone_rules = "M3.2.0,M11.1.0";

namespace {

// A day of the year of at most `last`, from `first`.
parser::handle _day_of_year(int first, int last)
{
    return parser::rep(1, 3, parser::core_rules::make_DIGIT()).fn([first, last](parser::found_t& f) {
        const int day = std::stoi(*f.result);
        if (day < first || day > last) f.result = boost::none;
    });
}

// A POSIX TZ rule: std [offset] [dst [offset] [,start[/time],end[/time]]].
// Names are 2 to 5 letters; an offset is [+-]hh[:mm[:ss]]. The two dates are
// of one kind (Mm.w.d, Jn or n) and every number is bounded: Boost takes the
// kind of both from the first and reads the fields unchecked.
parser::handle _posix_rule()
{
    using namespace parser;
    static const handle rule = [] {
        const handle alpha = core_rules::make_ALPHA();
        const handle digit = core_rules::make_DIGIT();
        const handle name = rep(2, 5, alpha);
        const handle num = rep(1, 2, digit);
        const handle offset = -cset("+-") >> num >> -(cset(':') >> num >> -(cset(':') >> num));
        const handle standard = name.capture("std") >> (-offset).capture("stdoff");
        const handle daylight = name.capture("dst") >> (-offset).capture("dstoff");
        const handle time = cset('/') >> -cset("+-") >> rep(1, 3, digit) >> -(cset(':') >> num >> -(cset(':') >> num));
        const handle month = (cset('1') >> cset("012")) | cset(range('1', '9'));
        const handle weekly = cset('M') >> month >> '.' >> cset(range('1', '5')) >> '.' >> cset(range('0', '6'));
        const handle julian = cset('J') >> _day_of_year(1, 365);
        const handle zero_based = _day_of_year(0, 365);
        auto both = [&](const handle& date) { return date >> -time >> ',' >> date >> -time; };
        const handle rules = (cset(',') >> (both(weekly) | both(julian) | both(zero_based))).capture("rules");
        return standard >> -(daylight >> -rules) >> make_eoi();
    }();
    return rule;
}

// A POSIX offset in seconds west of UTC.
long _posix_seconds(const std::string& text)
{
    long sign = 1;
    std::size_t i = 0;
    if (text[0] == '+' || text[0] == '-') {
        sign = text[0] == '-' ? -1 : 1;
        i = 1;
    }
    long parts[3] = {0, 0, 0};
    for (int p = 0; i < text.size(); ++i) {
        if (text[i] == ':')
            ++p;
        else
            parts[p] = parts[p] * 10 + (text[i] - '0');
    }
    return sign * (parts[0] * 3600 + parts[1] * 60 + parts[2]);
}

std::string _two(long n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// Seconds east in Boost's form: sign, hours, then :mm[:ss] when not zero.
std::string _boost_offset(long seconds)
{
    std::string s = seconds < 0 ? "-" : "+";
    const long a = seconds < 0 ? -seconds : seconds;
    s += std::to_string(a / 3600);
    if (a % 3600) {
        s += ":" + _two(a / 60 % 60);
        if (a % 60) s += ":" + _two(a % 60);
    }
    return s;
}

}  // namespace

std::optional<std::string> _posix_to_boost(const std::string& tz)
{
    parser::results_t found;
    parser::source_t src(tz);
    if (!_posix_rule().parse(src, found)) return std::nullopt;

    std::string text = found["std"];
    const std::string& stdoff = found["stdoff"];
    const long standard = stdoff.empty() ? 0 : _posix_seconds(stdoff);
    if (!stdoff.empty()) text += _boost_offset(-standard);
    const std::string& dst = found["dst"];
    if (dst.empty()) return text;
    text += dst;
    // Boost reads the daylight offset as the shift from standard time.
    if (const std::string& dstoff = found["dstoff"]; !dstoff.empty())
        text += _boost_offset(standard - _posix_seconds(dstoff));
    const std::string& rules = found["rules"];
    text += rules.empty() ? "," + us_timezone_rules : rules;
    return text;
}

timezone_ptr _from_region(const std::string& region, const std::string& zonespec)
{
    try {
        boost::local_time::tz_database db;
        db.load_from_file(zonespec);
        return db.time_zone_from_region(region);
    } catch (const std::exception&) {
        return timezone_ptr();
    }
}

timezone_ptr _from_tz(const std::optional<std::string>& tz, const std::string& zonespec)
{
    if (!tz || tz->empty()) return timezone_ptr();
    // Like the C library, a zone file of that name comes first (TZ=Japan,
    // TZ=:Europe/Paris), then the text as a rule.
    const std::string region = (*tz)[0] == ':' ? tz->substr(1) : *tz;
    if (timezone_ptr zone = _from_region(region, zonespec)) return zone;
    try {
        if (std::optional<std::string> text = _posix_to_boost(*tz))
            return timezone_ptr(new boost::local_time::posix_time_zone(*text));
    } catch (const std::exception&) {
    }
    return timezone_ptr();
}

timezone_ptr _from_system(const std::string& etc_timezone, const std::string& zonespec)
{
    std::ifstream in(etc_timezone);
    std::string region;
    if (!in || !std::getline(in, region) || region.empty()) return timezone_ptr();
    return _from_region(region, zonespec);
}

std::string _fallback_text(long offset_minutes, bool dst_now)
{
    const long a = offset_minutes < 0 ? -offset_minutes : offset_minutes;
    std::string text = std::string("XXX") + (offset_minutes < 0 ? "-" : "+") + std::to_string(a / 60);
    if (a % 60) text += ":" + _two(a % 60);
    if (dst_now) text += "YYY," + us_timezone_rules;
    return text;
}

std::string _fallback_text()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    const bool dst = local.tm_isdst > 0;
    const std::time_t first = std::mktime(&local);
    std::tm utc{};
    ::gmtime_r(&now, &utc);
    // The UTC breakdown read as local standard time: the difference is the
    // standard offset, daylight saving time aside.
    const std::time_t second = std::mktime(&utc);
    return _fallback_text(static_cast<long>((first - second) / 60), dst);
}

timezone_ptr _fallback() { return timezone_ptr(new boost::local_time::posix_time_zone(_fallback_text())); }

std::string _zonespec_path()
{
    try {
        return (os::path::resourcedata() / "date_time_zonespec.csv").string();
    } catch (const std::exception&) {
        return std::string();
    }
}

timezone_sources_t _system_sources()
{
    timezone_sources_t s;
    if (const char* tz = std::getenv("TZ")) s.tz = std::string(tz);
    s.zonespec = _zonespec_path();
    return s;
}

timezone_ptr _find(const timezone_sources_t& sources)
{
    timezone_ptr zone = _from_tz(sources.tz, sources.zonespec);
    if (!zone) zone = _from_system(sources.etc_timezone, sources.zonespec);
    if (!zone) zone = _fallback();
    return zone;
}

std::string _offset_string(const timezone_ptr& zone, const boost::posix_time::ptime& utc)
{
    if (!zone) return "-0000";
    if (zone->to_posix_string().size() == 1) return "+0000";
    std::ostringstream os;
    os.imbue(std::locale(std::locale::classic(), new boost::local_time::local_time_facet("%q")));
    os << boost::local_time::local_date_time(utc, zone);
    return os.str();
}

}  // namespace detail

timezone_ptr local_timezone()
{
    static std::mutex lock;
    static timezone_ptr zone;
    std::lock_guard<std::mutex> guard(lock);
    if (!zone) zone = detail::_find(detail::_system_sources());
    return zone;
}

std::string local_timezone_offset_string()
{
    static std::mutex lock;
    static std::string text;
    std::lock_guard<std::mutex> guard(lock);
    if (text.empty()) text = detail::_offset_string(local_timezone(), boost::posix_time::second_clock::universal_time());
    return text;
}

}  // namespace datetime
}  // namespace velmora
