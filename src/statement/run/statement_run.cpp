/*
 * Turns the chosen filter values into either a layout with its query open, a message, or a
 * cancellation. Checks that need no product or company list come first, then the typed lists are
 * resolved into keys and header captions, and last the queries of the chosen variant are opened
 * until one has rows. The steps share one short-lived object: each leaves flags, lists and
 * captions in its fields, and the parameter set is built from them, so the list steps must precede
 * it. A step that fails hands back a result, which ends the run; a cancellation travels as an
 * exception to the entry function.
 */
#include "statement/run/statement_run.h"

#include <QDate>
#include <QLocale>
#include <exception>

#include "data/lookups.h"
#include "db/cancel.h"
#include "db/query.h"
#include "statement/filters/compare_period.h"
#include "statement/queries/comparison_parameters.h"
#include "statement/queries/statement_parameters.h"
#include "statement/queries/statement_query_set.h"

namespace quira {
namespace {

// The date fields' text when nothing was typed.
const QString kEmptyDateMask = QStringLiteral("  /  /    ");

// Thrown inside the run when the person cancelled between two steps.
struct RunCancelled {};

// Fills status and message only. The layout and state of such a result keep their defaults and
// mean nothing, so a caller has to look at the status before using them.
StatementRunResult messageResult(const QString& text, StatementMessageIcon icon = StatementMessageIcon::Information,
                                 const QString& caption = {}, const QString& focus = {})
{
    // The defaults cover the plain case: an information box, no caption of its own and no control
    // to focus.
    StatementRunResult r;
    r.status = StatementRunStatus::Message;
    r.message = StatementMessage{text, icon, caption, focus};
    return r;
}

// Text that is no real date, such as "31/02/2024", comes back as an invalid QDate and not as an
// error, so callers test isValid() where it matters.
QDate parseDate(const QString& text)
{
    return QDate::fromString(text.trimmed(), QStringLiteral("dd/MM/yyyy"));
}

// The memo's text as the window's trimmed Text reads it.
QString memoText(const QStringList& lines)
{
    // Trimming after the join also strips the line breaks, so a memo of blank lines, say "" and "
    // ", counts as empty. A non-empty result therefore means at least one line holds text.
    return lines.join(QLatin1Char('\n')).trimmed();
}

// Holds one run and is used for a single go(). It keeps references to the options, queries and
// notices, which must outlive it; the result is returned by value, so nothing points back into it.
class Run {
public:
    Run(const StatementOptions& options, StatementQuerySet& queries, StatementRunNotices& notices)
        : o(options), q(queries), n(notices)
    {
    }

    StatementRunResult go()
    {
        // Each check returns an empty Stop to go on or a finished result to end the run. The order
        // decides which message is seen when several values are wrong.
        if (auto m = checkWarehouse())
            return *m;
        if (auto m = checkPeriod())
            return *m;
        if (auto m = checkComparison())
            return *m;
        if (auto m = checkCurrency())
            return *m;
        // From here on the steps run a query for each typed line, so a cancellation is looked for
        // between them.
        checkpoint();
        if (auto m = companies())
            return *m;
        checkpoint();
        productLines();
        checkpoint();
        if (auto m = priceTables())
            return *m;
        checkpoint();
        state.options = o;
        // The three flags are set by companies(), productLines() and priceTables(), so this line
        // has to come after them. The lists are added separately below because the function takes
        // only the flags.
        state.parameters = statementParametersFor(o, empresa, filtraLinha, tabelaPreco);
        state.parameters.empresas = empresas;
        state.parameters.linhas_produto = linhas;
        state.parameters.tabelas_preco = tabelas;
        state.comparison = comparison;
        // checkComparison() has left a value here only when a compare period was typed and
        // accepted; that alone picks the comparison path.
        return comparison ? compared() : variant();
    }

private:
    using Stop = std::optional<StatementRunResult>;

    // Throwing lets a cancellation leave from inside open() as well as from go(), without each
    // caller passing it on. RunCancelled is not a std::exception, so a handler for that type does
    // not catch it.
    void checkpoint() const
    {
        if (n.cancelRequested())
            throw RunCancelled{};
    }

