// report_bench: generates a ~500-page report (two group levels, sums and averages, page
// header with column headings, page footer "Página N de M") from synthetic rows and writes
// it to PDF. The baseline draws the same texts at the same positions straight into a
// QPdfWriter with QPainter, with no layout work at all.
//
// Then the same report at 100, 1,000 and 4,000 pages, each size in a process of its own so
// that peak memory (ru_maxrss) is that size's: generation time per page, PDF pages per
// second and peak memory when writing PDF; the preview's wait for its first page (a 10-page
// report is the yardstick) and its peak memory with every page generated. The rows are
// computed on demand, so the figures are the engine's and not the rows'.
//
// Times are CPU seconds of the process (the build machines are shared), except the first
// page in the preview, which is the wall time a person waits. Prints the timings, pages per
// second, the time to draw one page on screen, peak memory and, last,
// `ratio=<engine time / baseline time>` for the ~500 pages to PDF.
//
//   report_bench [rows] [output folder]      defaults: 21500 rows, the temporary folder
//   report_bench --no-scale [rows] [folder]  the ~500 pages only
//   report_bench --child pdf|preview|first-page PAGES FOLDER
//                                            one size alone (for farm-bench pairs): PDF
//                                            through the store; the preview's first page
//                                            and peak; or open, page 1 drawn, close
#include "forms/report/f_preview.h"
#include "forms/report/page_viewer.h"
#include "report/devices.h"
#include "report/layout.h"
#include "report/page_store.h"
#include "process_figures.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QElapsedTimer>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <QPainter>
#include <QPdfWriter>
#include <QPageLayout>
#include <QPageSize>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <cstdlib>
#include <ctime>
#include <sys/resource.h>

using namespace report;

namespace {

using bench::cpuSeconds;
using bench::peakKb;

class SyntheticRows : public RowSource {
public:
    explicit SyntheticRows(int count) : m_count(count) {}

