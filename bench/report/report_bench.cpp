// report_bench: generates a ~500-page report (two group levels, sums and averages, page
// header with column headings, page footer "Página N de M") from synthetic rows and writes
// it to PDF. The baseline draws the same texts at the same positions straight into a
// QPdfWriter with QPainter, with no layout work at all.
//
// Times are CPU seconds of the process (the build machines are shared). Prints the timings, pages per second, the time to draw one page on screen, peak memory
// (ru_maxrss) and, last, `ratio=<engine time / baseline time>`.
//
//   report_bench [rows] [output folder]      defaults: 21500 rows, the temporary folder
#include "report/devices.h"
#include "report/layout.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QPageLayout>
#include <QPageSize>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <sys/resource.h>

using namespace report;

namespace {

// CPU seconds of this process: the machine is shared, so wall time says little.
double cpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + ts.tv_nsec / 1e9;
}

long peakKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

MemoryRows syntheticRows(int count)
{
    MemoryRows rows({"REGIAO", "CLIENTE", "PRODUTO", "DESCRICAO", "QUANTIDADE", "PESO", "PRECO", "VALOR", "CUSTO"});
    std::vector<std::vector<QVariant>> data;
    unsigned seed = 12345;
    auto rnd = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) & 0xFFFF;
    };
    for (int i = 0; i < count; ++i) {
        const int region = i * 8 / count;
        const int client = i / 37;
        const double qty = 1 + rnd() % 500;
        const double price = (rnd() % 100000) / 100.0;
        rows.append({QStringLiteral("Região %1").arg(region + 1), QStringLiteral("Cliente %1 Ltda.").arg(client + 1, 5, 10, QChar(u'0')),
                     QStringLiteral("P%1").arg(rnd() % 9000 + 1000), QStringLiteral("Produto de teste número %1").arg(rnd() % 500),
                     qty, qty * 1.375, price, qty * price, qty * price * 0.71});
    }
    return rows;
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

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    const int rowCount = argc > 1 ? std::atoi(argv[1]) : 21500;
    const QString folder = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QDir::tempPath();

    MemoryRows rows = syntheticRows(rowCount);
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

    std::printf("rows=%d pages=%d commands=%zu\n", rowCount, doc.pageCount(), commands);
    std::printf("engine: generate %.3f s, generate+pdf %.3f s CPU (%.3f s wall), %.1f pages/s\n", generateSeconds,
                engineSeconds, engineWall, doc.pageCount() / engineSeconds);
    std::printf("screen: %.2f ms per page image at 100 %%\n", screenMs);
    std::printf("baseline: %.3f s CPU, %.1f pages/s\n", baseSeconds, doc.pageCount() / baseSeconds);
    std::printf("peak memory: %ld KB after the engine, %ld KB at the end\n", engineKb, peakKb());
    std::printf("ratio=%.3f\n", engineSeconds / baseSeconds);
    return 0;
}
