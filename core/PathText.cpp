#include "core/PathText.h"

namespace snv {

std::string joinPath(std::string_view folder, std::string_view name)
{
    std::string path(folder);
    if (path.empty())
        return std::string(name);
    if (path.back() != '/')
        path += '/';
    path += name;
    return path;
}

} // namespace snv
