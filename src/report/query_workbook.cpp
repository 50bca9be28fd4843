#include "report/query_workbook.h"

#include <QLocale>
#include <optional>
#include <vector>

#include "db/query.h"
#include "report/xlsx_workbook.h"
#include "report/whole_file.h"

namespace quira {

namespace {

QString displayName(const db::Field& field)
{
    return field.label().isEmpty() ? field.name() : field.label();
}

void writeTypedCell(XlsxWorkbook& book, int row, const db::Field& field)
{
    const int column = field.index();
    // A null is no 0: the cell stays blank.
    if (field.isNull())
        return;
    switch (field.type()) {
    case db::FieldType::Float:
    case db::FieldType::Integer:
        book.writeNumber(0, row, column, field.asFloat());
        break;
    case db::FieldType::DateTime:
        book.writeDateTime(0, row, column, field.asDateTime());
        break;
    default:
        book.writeText(0, row, column, field.displayText());
        break;
    }
}

// The number a field's text reads as in the user's locale, the one locale that both decides
// and reads (under pt_BR "1,234" is 1.234, and "1.234" no number). A numeric field's own
// value is exact where its text may not be.
std::optional<double> readsAsNumber(const db::Field& field, const QString& text)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double value = locale.toDouble(text.trimmed(), &ok);
    if (!ok)
        return std::nullopt;
    if (field.type() == db::FieldType::Float || field.type() == db::FieldType::Integer)
        return field.asFloat();
    return value;
}

bool readsAsDate(const QString& text)
{
    const QString trimmed = text.trimmed();
    for (const char* format : {"dd/MM/yyyy", "d/M/yyyy", "dd/MM/yyyy HH:mm:ss", "dd/MM/yyyy HH:mm"})
        if (QDateTime::fromString(trimmed, QString::fromLatin1(format)).isValid())
            return true;
    return false;
}

void writeTypedWorkbook(db::Query& query, const QString& path)
{
    XlsxWorkbook book(path);
    book.addSheet(QString::fromUtf8(kReportSheetName));
    book.addSheet();

    query.first();
    for (int c = 0; c < query.fieldCount(); ++c)
        book.writeText(0, 0, c, displayName(query.field(c)));
    int row = 1;
    for (; !query.eof(); query.next(), ++row)
        for (int c = 0; c < query.fieldCount(); ++c)
            writeTypedCell(book, row, query.field(c));
    book.save();
}

void writeCellByCell(db::Query& query, const QString& path, int columns)
{
    XlsxWorkbook book(path);
    const int sheet = book.addSheet();
    if (columns == 0)
        columns = query.fieldCount();
    std::vector<double> widths(std::max(0, columns), kDefaultColumnWidth);
    auto widen = [&](int c, int length, int extra) {
        if (widths[c] < length) {
            widths[c] = length + extra;
            book.setColumnWidth(sheet, c, widths[c]);
        }
    };

    query.first();
    for (int row = 1; !query.eof(); query.next(), ++row) {
        // The header goes out with the first row (rows are written top to bottom).
        if (row == 1) {
            for (int c = 0; c < columns; ++c) {
                const QString name = displayName(query.field(c));
                widen(c, int(name.size()), 3);
                book.writeText(sheet, 0, c, name);
            }
        }
        for (int c = 0; c < columns; ++c) {
            db::Field& field = query.field(c);
            const QString text = field.displayText();
            if (!field.isNull())
                widen(c, int(text.size()), 10);
            if (const std::optional<double> number = readsAsNumber(field, text))
                book.writeNumber(sheet, row, c, *number);
            else if (readsAsDate(text))
                book.writeDateTime(sheet, row, c, field.asDateTime());
            else
                book.writeText(sheet, row, c, text);
        }
    }
    book.save();
}

}  // namespace

// Both exports write through a temporary beside the target: the file appears whole or not
// at all, and a failed export leaves the file that was there.
void writeQueryWorkbook(db::Query& query, const QString& path)
{
    report::writeWholeFile(path, [&](const QString& temporary) { writeTypedWorkbook(query, temporary); });
}

void writeQueryCellByCell(db::Query& query, const QString& path, int columns)
{
    report::writeWholeFile(path, [&](const QString& temporary) { writeCellByCell(query, temporary, columns); });
}

}  // namespace quira
