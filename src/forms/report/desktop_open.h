#pragma once
// Opening a file with the desktop's application for it, with a seam for tests.
#include <QString>
#include <functional>

namespace quira {

// Asks the desktop to open `path` (QDesktopServices::openUrl); false when it cannot.
bool openWithDesktop(const QString& path);

// Replaces the desktop call (a test records the path and answers); returns the previous
// handler. An empty handler restores the desktop call.
std::function<bool(const QString&)> setOpenWithDesktopHandler(std::function<bool(const QString&)> handler);

}  // namespace quira
