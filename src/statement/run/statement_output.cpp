/*
 * Generates a report's pages and writes them, or a query's rows, to files. The page functions run
 * the engine while a ProgressScope stands in for its progress callback. The file functions share
 * one pattern: writeWholeFile passes a temporary path to a lambda, which writes the complete
 * content there and reports failure by throwing. A text listing of the drawing commands is a
 * further form of output, with fonts and images described by their content.
 */
#include "statement/run/statement_output.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <functional>
#include <stdexcept>
#include <vector>

#include "db/query.h"
#include "report/devices.h"
#include "report/layout.h"
#include "report/whole_file.h"
#include "report/xlsx_workbook.h"
#include "statement/layouts/statement_layouts.h"
#include "statement/options/statement_run_state.h"
#include "statement/queries/statement_request.h"
#include "statement/run/statement_page_progress.h"

namespace quira {

namespace {

// Hands the engine's progress of one generation to `progress`; the report's own callback is
// back afterwards.
class ProgressScope {
public:
    // The report's callback is moved into m_saved before the body installs the replacement; the
    // other way round it would be lost.
    ProgressScope(report::Report& report, StatementPageProgress* progress)
        : m_report(report), m_saved(std::move(report.onProgress))
    {
        // Without a progress the callback is cleared, so the report's own one stays silent during
        // this generation too.
        if (progress)
            report.onProgress = [progress](const report::GenerationProgress& p) { progress->page(p.page); };
        else
            report.onProgress = nullptr;
    }
    // Runs when generate throws as well, so a failed generation doesn't leave a callback to a
    // progress that may be gone.
    ~ProgressScope() { m_report.onProgress = std::move(m_saved); }
    // A copy would restore the callback a second time, from its own m_saved.
    ProgressScope(const ProgressScope&) = delete;
    ProgressScope& operator=(const ProgressScope&) = delete;

private:
    report::Report& m_report;
    std::function<void(const report::GenerationProgress&)> m_saved;
};

}  // namespace

void applyStatementCaptions(StatementLayouts& layouts, const StatementRunState& state)
{
    layouts.setRunState(state);
}

report::Document generatePages(report::Report& report, StatementPageProgress* progress)
{
    ProgressScope scope(report, progress);
    return report.generate();
}

// Fills the caller's store, where the overload above returns the pages as one document.
void generatePages(report::Report& report, report::PageStore& pages, StatementPageProgress* progress)
{
    ProgressScope scope(report, progress);
    report.generate(pages);
}

void writePdfFile(const report::Document& pages, const QString& path, const QString& title)
{
    report::writeWholeFile(path, [&](const QString& temporary) { report::writePdf(pages, temporary, title); });
}

void writePdfFile(const report::PageStore& pages, const QString& path, const QString& title, const report::PdfInfo& info)
{
    report::writeWholeFile(path, [&](const QString& temporary) { report::writePdf(pages, temporary, title, info); });
}

void writeCsvFile(db::Query& query, const QString& path)
{
    report::writeWholeFile(path, [&](const QString& temporary) {
        QFile file(temporary);
        // The message names the requested path, as the temporary name would mean nothing to the
        // user.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw std::runtime_error("cannot write " + path.toStdString() + ": " + file.errorString().toStdString());
        QTextStream out(&file);
        writeCsv(out, query);
        // Empties the stream's buffer into the file first. The file's own flush then pushes the
        // bytes to the system, where a full disk may first show, so both results are checked.
        out.flush();
        if (out.status() != QTextStream::Ok || !file.flush())
            throw std::runtime_error("cannot write " + path.toStdString());
        file.close();
    });
}

// Walks the query from its first row to the end and leaves it there. Headings fill row 0, so the
// first record lands on row 1.
void writeXlsxFile(db::Query& query, const QString& path)
{
    report::writeWholeFile(path, [&](const QString& temporary) {
        XlsxWorkbook book(temporary);
        const int sheet = book.addSheet(QStringLiteral("Relatório"));
        const QStringList names = query.fieldNames();
        for (int c = 0; c < names.size(); ++c)
            book.writeText(sheet, 0, c, names[c]);
        int row = 1;
        for (query.first(); !query.eof(); query.next(), ++row) {
            for (int c = 0; c < names.size(); ++c) {
                const db::Field& field = query.field(c);
                // Tested before the type, so that a null isn't written as a value such as 0 or an
                // empty text.
                if (field.isNull())
                    continue;  // an empty cell, as the CSV's empty field
                switch (field.type()) {
                case db::FieldType::Float:
                // Integers take the same path as floats; a double holds them exactly up to 2^53.
                case db::FieldType::Integer:
                    book.writeNumber(sheet, row, c, field.asFloat());
                    break;
                case db::FieldType::DateTime:
                    book.writeDateTime(sheet, row, c, field.asDateTime());
                    break;
                default:
                    book.writeText(sheet, row, c, field.asString());
                    break;
                }
            }
        }
        // Inside the lambda, so the workbook is written before writeWholeFile gets control back.
        book.save();
    });
}

namespace {

QString describeFont(const report::Font& f)
{
    // Styles that are off add nothing: a bold Arial of size 8 starts "Arial 8 bold", and the
    // colour follows as 8 hex digits padded with zeros.
    return QStringLiteral("%1 %2%3%4%5 #%6")
        .arg(f.family)
        .arg(f.size)
        .arg(f.bold ? QStringLiteral(" bold") : QString())
        .arg(f.italic ? QStringLiteral(" italic") : QString())
        .arg(f.underline ? QStringLiteral(" underline") : QString())
        .arg(f.color, 8, 16, QLatin1Char('0'));
}

QString describeImage(const QImage& image)
{
    // Brought to one pixel format first, so equal pixels give an equal digest however the image
    // was stored.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    QCryptographicHash digest(QCryptographicHash::Sha256);
    // Hashes width * 4 bytes per line, leaving out any padding at a line's end. The size goes into
    // the text because a 2x8 and a 4x4 image could have the same bytes.
    for (int y = 0; y < argb.height(); ++y)
        digest.addData(QByteArrayView(reinterpret_cast<const char*>(argb.constScanLine(y)), argb.width() * 4));
    return QStringLiteral("%1x%2 %3").arg(argb.width()).arg(argb.height()).arg(QString::fromLatin1(digest.result().toHex().left(16)));
}

QString describeCommand(const report::Command& c, const report::Document& resources)
{
    using Kind = report::Command::Kind;
    // Indexed by the command's kind without a check, so the order must match the Kind enum and a
    // new kind needs its name here.
    static const char* const kinds[] = {"text", "line", "rect", "image", "checkbox"};
    QString style;
    // The style number points into images or into fonts depending on the kind. Its content is
    // printed instead of the number, so listings stay comparable when resources are numbered
    // differently. An index out of range gives "no image", or an empty style for other kinds.
    if (c.kind == Kind::Image)
        style = c.style >= 0 && size_t(c.style) < resources.images.size() ? describeImage(resources.images[size_t(c.style)])
                                                                         : QStringLiteral("no image");
    else if (c.style >= 0 && size_t(c.style) < resources.fonts.size())
        style = describeFont(resources.fonts[size_t(c.style)]);
    // Two decimals, so 12.3456 prints as 12.35 and smaller differences don't show.
    const auto mm = [](float v) { return QString::number(double(v), 'f', 2); };
    // The text goes in with the last arg call, which fills its markers together, so a "%1" within
    // a printed text stays as it is.
    return QStringLiteral("%1 [%2 %3 %4 %5] w%6 #%7 fill #%8 align %9 pending %10%11 {%12} %13")
        .arg(QLatin1String(kinds[int(c.kind)]), mm(c.x), mm(c.y), mm(c.w), mm(c.h), mm(c.weight))
        .arg(c.color, 8, 16, QLatin1Char('0'))
        .arg(c.fill, 8, 16, QLatin1Char('0'))
        .arg(c.align)
        .arg(int(c.pending))
        .arg(c.checked ? QStringLiteral(" checked") : QString(), style, c.text);
}

}  // namespace

QStringList pageCommandLines(const report::PageStore& pages)
{
    QStringList lines;
    for (int number = 1; number <= pages.pageCount(); ++number) {
        lines << QStringLiteral("page %1").arg(number);
        // The descriptions are made inside the callback, while the page and its resources are at
        // hand; what is kept are plain strings.
        pages.withPage(number, [&](const report::Page& page, const report::Document& resources, int) {
            for (const report::Command& c : page.commands)
                lines << describeCommand(c, resources);
        });
    }
    return lines;
}

void writePageCommandsFile(const report::PageStore& pages, const QString& path)
{
    // Collected before the file is begun, so an error while reading a page comes up before
    // anything is written.
    const QStringList lines = pageCommandLines(pages);
    report::writeWholeFile(path, [&](const QString& temporary) {
        QFile file(temporary);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw std::runtime_error("cannot write " + path.toStdString() + ": " + file.errorString().toStdString());
        // UTF-8 with a bare line feed: the file isn't opened in text mode, so the line ends are
        // the same on all platforms.
        for (const QString& line : lines)
            file.write(line.toUtf8() + '\n');
        if (!file.flush())
            throw std::runtime_error("cannot write " + path.toStdString());
        file.close();
    });
}

}  // namespace quira
