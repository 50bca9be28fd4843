// The translation file of the grid and dialog widgets.
#include <QTemporaryDir>
#include <QFile>
#include <gtest/gtest.h>
#include <stdexcept>

#include "data/widget_localizer.h"

namespace {

// Checks the widget texts read from an ini-like file: sections are languages, and their lines map
// a key to a text. The calls have an order: loadFromFile, then selectLanguage by position, then
// activate; before activation text() returns the caller's built-in text. A file that cannot be
// read or parsed throws and leaves the localizer inactive. This helper writes such a file, and its
// QFile is closed on return, so the content is on disk before the caller loads it.
QString writeFile(const QTemporaryDir& dir, const QByteArray& content)
{
    const QString path = dir.filePath("traducaodevexpress.ini");
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(content);
    return path;
}

TEST(WidgetLocalizer, SectionsAreLanguagesInFileOrder)
{
    QTemporaryDir dir;
    // The two sections differ in line endings, LF and CRLF, and neither may leave a carriage
    // return in a text. The value a=b shows that a line is split at its first equals sign.
    const QString path = writeFile(dir, "; comment\n[English]\nGrid.NoData=<No data>\n\n"
                                        "[Português]\r\nGrid.NoData=<Sem dados>\r\nDialog.Formula=a=b\r\n");
    quira::WidgetLocalizer localizer;
    localizer.loadFromFile(path);
    EXPECT_EQ(localizer.languages(), QStringList({"English", "Português"}));
    EXPECT_EQ(localizer.text("Grid.NoData", "built-in"), "built-in") << "inactive until activated";
    // Positions count from 0 in file order, so 1 is Português.
    localizer.selectLanguage(1);
    localizer.activate();
    EXPECT_EQ(localizer.text("Grid.NoData", "built-in"), "<Sem dados>");
    EXPECT_EQ(localizer.text("Dialog.Formula", "built-in"), "a=b");
    // A key the language lacks falls back to the built-in text even while active.
    EXPECT_EQ(localizer.text("Unknown.Key", "built-in"), "built-in");
}

TEST(WidgetLocalizer, UnreadableFilesThrowAndStayInactive)
{
    struct Case {
        const char* name;
        QByteArray content;
    } cases[] = {
        {"key before any section", "Grid.NoData=x\n[English]\n"},
        {"line without equals sign", "[English]\njust words\n"},
        {"empty key", "[English]\n=x\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        quira::WidgetLocalizer localizer;
        EXPECT_THROW(localizer.loadFromFile(writeFile(dir, c.content)), std::runtime_error);
        EXPECT_FALSE(localizer.active());
    }
    quira::WidgetLocalizer localizer;
    EXPECT_THROW(localizer.loadFromFile("/nonexistent/traducaodevexpress.ini"), std::runtime_error);
    QTemporaryDir dir;
    // A section without keys still counts as a language, so index 0 exists here and 1 is the first
    // one out of range.
    localizer.loadFromFile(writeFile(dir, "[Only]\n"));
    EXPECT_THROW(localizer.selectLanguage(1), std::runtime_error) << "one language has no index 1";
}

}  // namespace
