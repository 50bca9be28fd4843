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
  SELECT rvf.codigo_empresa, rvf.data_faturamento, rvf.codigo_representante, rvf.codigo_produto,
         rvf.descricao_produto, rvf.sequencial_produto, rvf.codigo_unidade_medida,
         rvf.quantidade_peso, rvf.valor_produto_item, rvf.valor_frete, rvf.valor_icms,
         rvf.icms_st, rvf.valor_ipi, rvf.valor_pis, rvf.valor_cofins, rvf.desconto_item,
         rvf.despesas_acessorias, rvf.codigo_cliente, rvf.razao_social_cliente,
         rvf.cgc_matriz_cliente, rvf.codigo_indice, rvf.numero_tabela,
         rvf.sequencial_tabela_preco, rvf.categoria_saida, rvf.sequencial_linha,
         rvf.sequencial_regiao_venda, rvf.sequencial_tipo_cliente,
-- @if composicao
         rvf.sequencial_nota_saida, rvf.numero_nota_fiscal, rvf.serie_nota_fiscal,
         rvf.razao_social_empresa, rvf.razao_social_representante,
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
  SELECT rvf.codigo_empresa, rvf.data_faturamento, rvf.codigo_representante, rvf.codigo_produto,
         rvf.descricao_produto, rvf.sequencial_produto, rvf.codigo_unidade_medida,
         rvf.quantidade_peso, rvf.valor_produto_item, rvf.valor_frete, rvf.valor_icms,
         rvf.icms_st, rvf.valor_ipi, rvf.valor_pis, rvf.valor_cofins, rvf.desconto_item,
         rvf.despesas_acessorias, rvf.codigo_cliente, rvf.razao_social_cliente,
         rvf.cgc_matriz_cliente, rvf.codigo_indice, rvf.numero_tabela,
         rvf.sequencial_tabela_preco, rvf.categoria_saida, rvf.sequencial_linha,
         rvf.sequencial_regiao_venda, rvf.sequencial_tipo_cliente,
-- @if composicao
         rvf.sequencial_nota_saida, rvf.numero_nota_fiscal, rvf.serie_nota_fiscal,
         rvf.razao_social_empresa, rvf.razao_social_representante,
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
    CAST(nullif(r.codigo_produto, '') AS numeric)            AS codigo_produto,
    r.descricao_produto,
    bas.unidade,
    r.tipo_devolucao,
    r.descricao_tipo,
    moe.cifra_conversao,
    moe.codigo_pais_empresa,
    moe.moeda_nacional,
    r.codigo_indice,
-- @if motivo
    r.motivo_devolucao_bo,
-- @endif
-- @if composicao
    concat(to_char(r.codigo_empresa, '09'), ' - ', r.razao_social_empresa) AS empresa,
    r.codigo_representante,
    r.razao_social_representante                             AS nome_representante,
    r.codigo_cliente,
    r.sequencial_linha,
    r.sequencial_nota_saida,
    r.numero_nota_fiscal,
    r.serie_nota_fiscal,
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
    CASE WHEN par.lista_tabela_preco = 1 THEN r.numero_tabela END AS numero_tabela,
    date_trunc('day', r.data_faturamento)                    AS data_faturamento,
    concat(trim_scale(r.codigo_cliente), ' - ', r.razao_social_cliente) AS descricao_cliente,
    r.quantidade,
    r.peso,
    moe.indice_conversao * r.valor_produto_item              AS venda_bruta_temp,
-- @if total
    round(moe.indice_conversao * r.comissao, moe.d3)         AS comissao,
-- @else
    moe.indice_conversao * r.comissao                        AS comissao,
-- @endif
    moe.indice_conversao * coalesce(r.valor_frete, 0)        AS frete,
    moe.indice_conversao * coalesce(r.valor_icms, 0)         AS icms,
    moe.indice_conversao * (coalesce(r.icms_st, 0) + coalesce(r.valor_ipi, 0))     AS stipi,
    moe.indice_conversao * (coalesce(r.valor_pis, 0) + coalesce(r.valor_cofins, 0)) AS pis_cofins,
-- @if total
    round(moe.indice_conversao * coalesce(r.desconto_item, 0), moe.d2)             AS desconto,
-- @else
    moe.indice_conversao * coalesce(r.desconto_item, 0)      AS desconto,
-- @endif
    moe.indice_conversao * coalesce(r.despesas_acessorias, 0) AS despesas_acessorias,
    0                                                        AS despesa_fixa,
-- @if resumo
-- @else
    moe.indice_conversao * coalesce(quira_mat.custo_medio_composto(
        r.sequencial_produto, r.data_faturamento, r.codigo_empresa,
        par.codigo_almoxarifado, r.quantidade_peso), 0)      AS custo,
-- @endif
    moe.d2, moe.d3, moe.dp
  FROM ramos r
  CROSS JOIN parametros par
-- @if comparacao
  CROSS JOIN comparacao cmp
  CROSS JOIN LATERAL (
    SELECT CASE WHEN r.data_faturamento >= cmp.inicio_atual AND r.data_faturamento < cmp.fim_atual
                THEN 'A' ELSE 'C' END AS periodo) per
-- @endif
  JOIN quira_mat.almoxarifado alm ON alm.codigo_almoxarifado = par.codigo_almoxarifado
  JOIN moeda moe ON moe.codigo_indice = r.codigo_indice
-- @if comparacao
                AND moe.periodo = per.periodo
-- @endif
-- @if resumo
  JOIN quira_ven.linha lin ON lin.sequencial_linha = r.sequencial_linha
-- @endif
  -- Unit basis: "KG", and no unit at all, weigh; every other unit counts.
  CROSS JOIN LATERAL (SELECT nullif(r.codigo_unidade_medida, '') AS unidade) bas
  WHERE ((par.empresa = 1 AND r.codigo_empresa = ANY (par.empresas))
         OR par.empresa = 0)
    AND (par.p_codigo_representante = 0 OR coalesce(r.codigo_representante, 0) = par.p_codigo_representante)
    AND (CASE WHEN par.codigo_produto = 0 THEN nullif(r.codigo_produto, '') IS NOT NULL
              ELSE CAST(nullif(r.codigo_produto, '') AS numeric) = par.codigo_produto END)
-- @if comparacao
    AND ((r.data_faturamento >= cmp.inicio_atual AND r.data_faturamento < cmp.fim_atual)
         OR (r.data_faturamento >= cmp.inicio_comparacao AND r.data_faturamento < cmp.fim_comparacao))
-- @else
    AND r.data_faturamento >= date_trunc('day', par.p_data_inicial)
    AND r.data_faturamento < date_trunc('day', par.p_data_final) + interval '1 day'
-- @endif
    AND (par.cliente_matriz IS NULL OR coalesce(nullif(r.cgc_matriz_cliente, ''), 'x') = par.cliente_matriz)
    AND ((par.sequencial_linha = 1 AND r.sequencial_linha = ANY (par.linhas_produto))
         OR par.sequencial_linha = 0)
-- @if total
-- @else
    AND (par.sequencial_regiao_venda = 0 OR coalesce(r.sequencial_regiao_venda, 0) = par.sequencial_regiao_venda)
    AND (par.sequencial_tipo_cliente = 0 OR coalesce(r.sequencial_tipo_cliente, 0) = par.sequencial_tipo_cliente)
    AND (par.categoria_saida = 0 OR coalesce(r.categoria_saida, 0) = par.categoria_saida)
-- @endif
    AND ((par.tabelapreco = 1 AND r.sequencial_tabela_preco = ANY (par.tabelas_preco))
         OR par.tabelapreco = 0)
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