    Stop checkWarehouse()
    {
        // Looks up the name only to learn whether the code exists; a null name is taken as an
        // unknown warehouse.
        const QVariant nome = BuscaValorPorChave(QStringLiteral("quira_mat.almoxarifado"), QStringLiteral("nome"),
                                                 QStringLiteral("codigo_almoxarifado"), QString(), o.almoxarifado);
        if (nome.isNull())
            return messageResult(QStringLiteral("Almoxarifado de Custo Inválido!"), StatementMessageIcon::Warning,
                                 QStringLiteral("Atenção"));
        return {};
    }

    Stop checkPeriod()
    {
        // Only the untouched mask gets this message. A half-typed date such as "01/  /    "
        // differs from the mask, fails to parse and gets the later message instead.
        if (o.dataInicialTexto == kEmptyDateMask || o.dataFinalTexto == kEmptyDateMask)
            return messageResult(QStringLiteral("É necessário informar um período válido!"));
        // The comparison below is strict, so a period of one day, with both dates equal, is
        // accepted.
        const QDate inicial = parseDate(o.dataInicialTexto);
        const QDate final_ = parseDate(o.dataFinalTexto);
        // Dates compare only once both read as dates; a text that does not is reported next.
        if (inicial.isValid() && final_.isValid() && final_ < inicial)
            return messageResult(QStringLiteral("Data Inicial não pode ser maior que Data Final!"));
        if (!inicial.isValid() || !final_.isValid())
            return messageResult(QStringLiteral("Período não informado corretamente!"));
        return {};
    }

    bool comparing() const
    {
        // One typed end is enough. A half-filled compare period is thus checked and reported, not
        // silently dropped.
        return !o.comparacaoInicialTexto.trimmed().isEmpty() || !o.comparacaoFinalTexto.trimmed().isEmpty();
    }

    // The compare period as typed into the options: the rules' own checks, so a value that
    // did not come through them is refused with the same text.
    Stop checkComparison()
    {
        comparison.reset();
        if (!comparing())
            return {};
        // Refused here, before anything is opened, because compared() has no choice for the
        // analytic variant and would treat it as the synthetic one.
        if (o.variante == StatementVariant::Analitico)
            return messageResult(analyticComparisonMessage(), StatementMessageIcon::Warning);
        // checkPeriod() has already passed, so both ends of the current period are valid dates
        // here.
        const filters::DateRange current{parseDate(o.dataInicialTexto), parseDate(o.dataFinalTexto)};
        const filters::ComparePeriodResult checked = filters::comparePeriod(
            filters::CompareKind::Other, current,
            {parseDate(o.comparacaoInicialTexto), parseDate(o.comparacaoFinalTexto)});
        if (!checked.range)
            return messageResult(checked.message, StatementMessageIcon::Warning);
        ComparisonParameters c;
        c.p_data_inicial_comparacao = QDateTime(checked.range->from, QTime(0, 0));
        c.p_data_final_comparacao = QDateTime(checked.range->to, QTime(0, 0));
        // The quotation date is optional: it is bound only when amounts are converted at the day's
        // quotation, and text that is no date leaves it unset without a message.
        const QDate quotation = parseDate(o.dataCotacaoComparacaoTexto);
        if (o.moedaModo == CurrencyMode::Converter && o.cotacaoFonte == QuotationSource::CotacaoDoDia
            && quotation.isValid())
            c.data_cotacao_comparacao = QDateTime(quotation, QTime(0, 0));
        // Assigned last, after the refusals above, so a refused comparison leaves the field empty.
        comparison = c;
        return {};
    }

    Stop checkCurrency()
    {
        // The mode decides which of the two currency fields counts; the other is ignored even if
        // filled. Zero stands for no currency chosen.
        const double moeda = o.moedaModo == CurrencyMode::Filtrar ? o.filtrarMoeda : o.converterPara;
        if (moeda == 0)
            return messageResult(QStringLiteral("ATENÇÃO! Moeda não informado corretamente!"));
        return {};
    }

