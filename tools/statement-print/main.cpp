// statement-print: the sales result statement without a window.
//
//   statement-print --conninfo C --from YYYY-MM-DD --to YYYY-MM-DD --warehouse N
//       [--variant analitico|sintetico|sintetico-cliente|resumo] [--companies 1,3] ...
//       [--company N] (--pdf FILE | --xlsx FILE | --csv FILE | --page-commands FILE | --rows FILE)
//       [--compare previous-period|previous-year|YYYY-MM-DD..YYYY-MM-DD|none]
//   statement-print --conninfo C --saved NAME [--saved-file PATH] [other options] (--pdf FILE | ...)
//   statement-print --conninfo C --list-saved [--saved-file PATH]
//   statement-print ... --split-by agent|customer|head-office|company|line --out-dir DIR --format pdf|xlsx|csv
//       [--max-lag SECONDS]
//
// Opens its own connection and hands it to the library as a host would, fills the
// statement options from the arguments through the fields' exit rules, runs the statement
// exactly as the window's buttons do, and writes the chosen layout (PDF) or the rows of the
// variant's main query (XLSX, CSV), or the billing rows behind it (--rows, CSV or XLSX).
// The file appears whole or not at all. A saved statement
// stands for the options it holds, its period resolved on the server's date
// (saved_arguments.h).
//
// Exit status: 0 written; 1 a server error (its message on standard error); 2 bad arguments
// or a message of the run's checks (one line on standard error); 3 no data to print; 4 the
// data is older than --max-lag allows (delivery_arguments.h, split_statement.h).
#include <QApplication>
#include <QCommandLineParser>
#include <QTemporaryDir>
#include <QTextStream>
#include <csignal>
#include <cstdlib>
#include <libpq-fe.h>
#include <optional>

#include "core/language.h"
#include "db/database.h"
#include "db/errors.h"
#include "data/lookups.h"
#include "print_arguments.h"
#include "db/query.h"
#include "saved_arguments.h"
#include "delivery_arguments.h"
#include "split_statement.h"
#include "statement/run/charts_workbook.h"
#include "statement/run/statement_freshness.h"
#include "statement/queries/statement_composition.h"
#include "statement/run/statement_drill.h"
#include "statement/queries/statement_query_set.h"
#include "statement/saved/saved_store.h"
#include "statement/run/statement_output.h"
#include "statement/run/statement_page_progress.h"
#include "statement/run/statement_run.h"
#include "report/layout.h"
#include "report/page_store.h"
#include "statement/layouts/band_computations.h"
#include "statement/layouts/comparison_change.h"
#include "statement/layouts/statement_layouts.h"

