#pragma once

#include "core/FormatSettings.h"
#include "core/Medium.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace snv {

// Nominal centre frequencies (Hz) of the medium's band table, lowest first.
// Water: bands -19 (12.5 Hz) to 23 (200 kHz); air: bands -22 (6.3 Hz) to 13 (20 kHz).
extern const std::array<double, 43> waterNominalFreqs;
extern const std::array<double, 36> airNominalFreqs;

// Third-octave band numbering: band n (relative to 1 kHz, band 0) has its
// exact centre at 1000*10^(n/10) Hz.  Spectra are arrays over a 0-based index
// whose index 0 is band firstBandRelInd.
struct TThirdOctaveBands {
    std::int32_t firstBandRelInd = 0;
    std::int32_t lastBandRelInd = 0;
    TMedium medium = TMedium::Water;

    void init(TMedium newMedium);
    // Lowest band whose lower edge lies at or above minimumFreq.
    void minFreqBand(double minimumFreq);
    // Highest band whose upper edge lies at or below maximumFreq, limited to the
    // medium's table.
    void maxFreqBand(double maximumFreq);

    double nominalFreq(int ind) const;
    std::string nominalFreqLabel(int ind,
                                 const TFormatSettings& format = TFormatSettings{}) const;
    double centreFreq(int ind) const;
    double upperEdge(int ind) const;
    double lowerEdge(int ind) const;

    int bandsLength() const { return lastBandRelInd - firstBandRelInd + 1; }
    int minBandInd() const { return 0; }
    int maxBandInd() const { return lastBandRelInd - firstBandRelInd; }
    int thousHzInd() const { return -firstBandRelInd; }
    void setMaxBandInd(int ind) { lastBandRelInd = ind + firstBandRelInd; }

    // The medium's nominal table.
    std::span<const double> nominalTable() const;
    // Band number of the table's first entry (-19 water, -22 air).
    int tableFirstBand() const;
};

} // namespace snv
