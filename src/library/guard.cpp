/*
 * Keeps exceptions from escaping into callers that cannot take them, such as Qt's event loop.
 * guarded() catches what its function throws and passes it to handleException(), which drops
 * EAbort silently and gives the rest to the installed handler, or to a message box when none is
 * set.
 */
#include "guard.h"

#include <QApplication>
#include <QMessageBox>
#include <QString>

namespace quira {
namespace {

ExceptionHandler& installedHandler()
{
    static ExceptionHandler handler;
    return handler;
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
        // The text belongs to the exception object, so the pointer is good only while an
        // exception_ptr still holds that object.
        return e.what();
    } catch (...) {
        return "Unknown failure";
    }
}

void handleException(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const EAbort&) {
        return;
    } catch (...) {
    }
    try {
        if (installedHandler())
            installedHandler()(failure);
        else
            showPlainBox(failure);
    } catch (...) {
        // The handler itself failed: the last resort must not throw into Qt.
        try {
            showPlainBox(std::current_exception());
        } catch (...) {
        }
    }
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
