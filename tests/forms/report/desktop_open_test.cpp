// Whether the desktop has a program for a workbook: the desktop database's rules.
#include <gtest/gtest.h>

#include "desktop_database.h"
#include "forms/report/desktop_open.h"

namespace {

// Runs a table of desktop database layouts through quira::desktopHasApplicationFor and compares
// its yes or no with the expected answer. Each case starts from its own empty DesktopDatabase,
// fills it through a small function and then asks about a workbook path below the temporary root.
// The database must stay alive during the question, since its destructor puts the real XDG
// variables back.
const QByteArray kSheet = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";

TEST(DesktopOpen, ApplicationsRegisteredForTheWorkbookType)
{
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas below cannot capture; they reach kSheet because
        // it has static storage.
        void (*setUp)(const testdesktop::DesktopDatabase&);
        bool registered;
    } cases[] = {
        {"empty database", [](const testdesktop::DesktopDatabase&) {}, false},
        {"application listing the type",
         [](const testdesktop::DesktopDatabase& d) { d.addApplication("calc.desktop", kSheet + ";text/csv;"); }, true},
        {"hidden application", [](const testdesktop::DesktopDatabase& d) {
             d.addApplication("calc.desktop", kSheet + ";", "Hidden=true\n");
         }, false},
        {"application whose program is missing", [](const testdesktop::DesktopDatabase& d) {
             // addApplication already writes an Exec that names /bin/true, so the TryExec line
             // alone decides this case.
             d.addApplication("calc.desktop", kSheet + ";", "TryExec=/nonexistent/calc\n");
         }, false},
        {"only the parent type (an archive manager)",
         [](const testdesktop::DesktopDatabase& d) { d.addApplication("archiver.desktop", "application/zip;"); }, false},
        {"added association in mimeapps.list", [](const testdesktop::DesktopDatabase& d) {
             // The entry itself lists only text/plain; the true can come only from the association
             // written next.
             d.addApplication("viewer.desktop", "text/plain;");
             d.write("config/mimeapps.list", "[Added Associations]\n" + kSheet + "=viewer.desktop;\n");
         }, true},
        {"removed association", [](const testdesktop::DesktopDatabase& d) {
             d.addApplication("calc.desktop", kSheet + ";");
             d.write("config/mimeapps.list", "[Removed Associations]\n" + kSheet + "=calc.desktop;\n");
         }, false},
        {"default naming an application that is not installed", [](const testdesktop::DesktopDatabase& d) {
             d.write("config/mimeapps.list", "[Default Applications]\n" + kSheet + "=gone.desktop\n");
         }, false},
        {"default naming an application in a vendor folder of the system", [](const testdesktop::DesktopDatabase& d) {
             // This entry has no MimeType, and its id takes the folder in: office/calc.desktop
             // below applications becomes office-calc.desktop, the name defaults.list uses.
             d.write("system/applications/office/calc.desktop",
                     "[Desktop Entry]\nType=Application\nExec=/bin/true %U\n");
             d.write("system/applications/defaults.list", "[Default Applications]\n" + kSheet + "=office-calc.desktop\n");
         }, true},
        {"the user's hidden copy shadows the system's", [](const testdesktop::DesktopDatabase& d) {
             d.write("system/applications/calc.desktop",
                     "[Desktop Entry]\nType=Application\nExec=/bin/true %U\nMimeType=" + kSheet + ";\n");
             d.addApplication("calc.desktop", kSheet + ";", "Hidden=true\n");
         }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testdesktop::DesktopDatabase database;
        c.setUp(database);
        // No case creates dados.xlsx, so its type has to follow from the name.
        EXPECT_EQ(quira::desktopHasApplicationFor(database.root.filePath("dados.xlsx")), c.registered);
    }
}

}  // namespace
