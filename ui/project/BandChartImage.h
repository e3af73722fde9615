#pragma once

#include <string>

namespace snv {

// What the export of the band chart as an image needs of the chart shown.
class IBandChartImage {
public:
    virtual ~IBandChartImage() = default;
    // The text of the statistic chosen for the chart.
    virtual std::string chosenParameterName() const = 0;
    // Saves the chart, with the title's lines above it, to an image file of
    // the type its extension names; the chart is shown without the title
    // again afterwards.  Throws EFileError when the file cannot be written.
    virtual void saveImage(const std::string& fileName, const std::string& title) = 0;
};

} // namespace snv
