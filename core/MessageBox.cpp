#include "core/MessageBox.h"

#include <cstdio>

namespace snv {

void TStderrMessageBox::showMessage(const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); }

bool TStderrMessageBox::askYesNo(const std::string& text)
{
    std::fprintf(stderr, "%s [answered No]\n", text.c_str());
    return false;
}

} // namespace snv
