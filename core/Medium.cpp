#include "core/Medium.h"

#include "core/TextCase.h"

namespace snv {

std::string mediumName(TMedium medium)
{
    return medium == TMedium::Water ? "Water" : "Air";
}

std::optional<TMedium> mediumFromName(std::string_view name)
{
    if (equalsIgnoreCase(name, "Water"))
        return TMedium::Water;
    if (equalsIgnoreCase(name, "Air"))
        return TMedium::Air;
    return std::nullopt;
}

} // namespace snv
