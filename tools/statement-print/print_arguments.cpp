/*
 * Turns a parsed command line into the options a statement run takes, in two stages joined by an
 * Arguments value. The parser is first filled from one option table. Once the caller has parsed,
 * readArguments checks each value's form and the combinations of options and fills Arguments;
 * resolveOptions then passes those codes through the filter rules, which add labels, keys and
 * quotations. Input that cannot be used leaves either stage as a BadArguments exception, while
 * softer messages collect in the caller's warnings list. Setting the session's company is a
 * separate query that neither stage runs.
 */
#include "print_arguments.h"

#include <QCommandLineParser>
#include <QLocale>
#include <QRegularExpression>

#include "data/data_module.h"
#include "data/lookups.h"
#include "data/session_params.h"
#include "db/database.h"
#include "db/query.h"
#include "statement/filters/filter_rules.h"

namespace statementprint {
namespace {

// One command-line option as a plain row of literals, so the table needs no Qt objects built at
// static initialisation.
struct OptionRow {
    const char* name;
    const char* valueName;  // nullptr: a flag
    const char* help;
};

// The names are tied to the code only by spelling: readArguments asks for the same literals, and
// savedStatementArguments in saved_arguments.cpp writes many of them. Renaming a row means
// changing those places too, because QCommandLineParser treats an undeclared name as not set.
const OptionRow kOptions[] = {
    {"conninfo", "C", "libpq connection string (required)."},
    {"from", "YYYY-MM-DD", "First billing day (required)."},
    {"to", "YYYY-MM-DD", "Last billing day (required)."},
    {"warehouse", "N", "Cost warehouse code (required)."},
    {"variant", "V", "analitico, sintetico (default), sintetico-cliente or resumo."},
    {"company", "N", "The session's current company, as a host hands it over: its logo heads the pages "
                     "(default: the first of --companies, else 1, the library's default company)."},
    {"companies", "LIST", "Company codes, comma-separated (default: the current company, as in the window)."},
    {"agent", "N", "Sales agent code."},
    {"head-office", "N", "Customer code of a head office."},
    {"customer", "N", "Customer code."},
    {"order", "N", "Order number."},
    {"lines", "LIST", "Product-line codes, comma-separated (default 0: every line)."},
    {"product", "N", "Product code."},
    {"region", "N", "Sales region key."},
    {"order-category", "N", "Order category key."},
    {"customer-type", "N", "Customer type code."},
    {"price-tables", "LIST", "Price-table numbers, comma-separated (default 0: every table)."},
    {"category", "C", "vendas (default), transferencias or ambas."},
    {"no-reason-break", nullptr, "Returns without the break by return reason."},
    {"show-price-table", nullptr, "Price-table number in place of the currency symbol."},
    {"charts", nullptr, "A charts page at the end (synthetic, by-customer and summary-only statements)."},
    {"currency", "N", "Only documents in this currency (default: the national currency)."},
    {"convert-to", "N", "Convert every document into this currency."},
    {"quotation-date", "YYYY-MM-DD", "With --convert-to: quotations of this day (default: today)."},
    {"quotation", "V", "With --convert-to: this quotation value."},
    {"compare", "RULE", "Compare with previous-period, previous-year or FROM..TO (YYYY-MM-DD..YYYY-MM-DD), or none; "
                        "not for the analytic variant."},
    {"language", "1|2|3", "Report language: 1 Portuguese (default), 2 Spanish, 3 English."},
    {"progress", nullptr, "Progress lines on standard error."},
    {"pdf", "FILE", "Write the statement as PDF."},
    {"xlsx", "FILE", "Write the main query's rows as a workbook."},
    {"csv", "FILE", "Write the main query's rows as CSV."},
    {"page-commands", "FILE", "Write the PDF's pages as drawing commands, one a line (to compare runs)."},
    {"rows", "FILE", "Write every billing row behind the statement with its line's keys (FILE.csv or FILE.xlsx)."},
};

// When an option is repeated, QCommandLineParser::value gives the last one, so "--agent 3 --agent
// 5" reads as 5.
QString value(const QCommandLineParser& p, const char* name)
{
    return p.value(QString::fromLatin1(name));
}

bool isSet(const QCommandLineParser& p, const char* name)
{
    return p.isSet(QString::fromLatin1(name));
}

// An absent option gives 0, the same as a typed 0. Callers that must tell the two apart, as for
// currency and convert-to, test isSet first.
qint64 code(const QCommandLineParser& p, const char* name)
{
    if (!isSet(p, name))
        return 0;
    // Fifteen digits at most: 999999999999999 fits a qint64, and it is below 2^53
    // (9007199254740992), so resolveOptions can later turn the code into a double without losing a
    // digit. Signs and decimal points are refused.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,15}$"));
    const QString text = value(p, name).trimmed();
    if (!digits.match(text).hasMatch())
        throw BadArguments{QStringLiteral("--%1 needs a code (digits), got \"%2\"").arg(QLatin1String(name), text)};
    return text.toLongLong();
}

// Has no default: an absent option yields an empty text, which is no date and throws. Optional
// dates are therefore read only after isSet. A day that does not exist, such as 2026-02-30, is
// refused as well.
QDate date(const QCommandLineParser& p, const char* name)
{
    const QString text = value(p, name).trimmed();
    const QDate d = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid())
        throw BadArguments{QStringLiteral("--%1 needs a date YYYY-MM-DD, got \"%2\"").arg(QLatin1String(name), text)};
    return d;
}

// Memo lines from a comma-separated list, as typed (blanks kept: the run trims what it trims).
QStringList memo(const QCommandLineParser& p, const char* name, bool codesOnly)
{
    const QStringList items = value(p, name).split(QLatin1Char(','));
    QStringList lines;
    // Same digit limit as in code(), but blanks around the number pass, because the item is kept
    // as typed.
    static const QRegularExpression digits(QStringLiteral("^\\s*[0-9]{1,15}\\s*$"));
    for (const QString& item : items) {
        // Empty items are dropped: "1,, 2" becomes "1" and " 2". An option given with an empty
        // value thus yields an empty list, not a list holding one empty line.
        if (item.trimmed().isEmpty())
            continue;
        if (codesOnly && !digits.match(item).hasMatch())
            throw BadArguments{QStringLiteral("--%1 needs codes (digits) separated by commas, got \"%2\"")
                                   .arg(QLatin1String(name), item)};
        lines << item;
    }
    return lines;
}

// Maps a typed word to its enum value. The comparison is exact, case included, and the names
// passed over on the way become the list in the error message. The fallback applies only when the
// option is absent; an empty value is an error.
template <class E>
E choice(const QCommandLineParser& p, const char* name, std::initializer_list<std::pair<const char*, E>> items,
         E fallback)
{
    if (!isSet(p, name))
        return fallback;
    const QString text = value(p, name).trimmed();
    QStringList names;
    for (const auto& [n, e] : items) {
        if (text == QLatin1String(n))
            return e;
        names << QString::fromLatin1(n);
    }
    throw BadArguments{QStringLiteral("--%1 is one of %2, got \"%3\"")
                           .arg(QLatin1String(name), names.join(QStringLiteral(", ")), text)};
}

// The company of a host that hands none: the data module's design-time DEFAULT COMPANY.
qint64 defaultCompany()
{
    // A Database object of its own, carrying the design-time parameters, serves just this lookup
    // and goes away on return, so the connection string of the command line plays no part in the
    // default.
    db::Database defaults(QStringLiteral("statement-print-defaults"));
    defaults.setParams(TDataModule_Library::designTimeParams());
    return qint64(quira::defaultCompanyParameter(defaults));
}

// The day as the text form the statement options hold: 2026-11-01 becomes "01/11/2026".
QString dmy(const QDate& d)
{
    return d.toString(QStringLiteral("dd/MM/yyyy"));
}

// --compare through the compare period's rules: a rule's key or two typed dates.
void readCompare(const QCommandLineParser& p, Arguments& a)
{
    namespace filters = quira::filters;
    if (!isSet(p, "compare"))
        return;
    const QString text = value(p, "compare").trimmed();
    filters::DateRange other;
    // Two texts without blanks, joined by two dots: "2026-10-01..2026-10-31" captures the two
    // days. Any text of this shape is taken as dates, so a bad day in it gets the message about
    // dates and not the one about rule names.
    static const QRegularExpression typed(QStringLiteral("^(\\S+)\\.\\.(\\S+)$"));
    if (const QRegularExpressionMatch m = typed.match(text); m.hasMatch()) {
        a.compareKind = filters::CompareKind::Other;
        other = {QDate::fromString(m.captured(1), QStringLiteral("yyyy-MM-dd")),
                 QDate::fromString(m.captured(2), QStringLiteral("yyyy-MM-dd"))};
        if (!other.from.isValid() || !other.to.isValid())
            throw BadArguments{QStringLiteral("--compare needs dates YYYY-MM-DD..YYYY-MM-DD, got \"%1\"").arg(text)};
    } else {
        const std::optional<filters::CompareKind> kind = filters::compareKindForKey(text);
        // The key that stands for typed dates is refused as a word, since without its two dates
        // there would be no range to compare with.
        if (!kind || *kind == filters::CompareKind::Other)
            throw BadArguments{
                QStringLiteral("--compare is previous-period, previous-year, YYYY-MM-DD..YYYY-MM-DD or none, got \"%1\"")
                    .arg(text)};
        a.compareKind = *kind;
    }
    // "none" undoes a saved statement's comparison.
    if (a.compareKind == filters::CompareKind::None)
        return;
    // Checked after "none" has returned, so --variant analitico together with --compare none is
    // accepted.
    if (a.variant == quira::StatementVariant::Analitico)
        throw BadArguments{QStringLiteral("--compare: the analytic variant does not compare periods")};
    // A reversed current period is the run's own message.
    if (a.from > a.to)
        return;
    // The range typed by hand matters only for the Other kind; for the named rules it is still
    // default-constructed here, and the result comes from the kind and the current period.
    const filters::ComparePeriodResult r = filters::comparePeriod(a.compareKind, {a.from, a.to}, other);
    if (!r.range)
        throw BadArguments{QStringLiteral("--compare: ") + r.message};
    a.compare = r.range;
}

}  // namespace

