#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace snv {

// Which level series event detection tests.
enum class TEventType { LeqThreshold = 0, LpkThreshold = 1 };
enum class TTriggerSlope { Rising = 0, Falling = 1 };

struct TEventSettings {
    bool enabled = false;
    double threshold = 120;                        // dB
    TEventType eventType = TEventType::LeqThreshold;
    TTriggerSlope triggerSlope = TTriggerSlope::Rising;
    double slopeThreshold = 5;                     // dB beyond the threshold

    bool operator==(const TEventSettings&) const = default;
};

// Names as stored in files ("LeqThreshold", "Rising", ...).  Reading ignores
// letter case and gives nullopt for any other text.
std::string eventTypeName(TEventType type);
std::optional<TEventType> eventTypeFromName(std::string_view name);
std::string triggerSlopeName(TTriggerSlope slope);
std::optional<TTriggerSlope> triggerSlopeFromName(std::string_view name);

} // namespace snv
