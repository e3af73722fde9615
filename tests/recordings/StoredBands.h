#pragma once

// The band levels of a level file as a reader sees them and as its file
// stores them.

#include "core/Helper.h"
#include "core/MyCompression.h"
#include "recordings/LevFile.h"
#include "recordings/StoredLevels.h"

#include <string>
#include <vector>

namespace snv::test {

// The band rows in memory, each level as the double it is.
inline std::vector<std::vector<double>> bandRows(const TLevFile& file)
{
    std::vector<std::vector<double>> rows(file.bandRowCount());
    for (std::size_t b = 0; b < rows.size(); ++b) {
        const TBandRow row = file.bandRow(b);
        for (std::size_t k = 0; k < row.size(); ++k)
            rows[b].push_back(row[k]);
    }
    return rows;
}

// The band levels the file would store if it were written again: for a
// file kept compact, decoded from the text its file holds (and corrected,
// for a version-1 file); else its rows in memory.  Throws as the writer.
inline std::vector<std::vector<double>> storedBandLevels(const TLevFile& file)
{
    if (!file.bandsCompact())
        return file.spectrum;
    TStoredBandCopier copier(file.storedLevels());
    std::vector<std::vector<double>> rows(file.bandRowCount());
    for (std::size_t b = 0; b < rows.size(); ++b) {
        const std::string name = "f" + THelper::floatToStrPnt(file.bands.nominalFreq(static_cast<int>(b)));
        rows[b] = TMyCompression::decompressTDoubleDynArrayFromBase64(copier.bandText(b, name));
    }
    return rows;
}

} // namespace snv::test
