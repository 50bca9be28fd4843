-- Q_RelatorioSomenteResumo: sales, returns and net per product line, with the filter
-- descriptions for the header of the summary-only statement.
--
-- Built like Q_ResumoFaturamento (see there), except for the nets:
--   a product's sales net is its group net NL: the unrounded row nets summed, rounded to 3
--   and to D2;
--   a product's returns net is the returns net NLD (commission, ICMS, PIS/COFINS and
--   accessory expenses deducted; a row with null commission and non-zero gross adds
--   nothing), and a line's returns net rounds the sum of its products' nets to 3.
--
-- The two sides are combined (sales in the _FAT columns, returns in the _DEV columns) and
-- summed per line, currency symbol and price table; the net columns are sales less returns.
-- TOTAL_MEDIO_BRUTO is the net gross per net weight (0 when the net weight is not
-- positive), TOTAL_MEDIO_BRUTO_GERAL the same over every line (a window over the result).
--
-- Parameters: every statement parameter is cast once in `parametros`; a parameter this
-- query does not need is still declared there, so one binding routine serves every query.
WITH
-- @include parametros.sql
-- Currency rows: filter mode keeps the chosen index unconverted; conversion mode keeps every
-- index with its factor into the chosen one (the function runs once per index, here).
moeda AS MATERIALIZED (
  SELECT i.codigo_indice,
         max(CASE WHEN i.codigo_indice = par.codigo_moeda THEN i.cifra END) OVER () AS cifra_conversao,
         CASE WHEN par.filtra_moeda = 0
              THEN quira_fin.conversao_moedas2(i.codigo_indice, par.codigo_moeda,
                                               par.data_cotacao, par.valor_cotacao)
              ELSE 1 END AS indice_conversao
  FROM quira_fin.indice i
  CROSS JOIN parametros par
  WHERE i.codigo_indice = CASE WHEN par.filtra_moeda = 1 THEN par.codigo_moeda ELSE i.codigo_indice END
),
-- Sales billing rows of products with a line: source, filters and per-row measures.
venda AS (
  SELECT
    CAST(nullif(rvf.codigo_produto, '') AS numeric)          AS codigo_produto,
    rvf.descricao_produto,
    moe.cifra_conversao,
    lin.sequencial_linha,
    lin.descricao AS descricao_linha,
    bas.unidade,
    CASE WHEN cat.nota_complemento = 1 AND coalesce(rvf.quantidade_unitaria, 0) = 0 THEN 1
         ELSE coalesce(rvf.quantidade_unitaria, 0) END       AS quantidade,
    CASE WHEN cat.nota_complemento = 1 AND coalesce(rvf.quantidade_peso, 0) = 0 THEN 1
         ELSE coalesce(rvf.quantidade_peso, 0) END           AS peso,
    moe.indice_conversao * rvf.valor_produto_item            AS venda_bruta_temp,
    moe.indice_conversao * coalesce(rvf.comissao, 0)         AS comissao,
    moe.indice_conversao * coalesce(rvf.valor_frete, 0)      AS frete,
    moe.indice_conversao * coalesce(rvf.valor_icms, 0)       AS icms,
    moe.indice_conversao * (coalesce(rvf.icms_st, 0) + coalesce(rvf.valor_ipi, 0))     AS stipi,
    moe.indice_conversao * (coalesce(rvf.valor_pis, 0) + coalesce(rvf.valor_cofins, 0)) AS pis_cofins,
    moe.indice_conversao * coalesce(rvf.desconto_item, 0)                              AS desconto,
    moe.indice_conversao * coalesce(rvf.despesas_acessorias, 0)                        AS despesas_acessorias,
    par.p_data_inicial,
    par.p_data_final,
    cfg.codigo_pais_empresa,
    cfg.moeda_nacional,
    rvf.codigo_indice,
    CASE WHEN par.lista_tabela_preco = 1 THEN rvf.numero_tabela END AS numero_tabela,
    dec.d2, dec.d3, dec.dp
  FROM quira_ven.v_relacao_faturamento rvf
  CROSS JOIN parametros par
  JOIN quira_mat.almoxarifado alm ON alm.codigo_almoxarifado = par.codigo_almoxarifado
  JOIN moeda moe ON moe.codigo_indice = rvf.codigo_indice
  -- The settings row (at most one: its key is the constant true). LIMIT 1 tells the planner so
  -- even before the table has statistics; otherwise it guesses hundreds of rows and the
  -- inflated estimates bring JIT compilation and nested loops over the billing rows.
  CROSS JOIN (SELECT c.codigo_pais_empresa, c.moeda_nacional FROM quira.config_quira c LIMIT 1) cfg
  LEFT JOIN quira_ven.categoria_pedido cat ON cat.sequencial_categoria_pedido = rvf.categoria_saida
  JOIN quira_ven.linha lin ON lin.sequencial_linha = rvf.sequencial_linha
  -- Unit basis: "KG", and no unit at all, weigh; every other unit counts.
  CROSS JOIN LATERAL (SELECT nullif(rvf.codigo_unidade_medida, '') AS unidade) bas
  -- Decimal places: D2 money, D3 commission, DP unit price.
  CROSS JOIN LATERAL (
    SELECT CASE WHEN cfg.codigo_pais_empresa = 5860
                 AND cfg.moeda_nacional IS NOT DISTINCT FROM rvf.codigo_indice THEN 0 ELSE 2 END AS d2,
           CASE WHEN cfg.codigo_pais_empresa = 5860
                 AND cfg.moeda_nacional IS NOT DISTINCT FROM rvf.codigo_indice THEN 0 ELSE 3 END AS d3,
           CASE WHEN cfg.codigo_pais_empresa = 5860
                 AND cfg.moeda_nacional IS NOT DISTINCT FROM rvf.codigo_indice THEN 0
                WHEN cfg.codigo_pais_empresa = 5860
                 THEN CASE WHEN rvf.codigo_indice = 2 THEN 3 ELSE 2 END
                ELSE 2 END AS dp
  ) dec
  WHERE (par.sequencial_pedido = 0 OR coalesce(rvf.sequencial_pedido, 0) = par.sequencial_pedido)
    AND ((par.empresa = 1 AND rvf.codigo_empresa IN (SELECT ci.numero FROM quira.clausula_in ci WHERE ci.chave = 2))
         OR par.empresa = 0)
    AND (par.p_codigo_representante = 0 OR coalesce(rvf.codigo_representante, 0) = par.p_codigo_representante)
    AND (CASE WHEN par.codigo_produto = 0 THEN nullif(rvf.codigo_produto, '') IS NOT NULL
              ELSE CAST(nullif(rvf.codigo_produto, '') AS numeric) = par.codigo_produto END)
    AND rvf.data_faturamento >= date_trunc('day', par.p_data_inicial)
    AND rvf.data_faturamento < date_trunc('day', par.p_data_final) + interval '1 day'
    AND (CASE WHEN par.codigo_cliente = 0 THEN rvf.codigo_cliente IS NOT NULL
              ELSE rvf.codigo_cliente = par.codigo_cliente END)
    AND (par.cliente_matriz IS NULL OR coalesce(nullif(rvf.cgc_matriz_cliente, ''), 'x') = par.cliente_matriz)
    AND ((par.sequencial_linha = 1 AND rvf.sequencial_linha IN (SELECT ci.numero FROM quira.clausula_in ci WHERE ci.chave = 5))
         OR par.sequencial_linha = 0)
    AND rvf.operacao_categoria IN (par.vendas, par.transferencia)
    AND rvf.situacao_nota NOT IN ('C', 'R')
    AND (par.sequencial_regiao_venda = 0 OR coalesce(rvf.sequencial_regiao_venda, 0) = par.sequencial_regiao_venda)
    AND (par.sequencial_tipo_cliente = 0 OR coalesce(rvf.sequencial_tipo_cliente, 0) = par.sequencial_tipo_cliente)
    AND (par.categoria_saida = 0 OR coalesce(rvf.categoria_saida, 0) = par.categoria_saida)
    AND ((par.tabelapreco = 1 AND rvf.sequencial_tabela_preco IN (SELECT ci.numero FROM quira.clausula_in ci WHERE ci.chave = 4))
         OR par.tabelapreco = 0)
),
-- Returns and bonus rows: the two branches, with what differs between them (no reason join:
-- a return counts its returned quantity whatever its reason, and carries no reason label).
ramos AS (
  SELECT rvf.codigo_empresa, rvf.data_faturamento, rvf.codigo_representante, rvf.codigo_produto,
         rvf.descricao_produto, rvf.sequencial_produto, rvf.codigo_unidade_medida,
         rvf.quantidade_peso, rvf.valor_produto_item, rvf.valor_frete, rvf.valor_icms,
         rvf.icms_st, rvf.valor_ipi, rvf.valor_pis, rvf.valor_cofins, rvf.desconto_item,
         rvf.despesas_acessorias, rvf.codigo_cliente, rvf.razao_social_cliente,
         rvf.cgc_matriz_cliente, rvf.codigo_indice, rvf.numero_tabela,
         rvf.sequencial_tabela_preco, rvf.categoria_saida, rvf.sequencial_linha,
         rvf.sequencial_regiao_venda, rvf.sequencial_tipo_cliente,
         'D'                                                  AS tipo_devolucao,
         'DEVOLUÇÃO'                                          AS descricao_tipo,
         coalesce(rvf.quantidade_devolvida, 0)                AS quantidade,
         coalesce(rvf.peso_devolvido, 0)                      AS peso,
         rvf.comissao                                         AS comissao
  FROM quira_ven.v_relacao_faturamento rvf
  CROSS JOIN parametros par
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
         '99',
         rvf.descricao_categoria,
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
-- Returns and bonus rows of products with a line: the filters both branches share, per-row
-- measures.
devolucao AS (
  SELECT
    CAST(nullif(r.codigo_produto, '') AS numeric)            AS codigo_produto,
    r.descricao_produto,
    bas.unidade,
    r.tipo_devolucao,
    r.descricao_tipo,
    moe.cifra_conversao,
    lin.sequencial_linha,
    lin.descricao AS descricao_linha,
    par.p_data_inicial,
    par.p_data_final,
    cfg.codigo_pais_empresa,
    cfg.moeda_nacional,
    r.codigo_indice,
    CASE WHEN par.lista_tabela_preco = 1 THEN r.numero_tabela END AS numero_tabela,
    r.quantidade,
    r.peso,
    moe.indice_conversao * r.valor_produto_item              AS venda_bruta_temp,
    moe.indice_conversao * r.comissao                        AS comissao,
    moe.indice_conversao * coalesce(r.valor_frete, 0)        AS frete,
    moe.indice_conversao * coalesce(r.valor_icms, 0)         AS icms,
    moe.indice_conversao * (coalesce(r.icms_st, 0) + coalesce(r.valor_ipi, 0))     AS stipi,
    moe.indice_conversao * (coalesce(r.valor_pis, 0) + coalesce(r.valor_cofins, 0)) AS pis_cofins,
    moe.indice_conversao * coalesce(r.desconto_item, 0)      AS desconto,
    moe.indice_conversao * coalesce(r.despesas_acessorias, 0) AS despesas_acessorias,
    dec.d2, dec.d3, dec.dp
  FROM ramos r
  CROSS JOIN parametros par
  JOIN quira_mat.almoxarifado alm ON alm.codigo_almoxarifado = par.codigo_almoxarifado
  JOIN moeda moe ON moe.codigo_indice = r.codigo_indice
  -- The settings row (at most one: its key is the constant true). LIMIT 1 tells the planner so
  -- even before the table has statistics; otherwise it guesses hundreds of rows and the
  -- inflated estimates bring JIT compilation and nested loops over the billing rows.
  CROSS JOIN (SELECT c.codigo_pais_empresa, c.moeda_nacional FROM quira.config_quira c LIMIT 1) cfg
  JOIN quira_ven.linha lin ON lin.sequencial_linha = r.sequencial_linha
  -- Unit basis: "KG", and no unit at all, weigh; every other unit counts.
  CROSS JOIN LATERAL (SELECT nullif(r.codigo_unidade_medida, '') AS unidade) bas
  -- Decimal places: D2 money, D3 commission, DP unit price.
  CROSS JOIN LATERAL (
    SELECT CASE WHEN cfg.codigo_pais_empresa = 5860
                 AND cfg.moeda_nacional IS NOT DISTINCT FROM r.codigo_indice THEN 0 ELSE 2 END AS d2,
           CASE WHEN cfg.codigo_pais_empresa = 5860
                 AND cfg.moeda_nacional IS NOT DISTINCT FROM r.codigo_indice THEN 0 ELSE 3 END AS d3,
           CASE WHEN cfg.codigo_pais_empresa = 5860
                 AND cfg.moeda_nacional IS NOT DISTINCT FROM r.codigo_indice THEN 0
                WHEN cfg.codigo_pais_empresa = 5860
                 THEN CASE WHEN r.codigo_indice = 2 THEN 3 ELSE 2 END
                ELSE 2 END AS dp
  ) dec
  WHERE ((par.empresa = 1 AND r.codigo_empresa IN (SELECT ci.numero FROM quira.clausula_in ci WHERE ci.chave = 2))
         OR par.empresa = 0)
    AND (par.p_codigo_representante = 0 OR coalesce(r.codigo_representante, 0) = par.p_codigo_representante)
    AND (CASE WHEN par.codigo_produto = 0 THEN nullif(r.codigo_produto, '') IS NOT NULL
              ELSE CAST(nullif(r.codigo_produto, '') AS numeric) = par.codigo_produto END)
    AND r.data_faturamento >= date_trunc('day', par.p_data_inicial)
    AND r.data_faturamento < date_trunc('day', par.p_data_final) + interval '1 day'
    AND (par.cliente_matriz IS NULL OR coalesce(nullif(r.cgc_matriz_cliente, ''), 'x') = par.cliente_matriz)
    AND ((par.sequencial_linha = 1 AND r.sequencial_linha IN (SELECT ci.numero FROM quira.clausula_in ci WHERE ci.chave = 5))
         OR par.sequencial_linha = 0)
    AND (par.sequencial_regiao_venda = 0 OR coalesce(r.sequencial_regiao_venda, 0) = par.sequencial_regiao_venda)
    AND (par.sequencial_tipo_cliente = 0 OR coalesce(r.sequencial_tipo_cliente, 0) = par.sequencial_tipo_cliente)
    AND (par.categoria_saida = 0 OR coalesce(r.categoria_saida, 0) = par.categoria_saida)
    AND ((par.tabelapreco = 1 AND r.sequencial_tabela_preco IN (SELECT ci.numero FROM quira.clausula_in ci WHERE ci.chave = 4))
         OR par.tabelapreco = 0)
),
-- Per row: gross and the row nets. A row net (u - f - s) * b, with u = VB/b, f = FRETE/b,
-- s = S/b, is multiplied out so no quotient is cut: VB - FRETE - S, with the same guards.
-- The sales net deducts commission, ICMS, PIS/COFINS, ICMS substitution plus IPI, discount
-- and accessory expenses; the returns net (venda_liquida_dev) the first three and the
-- accessory expenses only.
venda_linhas AS (
  SELECT f.*, v.vb AS venda_bruta,
         CASE WHEN v.b = 0 THEN 0
              ELSE (CASE WHEN v.vb = 0 THEN 0 ELSE v.vb END)
                   - f.frete - (CASE WHEN v.vb = 0 OR v.s = 0 THEN 0 ELSE v.s END) END AS venda_liquida
  FROM venda f
  CROSS JOIN LATERAL (
    SELECT CASE WHEN f.unidade <> 'KG' THEN f.quantidade ELSE f.peso END AS b,
           f.venda_bruta_temp + f.frete + f.stipi + f.despesas_acessorias AS vb,
           f.comissao + f.icms + f.pis_cofins + f.stipi + f.desconto + f.despesas_acessorias AS s
  ) v
),
devolucao_linhas AS (
  SELECT f.*, v.vb AS venda_bruta,
         CASE WHEN v.b = 0 THEN 0
              ELSE (CASE WHEN v.vb = 0 THEN 0 ELSE v.vb END)
                   - f.frete - (CASE WHEN v.vb = 0 OR v.s = 0 THEN 0 ELSE v.s END) END AS venda_liquida,
         CASE WHEN v.b = 0 THEN 0
              ELSE (CASE WHEN v.vb = 0 THEN 0 ELSE v.vb END)
                   - f.frete - (CASE WHEN v.vb = 0 OR v.s_dev = 0 THEN 0 ELSE v.s_dev END) END AS venda_liquida_dev
  FROM devolucao f
  CROSS JOIN LATERAL (
    SELECT CASE WHEN f.unidade <> 'KG' THEN f.quantidade ELSE f.peso END AS b,
           f.venda_bruta_temp + f.frete + f.stipi + f.despesas_acessorias AS vb,
           f.comissao + f.icms + f.pis_cofins + f.stipi + f.desconto + f.despesas_acessorias AS s,
           f.comissao + f.icms + f.pis_cofins + f.despesas_acessorias AS s_dev
  ) v
),
-- Step 1: sales per product.
venda_produto AS (
  SELECT sequencial_linha, descricao_linha, cifra_conversao, numero_tabela,
         sum(quantidade) AS quantidade, sum(peso) AS peso, sum(venda_bruta) AS bruta,
         round(round(sum(venda_liquida), 3), d2) AS liquida
  FROM venda_linhas
  GROUP BY codigo_produto, descricao_produto, cifra_conversao, unidade, p_data_inicial,
           p_data_final, sequencial_linha, descricao_linha, codigo_pais_empresa, moeda_nacional,
           codigo_indice, numero_tabela, d2
),
-- Step 2: sales per line, unrounded.
venda_linha AS (
  SELECT sequencial_linha, descricao_linha, cifra_conversao, numero_tabela,
         sum(quantidade) AS quantidade, sum(peso) AS peso, sum(bruta) AS bruta, sum(liquida) AS liquida
  FROM venda_produto
  GROUP BY sequencial_linha, descricao_linha, cifra_conversao, numero_tabela
),
-- Step 3: returns and bonus per product and type.
devolucao_produto AS (
  SELECT sequencial_linha, descricao_linha, cifra_conversao, numero_tabela,
         sum(quantidade) AS quantidade, sum(peso) AS peso, sum(venda_bruta) AS bruta,
         round(round(sum(venda_liquida_dev), 3), d2) AS liquida
  FROM devolucao_linhas
  GROUP BY codigo_produto, descricao_produto, cifra_conversao, unidade, p_data_inicial,
           p_data_final, sequencial_linha, descricao_linha, codigo_pais_empresa, moeda_nacional,
           codigo_indice, numero_tabela, d2, tipo_devolucao, descricao_tipo
),
-- Step 4: returns and bonus per line.
devolucao_linha AS (
  SELECT sequencial_linha, descricao_linha, cifra_conversao, numero_tabela,
         round(sum(quantidade), 3) AS quantidade, round(sum(peso), 3) AS peso,
         round(sum(bruta), 3) AS bruta, round(sum(liquida), 3) AS liquida
  FROM devolucao_produto
  GROUP BY sequencial_linha, descricao_linha, cifra_conversao, numero_tabela
),
-- Step 5: both sides, each line row once.
combinado AS (
  SELECT sequencial_linha, descricao_linha, cifra_conversao, numero_tabela,
         quantidade AS quantidade_fat, peso AS peso_fat, bruta AS bruta_fat, liquida AS liquida_fat,
         0 AS quantidade_dev, 0 AS peso_dev, 0 AS bruta_dev, 0 AS liquida_dev
  FROM venda_linha
  UNION ALL
  SELECT sequencial_linha, descricao_linha, cifra_conversao, numero_tabela,
         0, 0, 0, 0,
         coalesce(quantidade, 0), coalesce(peso, 0), coalesce(bruta, 0), coalesce(liquida, 0)
  FROM devolucao_linha
),
-- Step 6: per line, sales less returns.
resumo AS (
  SELECT sequencial_linha, descricao_linha, cifra_conversao, numero_tabela,
         sum(quantidade_fat) AS quantidade_fat, sum(peso_fat) AS peso_fat,
         sum(bruta_fat) AS total_venda_bruta_fat, sum(liquida_fat) AS total_venda_fat,
         sum(quantidade_dev) AS quantidade_dev, sum(peso_dev) AS peso_dev,
         sum(bruta_dev) AS total_venda_bruta_dev, sum(liquida_dev) AS total_venda_dev,
         sum(coalesce(quantidade_fat, 0) - coalesce(quantidade_dev, 0)) AS quantidade_liquida,
         sum(coalesce(peso_fat, 0) - coalesce(peso_dev, 0)) AS peso_liquido,
         sum(coalesce(bruta_fat, 0) - coalesce(bruta_dev, 0)) AS total_venda_bruta,
         sum(coalesce(liquida_fat, 0) - coalesce(liquida_dev, 0)) AS total_venda_liquida
  FROM combinado
  GROUP BY sequencial_linha, descricao_linha, cifra_conversao, numero_tabela
),
geral AS (
  SELECT r.*,
         sum(r.peso_liquido) OVER () AS peso_liquido_geral,
         sum(r.total_venda_bruta) OVER () AS total_venda_bruta_geral
  FROM resumo r
),
-- Filter descriptions for the report header; one row, independent of the billing rows.
cabecalho AS (
  SELECT
    trim(session_user) AS usuario,
    CASE WHEN par.p_codigo_representante = 0 THEN '<Todos>'
         ELSE CAST(trim_scale(par.p_codigo_representante) AS varchar) END AS p_codigo_representante,
    CASE WHEN par.sequencial_pedido = 0 THEN '<Todos>'
         ELSE CAST(trim_scale(par.sequencial_pedido) AS varchar) END AS p_sequencial_pedido,
    CASE WHEN par.codigo_produto = 0 THEN '<Todos>'
         ELSE (SELECT concat(p.codigo_produto, ' - ', p.descricao) FROM quira_ven.produto p
               WHERE CAST(nullif(p.codigo_produto, '') AS numeric) = par.codigo_produto) END AS p_codigo_produto,
    CASE WHEN par.codigo_almoxarifado = 0 THEN '<Todos>'
         ELSE (SELECT concat(a.codigo_almoxarifado, ' - ', a.nome) FROM quira_mat.almoxarifado a
               WHERE a.codigo_almoxarifado = par.codigo_almoxarifado) END AS p_codigo_almoxarifado,
    CASE WHEN par.sequencial_regiao_venda = 0 THEN '<Todas>'
         ELSE concat(trim_scale(par.sequencial_regiao_venda), ' - ',
                     (SELECT r.nome FROM quira_fin.regiao_venda r
                      WHERE r.sequencial_regiao_venda = par.sequencial_regiao_venda)) END AS p_regiao_venda,
    CASE WHEN par.sequencial_tipo_cliente = 0 THEN '<Todos>'
         ELSE (SELECT concat(t.codigo_tipo_cliente, ' - ', t.descricao) FROM quira_fin.tipo_cliente t
               WHERE t.sequencial_tipo_cliente = par.sequencial_tipo_cliente) END AS p_tipo_cliente,
    CASE WHEN par.categoria_saida = 0 THEN '<Todas>'
         ELSE concat(trim_scale(par.categoria_saida), ' - ',
                     (SELECT c.descricao FROM quira_ven.categoria_pedido c
                      WHERE c.sequencial_categoria_pedido = par.categoria_saida)) END AS p_categoria_pedido,
    CASE WHEN par.codigo_cliente = 0 THEN '<Todos>'
         ELSE concat(trim_scale(par.codigo_cliente), ' - ',
                     (SELECT c.razao_social FROM quira_fin.cliente c
                      WHERE c.codigo_cliente = par.codigo_cliente)) END AS p_codigo_cliente,
    par.p_data_inicial,
    par.p_data_final
  FROM parametros par
)
SELECT
  cab.usuario              AS "USUARIO",
  cab.p_codigo_representante AS "P_CODIGO_REPRESENTANTE",
  cab.p_codigo_cliente     AS "P_CODIGO_CLIENTE",
  cab.p_sequencial_pedido  AS "P_SEQUENCIAL_PEDIDO",
  cab.p_codigo_produto     AS "P_CODIGO_PRODUTO",
  cab.p_codigo_almoxarifado AS "P_CODIGO_ALMOXARIFADO",
  cab.p_regiao_venda       AS "P_REGIAO_VENDA",
  cab.p_tipo_cliente       AS "P_TIPO_CLIENTE",
  cab.p_categoria_pedido   AS "P_CATEGORIA_PEDIDO",
  cab.p_data_inicial       AS "P_DATA_INICIAL",
  cab.p_data_final         AS "P_DATA_FINAL",
  g.sequencial_linha       AS "SEQUENCIAL_LINHA",
  g.descricao_linha        AS "DESCRICAO_LINHA",
  g.cifra_conversao        AS "CIFRA_CONVERSAO",
  g.numero_tabela          AS "NUMERO_TABELA",
  g.quantidade_fat         AS "QUANTIDADE_FAT",
  g.peso_fat               AS "PESO_FAT",
  g.total_venda_bruta_fat  AS "TOTAL_VENDA_BRUTA_FAT",
  g.total_venda_fat        AS "TOTAL_VENDA_FAT",
  g.quantidade_dev         AS "QUANTIDADE_DEV",
  g.peso_dev               AS "PESO_DEV",
  g.total_venda_bruta_dev  AS "TOTAL_VENDA_BRUTA_DEV",
  g.total_venda_dev        AS "TOTAL_VENDA_DEV",
  g.quantidade_liquida     AS "QUANTIDADE_LIQUIDA",
  g.peso_liquido           AS "PESO_LIQUIDO",
  g.total_venda_bruta      AS "TOTAL_VENDA_BRUTA",
  g.total_venda_liquida    AS "TOTAL_VENDA_LIQUIDA",
  CASE WHEN g.peso_liquido <= 0 THEN 0
       ELSE g.total_venda_bruta / g.peso_liquido END AS "TOTAL_MEDIO_BRUTO",
  CASE WHEN g.peso_liquido_geral <= 0 THEN 0
       ELSE g.total_venda_bruta_geral / g.peso_liquido_geral END AS "TOTAL_MEDIO_BRUTO_GERAL"
FROM geral g
CROSS JOIN cabecalho cab
ORDER BY g.descricao_linha, g.sequencial_linha, g.cifra_conversao, g.numero_tabela