    // Sets the empresa flag, the list of codes and the header caption together. One company shows
    // its name, several show their codes: 3 and 7 give "3 - 7", and an empty memo gives "<Todas>"
    // with flag 0.
    Stop companies()
    {
        int contador = 0;
        state.EmpresasCabecalho.clear();
        empresas.clear();
        if (memoText(o.empresas).isEmpty()) {
            empresa = 0;
            state.EmpresasCabecalho = QStringLiteral("<Todas>");
            return {};
        }
        // The memo is known to hold text, so the loop handles at least one line, and flag 1 goes
        // with a non-empty list when this step succeeds.
        empresa = 1;
        db::Query& qe = q.Q_Empresa;
        for (const QString& linha : o.empresas) {
            if (linha.trimmed().isEmpty())
                continue;
            // One query serves the whole list, so it is closed, bound to the next line and
            // reopened each time.
            qe.close();
            qe.paramByName(QStringLiteral("codigo_empresa")).asString(linha);
            qe.open();
            if (qe.isEmpty())
                return messageResult(QStringLiteral("Empresa (") + linha + QStringLiteral(") não cadastrada!"),
                                     StatementMessageIcon::Error, QString(), QStringLiteral("dbeEmpresa"));
            // The code is taken from the row found, not from the typed text, so the list and the
            // caption show the stored number.
            const qint64 codigo = qe.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asInteger();
            empresas << double(codigo);
            if (state.EmpresasCabecalho.isEmpty())
                state.EmpresasCabecalho = QString::number(codigo);
            else
                state.EmpresasCabecalho += QStringLiteral(" - ") + QString::number(codigo);
            ++contador;
        }
        // Blank lines are not counted, so this means one company was typed. The query is still
        // open on its row, which is where the name comes from; closing it earlier would lose the
        // name.
        if (contador == 1)
            state.EmpresasCabecalho = qe.fieldByName(QStringLiteral("RAZAO_SOCIAL")).asString();
        return {};
    }

    // Returns nothing because no line can end the run with a message; only a cancellation or
    // server error during a lookup can, through an exception.
    void productLines()
    {
        filtraLinha = 0;
        state.LinhaProdutoCabecalho.clear();
        linhas.clear();
        const QString t = memoText(o.linhasProduto);
        // A memo holding just "0" means no filter, the same as an empty one. A "0" among other
        // lines is looked up like the rest.
        if (t.isEmpty() || t == QLatin1String("0")) {
            state.LinhaProdutoCabecalho = QStringLiteral("<Todos>");
            return;
        }
        for (const QString& linha : o.linhasProduto) {
            if (linha.trimmed().isEmpty())
                continue;
            // Raised before the lookup, so the filter stays on even if the line turns out not to
            // resolve.
            filtraLinha = 1;
            // A line that does not resolve is reported and skipped; the run goes on.
            try {
                const QVariant chave = BuscaValorPorChave(QStringLiteral("quira_ven.linha"),
                                                          QStringLiteral("sequencial_linha"),
                                                          QStringLiteral("codigo_linha"), QString(), QVariant(linha));
                bool ok = false;
                // The key is read in the C locale, so the result does not depend on the user's
                // number format. When nothing was found the text is empty, the conversion fails
                // and ok stays false.
                const double sequencial = QLocale::c().toDouble(chave.toString(), &ok);
                // Caught by the second handler below, so an unknown line takes the same path as
                // other failures of the lookup.
                if (!ok)
                    throw std::invalid_argument("line not found");
                linhas << sequencial;
                if (state.LinhaProdutoCabecalho.isEmpty())
                    state.LinhaProdutoCabecalho = linha;
                else
                    state.LinhaProdutoCabecalho += QStringLiteral(", ") + linha.trimmed();
            } catch (const db::DatabaseError& e) {
                // The error may be the cancellation itself reaching the lookup. Passing it on lets
                // prepareStatementRun decide; reporting it as a bad line would tell the person
                // something false and continue the run.
                if (n.cancelRequested())
                    throw;
                n.notice({QStringLiteral("Campo Inválido: ") + linha, StatementMessageIcon::Warning, {}, {}});
            } catch (const std::exception&) {
                n.notice({QStringLiteral("Campo Inválido: ") + linha, StatementMessageIcon::Warning, {}, {}});
            }
        }
    }

