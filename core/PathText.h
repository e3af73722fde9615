#pragma once

#include <string>
#include <string_view>

namespace snv {

// folder and name joined by one '/'; an empty folder gives name.
std::string joinPath(std::string_view folder, std::string_view name);

} // namespace snv
