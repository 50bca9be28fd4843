// statement-layouts-demo: opens the statement queries of a period on a database the way the
// statement run does, generates the seven layouts and writes each as a PDF file, printing
// pages and seconds per layout.
//
//   statement-layouts-demo --conninfo C --from 2026-01-01 --to 2026-01-31 --out DIR
//                          [--layout PPR_ResultadoVenda] [--company 1] [--price-tables]
//                          [--no-reasons] [--convert 2 --quotation 5.1] [--check]
//
// --check counts, per layout, the texts whose printed extents run into each other on a line.
// --store generates into a page store on disk and writes the PDF from it, as the preview and
// long prints do, instead of holding every page in memory.
// --dump DIR also writes every drawing command of each layout to DIR/<layout>.txt, one a line,
// fonts resolved and coordinates at full precision: two runs whose files compare equal drew
// the same pages.
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QLocale>
#include <QTextStream>
#include <cstdio>
#include <ctime>
#include <sys/resource.h>

#include "db/database.h"
#include "db/query.h"
#include "report/devices.h"
#include "report/page_store.h"
#include "report/text_metrics.h"
#include "statement/layouts/statement_layouts.h"
#include "statement/options/statement_run_state.h"
#include "statement/queries/statement_parameters.h"
#include "statement/queries/statement_query_set.h"

