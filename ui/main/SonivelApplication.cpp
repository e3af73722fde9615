#include "ui/main/SonivelApplication.h"

#include "core/EventLog.h"

#include <cstdio>

namespace snv {

TSonivelApplication::TSonivelApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
}

bool TSonivelApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        reportUnhandledException(std::current_exception());
        return false;
    }
}

void reportUnhandledException(std::exception_ptr error) noexcept
{
    try {
        eventLog().onApplicationException(error);
    } catch (...) {
        // Showing the error failed as well; the log holds what it could.
        std::fputs("Sonivel: an error could not be reported\n", stderr);
    }
}

} // namespace snv
