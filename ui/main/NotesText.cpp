#include "ui/main/NotesText.h"

#include "core/AppVersion.h"

namespace snv {

const std::vector<std::string>& notesLines()
{
    static const std::vector<std::string> lines = {
        "Percentile levels:",
        "",
        "Overall percentile levels are calculated with the procedure outlined in ISO 1996-2 2017 (Section 9.3.2.4).",
        "Note that where the measurement sample duration is > 1 secs the percentile levels are not in accordance "
        "with the standard.",
        "The frequency band precentile levels represent the percentile level within each band.",
        "",
        "Third-Octave Band filters:",
        "",
        "Third-Octave Band filter frequency reponses were tested in accordance with IEC standard 61260 (2014).",
        "Third-Octave Band filters are rated as class 1 for sampling frequencies 144kHz, 288kHz, and 576kHz.",
        "Third-Octave Band filters are rated as class 2 or better for sampling frequencies 48kHz, 72kHz, and 96kHz.",
        "",
        "Weightings:",
        "",
        "Preset marine mammal auditory weightings and exposure functions and parameters are as defined in",
        "NOAA Technical Memorandum NMFS-OPR-59, April 2018.",
    };
    return lines;
}

std::string notesText(int sections)
{
    // A section ends where the empty line before the next heading starts.
    const std::vector<std::string>& lines = notesLines();
    std::size_t end = lines.size();
    int seen = 0;
    for (std::size_t i = 0; i + 2 < lines.size(); ++i) {
        if (lines[i].empty() && !lines[i + 1].empty() && lines[i + 2].empty()) {
            if (++seen == sections) {
                end = i;
                break;
            }
        }
    }
    std::string text;
    for (std::size_t i = 0; i < end; ++i) {
        if (i > 0)
            text += "\r\n";
        text += lines[i];
    }
    return text;
}

std::string aboutText()
{
    return "Sonivel " + appVersionString() +
           "\r\n\r\n"
           "Sonivel turns long sound recordings, above all underwater hydrophone recordings, into level files "
           "and shows their levels, percentiles, band spectra, spectrograms and sound exposure over any time "
           "range.\r\n\r\n"
           "Tarnwick Varezured";
}

} // namespace snv