    void first() override { m_pos = 0; }
    void last() override { m_pos = m_count - 1; }
    void next() override { m_pos = std::min(m_pos + 1, m_count); }
    void prior() override { m_pos = std::max(m_pos - 1, -1); }
    bool eof() const override { return m_count == 0 || m_pos >= m_count; }
    bool bof() const override { return m_count == 0 || m_pos < 0; }
    int recordCount() const override { return m_count; }
    int recNo() const override { return m_pos >= 0 && m_pos < m_count ? m_pos + 1 : 0; }
    void setRecNo(int recNo) override { m_pos = recNo - 1; }
    QVariant value(const QString& field) const override
    {
        static const QStringList columns = {"REGIAO", "CLIENTE", "PRODUTO", "DESCRICAO", "QUANTIDADE",
                                            "PESO", "PRECO", "VALOR", "CUSTO"};
        const int i = m_pos;
        auto hash = [i](unsigned salt) {
            unsigned x = unsigned(i) * 2654435761u + salt * 40503u;
            x ^= x >> 15;
            x *= 2246822519u;
            x ^= x >> 13;
            return x & 0xFFFF;
        };
        const double qty = 1 + hash(1) % 500;
        const double price = (hash(2) % 100000) / 100.0;
        switch (columns.indexOf(field.toUpper())) {
        case 0: return QStringLiteral("Região %1").arg(i * 8 / std::max(1, m_count) + 1);
        case 1: return QStringLiteral("Cliente %1 Ltda.").arg(i / 37 + 1, 5, 10, QChar(u'0'));
        case 2: return QStringLiteral("P%1").arg(hash(3) % 9000 + 1000);
        case 3: return QStringLiteral("Produto de teste número %1").arg(hash(4) % 500);
        case 4: return qty;
        case 5: return qty * 1.375;
        case 6: return price;
        case 7: return qty * price;
        case 8: return qty * price * 0.71;
        default: return QVariant();
        }
    }

private:
    int m_count;
    int m_pos = 0;
};

int rowsFor(int pages)
{
    return int(std::lround(pages * 21500.0 / 508));
}

struct Column {
    const char* heading;
    const char* field;
    const char* format;
    double left, width;
};

const Column columns[] = {
    {"Produto", "PRODUTO", "", 0, 14},
    {"Descrição", "DESCRICAO", "", 15, 60},
    {"Qtde", "QUANTIDADE", "#,0;-#,0", 80, 20},
    {"Peso", "PESO", "#,0.000;-#,0.000", 102, 25},
    {"Preço", "PRECO", "#,0.000;-#,0.000", 130, 25},
    {"Venda", "VALOR", "#,0.00;-#,0.00", 160, 30},
    {"Custo", "CUSTO", "#,0.00;-#,0.00", 195, 30},
};

void buildReport(Report& r, Pipeline& p)
{
    r.page.orientation = Orientation::Landscape;
    const Font heading{"Arial", 6, true};
    const Font detail{"Arial", 6};
    Band& header = r.pageHeader(22);
    header.addLabel("lblTitulo", {150, 2, 133.6, 8}, "Relatório de Vendas por Região", Font{"Arial", 14, true},
                    Qt::AlignRight);
    header.addLine("linTopo", {0, 12, 284.3, 1}, 0.75);
    for (const Column& c : columns)
        header.addLabel(QStringLiteral("lbl%1").arg(c.field), {c.left, 16, c.width, 4}, c.heading, heading,
                        QString(c.format).isEmpty() ? Qt::AlignLeft : Qt::AlignRight);
    header.addLine("linTitulos", {0, 20.5, 284.3, 1}, 0.5);

    Group& region = r.addGroup("grpRegiao", "REGIAO");
    region.header(6).addShape("shpRegiao", {0, 0.5, 284.3, 5}, qRgb(0xC0, 0xC0, 0xC0));
    region.header(6).addText("txtRegiao", {1, 1, 100, 4}, &p, "REGIAO", {}, Font{"Arial", 8, true});
    Group& client = r.addGroup("grpCliente", "CLIENTE");
    client.header(5).addText("txtCliente", {1, 0.5, 120, 4}, &p, "CLIENTE", {}, Font{"Arial", 7, true});
    Band& d = r.detail(3.7);
    for (const Column& c : columns)
        d.addText(QStringLiteral("txt%1").arg(c.field), {c.left, 0, c.width, 3.5}, &p, c.field, c.format, detail,
                  QString(c.format).isEmpty() ? Qt::AlignLeft : Qt::AlignRight);
    auto totals = [&](Band& band, Group* reset, const QString& caption, const QString& prefix) {
        band.addLine(prefix + "Linha", {80, 0, 145, 1}, 0.5);
        band.addLabel(prefix + "Legenda", {15, 0.8, 60, 4}, caption, Font{"Arial", 7, true});
        for (const Column& c : columns) {
            if (QString(c.format).isEmpty())
                continue;
            const bool average = QString(c.field) == "PRECO";
            band.addCalc(prefix + c.field, {c.left, 0.8, c.width, 3.5}, average ? CalcKind::Average : CalcKind::Sum,
                         &p, c.field, reset, c.format, Font{"Arial", 6, true}, Qt::AlignRight);
        }
    };
    totals(client.footer(5), &client, "Total Cliente:", "cli");
    totals(region.footer(6), &region, "Total Região:", "reg");
    totals(r.summary(8), nullptr, "Total Geral:", "ger");

    Band& footer = r.pageFooter(6);
    footer.addLine("linRodape", {0, 0, 284.3, 1}, 0.5);
    footer.addLabel("lblMarca", {0, 1.5, 60, 4}, "MARVESSA Software", Font{"Verdana", 8});
    footer.addSystemVariable("sysEmissao", {150, 1.5, 50, 4}, SystemKind::PrintDateTime, {}, Font{"Arial", 8});
    footer.addSystemVariable("sysPagina", {234.3, 1.5, 50, 4}, SystemKind::PageNOfM, {}, Font{"Arial", 8},
                             Qt::AlignRight);
}

// The baseline: the same texts and rules, drawn by hand.
double baseline(const Document& doc, const QString& file)
{
    struct Text {
        QRectF rect;
        int font;
        int align;
        QString text;
    };
    std::vector<std::vector<Text>> pages(size_t(doc.pageCount()));
    for (int i = 0; i < doc.pageCount(); ++i)
        for (const Command& c : doc.pages[size_t(i)].commands)
            if (c.kind == Command::Kind::Text)
                pages[size_t(i)].push_back({c.rect(), c.style, c.align, c.text});

    QElapsedTimer timer;
    timer.start();
    const double cpuStart = cpuSeconds();
    QPdfWriter writer(file);
    writer.setResolution(1200);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF()));
    QPainter painter(&writer);
    const double ppm = 1200 / 25.4;
    std::vector<QFont> fonts;
    for (const Font& f : doc.fonts) {
        QFont q(f.family);
        q.setPointSizeF(f.size);
        q.setBold(f.bold);
        q.setItalic(f.italic);
        fonts.push_back(q);
    }
    for (size_t i = 0; i < pages.size(); ++i) {
        if (i > 0)
            writer.newPage();
        int current = -1;
        for (const Text& t : pages[i]) {
            if (t.font != current) {
                painter.setFont(fonts[size_t(t.font)]);
                current = t.font;
            }
            const QRectF r(t.rect.x() * ppm, t.rect.y() * ppm, t.rect.width() * ppm, t.rect.height() * ppm);
            painter.drawText(r, t.align | Qt::TextDontClip | Qt::TextSingleLine, t.text);
        }
    }
    painter.end();
    std::printf("baseline: %.3f s wall\n", timer.nsecsElapsed() / 1e9);
    return cpuSeconds() - cpuStart;
}

}  // namespace

