/*
 * Rewrites a saved statement as command-line arguments and merges them with what was really typed.
 * savedFile and readSavedFile fetch the list, savedStatementArguments spells out one entry with
 * its period resolved for a given day, and mergedArguments drops what typed options replace and
 * appends those options. The merged list is meant for a second parse by a parser with the same
 * options declared, followed by readArguments. File problems and a misplaced --saved-file surface
 * as BadArguments.
 */
#include "saved_arguments.h"

#include <QCommandLineParser>
#include <QLocale>
#include <QSet>

#include "print_arguments.h"
#include "statement/saved/saved_store.h"

namespace statementprint {
namespace {

// Kept out of the merged command line, so the second parse sees an ordinary statement and does not
// ask for a saved one again.
const char* const kSavedOnly[] = {"saved", "saved-file", "list-saved"};

// The options a typed option replaces besides itself: two that exclude each other, the
// quotation of a conversion, the flags and their undoing.
struct Displacement {
    // Option found on the real command line.
    const char* typed;
    // Option of the saved statement that is dropped because of it.
    const char* saved;
};
// Without these pairs the merged line could hold combinations readArguments refuses. A typed
// --currency, for instance, removes not only a saved --convert-to but also its quotation, which is
// an error without a conversion.
const Displacement kDisplacements[] = {
    {"currency", "convert-to"},         {"convert-to", "currency"},
    {"currency", "quotation"},          {"currency", "quotation-date"},
    {"quotation", "quotation-date"},    {"quotation-date", "quotation"},
    {"reason-break", "no-reason-break"}, {"no-show-price-table", "show-price-table"},
    {"no-charts", "charts"},
};

// The options without a value a saved statement brings.
bool isSavedFlag(const QString& name)
{
    // Must list each flag savedStatementArguments can write. With one left out, mergedArguments
    // would take the option after it for its value and the pairs would slip out of step.
    return name == QLatin1String("no-reason-break") || name == QLatin1String("show-price-table")
           || name == QLatin1String("charts");
}

bool isSavedOnly(const QString& name)
{
    for (const char* option : kSavedOnly)
        if (name == QLatin1String(option))
            return true;
    return false;
}

// Seventeen significant digits keep codes in plain digits: 1234567 stays "1234567", while the
// default precision of six would give "1.23457e+06", which the digits check of readArguments
// refuses.
QString code(double value)
{
    return QString::number(value, 'g', 17);
}

// "dd/mm/yyyy" as the option's YYYY-MM-DD; a text that is no date stays as it is, for the
// option's own check to report.
QString isoDate(const QString& fieldText)
{
    const QDate d = QDate::fromString(fieldText, QStringLiteral("dd/MM/yyyy"));
    return d.isValid() ? d.toString(Qt::ISODate) : fieldText;
}

// Trims the lines and leaves out blank ones, so " 1", "" and "2 " become "1,2".
QString list(const QStringList& lines)
{
    QStringList items;
    for (const QString& line : lines)
        if (!line.trimmed().isEmpty())
            items << line.trimmed();
    return items.join(QLatin1Char(','));
}

}  // namespace

void declareSavedOptions(QCommandLineParser& parser)
{
    parser.addOption(QCommandLineOption(QStringLiteral("saved"),
                                        QStringLiteral("Run the saved statement of that name (ignoring case); "
                                                       "other options given replace its own."),
                                        QStringLiteral("NAME")));
    parser.addOption(QCommandLineOption(QStringLiteral("saved-file"),
                                        QStringLiteral("Saved statements file (default: the user's, %1).")
                                            .arg(quira::SavedStatementStore::defaultPath()),
                                        QStringLiteral("PATH")));
    parser.addOption(QCommandLineOption(QStringLiteral("list-saved"),
                                        QStringLiteral("Print the saved statements: name, first and last day "
                                                       "on the server's date, rule (tab-separated).")));
    parser.addOption(QCommandLineOption(QStringLiteral("reason-break"),
                                        QStringLiteral("With --saved: returns broken down by reason again.")));
    parser.addOption(QCommandLineOption(QStringLiteral("no-show-price-table"),
                                        QStringLiteral("With --saved: the currency symbol again.")));
    parser.addOption(QCommandLineOption(QStringLiteral("no-charts"),
                                        QStringLiteral("With --saved: without the charts page.")));
}

// --saved-file does not count here, since by itself it only says where to look; savedFile relies
// on that to refuse it alone.
bool usesSavedStatements(const QCommandLineParser& parser)
{
    return parser.isSet(QStringLiteral("saved")) || parser.isSet(QStringLiteral("list-saved"));
}

QString savedFile(const QCommandLineParser& parser)
{
    if (!parser.isSet(QStringLiteral("saved-file")))
        return quira::SavedStatementStore::defaultPath();
    if (!usesSavedStatements(parser))
        throw BadArguments{QStringLiteral("--saved-file needs --saved or --list-saved")};
    return parser.value(QStringLiteral("saved-file"));
}

QList<quira::SavedStatement> readSavedFile(const QString& path)
{
    // Only these two errors become BadArguments; any other exception passes through to the caller.
    try {
        return quira::SavedStatementStore::readFile(path);
    } catch (const quira::SavedFormatError& e) {
        throw BadArguments{QStringLiteral("statement-print: the saved statements file %1 %2")
                               .arg(path, QString::fromStdString(e.what()))};
    } catch (const quira::SavedFileUnreadable& e) {
        throw BadArguments{QStringLiteral("statement-print: the saved statements file %1 %2")
                               .arg(path, QString::fromStdString(e.what()))};
    }
}

QStringList savedStatementLines(const QList<quira::SavedStatement>& saved, const QDate& today)
{
    QStringList lines;
    for (const quira::SavedStatement& s : saved) {
        // The period is worked out for the given day, so the same entry can list other dates on
        // another day.
        const quira::PeriodTexts texts = quira::periodFieldTexts(s.period, today);
        lines << QStringList{s.name, isoDate(texts.from), isoDate(texts.to),
                             QString::fromLatin1(quira::periodRuleRow(s.period.kind).key)}
                     .join(QLatin1Char('\t'));
    }
    return lines;
}

// Writes each option with its value as the next element, flags alone, and every name with a
// leading "--". mergedArguments depends on exactly this layout.
QStringList savedStatementArguments(const quira::SavedStatement& saved, const QDate& today)
{
    const quira::StatementOptions o = quira::savedStatementOptions(saved, today);
    QStringList args{QStringLiteral("--from"), isoDate(o.dataInicialTexto), QStringLiteral("--to"),
                     isoDate(o.dataFinalTexto), QStringLiteral("--warehouse"), code(o.almoxarifado)};
    // Indexed by the enums' numeric values, so both arrays must follow the enums' order, and a new
    // enumerator needs its word here and in the choice lists of readArguments.
    const char* variants[] = {"analitico", "sintetico", "sintetico-cliente", "resumo"};
    const char* categories[] = {"vendas", "transferencias", "ambas"};
    args << QStringLiteral("--variant") << QString::fromLatin1(variants[int(o.variante)])
         << QStringLiteral("--category") << QString::fromLatin1(categories[int(o.categoria)]);
    // Left out when empty, so that readArguments falls back on the current company.
    if (!list(o.empresas).isEmpty())
        args << QStringLiteral("--companies") << list(o.empresas);
    const std::pair<const char*, double> codes[] = {
        {"agent", o.agente},       {"head-office", o.matriz},        {"customer", o.cliente},
        {"order", o.pedido},       {"product", o.produto},           {"region", o.regiaoVendas},
        {"order-category", o.categoriaPedido}, {"customer-type", o.tipoCliente},
    };
    // A zero is left out because readArguments reads an absent code as 0 anyway. The warehouse is
    // not in this table: it is required and is written even when 0.
    for (const auto& [name, value] : codes)
        if (value != 0)
            args << QStringLiteral("--%1").arg(QLatin1String(name)) << code(value);
    // Written even when empty: an empty value reads back as no lines, whereas leaving the option
    // out would bring the default "0".
    args << QStringLiteral("--lines") << list(o.linhasProduto) << QStringLiteral("--price-tables")
         << list(o.tabelasPreco);
    if (!o.quebraMotivoDevolucao)
        args << QStringLiteral("--no-reason-break");
    if (o.exibirTabelaPreco)
        args << QStringLiteral("--show-price-table");
    if (o.graficos)
        args << QStringLiteral("--charts");
    if (o.moedaModo == quira::CurrencyMode::Converter) {
        args << QStringLiteral("--convert-to") << code(o.converterPara);
        // Seventeen digits let the number survive the trip through text: 5.1 is written as
        // 5.0999999999999996, which reads back as the same double. If neither case applies, no
        // quotation option is written and the day's quotation is used.
        if (o.cotacaoFonte == quira::QuotationSource::ValorInformado && o.valorCotacao)
            args << QStringLiteral("--quotation") << QLocale::c().toString(*o.valorCotacao, 'g', 17);
        else if (o.cotacaoFonte == quira::QuotationSource::CotacaoDoDia && !o.dataCotacaoTexto.isEmpty())
            args << QStringLiteral("--quotation-date") << isoDate(o.dataCotacaoTexto);
    } else {
        args << QStringLiteral("--currency") << code(o.filtrarMoeda);
    }
    // The rule, resolved on the period above by --compare's own reading.
    const quira::filters::CompareChoice& compare = saved.compare;
    // A named rule travels as its key and not as dates, so when --from or --to is typed over the
    // saved period, the comparison is worked out from the new one. Typed dates stay fixed.
    if (compare.kind == quira::filters::CompareKind::Other)
        args << QStringLiteral("--compare")
             << QStringLiteral("%1..%2").arg(isoDate(compare.otherFrom), isoDate(compare.otherTo));
    else if (compare.kind != quira::filters::CompareKind::None)
        args << QStringLiteral("--compare") << QString::fromLatin1(quira::filters::compareKindRow(compare.kind).key);
    return args;
}

QStringList mergedArguments(const QString& program, const QStringList& savedArguments, const QCommandLineParser& typed)
{
    // Names of saved options to leave out: those typed again, plus those a typed option displaces.
    QSet<QString> replaced;
    for (const QString& name : typed.optionNames())
        replaced.insert(name);
    for (const Displacement& d : kDisplacements)
        if (typed.isSet(QString::fromLatin1(d.typed)))
            replaced.insert(QString::fromLatin1(d.saved));

    QStringList merged{program};
    for (qsizetype i = 0; i < savedArguments.size(); ++i) {
        const QString name = savedArguments[i].mid(2);
        // The value is stepped over even when its option is dropped; otherwise it would be read as
        // the next option's name. With --from typed, the saved "--from 2026-11-01 --charts" leaves
        // just "--charts".
        const bool hasValue = !isSavedFlag(name) && i + 1 < savedArguments.size();
        if (!replaced.contains(name)) {
            merged << savedArguments[i];
            if (hasValue)
                merged << savedArguments[i + 1];
        }
        if (hasValue)
            ++i;
    }
    // optionNames repeats a name for each time it was typed, so this set writes each option once,
    // with its last value, the one the parser's value() would give. Undoing flags such as
    // --no-charts are copied too, but readArguments does not look at them.
    QSet<QString> done;
    for (const QString& name : typed.optionNames()) {
        if (done.contains(name) || isSavedOnly(name))
            continue;
        done.insert(name);
        merged << QStringLiteral("--") + name;
        if (const QStringList values = typed.values(name); !values.isEmpty())
            merged << values.last();  // a flag has none
    }
    // The bare "--" keeps the second parse from reading a word that starts with a dash as an
    // option. The words are passed on so that readArguments can report them.
    if (!typed.positionalArguments().isEmpty())
        merged << QStringLiteral("--") << typed.positionalArguments();
    return merged;
}

}  // namespace statementprint