    // Works like companies(), with two differences: a memo of just "0" also means no filter, and
    // the caption lists table numbers even for a single table.
    Stop priceTables()
    {
        state.TabelaPrecoCabecalho.clear();
        tabelas.clear();
        const QString t = memoText(o.tabelasPreco);
        if (t.isEmpty() || t == QLatin1String("0")) {
            tabelaPreco = 0;
            state.TabelaPrecoCabecalho = QStringLiteral("<Todas>");
            return {};
        }
        tabelaPreco = 1;
        db::Query& qt = q.Q_TabelaPreco;
        for (const QString& linha : o.tabelasPreco) {
            if (linha.trimmed().isEmpty())
                continue;
            qt.close();
            qt.paramByName(QStringLiteral("Numero_Tabela")).asString(linha);
            qt.open();
            if (qt.isEmpty())
                return messageResult(QStringLiteral("Tabela de Preço ( ") + linha + QStringLiteral(" ) não cadastrada!"),
                                     StatementMessageIcon::Error, QString(), QStringLiteral("dbeTabelaPreco"));
            qt.first();
            // The list gets the table's internal key, while the caption below gets the number
            // people know it by.
            tabelas << double(qt.fieldByName(QStringLiteral("SEQUENCIAL_TABELA_PRECO")).asInteger());
            const QString numero = qt.fieldByName(QStringLiteral("NUMERO_TABELA")).asString();
            if (state.TabelaPrecoCabecalho.isEmpty())
                state.TabelaPrecoCabecalho = numero;
            else
                state.TabelaPrecoCabecalho += QStringLiteral(" - ") + numero;
        }
        return {};
    }

    // The cancellation check comes before the notice, so a query that will not be opened is not
    // announced. Relies on state.parameters, which go() fills before calling variant().
    db::Query& open(db::Query& query, const char* name)
    {
        checkpoint();
        n.querying(QString::fromLatin1(name));
        return openStatementQuery(query, state.parameters);
    }

    // Copies the state into the result, since the run object is gone by the time the layouts read
    // the captions and parameters.
    StatementRunResult ready(StatementLayoutId layout)
    {
        StatementRunResult r;
        r.status = StatementRunStatus::Ready;
        r.layout = layout;
        r.state = state;
        return r;
    }

    // The variant's comparison query in place of its own: one query holds both periods.
    StatementRunResult compared()
    {
        struct Choice {
            db::Query* query;
            const char* name;
            StatementLayoutId layout;
        };
        // The last branch serves the synthetic variant; the analytic one was refused by
        // checkComparison().
        const Choice c = o.variante == StatementVariant::SinteticoCliente
                             ? Choice{&q.Q_ComparacaoSinteticoCliente, "Q_ComparacaoSinteticoCliente",
                                      StatementLayoutId::ComparacaoSinteticoCliente}
                         : o.variante == StatementVariant::SomenteResumo
                             ? Choice{&q.Q_ComparacaoResumo, "Q_ComparacaoResumo",
                                      StatementLayoutId::ComparacaoResumo}
                             : Choice{&q.Q_ComparacaoSintetico, "Q_ComparacaoSintetico",
                                      StatementLayoutId::ComparacaoSintetico};
        // These steps are spelled out and not left to open(), because the comparison's own
        // parameters must also be bound before the query opens.
        checkpoint();
        n.querying(QString::fromLatin1(c.name));
        c.query->close();
        bindStatementParameters(*c.query, state.parameters);
        bindComparisonParameters(*c.query, *comparison);
        c.query->open();
        if (c.query->isEmpty())
            return messageResult(noDataMessage());
        StatementRunResult r = ready(c.layout);
        r.comparisonQuery = QString::fromLatin1(c.name);
        return r;
    }

