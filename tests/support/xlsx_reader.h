#pragma once
// Reads back what a test wrote: sheet names and cells of an .xlsx file, from its XML.
#include <QMap>
#include <QString>
#include <QStringList>

namespace testxlsx {

struct Cell {
    enum class Kind { Number, Text, Date } kind = Kind::Text;
    QString text;   // Text: the string; Number and Date: the stored value as written
    double number = 0;
};

struct Sheet {
    QMap<QString, Cell> cells;          // by reference, "A1"
    QMap<int, double> columnWidths;     // 0-based column -> width
    bool has(const QString& ref) const { return cells.contains(ref); }
};

QStringList sheetNames(const QString& path);
// `index` is 1-based, as the file numbers its sheets.
Sheet readSheet(const QString& path, int index);
// A member of the zip, or empty when missing.
QByteArray zipMember(const QString& path, const QString& member);

}  // namespace testxlsx
