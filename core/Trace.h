#pragma once

#include <string>
#include <vector>

namespace snv {

// One recorder's samples of a selection.
struct TTrace {
    std::string hydrophoneId;
    std::vector<float> samples;
    bool visible = true;
};

} // namespace snv