namespace {

// Runs the chosen statement layouts over one period and reports pages, time and memory for each.
// main turns the arguments into a StatementRunState, whose parameters feed the queries and whose
// options and header texts feed the layouts. For each selected entry of kVariants it opens the
// named queries, generates the report in memory or into a page store, writes the PDF, and then
// dumps or checks the pages if asked. The queries have to be open before their layout is
// generated. A standard exception along the way ends the whole run with exit code 1.
struct Variant {
    quira::StatementLayoutId layout;
    // Shorter lists leave null entries, which main skips.
    const char* queries[3];  // opened before generation, in order
};

// Q_Devolucoes serves two layouts and is opened again for each, so either can run alone with
// --layout.
const Variant kVariants[] = {
    {quira::StatementLayoutId::ResultadoVenda, {"Q_Relatorio", "Q_Devolucoes"}},
    {quira::StatementLayoutId::ResultadoVendaSintetico, {"Q_RelatorioSintetico"}},
    {quira::StatementLayoutId::ResultadoVendaSinteticoCliente, {"Q_RelatorioSinteticoCliente"}},
    {quira::StatementLayoutId::ResultadoVendaResumo, {"Q_RelatorioSomenteResumo"}},
    {quira::StatementLayoutId::DevAnalitico, {"Q_Devolucoes"}},
    {quira::StatementLayoutId::DevSintetico, {"Q_DevolucaoSintetico"}},
    {quira::StatementLayoutId::DevSinteticoCliente, {"Q_DevolucaoSinteticoCliente"}},
};

// CPU seconds of this process: the machines are shared, so wall time says little.
double cpuSeconds() { return double(std::clock()) / CLOCKS_PER_SEC; }

// ru_maxrss is in kilobytes on Linux, and the division drops the remainder. It is the peak of the
// whole process, so a later layout shows at least the figure of an earlier one; run a layout alone
// with --layout to see its own.
long peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

// Texts of one page whose printed extents run into each other on the same line: what a
// reader would see as overlapping. Returns their count and describes the first few.
int overlaps(const report::Document& doc, int page, report::TextMetrics& metrics, QStringList& examples)
{
    // text points into the page's commands, which must stay put while the pairs are compared.
    struct Extent {
        double left, right, top, bottom;
        const QString* text;
    };
    std::vector<Extent> extents;
    for (const report::Command& c : doc.pages[size_t(page)].commands) {
        if (c.kind != report::Command::Kind::Text || c.text.trimmed().isEmpty())
            continue;
        const double w = metrics.width(doc.fonts[size_t(c.style)], c.text);
        // The extent follows the drawn text, not its box: with x = 100, w = 30 and a text 12 mm
        // wide, right alignment gives 118 to 130 and centring gives 109 to 121.
        double left = c.x;
        if (c.align & Qt::AlignRight)
            left = c.x + c.w - w;
        else if (c.align & Qt::AlignHCenter)
            left = c.x + (c.w - w) / 2;
        // Points to mm: a 7 pt font counts as about 2.47 mm high.
        const double size = doc.fonts[size_t(c.style)].size * 25.4 / 72;
        double top = c.y;
        if (c.align & Qt::AlignBottom)
            top = c.y + c.h - size;
        else if (c.align & Qt::AlignVCenter)
            top = c.y + (c.h - size) / 2;
        extents.push_back({left, left + w, top, top + size, &c.text});
    }
    int count = 0;
    // j starts after i, so each pair is compared once and no text with itself.
    for (size_t i = 0; i < extents.size(); ++i)
        for (size_t j = i + 1; j < extents.size(); ++j) {
            const Extent& a = extents[i];
            const Extent& b = extents[j];
            // A negative value is a gap and fails the test below.
            const double vertical = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
            const double horizontal = std::min(a.right, b.right) - std::max(a.left, b.left);
            // Same line means sharing more than half the smaller height: two 2.47 mm texts set 1
            // mm apart share 1.47 and pass, set 2 mm apart they share 0.47 and do not. The 0.05 mm
            // lets texts touch.
            if (vertical > 0.5 * std::min(a.bottom - a.top, b.bottom - b.top) && horizontal > 0.05) {
                ++count;
                // main passes the same list for all pages of a layout, so at most five pairs are
                // described while the count goes on.
                if (examples.size() < 5)
                    examples << QStringLiteral("page %1: \"%2\" and \"%3\" by %4 mm")
                                    .arg(page + 1).arg(*a.text, *b.text).arg(horizontal, 0, 'f', 2);
            }
        }
    return count;
}

// One drawing command, every field of it; the font (or image size) in place of its index.
QString describe(const report::Command& c, const report::Document& resources)
{
    // Nine significant digits without trailing zeros: 28.0 prints as 28.
    const auto n = [](double v) { return QString::number(v, 'g', 9); };
    // The bare index stays when it points at no image or font, such as a negative one.
    QString style = QString::number(c.style);
    if (c.kind == report::Command::Kind::Image) {
        if (c.style >= 0 && size_t(c.style) < resources.images.size()) {
            // One common pixel format, so the same pixels give the same digest whichever format
            // held them, and each pixel is the 4 bytes the loop counts on.
            const QImage image = resources.images[size_t(c.style)].convertToFormat(QImage::Format_ARGB32);
            QCryptographicHash digest(QCryptographicHash::Sha256);
            for (int y = 0; y < image.height(); ++y)
                digest.addData(QByteArrayView(reinterpret_cast<const char*>(image.constScanLine(y)), image.width() * 4));
            // Size and the first 16 hex digits of the SHA-256 stand for the picture, because its
            // index could differ between runs that draw the same.
            style = QStringLiteral("image %1x%2 %3")
                        .arg(image.width())
                        .arg(image.height())
                        .arg(QString::fromLatin1(digest.result().toHex().left(16)));
        }
    } else if (c.style >= 0 && size_t(c.style) < resources.fonts.size()) {
        const report::Font& f = resources.fonts[size_t(c.style)];
        // The colour is padded to eight hex digits, so qRgb(0x1F, 0x3A, 0x5F) prints as ff1f3a5f.
        style = QStringLiteral("%1 %2 %3%4%5 %6").arg(f.family, n(f.size)).arg(int(f.bold)).arg(int(f.italic))
                    .arg(int(f.underline)).arg(f.color, 8, 16, QLatin1Char('0'));
    }
    // style and text go in last and in a single arg call, so a percent sign with a number inside a
    // text is not taken for a placeholder.
    return QStringLiteral("%1 %2 %3 [%4 %5 %6 %7] w%8 #%9 fill #%10 align %11 {%12} %13")
        .arg(int(c.kind)).arg(int(c.pending)).arg(int(c.checked))
        .arg(n(c.x), n(c.y), n(c.w), n(c.h), n(c.weight))
        .arg(c.color, 8, 16, QLatin1Char('0'))
        .arg(c.fill, 8, 16, QLatin1Char('0'))
        .arg(c.align)
        .arg(style, c.text);
}

// resources supplies the fonts and images that commands refer to by index; for pages held in
// memory that is the document itself.
void dumpPage(QFile& file, int number, const report::Page& page, const report::Document& resources)
{
    file.write(QStringLiteral("page %1\n").arg(number).toUtf8());
    for (const report::Command& c : page.commands)
        file.write(describe(c, resources).toUtf8() + '\n');
}

// Exit code 2 sets wrong arguments apart from the 1 of a failed run.
int usage()
{
    std::fputs("usage: statement-layouts-demo --conninfo C --from YYYY-MM-DD --to YYYY-MM-DD --out DIR\n"
               "       [--layout NAME] [--company N] [--price-tables] [--no-reasons] [--convert N --quotation V]\n"
               "       [--check]   (counts texts that run into each other)\n"
               "       [--store]   (pages go through a page store on disk, one at a time)\n"
               "       [--dump DIR] (every drawing command of each layout to DIR/<layout>.txt)\n",
               stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    const QStringList args = app.arguments();
    QString conninfo, from, to, out, only, dump;
    double company = 1, convert = 0, quotation = 0;
    bool priceTables = false, reasons = true, check = false, store = false;
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        // Advances i itself, so the loop does not read the value as an option. A flag at the very
        // end gets an empty string, which the check after the loop turns into the usage text if
        // the value is required.
        auto next = [&]() -> QString { return i + 1 < args.size() ? args[++i] : QString(); };
        if (a == QLatin1String("--conninfo"))
            conninfo = next();
        else if (a == QLatin1String("--from"))
            from = next();
        else if (a == QLatin1String("--to"))
            to = next();
        else if (a == QLatin1String("--out"))
            out = next();
        else if (a == QLatin1String("--layout"))
            only = next();
        else if (a == QLatin1String("--company"))
            company = next().toDouble();
        else if (a == QLatin1String("--convert"))
            convert = next().toDouble();
        else if (a == QLatin1String("--quotation"))
            quotation = next().toDouble();
        else if (a == QLatin1String("--price-tables"))
            priceTables = true;
        else if (a == QLatin1String("--no-reasons"))
            reasons = false;
        else if (a == QLatin1String("--check"))
            check = true;
        else if (a == QLatin1String("--store"))
            store = true;
        else if (a == QLatin1String("--dump"))
            dump = next();
        else
            return usage();
    }
    if (conninfo.isEmpty() || from.isEmpty() || to.isEmpty() || out.isEmpty())
        return usage();
    QDir().mkpath(out);
    if (!dump.isEmpty())
        QDir().mkpath(dump);

    try {
        db::Database database;
        database.setParams({QStringLiteral("SERVER NAME=") + conninfo});
        database.open();
        db::Query session;
        // Sets the company for the database session, so it runs before the statement queries are
        // opened.
        session.sql() << QStringLiteral("SELECT pkg_quira.set_empresa(%1)").arg(company);
        session.execSql();

        quira::StatementRunState state;
        quira::StatementParameters& p = state.parameters;
        p.codigo_almoxarifado = 1;
        p.p_data_inicial = QDateTime(QDate::fromString(from, Qt::ISODate), QTime(0, 0));
        p.p_data_final = QDateTime(QDate::fromString(to, Qt::ISODate), QTime(0, 0));
        // Converting and filtering exclude each other: --convert 2 gives currency 2 with the
        // filter off, and without --convert it is currency 1 with the filter on.
        p.codigo_moeda = convert > 0 ? convert : 1;
        p.filtra_moeda = convert > 0 ? 0 : 1;
        p.utiliza_quebra_motivo = reasons ? 1 : 0;
        p.lista_tabela_preco = priceTables ? 1 : 0;
        if (convert > 0)
            p.valor_cotacao = quotation;
        // The options repeat for the layouts what the parameters tell the queries. A change on one
        // side needs the same change on the other, or captions and figures disagree.
        quira::StatementOptions& o = state.options;
        o.almoxarifado = 1;
        o.dataInicialTexto = p.p_data_inicial.toString(QStringLiteral("dd/MM/yyyy"));
        o.dataFinalTexto = p.p_data_final.toString(QStringLiteral("dd/MM/yyyy"));
        o.quebraMotivoDevolucao = reasons;
        o.exibirTabelaPreco = priceTables;
        o.categoria = quira::SalesCategory::SomenteVendas;
        o.txtMatriz = QStringLiteral("<Todos>");
        if (convert > 0) {
            o.moedaModo = quira::CurrencyMode::Converter;
            o.converterPara = convert;
            o.cotacaoFonte = quira::QuotationSource::ValorInformado;
            o.valorCotacao = quotation;
            o.txtConverterPara = QStringLiteral("MOEDA %1").arg(convert);
        } else {
            o.filtrarMoeda = 1;
            o.txtFiltrarMoeda = QStringLiteral("REAL");
        }
        state.EmpresasCabecalho = QStringLiteral("<Todas>");
        state.LinhaProdutoCabecalho = QStringLiteral("<Todos>");
        state.TabelaPrecoCabecalho = QStringLiteral("<Todas>");

        // Declared before layouts, which is built from it and from state, so both outlive it.
        quira::StatementQuerySet queries;
        // The layouts write the captions and the currency column from the state.
        quira::StatementLayouts layouts(queries, state);

        QTextStream cout(stdout);
        for (const Variant& v : kVariants) {
            const QString name = quira::statementLayoutName(v.layout);
            if (!only.isEmpty() && only != name)
                continue;
            QElapsedTimer clock;
            clock.start();
            for (const char* q : v.queries)
                if (q)
                    quira::openStatementQuery(queries.byName(QLatin1String(q)), p);
            // Query time ends here. The clock restarts and the first CPU reading is taken after
            // it, so the CPU figures leave the queries out.
            const double opened = clock.nsecsElapsed() / 1e9;
            clock.restart();
            const double cpu = cpuSeconds();
            report::Report& r = layouts.layout(v.layout);
            const QString file = out + QLatin1Char('/') + name + QStringLiteral(".pdf");
            // In memory, or one page at a time through a page store on disk (as the preview does).
            report::Document doc;
            // Both holders exist in either mode but only the chosen one is filled, so the code
            // below has to read that same one.
            report::PageStore pages;
            int pageCount = 0;
            if (store) {
                r.generate(pages);
                pageCount = pages.pageCount();
            } else {
                doc = r.generate();
                pageCount = doc.pageCount();
            }
            const double generated = clock.nsecsElapsed() / 1e9;
            clock.restart();
            if (store)
                report::writePdf(pages, file, r.documentTitle);
            else
                report::writePdf(doc, file, r.documentTitle);
            const double written = clock.nsecsElapsed() / 1e9;
            const double cpuUsed = cpuSeconds() - cpu;
            // Rates divide pages by seconds: 120 pages in 1.5 + 0.5 s make 60.0 pages/s. The 1e-9
            // floor avoids dividing by zero when a time reads 0.
            cout << name << ": " << pageCount << " pages; queries " << QString::number(opened, 'f', 2)
                 << " s, generation " << QString::number(generated, 'f', 2) << " s, PDF "
                 << QString::number(written, 'f', 2) << " s, "
                 << QString::number(pageCount / std::max(1e-9, generated + written), 'f', 1)
                 << " pages/s (generation + PDF, wall); CPU " << QString::number(cpuUsed, 'f', 2) << " s, "
                 << QString::number(pageCount / std::max(1e-9, cpuUsed), 'f', 1) << " pages/s (CPU); peak "
                 << peakMegabytes() << " MB -> " << file << '\n';
            // Shows this layout's figures before the next one starts.
            cout.flush();
            if (!dump.isEmpty()) {
                QFile file(dump + QLatin1Char('/') + name + QStringLiteral(".txt"));
                // Goes to the catch at the end, so the remaining layouts are not run.
                if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
                    throw std::runtime_error("cannot write " + file.fileName().toStdString());
                // Store pages count from 1 and doc.pages from 0; the + 1 below gives both modes
                // the same page numbers, so their dumps can be compared.
                if (store)
                    for (int number = 1; number <= pages.pageCount(); ++number)
                        pages.withPage(number, [&](const report::Page& page, const report::Document& resources, int) {
                            dumpPage(file, number, page, resources);
                        });
                else
                    for (int page = 0; page < doc.pageCount(); ++page)
                        dumpPage(file, page + 1, doc.pages[size_t(page)], doc);
            }
            // overlaps needs the pages in memory, so --check has no effect together with --store.
            if (check && !store) {
                report::TextMetrics metrics;
                QStringList examples;
                int found = 0;
                for (int page = 0; page < doc.pageCount(); ++page)
                    found += overlaps(doc, page, metrics, examples);
                cout << "  overlapping texts: " << found << '\n';
                for (const QString& e : examples)
                    cout << "    " << e << '\n';
                cout.flush();
            }
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "statement-layouts-demo: %s\n", e.what());
        return 1;
    }
    return 0;
}