    // Tries the sales query first and falls back to the returns query when it is empty, so a
    // period with returns but no sales still prints. Only when both are empty is there nothing to
    // print.
    StatementRunResult variant()
    {
        switch (o.variante) {
        case StatementVariant::Analitico: {
            // Every returns row, whatever filter a caller left on the query.
            q.Q_Devolucoes.close();
            // Both the filter text and its switch are cleared, so neither can hide rows from the
            // emptiness test below or from the layout.
            q.Q_Devolucoes.setFilter(QString());
            q.Q_Devolucoes.setFiltered(false);
            // With sales, the layout reads the returns after page 1 (or at the first date's
            // net line, if that comes sooner), with the period totals.
            if (!open(q.Q_Relatorio, "Q_Relatorio").isEmpty())
                return ready(StatementLayoutId::ResultadoVenda);
            // Reached only without sales. With sales the returns query is left closed at this
            // point.
            if (open(q.Q_Devolucoes, "Q_Devolucoes").isEmpty())
                return messageResult(noDataMessage());
            return ready(StatementLayoutId::DevAnalitico);
        }
        case StatementVariant::Sintetico: {
            // The product-line grid prints on the last pages: the layouts read it after page 1.
            if (!open(q.Q_RelatorioSintetico, "Q_RelatorioSintetico").isEmpty())
                return ready(StatementLayoutId::ResultadoVendaSintetico);
            if (open(q.Q_DevolucaoSintetico, "Q_DevolucaoSintetico").isEmpty())
                return messageResult(noDataMessage());
            return ready(StatementLayoutId::DevSintetico);
        }
        case StatementVariant::SinteticoCliente: {
            if (!open(q.Q_RelatorioSinteticoCliente, "Q_RelatorioSinteticoCliente").isEmpty())
                return ready(StatementLayoutId::ResultadoVendaSinteticoCliente);
            if (open(q.Q_DevolucaoSinteticoCliente, "Q_DevolucaoSinteticoCliente").isEmpty())
                return messageResult(noDataMessage());
            return ready(StatementLayoutId::DevSinteticoCliente);
        }
        // The summary has no returns layout to fall back on, so its one query decides.
        case StatementVariant::SomenteResumo:
            if (open(q.Q_RelatorioSomenteResumo, "Q_RelatorioSomenteResumo").isEmpty())
                return messageResult(noDataMessage());
            return ready(StatementLayoutId::ResultadoVendaResumo);
        }
        // Reached only if the variant holds a value outside the cases above.
        return messageResult(noDataMessage());
    }

