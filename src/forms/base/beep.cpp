/*
 * Sends each beep to one replaceable handler kept in a function-local static; while that is empty,
 * as at the start, QApplication makes the sound.
 */
#include "forms/base/beep.h"

#include <QApplication>

namespace quira {
namespace {

std::function<void()>& installedBeep()
{
    static std::function<void()> handler;
    return handler;
}

}  // namespace

void beep()
{
    if (installedBeep())
        installedBeep()();
    else
        QApplication::beep();
}

std::function<void()> setBeepHandler(std::function<void()> handler)
{
    std::function<void()> previous = std::move(installedBeep());
    installedBeep() = std::move(handler);
    return previous;
}

}  // namespace quira
