// queries_bench --conninfo '<libpq conninfo>' [--month YYYY-MM | --year YYYY | --scaling]
//               [--runs N] [--query NAME ...]
//
// Times every statement query at the default filters (filter mode in the national currency,
// the first warehouse, every other filter "all") for a month and for a whole year, and in
// the same run a baseline of the work no query shape can avoid: one SELECT that scans the
// period's billing rows, calls quira_mat.custo_medio_composto once per row and sums
// valor_produto_item and the cost per product. Each timing is the median of N runs (after
// one warm-up run) of Query::open(), which fetches every row to the client.
//
// Without a period option both periods run: the month and the year in the middle of the
// billing rows' dates. Per query it prints the median, the ratio to that period's baseline,
// the rows, the server text of the result and the client's peak memory while opening it
// (resident memory above what the process held before) and CPU time while opening it; the
// line worst_ratio=<x> holds the worst over every period run (over the queries given with
// --query, if any). Server settings come from the conninfo or PGOPTIONS: options='-c jit=off' measures
// without JIT compilation, PGOPTIONS='-c work_mem=4MB' at the server default; the first line
// prints the session's work_mem (each statement query raises it for itself, see
// statement_sql.h).
//
// Q_Relatorio's own result sets its floor: its grouping (the `grupos` block as shipped, with
// the sales rows, cost, term window and rank) emitting Q_Relatorio's 12 key columns and 108
// plain copies of the group sums, 120 columns sorted by Q_Relatorio's order. Per period the
// bench times that floor too and prints Q_Relatorio's ratio to it; worst_ratio takes
// Q_Relatorio against its floor and every other query against the baseline.
// Q_RelatorioSinteticoCliente's floor is measured the same way (its `grupos` block, 11 keys
// and plain copies, in its order) and worst_ratio holds it to that floor too. The by-customer
// floor is as wide as its result (84 columns); Q_Relatorio's keeps the 120 columns it was
// first measured with, though its result now has 105.
//
// --scaling times every query but the comparisons (or those given with --query) over 1, 3,
// 6, 12, 18 and 24 months from the first month of the billing rows, at 4 MB and at 64 MB
// work_mem (the session set to it and the query's own raise off, so the SQL runs at exactly that), each
// timing the median of --runs opens after one warm-up at one month. Per query and period it
// prints the seconds per thousand result rows and per thousand billing items of the period;
// per query and setting, its largest cost per billing item over its smallest. The last line
// is scaling_ratio=<x>, the worst of those: a plan that turns worse as the period grows shows
// there. It is taken per billing item because the summary queries' results hardly grow with
// the period (one row per product or customer), so their cost per result row grows by
// construction.
//
// The comparison queries compare each period with the one just before it (the month with the
// month before, the year with the year before). Each is timed against its variant opened
// once over the union of both periods, the same billing rows in one plain run; the lines
// <period>_comparison_ratio=<x> give the worst of the three per period and the last line
// comparison_worst_ratio=<x> the worst over every period run. --query limits them too.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QTextStream>
#include <algorithm>
#include <functional>
#include <malloc.h>
#include <sys/resource.h>
#include <vector>

#include "db/database.h"
#include "db/query.h"
#include "statement/queries/statement_parameters.h"
#include "statement/queries/statement_request.h"
#include "statement/queries/statement_sql.h"

