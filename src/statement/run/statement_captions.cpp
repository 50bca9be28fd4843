// The run's captions and the currency-or-price-table column, written into the layouts.
#include "report/layout.h"
#include "statement/layouts/statement_layouts.h"
#include "statement/options/statement_run_state.h"
#include "statement/run/statement_output.h"

namespace quira {

// These names are the link to the layouts: applyStatementCaptions looks the elements up by them,
// so a renamed element must be renamed here too.
const char* const StatementCaptionElements::companyLabels[7] = {
    "ppLabel127", "ppLabel130", "ppLabel197", "ppLabel540", "ppLabel607", "ppLabel685", "ppTxtEmpresaResumo"};
const char* const StatementCaptionElements::lineLabels[7] = {
    "ppLabel905", "ppLabel906", "ppLabel907", "ppLabel908", "ppLabel909", "ppLabel910", "ppLabel911"};
const char* const StatementCaptionElements::priceTableLabels[7] = {
    "ppTabelaPrecoDevAnalitico",         "ppTabelaPrecoResultadoVenda",
    "ppTabelaPrecoDevSintetico",         "ppTabelaPrecoResultVendaSintetico",
    "ppTabelaPrecoDevSinteticoCliente",  "ppTabelaPrecoVendaSinteticoCliente",
    "ppTxtTabelaPrecoResumo"};
const char* const StatementCaptionElements::upperHeadings[9] = {
    "ppLabel864", "ppLabel865", "ppLabel866", "ppLabel867", "ppLabel868",
    "ppLabel869", "ppLabel870", "ppLabel871", "ppLabel872"};
// Not in numeric order, which has no effect: the heading and data text lists are walked separately
// and not paired by position.
const char* const StatementCaptionElements::lowerHeadings[9] = {
    "ppLabel800", "ppLabel798", "ppLabel799", "ppLabel804", "ppLabel801",
    "ppLabel802", "ppLabel807", "ppLabel805", "ppLabel806"};
const char* const StatementCaptionElements::dataTexts[9] = {
    "ppDBText422", "ppDBText423", "ppDBText424", "ppDBText427", "ppDBText428",
    "ppDBText432", "ppDBText434", "ppDBText435", "ppDBText436"};

// Overwrites captions, visibility and fields in place. Both outcomes of the price table choice are
// written out, so layouts used for an earlier run don't keep its setting.
void applyStatementCaptions(StatementLayouts& layouts, const StatementRunState& state)
{
    using E = StatementCaptionElements;
    // Returns a reference, so the assignments below change the layout's own element and not a
    // copy.
    const auto label = [&](const char* name) -> report::Label& {
        return layouts.element<report::Label>(QString::fromLatin1(name));
    };
    for (const char* name : E::companyLabels)
        label(name).caption = state.EmpresasCabecalho;
    for (const char* name : E::lineLabels)
        label(name).caption = state.LinhaProdutoCabecalho;
    for (const char* name : E::priceTableLabels)
        label(name).caption = state.TabelaPrecoCabecalho;

    // Heading and field switch together: "Preço" over NUMERO_TABELA, or "Moeda" over
    // CIFRA_CONVERSAO. Changing one alone would print a column under the wrong heading.
    const bool tabela = state.options.exibirTabelaPreco;
    const QString heading = tabela ? QStringLiteral("Preço") : QStringLiteral("Moeda");
    const QString field = tabela ? QStringLiteral("NUMERO_TABELA") : QStringLiteral("CIFRA_CONVERSAO");
    // Set in both cases, so the upper headings come back after a run that hid them.
    for (const char* name : E::upperHeadings)
        label(name).visible = tabela;
    for (const char* name : E::lowerHeadings)
        label(name).caption = heading;
    for (const char* name : E::dataTexts)
        layouts.element<report::DBText>(QString::fromLatin1(name)).field = field;
}

}  // namespace quira
