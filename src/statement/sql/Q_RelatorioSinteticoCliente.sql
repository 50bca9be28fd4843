-- Q_RelatorioSinteticoCliente: the synthetic sales statement per customer, one row per
-- customer and product.
--
-- Groups the sales billing rows (customer filter strict: a row without customer never
-- passes) per customer (code and trade name), product, currency symbol, unit, period,
-- decimal-places setting, currency index and price table (null unless the price-table
-- listing is on).
--
-- Windows over the grouped rows: geral G(x) over the whole result; cliente C(x) over the
-- rows of the same customer; prazo over customer, product and unit for PRAZO_MEDIO.
--
-- Rounding. Per billing row: the discount to D2, CUSTO_TOTAL to 4. A group's net NL
-- (VENDA_LIQUIDA) rounds the sum of the unrounded row nets to 3 and to D2; the customer and
-- grand nets sum the groups' NL and round again to 3 and to D2. COMISSAO rounds once, to D3.
--
-- Columns marked "no zero guard" divide by a sum that can be 0: the server then raises
-- division by zero and the statement does not open.
--
-- Parameters: every statement parameter is cast once in `parametros`; a parameter this
-- query does not need is still declared there, so one binding routine serves every query.
-- The period appears twice in the result: as a grouping key and among the filter
-- descriptions (the second pair is read as P_DATA_INICIAL_1, P_DATA_FINAL_1).
WITH
-- @include parametros.sql
-- @include moeda.sql
-- @include vendas.sql
-- Per billing row: total cost, gross and the row net.
-- The row net (u - f - s) * b, with u = VB/b, f = FRETE/b, s = S/b, is multiplied out so no
-- quotient is cut to the server's division scale: VB - FRETE - S, with the same guards.
linhas AS (
  SELECT f.*,
         round(f.custo * CASE WHEN f.unidade <> 'KG' THEN f.quantidade ELSE f.peso END, 4) AS custo_total,
         v.vb AS venda_bruta,
         v.liquida AS venda_liquida
  FROM faturamento f
  CROSS JOIN LATERAL (
    SELECT x.vb,
           CASE WHEN (CASE WHEN f.unidade <> 'KG' THEN f.quantidade ELSE f.peso END) = 0 THEN 0
                ELSE (CASE WHEN x.vb = 0 THEN 0 ELSE x.vb END)
                     - f.frete
                     - (CASE WHEN x.vb = 0 OR x.s = 0 THEN 0 ELSE x.s END) END AS liquida
    FROM (SELECT f.venda_bruta_temp + f.frete + f.stipi + f.despesas_acessorias AS vb,
                 f.comissao + f.icms + f.pis_cofins + f.stipi + f.desconto + f.despesas_acessorias AS s) x
  ) v
),
-- One row per group with its sums.
grupos AS (
  SELECT descricao_cliente, codigo_produto, descricao_produto, cifra_conversao, unidade,
         p_data_final, p_data_inicial, codigo_pais_empresa, moeda_nacional, codigo_indice, numero_tabela, d2, d3, dp,
         sum(quantidade) AS q, sum(peso) AS w, sum(venda_bruta) AS vb, sum(custo_total) AS ct,
         sum(frete) AS fr, sum(comissao) AS cm, sum(icms) AS ic, sum(stipi) AS st,
         sum(pis_cofins) AS pc, sum(desconto) AS de, sum(despesas_acessorias) AS da,
         sum(despesa_fixa) AS dfx, sum(prazo) AS pz, CAST(count(prazo) AS numeric) AS n,
         round(round(sum(venda_liquida), 3), d2) AS nl
  FROM linhas
  -- Keys in the order of the windows below, so that one sort serves the grouping and them.
  GROUP BY descricao_cliente, codigo_produto, descricao_produto, unidade, p_data_final, p_data_inicial,
           cifra_conversao, codigo_pais_empresa, moeda_nacional, codigo_indice, numero_tabela,
           d2, d3, dp
),
-- The group's basis b and unit cost.
medidas AS (
  SELECT g.*,
         CASE WHEN g.unidade <> 'KG' THEN g.q ELSE g.w END AS b,
         CASE WHEN g.ct = 0 THEN 0
              WHEN (CASE WHEN g.unidade <> 'KG' THEN g.q ELSE g.w END) = 0 THEN 0
              ELSE round(g.ct / CASE WHEN g.unidade <> 'KG' THEN g.q ELSE g.w END, 4) END AS custo
  FROM grupos g
),
janelas AS (
  SELECT m.*,
         sum(q) OVER geral AS g_q,   sum(w) OVER geral AS g_w,   sum(vb) OVER geral AS g_vb,
         sum(fr) OVER geral AS g_fr, sum(ic) OVER geral AS g_ic, sum(st) OVER geral AS g_st,
         sum(pc) OVER geral AS g_pc, sum(de) OVER geral AS g_de, sum(da) OVER geral AS g_da,
         sum(ct) OVER geral AS g_ct, sum(pz) OVER geral AS g_pz, sum(n) OVER geral AS g_n,
         sum(pz) OVER prazo AS p_pz, sum(n) OVER prazo AS p_n,
         sum(round(cm, 3)) OVER geral AS g_cm3,
         sum(round(nl, 2)) OVER geral AS g_nl2,
         sum(nl) OVER geral AS g_nl,
         sum(q) OVER cliente AS c_q,   sum(w) OVER cliente AS c_w,   sum(vb) OVER cliente AS c_vb,
         sum(fr) OVER cliente AS c_fr, sum(ic) OVER cliente AS c_ic, sum(st) OVER cliente AS c_st,
         sum(pc) OVER cliente AS c_pc, sum(de) OVER cliente AS c_de, sum(da) OVER cliente AS c_da,
         sum(ct) OVER cliente AS c_ct, sum(pz) OVER cliente AS c_pz, sum(n) OVER cliente AS c_n,
         sum(round(cm, 3)) OVER cliente AS c_cm3,
         sum(nl) OVER cliente AS c_nl,
         sum(round(nl, 2)) OVER cliente AS c_nl2
  FROM medidas m
  WINDOW geral AS (),
         cliente AS (PARTITION BY descricao_cliente),
         prazo AS (PARTITION BY descricao_cliente, codigo_produto, descricao_produto, unidade,
                                p_data_final, p_data_inicial)
),
-- Window sums of the basis by the row's own unit, and the gross as printed.
totais AS (
  SELECT j.*,
         CASE WHEN j.unidade <> 'KG' THEN j.g_q ELSE j.g_w END AS g_b,
         CASE WHEN j.unidade <> 'KG' THEN j.c_q ELSE j.c_w END AS c_b,
         round(j.g_vb, j.d2) AS venda_bruta_geral,
         round(j.c_vb, j.d2) AS venda_bruta_cliente,
         round(j.vb, j.d2)   AS venda_bruta
  FROM janelas j
),
-- @include cabecalho.sql
SELECT
  t.descricao_cliente      AS "DESCRICAO_CLIENTE",
  t.codigo_produto         AS "CODIGO_PRODUTO",
  t.descricao_produto      AS "DESCRICAO_PRODUTO",
  t.cifra_conversao        AS "CIFRA_CONVERSAO",
  t.unidade                AS "UNIDADE",
  t.p_data_final           AS "P_DATA_FINAL",
  t.p_data_inicial         AS "P_DATA_INICIAL",
  t.codigo_pais_empresa    AS "CODIGO_PAIS_EMPRESA",
  t.moeda_nacional         AS "MOEDA_NACIONAL",
  t.codigo_indice          AS "CODIGO_INDICE",
  t.numero_tabela          AS "NUMERO_TABELA",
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
  t.custo                  AS "CUSTO",
  t.ct                     AS "CUSTO_TOTAL",
  t.q                      AS "QUANTIDADE",
  t.w                      AS "PESO",
  CASE WHEN t.w = 0 THEN 0 WHEN t.q = 0 THEN 0 ELSE round(t.w / t.q, 2) END AS "PESO_MEDIO",
  round(CASE WHEN t.b = 0 THEN 0 WHEN t.vb = 0 THEN 0
             ELSE round(t.vb / t.b, t.dp) END, t.dp) AS "PRECO",
  t.venda_bruta            AS "VENDA_BRUTA",
  t.fr                     AS "FRETE",
  round(t.ic, t.d2)        AS "ICMS",
  t.st                     AS "STIPI",
  t.pc                     AS "PIS_COFINS",
  t.de                     AS "DESCONTO",
  round(t.da, t.d2)        AS "DESPESAS_ACESSORIAS",
  t.dfx                    AS "DESPESA_FIXA",
  t.g_q                    AS "QUANTIDADE_GERAL",
  t.g_w                    AS "PESO_GERAL",
  CASE WHEN t.g_q = 0 THEN 0 ELSE round(t.g_w / t.g_q, 2) END AS "PESO_MEDIO_GERAL",
  round(round(t.g_vb / t.g_b, t.dp), t.dp) AS "PRECO_GERAL",                      -- no zero guard
  t.venda_bruta_geral      AS "VENDA_BRUTA_GERAL",
  t.g_fr                   AS "FRETE_GERAL",
  t.g_ic                   AS "ICMS_GERAL",
  t.g_st                   AS "STIPI_GERAL",
  t.g_pc                   AS "PIS_COFINS_GERAL",
  t.g_de                   AS "DESCONTO_GERAL",
  t.g_ct                   AS "CUSTO_TOTAL_GERAL",
  t.g_da                   AS "DESPESAS_ACESSORIAS_GERAL",
  CASE WHEN t.cm = 0 THEN 0 ELSE round(t.cm, t.d3) END AS "COMISSAO",
  round(t.g_cm3, t.d3)     AS "COMISSAO_GERAL",
  t.nl                     AS "VENDA_LIQUIDA",
  round(t.p_pz / t.p_n)    AS "PRAZO_MEDIO",
  round(t.g_pz / t.g_n)    AS "PRAZO_MEDIO_GERAL",
  round(round(t.nl, 3), t.d2)    AS "TOTAL_VENDA_LIQUIDA",
  round(round(t.g_nl, 3), t.d2)  AS "TOTAL_VENDA_LIQUIDA_GERAL",
  t.g_ct / t.g_b           AS "CUSTO_GERAL",                                       -- no zero guard
  100 * CASE WHEN t.ct = 0 THEN 0
             ELSE (t.venda_bruta_geral - t.g_ct) / t.g_ct END AS "PORCENTAGEM_CUSTO",
  CASE WHEN t.b = 0 THEN 0 WHEN t.venda_bruta_geral = 0 THEN 0
       ELSE t.g_nl2 / t.venda_bruta_geral * 100 END AS "PERC_LIQUIDA",
  round(round(t.nl, 2) - t.ct, t.d2)       AS "APURACAO",
  round(t.g_nl2 - t.g_ct, t.d2)            AS "APURACAO_GERAL",
  (t.g_nl2 - t.g_ct) / t.venda_bruta_geral * 100 AS "PERC_MARGEM",                   -- no zero guard
  CASE WHEN t.b = 0 THEN 0 WHEN t.venda_bruta = 0 THEN 0
       ELSE round(t.nl - t.ct, 2) / t.venda_bruta * 100 END AS "PERC_LIQUIDO_ITEM",
  t.c_ct                   AS "CUSTO_TOTAL_CLIENTE",
  t.c_q                    AS "QUANTIDADE_CLIENTE",
  t.c_w                    AS "PESO_CLIENTE",
  t.c_fr                   AS "FRETE_CLIENTE",
  t.c_ic                   AS "ICMS_CLIENTE",
  t.c_st                   AS "STIPI_CLIENTE",
  t.c_pc                   AS "PIS_COFINS_CLIENTE",
  t.c_de                   AS "DESCONTO_CLIENTE",
  t.c_da                   AS "DESPESAS_ACESSORIAS_CLIENTE",
  CASE WHEN t.c_q = 0 THEN 0 ELSE round(t.c_w / t.c_q, 2) END AS "PESO_MEDIO_CLIENTE",
  round(round(t.c_vb / t.c_b, t.dp), t.dp) AS "PRECO_CLIENTE",                    -- no zero guard
  t.venda_bruta_cliente    AS "VENDA_BRUTA_CLIENTE",
  round(t.c_cm3, t.d3)     AS "COMISSAO_CLIENTE",
  round(t.c_pz / t.c_n)    AS "PRAZO_MEDIO_GERAL_CLIENTE",
  round(round(t.c_nl, 3), t.d2) AS "TOTAL_VENDA_LIQUIDA_CLIENTE",
  -- Average unit cost of the customer's rows: their total cost over their total basis.
  CASE WHEN t.c_ct = 0 THEN 0 ELSE t.c_ct / t.c_b END AS "CUSTO_CLIENTE",
  100 * CASE WHEN t.c_ct = 0 THEN 0
             ELSE (t.venda_bruta_cliente - t.c_ct) / t.c_ct END AS "PORCENTAGEM_CUSTO_CLIENTE",
  CASE WHEN t.b = 0 THEN 0 WHEN t.venda_bruta_geral = 0 THEN 0
       ELSE t.c_nl2 / t.venda_bruta_geral * 100 END AS "PERC_LIQUIDA_CLIENTE",
  round(t.c_nl2 - t.c_ct, t.d2)            AS "APURACAO_CLIENTE",
  (t.c_nl2 - t.c_ct) / t.venda_bruta_cliente * 100 AS "PERC_MARGEM_CLIENTE",         -- no zero guard
  round(t.c_nl2 - t.c_ct, t.d2) / t.venda_bruta_cliente * 100 AS "PERC_LIQUIDO_CLIENTE", -- no zero guard
  round(t.g_nl2 - t.g_ct, t.d2) / t.venda_bruta_geral * 100 AS "PERC_LIQUIDO_GERAL"  -- no zero guard
FROM totais t
CROSS JOIN cabecalho cab
ORDER BY t.descricao_cliente, t.codigo_produto, t.numero_tabela, t.descricao_produto, t.unidade, t.codigo_indice,
         t.cifra_conversao
