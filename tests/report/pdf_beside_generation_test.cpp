// The PDF written on a second thread while pages generate: the same file as written after
// generation (pages in order, page counts, two passes, the QPdfWriter fallback), valid for
// qpdf; a failed write stops generation; a generation that fails or is cancelled leaves no
// file.
#include "layout_fixture.h"

#include "report/devices.h"
#include "report/pdf_beside_generation.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <stdexcept>

#include "full_disk.h"
#include "program_output.h"

using namespace report;
using testsupport::programOutput;

namespace {

// Compares a PDF written while pages generate with one written from a finished store, and checks
// what is left behind when either side fails. Each test fills a Report from rows held by the
// fixture, and each case then hands it to generateWithPdf with a new PageStore. The files go to a
// temporary directory made afresh for each test. Comparing them needs the external programs
// pdfinfo, pdftotext and qpdf. The rows have to live as long as a report may still generate from
// them.
class PdfBesideGeneration : public reporttest::ReportTest {
protected:
    QTemporaryDir dir;
    QString path(const QString& name) const { return dir.filePath(name); }

    // `rows` numbered rows, five millimetres each: about 55 a page.
    void fill(Report& r, int rows)
    {
        // The report gets a bare pointer to these rows. Another call destroys them, so make it
        // only when a report filled earlier will not generate again.
        data = std::make_unique<MemoryRows>(QStringList{"N", "NOME"});
        for (int i = 1; i <= rows; ++i)
            data->append({i, QStringLiteral("Cliente %1 Ltda.").arg(i)});
        Pipeline& p = r.addPipeline("Q", data.get());
        r.setPipeline(&p);
        Band& detail = r.detail(5);
        detail.addText("txtN", {0, 0, 30, 4}, &p, "N", "0000");
        detail.addText("txtNome", {40, 0, 90, 4}, &p, "NOME");
        detail.addLine("linBase", {0, 4.5, 190, 0}, 1);
    }

