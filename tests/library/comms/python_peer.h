// One python3 run answers a whole batch: each request goes to the script as
// one line of hexadecimal UTF-8 bytes, and the script prints one answer line
// per request. The script gets the decoded requests as `requests` (a list of
// str, surrogates passed through) and must fill `answers`.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testsupport.h"

namespace commstest {

inline std::vector<std::string> python_answers(const std::string& body, const std::vector<std::string>& requests)
{
    std::string input;
    for (const auto& r : requests)
        input += testsupport::hex(r) + "\n";
    const std::string script =
        "import sys\n"
        "requests = [bytes.fromhex(l).decode('utf-8', 'surrogatepass') for l in sys.stdin.read().split('\\n')[:-1]]\n"
        "answers = []\n" +
        body +
        "\n"
        "sys.stdout.write(''.join(a + '\\n' for a in answers))\n";
    const auto r = testsupport::run_python(script, {}, input, std::chrono::seconds(90));
    EXPECT_EQ(r.exit_code, 0) << r.err;
    std::vector<std::string> lines;
    std::istringstream in(r.out);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    EXPECT_EQ(lines.size(), requests.size());
    lines.resize(requests.size());
    return lines;
}

}  // namespace commstest
