-- The synthetic sales statement over the billing rows `faturamento`: groups, windows and columns,
-- shared by Q_RelatorioSintetico and, with the flag cliente, Q_RelatorioSinteticoCliente (the
-- customer as the first key, the customer windows C(x) and columns). Without it the grand net
-- sums the rows' VENDA_LIQUIDA3; with it, the groups' NL. Each query's header says the rest.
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
janelas AS (
  SELECT m.*,
         sum(q) OVER geral AS g_q,   sum(w) OVER geral AS g_w,   sum(vb) OVER geral AS g_vb,
         sum(fr) OVER geral AS g_fr, sum(ic) OVER geral AS g_ic, sum(st) OVER geral AS g_st,
         sum(pc) OVER geral AS g_pc, sum(de) OVER geral AS g_de, sum(da) OVER geral AS g_da,
         sum(ct) OVER geral AS g_ct, sum(pz) OVER geral AS g_pz, sum(n) OVER geral AS g_n,
         sum(pz) OVER prazo AS p_pz, sum(n) OVER prazo AS p_n,
         sum(round(cm, 3)) OVER geral AS g_cm3,
         sum(round(nl, 2)) OVER geral AS g_nl2,
-- @if cliente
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
-- @else
         sum(vl3) OVER geral AS g_vl3
  FROM medidas m
  WINDOW geral AS (),
         prazo AS (PARTITION BY codigo_produto, descricao_produto, unidade, p_data_final, p_data_inicial)
-- @endif
),
-- Window sums of the basis by the row's own unit, and the gross as printed.
totais AS (
  SELECT j.*,
         CASE WHEN j.unidade <> 'KG' THEN j.g_q ELSE j.g_w END AS g_b,
-- @if cliente
         CASE WHEN j.unidade <> 'KG' THEN j.c_q ELSE j.c_w END AS c_b,
         round(j.c_vb, j.d2) AS venda_bruta_cliente,
-- @endif
         round(j.g_vb, j.d2) AS venda_bruta_geral,
         round(j.vb, j.d2)   AS venda_bruta
  FROM janelas j
),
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
-- @if cliente
  t.g_da                   AS "DESPESAS_ACESSORIAS_GERAL",
-- @else
  t.g_da                   AS "DESP_ACESSORIAS_GERAL",
-- @endif
  CASE WHEN t.cm = 0 THEN 0 ELSE round(t.cm, t.d3) END AS "COMISSAO",
  round(t.g_cm3, t.d3)     AS "COMISSAO_GERAL",
  t.nl                     AS "VENDA_LIQUIDA",
-- @if cliente
-- @else
  t.vl3                    AS "VENDA_LIQUIDA3",
-- @endif
  round(t.p_pz / t.p_n)    AS "PRAZO_MEDIO",
  round(t.g_pz / t.g_n)    AS "PRAZO_MEDIO_GERAL",
  round(round(t.nl, 3), t.d2)    AS "TOTAL_VENDA_LIQUIDA",
-- @if cliente
  round(round(t.g_nl, 3), t.d2)  AS "TOTAL_VENDA_LIQUIDA_GERAL",
-- @else
  round(round(t.g_vl3, 3), t.d2) AS "TOTAL_VENDA_LIQUIDA_GERAL",
-- @endif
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
-- @if cliente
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
-- @else
  round(t.g_nl2 - t.g_ct, t.d2) / t.venda_bruta_geral * 100 AS "PERC_APURACAO_GERAL" -- no zero guard
-- @endif
FROM totais t
CROSS JOIN filtros cab
ORDER BY
-- @if cliente
         t.descricao_cliente,
-- @endif
         t.codigo_produto, t.numero_tabela, t.descricao_produto, t.unidade, t.codigo_indice,
         t.cifra_conversao
