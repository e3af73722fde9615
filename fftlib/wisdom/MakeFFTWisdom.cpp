// Makes the FFTW wisdom the FFT library carries (fftlib/FFTWisdom.inc).  For
// every transform length of the level computation's rate table, FFTW's
// planner times its algorithms on the problem the library plans (real to
// complex, out of place, aligned arrays, the library's problem flags) and
// keeps the fastest; the wisdom is written to standard output as the C++
// fragment the library includes.  The choices hold for the processor kind
// it runs on and the FFTW release it is linked with: run it through
// scripts/make-fft-wisdom.sh on that machine, alone on an idle core.
#include "core/FFTParameter.h"
#include "fftlib/PlannerFlags.h"

#include <fftw3.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// A plan over arrays from FFTW's allocator, as the library makes its own.
bool plan(std::int32_t n, unsigned flags)
{
    const auto size = static_cast<std::size_t>(n);
    double* in = fftw_alloc_real(size);
    fftw_complex* out = fftw_alloc_complex(size / 2 + 1);
    const fftw_plan p = in && out ? fftw_plan_dft_r2c_1d(n, in, out, flags) : nullptr;
    if (p)
        fftw_destroy_plan(p);
    fftw_free(in);
    fftw_free(out);
    return p != nullptr;
}

std::string processorName()
{
    std::ifstream cpuinfo("/proc/cpuinfo");
    for (std::string line; std::getline(cpuinfo, line);)
        if (line.rfind("model name", 0) == 0)
            return line.substr(line.find(':') + 2);
    return "an unnamed processor";
}

} // namespace

int main()
{
    const std::vector<std::int32_t> lengths = snv::TFFTParameter::FFTlengths();
    std::string lengthList;
    for (const std::int32_t n : lengths) {
        if (!plan(n, snv::fftwWisdomMakingFlags)) {
            std::fprintf(stderr, "no plan for length %d\n", static_cast<int>(n));
            return 1;
        }
        lengthList += (lengthList.empty() ? "" : ", ") + std::to_string(n);
    }
    const std::unique_ptr<char, decltype(&std::free)> wisdom(fftw_export_wisdom_to_string(), &std::free);
    if (!wisdom) {
        std::fputs("FFTW exported no wisdom\n", stderr);
        return 1;
    }
    // What the library will do with it: every length planned from the
    // wisdom alone.
    fftw_forget_wisdom();
    if (!fftw_import_wisdom_from_string(wisdom.get())) {
        std::fputs("FFTW does not read back its own wisdom\n", stderr);
        return 1;
    }
    for (const std::int32_t n : lengths)
        if (!plan(n, snv::fftwWisdomPlannerFlags)) {
            std::fprintf(stderr, "the wisdom does not plan length %d\n", static_cast<int>(n));
            return 1;
        }
    std::printf("// FFTW's wisdom for the real-to-complex transforms of lengths %s,\n"
                "// timed with FFTW_PATIENT by fftlib/wisdom/MakeFFTWisdom.cpp\n"
                "// (scripts/make-fft-wisdom.sh) with %s on %s.\n"
                "// Made by that tool; do not edit.\n"
                "#pragma once\n\n"
                "namespace snv {\n\n"
                "inline constexpr char carriedWisdom[] = R\"wisdom(%s)wisdom\";\n\n"
                "} // namespace snv\n",
                lengthList.c_str(), fftw_version, processorName().c_str(), wisdom.get());
    return 0;
}
