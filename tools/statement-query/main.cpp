// statement-query --conninfo '<libpq conninfo>' --query <QueryName>
//                 [--param NAME=VALUE ...] [--list KEY=v1,v2,...]
//
// Runs one statement query through the database layer and the statement binding routine,
// and prints its rows as CSV on standard output. Bad input exits with status 2 and one line
// on standard error; a server error exits with status 1 and the server's message.
#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>

#include "db/database.h"
#include "db/query.h"
#include "statement/queries/statement_request.h"
#include "statement/queries/statement_sql.h"

namespace {

const char* const kUsage =
    "usage: statement-query --conninfo '<libpq conninfo>' --query <QueryName>\n"
    "                       [--param NAME=VALUE ...] [--list KEY=v1,v2,...]\n"
    "  Dates: YYYY-MM-DD or 'YYYY-MM-DD HH:MM:SS'. Required for the statement queries:\n"
    "  codigo_almoxarifado, p_data_inicial, p_data_final, codigo_moeda; other filters default\n"
    "  to \"all\". --list fills a keyed list (2 companies, 4 price tables, 5 product lines);\n"
    "  switch its filter on with --param empresa=1, tabelapreco=1 or sequencial_linha=1.\n";

struct UsageFailure {
    QString message;
};

QPair<QString, QString> splitAssignment(const QString& option, const QString& text)
{
    const int eq = text.indexOf(QLatin1Char('='));
    if (eq <= 0)
        throw UsageFailure{QStringLiteral("%1 needs NAME=VALUE, got \"%2\"").arg(option, text)};
    return {text.left(eq), text.mid(eq + 1)};
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    QString conninfo;
    quira::StatementRequest request;
    try {
        const QStringList args = app.arguments().mid(1);
        for (int i = 0; i < args.size(); ++i) {
            const QString& a = args[i];
            if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
                QTextStream(stdout) << kUsage;
                return 0;
            }
            if (a != QLatin1String("--conninfo") && a != QLatin1String("--query") &&
                a != QLatin1String("--param") && a != QLatin1String("--list"))
                throw UsageFailure{QStringLiteral("Unknown option \"%1\"").arg(a)};
            if (i + 1 >= args.size())
                throw UsageFailure{QStringLiteral("%1 needs a value").arg(a)};
            const QString value = args[++i];
            if (a == QLatin1String("--conninfo"))
                conninfo = value;
            else if (a == QLatin1String("--query"))
                request.query = value;
            else if (a == QLatin1String("--param"))
                request.params << splitAssignment(a, value);
            else
                request.lists << splitAssignment(a, value);
        }
        if (conninfo.isEmpty())
            throw UsageFailure{QStringLiteral("Missing --conninfo")};
        if (request.query.isEmpty())
            throw UsageFailure{QStringLiteral("Missing --query (one of: %1)")
                                   .arg(quira::statementQueryNames().join(QStringLiteral(", ")))};
        quira::statementSql(request.query);  // an unknown name fails before connecting
    } catch (const UsageFailure& e) {
        err << "statement-query: " << e.message << "\n" << kUsage;
        return 2;
    } catch (const db::UsageError& e) {
        err << "statement-query: " << e.message() << "\n";
        return 2;
    }

    try {
        db::Database database;
        database.setParams({QStringLiteral("SERVER NAME=") + conninfo});
        database.open();
        db::Query query;
        quira::openStatementRequest(query, request);
        QTextStream out(stdout);
        quira::writeCsv(out, query);
        out.flush();
        return 0;
    } catch (const db::UsageError& e) {
        err << "statement-query: " << e.message() << "\n";
        return 2;
    } catch (const db::DatabaseError& e) {
        err << "statement-query: " << e.message() << "\n";
        return 1;
    }
}
