// queries_bench --conninfo '<libpq conninfo>' [--month YYYY-MM] [--runs N]
//
// Times every statement query at the default filters for one month (filter mode in the
// national currency, the first warehouse, every other filter "all") and, in the same run, a
// baseline of the work no query shape can avoid: one SELECT that scans the month's billing
// rows, calls quira_mat.custo_medio_composto once per row and sums valor_produto_item and
// the cost per product. Each timing is the median of N runs (after one warm-up run) of
// open(), which fetches every row to the client. Prints one line per query with its median
// and its ratio to the baseline's median; the last line is worst_ratio=<x>.
//
// The month defaults to the one in the middle of the billing rows' dates. Server settings
// come from the conninfo: options='-c jit=off' measures without JIT compilation.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>
#include <algorithm>
#include <vector>

#include "db/database.h"
#include "db/query.h"
#include "statement/queries/statement_request.h"

namespace {

const QStringList kQueries = {
    QStringLiteral("Q_Relatorio"),          QStringLiteral("Q_RelatorioSintetico"),
    QStringLiteral("Q_RelatorioSinteticoCliente"), QStringLiteral("Q_Devolucoes"),
    QStringLiteral("Q_DevolucaoSintetico"), QStringLiteral("Q_DevolucaoSinteticoCliente"),
    QStringLiteral("Q_Total"),              QStringLiteral("Q_ResumoFaturamento"),
    QStringLiteral("Q_RelatorioSomenteResumo"),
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

template <class Run>
double timeRuns(int runs, Run run, int* rows)
{
    run(rows);  // warm-up
    std::vector<double> seconds;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        run(rows);
        seconds.push_back(timer.nsecsElapsed() / 1e9);
    }
    return median(seconds);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    QString conninfo, month;
    int runs = 3;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--conninfo") && i + 1 < args.size())
            conninfo = args[++i];
        else if (args[i] == QLatin1String("--month") && i + 1 < args.size())
            month = args[++i];
        else if (args[i] == QLatin1String("--runs") && i + 1 < args.size())
            runs = std::max(1, args[++i].toInt());
        else {
            err << "usage: queries_bench --conninfo '<libpq conninfo>' [--month YYYY-MM] [--runs N]\n";
            return 2;
        }
    }
    if (conninfo.isEmpty()) {
        err << "queries_bench: --conninfo is required\n";
        return 2;
    }
    try {
        db::Database database;
        database.setParams({QStringLiteral("SERVER NAME=") + conninfo});
        database.open();

        if (month.isEmpty())
            month = scalar(QStringLiteral(
                "SELECT to_char(min(data_faturamento) + (max(data_faturamento) - min(data_faturamento)) / 2, "
                "'YYYY-MM') FROM quira_ven.v_relacao_faturamento"));
        const QDate first = QDate::fromString(month + QStringLiteral("-01"), QStringLiteral("yyyy-MM-dd"));
        if (!first.isValid()) {
            err << "queries_bench: no billing rows, or a month that is not YYYY-MM\n";
            return 2;
        }
        const QString from = first.toString(QStringLiteral("yyyy-MM-dd"));
        const QString to = first.addMonths(1).addDays(-1).toString(QStringLiteral("yyyy-MM-dd"));
        const QString warehouse = scalar(QStringLiteral("SELECT min(codigo_almoxarifado) FROM quira_mat.almoxarifado"));
        const QString currency = scalar(QStringLiteral("SELECT moeda_nacional FROM quira.config_quira"));
        const QString items = scalar(QStringLiteral(
            "SELECT count(*) FROM quira_ven.v_relacao_faturamento WHERE data_faturamento >= '%1' "
            "AND data_faturamento < DATE '%2' + 1").arg(from, to));
        const QString jit = scalar(QStringLiteral("SELECT current_setting('jit')"));
        out << "period " << from << " .. " << to << ": " << items << " billing items; warehouse "
            << warehouse << ", currency " << currency << ", jit " << jit << ", median of " << runs
            << " runs\n";
        out.flush();

        db::Query baseline;
        baseline.setSql(QString::fromLatin1(kBaseline));
        baseline.paramByName(QStringLiteral("codigo_almoxarifado")).asFloat(warehouse.toDouble());
        baseline.paramByName(QStringLiteral("p_data_inicial")).asDateTime(first.startOfDay());
        baseline.paramByName(QStringLiteral("p_data_final")).asDateTime(first.addMonths(1).addDays(-1).startOfDay());
        int baselineRows = 0;
        const double base = timeRuns(runs, [&](int* rows) { baseline.open(); *rows = baseline.recordCount(); baseline.close(); },
                                     &baselineRows);
        out << QStringLiteral("%1 %2 s  rows=%3\n").arg(QStringLiteral("baseline"), -28).arg(base, 0, 'f', 3).arg(baselineRows);
        out.flush();

        double worst = 0;
        for (const QString& name : kQueries) {
            quira::StatementRequest request;
            request.query = name;
            request.params = {{QStringLiteral("codigo_almoxarifado"), warehouse},
                              {QStringLiteral("p_data_inicial"), from},
                              {QStringLiteral("p_data_final"), to},
                              {QStringLiteral("codigo_moeda"), currency}};
            db::Query query;
            int rows = 0;
            const double t = timeRuns(runs, [&](int* n) { quira::openStatementRequest(query, request); *n = query.recordCount(); query.close(); },
                                      &rows);
            const double ratio = t / base;
            worst = std::max(worst, ratio);
            out << QStringLiteral("%1 %2 s  ratio=%3  rows=%4\n").arg(name, -28).arg(t, 0, 'f', 3).arg(ratio, 0, 'f', 2).arg(rows);
            out.flush();
        }
        out << QStringLiteral("worst_ratio=%1\n").arg(worst, 0, 'f', 2);
        return 0;
    } catch (const db::DatabaseError& e) {
        err << "queries_bench: " << e.message() << "\n";
        return 1;
    } catch (const db::UsageError& e) {
        err << "queries_bench: " << e.message() << "\n";
        return 2;
    }
}
