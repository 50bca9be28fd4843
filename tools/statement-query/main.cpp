// statement-query --conninfo '<libpq conninfo>' --query <QueryName>
//                 [--param NAME=VALUE ...] [--list KEY=v1,v2,...]
// statement-query --print-sql <QueryName>
//
// Runs one statement query through the database layer and the statement binding routine,
// and prints its rows as CSV on standard output; --print-sql prints the query's SQL as
// compiled in (its shared blocks expanded; the build folder's statement-sql/ holds the
// same). Bad input exits with status 2, its fault on the first line of standard error and
// the usage after it; a server error exits with status 1 and the server's message.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>

#include "db/database.h"
#include "db/query.h"
#include "statement/queries/statement_request.h"
#include "statement/queries/statement_sql.h"

namespace {

struct UsageFailure {
    QString message;
};

QPair<QString, QString> splitAssignment(const QString& option, const QString& text)
{
    const int eq = text.indexOf(QLatin1Char('='));
    if (eq <= 0)
        throw UsageFailure{QStringLiteral("--%1 needs NAME=VALUE, got \"%2\"").arg(option, text)};
    return {text.left(eq), text.mid(eq + 1)};
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Runs one statement query and prints its rows as CSV.\n"
        "Dates: YYYY-MM-DD or 'YYYY-MM-DD HH:MM:SS'. Required for the statement queries:\n"
        "codigo_almoxarifado, p_data_inicial, p_data_final, codigo_moeda; other filters default\n"
        "to \"all\". --list binds a list (2 companies, 4 price tables, 5 product lines) as an\n"
        "array parameter; switch its filter on with --param empresa=1, tabelapreco=1 or\n"
        "sequencial_linha=1. Nothing is written on the server: a read-only standby will do."));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("conninfo"), QStringLiteral("Database (libpq conninfo)."), QStringLiteral("CONNINFO")});
    parser.addOption({QStringLiteral("query"), QStringLiteral("The statement query to run."), QStringLiteral("QueryName")});
    parser.addOption({QStringLiteral("param"), QStringLiteral("A parameter (repeatable)."), QStringLiteral("NAME=VALUE")});
    parser.addOption({QStringLiteral("list"), QStringLiteral("A list of keys (repeatable)."), QStringLiteral("KEY=v1,v2,...")});
    parser.addOption({QStringLiteral("print-sql"), QStringLiteral("Print the query's SQL as compiled in, and exit."), QStringLiteral("QueryName")});

    QString conninfo;
    quira::StatementRequest request;
    try {
        if (!parser.parse(app.arguments()))
            throw UsageFailure{parser.errorText()};
        if (parser.isSet(QStringLiteral("help"))) {
            QTextStream(stdout) << parser.helpText();
            return 0;
        }
        if (!parser.positionalArguments().isEmpty())
            throw UsageFailure{QStringLiteral("Unexpected argument \"%1\"").arg(parser.positionalArguments().first())};
        if (parser.isSet(QStringLiteral("print-sql"))) {
            QTextStream(stdout) << quira::statementSql(parser.value(QStringLiteral("print-sql"))).join(QLatin1Char('\n')) << "\n";
            return 0;
        }
        conninfo = parser.value(QStringLiteral("conninfo"));
        request.query = parser.value(QStringLiteral("query"));
        for (const QString& p : parser.values(QStringLiteral("param")))
            request.params << splitAssignment(QStringLiteral("param"), p);
        for (const QString& l : parser.values(QStringLiteral("list")))
            request.lists << splitAssignment(QStringLiteral("list"), l);
        if (conninfo.isEmpty())
            throw UsageFailure{QStringLiteral("Missing --conninfo")};
        if (request.query.isEmpty())
            throw UsageFailure{QStringLiteral("Missing --query (one of: %1)")
                                   .arg(quira::statementQueryNames().join(QStringLiteral(", ")))};
        quira::statementSql(request.query);  // an unknown name fails before connecting
    } catch (const UsageFailure& e) {
        err << "statement-query: " << e.message << "\n" << parser.helpText();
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
