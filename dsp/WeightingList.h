#pragma once

#include "core/Medium.h"
#include "dsp/Weighting.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace snv {

class IMessageBox;
class TEventLog;

// The weightings of one medium that the project frame offers, sorted by
// category and label.  Each weighting keeps its address for the list's life.
class TWeightingList {
public:
    std::size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    TWeighting& operator[](std::size_t i) { return *items_[i]; }
    const TWeighting& operator[](std::size_t i) const { return *items_[i]; }
    const std::vector<std::unique_ptr<TWeighting>>& items() const { return items_; }
    TWeighting& add(std::unique_ptr<TWeighting> weighting);

    // Appends the built-in weightings of the medium (water 7, air 3), then sorts.
    void loadDefault(TMedium medium);
    // Appends the weightings of the medium held by the *.snvw files directly
    // in the folder, in file-name order, then sorts.  A file that cannot be
    // read, holds no JSON object or no weighting label is reported in
    // messages ("Error reading <path>.\r\nThe file may be corrupt.") and
    // skipped; a file of another medium, or naming none, is skipped quietly.
    // A missing folder is logged to log and adds nothing.  Never throws for
    // bad files.
    void loadFromFolder(TMedium medium, const std::string& weightingsFolder, TEventLog& log, IMessageBox& messages);
    // By category + weightingLabel, compared by character codes; weightings of
    // equal keys keep their order.
    void sortWeightingList();

private:
    std::vector<std::unique_ptr<TWeighting>> items_;
};

} // namespace snv