namespace {

const QStringList kQueries = {
    QStringLiteral("Q_Relatorio"),          QStringLiteral("Q_RelatorioSintetico"),
    QStringLiteral("Q_RelatorioSinteticoCliente"), QStringLiteral("Q_Devolucoes"),
    QStringLiteral("Q_DevolucaoSintetico"), QStringLiteral("Q_DevolucaoSinteticoCliente"),
    QStringLiteral("Q_Total"),              QStringLiteral("Q_ResumoFaturamento"),
    QStringLiteral("Q_RelatorioSomenteResumo"),
};
// Timed against their variant over both periods (benchComparisons), not the baseline.
const QStringList kComparisonQueries = {
    QStringLiteral("Q_ComparacaoSintetico"), QStringLiteral("Q_ComparacaoSinteticoCliente"),
    QStringLiteral("Q_ComparacaoResumo"),
};

// Each comparison query and the variant it compares.
struct Comparison {
    const char* query;
    const char* variant;
};

const Comparison kComparisons[] = {
    {"Q_ComparacaoSintetico", "Q_RelatorioSintetico"},
    {"Q_ComparacaoSinteticoCliente", "Q_RelatorioSinteticoCliente"},
    {"Q_ComparacaoResumo", "Q_RelatorioSomenteResumo"},
};

const char* const kBaseline =
    "SELECT rvf.codigo_produto,\n"
    "       sum(rvf.valor_produto_item) AS valor,\n"
    "       sum(quira_mat.custo_medio_composto(rvf.sequencial_produto, rvf.data_faturamento,\n"
    "           rvf.codigo_empresa, CAST(:codigo_almoxarifado AS numeric), rvf.quantidade_peso)) AS custo\n"
    "FROM quira_ven.v_relacao_faturamento rvf\n"
    "WHERE rvf.data_faturamento >= CAST(:p_data_inicial AS timestamp)\n"
    "  AND rvf.data_faturamento < CAST(:p_data_final AS timestamp) + interval '1 day'\n"
    "GROUP BY rvf.codigo_produto";

// A query's floor (see the top): its SQL up to the block after its grouping, then the
// group keys and plain copies of the group sums up to the result's width, in the result's
// order.
struct Floor {
    const char* query;
    const char* label;  // in <period>_<label>_floor_ratio=
    const char* cutAt;  // the first line of the block after the grouping
    QStringList keys;
    QStringList sums;
    int columns;  // the floor's width; 0: as wide as the query's result
    const char* orderBy;
    bool bound;  // the query is held to its floor (worst_ratio); else printed only
};

const Floor kFloors[] = {
    {"Q_Relatorio", "relatorio", "-- Sums per agent within a day",
     {"data_faturamento", "codigo_representante", "empresa", "nome_representante", "codigo_produto",
      "descricao_produto", "unidade", "descricao_cliente", "numero_nota_fiscal", "serie_nota_fiscal", "codigo_indice",
      "numero_tabela"},
     {"q", "w", "vb", "ct", "fr", "cm", "ic", "st", "pc", "de", "da", "dfx", "pz", "n", "nl", "b", "p_pz", "p_n",
      "chave"},
     120,  // the width it was first measured at; the result has 105 columns since
     "t.data_faturamento, t.nome_representante, t.numero_tabela, t.descricao_produto, t.codigo_representante, "
     "t.codigo_produto, t.descricao_cliente, t.numero_nota_fiscal, t.serie_nota_fiscal, t.codigo_indice, t.empresa",
     true},
    // Its customer and grand figures, worked out once per customer, are not in the floor.
    {"Q_RelatorioSinteticoCliente", "sintetico_cliente", "-- The group's basis b",
     {"descricao_cliente", "codigo_produto", "descricao_produto", "cifra_conversao", "unidade", "p_data_final",
      "p_data_inicial", "codigo_pais_empresa", "moeda_nacional", "codigo_indice", "numero_tabela"},
     {"q", "w", "vb", "ct", "fr", "cm", "ic", "st", "pc", "de", "da", "dfx", "pz", "n", "nl"},
     0,
     "t.descricao_cliente, t.codigo_produto, t.numero_tabela, t.descricao_produto, t.unidade, t.codigo_indice, "
     "t.cifra_conversao",
     true},
};

QStringList floorSql(const Floor& floor, int columns)
{
    QStringList sql = quira::statementSql(QString::fromLatin1(floor.query));
    int cut = -1;
    for (int i = 0; i < sql.size() && cut < 0; ++i)
        if (sql[i].startsWith(QLatin1String(floor.cutAt)))
            cut = i;
    if (cut < 0)
        throw db::UsageError(QStringLiteral("%1 no longer has the block \"%2\": update its floor")
                                 .arg(QLatin1String(floor.query), QLatin1String(floor.cutAt)));
    sql = sql.mid(0, cut);
    while (!sql.isEmpty() && !sql.last().trimmed().endsWith(QLatin1Char(',')))
        sql.removeLast();
    sql.last() = sql.last().trimmed().chopped(1);  // the CTE list ends with the grouping
    QStringList select;
    for (const QString& k : floor.keys)
        select << QStringLiteral("t.") + k;
    for (int i = int(floor.keys.size()); i < columns; ++i)
        select << QStringLiteral("t.%1 AS c%2").arg(floor.sums[(i - int(floor.keys.size())) % floor.sums.size()]).arg(i);
    sql << QStringLiteral("SELECT ") + select.join(QStringLiteral(", ")) << QStringLiteral("FROM grupos t")
        << QStringLiteral("ORDER BY ") + QLatin1String(floor.orderBy);
    return sql;
}

struct UsageFailure {
    QString message;
};

struct Period {
    QString name;
    QDate first;
    QDate last;
};

struct Measure {
    double seconds = 0;
    double clientCpu = 0;  // this process's CPU seconds while opening (the last run)
    int rows = 0;
    int columns = 0;
    qint64 textBytes = 0;
    qint64 peakBytes = 0;
};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

QString scalar(const QString& sql)
{
    db::Query q;
    q.setSql(sql);
    q.open();
    return q.isEmpty() ? QString() : q.field(0).asString();
}

// Resident memory of the process from /proc/self/status ("VmRSS" now, "VmHWM" the peak).
qint64 statusKb(const char* key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key)) + 1).trimmed().split(' ').first().toLongLong();
    return 0;
}