// Must run before the parser processes its arguments. A row without a value name is declared as a
// flag, so the parser does not take the next argument as its value.
void declareOptions(QCommandLineParser& parser)
{
    for (const OptionRow& row : kOptions) {
        if (row.valueName)
            parser.addOption(QCommandLineOption(QString::fromLatin1(row.name), QString::fromUtf8(row.help),
                                                QString::fromLatin1(row.valueName)));
        else
            parser.addOption(QCommandLineOption(QString::fromLatin1(row.name), QString::fromUtf8(row.help)));
    }
}

// The order of the reads matters: the company falls back on the list of companies, and readCompare
// needs the period and the variant already stored. The first problem found throws, so the user
// sees one message per run.
Arguments readArguments(const QCommandLineParser& p)
{
    Arguments a;
    // Tested ahead of the reads, because code() would turn a missing warehouse into 0 without a
    // word.
    for (const char* required : {"conninfo", "from", "to", "warehouse"})
        if (!isSet(p, required))
            throw BadArguments{QStringLiteral("--%1 is required").arg(QLatin1String(required))};
    a.conninfo = value(p, "conninfo");
    a.from = date(p, "from");
    a.to = date(p, "to");
    a.warehouse = code(p, "warehouse");
    a.variant = choice<quira::StatementVariant>(
        p, "variant",
        {{"analitico", quira::StatementVariant::Analitico},
         {"sintetico", quira::StatementVariant::Sintetico},
         {"sintetico-cliente", quira::StatementVariant::SinteticoCliente},
         {"resumo", quira::StatementVariant::SomenteResumo}},
        quira::StatementVariant::Sintetico);
    // Kept optional so that "not given" differs from "given but empty": only the first falls back
    // to the current company further down.
    const std::optional<QStringList> companies =
        isSet(p, "companies") ? std::optional(memo(p, "companies", true)) : std::nullopt;
    // With --companies "4, 7" and no --company, the current company is 4; with --company 7 added
    // it is 7 and the list stays as typed. The default is looked up only when neither option
    // supplies a code.
    if (isSet(p, "company"))
        a.company = code(p, "company");
    else if (companies && !companies->isEmpty())
        a.company = companies->first().trimmed().toLongLong();
    else
        a.company = defaultCompany();
    a.companies = companies.value_or(QStringList{QString::number(a.company)});
    a.agent = code(p, "agent");
    a.headOffice = code(p, "head-office");
    a.customer = code(p, "customer");
    a.order = code(p, "order");
    a.product = code(p, "product");
    // Read only when given, because memo() returns an empty list for an absent option and would
    // wipe out the "0" line that Arguments starts with. Items here need not be digits, unlike the
    // price tables.
    if (isSet(p, "lines"))
        a.lines = memo(p, "lines", false);
    a.region = code(p, "region");
    a.orderCategory = code(p, "order-category");
    a.customerType = code(p, "customer-type");
    if (isSet(p, "price-tables"))
        a.priceTables = memo(p, "price-tables", true);
    a.category = choice<quira::SalesCategory>(p, "category",
                                              {{"vendas", quira::SalesCategory::SomenteVendas},
                                               {"transferencias", quira::SalesCategory::Transferencias},
                                               {"ambas", quira::SalesCategory::VendasETransferencias}},
                                              quira::SalesCategory::SomenteVendas);
    a.reasonBreak = !isSet(p, "no-reason-break");
    a.showPriceTable = isSet(p, "show-price-table");
    a.charts = isSet(p, "charts");

    if (isSet(p, "currency") && isSet(p, "convert-to"))
        throw BadArguments{QStringLiteral("--currency and --convert-to exclude each other")};
    if (isSet(p, "currency"))
        a.currency = code(p, "currency");
    if (isSet(p, "convert-to"))
        a.convertTo = code(p, "convert-to");
    if (isSet(p, "quotation-date") && isSet(p, "quotation"))
        throw BadArguments{QStringLiteral("--quotation-date and --quotation exclude each other")};
    // Tests whether --convert-to was given, not its value, so it must come after convertTo is
    // stored.
    if ((isSet(p, "quotation-date") || isSet(p, "quotation")) && !a.convertTo)
        throw BadArguments{QStringLiteral("--quotation-date and --quotation need --convert-to")};
    if (isSet(p, "quotation-date"))
        a.quotationDate = date(p, "quotation-date");
    if (isSet(p, "quotation")) {
        bool ok = false;
        // The C locale makes the point the decimal mark whatever the machine's own settings are,
        // so 5.25 reads the same everywhere.
        const double v = QLocale::c().toDouble(value(p, "quotation").trimmed(), &ok);
        // v == v is false only for NaN, which the test for negative numbers would let through.
        // Zero is accepted.
        if (!ok || !(v == v) || v < 0)
            throw BadArguments{QStringLiteral("--quotation needs a number such as 5.25, got \"%1\"")
                                   .arg(value(p, "quotation"))};
        a.quotation = v;
    }
    readCompare(p, a);
    a.language = isSet(p, "language") ? int(code(p, "language")) : 1;
    if (a.language < 1 || a.language > 3)
        throw BadArguments{QStringLiteral("--language is 1, 2 or 3")};
    a.progress = isSet(p, "progress");

    int outputs = 0;
    // Each output option carries both the format and the file name. With several given, the last
    // in this list would win, but the count below rejects that case.
    for (const auto& [name, format] : {std::pair{"pdf", Format::Pdf}, std::pair{"xlsx", Format::Xlsx},
                                       std::pair{"csv", Format::Csv}, std::pair{"page-commands", Format::PageCommands},
                                       std::pair{"rows", Format::Rows}}) {
        if (!isSet(p, name))
            continue;
        ++outputs;
        a.format = format;
        a.output = value(p, name);
    }
    // A split writes into its folder (delivery_arguments.h checks that side).
    const bool split = isSet(p, "split-by");
    // With a split, naming no output is allowed too; the format then stays at its default, Pdf,
    // and the output name stays empty.
    if (outputs != 1 && !(split && outputs == 0))
        throw BadArguments{QStringLiteral("exactly one of --pdf, --xlsx, --csv, --page-commands, --rows is required")};
    if (!split && a.output.trimmed().isEmpty())
        throw BadArguments{QStringLiteral("the output file name is empty")};
    // The file's ending picks the kind of file for the rows, so another ending leaves nothing to
    // choose by. Case does not matter: OUT.CSV passes.
    if (a.format == Format::Rows && !a.output.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive)
        && !a.output.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive))
        throw BadArguments{QStringLiteral("--rows writes FILE.csv or FILE.xlsx")};
    // Looks at compareKind and not at compare, because a reversed period leaves the kind set with
    // no range worked out.
    if (a.compareKind != quira::filters::CompareKind::None && a.format == Format::Rows)
        throw BadArguments{QStringLiteral("--rows and --compare exclude each other")};
    // Comes last, so a faulty option is reported before a stray word.
    if (!p.positionalArguments().isEmpty())
        throw BadArguments{QStringLiteral("unexpected argument \"%1\"").arg(p.positionalArguments().first())};
    return a;
}

