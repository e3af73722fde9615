#include "core/EventLog.h"

#include "core/EventLogStackTrace.h"
#include "core/MessageBox.h"

#include <new>
#include <stdexcept>
#include <string>
#include <vector>

namespace snv {

namespace {

constexpr const char* unknownExceptionText = "Unknown exception";
// What the user is told of memory that could not be had, instead of the
// library's bare names for it.
constexpr const char* outOfMemoryText =
    "There was not enough memory for this step, and it was stopped; what was there before stays. "
    "Select a shorter time, or open fewer level files.";

// Deeper chains than this are cut; the messages that matter come first.
constexpr std::size_t maxNestingDepth = 64;

// The messages of an exception and of the exceptions nested in it
// (std::throw_with_nested), outermost first.
std::vector<std::string> exceptionMessages(std::exception_ptr error)
{
    std::vector<std::string> messages;
    while (error && messages.size() < maxNestingDepth) {
        try {
            std::rethrow_exception(error);
        } catch (const std::bad_alloc&) {
            messages.emplace_back(outOfMemoryText);
            error = nullptr;
        } catch (const std::length_error&) {
            messages.emplace_back(outOfMemoryText);
            error = nullptr;
        } catch (const std::exception& e) {
            messages.emplace_back(e.what());
            const auto* nested = dynamic_cast<const std::nested_exception*>(&e);
            error = nested ? nested->nested_ptr() : nullptr;
        } catch (const std::nested_exception& e) {
            messages.emplace_back(unknownExceptionText);
            error = e.nested_ptr();
        } catch (...) {
            messages.emplace_back(unknownExceptionText);
            error = nullptr;
        }
    }
    if (messages.empty()) {
        messages.emplace_back(unknownExceptionText);
    }
    return messages;
}

} // namespace

std::string unhandledExceptionMessage(std::exception_ptr error) { return exceptionMessages(error).front(); }

std::string TEventLog::logUnhandledException(std::exception_ptr error)
{
    TLogScope scope(*this, "onApplicationException");
    const std::vector<std::string> messages = exceptionMessages(error);
    writeToFiles(TLogLevel::exception, scope.name(), messages.front());
    if (messages.size() > 1) {
        writeToFiles(TLogLevel::exception, scope.name(), messages[1]);
    }
    if (messages.size() > 2) {
        writeToFiles(TLogLevel::exception, scope.name(), messages.back());
    }
    flushLogFiles();
    log("ERROR: " + messages.front(), &scope);
    log("STACK TRACE: " + currentStackTrace(1), &scope);
    return messages.front();
}

void TEventLog::onApplicationException(std::exception_ptr error, IMessageBox& messages)
{
    messages.showMessage(logUnhandledException(error));
}

void TEventLog::logRTLExceptionStack(std::exception_ptr error) noexcept
{
    try {
        TLogScope scope(*this, "logRTLExceptionStack");
        logException(&scope, "Main exception handler");
        if (!error) {
            return;
        }
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            logException(&scope, demangledTypeName(typeid(e)));
            logException(&scope, e.what());
        } catch (...) {
        }
    } catch (...) {
    }
}

} // namespace snv
