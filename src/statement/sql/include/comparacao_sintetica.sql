-- The comparison of the synthetic statements over the billing rows `faturamento` of both
-- periods (vendas.sql comparacao): Q_ComparacaoSintetico and, with the flag cliente,
-- Q_ComparacaoSinteticoCliente (the customer as the first key). Each query's header says
-- the rest.
-- Per period: the variant's groups and their figures, summed and rounded as
-- include/sintetico.sql does (grupos and its columns): quantity, weight, gross
-- round(vb, D2), net NL = round(round(Σ row nets, 3), D2), total cost, and the result
-- APURACAO = round(round(NL, 2) − ct, D2).
periodos AS (
  SELECT periodo,
-- @if cliente
         descricao_cliente,
-- @endif
         codigo_produto, descricao_produto, cifra_conversao, unidade, codigo_pais_empresa,
         moeda_nacional, codigo_indice, numero_tabela,
         sum(quantidade) AS q, sum(peso) AS w, round(sum(venda_bruta), d2) AS vb,
         sum(custo_total) AS ct, round(round(sum(venda_liquida), 3), d2) AS nl, d2
  FROM faturamento
  GROUP BY periodo,
-- @if cliente
           descricao_cliente,
-- @endif
           codigo_produto, descricao_produto, unidade, cifra_conversao, codigo_pais_empresa,
           moeda_nacional, codigo_indice, numero_tabela, d2, d3, dp
),
-- Both periods side by side: one row per key that has rows in either period. Grouping the
-- periods' rows by the key is their full outer join on it, with null keys (a price table
-- without the listing, a product without unit) matching as the variant's grouping matches
-- them. A side without rows reads 0 and tags the row: NOVO (no compare rows) or PERDIDO (no
-- current rows).
lado_a_lado AS (
  SELECT
-- @if cliente
         descricao_cliente,
-- @endif
         codigo_produto, descricao_produto, cifra_conversao, unidade, codigo_pais_empresa,
         moeda_nacional, codigo_indice, numero_tabela,
         CASE WHEN NOT bool_or(periodo = 'C') THEN 'NOVO'
              WHEN NOT bool_or(periodo = 'A') THEN 'PERDIDO' END AS situacao,
         coalesce(sum(q) FILTER (WHERE periodo = 'A'), 0)  AS q_a,
         coalesce(sum(q) FILTER (WHERE periodo = 'C'), 0)  AS q_c,
         coalesce(sum(w) FILTER (WHERE periodo = 'A'), 0)  AS w_a,
         coalesce(sum(w) FILTER (WHERE periodo = 'C'), 0)  AS w_c,
         coalesce(sum(vb) FILTER (WHERE periodo = 'A'), 0) AS vb_a,
         coalesce(sum(vb) FILTER (WHERE periodo = 'C'), 0) AS vb_c,
         coalesce(sum(nl) FILTER (WHERE periodo = 'A'), 0) AS nl_a,
         coalesce(sum(nl) FILTER (WHERE periodo = 'C'), 0) AS nl_c,
         coalesce(sum(ct) FILTER (WHERE periodo = 'A'), 0) AS ct_a,
         coalesce(sum(ct) FILTER (WHERE periodo = 'C'), 0) AS ct_c,
         coalesce(sum(round(round(nl, 2) - ct, d2)) FILTER (WHERE periodo = 'A'), 0) AS ap_a,
         coalesce(sum(round(round(nl, 2) - ct, d2)) FILTER (WHERE periodo = 'C'), 0) AS ap_c
  FROM periodos
  GROUP BY
-- @if cliente
           descricao_cliente,
-- @endif
           codigo_produto, descricao_produto, unidade, cifra_conversao, codigo_pais_empresa,
           moeda_nacional, codigo_indice, numero_tabela
),
-- Totals of each side: grand (G) and, with cliente, per customer (C), summed from the rows'
-- figures; a total's margin % and change come from these sums, never from the rows' ratios.
totais AS (
  SELECT l.*,
-- @if cliente
         sum(q_a) OVER cliente AS c_q_a,   sum(q_c) OVER cliente AS c_q_c,
         sum(w_a) OVER cliente AS c_w_a,   sum(w_c) OVER cliente AS c_w_c,
         sum(vb_a) OVER cliente AS c_vb_a, sum(vb_c) OVER cliente AS c_vb_c,
         sum(nl_a) OVER cliente AS c_nl_a, sum(nl_c) OVER cliente AS c_nl_c,
         sum(ct_a) OVER cliente AS c_ct_a, sum(ct_c) OVER cliente AS c_ct_c,
         sum(ap_a) OVER cliente AS c_ap_a, sum(ap_c) OVER cliente AS c_ap_c,
-- @endif
         sum(q_a) OVER geral AS g_q_a,   sum(q_c) OVER geral AS g_q_c,
         sum(w_a) OVER geral AS g_w_a,   sum(w_c) OVER geral AS g_w_c,
         sum(vb_a) OVER geral AS g_vb_a, sum(vb_c) OVER geral AS g_vb_c,
         sum(nl_a) OVER geral AS g_nl_a, sum(nl_c) OVER geral AS g_nl_c,
         sum(ct_a) OVER geral AS g_ct_a, sum(ct_c) OVER geral AS g_ct_c,
         sum(ap_a) OVER geral AS g_ap_a, sum(ap_c) OVER geral AS g_ap_c
  FROM lado_a_lado l
-- @if cliente
  WINDOW cliente AS (PARTITION BY descricao_cliente), geral AS ()
-- @else
  WINDOW geral AS ()
-- @endif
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
  t.codigo_pais_empresa    AS "CODIGO_PAIS_EMPRESA",
  t.moeda_nacional         AS "MOEDA_NACIONAL",
  t.codigo_indice          AS "CODIGO_INDICE",
  t.numero_tabela          AS "NUMERO_TABELA",
  t.situacao               AS "SITUACAO",
  cab.*,
  cmp.p_data_inicial_comparacao AS "P_DATA_INICIAL_COMPARACAO",
  cmp.p_data_final_comparacao   AS "P_DATA_FINAL_COMPARACAO",
  cmp.data_cotacao_comparacao   AS "DATA_COTACAO_COMPARACAO",
  t.q_a AS "QUANTIDADE",        t.q_c AS "QUANTIDADE_COMPARACAO",   t.q_a - t.q_c AS "QUANTIDADE_DELTA",
  t.w_a AS "PESO",              t.w_c AS "PESO_COMPARACAO",         t.w_a - t.w_c AS "PESO_DELTA",
  t.vb_a AS "VENDA_BRUTA",      t.vb_c AS "VENDA_BRUTA_COMPARACAO", t.vb_a - t.vb_c AS "VENDA_BRUTA_DELTA",
  t.nl_a AS "VENDA_LIQUIDA",    t.nl_c AS "VENDA_LIQUIDA_COMPARACAO", t.nl_a - t.nl_c AS "VENDA_LIQUIDA_DELTA",
  t.ct_a AS "CUSTO_TOTAL",      t.ct_c AS "CUSTO_TOTAL_COMPARACAO", t.ct_a - t.ct_c AS "CUSTO_TOTAL_DELTA",
  t.ap_a AS "APURACAO",         t.ap_c AS "APURACAO_COMPARACAO",    t.ap_a - t.ap_c AS "APURACAO_DELTA",
  -- Margin %: the result over the gross, null without gross; its change in percentage points.
  pm.a AS "PERC_MARGEM",        pm.c AS "PERC_MARGEM_COMPARACAO",   pm.a - pm.c AS "PERC_MARGEM_DELTA",
-- @if cliente
  t.c_q_a AS "QUANTIDADE_CLIENTE",        t.c_q_c AS "QUANTIDADE_CLIENTE_COMPARACAO",
  t.c_w_a AS "PESO_CLIENTE",              t.c_w_c AS "PESO_CLIENTE_COMPARACAO",
  t.c_vb_a AS "VENDA_BRUTA_CLIENTE",      t.c_vb_c AS "VENDA_BRUTA_CLIENTE_COMPARACAO",
  t.c_nl_a AS "VENDA_LIQUIDA_CLIENTE",    t.c_nl_c AS "VENDA_LIQUIDA_CLIENTE_COMPARACAO",
  t.c_ct_a AS "CUSTO_TOTAL_CLIENTE",      t.c_ct_c AS "CUSTO_TOTAL_CLIENTE_COMPARACAO",
  t.c_ap_a AS "APURACAO_CLIENTE",         t.c_ap_c AS "APURACAO_CLIENTE_COMPARACAO",
-- @endif
  t.g_q_a AS "QUANTIDADE_GERAL",          t.g_q_c AS "QUANTIDADE_GERAL_COMPARACAO",
  t.g_w_a AS "PESO_GERAL",                t.g_w_c AS "PESO_GERAL_COMPARACAO",
  t.g_vb_a AS "VENDA_BRUTA_GERAL",        t.g_vb_c AS "VENDA_BRUTA_GERAL_COMPARACAO",
  t.g_nl_a AS "VENDA_LIQUIDA_GERAL",      t.g_nl_c AS "VENDA_LIQUIDA_GERAL_COMPARACAO",
  t.g_ct_a AS "CUSTO_TOTAL_GERAL",        t.g_ct_c AS "CUSTO_TOTAL_GERAL_COMPARACAO",
  t.g_ap_a AS "APURACAO_GERAL",           t.g_ap_c AS "APURACAO_GERAL_COMPARACAO"
FROM totais t
CROSS JOIN LATERAL (SELECT CASE WHEN t.vb_a <> 0 THEN t.ap_a / t.vb_a * 100 END AS a,
                           CASE WHEN t.vb_c <> 0 THEN t.ap_c / t.vb_c * 100 END AS c) pm
CROSS JOIN filtros cab
CROSS JOIN comparacao cmp
ORDER BY
-- @if cliente
         t.descricao_cliente,
-- @endif
         t.codigo_produto, t.numero_tabela, t.descricao_produto, t.unidade, t.codigo_indice,
         t.cifra_conversao
