#pragma once

#include <string>
#include <vector>

namespace snv {

// The notes on the program's percentile levels, band filters and weightings,
// line by line; empty strings are empty lines.
const std::vector<std::string>& notesLines();
// The first sections of the notes (1: percentile levels, 2: and the band
// filters, 3: all), lines joined by CRLF.
std::string notesText(int sections = 3);

// The text of the About box.
std::string aboutText();

} // namespace snv