namespace {

enum Exit { Written = 0, ServerError = 1, BadInput = 2, NoData = 3, TooOld = 4, Continue = -1 };

QTextStream& err()
{
    static QTextStream stream(stderr);
    return stream;
}

// One line, as a box would show the text.
void say(const QString& text)
{
    QString line = text;
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    err() << line.trimmed() << Qt::endl;
}

// Notices of the run and progress lines on standard error.
class BatchProgress : public quira::StatementRunNotices, public quira::StatementPageProgress {
public:
    explicit BatchProgress(bool progress) : m_progress(progress) {}
    void notice(const quira::StatementMessage& message) override { say(message.text); }
    void querying(const QString& queryName) override
    {
        if (m_progress)
            say(QStringLiteral("progress: querying %1").arg(queryName));
    }
    void page(int page) override
    {
        if (m_progress && page != m_page)
            say(QStringLiteral("progress: page %1").arg(page));
        m_page = page;
    }
    void step(const QString& what)
    {
        if (m_progress)
            say(QStringLiteral("progress: ") + what);
    }

private:
    bool m_progress;
    int m_page = 0;
};

// The statement's net sales and margin as its net line prints them (sales less returns over
// the period), where the layout has one; empty otherwise.
void readNetFigures(quira::StatementLayouts& layouts, quira::StatementQuerySet& queries, quira::StatementLayoutId id,
                    statementprint::PrintedStatement& printed)
{
    using Id = quira::StatementLayoutId;
    switch (id) {
    case Id::ResultadoVendaSintetico:
    case Id::ResultadoVendaSinteticoCliente:
        if (const auto net = layouts.netLineText(id)) {
            printed.netSales = net->netSales;
            printed.margin = net->margin;
        }
        break;
    case Id::ResultadoVenda:
        if (queries.Q_Total.active() && !queries.Q_Total.isEmpty()) {
            queries.Q_Total.first();
            const QString net = queries.Q_Total.fieldByName(QStringLiteral("TOTAL_VENDA_LIQUIDA_GERAL_L")).asString();
            const QString cost = queries.Q_Total.fieldByName(QStringLiteral("CUSTO_TOTAL_GERAL_L")).asString();
            printed.netSales = quira::Decimal::parse(net).text();
            printed.margin = (quira::Decimal::parse(net) - quira::Decimal::parse(cost)).text();
        }
        break;
    default:
        break;
    }
}

// Writes the statement of `a`; a run with nothing to print says so unless `quietNoData`.
statementprint::PrintedStatement printStatement(const statementprint::Arguments& a,
                                                const quira::DataFreshness& freshness, bool quietNoData = false)
{
    statementprint::PrintedStatement printed;
    statementprint::setSessionCompany(a.company);
    QStringList warnings;
    const quira::StatementOptions options = statementprint::resolveOptions(a, warnings);
    for (const QString& w : warnings)
        say(w);

    BatchProgress progress(a.progress);
    quira::StatementQuerySet queries;
    const quira::StatementRunResult r = quira::prepareStatementRun(options, queries, progress);
    if (r.status != quira::StatementRunStatus::Ready) {
        const bool noData = r.message.text == quira::noDataMessage();
        if (!noData || !quietNoData)
            say(r.message.text);
        printed.status = noData ? NoData : BadInput;
        return printed;
    }

    // With a comparison, its query's rows stand for the variant's.
    db::Query& mainQuery = quira::mainQueryOf(queries, r.layout);
    // A comparison's files carry each figure's change in percent beside its difference.
    const std::vector<quira::DerivedColumn> derived =
        quira::isComparisonLayout(r.layout)
            ? quira::percentChangeColumns(mainQuery, quira::languageDispatcher().textLanguage())
            : std::vector<quira::DerivedColumn>{};
    progress.step(QStringLiteral("writing %1").arg(a.output));
    switch (a.format) {
    case statementprint::Format::Csv:
        quira::writeCsvFile(mainQuery, a.output, derived);
        break;
    case statementprint::Format::Xlsx: {
        const std::optional<quira::ChartsPage> charts = quira::statementChartsPage(queries, r.state, r.layout);
        quira::writeXlsxFile(mainQuery, a.output, derived, charts ? &*charts : nullptr);
        break;
    }
    case statementprint::Format::Rows: {
        db::Query rows;
        quira::openComposition(rows, r.state.parameters, quira::statementCompositionKeys(r.layout));
        if (a.output.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive))
            quira::writeXlsxFile(rows, a.output);
        else
            quira::writeCsvFile(rows, a.output);
        break;
    }
    case statementprint::Format::Pdf:
    case statementprint::Format::PageCommands: {
        const quira::StatementRunState state = r.state;
        quira::StatementLayouts layouts(queries, state);
        quira::applyStatementCaptions(layouts, state);
        report::Report& report = layouts.layout(r.layout);
        report::PageStore pages;
        quira::generatePages(report, pages, &progress);
        if (a.format == statementprint::Format::PageCommands)
            quira::writePageCommandsFile(pages, a.output);
        else
            quira::writePdfFile(pages, a.output, quira::statementLayoutName(r.layout),
                                {{"QuiraDataAsOf", freshness.asOfText()},
                                 {"QuiraDataSource", freshness.standby ? QStringLiteral("standby") : QStringLiteral("primary")}});
        printed.pages = pages.pageCount();
        readNetFigures(layouts, queries, r.layout, printed);
        break;
    }
    }
    progress.step(QStringLiteral("written %1").arg(a.output));
    printed.status = Written;
    return printed;
}

// Refuses data older than --max-lag, then writes one statement or the split.
int deliver(const statementprint::Arguments& a, const statementprint::Delivery& d)
{
    const quira::DataFreshness freshness = quira::readDataFreshness();
    if (d.maxLag) {
        const QString refusal = quira::lagRefusal(freshness, *d.maxLag);
        if (!refusal.isEmpty()) {
            say(QStringLiteral("statement-print: ") + refusal);
            return TooOld;
        }
    }
    if (!d.splitBy)
        return printStatement(a, freshness).status;
    const int status = statementprint::writeSplit(a, d, freshness, [&](const statementprint::Arguments& one) {
        return printStatement(one, freshness, true);
    });
    if (status == NoData)
        say(quira::noDataMessage());
    return status;
}

