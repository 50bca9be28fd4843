// Devices: PDF read back with poppler's tools, printing into a PDF, page images.
#include "layout_fixture.h"

#include "report/devices.h"

#include <QFile>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "program_output.h"

using namespace report;
using testsupport::programOutput;

namespace {

// Two rows whose printed figures can be worked out by hand: 1234.5 and -20.0 sum to 1.214,50. The
// report is given the address of rows, so rows is declared before it and outlives it.
struct SmallReport {
    MemoryRows rows{{"CLIENTE", "VALOR"}, {{"Açougue São João", 1234.5}, {"Padaria Pão Quente", -20.0}}};
    Report r;

    // Extra rows follow the two named ones and are worth 1.0 apiece. At 6 mm a row, with 297 - 2 *
    // 6.35 - 15 - 8 = 261.3 mm left for bands, 43 rows fit on a page, so 120 extra rows (122 in
    // total) need three pages.
    explicit SmallReport(int extraRows = 0)
    {
        for (int i = 0; i < extraRows; ++i)
            rows.append({QStringLiteral("Cliente %1").arg(i + 1), 1.0});
        r.documentTitle = "Relatório de teste";
        Pipeline& p = r.addPipeline("Q", &rows);
        r.setPipeline(&p);
        r.pageHeader(15).addLabel("lblTitulo", {0, 2, 150, 8}, "Relatório de Vendas", Font{"Arial", 14, true});
        Band& detail = r.detail(6);
        detail.addText("txtCliente", {0, 0, 80, 5}, &p, "CLIENTE", {}, Font{"Arial", 10});
        detail.addText("txtValor", {100, 0, 40, 5}, &p, "VALOR", "#,0.00;-#,0.00", Font{"Arial", 10}, Qt::AlignRight);
        r.summary(8).addCalc("sumValor", {100, 1, 40, 5}, CalcKind::Sum, &p, "VALOR", nullptr, "#,0.00;-#,0.00",
                             Font{"Arial", 10, true}, Qt::AlignRight);
        // Both pageFooter(8) calls reach the same band, so the label and the page number come out
        // side by side on one line.
        r.pageFooter(8).addLabel("lblMarca", {0, 2, 60, 5}, "MARVESSA Software", Font{"Verdana", 8});
        r.pageFooter(8).addSystemVariable("sysPagina", {150, 2, 40, 5}, SystemKind::PageNOfM, {}, Font{"Arial", 8},
                                          Qt::AlignRight);
    }
};

class Devices : public reporttest::ReportTest {
protected:
    // GoogleTest builds a new fixture for each test, so files of one test never meet those of
    // another; the directory goes away with the fixture.
    QTemporaryDir dir;
    QString path(const QString& name) const { return dir.filePath(name); }
};

TEST_F(Devices, PdfReadsBackWithEmbeddedFonts)
{
    SmallReport s;
    const Document doc = s.r.generate();
    writePdf(doc, path("small.pdf"), "Relatório de teste");
    const QString text = programOutput("pdftotext", {"-layout", path("small.pdf"), "-"});
    QStringList lines;
    // Blank lines and runs of spaces depend on how pdftotext imitates the layout. Dropping them
    // leaves one line per printed band, with its columns one space apart.
    for (const QString& line : text.split('\n'))
        if (!line.trimmed().isEmpty())
            lines << line.simplified();
    ASSERT_GE(lines.size(), 5) << text.toStdString();
    EXPECT_EQ(lines[0], "Relatório de Vendas");
    EXPECT_EQ(lines[1], "Açougue São João 1.234,50");
    EXPECT_EQ(lines[2], "Padaria Pão Quente -20,00");
    EXPECT_EQ(lines[3], "1.214,50");
    EXPECT_EQ(lines[4], "MARVESSA Software Página 1 de 1");

    const QString fonts = programOutput("pdffonts", {path("small.pdf")});
    // The layout asks for Arial and Verdana; these are the families expected in the PDF in their
    // place. A contains() test is needed because an embedded subset carries a prefix before the
    // family name.
    for (const char* family : {"LiberationSans", "DejaVuSans"}) {
        SCOPED_TRACE(family);
        bool embedded = false;
        for (const QString& line : fonts.split('\n'))
            if (line.contains(family) && line.contains(" yes "))
                embedded = true;
        EXPECT_TRUE(embedded) << fonts.toStdString();
    }
}

TEST_F(Devices, PrinterHonoursTheDialogAndItsPageRange)
{
    SmallReport s(120);
    const Document doc = s.r.generate();
    ASSERT_GE(doc.pageCount(), 3);

    int dialogs = 0;
    // Stands in for the user: the range arrives preset to the whole document, is narrowed to page
    // 2, and true lets the printing go on.
    setPrintDialog([&](QPrinter& printer, bool allowPrintToFile) {
        ++dialogs;
        EXPECT_TRUE(allowPrintToFile);
        EXPECT_EQ(printer.toPage(), doc.pageCount());
        printer.setPrintRange(QPrinter::PageRange);
        printer.setFromTo(2, 2);
        return true;
    });
    QPrinter printer(QPrinter::HighResolution);
    PrintOptions options;
    options.allowPrintToFile = true;
    options.outputFile = path("printed.pdf");
    EXPECT_TRUE(printDocument(doc, printer, options));
    EXPECT_EQ(dialogs, 1);
    const QString info = programOutput("pdfinfo", {path("printed.pdf")});
    // The newline in the pattern keeps a count such as 10 or 12 from passing as 1.
    EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+1\\n"))) << info.toStdString();
    const QString text = programOutput("pdftotext", {"-layout", path("printed.pdf"), "-"});
    // The printed page keeps its number and total from the document, although the PDF holds a
    // single page.
    EXPECT_TRUE(text.contains(QStringLiteral("Página 2 de %1").arg(doc.pageCount()))) << text.toStdString();

    // Cancelled: nothing printed.
    setPrintDialog([](QPrinter&, bool) { return false; });
    QPrinter other(QPrinter::HighResolution);
    options.outputFile = path("cancelled.pdf");
    EXPECT_FALSE(printDocument(doc, other, options));
    EXPECT_FALSE(QFile::exists(path("cancelled.pdf")));
    // The handler is not tied to the fixture, so it is cleared here or it would still answer in
    // later tests.
    setPrintDialog({});
}

TEST_F(Devices, OutputFollowsTheReportDevice)
{
    SmallReport s;
    s.r.device = Device::PdfFile;
    s.r.fileName = path("direct.pdf");
    EXPECT_TRUE(output(s.r));
    EXPECT_TRUE(programOutput("pdftotext", {path("direct.pdf"), "-"}).contains("Padaria Pão Quente"));

    s.r.device = Device::Printer;
    // Without the dialog, the file name alone sends the printer's output into a PDF.
    s.r.showPrintDialog = false;
    s.r.fileName = path("printer.pdf");
    EXPECT_TRUE(output(s.r));
    EXPECT_TRUE(programOutput("pdftotext", {path("printer.pdf"), "-"}).contains("1.214,50"));

    s.r.device = Device::Screen;
    // Must run before a screen device is set: with none, output() throws instead of returning
    // false.
    EXPECT_THROW(output(s.r), std::runtime_error);
    int shown = 0;
    setScreenDevice([&](Report& report, Document& doc) {
        EXPECT_EQ(&report, &s.r);
        shown = doc.pageCount();
    });
    EXPECT_TRUE(output(s.r));
    EXPECT_EQ(shown, 1);
    setScreenDevice({});
}

TEST_F(Devices, PageImagesScaleWithTheZoom)
{
    SmallReport s;
    const Document doc = s.r.generate();
    // Pixels per millimetre at 96 dpi, about 3.78: a 210 mm page is 793.7 pixels wide, rounded up
    // to 794.
    const double ppm = 96 / 25.4;
    const QImage normal = pageImage(doc, 0, ppm);
    const QImage doubled = pageImage(doc, 0, 2 * ppm);
    EXPECT_EQ(normal.width(), qCeil(210 * ppm));
    // Sizes are rounded to whole pixels at either zoom, so twice the normal size may be one pixel
    // off.
    EXPECT_NEAR(doubled.width(), 2 * normal.width(), 1);
    EXPECT_NEAR(doubled.height(), 2 * normal.height(), 1);

    // Dark pixels where the title is drawn (margin 6.35 mm, top 2 mm, 14 pt), none in the
    // empty lower half of the page.
    auto darkIn = [](const QImage& image, QRect area) {
        int dark = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (qGray(image.pixel(x, y)) < 128)
                    ++dark;
        return dark;
    };
    // Converts to pixels of the doubled image only, hence the factor 2.
    const auto mm = [&](double v) { return int(v * 2 * ppm); };
    EXPECT_GT(darkIn(doubled, QRect(mm(6.35), mm(8.35), mm(60), mm(6))), 100);
    // The summary ends at 6.35 + 15 + 2 * 6 + 8 = 41.35 mm and the footer starts at 282.65 mm, so
    // 150 to 250 mm must stay blank.
    EXPECT_EQ(darkIn(doubled, QRect(mm(10), mm(150), mm(150), mm(100))), 0);
}

}  // namespace
