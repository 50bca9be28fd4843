/*
 * Keeps a document's font table free of duplicates and reads texts back from its commands, raw or
 * as they print.
 */
#include "report/document.h"

#include <QStringList>

namespace report {

int Document::fontIndex(const Font& font)
{
    for (int i = 0; i < int(fonts.size()); ++i)
        if (fonts[i] == font)
            return i;
    fonts.push_back(font);
    return int(fonts.size()) - 1;
}

QString printedText(const Command& command, int pageCount)
{
    if (command.pending == Command::Pending::None)
        return command.text;
    // Works on a copy so the command keeps its template: "3 / %2" prints "3 / 12" for 12 pages.
    QString text = command.text;
    return text.replace(QStringLiteral("%2"), pageCount > 0 ? QString::number(pageCount) : QStringLiteral("\u2026"));
}

QStringList Document::texts(int index) const
{
    QStringList out;
    for (const Command& c : pages.at(index).commands)
        if (c.kind == Command::Kind::Text)
            out << c.text;
    return out;
}

}  // namespace report