// --list-saved prints the list (Written); --saved fills `arguments` from the saved statement
// and the command line (Continue). Throws BadArguments.
int runSaved(const QCommandLineParser& parser, const QString& file, statementprint::Arguments& arguments,
             statementprint::Delivery& delivery)
{
    const QDate today = DataHoraServidor().date();
    const QList<quira::SavedStatement> list = statementprint::readSavedFile(file);
    if (parser.isSet(QStringLiteral("list-saved"))) {
        QTextStream out(stdout);
        for (const QString& line : statementprint::savedStatementLines(list, today))
            out << line << Qt::endl;
        return Written;
    }
    const QString name = parser.value(QStringLiteral("saved"));
    const quira::SavedStatement* chosen = quira::SavedStatementStore::find(list, name);
    if (!chosen)
        throw statementprint::BadArguments{
            QStringLiteral("statement-print: no saved statement named \"%1\" in %2").arg(name, file)};
    // The saved options and the typed ones go through the typed options' checks.
    QCommandLineParser merged;
    merged.addHelpOption();
    statementprint::declareOptions(merged);
    statementprint::declareSavedOptions(merged);
    statementprint::declareDeliveryOptions(merged);
    const QStringList args = statementprint::mergedArguments(
        QCoreApplication::arguments().value(0), statementprint::savedStatementArguments(*chosen, today), parser);
    try {
        if (!merged.parse(args))
            throw statementprint::BadArguments{merged.errorText()};
        arguments = statementprint::readArguments(merged);
        delivery = statementprint::readDelivery(merged);
    } catch (const statementprint::BadArguments& e) {
        throw statementprint::BadArguments{QStringLiteral("statement-print: saved statement \"%1\": %2")
                                               .arg(chosen->name, e.message)};
    }
    quira::languageDispatcher().setActiveLanguage(arguments.language);
    return Continue;
}

// Schedulers mail whatever a job writes on standard error: only the command's own lines go
// there. Qt's debug, info and warning notices are dropped; critical and fatal ones stay.
void keepQtNoticesOffStandardError()
{
    static const QtMessageHandler fallback = qInstallMessageHandler(nullptr);
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& message) {
        if (type == QtCriticalMsg || type == QtFatalMsg)
            fallback(type, context, message);
    });
}

}  // namespace

int main(int argc, char** argv)
{
    // Fonts and PDF need a GUI application, never a display.
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Cron and systemd start jobs without a runtime folder; Qt wants one: a private one that
    // goes with the process.
    std::optional<QTemporaryDir> runtimeDir;
    if (!std::getenv("XDG_RUNTIME_DIR")) {
        runtimeDir.emplace();
        if (runtimeDir->isValid())
            setenv("XDG_RUNTIME_DIR", runtimeDir->path().toLocal8Bit().constData(), 1);
    }
    keepQtNoticesOffStandardError();
    // A write past the file size limit fails with a message and exit 1, not a killed process.
    std::signal(SIGXFSZ, SIG_IGN);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("statement-print"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Writes the sales result statement as PDF, XLSX or CSV."));
    parser.addHelpOption();
    statementprint::declareOptions(parser);
    statementprint::declareSavedOptions(parser);
    statementprint::declareDeliveryOptions(parser);
    if (!parser.parse(app.arguments())) {
        say(QStringLiteral("statement-print: ") + parser.errorText());
        return BadInput;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        QTextStream(stdout) << parser.helpText();
        return Written;
    }
    // A saved statement needs the server's date before its options can be read.
    const bool saved = statementprint::usesSavedStatements(parser);
    statementprint::Arguments arguments;
    statementprint::Delivery delivery;
    QString savedFile;
    try {
        savedFile = statementprint::savedFile(parser);
        if (!saved) {
            arguments = statementprint::readArguments(parser);
            delivery = statementprint::readDelivery(parser);
        }
        else if (!parser.isSet(QStringLiteral("conninfo")))
            throw statementprint::BadArguments{QStringLiteral("--conninfo is required")};
    } catch (const statementprint::BadArguments& e) {
        say(QStringLiteral("statement-print: ") + e.message);
        return BadInput;
    }
    if (!saved)
        quira::languageDispatcher().setActiveLanguage(arguments.language);

    const QString conninfo = saved ? parser.value(QStringLiteral("conninfo")) : arguments.conninfo;
    PGconn* conn = PQconnectdb(conninfo.toUtf8().constData());
    if (PQstatus(conn) != CONNECTION_OK) {
        say(QString::fromUtf8(PQerrorMessage(conn)));
        PQfinish(conn);
        return ServerError;
    }
    PQsetClientEncoding(conn, "UTF8");

    int status = ServerError;
    {
        // The connection is lent to the library the way a host lends its own.
        db::Database base;
        base.adoptHandle(conn);
        try {
            if (saved)
                status = runSaved(parser, savedFile, arguments, delivery);
            if (!saved || status == Continue)
                status = deliver(arguments, delivery);
        } catch (const statementprint::BadArguments& e) {
            say(e.message);
            status = BadInput;
        } catch (const db::DatabaseError& e) {
            say(e.message());
            status = ServerError;
        } catch (const std::exception& e) {
            say(QString::fromUtf8(e.what()));
            status = ServerError;
        }
        base.releaseHandle();
    }
    PQfinish(conn);
    return status;
}
