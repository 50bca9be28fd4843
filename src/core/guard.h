#pragma once
// The silent abort and the one guard every event handler runs through.
//
// Qt does not let exceptions cross its event loop, so a handler that can fail is wrapped:
//
//   connect(button, &QPushButton::clicked, this, [this] { quira::guarded([&] { B_SairClick(); }); });
//
// Inside, `Abort()` ends the handler silently (a message was shown before); any other
// exception goes to the installed exception handler (the error window once DBSync has run,
// a plain message box before).
#include <exception>
#include <functional>
#include <stdexcept>

namespace quira {

// The silent abort: a cancellation the guard drops without any window.
class EAbort : public std::exception {
public:
    const char* what() const noexcept override { return "Operation aborted"; }
};

[[noreturn]] void Abort();

using ExceptionHandler = std::function<void(std::exception_ptr)>;

// Replaces the handler that receives every failure but EAbort; an empty handler restores
// the default (a plain critical message box with the exception's text).
void setExceptionHandler(ExceptionHandler handler);

// Hands a failure to the installed handler (EAbort is dropped). Never throws. While a
// statement is under way (db/statement_in_flight.h) the failure waits until it ends.
void handleException(std::exception_ptr failure);

// Failures handed over while neither a handler nor a QApplication exists (the library is
// loading inside a host without Qt) wait until the library has created its application;
// this shows them then, in order, through the installed handler or the plain box.
void flushPendingFailures();

// Runs fn; never lets an exception escape.
void guarded(const std::function<void()>& fn);

// Text of an exception for a person: what() of std::exception, else a generic text.
const char* exceptionText(std::exception_ptr failure);

}  // namespace quira