namespace {

// A rule's message as the command shows it: a refusal stops the command (the window keeps
// the focus there), any other message is printed and the command goes on with the value.
void show(const quira::filters::RuleOutcome& outcome, QStringList& warnings)
{
    // The exception ends resolveOptions at the first refusal: no options are returned, but
    // warnings gathered from earlier fields remain in the caller's list.
    if (outcome.refused())
        throw BadArguments{outcome.message.text};
    if (outcome.message)
        warnings << outcome.message.text;
}

// A memo as the window holds it after its rule: the lines, or "0" for none.
QStringList memoAfterRule(const QStringList& lines, const quira::filters::MemoOutcome& outcome)
{
    // Callers join the lines with a line feed before asking the rule, and its replacement text is
    // split the same way: "3" and "7" go in as "3\n7". Without a replacement the typed lines stay
    // untouched.
    return outcome.text ? outcome.text->split(QLatin1Char('\n')) : lines;
}

}  // namespace

// The function is called through a SELECT for its effect on the session, and the result is not
// read. The setting belongs to the connection the query runs on.
void setSessionCompany(qint64 company)
{
    db::Query q;
    q.sql() << QStringLiteral("SELECT pkg_quira.set_empresa(:empresa)");
    q.paramByName(QStringLiteral("empresa")).asInteger(company);
    q.execSql();
}

