#include "ui/kit/SonivelApplication.h"

#include "core/EventLog.h"
#include "core/EventLogStackTrace.h"
#include "core/MessageBox.h"
#include "ui/kit/FailureReports.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace snv {

namespace {

// std::terminate calls a plain function and Qt hands escaped exceptions to
// the application object, neither with a way to name the program's log and
// message boxes: this pointer is the one piece of the program kept outside
// its objects.  Set only by TUnhandledErrorLog, which the program's entry
// owns beside the log.
std::atomic<const TUnhandledErrorLog*> unhandledErrorLog{nullptr};

[[noreturn]] void onTerminate() noexcept
{
    static std::atomic<bool> entered{false};
    if (entered.exchange(true))
        std::abort();
    std::exception_ptr error = std::current_exception();
    if (!error)
        error = std::make_exception_ptr(std::runtime_error("terminate called without an active exception"));
    std::string message;
    std::string trace;
    try {
        if (const TUnhandledErrorLog* handler = unhandledErrorLog.load()) {
            message = handler->log().logUnhandledException(error);
            handler->log().flushLogFiles();
        } else {
            message = unhandledExceptionMessage(error);
        }
        trace = currentStackTrace(1);
    } catch (...) {
        message = "Unknown exception";
    }
    std::fprintf(stderr, "ERROR: %s\nSTACK TRACE: %s\n", message.c_str(), trace.c_str());
    std::fflush(stderr);
    std::abort();
}

} // namespace

TUnhandledErrorLog::TUnhandledErrorLog(TEventLog& log, IMessageBox& messages)
    : log_(log), messages_(messages), previous_(unhandledErrorLog.exchange(this))
{
    std::set_terminate(&onTerminate);
}

TUnhandledErrorLog::~TUnhandledErrorLog() { unhandledErrorLog.store(previous_); }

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
        if (const TUnhandledErrorLog* handler = unhandledErrorLog.load()) {
            TFailureReports failures(handler->messages());
            handler->log().onApplicationException(error, failures);
        } else {
            std::fprintf(stderr, "Sonivel: %s\n", unhandledExceptionMessage(error).c_str());
        }
    } catch (...) {
        // Showing the error failed as well; the log holds what it could.
        std::fputs("Sonivel: an error could not be reported\n", stderr);
    }
}

} // namespace snv
