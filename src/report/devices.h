#pragma once
// Devices: where generated pages go.
//
//   screen   renderPage() draws one page on any QPainter at a scale in device pixels per
//            millimetre; pageImage() returns it as an image (the preview window's page at
//            any zoom). Drawing a page costs milliseconds, whatever the report's length.
//   PDF      writePdf() writes every page with PdfWriter (report/pdf_writer.h), fonts embedded
//            as subsets; through QPdfWriter only when a font or character needs it.
//   printer  printDocument() sends pages to a QPrinter, after the print dialog when asked;
//            the dialog sits behind a replaceable callback (setPrintDialog) so tests and
//            windows decide how it is shown.
//   output() sends a report to the device its layout names (Report::device).
#include "report/document.h"
#include "report/page_store.h"
#include "report/pdf_writer.h"

#include <QImage>
#include <QPointF>
#include <QString>
#include <functional>

class QPainter;
class QPrinter;

namespace report {

class Report;

// Draws page `index` (0-based) with its top-left corner at `origin` (device pixels).
void renderPage(const Document& doc, int index, QPainter& painter, double pixelsPerMm,
                QPointF origin = QPointF());

// Draws `page`, whose fonts and images are `resources`' tables; pending page-count texts
// print `pageCount` (an ellipsis while 0).
void renderPage(const Page& page, const Document& resources, int pageCount, QPainter& painter, double pixelsPerMm,
                QPointF origin = QPointF());

// Page `index` on a white image, `pixelsPerMm` device pixels per millimetre (96 dpi at 100 %
// is 96 / 25.4).
QImage pageImage(const Document& doc, int index, double pixelsPerMm);

// Writes the document to a PDF file; throws std::runtime_error when the file cannot be written.
void writePdf(const Document& doc, const QString& fileName, const QString& title = QString());
// Same for stored pages, read back one at a time.
void writePdf(const PageStore& pages, const QString& fileName, const QString& title = QString());
// Same, with entries of the document information beyond the title (report/pdf_writer.h).
void writePdf(const PageStore& pages, const QString& fileName, const QString& title, const PdfInfo& info);

// Answers whether to print, after adjusting the printer (copies, page range, output file).
using PrintDialog = std::function<bool(QPrinter& printer, bool allowPrintToFile)>;
// Replaces the dialog used by printDocument(); an empty function restores QPrintDialog.
void setPrintDialog(PrintDialog dialog);

struct PrintOptions {
    bool showDialog = true;
    bool allowPrintToFile = false;
    QString outputFile;  // print into this PDF file instead of a printer
    QString title;
};

// Prints on `printer` (its page range is honoured). Returns false when the dialog was
// cancelled; throws std::runtime_error when the printer cannot be opened. Printing into a PDF
// file replaces the file whole (report/whole_file.h); a failed write throws, the old file stays.
bool printDocument(const Document& doc, QPrinter& printer, const PrintOptions& options = {});
bool printDocument(const PageStore& pages, QPrinter& printer, const PrintOptions& options = {});

// The screen device: what Report::device Screen does (the preview window installs one).
using ScreenDevice = std::function<void(Report& report, Document& doc)>;
void setScreenDevice(ScreenDevice device);

// Generates `report` and sends it to its device: Printer (default printer, or the file name
// when one is set), PdfFile (Report::fileName, no dialog) or Screen (the installed screen
// device; std::runtime_error when none is). Returns false when printing was cancelled.
// Printer and PDF pages go through a PageStore: memory does not grow with the pages.
bool output(Report& report);

}  // namespace report
