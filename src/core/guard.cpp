/*
 * Catches what event handlers throw and routes each failure to a window, a queue or nowhere.
 * guarded catches, and handleException decides: aborts are dropped, other failures are queued
 * while there is neither handler nor application, and postponed while a statement runs. Queued
 * failures stay put until flushPendingFailures is called, which sends them through the same
 * decision again.
 */
#include "core/guard.h"

#include <QApplication>
#include <QMessageBox>
#include <QString>
#include <vector>

#include "db/statement_in_flight.h"

namespace quira {
namespace {

ExceptionHandler& installedHandler()
{
    static ExceptionHandler handler;
    return handler;
}

std::vector<std::exception_ptr>& pendingFailures()
{
    static std::vector<std::exception_ptr> pending;
    return pending;
}

void showPlainBox(std::exception_ptr failure)
{
    if (!qApp)
        return;
    QMessageBox::critical(nullptr, QApplication::applicationName(), QString::fromUtf8(exceptionText(failure)));
}

}  // namespace

void Abort() { throw EAbort(); }

void setExceptionHandler(ExceptionHandler handler) { installedHandler() = std::move(handler); }

const char* exceptionText(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        // The text belongs to the exception object, so the caller must hold its exception_ptr
        // while using it.
        return e.what();
    } catch (...) {
        return "Unknown failure";
    }
}

void handleException(std::exception_ptr failure)
{
    try {
        // An exception_ptr does not reveal its type, so it is rethrown to tell an abort from a
        // failure.
        std::rethrow_exception(failure);
    } catch (const EAbort&) {
        return;
    } catch (...) {
    }
    if (!installedHandler() && !qApp) {
        pendingFailures().push_back(failure);
        return;
    }
    if (db::statementInFlight()) {
        // The error window runs SQL of its own (the translation, the inconsistency's
        // branch); it opens once the connection is free.
        db::afterStatements([failure] { handleException(failure); });
        return;
    }
    try {
        if (installedHandler())
            installedHandler()(failure);
        else
            showPlainBox(failure);
    } catch (...) {
        // The handler itself failed: the last resort must not throw into Qt.
        try {
            // This shows the handler's own failure, not the one it was given.
            showPlainBox(std::current_exception());
        } catch (...) {
        }
    }
}

void flushPendingFailures()
{
    std::vector<std::exception_ptr> pending;
    // Swapped out first, because handleException may append to the queue again, which would
    // invalidate a loop over it.
    pending.swap(pendingFailures());
    for (const std::exception_ptr& failure : pending)
        handleException(failure);
}

void guarded(const std::function<void()>& fn)
{
    try {
        fn();
    } catch (...) {
        handleException(std::current_exception());
    }
}

}  // namespace quira
