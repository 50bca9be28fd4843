// The statement queries on hand-computed fixtures.
//
// Each cases/*.test file holds a fixture and its cases (format in case_file.h). The file's
// fixture goes into a fresh scratch database after cases/masters.sql; every case then runs
// one query through the statement binding routine (quira::openStatementRequest, the engine
// of the statement-query tool) on the database "Data_Base" and compares the chosen columns
// with the expected rows, or expects opening to fail with the given server message.
//
// Every file runs twice: on the demo catalogue, and on a catalogue that holds the server
// contract only (contract_only.sql: the billing rows as a plain table, the demo's invoice
// tables dropped), where every figure must come out the same.
#include <QDir>
#include <QTextStream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "case_file.h"
#include "db/database.h"
#include "db/query.h"
#include "statement/queries/statement_request.h"
#include "statement/queries/statement_sql.h"
#include "test_database.h"

namespace {

using querytest::Case;
using querytest::CaseFile;

QString casesDir() { return QStringLiteral(QUIRA_QUERY_CASES_DIR); }

std::vector<std::string> caseFileNames()
{
    std::vector<std::string> names;
    for (const QString& name : QDir(casesDir()).entryList({QStringLiteral("*.test")}, QDir::Files, QDir::Name))
        names.push_back(name.toStdString());
    return names;
}

// The case's parameters, after the file's defaults that its query declares.
querytest::Assignments parametersOf(const CaseFile& file, const Case& c)
{
    db::Query probe;
    probe.setSql(quira::statementSql(c.query));
    const QStringList declared = probe.paramNames();
    querytest::Assignments result;
    for (const auto& d : file.defaults)
        if (declared.contains(d.first.toUpper()))
            result << d;
    return result + c.params;
}

QString describe(const QStringList& lines) { return lines.join(QLatin1Char('\n')); }

void run(const QString& statement)
{
    db::Query q;
    q.setSql(statement);
    q.execSql();
}

// A case runs inside a transaction that is rolled back afterwards, so what its sql lines and
// keyed lists change never reaches the next case: every case starts from the same data.
class CaseTransaction {
public:
    CaseTransaction() { run(QStringLiteral("BEGIN")); }
    ~CaseTransaction() { run(QStringLiteral("ROLLBACK")); }
    CaseTransaction(const CaseTransaction&) = delete;
    CaseTransaction& operator=(const CaseTransaction&) = delete;
};

enum class Catalogue { Demo, ContractOnly };

class StatementQueries : public ::testing::TestWithParam<std::tuple<std::string, Catalogue>> {};

TEST_P(StatementQueries, CasesMatchTheirExpectedRows)
{
    const std::string fileName = std::get<0>(GetParam());
    const CaseFile file = querytest::readCaseFile(casesDir() + QLatin1Char('/') + QString::fromStdString(fileName));
    ASSERT_FALSE(file.cases.isEmpty());

    const QString conninfo = testsupport::scratchDatabase();
    testsupport::runSqlFile(conninfo, casesDir() + QStringLiteral("/masters.sql"));
    if (!file.fixture.isEmpty())
        testsupport::execSql(conninfo, file.fixture);
    if (std::get<1>(GetParam()) == Catalogue::ContractOnly)
        testsupport::runSqlFile(conninfo, QStringLiteral(QUIRA_QUERY_CONTRACT_ONLY_SQL));

    db::Database database;
    database.setParams({QStringLiteral("SERVER NAME=") + conninfo});
    database.open();

    for (const Case& c : file.cases) {
        SCOPED_TRACE(QStringLiteral("%1:%2 %3").arg(fileName.c_str()).arg(c.line).arg(c.name).toStdString());
        const CaseTransaction transaction;
        for (const QString& statement : c.sql)
            run(statement);
        quira::StatementRequest request;
        request.query = c.query;
        request.params = parametersOf(file, c);
        request.lists = c.lists;
        db::Query query;
        if (!c.error.isEmpty()) {
            EXPECT_THAT([&] { quira::openStatementRequest(query, request); },
                        testing::ThrowsMessage<db::DatabaseError>(testing::HasSubstr(c.error.toStdString())));
            continue;
        }
        try {
            quira::openStatementRequest(query, request);
        } catch (const std::exception& e) {
            ADD_FAILURE() << "opening failed: " << e.what();
            continue;
        }
        QString text;
        QTextStream out(&text);
        quira::writeCsv(out, query, c.columns);
        out.flush();
        QStringList actual = text.split(QLatin1Char('\n'));
        if (actual.last().isEmpty())
            actual.removeLast();

        bool same = actual.size() == c.expect.size();
        for (int i = 0; same && i < actual.size(); ++i) {
            const QStringList e = querytest::splitCsv(c.expect[i]);
            const QStringList a = querytest::splitCsv(actual[i]);
            same = e.size() == a.size();
            for (int j = 0; same && j < e.size(); ++j)
                same = querytest::fieldMatches(e[j], a[j]);
        }
        EXPECT_TRUE(same) << "expected:\n" << describe(c.expect).toStdString() << "\nactual:\n"
                          << describe(actual).toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, StatementQueries,
                         ::testing::Combine(::testing::ValuesIn(caseFileNames()),
                                            ::testing::Values(Catalogue::Demo, Catalogue::ContractOnly)),
                         [](const auto& info) {
                             const std::string& file = std::get<0>(info.param);
                             std::string name = file.substr(0, file.find('.'));
                             for (char& ch : name)
                                 if (!isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name + (std::get<1>(info.param) == Catalogue::Demo ? "_demo" : "_contract_only");
                         });

// Checks of the case-file comparison itself: a wrong figure must fail.
TEST(CaseFileRules, NumbersCompareByValueOrRounded)
{
    struct Row {
        const char* expected;
        const char* actual;
        bool matches;
    } rows[] = {
        {"82.10", "82.1", true},        {"82.10", "82.1000", true},  {"82.10", "82.11", false},
        {"1.740", "1.74", true},        {"5.95~", "5.952380", true}, {"5.96~", "5.952380", false},
        {"", "", true},                 {"", "0", false},            {"0", "", false},
        {" - ", " - ", true},           {"-0", "0.00", true},        {"2024-01-10 00:00:00", "2024-01-10 00:00:00", true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.expected) + " vs " + r.actual);
        EXPECT_EQ(querytest::fieldMatches(QString::fromUtf8(r.expected), QString::fromUtf8(r.actual)), r.matches);
    }
}

}  // namespace