double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Frees what the allocator kept and restarts the peak at the current resident size.
qint64 resetPeak()
{
    malloc_trim(0);
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
    return statusKb("VmRSS:");
}

// Median of `runs` timed opens after a warm-up; rows, text and peak memory of the last.
Measure measure(int runs, db::Query& query, const std::function<void()>& open)
{
    Measure m;
    open();  // warm-up
    query.close();
    std::vector<double> seconds;
    for (int i = 0; i < runs; ++i) {
        const qint64 before = resetPeak();
        const double cpu = cpuSeconds();
        QElapsedTimer timer;
        timer.start();
        open();
        seconds.push_back(timer.nsecsElapsed() / 1e9);
        m.clientCpu = cpuSeconds() - cpu;
        m.peakBytes = (statusKb("VmHWM:") - before) * 1024;
        m.rows = query.recordCount();
        m.columns = query.fieldCount();
        m.textBytes = query.textBytes();
        query.close();
    }
    m.seconds = median(seconds);
    return m;
}

QString megabytes(qint64 bytes) { return QString::number(bytes / 1048576.0, 'f', 1); }

// Runs the baseline and every query for one period; returns the worst ratio.
double benchPeriod(QTextStream& out, const Period& period, const QStringList& queries, int runs,
                   const QString& warehouse, const QString& currency)
{
    const QString from = period.first.toString(QStringLiteral("yyyy-MM-dd"));
    const QString to = period.last.toString(QStringLiteral("yyyy-MM-dd"));
    const QString items = scalar(QStringLiteral(
        "SELECT count(*) FROM quira_ven.v_relacao_faturamento WHERE data_faturamento >= '%1' "
        "AND data_faturamento < DATE '%2' + 1").arg(from, to));
    out << period.name << " " << from << " .. " << to << ": " << items << " billing items\n";
    out.flush();

    db::Query baseline;
    baseline.setSql(QString::fromLatin1(kBaseline));
    baseline.paramByName(QStringLiteral("codigo_almoxarifado")).asFloat(warehouse.toDouble());
    baseline.paramByName(QStringLiteral("p_data_inicial")).asDateTime(period.first.startOfDay());
    baseline.paramByName(QStringLiteral("p_data_final")).asDateTime(period.last.startOfDay());
    const Measure base = measure(runs, baseline, [&] { baseline.open(); });
    out << QStringLiteral("  %1 %2 s  rows=%3\n").arg(QStringLiteral("baseline"), -28).arg(base.seconds, 0, 'f', 3).arg(base.rows);
    out.flush();

    double worst = 0;
    QHash<QString, Measure> measured;  // the queries with a floor
    for (const QString& name : queries) {
        quira::StatementRequest request;
        request.query = name;
        request.params = {{QStringLiteral("codigo_almoxarifado"), warehouse},
                          {QStringLiteral("p_data_inicial"), from},
                          {QStringLiteral("p_data_final"), to},
                          {QStringLiteral("codigo_moeda"), currency}};
        db::Query query;
        const Measure m = measure(runs, query, [&] { quira::openStatementRequest(query, request); });
        const double ratio = m.seconds / base.seconds;
        bool heldToFloor = false;
        for (const Floor& f : kFloors)
            if (name == QLatin1String(f.query)) {
                measured.insert(name, m);
                heldToFloor = f.bound;
            }
        if (!heldToFloor)
            worst = std::max(worst, ratio);
        out << QStringLiteral("  %1 %2 s  ratio=%3  rows=%4  text=%5 MB  client_peak=%6 MB  client_cpu=%7 s\n")
                   .arg(name, -28)
                   .arg(m.seconds, 0, 'f', 3)
                   .arg(ratio, 0, 'f', 2)
                   .arg(m.rows)
                   .arg(megabytes(m.textBytes), megabytes(m.peakBytes))
                   .arg(m.clientCpu, 0, 'f', 3);
        out.flush();
    }
    quira::StatementParameters parameters;
    for (const auto& [name, value] : {std::pair{"codigo_almoxarifado", warehouse}, {"p_data_inicial", from},
                                      {"p_data_final", to}, {"codigo_moeda", currency}})
        quira::setStatementParameter(parameters, QString::fromLatin1(name), value);
    for (const Floor& f : kFloors) {
        const QString name = QString::fromLatin1(f.query);
        if (!measured.contains(name))
            continue;
        db::Query floor;
        floor.setSql(floorSql(f, f.columns > 0 ? f.columns : measured.value(name).columns));
        floor.setMinimumWorkMem(quira::statementWorkMemKb);  // as the query runs
        const Measure m = measure(runs, floor, [&] { quira::openStatementQuery(floor, parameters); });
        const double ratio = measured.value(name).seconds / m.seconds;
        if (f.bound)
            worst = std::max(worst, ratio);
        out << QStringLiteral("  %1 %2 s  ratio=%3  rows=%4  text=%5 MB\n")
                   .arg(name + QStringLiteral(" floor"), -28)
                   .arg(m.seconds, 0, 'f', 3)
                   .arg(m.seconds / base.seconds, 0, 'f', 2)
                   .arg(m.rows)
                   .arg(megabytes(m.textBytes));
        out << QStringLiteral("  %1_%2_floor_ratio=%3%4\n")
                   .arg(period.name, QLatin1String(f.label))
                   .arg(ratio, 0, 'f', 2)
                   .arg(f.bound ? QString() : QStringLiteral("  (printed only: held to the baseline)"));
    }
    out << QStringLiteral("  %1_worst_ratio=%2\n").arg(period.name).arg(worst, 0, 'f', 2);
    return worst;
}

