/*
 * Assembles the input the level windows are opened on: the project's period levels over the
 * selection, held in a shared read-only map, with every recorder and the period length. It also
 * finds a recorder's levels or list entry by id.
 */
#include "ui/analysis/AnalysisInput.h"

#include <algorithm>

namespace snv {

const TPeriodLevels* TPeriodLevelsInput::periodsOf(const std::string& id) const
{
    // An input with no map finds nothing instead of dereferencing null.
    if (!levels)
        return nullptr;
    const auto found = levels->find(id);
    return found == levels->end() ? nullptr : &found->second;
}

const TAnalysisRecorder* TPeriodLevelsInput::recorder(const std::string& id) const
{
    // Searches the list in project order, so the first recorder with a matching id is returned.
    const auto found = std::ranges::find(recorders, id, &TAnalysisRecorder::id);
    return found == recorders.end() ? nullptr : &*found;
}

std::vector<TAnalysisRecorder> analysisRecorders(const THydrophones& phones)
{
    std::vector<TAnalysisRecorder> recorders;
    recorders.reserve(phones.count());
    for (std::size_t i = 0; i < phones.count(); ++i)
        recorders.push_back({phones[i].id(), phones[i].bands});
    return recorders;
}

TPeriodLevelsInput periodLevelsInput(const THydrophones& phones, const TAnalysisInput& common,
                                     const TWeighting& weighting)
{
    auto levels = std::make_shared<const TPeriodLevelsMap>(phones.periodLevelsWithTimeRange(common.timeRange));
    TPeriodLevelsInput input;
    // Assigning through the base reference copies only the common fields; the fields below set the
    // rest.
    static_cast<TAnalysisInput&>(input) = common;
    input.weighting = weighting;
    input.levels = std::move(levels);
    input.recorders = analysisRecorders(phones);
    input.dt = phones.dt();
    return input;
}

} // namespace snv
