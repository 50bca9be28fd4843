#pragma once
// Opening a file with the desktop's application for it, with a seam for tests.
//
// On Linux the desktop's opener (xdg-open and the like) starts in the background and reports
// success as soon as it runs, whether or not any program can open the file. So before
// launching, the desktop database is asked whether an application is registered for the
// file's type (the freedesktop.org MIME applications rules): a desktop file that is
// installed, not hidden, and lists the type in MimeType or is associated with it in a
// mimeapps.list ([Default Applications], [Added Associations]), and not removed again
// ([Removed Associations]). The type's aliases count as the type; parent types (a workbook is
// also a zip archive) do not: an archive manager is no program for a workbook.
//
// Folders read, in the order of the rules: $XDG_CONFIG_HOME (~/.config), $XDG_CONFIG_DIRS
// (/etc/xdg), then the applications folder of $XDG_DATA_HOME (~/.local/share) and of each of
// $XDG_DATA_DIRS (/usr/local/share:/usr/share).
#include <QString>
#include <functional>

namespace quira {

// True when the desktop database registers an application for the type of `path` (by name
// and, when the name says nothing, by contents).
bool desktopHasApplicationFor(const QString& path);

// Opens `path` with the desktop's application; false when none is registered for its type or
// the opener cannot start.
bool openWithDesktop(const QString& path);

// Replaces the launching step (QDesktopServices::openUrl) that follows the registration check:
// a test records the path and answers. Returns the previous handler; an empty handler
// restores the desktop call.
std::function<bool(const QString&)> setOpenWithDesktopHandler(std::function<bool(const QString&)> handler);

}  // namespace quira
