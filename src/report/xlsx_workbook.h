#pragma once
// quira::XlsxWorkbook: the small part of libxlsxwriter the export operations need.
//
// A workbook is written in one go: create it with its path, add sheets, write cells, then
// save(). Cells are numbers, texts or date-times; a date-time is stored the way a
// spreadsheet stores it (days since 30/12/1899 with the time as the fraction) under a
// dd/mm/yyyy display format, so it reads back as a date and not as a bare number.
// Rows must be written in order, top to bottom (they are streamed to a temporary file);
// nothing reaches the destination before save(); save() throws std::runtime_error with the
// library's reason when the file cannot be written. Destroying an unsaved workbook
// discards it.
//
//   quira::XlsxWorkbook book("/tmp/a.xlsx");
//   int sheet = book.addSheet("Relatório");
//   book.writeText(sheet, 0, 0, "Código");
//   book.writeNumber(sheet, 1, 0, 42);
//   book.save();
#include <QDateTime>
#include <QString>
#include <memory>

namespace quira {

class XlsxWorkbook {
public:
    explicit XlsxWorkbook(const QString& path);
    ~XlsxWorkbook();
    XlsxWorkbook(const XlsxWorkbook&) = delete;
    XlsxWorkbook& operator=(const XlsxWorkbook&) = delete;

    // Appends a sheet; an empty name takes the default ("Sheet1", "Sheet2", ...).
    // Returns its index.
    int addSheet(const QString& name = {});

    void writeNumber(int sheet, int row, int column, double value);
    // An empty text leaves the cell blank.
    void writeText(int sheet, int row, int column, const QString& text);
    // Shown as dd/mm/yyyy, or dd/mm/yyyy hh:mm:ss when the value has a time of day.
    void writeDateTime(int sheet, int row, int column, const QDateTime& value);
    // Width in characters, as a spreadsheet counts them.
    void setColumnWidth(int sheet, int column, double width);

    void save();

    // Days since 30/12/1899 with the time as the fraction.
    static double serialOf(const QDateTime& value);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

}  // namespace quira
