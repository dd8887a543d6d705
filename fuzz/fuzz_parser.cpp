// The parser library: the input's first part is a small program that builds
// a grammar (sets, literals, sequences, alternatives, repetitions of any
// bounds, look-ahead, captures, set differences and two named rules that may
// refer to themselves and each other); the rest is the text it parses. A
// parse ends in time (no iteration without progress beyond a repetition's
// minimum, recursion bounded), leaves the position inside the text, and puts
// it back when it fails.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "velmora/parser.h"
#include "velmora/parser_core.h"
#include "velmora/parser_cset.h"
#include "velmora/parser_sset.h"

namespace p = velmora::parser;

namespace {

class program_t {
public:
    program_t(const std::uint8_t* data, std::size_t size) : _data(data), _size(size) {}

    bool more() const { return _pos < _size; }
    std::uint8_t byte() { return _pos < _size ? _data[_pos++] : 0; }
    std::size_t pos() const { return _pos; }

private:
    const std::uint8_t* _data;
    std::size_t _size;
    std::size_t _pos = 0;
};

// A repetition's least count stays small: iterations that consume nothing
// still run up to it. Its most may be anything.
int least(program_t& prog) { return prog.byte() % 8; }
int most(program_t& prog)
{
    static const int bounds[] = {0, 1, 2, 3, 5, 10, 100, 10000000, p::cRepInfinite - 1, p::cRepInfinite};
    const std::uint8_t b = prog.byte();
    return b < 10 ? bounds[b] : b % 16;
}

std::string literal(program_t& prog)
{
    std::string s;
    for (int n = prog.byte() % 4; n > 0; --n)
        s.push_back(static_cast<char>(prog.byte()));
    return s;
}

// Some grammars take exponential time by design: backtracking through
// recursive alternatives, or nested repetitions of least counts above 1 over
// a rule that consumes nothing. Every use of a named rule and every iteration
// count against a budget, and a parse that spends it is left (a callback's
// exception ends the parse) and not judged.
struct budget_spent_t {};
long sBudget = 0;

p::handle counted(const p::handle& ref)
{
    return p::emit("").fn([](p::found_t&) {
        if (--sBudget < 0)
            throw budget_spent_t();
    }) >> ref;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The program ends at the first 0xFF byte; the text follows it.
    std::size_t split = 0;
    while (split < size && data[split] != 0xFF)
        ++split;
    if (split > 64)
        return 0;
    const std::string text(reinterpret_cast<const char*>(data) + std::min(split + 1, size),
                           size - std::min(split + 1, size));

    p::named_rules g;
    // Definitions that refer to their own table keep it alive until cleared.
    struct clear_t {
        p::named_rules& g;
        ~clear_t() { g.clear(); }
    } clear{g};
    std::vector<p::handle> stack;
    program_t prog(data, split);
    auto pop = [&stack]() {
        p::handle h = stack.back();
        stack.pop_back();
        return h;
    };
    try {
        while (prog.more()) {
            const std::uint8_t op = prog.byte();
            const bool one = !stack.empty(), two = stack.size() >= 2;
            switch (op % 24) {
                case 0: {
                    const int lo = prog.byte(), hi = prog.byte();
                    stack.push_back(p::cset(p::range(lo, hi)));
                    break;
                }
                case 1: stack.push_back(p::cset(static_cast<char>(prog.byte()))); break;
                case 2: stack.push_back(p::str(literal(prog))); break;
                case 3: {
                    const std::string a = literal(prog), b = literal(prog), c = literal(prog);
                    stack.push_back((op & 0x20) ? p::sset_norm(a.c_str(), b.c_str(), c.c_str())
                                                : p::sset(a.c_str(), b.c_str(), c.c_str()));
                    break;
                }
                case 4: if (two) { p::handle b = pop(), a = pop(); stack.push_back(a >> b); } break;
                case 5: if (two) { p::handle b = pop(), a = pop(); stack.push_back(a | b); } break;
                case 6: if (one) { const int lo = least(prog), hi = most(prog); stack.push_back(p::rep(lo, hi, counted(pop()))); } break;
                case 7: if (one) stack.push_back(-counted(pop())); break;
                case 8: if (one) stack.push_back(+counted(pop())); break;
                case 9: if (one) stack.push_back(*counted(pop())); break;
                case 10: if (one) stack.push_back(p::peek(pop())); break;
                case 11: if (one) stack.push_back(p::omit(pop())); break;
                case 12: if (one) stack.push_back(p::no_case(pop())); break;
                case 13: if (one) stack.push_back(pop().capture(std::string(1, char('a' + op % 3)))); break;
                case 14: stack.push_back(counted(g["r"])); break;
                case 15: stack.push_back(counted(g["s"])); break;
                case 16: if (one) g["r"] = pop(); break;
                case 17: if (one) g["s"] = pop(); break;
                case 18: stack.push_back(p::emit(literal(prog))); break;
                case 19: {
                    static const p::handle fixed[] = {p::make_boi(), p::make_bol(), p::make_eoi(), p::make_eol(),
                                                      p::make_any(), p::never_match(), p::core_rules::make_LWSP(),
                                                      p::core_rules::make_HEXDIG()};
                    stack.push_back(fixed[prog.byte() % 8]);
                    break;
                }
                case 20: if (two) { p::handle b = pop(), a = pop(); stack.push_back(a - b); } break;
                case 21: if (one) stack.push_back(pop() - static_cast<char>(prog.byte())); break;
                case 22: if (one) stack.push_back(pop() >> static_cast<char>(prog.byte())); break;
                default: if (one) { const int n = least(prog); stack.push_back(p::rep(n, counted(pop()))); } break;
            }
        }
    } catch (const std::logic_error&) {
        return 0;  // a set difference of something that is not a set
    }
    if (stack.empty())
        return 0;

    p::handle top = stack.back();
    for (const p::handle& h : {top, top >> p::make_eoi()}) {
        p::source_t src(text);
        p::results_t results;
        sBudget = 20000;
        try {
            const auto value = h.parse(src, results);
            FUZZ_CHECK(src.begin == text.begin() && src.end == text.end());
            FUZZ_CHECK(src.current >= src.begin && src.current <= src.end);
            if (!value)
                FUZZ_CHECK(src.current == src.begin);
        } catch (const budget_spent_t&) {
            continue;
        } catch (const std::logic_error&) {
            // a named rule used before it was defined; the source is left as it was then
            FUZZ_CHECK(src.current >= src.begin && src.current <= src.end);
        }
        (void)h.debug();
    }
    return 0;
}
