-- The returns and bonus billing rows: the two branches, the filters they share and their
-- per-row measures, as the CTEs `faturamento_devolucao` (amounts in the chosen currency) and
-- `devolucao_linhas` (with gross, total cost and row nets), after parametros and moeda. Order
-- and customer filters are tolerant for returns and strict for bonus rows; neither branch
-- is filtered by invoice situation. Flags of the including query:
--   motivo  returns broken down by reason (the returns queries): the reason label, and a
--           return under a reason that breaks by weight counts no quantity; otherwise a
--           return counts its returned quantity whatever its reason
--   total   Q_Total: commission rounded to D3 and discount to D2 per row, and no region,
--           customer-type or order-category filter
--   resumo  the product-line summaries: only products with a line (and the line's key
--           and description), no cost
--   composicao  the rows behind a statement line (Q_Composicao): also each row's company,
--           agent, customer code, product line and invoice
--   comparacao  the rows of both periods of a comparison (after the CTE comparacao), each
--           with its period (periodo 'A' current, 'C' compare) and converted at its
--           period's quotation
-- The two branches, with what differs between them.
ramos AS (
  SELECT
-- @if composicao
-- @include devolucao_ramo.sql composicao
-- @else
-- @include devolucao_ramo.sql
-- @endif
         'D'                                                  AS tipo_devolucao,
         'DEVOLUÇÃO'                                          AS descricao_tipo,
-- @if motivo
         CASE WHEN par.utiliza_quebra_motivo = 1
              THEN coalesce(mot.descricao, 'DEVOLUÇÃO') END   AS motivo_devolucao_bo,
         CASE WHEN coalesce(mot.quebra_peso, 0) = 0
              THEN coalesce(rvf.quantidade_devolvida, 0) ELSE 0 END AS quantidade,
-- @else
         coalesce(rvf.quantidade_devolvida, 0)                AS quantidade,
-- @endif
         coalesce(rvf.peso_devolvido, 0)                      AS peso,
         rvf.comissao                                         AS comissao
  FROM quira_ven.v_relacao_faturamento rvf
  CROSS JOIN parametros par
-- @if motivo
  LEFT JOIN quira_ven.motivo_devolucao_venda mot
         ON mot.codigo_motivo_devolucao_venda = rvf.codigo_motivo_devolucao_venda
-- @endif
  WHERE rvf.operacao_categoria = 'D'
    AND (rvf.quantidade_devolvida <> 0 OR coalesce(rvf.peso_devolvido, 0) <> 0)
    AND (par.sequencial_pedido = 0 OR coalesce(rvf.sequencial_pedido, 0) = par.sequencial_pedido)
    AND (par.codigo_cliente = 0 OR coalesce(rvf.codigo_cliente, 0) = par.codigo_cliente)
  UNION ALL
  SELECT
-- @if composicao
-- @include devolucao_ramo.sql composicao
-- @else
-- @include devolucao_ramo.sql
-- @endif
         '99',
         rvf.descricao_categoria,
-- @if motivo
         CASE WHEN par.utiliza_quebra_motivo = 1 THEN 'BONIFICACAO' END,
-- @endif
         coalesce(rvf.quantidade_unitaria, 0),
         coalesce(rvf.quantidade_peso, 0),
         0
  FROM quira_ven.v_relacao_faturamento rvf
  CROSS JOIN parametros par
  WHERE rvf.operacao_categoria = 'B'
    AND (CASE WHEN par.sequencial_pedido = 0 THEN rvf.sequencial_pedido IS NOT NULL
              ELSE rvf.sequencial_pedido = par.sequencial_pedido END)
    AND (CASE WHEN par.codigo_cliente = 0 THEN rvf.codigo_cliente IS NOT NULL
              ELSE rvf.codigo_cliente = par.codigo_cliente END)
),
-- Returns and bonus rows: source, the filters both branches share, per-row measures.
faturamento_devolucao AS (
  SELECT
    CAST(nullif(rvf.codigo_produto, '') AS numeric)            AS codigo_produto,
    rvf.descricao_produto,
    bas.unidade,
    rvf.tipo_devolucao,
    rvf.descricao_tipo,
    moe.cifra_conversao,
    moe.codigo_pais_empresa,
    moe.moeda_nacional,
    rvf.codigo_indice,
-- @if motivo
    rvf.motivo_devolucao_bo,
-- @endif
-- @if composicao
    concat(to_char(rvf.codigo_empresa, '09'), ' - ', rvf.razao_social_empresa) AS empresa,
    rvf.codigo_representante,
    rvf.razao_social_representante                             AS nome_representante,
    rvf.codigo_cliente,
    rvf.sequencial_linha,
    rvf.sequencial_nota_saida,
    rvf.numero_nota_fiscal,
    rvf.serie_nota_fiscal,
-- @endif
-- @if resumo
    lin.sequencial_linha,
    lin.descricao AS descricao_linha,
-- @endif
-- @if comparacao
    per.periodo,
-- @endif
    par.p_data_inicial,
    par.p_data_final,
    CASE WHEN par.lista_tabela_preco = 1 THEN rvf.numero_tabela END AS numero_tabela,
    date_trunc('day', rvf.data_faturamento)                    AS data_faturamento,
    concat(trim_scale(rvf.codigo_cliente), ' - ', rvf.razao_social_cliente) AS descricao_cliente,
    rvf.quantidade,
    rvf.peso,
    moe.indice_conversao * rvf.valor_produto_item              AS venda_bruta_temp,
-- @if total
    round(moe.indice_conversao * rvf.comissao, moe.d3)         AS comissao,
-- @else
    moe.indice_conversao * rvf.comissao                        AS comissao,
-- @endif
    moe.indice_conversao * coalesce(rvf.valor_frete, 0)        AS frete,
    moe.indice_conversao * coalesce(rvf.valor_icms, 0)         AS icms,
    moe.indice_conversao * (coalesce(rvf.icms_st, 0) + coalesce(rvf.valor_ipi, 0))     AS stipi,
    moe.indice_conversao * (coalesce(rvf.valor_pis, 0) + coalesce(rvf.valor_cofins, 0)) AS pis_cofins,
-- @if total
    round(moe.indice_conversao * coalesce(rvf.desconto_item, 0), moe.d2)             AS desconto,
-- @else
    moe.indice_conversao * coalesce(rvf.desconto_item, 0)      AS desconto,
-- @endif
    moe.indice_conversao * coalesce(rvf.despesas_acessorias, 0) AS despesas_acessorias,
    0                                                        AS despesa_fixa,
-- @if resumo
-- @else
    moe.indice_conversao * coalesce(quira_mat.custo_medio_composto(
        rvf.sequencial_produto, rvf.data_faturamento, rvf.codigo_empresa,
        par.codigo_almoxarifado, rvf.quantidade_peso), 0)      AS custo,
-- @endif
    moe.d2, moe.d3, moe.dp
  FROM ramos rvf
  CROSS JOIN parametros par
-- @if comparacao
  CROSS JOIN comparacao cmp
  CROSS JOIN LATERAL (
    SELECT CASE WHEN rvf.data_faturamento >= cmp.inicio_atual AND rvf.data_faturamento < cmp.fim_atual
                THEN 'A' ELSE 'C' END AS periodo) per
-- @endif
  JOIN quira_mat.almoxarifado alm ON alm.codigo_almoxarifado = par.codigo_almoxarifado
  JOIN moeda moe ON moe.codigo_indice = rvf.codigo_indice
-- @if comparacao
                AND moe.periodo = per.periodo
-- @endif
-- @if resumo
  JOIN quira_ven.linha lin ON lin.sequencial_linha = rvf.sequencial_linha
-- @endif
  -- Unit basis: "KG", and no unit at all, weigh; every other unit counts.
  CROSS JOIN LATERAL (SELECT nullif(rvf.codigo_unidade_medida, '') AS unidade) bas
  WHERE
-- @if comparacao
-- @if total
-- @include filtros_faturamento.sql comparacao total
-- @else
-- @include filtros_faturamento.sql comparacao
-- @endif
-- @else
-- @if total
-- @include filtros_faturamento.sql total
-- @else
-- @include filtros_faturamento.sql
-- @endif
-- @endif
),
-- Per row: total cost, gross and two nets. The returns net (venda_liquida) deducts
-- commission, ICMS, PIS/COFINS and accessory expenses (S'); the sales net
-- (venda_liquida_vendas), which the returns are set against the sales side with, also ICMS
-- substitution plus IPI and the discount (S). A row net (u - f - s) * b, with u = VB/b,
-- f = FRETE/b, s = S/b, is multiplied out so no quotient is cut to the server's division
-- scale: VB - FRETE - S, with the same guards. A null commission with a non-zero gross makes
-- both nets null.
devolucao_linhas AS (
  SELECT f.*,
-- @if resumo
-- @else
         round(f.custo * v.b, 4) AS custo_total,
-- @endif
         v.vb AS venda_bruta,
         CASE WHEN v.b = 0 THEN 0
              ELSE (CASE WHEN v.vb = 0 THEN 0 ELSE v.vb END)
                   - f.frete
                   - (CASE WHEN v.vb = 0 OR v.s_dev = 0 THEN 0 ELSE v.s_dev END) END AS venda_liquida,
         CASE WHEN v.b = 0 THEN 0
              ELSE (CASE WHEN v.vb = 0 THEN 0 ELSE v.vb END)
                   - f.frete
                   - (CASE WHEN v.vb = 0 OR v.s = 0 THEN 0 ELSE v.s END) END AS venda_liquida_vendas
  FROM faturamento_devolucao f
  CROSS JOIN LATERAL (
    SELECT CASE WHEN f.unidade <> 'KG' THEN f.quantidade ELSE f.peso END AS b,
           f.venda_bruta_temp + f.frete + f.stipi + f.despesas_acessorias AS vb,
           f.comissao + f.icms + f.pis_cofins + f.despesas_acessorias AS s_dev,
           f.comissao + f.icms + f.pis_cofins + f.stipi + f.desconto + f.despesas_acessorias AS s
  ) v
),