    const StatementOptions& o;
    StatementQuerySet& q;
    StatementRunNotices& n;
    // Collects captions, options and parameters step by step; complete only once go() has passed
    // the list steps.
    StatementRunState state;
    // Empty means no comparison; compared() dereferences it without a test because go() calls it
    // only when it is set.
    std::optional<ComparisonParameters> comparison;
    // These three are flags, not codes: 0 takes everything, 1 restricts to the matching list
    // below.
    double empresa = 0;
    double filtraLinha = 0;
    double tabelaPreco = 0;
    // The lists the queries bind: company codes, product-line and price-table keys.
    QList<double> empresas;
    QList<double> linhas;
    QList<double> tabelas;
};

}  // namespace

QString noDataMessage()
{
    return QStringLiteral("Não há dados para a Impressão do Relatório!");
}

QString analyticComparisonMessage()
{
    return QStringLiteral("ATENÇÃO! O demonstrativo analítico não compara períodos!");
}

StatementParameters statementParametersFor(const StatementOptions& o, double empresa, double filtraLinhaProduto,
                                           double tabelaPreco)
{
    // Unreadable dates are not reported here: they would give invalid period ends. The run calls
    // this only after checkPeriod().
    StatementParameters p;
    p.p_codigo_representante = o.agente;
    p.codigo_cliente = o.cliente;
    p.sequencial_pedido = o.pedido;
    p.codigo_produto = o.produto;
    p.p_data_inicial = QDateTime(parseDate(o.dataInicialTexto), QTime(0, 0));
    p.p_data_final = QDateTime(parseDate(o.dataFinalTexto), QTime(0, 0));
    p.cliente_matriz = o.cnpjMatriz;
    p.utiliza_quebra_motivo = o.quebraMotivoDevolucao ? 1 : 0;
    p.sequencial_linha = filtraLinhaProduto;
    p.codigo_almoxarifado = o.almoxarifado;
    p.sequencial_regiao_venda = o.regiaoVendas;
    p.categoria_saida = o.categoriaPedido;
    p.sequencial_tipo_cliente = o.vSequencialTipoCliente;
    // The category left out is bound as a single blank, so both parameters have a value in each of
    // the three cases.
    switch (o.categoria) {
    case SalesCategory::SomenteVendas:
        p.VENDAS = QStringLiteral("V");
        p.TRANSFERENCIA = QStringLiteral(" ");
        break;
    case SalesCategory::Transferencias:
        p.VENDAS = QStringLiteral(" ");
        p.TRANSFERENCIA = QStringLiteral("R");
        break;
    case SalesCategory::VendasETransferencias:
        p.VENDAS = QStringLiteral("V");
        p.TRANSFERENCIA = QStringLiteral("R");
        break;
    }
    p.empresa = empresa;
    p.tabelapreco = tabelaPreco;
    // At most one of the two quotations is set afterwards, and none when filtering by currency, so
    // the query gets a single source for the rate.
    p.data_cotacao.reset();
    p.valor_cotacao.reset();
    // One currency field serves both modes; filtra_moeda tells whether it filters rows (1) or is
    // the currency to convert to (0).
    if (o.moedaModo == CurrencyMode::Filtrar) {
        p.filtra_moeda = 1;
        p.codigo_moeda = o.filtrarMoeda;
    } else {
        p.filtra_moeda = 0;
        p.codigo_moeda = o.converterPara;
        if (o.cotacaoFonte == QuotationSource::CotacaoDoDia) {
            const QDate data = parseDate(o.dataCotacaoTexto);
            // A date that does not parse leaves the quotation date unset, without a message.
            if (data.isValid())
                p.data_cotacao = QDateTime(data, QTime(0, 0));
        } else {
            // A missing typed rate is bound as 0, so this mode does not leave the value unset.
            p.valor_cotacao = o.valorCotacao.value_or(0);
        }
    }
    p.lista_tabela_preco = o.exibirTabelaPreco ? 1 : 0;
    return p;
}

StatementRunResult prepareStatementRun(const StatementOptions& options, StatementQuerySet& queries,
                                       StatementRunNotices& notices)
{
    // The status is set by hand because a fresh result starts as Message, which would show an
    // empty box.
    StatementRunResult cancelled;
    cancelled.status = StatementRunStatus::Cancelled;
    try {
        return Run(options, queries, notices).go();
    } catch (const RunCancelled&) {
        // Cancelled between two steps: queries opened so far are closed, so no half-prepared run
        // stays behind.
        queries.closeAll();
        return cancelled;
    } catch (const db::DatabaseError& e) {
        // The person's Cancel reached the server; nothing of this run is kept.
        if (!notices.cancelRequested() || !db::isCancellation(e))
            throw;
        // Both conditions above must hold to get here. A server error unrelated to the
        // cancellation is rethrown even if the person has also asked to stop.
        queries.closeAll();
        return cancelled;
    }
}

// The names double as keys for byName() in mainQueryOf(), so they must match the query set. The
// comparison names must also agree with those in compared().
QString mainQueryName(StatementLayoutId layout)
{
    switch (layout) {
    case StatementLayoutId::ResultadoVenda:
        return QStringLiteral("Q_Relatorio");
    case StatementLayoutId::ResultadoVendaSintetico:
        return QStringLiteral("Q_RelatorioSintetico");
    case StatementLayoutId::ResultadoVendaSinteticoCliente:
        return QStringLiteral("Q_RelatorioSinteticoCliente");
    case StatementLayoutId::ResultadoVendaResumo:
        return QStringLiteral("Q_RelatorioSomenteResumo");
    case StatementLayoutId::DevAnalitico:
        return QStringLiteral("Q_Devolucoes");
    case StatementLayoutId::DevSintetico:
        return QStringLiteral("Q_DevolucaoSintetico");
    case StatementLayoutId::DevSinteticoCliente:
        return QStringLiteral("Q_DevolucaoSinteticoCliente");
    case StatementLayoutId::ComparacaoSintetico:
        return QStringLiteral("Q_ComparacaoSintetico");
    case StatementLayoutId::ComparacaoSinteticoCliente:
        return QStringLiteral("Q_ComparacaoSinteticoCliente");
    case StatementLayoutId::ComparacaoResumo:
        return QStringLiteral("Q_ComparacaoResumo");
    }
    // Only a value outside the cases above gets here.
    return QStringLiteral("Q_Relatorio");
}

db::Query& mainQueryOf(StatementQuerySet& queries, StatementLayoutId layout)
{
    return queries.byName(mainQueryName(layout));
}

}  // namespace quira