struct ScalingPoint {
    int months = 0;
    double seconds = 0;
    int rows = 0;
    qint64 items = 0;
};

// Times the queries over growing periods from `first` at two work_mem settings; returns the
// worst ratio of a query's largest cost per billing item to its smallest.
double benchScaling(QTextStream& out, const QDate& first, const QStringList& queries, int runs,
                    const QString& warehouse, const QString& currency)
{
    const int monthCounts[] = {1, 3, 6, 12, 18, 24};
    struct Setting {
        const char* name;
        const char* value;
    };
    const Setting settings[] = {{"4MB", "4MB"}, {"64MB", "64MB"}};
    QHash<int, qint64> items;  // billing items per month count
    for (int months : monthCounts)
        items.insert(months, scalar(QStringLiteral("SELECT count(*) FROM quira_ven.v_relacao_faturamento "
                                                   "WHERE data_faturamento >= DATE '%1' AND data_faturamento < DATE '%2'")
                                        .arg(first.toString(Qt::ISODate), first.addMonths(months).toString(Qt::ISODate)))
                                 .toLongLong());
    const QString sessionWorkMem = scalar(QStringLiteral("SELECT current_setting('work_mem')"));
    double worst = 0;
    for (const Setting& setting : settings) {
        scalar(QStringLiteral("SELECT set_config('work_mem', '%1', false)").arg(QLatin1String(setting.value)));
        out << "work_mem " << setting.name << "\n";
        for (const QString& name : queries) {
            std::vector<ScalingPoint> points;
            bool warmedUp = false;
            for (int months : monthCounts) {
                quira::StatementRequest request;
                request.query = name;
                request.minimumWorkMemKb = 0;
                request.params = {{QStringLiteral("codigo_almoxarifado"), warehouse},
                                  {QStringLiteral("p_data_inicial"), first.toString(Qt::ISODate)},
                                  {QStringLiteral("p_data_final"), first.addMonths(months).addDays(-1).toString(Qt::ISODate)},
                                  {QStringLiteral("codigo_moeda"), currency}};
                db::Query query;
                if (!warmedUp) {
                    quira::openStatementRequest(query, request);
                    query.close();
                    warmedUp = true;
                }
                std::vector<double> seconds;
                ScalingPoint point{months, 0, 0, items.value(months)};
                for (int i = 0; i < runs; ++i) {
                    QElapsedTimer timer;
                    timer.start();
                    quira::openStatementRequest(query, request);
                    seconds.push_back(timer.nsecsElapsed() / 1e9);
                    point.rows = query.recordCount();
                    query.close();
                }
                point.seconds = median(seconds);
                points.push_back(point);
                out << QStringLiteral("  %1 %2 months %3 s  rows=%4  s_per_1000_rows=%5  s_per_1000_items=%6\n")
                           .arg(name, -28)
                           .arg(months, 2)
                           .arg(point.seconds, 8, 'f', 3)
                           .arg(point.rows)
                           .arg(point.rows > 0 ? point.seconds * 1000 / point.rows : 0, 0, 'f', 4)
                           .arg(point.items > 0 ? point.seconds * 1000 / point.items : 0, 0, 'f', 4);
                out.flush();
            }
            double lowest = 0, highest = 0;
            for (const ScalingPoint& p : points) {
                if (p.items == 0)
                    continue;
                const double cost = p.seconds / p.items;
                lowest = lowest == 0 ? cost : std::min(lowest, cost);
                highest = std::max(highest, cost);
            }
            const double ratio = lowest > 0 ? highest / lowest : 0;
            worst = std::max(worst, ratio);
            out << QStringLiteral("  %1 %2_scaling=%3\n").arg(name, -28).arg(QLatin1String(setting.name)).arg(ratio, 0, 'f', 2);
        }
    }
    scalar(QStringLiteral("SELECT set_config('work_mem', '%1', false)").arg(sessionWorkMem));
    return worst;
}

