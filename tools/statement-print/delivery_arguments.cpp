/*
 * Declares the delivery options on a parser and, once the command line has been parsed, turns them
 * into a checked Delivery. Two name tables drive the checks: the same entries match the typed
 * text, list the choices in error messages and, for keys, give the name back. The age limit is
 * read first because it also applies to a single statement; the split options are then accepted as
 * a set or refused at the first conflict with BadArguments.
 */
#include "delivery_arguments.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QLocale>
#include <cmath>
#include <utility>

namespace statementprint {
namespace {

// A new SplitKey needs a row here, or it cannot be typed and splitKeyName returns an empty string
// for it. Row order is the order shown in the error message.
const std::pair<const char*, SplitKey> kKeys[] = {
    {"agent", SplitKey::Agent},     {"customer", SplitKey::Customer}, {"head-office", SplitKey::HeadOffice},
    {"company", SplitKey::Company}, {"line", SplitKey::Line},
};

// Format::Rows has no row, so "--format rows" is refused.
const std::pair<const char*, Format> kFormats[] = {
    {"pdf", Format::Pdf}, {"xlsx", Format::Xlsx}, {"csv", Format::Csv}, {"page-commands", Format::PageCommands}};

// The filter a key splits on: typing it as well would leave one value to split.
const char* filterOf(SplitKey key)
{
    switch (key) {
    case SplitKey::Agent:
        return "agent";
    case SplitKey::Customer:
        return "customer";
    case SplitKey::HeadOffice:
        return "head-office";
    case SplitKey::Line:
        // The key is "line" but the filter option is "lines", so the key's own name cannot be used
        // for this check.
        return "lines";
    case SplitKey::Company:
        break;
    }
    return nullptr;  // --companies narrows a split by company
}

QStringList namesOf(const auto& table)
{
    QStringList names;
    for (const auto& [name, value] : table)
        names << QString::fromLatin1(name);
    return names;
}

}  // namespace

// Must run before the parser parses. The value name given as third argument makes each option take
// a value; without it the option would be a plain switch.
void declareDeliveryOptions(QCommandLineParser& parser)
{
    parser.addOption(QCommandLineOption(
        QStringLiteral("max-lag"),
        QStringLiteral("Refuse to write (exit 4) when the data is older than SECONDS: on a hot standby, the age of "
                       "its last replayed transaction (on a primary 0)."),
        QStringLiteral("SECONDS")));
    parser.addOption(QCommandLineOption(
        QStringLiteral("split-by"),
        QStringLiteral("One statement per agent, customer, head-office, company or line that has data, each as the "
                       "run filtered to it, written into --out-dir with index.csv."),
        QStringLiteral("KEY")));
    parser.addOption(QCommandLineOption(QStringLiteral("out-dir"),
                                        QStringLiteral("With --split-by: the folder of the files (made when missing)."),
                                        QStringLiteral("DIR")));
    parser.addOption(QCommandLineOption(QStringLiteral("format"),
                                        QStringLiteral("With --split-by: pdf, xlsx, csv, or page-commands (the PDF's drawing "
                                                       "commands, to compare runs)."),
                                        QStringLiteral("F")));
}

bool splitRequested(const QCommandLineParser& parser)
{
    return parser.isSet(QStringLiteral("split-by"));
}

QString splitKeyName(SplitKey key)
{
    for (const auto& [name, k] : kKeys)
        if (k == key)
            return QString::fromLatin1(name);
    return QString();
}

Delivery readDelivery(const QCommandLineParser& p)
{
    Delivery d;
    d.companyTyped = p.isSet(QStringLiteral("company"));
    d.companiesTyped = p.isSet(QStringLiteral("companies"));
    if (p.isSet(QStringLiteral("max-lag"))) {
        bool ok = false;
        const QString text = p.value(QStringLiteral("max-lag")).trimmed();
        // The C locale keeps the decimal point the same whatever the machine's language: "1.5"
        // gives 1.5 seconds.
        const double seconds = QLocale::c().toDouble(text, &ok);
        if (!ok || !std::isfinite(seconds) || seconds < 0)
            throw BadArguments{QStringLiteral("--max-lag needs seconds (0 or more), got \"%1\"").arg(text)};
        // Zero is a real limit, distinct from an empty maxLag, which makes deliver skip the age
        // check.
        d.maxLag = seconds;
    }
    const bool split = splitRequested(p);
    for (const char* name : {"out-dir", "format"})
        if (!split && p.isSet(QString::fromLatin1(name)))
            throw BadArguments{QStringLiteral("--%1 goes with --split-by").arg(QLatin1String(name))};
    if (!split)
        return d;

    const QString key = p.value(QStringLiteral("split-by")).trimmed();
    // The match is exact and case-sensitive: "Agent" matches no row, so splitBy stays empty and is
    // refused below.
    for (const auto& [name, k] : kKeys)
        if (key == QLatin1String(name))
            d.splitBy = k;
    if (!d.splitBy)
        throw BadArguments{QStringLiteral("--split-by is one of %1, got \"%2\"")
                               .arg(namesOf(kKeys).join(QStringLiteral(", ")), key)};
    if (const char* filter = filterOf(*d.splitBy); filter && p.isSet(QString::fromLatin1(filter)))
        throw BadArguments{QStringLiteral("--split-by %1 and --%2 exclude each other").arg(key, QLatin1String(filter))};
    for (const char* single : {"pdf", "xlsx", "csv", "page-commands", "rows"})
        if (p.isSet(QString::fromLatin1(single)))
            throw BadArguments{QStringLiteral("--split-by writes into --out-dir in --format: --%1 does not go with it")
                                   .arg(QLatin1String(single))};

    if (!p.isSet(QStringLiteral("format")))
        throw BadArguments{QStringLiteral("--split-by needs --format pdf, xlsx or csv")};
    const QString format = p.value(QStringLiteral("format")).trimmed();
    // d.format already holds Pdf, so it cannot show whether a name matched; this flag does.
    bool known = false;
    for (const auto& [name, f] : kFormats)
        if (format == QLatin1String(name)) {
            d.format = f;
            known = true;
        }
    if (!known)
        throw BadArguments{QStringLiteral("--format is one of %1, got \"%2\"")
                               .arg(namesOf(kFormats).join(QStringLiteral(", ")), format)};

    d.outDir = p.value(QStringLiteral("out-dir"));
    // Trimming serves only this test: a missing option and a blank one both fail, while outDir
    // keeps the text as typed.
    if (d.outDir.trimmed().isEmpty())
        throw BadArguments{QStringLiteral("--split-by needs --out-dir DIR")};
    const QFileInfo dir(d.outDir);
    // A path that does not exist yet passes, since the folder is made when missing.
    if (dir.exists() && !dir.isDir())
        throw BadArguments{QStringLiteral("--out-dir %1 is a file, not a folder").arg(d.outDir)};
    return d;
}

}  // namespace statementprint
