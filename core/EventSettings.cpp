#include "core/EventSettings.h"

#include "core/TextCase.h"

namespace snv {

std::string eventTypeName(TEventType type)
{
    return type == TEventType::LpkThreshold ? "LpkThreshold" : "LeqThreshold";
}

std::optional<TEventType> eventTypeFromName(std::string_view name)
{
    if (equalsIgnoreCase(name, "LeqThreshold"))
        return TEventType::LeqThreshold;
    if (equalsIgnoreCase(name, "LpkThreshold"))
        return TEventType::LpkThreshold;
    return std::nullopt;
}

std::string triggerSlopeName(TTriggerSlope slope)
{
    return slope == TTriggerSlope::Falling ? "Falling" : "Rising";
}

std::optional<TTriggerSlope> triggerSlopeFromName(std::string_view name)
{
    if (equalsIgnoreCase(name, "Rising"))
        return TTriggerSlope::Rising;
    if (equalsIgnoreCase(name, "Falling"))
        return TTriggerSlope::Falling;
    return std::nullopt;
}

} // namespace snv
