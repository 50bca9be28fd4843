/*
 * Splits one statement run into one file per agent, customer, head office, company or product
 * line, plus an index. writeSplit drives it: splitValues asks the database which values occur in
 * the period, filteredTo narrows the arguments to one of them, and the caller's print function
 * writes that statement into a staging folder. A shared set of queries is active during the loop
 * and has to be told which value is current before each print. Only when the loop ends without a
 * failure are the statements and then index.csv renamed into the output folder.
 */
#include "split_statement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTextStream>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "db/query.h"
#include "report/whole_file.h"
#include "statement/queries/split_queries.h"
#include "statement/queries/statement_request.h"

namespace statementprint {
namespace {

// The loop in writeSplit treats any status other than these two as a failure and returns it
// unchanged.
enum { Written = 0, NoData = 3 };

// Where a key's values come from: code and name as text, the value its filter binds, a
// join, a condition.
struct KeySql {
    const char* code;
    const char* name;
    const char* parameter;
    const char* join;
    const char* where;
};

// The caller groups by the code alone, so the parameter has to be an aggregate; min picks one
// value per code. HeadOffice gets null pointers because splitValues builds its own SQL for that
// key, so don't call this with it.
KeySql sqlOf(SplitKey key)
{
    switch (key) {
    case SplitKey::Agent:
        return {"CAST(rvf.codigo_representante AS bigint)::text", "rvf.razao_social_representante",
                "min(CAST(rvf.codigo_representante AS bigint))::text", "",
                "rvf.codigo_representante IS NOT NULL"};
    case SplitKey::Customer:
        return {"CAST(rvf.codigo_cliente AS bigint)::text", "rvf.razao_social_cliente", "min(CAST(rvf.codigo_cliente AS bigint))::text", "",
                "rvf.codigo_cliente IS NOT NULL"};
    case SplitKey::Company:
        return {"CAST(rvf.codigo_empresa AS bigint)::text", "rvf.razao_social_empresa",
                "min(CAST(rvf.codigo_empresa AS bigint))::text", "", "true"};
    case SplitKey::Line:
        return {"lin.codigo_linha", "lin.descricao", "CAST(min(lin.sequencial_linha) AS bigint)::text",
                "JOIN quira_ven.linha lin ON lin.sequencial_linha = rvf.sequencial_linha", "true"};
    case SplitKey::HeadOffice:
        break;
    }
    return {};
}

// The statement's company filter: the given companies, or every one the user may see.
const char* kRowsOfPeriod =
    "FROM quira_ven.v_relacao_faturamento rvf %1 "
    "WHERE rvf.data_faturamento >= CAST(:de AS date) AND rvf.data_faturamento < CAST(:ate AS date) + 1 "
    "AND (CASE WHEN CAST(:todas AS integer) = 1 THEN quira.permissao_empresa(rvf.codigo_empresa) = 1 "
    "          ELSE rvf.codigo_empresa = ANY (CAST(:empresas AS numeric[])) END) AND %2";

QString extensionOf(Format format)
{
    switch (format) {
    case Format::Xlsx:
        return QStringLiteral("xlsx");
    case Format::Csv:
        return QStringLiteral("csv");
    case Format::PageCommands:
        return QStringLiteral("txt");
    default:
        return QStringLiteral("pdf");
    }
}

// Decomposing first splits an accented letter into its base letter and a mark, and the ASCII test
// then drops only the mark. "São João & Cia." becomes "sao joao & cia." and ends as
// "sao-joao-cia". Text with no ASCII letters or digits gives an empty string, which splitFileName
// handles.
QString slug(const QString& text)
{
    QString ascii;
    for (const QChar c : text.normalized(QString::NormalizationForm_KD))
        if (c.unicode() < 128)
            ascii += c.toLower();
    ascii.replace(QRegularExpression(QStringLiteral("[^a-z0-9]+")), QStringLiteral("-"));
    // Cut before trimming, since the cut at 48 can itself leave a dash at the end.
    ascii = ascii.left(48);
    while (ascii.startsWith(QLatin1Char('-')))
        ascii.remove(0, 1);
    while (ascii.endsWith(QLatin1Char('-')))
        ascii.chop(1);
    return ascii;
}

struct IndexRow {
    SplitValue value;
    // A bare file name, resolved against the staging folder first and the output folder later.
    QString file;
    PrintedStatement printed;
};

// The lambda writes to the path it is handed, while its errors name the final path, the one the
// user knows. A negative page count, the default in PrintedStatement, becomes an empty cell.
void writeIndex(const QString& path, const QList<IndexRow>& rows, const quira::DataFreshness& freshness)
{
    report::writeWholeFile(path, [&](const QString& temporary) {
        QFile file(temporary);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw std::runtime_error("cannot write " + path.toStdString() + ": " + file.errorString().toStdString());
        QTextStream out(&file);
        out << "value,name,file,pages,net_sales,margin,data_as_of\n";
        for (const IndexRow& r : rows)
            out << quira::csvField(r.value.code) << ',' << quira::csvField(r.value.name) << ',' << quira::csvField(r.file) << ','
                << (r.printed.pages >= 0 ? QString::number(r.printed.pages) : QString()) << ','
                << r.printed.netSales << ',' << r.printed.margin << ',' << freshness.asOfText() << '\n';
        // Both buffers are emptied before the status is judged, because a full disk may show only
        // when the data leaves them.
        out.flush();
        if (out.status() != QTextStream::Ok || !file.flush())
            throw std::runtime_error("cannot write " + path.toStdString());
        file.close();
    });
}

// rename(2) replaces an older file of the same name in one step.
void moveInto(const QString& from, const QString& to)
{
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        throw std::runtime_error("cannot move " + from.toStdString() + " to " + to.toStdString() + ": " +
                                 std::strerror(errno));
}

quira::SplitParameter splitParameterOf(SplitKey key)
{
    switch (key) {
    case SplitKey::Agent:
        return quira::SplitParameter::Agent;
    case SplitKey::Customer:
        return quira::SplitParameter::Customer;
    case SplitKey::HeadOffice:
        return quira::SplitParameter::HeadOffice;
    case SplitKey::Company:
        return quira::SplitParameter::Company;
    case SplitKey::Line:
        break;
    }
    return quira::SplitParameter::ProductLine;
}

}  // namespace

QList<SplitValue> splitValues(SplitKey key, const Arguments& a, const Delivery& d)
{
    db::Query q;
    if (key == SplitKey::HeadOffice) {
        // A head office is a customer whose tax number is its own head office's; the filter
        // matches the rows by that number, so any such customer stands for it.
        q.setSql(QStringLiteral("SELECT CAST(min(h.codigo_cliente) AS bigint)::text AS CODIGO, min(e.nome) AS NOME, "
                                "h.cgc_matriz AS PARAMETRO "
                                "FROM quira_fin.cliente h JOIN quira_ven.entidade e ON e.id_entidade = h.id_entidade "
                                "WHERE h.cgc = h.cgc_matriz AND h.cgc_matriz IN (SELECT rvf.cgc_matriz_cliente %1) "
                                "GROUP BY h.cgc_matriz ORDER BY min(h.codigo_cliente)")
                     .arg(QString::fromLatin1(kRowsOfPeriod).arg(QString(), QStringLiteral("true"))));
    } else {
        // Numeric codes in numeric order, line codes as text.
        const KeySql k = sqlOf(key);
        // Codes are selected as text, which would sort "10" before "9"; casting back to bigint
        // restores numeric order. For lines, "1" is the position of the first selected column.
        const QString order = key == SplitKey::Line ? QStringLiteral("1") : QStringLiteral("CAST(%1 AS bigint)").arg(QLatin1String(k.code));
        // The inner template is filled first, and the five outer arguments are then substituted in
        // one call, so a percent sign inside an inserted piece is not taken for a placeholder.
        q.setSql(QStringLiteral("SELECT %1 AS CODIGO, min(%2) AS NOME, %3 AS PARAMETRO %4 GROUP BY 1 ORDER BY %5")
                     .arg(QLatin1String(k.code), QLatin1String(k.name), QLatin1String(k.parameter),
                          QString::fromLatin1(kRowsOfPeriod).arg(QLatin1String(k.join), QLatin1String(k.where)), order));
    }
    // Both dates are inclusive: the SQL compares with less than the end date plus one day, so an
    // end of 2024-01-31 still takes rows timestamped late that day.
    q.paramByName(QStringLiteral("de")).asString(a.from.toString(Qt::ISODate));
    q.paramByName(QStringLiteral("ate")).asString(a.to.toString(Qt::ISODate));
    // With the flag at 1 the CASE tests the user's permission per company and ignores the array,
    // so the companies in the arguments play no part.
    const bool allCompanies = key == SplitKey::Company && !d.companiesTyped;
    q.paramByName(QStringLiteral("todas")).asInteger(allCompanies ? 1 : 0);
    QStringList companies;
    for (const QString& c : a.companies)
        companies << c.trimmed();
    // Builds a PostgreSQL array literal: "1" and " 2" give {1,2}. An empty list gives {}, which
    // matches no row unless the flag above is 1.
    q.paramByName(QStringLiteral("empresas")).asString(QLatin1Char('{') + companies.join(QLatin1Char(',')) + QLatin1Char('}'));
    q.open();
    QList<SplitValue> values;
    for (q.first(); !q.eof(); q.next())
        values.push_back({q.fieldByName(QStringLiteral("CODIGO")).asString(),
                          q.fieldByName(QStringLiteral("NOME")).asString().trimmed(),
                          q.fieldByName(QStringLiteral("PARAMETRO")).asString()});
    return values;
}

// Uses the value's code, not its parameter: for a head office that is a customer code, while the
// tax number goes only to the shared queries.
Arguments filteredTo(const Arguments& a, SplitKey key, const SplitValue& value, const Delivery& d)
{
    Arguments f = a;
    switch (key) {
    case SplitKey::Agent:
        f.agent = value.code.toLongLong();
        break;
    case SplitKey::Customer:
        f.customer = value.code.toLongLong();
        break;
    case SplitKey::HeadOffice:
        f.headOffice = value.code.toLongLong();
        break;
    case SplitKey::Company:
        f.companies = QStringList{value.code};
        // A company typed by the user stays; otherwise it follows the value.
        if (!d.companyTyped)
            f.company = value.code.toLongLong();
        break;
    case SplitKey::Line:
        f.lines = QStringList{value.code};
        break;
    }
    f.format = d.format;
    return f;
}

// Code "12" and name "Loja Azul" as PDF give "12-loja-azul.pdf"; without a usable name it is
// "12.pdf". Different values can yield the same name, which writeSplit resolves.
QString splitFileName(const SplitValue& value, Format format)
{
    const QString code = slug(value.code);
    const QString name = slug(value.name);
    return (code.isEmpty() ? QStringLiteral("0") : code) + (name.isEmpty() ? QString() : QLatin1Char('-') + name) +
           QLatin1Char('.') + extensionOf(format);
}

// The split key must be set, as it is dereferenced unchecked.
int writeSplit(const Arguments& a, const Delivery& d, const quira::DataFreshness& freshness,
               const std::function<PrintedStatement(const Arguments&)>& print)
{
    const QList<SplitValue> values = splitValues(*d.splitBy, a, d);

    if (!QDir().mkpath(d.outDir))
        throw BadArguments{QStringLiteral("--out-dir %1 cannot be made").arg(d.outDir)};
    // Placed inside the output folder so the later renames stay on one file system. The folder
    // deletes itself when this function is left, so an early return or exception discards the
    // unfinished files.
    QTemporaryDir staging(QDir(d.outDir).filePath(QStringLiteral(".statement-split-XXXXXX")));
    if (!staging.isValid())
        throw BadArguments{QStringLiteral("--out-dir %1 is not writable: %2").arg(d.outDir, staging.errorString())};

    // Each query runs once for all values, its rows dealt out to the values' statements.
    QStringList parameters;
    // Same order as the values, because setPart below selects by index.
    for (const SplitValue& value : values)
        parameters << value.parameter;
    quira::SplitQueries shared(splitParameterOf(*d.splitBy), parameters);
    // Declared after the shared queries so that it ends before they do, and it has to outlive the
    // loop.
    const quira::SplitQueries::Scope sharing(shared);

    QList<IndexRow> rows;
    QSet<QString> names;
    for (qsizetype part = 0; part < values.size(); ++part) {
        const SplitValue& value = values[part];
        // Must precede print, whose queries then take this value's rows.
        shared.setPart(int(part));
        Arguments filtered = filteredTo(a, *d.splitBy, value, d);
        // Codes that differ in case only (line codes) keep files of their own.
        QString file = splitFileName(value, d.format);
        // A second "a1-x.pdf" becomes "a1-x-2.pdf". Slugs hold no dots, so the base name and
        // suffix split cleanly.
        for (int n = 2; names.contains(file); ++n)
            file = QFileInfo(file).completeBaseName() + QStringLiteral("-%1.").arg(n) + QFileInfo(file).suffix();
        // Reserved before printing, so a value without data still keeps its name.
        names.insert(file);
        filtered.output = staging.filePath(file);
        const PrintedStatement printed = print(filtered);
        if (printed.status == NoData)
            continue;
        if (printed.status != Written)
            return printed.status;
        rows.push_back({value, file, printed});
    }
    // Also reached when there were no values at all; nothing is moved and an existing index stays.
    if (rows.isEmpty())
        return NoData;

    writeIndex(staging.filePath(QStringLiteral("index.csv")), rows, freshness);
    const QDir out(d.outDir);
    for (const IndexRow& r : rows)
        moveInto(staging.filePath(r.file), out.filePath(r.file));
    // Last, so the new index appears only once each file it lists is in place.
    moveInto(staging.filePath(QStringLiteral("index.csv")), out.filePath(QStringLiteral("index.csv")));
    return Written;
}

}  // namespace statementprint