    static QByteArray withoutDate(QByteArray pdf)
    {
        // The two files are written at different moments, so this stamp may differ while
        // everything else agrees.
        static const QRegularExpression date(QStringLiteral("CreationDate \\(D:\\d{14}\\)"));
        // Latin-1 turns each byte into one character and back, so the non-ASCII bytes of the file
        // come through the replacement unchanged.
        return QString::fromLatin1(pdf).replace(date, QStringLiteral("CreationDate (D:0)")).toLatin1();
    }
    static QByteArray read(const QString& file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static bool qpdfAccepts(const QString& file)
    {
        QProcess qpdf;
        qpdf.start("qpdf", {"--check", file});
        // Waits without a time limit. False also covers a qpdf that did not start or crashed, and
        // a file that only draws warnings, for which qpdf exits with 3.
        return qpdf.waitForFinished(-1) && qpdf.exitStatus() == QProcess::NormalExit && qpdf.exitCode() == 0;
    }
    static int pageCountOf(const QString& file)
    {
        // Looks for a line such as "Pages: 55". Without one the result is -1, which equals no real
        // page count, so a missing file fails the comparison.
        const QRegularExpressionMatch m =
            QRegularExpression("Pages:\\s+(\\d+)\\n").match(programOutput("pdfinfo", {file}));
        return m.hasMatch() ? m.captured(1).toInt() : -1;
    }

    std::unique_ptr<MemoryRows> data;
};

TEST_F(PdfBesideGeneration, SameFileAsWrittenAfterGeneration)
{
    const struct Case {
        const char* name;
        std::function<void(Report&)> shape;
        bool throughQt;  // a character the embedded fonts lack: QPdfWriter writes the file
    } cases[] = {
        {"plain pages", [](Report&) {}, false},
        {"page N of M on every page",
         [](Report& r) { r.pageFooter(10).addSystemVariable("sysPagina", {100, 2, 60, 5}, SystemKind::PageNOfM); },
         false},
        {"page count from the tenth page on",
         [](Report& r) {
             Band& footer = r.pageFooter(10);
             auto& count = footer.addSystemVariable("sysTotal", {100, 2, 60, 5}, SystemKind::PageCount);
             // Hidden on pages 1 to 9, so the total is first needed on page 10. The captures refer
             // to the Report and its variable themselves, so they stay good after this lambda
             // returns.
             footer.beforePrint = [&r, &count] { count.visible = r.pageNumber() >= 10; };
         },
         false},
        {"two passes", [](Report& r) { r.passes = 2; }, false},
        {"character the fonts lack",
         [](Report& r) { r.title(10).addLabel("lblSimbolo", {0, 0, 120, 6}, QStringLiteral("Sorria \u263A"), Font{"Arial", 12}); },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Report r;
        // At about 55 rows a page this gives some 55 pages, above the 40 asserted below.
        fill(r, 3000);
        c.shape(r);
        PageStore during;
        generateWithPdf(r, during, path("during.pdf"), "Vendas");
        PageStore after;
        // The same report generates again into a store of its own, and only then is the second PDF
        // written.
        r.generate(after);
        writePdf(after, path("after.pdf"), "Vendas");

        ASSERT_GT(during.pageCount(), 40);
        EXPECT_EQ(during.pageCount(), after.pageCount());
        EXPECT_EQ(pageCountOf(path("during.pdf")), after.pageCount());
        EXPECT_EQ(programOutput("pdftotext", {path("during.pdf"), "-"}), programOutput("pdftotext", {path("after.pdf"), "-"}));
        // A file from QPdfWriter is held to the same page count and text, but not to the same
        // bytes.
        if (!c.throughQt) {
            EXPECT_EQ(withoutDate(read(path("during.pdf"))), withoutDate(read(path("after.pdf"))));
            EXPECT_TRUE(qpdfAccepts(path("during.pdf")));
        }
    }
}

TEST_F(PdfBesideGeneration, FailedWriteStopsGenerationAndIsThrown)
{
    Report r;
    fill(r, 60000);  // about 1,100 pages; the file's first 256 KB are written after some 200
    QTemporaryDir mountPoint;
    ASSERT_TRUE(mountPoint.isValid());
    const struct {
        const char* name;
        bool fullDisk;  // the file on a 256 KB file system of its own
        QString file;
    } cases[] = {
        {"file cannot be created", false, path("no-such-folder/x.pdf")},
        {"disk full after some pages", true, mountPoint.filePath("x.pdf")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.fullDisk && !testsupport::mountSmallFileSystem(mountPoint.path())) {
            // Taken first thing, before another call can change errno.
            const std::string why = testsupport::mountFailure(errno);
            // Either branch leaves the test at once: a skip where tmpfs was opted out of,
            // otherwise a failure, so a missing mount does not pass unnoticed.
            if (testsupport::tmpfsOptedOut())
                GTEST_SKIP() << why;
            FAIL() << why;
        }
        PageStore pages;
        try {
            generateWithPdf(r, pages, c.file, "Vendas");
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains("cannot write the PDF file " + c.file)) << e.what();
        }
        // Generation ran at most a queue's length past the failed page.
        EXPECT_LT(pages.pageCount(), 300);
        // Checked before unmounting; afterwards the path would lead to the directory underneath,
        // where the file is absent in any case.
        EXPECT_FALSE(QFile::exists(c.file));
        if (c.fullDisk)
            testsupport::unmountFileSystem(mountPoint.path());
    }
}

TEST_F(PdfBesideGeneration, FailedOrCancelledGenerationLeavesNoFile)
{
    Report r;
    fill(r, 3000);
    const struct {
        const char* name;
        std::function<void(Report&, PageStore&)> stop;
        const char* message;
    } cases[] = {
        {"a handler throws",
         [](Report& r, PageStore&) {
             r.detail(5).beforePrint = [&r] {
                 if (r.pageNumber() == 20)
                     throw std::runtime_error("lookup failed");
             };
         },
         "lookup failed"},
        {"the store is cancelled",
         [](Report& r, PageStore& pages) {
             // Runs for each row of page 20, so cancel may be called many times. It refers to this
             // case's store, so the report must not generate with this handler once that store is
             // gone.
             r.detail(5).beforePrint = [&r, &pages] {
                 if (r.pageNumber() == 20)
                     pages.cancel();
             };
         },
         "report generation cancelled"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PageStore pages;
        // Both cases share r, so the second handler has to replace the first; otherwise page 20
        // would still throw "lookup failed".
        c.stop(r, pages);
        try {
            generateWithPdf(r, pages, path("stopped.pdf"), "Vendas");
            ADD_FAILURE() << "no error";
        } catch (const std::exception& e) {
            // The whole message must match, so an exception from a handler arrives with its text
            // unaltered.
            EXPECT_STREQ(e.what(), c.message);
        }
        // Generation stops while page 20 is being composed, so no later page can be in the store.
        EXPECT_LE(pages.pageCount(), 20);
        EXPECT_FALSE(QFile::exists(path("stopped.pdf")));
    }
    // Lists hidden files too, so a leftover under another name would also be found.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

}  // namespace
