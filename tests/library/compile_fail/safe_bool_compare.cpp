// Built at configure time once per case: without a case macro it must
// compile; with any one of them it must not.
#include <vector>

#include "velmora/iter.h"
#include "velmora/safe_bool.h"

struct flag_t : velmora::safe_bool<flag_t> {
    bool on = true;
    bool safe_bool() const { return on; }
};

int main()
{
    flag_t a;
    flag_t b;
    std::vector<int> v{1};
    auto i = velmora::makeiter(v);
    auto j = velmora::makeiter(v);
    int result = (a && !b) ? 0 : 1;
    if (i)
        ++result;
#if defined(CASE_EQUAL)
    result += a == b;
#elif defined(CASE_NOT_EQUAL)
    result += a != b;
#elif defined(CASE_LESS)
    result += a < b;
#elif defined(CASE_TO_INT)
    int n = a;
    result += n;
#elif defined(CASE_ADD)
    result += a + 1;
#elif defined(CASE_ITER_EQUAL)
    result += i == j;
#endif
    (void)j;
    return result;
}
