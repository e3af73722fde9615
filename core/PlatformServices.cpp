#include "core/MessageBox.h"

#include <atomic>
#include <cstdio>

namespace snv {

void TStderrMessageBox::showMessage(const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); }

bool TStderrMessageBox::askYesNo(const std::string& text)
{
    std::fprintf(stderr, "%s [answered No]\n", text.c_str());
    return false;
}

namespace {

std::atomic<IMessageBox*> installedMessageBox{nullptr};

} // namespace

void installMessageBox(IMessageBox* box) { installedMessageBox.store(box); }

IMessageBox& messageBox()
{
    static TStderrMessageBox fallback;
    IMessageBox* box = installedMessageBox.load();
    return box ? *box : fallback;
}

} // namespace snv
