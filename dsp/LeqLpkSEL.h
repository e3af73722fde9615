#pragma once

#include <cstdint>
#include <vector>

namespace snv {

class TWeighting;

// The levels, exposure and third-octave band spectrum of one period or of a
// whole selection.  Levels in dB, durations in seconds, NaN when missing.
struct TLeqLpkSEL {
    double Leq = 0; // unweighted
    double Lpk = 0;
    double SEL = 0;
    double Ldn = 0;
    double duration = 0;
    double LeqWeighted = 0;
    double LeqLinMax = 0; // largest unweighted period level of the selection
    double LeqLinMin = 0;
    std::vector<double> spect;    // band Leq levels, band 0 first
    std::vector<double> spectSEL; // band exposure levels
    // Band k of spect is band k + firstBandRelInd counted from 1 kHz.
    std::int32_t firstBandRelInd = 0;

    // numAverages records with every number 0 and spect holding numBands
    // zeros (a negative count is taken as 0).
    static std::vector<TLeqLpkSEL> createArray(int numAverages, int numBands);

    // Levels to NaN, spectra emptied; duration and firstBandRelInd kept.
    void init();
    // Exact centre frequency of band ind of spect: 1000 * 10^((ind + firstBandRelInd) / 10) Hz.
    double centreFreqs(int ind) const;
    // Energy sum of the band levels under the weighting; NaN when no band
    // contributes.
    double sumSpect(const TWeighting& weighting) const;
    // The same sum as an exposure over duration: sumSpect + 10 log10(duration).
    double sumSpectSEL(const TWeighting& weighting) const;
};

} // namespace snv
