/*
 * Puts laid-out pages on a device: a screen preview, a PDF file, a printer or an image. renderPage
 * replays one page's commands through a QPainter and serves images, printing and the Qt route to
 * PDF alike. PageList lets those routes walk a Document or a PageStore in the same way, page by
 * page from 1. output chooses the route from the report's device. The print dialog and the screen
 * device are process-wide settings: a preview needs a screen device set beforehand, while printing
 * without a dialog of its own falls back to Qt's.
 */
#include "report/devices.h"

#include "report/layout.h"
#include "report/pdf_beside_generation.h"
#include "report/pdf_writer.h"
#include "report/text_metrics.h"
#include "report/whole_file.h"

#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <stdexcept>

namespace report {

namespace {

// A point is 1/72 inch; line weights are in points while positions are in millimetres.
constexpr double pointInMm = 25.4 / 72.0;

PrintDialog& installedDialog()
{
    // Created on first use, so it works whatever the order of static initialisation. It is empty
    // until setPrintDialog fills it.
    static PrintDialog dialog;
    return dialog;
}

ScreenDevice& installedScreen()
{
    static ScreenDevice device;
    return device;
}

bool showQtPrintDialog(QPrinter& printer, bool allowPrintToFile)
{
    // The dialog works on `printer` itself, so the caller reads the chosen range, format and
    // resolution back from it.
    QPrintDialog dialog(&printer);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, allowPrintToFile);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    return dialog.exec() == QDialog::Accepted;
}

QPageLayout layoutFor(const Document& doc)
{
    // Without a valid size the page is taken as 210 x 297 mm.
    QSizeF size = doc.paperSize.isValid() ? doc.paperSize : QSizeF(210, 297);
    const bool landscape = size.width() > size.height();
    // The page size is given upright and the orientation turns it: 297 x 210 becomes 210 x 297
    // with Landscape. Passing the wide size together with Landscape would turn it twice.
    if (landscape)
        size.transpose();
    return QPageLayout(QPageSize(size, QPageSize::Millimeter), landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

void drawCheckBox(QPainter& painter, const QRectF& r, bool checked, const QColor& color)
{
    const double side = r.width();
    QPen pen(color, std::max(side * 0.08, 0.5));
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // The inset of a tenth leaves room for the frame, whose pen reaches half its width outside the
    // box.
    const QRectF box = r.adjusted(side * 0.1, side * 0.1, -side * 0.1, -side * 0.1);
    painter.drawRect(box);
    if (!checked)
        return;
    QPen tick(color, std::max(side * 0.12, 0.7));
    tick.setCapStyle(Qt::RoundCap);
    tick.setJoinStyle(Qt::RoundJoin);
    painter.setPen(tick);
    QPainterPath path;
    // The tick's three points are fractions of the box, so it scales with the check box.
    path.moveTo(box.left() + box.width() * 0.2, box.top() + box.height() * 0.55);
    path.lineTo(box.left() + box.width() * 0.42, box.top() + box.height() * 0.78);
    path.lineTo(box.left() + box.width() * 0.82, box.top() + box.height() * 0.22);
    painter.drawPath(path);
}

QPen penOf(QRgb color, double weightPt, double pixelsPerMm)
{
    // Half a point is 0.18 mm; at 4 pixels per mm that is 0.7 pixel, which falls under the limit
    // and becomes the one-pixel pen.
    const double width = weightPt * pointInMm * pixelsPerMm;
    QPen pen(QColor::fromRgba(color));
    pen.setWidthF(width < 1 ? 0 : width);  // 0: one device pixel, never invisible
    // Flat caps end a line exactly at its end points. Longer caps would eat into the gaps of
    // dashed lines, which arrive as separate short lines.
    pen.setCapStyle(Qt::FlatCap);
    return pen;
}

}  // namespace

void renderPage(const Document& doc, int index, QPainter& painter, double pixelsPerMm, QPointF origin)
{
    // `index` counts from 0 here, and an index out of range throws.
    renderPage(doc.pages.at(size_t(index)), doc, doc.pageCount(), painter, pixelsPerMm, origin);
}

void renderPage(const Page& page, const Document& doc, int pageCount, QPainter& painter, double pixelsPerMm,
                QPointF origin)
{
    const double dpi = painter.device() ? painter.device()->logicalDpiY() : 96;
    // Qt turns point sizes into pixels with the device's dpi, so the size is corrected to follow
    // `pixelsPerMm`. At 96 dpi and 4 pixels per mm the factor is 1.058: 10 pt becomes 10.58 pt, or
    // 14.1 pixels.
    const double fontScale = pixelsPerMm * 25.4 / dpi;
    // Fonts are built on first use and kept for this page only.
    std::vector<QFont> fonts(doc.fonts.size());
    std::vector<bool> ready(doc.fonts.size(), false);
    int currentFont = -1;
    QRgb currentPen = 0;
    // Remembers whether the painter's pen is still the one set for text. Each branch that sets
    // another pen has to clear it, or the next text would print in the wrong colour.
    bool penSet = false;

    auto map = [&](const Command& c) {
        return QRectF(origin.x() + c.x * pixelsPerMm, origin.y() + c.y * pixelsPerMm, c.w * pixelsPerMm,
                      c.h * pixelsPerMm);
    };

    // Paired with the restore at the end, so the caller gets its pen, brush and font back.
    painter.save();
    for (const Command& c : page.commands) {
        switch (c.kind) {
        case Command::Kind::Text: {
            // A font index outside the table leaves the current font in place.
            if (c.style != currentFont && c.style >= 0 && size_t(c.style) < fonts.size()) {
                if (!ready[size_t(c.style)]) {
                    const Font& f = doc.fonts[size_t(c.style)];
                    fonts[size_t(c.style)] = toQFont(f, f.size * fontScale);
                    ready[size_t(c.style)] = true;
                }
                painter.setFont(fonts[size_t(c.style)]);
                currentFont = c.style;
            }
            if (!penSet || currentPen != c.color) {
                painter.setPen(QColor::fromRgba(c.color));
                currentPen = c.color;
                penSet = true;
            }
            // Text may run past its rectangle rather than be cut off. A command with something
            // pending is resolved here, because that needs the page count.
            painter.drawText(map(c), int(c.align) | Qt::TextDontClip | Qt::TextSingleLine,
                             c.pending == Command::Pending::None ? c.text : printedText(c, pageCount));
            break;
        }
        case Command::Kind::Line: {
            painter.setPen(penOf(c.color, c.weight, pixelsPerMm));
            penSet = false;
            const QRectF r = map(c);
            // The rectangle may have negative width or height; its corners still give the line's
            // true end points.
            painter.drawLine(QLineF(r.topLeft(), r.bottomRight()));
            break;
        }
        case Command::Kind::Rect: {
            // A fill with zero alpha means none, so what lies beneath stays visible.
            painter.setBrush(qAlpha(c.fill) > 0 ? QBrush(QColor::fromRgba(c.fill)) : QBrush(Qt::NoBrush));
            if (c.weight > 0)
                painter.setPen(penOf(c.color, c.weight, pixelsPerMm));
            else
                painter.setPen(Qt::NoPen);
            penSet = false;
            painter.drawRect(map(c));
            painter.setBrush(Qt::NoBrush);
            break;
        }
        case Command::Kind::Image:
            // An image index outside the table is skipped and the rest of the page still draws.
            if (c.style >= 0 && size_t(c.style) < doc.images.size())
                painter.drawImage(map(c), doc.images[size_t(c.style)]);
            break;
        case Command::Kind::CheckBox:
            drawCheckBox(painter, map(c), c.checked, QColor::fromRgba(c.color));
            penSet = false;
            break;
        }
    }
    painter.restore();
}

QImage pageImage(const Document& doc, int index, double pixelsPerMm)
{
    const QSizeF paper = doc.paperSize.isValid() ? doc.paperSize : QSizeF(210, 297);
    // Rounded up so that no part of the paper is lost: 210 mm at 3.78 pixels per mm is 793.8,
    // hence 794 pixels.
    QImage image(QSize(int(std::ceil(paper.width() * pixelsPerMm)), int(std::ceil(paper.height() * pixelsPerMm))),
                 QImage::Format_RGB32);
    // A new QImage holds undefined pixels, so it must be filled before painting.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    renderPage(doc, index, painter, pixelsPerMm);
    return image;
}

namespace {

using PageUse = std::function<void(const Page& page, const Document& resources, int pageCount)>;

// Pages from a document or a store, one at a time.
struct PageList {
    // Size and count are read when the list is made, but pages are fetched on each visit. The list
    // refers to its source, which must outlive it.
    QSizeF paperSize;
    int count = 0;
    std::function<void(int number, const PageUse& use)> visit;
};

PageList listOf(const Document& doc)
{
    return {doc.paperSize, doc.pageCount(), [&doc](int number, const PageUse& use) {
                // Visits count from 1 while the vector counts from 0.
                use(doc.pages.at(size_t(number) - 1), doc, doc.pageCount());
            }};
}

PageList listOf(const PageStore& store)
{
    return {store.paperSize(), store.pageCount(),
            [&store](int number, const PageUse& use) { store.withPage(number, use); }};
}

// QPdfWriter's document information holds the title and creator only: further entries go
// into its XMP metadata, under the same names.
QByteArray xmpOf(const QString& title, const PdfInfo& info)
{
    QByteArray x = "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
                   "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
                   "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
                   "xmlns:pdfx=\"http://ns.adobe.com/pdfx/1.3/\">";
    x += "<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">" + title.toHtmlEscaped().toUtf8() + "</rdf:li></rdf:Alt></dc:title>";
    // The texts are escaped but the names go in as they are, so each name must be a valid XML
    // element name.
    for (const auto& [name, text] : info)
        x += "<pdfx:" + name + ">" + text.toHtmlEscaped().toUtf8() + "</pdfx:" + name + ">";
    x += "</rdf:Description></rdf:RDF></x:xmpmeta>\n<?xpacket end=\"w\"?>";
    return x;
}

// Through QPainter into QPdfWriter: for fonts the PDF writer cannot embed itself.
void writePdfWithQt(const PageList& pages, const QString& fileName, const QString& title, const PdfInfo& info = {})
{
    QPdfWriter writer(fileName);
    // Own metadata is set only when there are entries for it.
    if (!info.isEmpty())
        writer.setDocumentXmpMetadata(xmpOf(title, info));
    // Has to come before `ppm` is computed: 1200 dpi gives 47.2 pixels per mm.
    writer.setResolution(1200);
    Document paper;
    paper.paperSize = pages.paperSize;
    writer.setPageLayout(layoutFor(paper));
    writer.setTitle(title);
    writer.setCreator(QStringLiteral("quira report"));
    QPainter painter;
    if (!painter.begin(&writer))
        throw std::runtime_error("cannot write the PDF file " + fileName.toStdString());
    const double ppm = writer.resolution() / 25.4;
    for (int i = 1; i <= pages.count; ++i) {
        // The writer starts with a page open, so a new one is asked for only between pages.
        if (i > 1)
            writer.newPage();
        pages.visit(i, [&](const Page& page, const Document& resources, int count) {
            renderPage(page, resources, count, painter, ppm);
        });
    }
    if (!painter.end())
        throw std::runtime_error("cannot finish the PDF file " + fileName.toStdString());
}

void writePdfPages(const PageList& pages, const QString& fileName, const QString& title, const PdfInfo& info = {})
{
    try {
        // PdfFallback may come from any page, even after some are written. The Qt route then
        // starts again from page 1 under the same file name, so visits must be repeatable. Other
        // exceptions pass through to the caller.
        PdfWriter writer(fileName, pages.paperSize, title, info);
        for (int i = 1; i <= pages.count; ++i)
            pages.visit(i, [&](const Page& page, const Document& resources, int count) {
                writer.addPage(page, resources, count);
            });
        writer.finish();
    } catch (const PdfFallback&) {
        writePdfWithQt(pages, fileName, title, info);
    }
}

bool printPages(const PageList& pages, QPrinter& printer, const PrintOptions& options)
{
    Document paper;
    paper.paperSize = pages.paperSize;
    // Puts the origin at the paper's corner, where page coordinates start, instead of at the
    // printable area.
    printer.setFullPage(true);
    printer.setPageLayout(layoutFor(paper));
    printer.setDocName(options.title.isEmpty() ? QStringLiteral("report") : options.title);
    // Presets the range for the dialog; the lower limit of 1 keeps it valid for an empty document.
    printer.setFromTo(1, std::max(1, pages.count));
    if (!options.outputFile.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(options.outputFile);
    }
    if (options.showDialog) {
        // An installed dialog replaces Qt's. Declining either one returns false before anything is
        // printed.
        const PrintDialog& dialog = installedDialog();
        const bool accepted = dialog ? dialog(printer, options.allowPrintToFile)
                                     : showQtPrintDialog(printer, options.allowPrintToFile);
        if (!accepted)
            return false;
    }
    int from = 1;
    int to = pages.count;
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        // The chosen range is cut to the pages there are: 3 to 99 of 10 prints 3 to 10. If it
        // starts past the last page, the loop paints nothing.
        from = std::max(1, printer.fromPage());
        to = std::min(to, printer.toPage() > 0 ? printer.toPage() : to);
    }
    // Read after the dialog, because the user may have picked a printer with another resolution.
    const double ppm = printer.resolution() / 25.4;
    const auto paint = [&](QPagedPaintDevice& device, QPainter& painter) {
        for (int page = from; page <= to; ++page) {
            if (page > from)
                device.newPage();
            pages.visit(page, [&](const Page& p, const Document& resources, int count) {
                // `count` remains that of the whole document, so page totals stay right when only
                // a range is printed.
                renderPage(p, resources, count, painter, ppm);
            });
        }
    };
    // Also checked after the dialog, which may itself have turned the job into a PDF file.
    const QString file = printer.outputFormat() == QPrinter::PdfFormat ? printer.outputFileName() : QString();
    if (!file.isEmpty()) {
        // Printed into a file: whole or not at all, like every other output. QPrinter does not
        // tell a failed write, so the same PDF engine writes into a file whose errors show.
        writeWholeFile(file, [&](const QString& temporary) {
            QFile out(temporary);
            if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
                throw std::runtime_error("cannot write " + temporary.toStdString());
            QPdfWriter writer(&out);
            // Must equal the printer's resolution, since `paint` scales with the `ppm` taken from
            // it.
            writer.setResolution(printer.resolution());
            writer.setPageLayout(printer.pageLayout());
            writer.setTitle(printer.docName());
            writer.setCreator(printer.creator());
            QPainter painter;
            if (!painter.begin(&writer))
                throw std::runtime_error("cannot write " + temporary.toStdString());
            paint(writer, painter);
            // Ending the painter completes the PDF; only then can the flush and the error check
            // below cover all of it. Throwing here reports the failure to writeWholeFile.
            painter.end();
            if (!out.flush() || out.error() != QFileDevice::NoError)
                throw std::runtime_error("cannot write " + temporary.toStdString());
        });
        return true;
    }
    QPainter painter;
    if (!painter.begin(&printer))
        throw std::runtime_error("cannot open the printer " + printer.printerName().toStdString());
    paint(printer, painter);
    painter.end();
    return true;
}

}  // namespace

void writePdf(const Document& doc, const QString& fileName, const QString& title)
{
    writePdfPages(listOf(doc), fileName, title);
}

void writePdf(const PageStore& pages, const QString& fileName, const QString& title)
{
    writePdfPages(listOf(pages), fileName, title);
}

void writePdf(const PageStore& pages, const QString& fileName, const QString& title, const PdfInfo& info)
{
    writePdfPages(listOf(pages), fileName, title, info);
}

void setPrintDialog(PrintDialog dialog)
{
    // Passing an empty function brings Qt's own dialog back.
    installedDialog() = std::move(dialog);
}

bool printDocument(const Document& doc, QPrinter& printer, const PrintOptions& options)
{
    return printPages(listOf(doc), printer, options);
}

bool printDocument(const PageStore& pages, QPrinter& printer, const PrintOptions& options)
{
    return printPages(listOf(pages), printer, options);
}

void setScreenDevice(ScreenDevice device)
{
    installedScreen() = std::move(device);
}

bool output(Report& report)
{
    switch (report.device) {
    case Device::PdfFile: {
        // Checked before any page is generated.
        if (report.fileName.isEmpty())
            throw std::runtime_error("report " + report.name.toStdString() + " has no PDF file name");
        PageStore pages;
        // The PDF is generated under the temporary name that writeWholeFile supplies, not under
        // the report's own file name.
        writeWholeFile(report.fileName, [&](const QString& temporary) {
            generateWithPdf(report, pages, temporary, report.documentTitle);
        });
        return true;
    }
    case Device::Printer: {
        PageStore pages;
        // All pages are generated before the dialog opens, so it can offer the real page range.
        report.generate(pages);
        QPrinter printer(QPrinter::HighResolution);
        PrintOptions options;
        options.showDialog = report.showPrintDialog;
        options.allowPrintToFile = report.allowPrintToFile;
        // A file name on a printer report sends the job into a PDF file instead of to the printer.
        options.outputFile = report.fileName;
        options.title = report.documentTitle;
        return printDocument(pages, printer, options);
    }
    case Device::Screen: {
        const ScreenDevice& screen = installedScreen();
        // Tested before generating, so a missing screen device costs no layout work.
        if (!screen)
            throw std::runtime_error("no screen device is installed to preview report " + report.name.toStdString());
        // The document is local and lives until the screen device returns.
        Document doc = report.generate();
        screen(report, doc);
        return true;
    }
    }
    // Reached only for a device value that has no case above.
    return false;
}

}  // namespace report
