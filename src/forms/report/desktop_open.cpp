#include "forms/report/desktop_open.h"

#include <QDesktopServices>
#include <QUrl>

namespace quira {

namespace {
std::function<bool(const QString&)>& handler()
{
    static std::function<bool(const QString&)> h;
    return h;
}
}  // namespace

bool openWithDesktop(const QString& path)
{
    if (handler())
        return handler()(path);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

std::function<bool(const QString&)> setOpenWithDesktopHandler(std::function<bool(const QString&)> h)
{
    std::function<bool(const QString&)> previous = std::move(handler());
    handler() = std::move(h);
    return previous;
}

}  // namespace quira
