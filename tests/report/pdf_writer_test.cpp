// The engine's PDF writer read back with poppler's tools: every kind of command, many pages
// through the page store, and the fallback for characters its fonts do not have.
#include "layout_fixture.h"

#include "report/devices.h"

#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "program_output.h"

using namespace report;
using testsupport::programOutput;

namespace {

class PdfWriting : public reporttest::ReportTest {
protected:
    QTemporaryDir dir;
    QString path(const QString& name) const { return dir.filePath(name); }

    // rendered() and darkIn() must share this resolution: the one draws the page with it, the
    // other turns millimetres into its pixels.
    static constexpr double dpi = 150;

    // Page `page` of `pdf` in grey at 150 dpi.
    QImage rendered(const QString& pdf, int page)
    {
        // pdftoppm takes a name prefix, not a file name, and adds the page number itself; the same
        // number for -f and -l limits it to one page.
        programOutput("pdftoppm", {"-r", QString::number(dpi), "-gray", "-f", QString::number(page), "-l", QString::number(page), pdf,
                         path("page")});
        const QString file = path(QStringLiteral("page-%1.pgm").arg(page));
        QImage image(file);
        // The tool pads the number to the digits of the document's page count, so page 1 of a
        // 12-page file is page-01.pgm. If neither name loads, the image returned is null and the
        // caller has to check it before reading pixels.
        if (image.isNull())
            image.load(path(QStringLiteral("page-%1.pgm").arg(page, 2, 10, QChar(u'0'))));
        return image;
    }
    static int darkIn(const QImage& image, QRectF mm)
    {
        // At 150 dpi a millimetre is 5.906 pixels; an area from 12 to 48 mm covers columns 70 to
        // 282. Nothing is clipped, so the area must lie on the page.
        const double ppm = dpi / 25.4;
        int dark = 0;
        for (int y = int(mm.top() * ppm); y < int(mm.bottom() * ppm); ++y)
            for (int x = int(mm.left() * ppm); x < int(mm.right() * ppm); ++x)
                if (qGray(image.pixel(x, y)) < 128)
                    ++dark;
        return dark;
    }
};

TEST_F(PdfWriting, EveryKindOfCommandReadsBack)
{
    Report r;
    // The 10 mm margins shift the band's coordinates on paper: the shape placed at (0, 20) starts
    // at (10, 30), and its test area (12, 32, 36, 16) stays 2 mm inside each edge.
    r.page.margins = QMarginsF(10, 10, 10, 10);
    r.documentTitle = "Teste de gravação";
    Band& title = r.title(120);
    // Capitals: nothing of the text reaches below its baseline but the underline.
    title.addLabel("lblSublinhado", {0, 0, 120, 6}, "RELATORIO DE VENDAS", Font{"Arial", 12, true, false, true});
    title.addLabel("lblDireita", {100, 8, 90, 5}, "Avaliação à direita", Font{"Verdana", 9}, Qt::AlignRight);
    title.addShape("shpPreto", {0, 20, 40, 20}, qRgb(0, 0, 0));
    title.addLine("linRegua", {0, 45, 190, 1}, 2);
    title.addCheckBox("chkMarcado", {60, 20, 20, 20}, true);
    Image& logo = title.addImage("imgLogo", {100, 20, 40, 20});
    QImage picture(40, 20, QImage::Format_ARGB32);
    picture.fill(qRgb(200, 0, 0));
    // The right half is fully transparent black. If the alpha were lost it would print black and
    // the area over that half would count dark pixels; the alpha is also what the smask entry is
    // looked up for.
    for (int x = 20; x < 40; ++x)
        for (int y = 0; y < 20; ++y)
            picture.setPixel(x, y, qRgba(0, 0, 0, 0));
    logo.picture = picture;
    const Document doc = r.generate();
    writePdf(doc, path("kinds.pdf"), r.documentTitle);

    const QString info = programOutput("pdfinfo", {path("kinds.pdf")});
    EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+1\\n"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("Teste de gravação"))) << info.toStdString();
    const QString text = programOutput("pdftotext", {"-layout", path("kinds.pdf"), "-"});
    EXPECT_TRUE(text.contains(QStringLiteral("RELATORIO DE VENDAS"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Avaliação à direita"))) << text.toStdString();
    const QString images = programOutput("pdfimages", {"-list", path("kinds.pdf")});
    EXPECT_TRUE(images.contains(QRegularExpression("\\bimage\\s+40\\s+20\\b"))) << images.toStdString();
    EXPECT_TRUE(images.contains(QRegularExpression("\\bsmask\\s+40\\s+20\\b"))) << images.toStdString();

    const QImage page = rendered(path("kinds.pdf"), 1);
    ASSERT_FALSE(page.isNull());
    struct Area {
        const char* name;
        QRectF mm;  // on the paper
        bool dark;
    };
    const Area areas[] = {
        {"black shape", {12, 32, 36, 16}, true},
        {"red half of the image", {112, 32, 16, 16}, true},
        {"transparent half of the image", {132, 32, 16, 16}, false},
        {"rule", {20, 55, 150, 1.5}, true},
        {"underline below the title", {12, 14.0, 40, 1.0}, true},
        {"below the underline", {12, 15.5, 40, 1.0}, false},
        {"inside the check box, off the tick", {74, 34, 4, 3}, false},
        {"empty paper", {20, 100, 150, 100}, false},
    };
    for (const Area& a : areas) {
        SCOPED_TRACE(a.name);
        const int dark = darkIn(page, a.mm);
        if (a.dark) {
            // The underline area is 40 mm wide, 236 pixels, so the count must pass 188: a rule one
            // pixel high is enough, a few scattered dark pixels are not.
            EXPECT_GT(dark, int(a.mm.width() * dpi / 25.4 * 0.8));  // at least a line across
        } else {
            EXPECT_EQ(dark, 0);
        }
    }
    // The right-aligned text ends at its box's right edge (10 + 190 mm).
    EXPECT_GT(darkIn(page, {196, 18, 4, 5}), 0);
    EXPECT_EQ(darkIn(page, {200.5, 18, 5, 5}), 0);
}

TEST_F(PdfWriting, ThousandsOfRowsThroughTheStoreKeepTheirPageCount)
{
    MemoryRows rows({"N"});
    for (int i = 1; i <= 900; ++i)
        rows.append({i});
    Report r;
    Pipeline& p = r.addPipeline("Q", &rows);
    r.setPipeline(&p);
    r.detail(5).addText("txtN", {0, 0, 30, 4}, &p, "N", "0000");
    r.pageFooter(10).addSystemVariable("sysPagina", {100, 2, 60, 5}, SystemKind::PageNOfM);
    r.device = Device::PdfFile;
    r.fileName = path("long.pdf");
    EXPECT_TRUE(output(r));
    const QRegularExpressionMatch pages =
        QRegularExpression("Pages:\\s+(\\d+)\\n").match(programOutput("pdfinfo", {path("long.pdf")}));
    ASSERT_TRUE(pages.hasMatch());
    const int count = pages.captured(1).toInt();
    // 900 rows of 5 mm make 4500 mm, so there are at least 15 pages as long as one page takes no
    // more than 300 mm of them.
    EXPECT_GE(count, 15);
    const QString last = programOutput("pdftotext", {"-f", QString::number(count), "-l", QString::number(count), path("long.pdf"), "-"});
    EXPECT_TRUE(last.contains("0900")) << last.toStdString();
    // arg() fills both %1 places, so the footer of the last page must name the same number twice,
    // as page and as total.
    EXPECT_TRUE(last.contains(QStringLiteral("Página %1 de %1").arg(count))) << last.toStdString();
}

TEST_F(PdfWriting, CharacterTheFontLacksStillPrints)
{
    Report r;
    r.title(20).addLabel("lblSimbolo", {0, 0, 120, 6}, QStringLiteral("Sorria \u263A agora"), Font{"Arial", 12});
    const Document doc = r.generate();
    // Only the extracted text is checked: whichever way the page was written, the symbol must
    // still map back to U+263A.
    writePdf(doc, path("symbol.pdf"));
    const QString text = programOutput("pdftotext", {path("symbol.pdf"), "-"});
    EXPECT_TRUE(text.contains(QStringLiteral("Sorria"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\u263A"))) << text.toStdString();
}

}  // namespace
