#pragma once
// statement-print's arguments: parsed, checked, then resolved on the server into the options
// the window would hold after its fields' exit rules ran.
#include <QString>
#include <QStringList>
#include <optional>

#include "statement/filters/compare_period.h"
#include "statement/options/statement_options.h"

class QCommandLineParser;

namespace statementprint {

// Rows: the billing rows behind the statement (CSV or XLSX by the file's ending).
enum class Format { Pdf, Xlsx, Csv, PageCommands, Rows };

// What the command line says, before anything is looked up.
struct Arguments {
    QString conninfo;
    QDate from, to;
    qint64 warehouse = 0;
    quira::StatementVariant variant = quira::StatementVariant::Sintetico;
    // The session's current company: --company, else the first of --companies, else the
    // library's default company (that of a host that hands none).
    qint64 company = 0;
    // --companies, else the current company (the window's default).
    QStringList companies;
    qint64 agent = 0, headOffice = 0, customer = 0, order = 0, product = 0;
    QStringList lines{QStringLiteral("0")};
    qint64 region = 0, orderCategory = 0, customerType = 0;
    QStringList priceTables{QStringLiteral("0")};
    quira::SalesCategory category = quira::SalesCategory::SomenteVendas;
    bool reasonBreak = true;
    bool showPriceTable = false;
    bool charts = false;
    std::optional<qint64> currency, convertTo;
    std::optional<QDate> quotationDate;
    std::optional<double> quotation;
    // --compare: the compare period worked out from the rule; none for "Nenhum".
    quira::filters::CompareKind compareKind = quira::filters::CompareKind::None;
    std::optional<quira::filters::DateRange> compare;
    int language = 1;
    bool progress = false;
    Format format = Format::Pdf;
    QString output;
};

// A bad argument: the one line to print, exit status 2.
struct BadArguments {
    QString message;
};

// Declares every option on `parser`.
void declareOptions(QCommandLineParser& parser);

// Reads the parsed options; throws BadArguments.
Arguments readArguments(const QCommandLineParser& parser);

// Sets the session's current company, as the host's hand-off does (the logo and the
// company defaults follow it).
void setSessionCompany(qint64 company);

// Resolves codes into the window's state through the fields' exit rules (statement/filters),
// on "Data_Base", in the window's tab order: head office to its tax number, customer type to
// its key, the labels, the currency descriptions and the day's quotation. A rule that keeps
// the window's focus throws BadArguments with its message; other messages go to `warnings`
// and the value is used as typed. Server errors propagate.
quira::StatementOptions resolveOptions(const Arguments& arguments, QStringList& warnings);

}  // namespace statementprint