// One size in this process: generation into the page store and the PDF written from it.
int childPdf(int pages, const QString& folder)
{
    SyntheticRows rows(rowsFor(pages));
    Report r("rptBench");
    Pipeline& p = r.addPipeline("Q_Vendas", &rows);
    r.setPipeline(&p);
    buildReport(r, p);
    const double start = cpuSeconds();
    PageStore store;
    r.generate(store);
    const double generated = cpuSeconds();
    writePdf(store, folder + QStringLiteral("/report_bench_%1.pdf").arg(pages), "report_bench");
    const double written = cpuSeconds();
    std::printf("pages=%d generate_ms_per_page=%.4f pdf_pages_per_s=%.1f peak_kb=%ld\n", store.pageCount(),
                (generated - start) * 1000 / std::max(1, store.pageCount()),
                store.pageCount() / std::max(1e-9, written - start), peakKb());
    return 0;
}

// One size in the preview: the wait for page 1 (the median of three openings, each closed
// as soon as page 1 is drawn), then one opening to the last page for peak memory.
int childPreview(int pages, bool firstPageOnly)
{
    SyntheticRows rows(rowsFor(pages));
    Report r("rptBench");
    Pipeline& p = r.addPipeline("Q_Vendas", &rows);
    r.setPipeline(&p);
    buildReport(r, p);
    r.passes = 2;  // the harder case: the page count is known after a whole pass
    auto open = [&](bool toTheEnd) {
        TF_Preview preview;
        preview.resize(1280, 900);
        double firstMs = -1;
        QElapsedTimer timer;
        QTimer::singleShot(0, &preview, [&] {
            quira::PageViewer* viewer = preview.viewer;
            if (viewer->pageCount() == 0) {
                QEventLoop wait;
                QObject::connect(viewer, &quira::PageViewer::pageChanged, &wait, [&](int page) {
                    if (page > 0)
                        wait.quit();
                });
                QTimer::singleShot(60000, &wait, &QEventLoop::quit);
                wait.exec();
            }
            if (viewer->pageCount() > 0) {
                viewer->currentPageImage();
                firstMs = timer.nsecsElapsed() / 1e6;
            }
            if (toTheEnd) {
                if (!QTest::qWaitFor([&] { return preview.Executed; }, 600000))
                    std::fprintf(stderr, "generation did not end\n");
                viewer->lastPage();
                viewer->currentPageImage();
            }
            preview.close();
        });
        timer.start();
        preview.Execute(r);
        return firstMs;
    };
    if (firstPageOnly) {
        std::printf("pages=%d first_page_ms=%.2f\n", pages, open(false));
        return 0;
    }
    open(false);  // warms fonts and the window
    std::vector<double> waits;
    for (int i = 0; i < 3; ++i)
        waits.push_back(open(false));
    std::sort(waits.begin(), waits.end());
    const double start = cpuSeconds();
    open(true);
    std::printf("pages=%d first_page_ms=%.2f all_cpu_s=%.3f peak_kb=%ld\n", pages, waits[1], cpuSeconds() - start,
                peakKb());
    return 0;
}

// Runs this program on one size and returns the value of `key` from what it prints.
struct ChildResult {
    QMap<QString, double> values;
    double operator[](const QString& key) const { return values.value(key, -1); }
};

