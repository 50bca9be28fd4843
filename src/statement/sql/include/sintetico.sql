-- The synthetic sales statement over the billing rows `faturamento`: groups, windows and columns,
-- shared by Q_RelatorioSintetico and, with the flag cliente, Q_RelatorioSinteticoCliente (the
-- customer as the first key, the customer sums C(x) and columns). Without it the grand net
-- sums the rows' VENDA_LIQUIDA3; with it, the groups' NL. Each query's header says the rest.
--
-- With cliente the result has a row per customer and product (tens of thousands in a year),
-- and every figure that depends only on the customer's or the grand sums is worked out once
-- per customer, unit basis and currency index (`derivados`), not once per row: those
-- divisions cost more than the rest of the rows' columns together. The sums are the same
-- exact sums the windows gave (the customer's over its groups, the grand one over the
-- customers'), so every value is as a row-by-row computation gives it, and a division that
-- fails on some row fails here too.
-- One row per group with its sums.
grupos AS (
  SELECT
-- @if cliente
         descricao_cliente,
-- @endif
         codigo_produto, descricao_produto, cifra_conversao, unidade, p_data_final, p_data_inicial,
         codigo_pais_empresa, moeda_nacional, codigo_indice, numero_tabela, d2, d3, dp,
         sum(quantidade) AS q, sum(peso) AS w, sum(venda_bruta) AS vb, sum(custo_total) AS ct,
         sum(frete) AS fr, sum(comissao) AS cm, sum(icms) AS ic, sum(stipi) AS st,
         sum(pis_cofins) AS pc, sum(desconto) AS de, sum(despesas_acessorias) AS da,
         sum(despesa_fixa) AS dfx, sum(prazo) AS pz, CAST(count(prazo) AS numeric) AS n,
-- @if cliente
-- @else
         sum(venda_liquida3) AS vl3,
-- @endif
         round(round(sum(venda_liquida), 3), d2) AS nl
  FROM faturamento
  -- Keys in the order of the windows below, so that one sort serves the grouping and them.
  GROUP BY
-- @if cliente
           descricao_cliente,
-- @endif
           codigo_produto, descricao_produto, unidade, p_data_final, p_data_inicial,
           cifra_conversao, codigo_pais_empresa, moeda_nacional, codigo_indice, numero_tabela,
           d2, d3, dp
),
-- @include medidas.sql
-- @if cliente
-- The groups in their grouping order, with the term sums of their product (the window needs
-- no sort of its own), the unit basis and the gross as printed.
janelas AS (
  SELECT m.*,
         coalesce(m.unidade <> 'KG', false) AS por_quantidade,
         round(m.vb, m.d2) AS venda_bruta,
         sum(pz) OVER prazo AS p_pz, sum(n) OVER prazo AS p_n
  FROM medidas m
  WINDOW prazo AS (PARTITION BY descricao_cliente, codigo_produto, descricao_produto, unidade,
                                p_data_final, p_data_inicial)
),
-- C(x): a customer's sums over its groups.
clientes AS (
  SELECT descricao_cliente AS cliente,
         sum(q) AS c_q,   sum(w) AS c_w,   sum(vb) AS c_vb,
         sum(fr) AS c_fr, sum(ic) AS c_ic, sum(st) AS c_st,
         sum(pc) AS c_pc, sum(de) AS c_de, sum(da) AS c_da,
         sum(ct) AS c_ct, sum(pz) AS c_pz, sum(n) AS c_n,
         sum(round(cm, 3)) AS c_cm3, sum(nl) AS c_nl, sum(round(nl, 2)) AS c_nl2
  FROM janelas
  GROUP BY descricao_cliente
),
-- G(x): the grand sums, over the customers' sums.
geral AS (
  SELECT sum(c_q) AS g_q,   sum(c_w) AS g_w,   sum(c_vb) AS g_vb,
         sum(c_fr) AS g_fr, sum(c_ic) AS g_ic, sum(c_st) AS g_st,
         sum(c_pc) AS g_pc, sum(c_de) AS g_de, sum(c_da) AS g_da,
         sum(c_ct) AS g_ct, sum(c_pz) AS g_pz, sum(c_n) AS g_n,
         sum(c_cm3) AS g_cm3, sum(c_nl) AS g_nl, sum(c_nl2) AS g_nl2
  FROM clientes
),
-- Each customer, unit basis and currency index (D2, D3 and DP follow the index) present in the
-- result, with its sums and bases.
bases AS (
  SELECT k.*, c.*, g.*,
         CASE WHEN k.por_quantidade THEN g.g_q ELSE g.g_w END AS g_b,
         CASE WHEN k.por_quantidade THEN c.c_q ELSE c.c_w END AS c_b,
         round(c.c_vb, k.d2) AS venda_bruta_cliente,
         round(g.g_vb, k.d2) AS venda_bruta_geral
  FROM (SELECT DISTINCT descricao_cliente, por_quantidade, codigo_indice, d2, d3, dp FROM janelas) k
  JOIN clientes c ON c.cliente = k.descricao_cliente
  CROSS JOIN geral g
),
-- The customer's and grand figures, once per row of `bases`. Where a column guards with the
-- row's own figures, the row keeps the guard and reads the rest from here (see the SELECT).
-- Materialized: the small side of the join to the rows.
derivados AS MATERIALIZED (
  SELECT b.*,
         CASE WHEN b.g_q = 0 THEN 0 ELSE round(b.g_w / b.g_q, 2) END AS peso_medio_geral,
         round(round(b.g_vb / b.g_b, b.dp), b.dp) AS preco_geral,                  -- no zero guard
         round(b.g_cm3, b.d3)           AS comissao_geral,
         round(b.g_pz / b.g_n)          AS prazo_medio_geral,
         round(round(b.g_nl, 3), b.d2)  AS total_venda_liquida_geral,
         b.g_ct / b.g_b                 AS custo_geral,                              -- no zero guard
         CASE WHEN b.g_ct <> 0 THEN (b.venda_bruta_geral - b.g_ct) / b.g_ct END AS porcentagem_custo,
         CASE WHEN b.venda_bruta_geral = 0 THEN 0
              ELSE b.g_nl2 / b.venda_bruta_geral * 100 END AS perc_liquida,
         round(b.g_nl2 - b.g_ct, b.d2)  AS apuracao_geral,
         (b.g_nl2 - b.g_ct) / b.venda_bruta_geral * 100 AS perc_margem,              -- no zero guard
         CASE WHEN b.c_q = 0 THEN 0 ELSE round(b.c_w / b.c_q, 2) END AS peso_medio_cliente,
         round(round(b.c_vb / b.c_b, b.dp), b.dp) AS preco_cliente,                -- no zero guard
         round(b.c_cm3, b.d3)           AS comissao_cliente,
         round(b.c_pz / b.c_n)          AS prazo_medio_geral_cliente,
         round(round(b.c_nl, 3), b.d2)  AS total_venda_liquida_cliente,
         -- Average unit cost of the customer's rows: their total cost over their total basis.
         CASE WHEN b.c_ct = 0 THEN 0 ELSE b.c_ct / b.c_b END AS custo_cliente,
         100 * CASE WHEN b.c_ct = 0 THEN 0
                    ELSE (b.venda_bruta_cliente - b.c_ct) / b.c_ct END AS porcentagem_custo_cliente,
         CASE WHEN b.venda_bruta_geral = 0 THEN 0
              ELSE b.c_nl2 / b.venda_bruta_geral * 100 END AS perc_liquida_cliente,
         round(b.c_nl2 - b.c_ct, b.d2)  AS apuracao_cliente,
         (b.c_nl2 - b.c_ct) / b.venda_bruta_cliente * 100 AS perc_margem_cliente,     -- no zero guard
         round(b.c_nl2 - b.c_ct, b.d2) / b.venda_bruta_cliente * 100 AS perc_liquido_cliente, -- no zero guard
         round(b.g_nl2 - b.g_ct, b.d2) / b.venda_bruta_geral * 100 AS perc_liquido_geral       -- no zero guard
  FROM bases b
),
-- @else
janelas AS (
  SELECT m.*,
         sum(q) OVER geral AS g_q,   sum(w) OVER geral AS g_w,   sum(vb) OVER geral AS g_vb,
         sum(fr) OVER geral AS g_fr, sum(ic) OVER geral AS g_ic, sum(st) OVER geral AS g_st,
         sum(pc) OVER geral AS g_pc, sum(de) OVER geral AS g_de, sum(da) OVER geral AS g_da,
         sum(ct) OVER geral AS g_ct, sum(pz) OVER geral AS g_pz, sum(n) OVER geral AS g_n,
         sum(pz) OVER prazo AS p_pz, sum(n) OVER prazo AS p_n,
         sum(round(cm, 3)) OVER geral AS g_cm3,
         sum(round(nl, 2)) OVER geral AS g_nl2,
         sum(vl3) OVER geral AS g_vl3
  FROM medidas m
  WINDOW geral AS (),
         prazo AS (PARTITION BY codigo_produto, descricao_produto, unidade, p_data_final, p_data_inicial)
),
-- Window sums of the basis by the row's own unit, and the gross as printed.
totais AS (
  SELECT j.*,
         CASE WHEN j.unidade <> 'KG' THEN j.g_q ELSE j.g_w END AS g_b,
         round(j.g_vb, j.d2) AS venda_bruta_geral,
         round(j.vb, j.d2)   AS venda_bruta
  FROM janelas j
),
-- @endif
-- @include cabecalho.sql colunas
SELECT
-- @if cliente
  t.descricao_cliente      AS "DESCRICAO_CLIENTE",
-- @endif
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
  cab.*,
  t.custo                  AS "CUSTO",
  t.ct                     AS "CUSTO_TOTAL",
  t.q                      AS "QUANTIDADE",
  t.w                      AS "PESO",
  t.peso_medio             AS "PESO_MEDIO",
-- @include preco.sql
  t.venda_bruta            AS "VENDA_BRUTA",
  t.fr                     AS "FRETE",
  round(t.ic, t.d2)        AS "ICMS",
  t.st                     AS "STIPI",
  t.pc                     AS "PIS_COFINS",
  t.de                     AS "DESCONTO",
  round(t.da, t.d2)        AS "DESPESAS_ACESSORIAS",
  t.dfx                    AS "DESPESA_FIXA",
-- @if cliente
  d.g_q                    AS "QUANTIDADE_GERAL",
  d.g_w                    AS "PESO_GERAL",
  d.peso_medio_geral       AS "PESO_MEDIO_GERAL",
  d.preco_geral            AS "PRECO_GERAL",
  d.venda_bruta_geral      AS "VENDA_BRUTA_GERAL",
  d.g_fr                   AS "FRETE_GERAL",
  d.g_ic                   AS "ICMS_GERAL",
  d.g_st                   AS "STIPI_GERAL",
  d.g_pc                   AS "PIS_COFINS_GERAL",
  d.g_de                   AS "DESCONTO_GERAL",
  d.g_ct                   AS "CUSTO_TOTAL_GERAL",
  d.g_da                   AS "DESPESAS_ACESSORIAS_GERAL",
  CASE WHEN t.cm = 0 THEN 0 ELSE round(t.cm, t.d3) END AS "COMISSAO",
  d.comissao_geral         AS "COMISSAO_GERAL",
  t.nl                     AS "VENDA_LIQUIDA",
  round(t.p_pz / t.p_n)    AS "PRAZO_MEDIO",
  d.prazo_medio_geral      AS "PRAZO_MEDIO_GERAL",
  round(round(t.nl, 3), t.d2)    AS "TOTAL_VENDA_LIQUIDA",
  d.total_venda_liquida_geral    AS "TOTAL_VENDA_LIQUIDA_GERAL",
  d.custo_geral            AS "CUSTO_GERAL",
  -- The grand quotient is worked out once where it exists; with a grand cost of 0 the row
  -- divides as before, and fails as before.
  100 * CASE WHEN t.ct = 0 THEN 0
             WHEN d.g_ct = 0 THEN (d.venda_bruta_geral - d.g_ct) / d.g_ct
             ELSE d.porcentagem_custo END AS "PORCENTAGEM_CUSTO",
  CASE WHEN t.b = 0 THEN 0 ELSE d.perc_liquida END AS "PERC_LIQUIDA",
  round(round(t.nl, 2) - t.ct, t.d2)       AS "APURACAO",
  d.apuracao_geral         AS "APURACAO_GERAL",
  d.perc_margem            AS "PERC_MARGEM",
  CASE WHEN t.b = 0 THEN 0 WHEN t.venda_bruta = 0 THEN 0
       ELSE round(t.nl - t.ct, 2) / t.venda_bruta * 100 END AS "PERC_LIQUIDO_ITEM",
  d.c_ct                   AS "CUSTO_TOTAL_CLIENTE",
  d.c_q                    AS "QUANTIDADE_CLIENTE",
  d.c_w                    AS "PESO_CLIENTE",
  d.c_fr                   AS "FRETE_CLIENTE",
  d.c_ic                   AS "ICMS_CLIENTE",
  d.c_st                   AS "STIPI_CLIENTE",
  d.c_pc                   AS "PIS_COFINS_CLIENTE",
  d.c_de                   AS "DESCONTO_CLIENTE",
  d.c_da                   AS "DESPESAS_ACESSORIAS_CLIENTE",
  d.peso_medio_cliente     AS "PESO_MEDIO_CLIENTE",
  d.preco_cliente          AS "PRECO_CLIENTE",
  d.venda_bruta_cliente    AS "VENDA_BRUTA_CLIENTE",
  d.comissao_cliente       AS "COMISSAO_CLIENTE",
  d.prazo_medio_geral_cliente   AS "PRAZO_MEDIO_GERAL_CLIENTE",
  d.total_venda_liquida_cliente AS "TOTAL_VENDA_LIQUIDA_CLIENTE",
  d.custo_cliente          AS "CUSTO_CLIENTE",
  d.porcentagem_custo_cliente   AS "PORCENTAGEM_CUSTO_CLIENTE",
  CASE WHEN t.b = 0 THEN 0 ELSE d.perc_liquida_cliente END AS "PERC_LIQUIDA_CLIENTE",
  d.apuracao_cliente       AS "APURACAO_CLIENTE",
  d.perc_margem_cliente    AS "PERC_MARGEM_CLIENTE",
  d.perc_liquido_cliente   AS "PERC_LIQUIDO_CLIENTE",
  d.perc_liquido_geral     AS "PERC_LIQUIDO_GERAL"
-- The groups are sorted in the result's order before the join, and only the customer is a
-- merge key (the basis and index compare with IS NOT DISTINCT FROM, the same here: neither is
-- null): the join then keeps that order and no sort of the wide result rows follows it.
FROM (SELECT * FROM janelas
      ORDER BY descricao_cliente, codigo_produto, numero_tabela, descricao_produto, unidade,
               codigo_indice, cifra_conversao
      OFFSET NULL) t
JOIN derivados d ON d.descricao_cliente = t.descricao_cliente
                AND d.por_quantidade IS NOT DISTINCT FROM t.por_quantidade
                AND d.codigo_indice IS NOT DISTINCT FROM t.codigo_indice
-- @else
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
  t.g_da                   AS "DESP_ACESSORIAS_GERAL",
  CASE WHEN t.cm = 0 THEN 0 ELSE round(t.cm, t.d3) END AS "COMISSAO",
  round(t.g_cm3, t.d3)     AS "COMISSAO_GERAL",
  t.nl                     AS "VENDA_LIQUIDA",
  t.vl3                    AS "VENDA_LIQUIDA3",
  round(t.p_pz / t.p_n)    AS "PRAZO_MEDIO",
  round(t.g_pz / t.g_n)    AS "PRAZO_MEDIO_GERAL",
  round(round(t.nl, 3), t.d2)    AS "TOTAL_VENDA_LIQUIDA",
  round(round(t.g_vl3, 3), t.d2) AS "TOTAL_VENDA_LIQUIDA_GERAL",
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
  round(t.g_nl2 - t.g_ct, t.d2) / t.venda_bruta_geral * 100 AS "PERC_APURACAO_GERAL" -- no zero guard
FROM totais t
-- @endif
CROSS JOIN filtros cab
ORDER BY
-- @if cliente
         t.descricao_cliente,
-- @endif
         t.codigo_produto, t.numero_tabela, t.descricao_produto, t.unidade, t.codigo_indice,
         t.cifra_conversao
