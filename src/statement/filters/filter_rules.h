#pragma once
// The statement's filter rules without a window: what the exit rule of each filter field
// decides for a typed value, and the statement each search button opens.
//
// One function per field takes the value as typed and returns an outcome: the description
// label's text, the message to show (if any), the value to put back, and where the focus
// goes. The statement window shows an outcome (box, label, value, focus); statement-print
// and other callers without a window print its message. Nothing here shows a window.
//
//   const quira::filters::RuleOutcome o = quira::filters::agentRule(999);
//   if (o.message)                       // "O agente informado não foi encontrado!"
//       say(o.message.text);
//   label->setText(o.label);             // "" (not found), "<Todos>" (0) or the agent's name
//
// The rules run on the library's session ("Data_Base", as every routine of data/lookups.h)
// and bind every value the user typed; database failures reach the caller as exceptions
// (db::DatabaseError), the field keeping what it held. The search statements are texts for
// the search dialogs: a typed number goes in as decimal text, a text as a quoted literal.
#include <QString>
#include <QVariantMap>
#include <QStringList>
#include <optional>

namespace quira::filters {

// How a rule's message is shown.
enum class MessageStyle {
    None,
    Information,    // information box titled with the window's caption
    WarningDialog,  // warning dialog with an OK button
    WarningBox,     // box with a warning icon titled `caption`
};

struct RuleMessage {
    MessageStyle style = MessageStyle::None;
    QString text;
    QString caption;  // WarningBox only

    explicit operator bool() const { return style != MessageStyle::None; }
};

// Where the focus goes after the rule.
enum class FocusAfter {
    Leaves,   // accepted: the focus moves on
    PutBack,  // reported and kept as typed: the focus returns to the field when it moved to
              // another field; a report button's click goes on to the run
    Stays,    // refused: the field keeps the focus and whatever moved it stops silently
};

// What happens to the field's value.
enum class ValueAfter {
    Kept,    // as typed
    Zero,    // set to 0: the filter is off
    Emptied  // the field emptied (reads 0)
};

struct RuleOutcome {
    QString label;  // the description label's new text
    RuleMessage message;
    FocusAfter focus = FocusAfter::Leaves;
    ValueAfter value = ValueAfter::Kept;

    bool refused() const { return focus == FocusAfter::Stays; }
};

// --- Numeric fields: the typed value (0 = no filter) ---

// dbeAgente, dbeCliente, dbePedido, dbeProduto: 0 gives "<Todos>"; a known code its name
// (the order its number as decimal text); an unknown one an information message, an empty
// label, the value kept and the focus put back.
RuleOutcome agentRule(double code);
RuleOutcome customerRule(double code);
RuleOutcome orderRule(double code);
RuleOutcome productRule(double code);

// dbeAlmoxarifado: as above, except that 0 is refused ("Informe o Almoxarifado de Custo!").
RuleOutcome warehouseRule(double code);

// edtRegiaoVendas, edtCategoriaPedido: 0 gives "<Todas>"; an unknown key a warning, the
// value set to 0, "<Todas>" and the focus kept (refused).
RuleOutcome regionRule(double key);
RuleOutcome orderCategoryRule(double key);

// edtTipoCliente: as the region with "<Todos>"; also the type's internal key (0 when none).
struct CustomerTypeOutcome : RuleOutcome {
    double key = 0;  // SEQUENCIAL_TIPO_CLIENTE
};
CustomerTypeOutcome customerTypeRule(double code);

// edtMatriz: 0 gives "<Todos>" and no document; a head office its name and document; any
// other code the warning `Este "<documentName>" não pertence a uma matriz!`, the field
// emptied, an empty label, refused. `documentName` is the configuration's name of the
// registration document (documentName() below).
struct HeadOfficeOutcome : RuleOutcome {
    QString cnpj;  // the head office's CGC_MATRIZ; empty when none
};
HeadOfficeOutcome headOfficeRule(double code, const QString& documentName);

// The configuration's name of a customer's registration document; "CNPJ" when unset.
QString documentName();

// edtFiltrarMoeda: 0 or less gives an empty label; a known index its description; an unknown
// one the warning "ATENÇÃO! Moeda não localizada. Por favor verifique.", an empty label, the
// value kept and the focus put back.
RuleOutcome currencyRule(double index);

// edtConverterPara: as the currency filter; for a known index also the quotation of the
// server's current date. When the server has none, `quotationFailure` says so and the
// quotation field keeps what it held (the window reports it as a failure).
struct ConversionOutcome : RuleOutcome {
    std::optional<double> quotation;
    QString quotationFailure;
};
ConversionOutcome conversionRule(double index);

// The national currency (configuration MOEDA_NACIONAL), the default of both currency fields.
double nationalCurrency();

// --- Memos: the typed text, one code per line ---

// dbeEmpresa: "<Todos>" when blank, else an empty label. Never refuses.
RuleOutcome companiesRule(const QString& text);

// dbeMemoLinhaProdutos, dbeTabelaPreco: any code gives an empty label; blank text is
// replaced by the line "0" and, like "0", gives "<Todas>". Never refuses.
struct MemoOutcome : RuleOutcome {
    std::optional<QString> text;  // the memo's new text; none: as typed
    QString joined;               // the trimmed non-blank lines joined by ", " ("0" for all)
};
MemoOutcome productLinesRule(const QString& text);
MemoOutcome priceTablesRule(const QString& text);

// The memo's trimmed non-blank lines.
QStringList memoLines(const QString& text);

// --- Search buttons: the statement each one opens ---

// Values typed or chosen reach the statement only as its named parameters.
struct LookupStatement {
    QString sql;
    int resultField = 1;      // the column returned (1 = first)
    int defaultField = 1;     // the column preselected in the search bar
    int defaultOperator = 1;  // 1 "Iniciado", 3 "Contendo"
    QVariantMap parameters;   // the values of sql's named parameters
};

LookupStatement companyLookup();
LookupStatement agentLookup();
LookupStatement headOfficeLookup(const QString& documentName);
// Only the branches of `cnpj` when `headOffice` is not 0.
LookupStatement customerLookup(const QString& documentName, double headOffice, const QString& cnpj);
// Orders of the agent and the customer (any when 0).
LookupStatement orderLookup(double agent, double customer);
// Hides the codes of the memo (see hideListedLines).
LookupStatement productLineLookup();
// Products of the order (any when 0) and of the lines `lines` joined (any when "" or "0").
LookupStatement productLookup(double order, const QString& lines);
LookupStatement warehouseLookup();  // for the multiple-selection dialog: sql only
LookupStatement regionLookup();
LookupStatement orderCategoryLookup();
LookupStatement customerTypeLookup();
// Hides the numbers of the memo (see hideListedLines) and the cancelled tables.
LookupStatement priceTableLookup();
LookupStatement currencyLookup();

// Before the product-line or price-table lookup: writes the memo's lines into the list its
// lookup hides. Returns the memo's new text: empty when it held only "0", else as it was.
enum class ListedMemo { ProductLines, PriceTables };
QString hideListedLines(ListedMemo memo, const QString& text);

}  // namespace quira::filters
