// The clock, calendar split/merge and the local offset, side by side with
// clock_gettime, C++20 <chrono> calendar types and Boost.Date_Time.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <sys/time.h>
#include <time.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include <boost/date_time/c_local_time_adjustor.hpp>
#include <boost/date_time/gregorian/gregorian_types.hpp>
#include <boost/date_time/posix_time/posix_time_types.hpp>

#include "velmora/datetime.h"

namespace dt = velmora::datetime;
namespace chr = std::chrono;

namespace {

// A named zone with daylight saving, set before any row runs: with TZ unset
// the C library looks at /etc/localtime on every tzset.
const bool cZoneSet = [] {
    ::setenv("TZ", "Europe/Paris", 1);
    ::tzset();
    // The value itself carries nothing. A namespace-scope constant needs an initializer, and
    // running this lambda as that initializer is what sets the zone.
    return true;
}();

// Day numbers spread over 1900..2100, the range the program meets.
const std::vector<long>& dayNumbers() {
    // Built on the first call and shared by reference afterwards. The rows call this ahead of
    // their timed loop, so filling the vector is not measured.
    static const std::vector<long> sDays = [] {
        std::vector<long> v;
        // A fixed start value gives the same days on every run. It must not be zero, because the
        // xor-shift steps below turn zero into zero again.
        std::uint64_t x = 88172645463325252ULL;
        for (int i = 0; i < 4096; ++i) {
            x ^= x << 13;
            x ^= x >> 7;
            x ^= x << 17;
            // The remainder is 0..73048, so the days run from -25567 (1900-01-01) to 47481
            // (2099-12-31). The cast to long keeps the sum signed for the days before 1970.
            v.push_back(-25567 + static_cast<long>(x % 73049));
        }
        return v;
    }();
    return sDays;
}

// A date as plain numbers, so that the merge rows start from the same input and convert it to
// their library's own types inside the loop.
struct ymd_t {
    long y, m, d;
};

const std::vector<ymd_t>& dates() {
    static const std::vector<ymd_t> sDates = [] {
        std::vector<ymd_t> v;
        for (long n : dayNumbers()) {
            // The dates come from the day numbers through velmora's split, so entry i here is the
            // date of entry i there, and the merge rows undo what the split rows do.
            auto p = dt::detail::split(n);
            v.push_back({p.year, p.month, p.day});
        }
        return v;
    }();
    return sDates;
}

// Boost counts days from the Julian day number; 1970-01-01 is 2440588.
constexpr long cBoostEpoch = 2440588;

// ------------------------------------------------------------------- clock

void BM_clock_gettime(benchmark::State& state) {
    for (auto _ : state) {
        struct timespec ts;
        ::clock_gettime(CLOCK_REALTIME, &ts);
        // Marks the result as used. Without it the compiler could drop work whose outcome nobody
        // reads, and the loop would time nothing.
        benchmark::DoNotOptimize(ts);
    }
}
BENCHMARK(BM_clock_gettime);

void BM_gettimeofday(benchmark::State& state) {
    for (auto _ : state) {
        struct timeval tv;
        ::gettimeofday(&tv, nullptr);
        benchmark::DoNotOptimize(tv);
    }
}
BENCHMARK(BM_gettimeofday);

void BM_velmora_now(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(velmora::now());
}
BENCHMARK(BM_velmora_now);

void BM_chrono_system_clock_now(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(chr::system_clock::now());
}
BENCHMARK(BM_chrono_system_clock_now);

void BM_boost_microsec_clock(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(boost::posix_time::microsec_clock::universal_time());
}
BENCHMARK(BM_boost_microsec_clock);

// A log time stamp: the current time as calendar parts.
void BM_velmora_now_parts(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(velmora::now().datetimeparts(0));
}
BENCHMARK(BM_velmora_now_parts);

void BM_chrono_now_parts(benchmark::State& state) {
    for (auto _ : state) {
        // system_clock may tick finer than a microsecond. The cast brings the value to the
        // resolution that the Boost row below works in.
        auto t = chr::time_point_cast<chr::microseconds>(chr::system_clock::now());
        // floor rounds towards the past, so t - day stays within 0 to 24 hours even before 1970.
        // For 90,000 seconds after the epoch the day is 1 and the rest is 3,600 seconds, 01:00:00.
        auto day = chr::floor<chr::days>(t);
        chr::year_month_day ymd(day);
        chr::hh_mm_ss<chr::microseconds> hms(t - day);
        benchmark::DoNotOptimize(ymd);
        benchmark::DoNotOptimize(hms);
    }
}
BENCHMARK(BM_chrono_now_parts);

void BM_boost_now_parts(benchmark::State& state) {
    for (auto _ : state) {
        // Universal time, like the chrono row, so neither row pays for a zone conversion.
        auto t = boost::posix_time::microsec_clock::universal_time();
        auto ymd = t.date().year_month_day();
        auto tod = t.time_of_day();
        benchmark::DoNotOptimize(ymd);
        benchmark::DoNotOptimize(tod);
    }
}
BENCHMARK(BM_boost_now_parts);

// ------------------------------------------------------------ split, merge

void BM_velmora_split(benchmark::State& state) {
    const auto& days = dayNumbers();
    std::size_t i = 0;
    for (auto _ : state) {
        // The mask wraps the index from 4095 back to 0 without a division. It works because
        // dayNumbers() holds 4096 entries, a power of two; the size and the mask have to change
        // together.
        benchmark::DoNotOptimize(dt::detail::split(days[i++ & 4095]));
    }
}
BENCHMARK(BM_velmora_split);

void BM_chrono_year_month_day_from_days(benchmark::State& state) {
    const auto& days = dayNumbers();
    std::size_t i = 0;
    for (auto _ : state) {
        // days and sys_days merely wrap the number; the conversion to year_month_day does the
        // calendar arithmetic that is being timed.
        benchmark::DoNotOptimize(chr::year_month_day(chr::sys_days(chr::days(days[i++ & 4095]))));
    }
}
BENCHMARK(BM_chrono_year_month_day_from_days);

void BM_boost_gregorian_from_day_number(benchmark::State& state) {
    const auto& days = dayNumbers();
    std::size_t i = 0;
    for (auto _ : state) {
        // Boost wants a Julian day number, so the offset is added inside the loop: -25567 becomes
        // 2415021, which is 1900-01-01.
        auto ymd = boost::gregorian::gregorian_calendar::from_day_number(
            static_cast<boost::gregorian::gregorian_calendar::date_int_type>(days[i++ & 4095] + cBoostEpoch));
        benchmark::DoNotOptimize(ymd);
    }
}
BENCHMARK(BM_boost_gregorian_from_day_number);

void BM_velmora_merge(benchmark::State& state) {
    // Fetched before the loop, so that building the table, which itself runs split 4096 times,
    // stays out of the time.
    const auto& v = dates();
    std::size_t i = 0;
    for (auto _ : state) {
        const auto& p = v[i++ & 4095];
        benchmark::DoNotOptimize(dt::detail::merge(p.y, p.m, p.d));
    }
}
BENCHMARK(BM_velmora_merge);

void BM_chrono_days_from_year_month_day(benchmark::State& state) {
    const auto& v = dates();
    std::size_t i = 0;
    for (auto _ : state) {
        const auto& p = v[i++ & 4095];
        // The chrono constructors are explicit and take int for the year and unsigned for month
        // and day, hence the casts from long.
        chr::year_month_day ymd{chr::year(static_cast<int>(p.y)), chr::month(static_cast<unsigned>(p.m)),
                                chr::day(static_cast<unsigned>(p.d))};
        // The conversion to sys_days computes the day number; count() then reads it as days since
        // 1970-01-01, the same scale as dayNumbers().
        benchmark::DoNotOptimize(chr::sys_days(ymd).time_since_epoch().count());
    }
}
BENCHMARK(BM_chrono_days_from_year_month_day);

void BM_boost_gregorian_day_number(benchmark::State& state) {
    const auto& v = dates();
    std::size_t i = 0;
    for (auto _ : state) {
        const auto& p = v[i++ & 4095];
        // Boost's year, month and day types check their ranges on construction, so those checks
        // are part of this row's time.
        auto ymd = boost::gregorian::date::ymd_type(static_cast<unsigned short>(p.y),
                                                    static_cast<unsigned short>(p.m),
                                                    static_cast<unsigned short>(p.d));
        // The result stays a Julian day number; cBoostEpoch is not subtracted here.
        benchmark::DoNotOptimize(boost::gregorian::gregorian_calendar::day_number(ymd));
    }
}
BENCHMARK(BM_boost_gregorian_day_number);

// ------------------------------------------------------------ local offset

void BM_velmora_local_tzoffset(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(dt::local_tzoffset());
}
BENCHMARK(BM_velmora_local_tzoffset);

void BM_localtime_r_gmtoff(benchmark::State& state) {
    for (auto _ : state) {
        ::time_t t = ::time(nullptr);
        // localtime_r need not read TZ itself, so this relies on the tzset made at start-up.
        // tm_gmtoff is in seconds east of UTC: 3600 for Paris in winter, 7200 in summer.
        struct tm local;
        ::localtime_r(&t, &local);
        benchmark::DoNotOptimize(local.tm_gmtoff);
    }
}
BENCHMARK(BM_localtime_r_gmtoff);

void BM_boost_c_local_adjustor(benchmark::State& state) {
    using adjustor = boost::date_time::c_local_adjustor<boost::posix_time::ptime>;
    for (auto _ : state) {
        // Whole seconds are enough, since the same instant is converted and then subtracted from
        // its local form, which leaves just the offset as a duration.
        auto utc = boost::posix_time::second_clock::universal_time();
        benchmark::DoNotOptimize(adjustor::utc_to_local(utc) - utc);
    }
}
BENCHMARK(BM_boost_c_local_adjustor);

}  // namespace