// Each value is stored before its rule's message is shown, so a warning leaves the typed value in
// place. Changing the order of the blocks changes the order of the warnings and which refusal is
// met first.
quira::StatementOptions resolveOptions(const Arguments& a, QStringList& warnings)
{
    namespace filters = quira::filters;
    quira::StatementOptions o;
    o.empresas = a.companies;
    o.dataInicialTexto = dmy(a.from);
    o.dataFinalTexto = dmy(a.to);
    o.variante = a.variant;
    o.categoria = a.category;
    o.quebraMotivoDevolucao = a.reasonBreak;
    o.exibirTabelaPreco = a.showPriceTable;
    o.graficos = a.charts;

    // The fields in the window's tab order, each through its exit rule.
    o.agente = double(a.agent);
    show(filters::agentRule(o.agente), warnings);
    if (a.headOffice != 0) {
        // One call yields the message, the tax number and the label, so the three fields set below
        // agree with each other.
        const filters::HeadOfficeOutcome head = filters::headOfficeRule(double(a.headOffice), filters::documentName());
        show(head, warnings);
        o.matriz = double(a.headOffice);
        o.cnpjMatriz = head.cnpj;
        o.txtMatriz = head.label;
    } else {
        // Without a head office only the label is taken from the rule; its message is not shown,
        // and matriz and cnpjMatriz keep their initial values.
        o.txtMatriz = filters::headOfficeRule(0, QString()).label;
    }
    o.cliente = double(a.customer);
    show(filters::customerRule(o.cliente), warnings);
    o.pedido = double(a.order);
    show(filters::orderRule(o.pedido), warnings);
    o.linhasProduto = memoAfterRule(a.lines, filters::productLinesRule(a.lines.join(QLatin1Char('\n'))));
    o.produto = double(a.product);
    show(filters::productRule(o.produto), warnings);
    o.almoxarifado = double(a.warehouse);
    show(filters::warehouseRule(o.almoxarifado), warnings);
    o.regiaoVendas = double(a.region);
    show(filters::regionRule(o.regiaoVendas), warnings);
    o.categoriaPedido = double(a.orderCategory);
    show(filters::orderCategoryRule(o.categoriaPedido), warnings);
    o.tipoCliente = double(a.customerType);
    // The rule also returns the key that belongs to the customer type code; both are stored, and
    // they must change together.
    const filters::CustomerTypeOutcome type = filters::customerTypeRule(o.tipoCliente);
    show(type, warnings);
    o.vSequencialTipoCliente = type.key;
    o.tabelasPreco = memoAfterRule(a.priceTables, filters::priceTablesRule(a.priceTables.join(QLatin1Char('\n'))));

    // Presence decides the mode, not the number. The two branches fill separate fields, so a
    // statement either converts or filters by currency, in line with the exclusion in
    // readArguments.
    if (a.convertTo) {
        o.moedaModo = quira::CurrencyMode::Converter;
        o.converterPara = double(*a.convertTo);
        const filters::ConversionOutcome conversion = filters::conversionRule(o.converterPara);
        show(conversion, warnings);
        o.txtConverterPara = conversion.label;
        // The quotation field holds the day's quotation, as the window fills it; without
        // one it stays empty.
        o.valorCotacao = conversion.quotation;
        // A failed quotation lookup is only a warning, so the run goes on; a value typed with
        // --quotation then takes the field's place just below.
        if (!conversion.quotationFailure.isEmpty())
            warnings << conversion.quotationFailure;
        const QDate today = DataHoraServidor().date();
        if (a.quotation) {
            o.cotacaoFonte = quira::QuotationSource::ValorInformado;
            o.valorCotacao = *a.quotation;
        } else {
            o.cotacaoFonte = quira::QuotationSource::CotacaoDoDia;
            o.dataCotacaoTexto = dmy(a.quotationDate.value_or(today));
        }
    } else {
        o.moedaModo = quira::CurrencyMode::Filtrar;
        // The national currency is asked for only when no currency was typed. Either way the code
        // goes through the currency rule, which supplies the label.
        o.filtrarMoeda = a.currency ? double(*a.currency) : filters::nationalCurrency();
        const quira::filters::RuleOutcome currency = filters::currencyRule(o.filtrarMoeda);
        show(currency, warnings);
        o.txtFiltrarMoeda = currency.label;
    }
    // The compare period and its quotation day as the window resolves them.
    if (a.compare)
        filters::fillComparison(o, {a.compareKind, dmy(a.compare->from), dmy(a.compare->to)});
    return o;
}

}  // namespace statementprint
