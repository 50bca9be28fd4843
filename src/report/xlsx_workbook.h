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
// discards it. Charts refer to cells by range: they hold no figures of their own.
//
//   quira::XlsxWorkbook book("/tmp/a.xlsx");
//   int sheet = book.addSheet("Relatório");
//   book.writeText(sheet, 0, 0, "Código");
//   book.writeNumber(sheet, 1, 0, 42);
//   book.save();
#include <QDateTime>
#include <QString>
#include <memory>
#include <vector>

namespace quira {

// Cells of one column of a sheet, rows first to last (0-based, inclusive).
struct XlsxRange {
    int sheet = 0;
    int firstRow = 0;
    int lastRow = 0;
    int column = 0;
};

// A native chart over a sheet's cells: a spreadsheet redraws it when the cells change.
struct XlsxChart {
    enum class Type { Column, Line };
    enum class Look { Plain, MarkersOnly, Dashed };
    struct Series {
        QString name;
        XlsxRange values;
        Look look = Look::Plain;
    };
    Type type = Type::Column;
    QString title;
    XlsxRange categories;
    std::vector<Series> series;
    QString valueFormat;           // the value axis's number format, e.g. "#,##0.00" or "0%"
    bool fixedPercentAxis = false; // the value axis runs from 0 to 1 (0 % to 100 %)
    double widthPixels = 480;
    double heightPixels = 288;
};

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
    // A fraction shown in percent with one decimal (0.25 shows 25.0%).
    void writePercent(int sheet, int row, int column, double fraction);
    // A number under a display format made by numberFormat().
    void writeNumber(int sheet, int row, int column, double value, int format);
    // A formula ("=C2/B2") with the value it has when written, under a display format made
    // by numberFormat() (-1: none). The value lets readers that do not recalculate show it;
    // NaN stores the formula's error value #N/A.
    void writeFormula(int sheet, int row, int column, const QString& formula, double value, int format = -1);
    // A display format ("#,##0.00", "0.0%"), made once per workbook; returns its handle.
    int numberFormat(const QString& code);
    // A chart anchored at the cell (row, column) of `sheet`; its ranges may be on any sheet.
    void insertChart(int sheet, int row, int column, const XlsxChart& chart);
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
