// Costs that grow with hostile input: the column list of a configuration with N columns
// (GetConfigFieldList, SetConfigFieldList, a column-title export of a title GBK cannot hold)
// and UTF-8 text that GBK cannot hold through fromUtf8. Prints figures, asserts nothing.
//   input_cost_bench [N...]      (column counts; default 40000 80000 100000)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "classlib/Gbk.h"
#include "classlib/Strings.h"
#include "quillmark/Quillmark.h"

namespace fs = std::filesystem;
using namespace quillmark;
using Clock = std::chrono::steady_clock;

namespace {

double Seconds(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

// Writes n columns named F0 to F(n-1) and returns the path. The stream is closed when the function
// returns, so the file is complete before the caller opens it. The caller must remove it; a
// repeated n overwrites the same file.
fs::path WriteColumns(int n)
{
    const fs::path file = fs::temp_directory_path() / ("quillmark-cost-bench-" + std::to_string(n) + ".xml");
    std::ofstream out(file, std::ios::binary);
    out << "<Report Type=\"RvCustom\">\n  <Band Type=\"DataView\">\n";
    for (int i = 0; i < n; ++i)
        out << "    <DataField Field=\"F" << i << "\" Title=\"T" << i
            << "\" Visible=\"1\" Length=\"20\"/>\n";
    out << "  </Band>\n</Report>\n";
    return file;
}

// Runs body once and returns wall-clock seconds. Results come back through the variables the
// lambda captures.
template <class F>
double Time(F body)
{
    const auto start = Clock::now();
    body();
    return Seconds(start, Clock::now());
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<int> counts;
    for (int i = 1; i < argc; ++i)
        counts.push_back(std::atoi(argv[i]));
    // Defaults apply only when no argument was given; an argument that is not a number counts as
    // 0, as atoi returns.
    if (counts.empty())
        counts = {40000, 80000, 100000};

    for (int n : counts) {
        const fs::path file = WriteColumns(n);
        // Null until GetConfigFieldList fills them in, so a failed call can still be printed and
        // deleted. The loop owns both lists and deletes them for each count.
        classlib::TStrings *list = nullptr;
        classlib::TStrings *map = nullptr;
        std::string msg;
        bool ok = false;
        // Timed before the printf, not inside its arguments: their evaluation order is
        // unspecified, so ok and list could be read before the call had set them.
        const double get = Time([&] { ok = report::GetConfigFieldList(file.string(), list, map, msg); });
        std::printf("GetConfigFieldList %7d columns: %8.3f s (%s, %d lines, %d pairs)\n", n, get,
                    ok ? "ok" : "failed", list ? list->Count() : 0, map ? map->Count() : 0);
        // One flag per column, so n = 3 gives "111". This works on the same file, which therefore
        // is removed only after both calls.
        const double set = Time([&] { ok = report::SetConfigFieldList(file.string(), std::string(n, '1'), msg); });
        std::printf("SetConfigFieldList %7d columns: %8.3f s (%s)\n", n, set, ok ? "ok" : "failed");
        delete list;
        delete map;
        fs::remove(file);
    }

    // Four bytes each, so the input is 400000 bytes with no character that GBK can hold.
    const std::string emoji = [] {
        std::string s;
        for (int i = 0; i < 100000; ++i)
            s += "\xF0\x9F\x98\x80";
        return s;
    }();
    const std::string invalid(29168, '\xFF');
    // Overwritten by each conversion and never inspected; only the times are reported.
    std::string out;
    std::printf("fromUtf8 100000 emoji:           %8.3f s\n", Time([&] { out = classlib::fromUtf8(emoji); }));
    std::printf("fromUtf8 29168 bytes of 0xFF:    %8.3f s\n", Time([&] { out = classlib::fromUtf8(invalid); }));
    // Good and bad input alternate, so a converter has to recover after every character instead of
    // meeting one long bad run. The inputs are 116672 bytes of UTF-8 and 87504 bytes of GBK.
    std::string mixedUtf8, mixedGbk;
    for (int i = 0; i < 29168; ++i) {
        mixedUtf8 += "\xE6\x8A\xA5\xFF";   // a Chinese character, a byte that is no UTF-8
        mixedGbk += "\xB1\xA8\xFF";         // the same in GBK, a byte that is no GBK
    }
    std::printf("toUtf8 29168 bytes of 0xFF:      %8.3f s\n", Time([&] { out = classlib::toUtf8(invalid); }));
    std::printf("fromUtf8 29168 x (char, 0xFF):  %8.3f s\n", Time([&] { out = classlib::fromUtf8(mixedUtf8); }));
    std::printf("toUtf8 29168 x (char, 0xFF):    %8.3f s\n", Time([&] { out = classlib::toUtf8(mixedGbk); }));
    // Long ASCII stretches with a short Chinese tail, repeated 100 times: the ordinary case to
    // compare with the bad input above.
    const std::string chinese = classlib::toUtf8(std::string(20000, 'a') + "报表");
    std::string text;
    for (int i = 0; i < 100; ++i)
        text += chinese;
    std::printf("fromUtf8 %zu bytes of text:   %8.3f s\n", text.size(),
                Time([&] { out = classlib::fromUtf8(text); }));
    const std::string badGbk = std::string(200000, '\x81') + "a";
    std::printf("toUtf8 200001 bytes of bad GBK:  %8.3f s\n", Time([&] { out = classlib::toUtf8(badGbk); }));
    return 0;
}