QString requestLine(const QString& name, const Measure& m, double ratio)
{
    return QStringLiteral("  %1 %2 s  ratio=%3  rows=%4  text=%5 MB  client_peak=%6 MB\n")
        .arg(name, -28)
        .arg(m.seconds, 0, 'f', 3)
        .arg(ratio, 0, 'f', 2)
        .arg(m.rows)
        .arg(megabytes(m.textBytes), megabytes(m.peakBytes));
}

// Times each comparison of `period` with the period just before it against its variant over
// both periods at once; returns the worst ratio.
double benchComparisons(QTextStream& out, const Period& period, const Period& previous, const QStringList& queries,
                        int runs, const QString& warehouse, const QString& currency)
{
    const auto day = [](const QDate& d) { return d.toString(QStringLiteral("yyyy-MM-dd")); };
    out << period.name << " comparisons: " << day(period.first) << " .. " << day(period.last) << " against "
        << day(previous.first) << " .. " << day(previous.last) << "\n";
    const QList<QPair<QString, QString>> filters = {{QStringLiteral("codigo_almoxarifado"), warehouse},
                                                    {QStringLiteral("codigo_moeda"), currency}};
    double worst = 0;
    for (const Comparison& c : kComparisons) {
        if (!queries.contains(QLatin1String(c.query)))
            continue;
        quira::StatementRequest plain{QString::fromLatin1(c.variant), filters, {}};
        plain.params << qMakePair(QStringLiteral("p_data_inicial"), day(previous.first))
                     << qMakePair(QStringLiteral("p_data_final"), day(period.last));
        quira::StatementRequest compared{QString::fromLatin1(c.query), filters, {}};
        compared.params << qMakePair(QStringLiteral("p_data_inicial"), day(period.first))
                        << qMakePair(QStringLiteral("p_data_final"), day(period.last))
                        << qMakePair(QStringLiteral("p_data_inicial_comparacao"), day(previous.first))
                        << qMakePair(QStringLiteral("p_data_final_comparacao"), day(previous.last));
        db::Query query;
        const Measure union_ = measure(runs, query, [&] { quira::openStatementRequest(query, plain); });
        const Measure m = measure(runs, query, [&] { quira::openStatementRequest(query, compared); });
        const double ratio = m.seconds / union_.seconds;
        worst = std::max(worst, ratio);
        out << requestLine(QString::fromLatin1(c.variant) + QStringLiteral(" both"), union_, 1.0)
            << requestLine(QString::fromLatin1(c.query), m, ratio);
        out.flush();
    }
    out << QStringLiteral("  %1_comparison_ratio=%2\n").arg(period.name).arg(worst, 0, 'f', 2);
    return worst;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Times every statement query against a baseline scan of the same billing rows, for a "
        "month and a year in the middle of the data (or the period given)."));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("conninfo"), QStringLiteral("Database to measure (libpq conninfo)."), QStringLiteral("CONNINFO")});
    parser.addOption({QStringLiteral("month"), QStringLiteral("Measure this month only."), QStringLiteral("YYYY-MM")});
    parser.addOption({QStringLiteral("year"), QStringLiteral("Measure this year only."), QStringLiteral("YYYY")});
    parser.addOption({QStringLiteral("runs"), QStringLiteral("Timed runs per query (median)."), QStringLiteral("N"), QStringLiteral("3")});
    parser.addOption({QStringLiteral("query"), QStringLiteral("Measure this query only (repeatable)."), QStringLiteral("NAME")});
    parser.addOption({QStringLiteral("scaling"),
                      QStringLiteral("Time the queries over 1 to 24 months at 4 MB and 64 MB work_mem instead "
                                     "(one timed run each unless --runs is given).")});

    std::vector<Period> periods;
    QString conninfo;
    QStringList queries = kQueries + kComparisonQueries;
    int runs = 3;
    bool scaling = false;
    try {
        if (!parser.parse(app.arguments()))
            throw UsageFailure{parser.errorText()};
        if (parser.isSet(QStringLiteral("help"))) {
            out << parser.helpText();
            return 0;
        }
        if (!parser.positionalArguments().isEmpty())
            throw UsageFailure{QStringLiteral("Unexpected argument \"%1\"").arg(parser.positionalArguments().first())};
        conninfo = parser.value(QStringLiteral("conninfo"));
        if (conninfo.isEmpty())
            throw UsageFailure{QStringLiteral("Missing --conninfo")};
        scaling = parser.isSet(QStringLiteral("scaling"));
        if (scaling && (parser.isSet(QStringLiteral("month")) || parser.isSet(QStringLiteral("year"))))
            throw UsageFailure{QStringLiteral("--scaling chooses its own periods: give no --month or --year")};
        bool ok = true;
        if (scaling && !parser.isSet(QStringLiteral("runs")))
            runs = 1;  // its longest periods take a minute each
        else
            runs = parser.value(QStringLiteral("runs")).toInt(&ok);
        if (!ok || runs < 1)
            throw UsageFailure{QStringLiteral("--runs needs a whole number of at least 1")};
        if (parser.isSet(QStringLiteral("query"))) {
            queries = parser.values(QStringLiteral("query"));
            for (const QString& name : queries)
                if (!kQueries.contains(name) && !kComparisonQueries.contains(name))
                    throw UsageFailure{QStringLiteral("Unknown query \"%1\"").arg(name)};
        }
        if (parser.isSet(QStringLiteral("month")) && parser.isSet(QStringLiteral("year")))
            throw UsageFailure{QStringLiteral("Give --month or --year, not both")};
        if (parser.isSet(QStringLiteral("month"))) {
            const QDate first = QDate::fromString(parser.value(QStringLiteral("month")) + QStringLiteral("-01"), QStringLiteral("yyyy-MM-dd"));
            if (!first.isValid())
                throw UsageFailure{QStringLiteral("--month needs YYYY-MM")};
            periods.push_back({QStringLiteral("month"), first, first.addMonths(1).addDays(-1)});
        }
        if (parser.isSet(QStringLiteral("year"))) {
            const QDate first = QDate::fromString(parser.value(QStringLiteral("year")) + QStringLiteral("-01-01"), QStringLiteral("yyyy-MM-dd"));
            if (!first.isValid())
                throw UsageFailure{QStringLiteral("--year needs YYYY")};
            periods.push_back({QStringLiteral("year"), first, first.addYears(1).addDays(-1)});
        }
    } catch (const UsageFailure& e) {
        err << "queries_bench: " << e.message << "\n" << parser.helpText();
        return 2;
    }

    try {
        db::Database database;
        database.setParams({QStringLiteral("SERVER NAME=") + conninfo});
        database.open();

        const QString warehouse = scalar(QStringLiteral("SELECT min(codigo_almoxarifado) FROM quira_mat.almoxarifado"));
        const QString currency = scalar(QStringLiteral("SELECT moeda_nacional FROM quira.config_quira"));
        if (scaling) {
            const QDate first = QDate::fromString(scalar(QStringLiteral(
                "SELECT to_char(min(data_faturamento), 'YYYY-MM-01') FROM quira_ven.v_relacao_faturamento")), Qt::ISODate);
            if (!first.isValid()) {
                err << "queries_bench: no billing rows\n";
                return 2;
            }
            out << "warehouse " << warehouse << ", currency " << currency << ", jit "
                << scalar(QStringLiteral("SELECT current_setting('jit')")) << ", periods from " << first.toString(Qt::ISODate)
                << ", median of " << runs << " runs\n";
            out.flush();
            QStringList plain = queries;  // a comparison reads two periods: not over one growing period
            for (const QString& name : kComparisonQueries)
                plain.removeAll(name);
            const double worst = benchScaling(out, first, plain, runs, warehouse, currency);
            out << QStringLiteral("scaling_ratio=%1\n").arg(worst, 0, 'f', 2);
            return 0;
        }
        if (periods.empty()) {
            const QDate middle = QDate::fromString(scalar(QStringLiteral(
                "SELECT to_char(min(data_faturamento) + (max(data_faturamento) - min(data_faturamento)) / 2, "
                "'YYYY-MM-DD') FROM quira_ven.v_relacao_faturamento")), QStringLiteral("yyyy-MM-dd"));
            if (!middle.isValid()) {
                err << "queries_bench: no billing rows\n";
                return 2;
            }
            const QDate month(middle.year(), middle.month(), 1);
            const QDate year(middle.year(), 1, 1);
            periods.push_back({QStringLiteral("month"), month, month.addMonths(1).addDays(-1)});
            periods.push_back({QStringLiteral("year"), year, year.addYears(1).addDays(-1)});
        }
        out << "warehouse " << warehouse << ", currency " << currency << ", jit "
            << scalar(QStringLiteral("SELECT current_setting('jit')")) << ", work_mem "
            << scalar(QStringLiteral("SELECT current_setting('work_mem')")) << ", median of " << runs << " runs\n";
        out.flush();

        double worst = 0;
        double worstComparison = 0;
        for (const Period& period : periods) {
            QStringList plain = queries;
            for (const QString& name : kComparisonQueries)
                plain.removeAll(name);
            worst = std::max(worst, benchPeriod(out, period, plain, runs, warehouse, currency));
            const bool month = period.name == QLatin1String("month");
            const Period previous{QStringLiteral("previous"), month ? period.first.addMonths(-1) : period.first.addYears(-1),
                                  period.first.addDays(-1)};
            worstComparison = std::max(
                worstComparison, benchComparisons(out, period, previous, queries, runs, warehouse, currency));
        }
        out << QStringLiteral("worst_ratio=%1\n").arg(worst, 0, 'f', 2);
        out << QStringLiteral("comparison_worst_ratio=%1\n").arg(worstComparison, 0, 'f', 2);
        return 0;
    } catch (const db::DatabaseError& e) {
        err << "queries_bench: " << e.message() << "\n";
        return 1;
    } catch (const db::UsageError& e) {
        err << "queries_bench: " << e.message() << "\n";
        return 2;
    }
}