ChildResult runChild(const QString& program, const QString& mode, int pages, const QString& folder)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(program, {QStringLiteral("--child"), mode, QString::number(pages), folder});
    ChildResult result;
    if (!child.waitForFinished(900000))
        return result;
    const QString out = QString::fromUtf8(child.readAllStandardOutput());
    for (const QString& line : out.split(u'\n'))
        for (const QString& pair : line.split(u' ', Qt::SkipEmptyParts)) {
            const qsizetype eq = pair.indexOf(u'=');
            if (eq > 0)
                result.values[pair.left(eq)] = pair.mid(eq + 1).toDouble();
        }
    return result;
}

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    QStringList args = app.arguments().mid(1);
    if (args.size() == 4 && args[0] == QLatin1String("--child"))
        return args[1] == QLatin1String("pdf") ? childPdf(args[2].toInt(), args[3])
                                               : childPreview(args[2].toInt(), args[1] == QLatin1String("first-page"));
    const bool scale = !args.removeAll(QStringLiteral("--no-scale"));
    const int rowCount = args.size() > 0 ? args[0].toInt() : 21500;
    const QString folder = args.size() > 1 ? args[1] : QDir::tempPath();

    SyntheticRows rows(rowCount);
    Report r("rptBench");
    Pipeline& p = r.addPipeline("Q_Vendas", &rows);
    r.setPipeline(&p);
    buildReport(r, p);

    QElapsedTimer timer;
    timer.start();
    const double cpuStart = cpuSeconds();
    const Document doc = r.generate();
    const double generateSeconds = cpuSeconds() - cpuStart;
    const QString engineFile = folder + "/report_bench_engine.pdf";
    writePdf(doc, engineFile, "report_bench");
    const double engineSeconds = cpuSeconds() - cpuStart;
    const double engineWall = timer.nsecsElapsed() / 1e9;
    const long engineKb = peakKb();

    size_t commands = 0;
    for (const Page& page : doc.pages)
        commands += page.commands.size();

    // Screen: one page at 100 % (96 dpi), averaged over pages spread through the report.
    const double screenStart = cpuSeconds();
    const int samples = std::min(50, doc.pageCount());
    for (int i = 0; i < samples; ++i)
        pageImage(doc, i * doc.pageCount() / samples, 96 / 25.4);
    const double screenMs = (cpuSeconds() - screenStart) * 1000 / std::max(1, samples);

    const double baseSeconds = baseline(doc, folder + "/report_bench_baseline.pdf");

    // The way PDF export goes: pages into the store on disk, written from there.
    const double storeStart = cpuSeconds();
    {
        PageStore store;
        r.generate(store);
        writePdf(store, folder + "/report_bench_store.pdf", "report_bench");
    }
    const double storeSeconds = cpuSeconds() - storeStart;

    std::printf("rows=%d pages=%d commands=%zu\n", rowCount, doc.pageCount(), commands);
    std::printf("engine: generate %.3f s, generate+pdf %.3f s CPU (%.3f s wall), %.1f pages/s\n", generateSeconds,
                engineSeconds, engineWall, doc.pageCount() / engineSeconds);
    std::printf("screen: %.2f ms per page image at 100 %%\n", screenMs);
    std::printf("baseline: %.3f s CPU, %.1f pages/s\n", baseSeconds, doc.pageCount() / baseSeconds);
    std::printf("engine through the page store: generate+pdf %.3f s CPU, %.1f pages/s\n", storeSeconds,
                doc.pageCount() / storeSeconds);
    std::printf("peak memory: %ld KB after the engine, %ld KB at the end\n", engineKb, peakKb());

    if (scale) {
        const QString self = QCoreApplication::applicationFilePath();
        std::printf("\n%7s %14s %12s %12s %15s %14s\n", "pages", "generate/page", "pdf pages/s", "pdf peak",
                    "preview page 1", "preview peak");
        std::map<int, ChildResult> pdf, preview;
        for (int pages : {10, 100, 1000, 4000}) {
            pdf[pages] = runChild(self, QStringLiteral("pdf"), pages, folder);
            preview[pages] = runChild(self, QStringLiteral("preview"), pages, folder);
            std::printf("%7.0f %11.3f ms %12.1f %9.1f MB %12.2f ms %11.1f MB\n", pdf[pages]["pages"],
                        pdf[pages]["generate_ms_per_page"], pdf[pages]["pdf_pages_per_s"],
                        pdf[pages]["peak_kb"] / 1024, preview[pages]["first_page_ms"], preview[pages]["peak_kb"] / 1024);
            std::fflush(stdout);
        }
        std::printf("generation per page, 4,000 / 100 pages: %.2f\n",
                    pdf[4000]["generate_ms_per_page"] / pdf[100]["generate_ms_per_page"]);
        std::printf("first page in the preview, 4,000 / 10 pages: %.2f\n",
                    preview[4000]["first_page_ms"] / preview[10]["first_page_ms"]);
        std::printf("peak memory, 4,000 / 100 pages: PDF %.2f, preview %.2f\n",
                    pdf[4000]["peak_kb"] / pdf[100]["peak_kb"], preview[4000]["peak_kb"] / preview[100]["peak_kb"]);
    }
    std::printf("ratio=%.3f\n", engineSeconds / baseSeconds);
    return 0;
}
