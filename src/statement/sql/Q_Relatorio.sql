-- Q_Relatorio: the analytic sales statement.
--
-- Groups the sales billing rows per company, billing day, agent, product, currency symbol,
-- unit, customer, invoice (number and series), decimal-places setting, currency index and
-- price table (null unless the price-table listing is on).
--
-- Windows over the grouped rows (sums of group sums, never of billing rows):
--   agente  A(x)  same agent within the same billing day
--   dia     Dd(x) same billing day
--   geral   G(x)  the whole result
--   prazo         the grouping keys without invoice, currency and price table (PRAZO_MEDIO)
--
-- Rounding. Per billing row: the discount to D2, CUSTO_TOTAL to 4. The row net is summed
-- unrounded within a group and then rounded to 3 and to D2 (NL, VENDA_LIQUIDA). Window
-- columns round where their formula says so, after summing. D2/D3/DP are the decimals of
-- the group's currency setting (Paraguay national currency: 0).
--
-- Columns marked "no zero guard" divide by a sum that can be 0: the server then raises
-- division by zero and the statement does not open.
--
-- Parameters: every statement parameter is cast once in `parametros`; a parameter this
-- query does not need is still declared there, so one binding routine serves every query.
WITH
-- @include parametros.sql
-- @include moeda.sql
-- @include vendas.sql cliente_tolerante nota_fiscal
-- Per billing row: total cost, gross, basis and the row net.
-- The row net (u - f - s) * b, with u = VB/b, f = FRETE/b, s = S/b, is multiplied out so no
-- quotient is cut to the server's division scale: VB - FRETE - S, with the same guards.
linhas AS (
  SELECT f.*,
         round(f.custo * CASE WHEN f.unidade <> 'KG' THEN f.quantidade ELSE f.peso END, 4) AS custo_total,
         f.venda_bruta_temp + f.frete + f.stipi + f.despesas_acessorias AS venda_bruta,
         CASE WHEN (CASE WHEN f.unidade <> 'KG' THEN f.quantidade ELSE f.peso END) = 0 THEN 0
              ELSE (CASE WHEN v.vb = 0 THEN 0 ELSE v.vb END)
                   - f.frete
                   - (CASE WHEN v.vb = 0 OR v.s = 0 THEN 0 ELSE v.s END) END AS venda_liquida
  FROM faturamento f
  CROSS JOIN LATERAL (
    SELECT f.venda_bruta_temp + f.frete + f.stipi + f.despesas_acessorias AS vb,
           f.comissao + f.icms + f.pis_cofins + f.stipi + f.desconto + f.despesas_acessorias AS s
  ) v
),
-- One row per group with its sums.
grupos AS (
  SELECT empresa, data_faturamento, codigo_representante, nome_representante, codigo_produto,
         descricao_produto, cifra_conversao, unidade, p_data_final, p_data_inicial,
         descricao_cliente, numero_nota_fiscal, serie_nota_fiscal, codigo_pais_empresa,
         moeda_nacional, codigo_indice, numero_tabela, d2, d3, dp,
         sum(quantidade) AS q, sum(peso) AS w, sum(venda_bruta) AS vb, sum(custo_total) AS ct,
         sum(frete) AS fr, sum(comissao) AS cm, sum(icms) AS ic, sum(stipi) AS st,
         sum(pis_cofins) AS pc, sum(desconto) AS de, sum(despesas_acessorias) AS da,
         sum(despesa_fixa) AS dfx, sum(prazo) AS pz, CAST(count(prazo) AS numeric) AS n,
         round(round(sum(venda_liquida), 3), d2) AS nl
  FROM linhas
  -- Keys in the order of the windows below (day, agent, then the term's keys), so that one
  -- sort serves the grouping and every window.
  GROUP BY data_faturamento, codigo_representante, empresa, nome_representante, codigo_produto,
           descricao_produto, unidade, p_data_final, p_data_inicial, descricao_cliente,
           cifra_conversao, numero_nota_fiscal, serie_nota_fiscal, codigo_pais_empresa,
           moeda_nacional, codigo_indice, numero_tabela, d2, d3, dp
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
         sum(q) OVER agente AS a_q,   sum(q) OVER dia AS d_q,   sum(q) OVER geral AS g_q,
         sum(w) OVER agente AS a_w,   sum(w) OVER dia AS d_w,   sum(w) OVER geral AS g_w,
         sum(vb) OVER agente AS a_vb, sum(vb) OVER dia AS d_vb, sum(vb) OVER geral AS g_vb,
         sum(fr) OVER agente AS a_fr, sum(fr) OVER dia AS d_fr, sum(fr) OVER geral AS g_fr,
         sum(ic) OVER agente AS a_ic, sum(ic) OVER dia AS d_ic, sum(ic) OVER geral AS g_ic,
         sum(st) OVER agente AS a_st, sum(st) OVER dia AS d_st, sum(st) OVER geral AS g_st,
         sum(pc) OVER agente AS a_pc, sum(pc) OVER dia AS d_pc, sum(pc) OVER geral AS g_pc,
         sum(de) OVER agente AS a_de, sum(de) OVER dia AS d_de, sum(de) OVER geral AS g_de,
         sum(da) OVER agente AS a_da, sum(da) OVER dia AS d_da, sum(da) OVER geral AS g_da,
         sum(ct) OVER agente AS a_ct, sum(ct) OVER dia AS d_ct, sum(ct) OVER geral AS g_ct,
         sum(pz) OVER agente AS a_pz, sum(pz) OVER dia AS d_pz, sum(pz) OVER geral AS g_pz,
         sum(n) OVER agente AS a_n,   sum(n) OVER dia AS d_n,   sum(n) OVER geral AS g_n,
         sum(pz) OVER prazo AS p_pz,  sum(n) OVER prazo AS p_n,
         sum(round(cm, 2)) OVER agente AS a_cm2,
         sum(round(cm, 3)) OVER dia AS d_cm3,
         sum(round(cm, 3)) OVER geral AS g_cm3,
         sum(nl) OVER agente AS a_nl, sum(nl) OVER dia AS d_nl, sum(nl) OVER geral AS g_nl,
         sum(round(nl, 2)) OVER dia AS d_nl2,
         sum(round(nl, 2)) OVER geral AS g_nl2,
         sum(round(nl, 2) - ct) OVER agente AS a_ap,
         sum(custo) OVER agente AS a_custo, sum(custo) OVER dia AS d_custo
  FROM medidas m
  WINDOW agente AS (PARTITION BY data_faturamento, codigo_representante),
         dia AS (PARTITION BY data_faturamento),
         geral AS (),
         prazo AS (PARTITION BY data_faturamento, codigo_representante, empresa, nome_representante,
                                codigo_produto, descricao_produto, unidade, p_data_final,
                                p_data_inicial, descricao_cliente)
),
-- Window sums of the basis by the row's own unit, and the gross totals as printed.
totais AS (
  SELECT j.*,
         CASE WHEN j.unidade <> 'KG' THEN j.a_q ELSE j.a_w END AS a_b,
         CASE WHEN j.unidade <> 'KG' THEN j.d_q ELSE j.d_w END AS d_b,
         CASE WHEN j.unidade <> 'KG' THEN j.g_q ELSE j.g_w END AS g_b,
         round(j.a_vb, j.d2) AS venda_bruta_geral_agente,
         round(j.d_vb, j.d2) AS venda_bruta_geral_data,
         round(j.g_vb, j.d2) AS venda_bruta_geral,
         round(j.vb, j.d2)   AS venda_bruta
  FROM janelas j
),
-- @include cabecalho.sql
SELECT
  t.empresa                AS "EMPRESA",
  t.data_faturamento       AS "DATA_FATURAMENTO",
  t.codigo_representante   AS "CODIGO_REPRESENTANTE",
  t.nome_representante     AS "NOME_REPRESENTANTE",
  t.codigo_produto         AS "CODIGO_PRODUTO",
  t.descricao_produto      AS "DESCRICAO_PRODUTO",
  t.cifra_conversao        AS "CIFRA_CONVERSAO",
  t.unidade                AS "UNIDADE",
  t.p_data_final           AS "P_DATA_FINAL",
  t.p_data_inicial         AS "P_DATA_INICIAL",
  t.descricao_cliente      AS "DESCRICAO_CLIENTE",
  t.numero_nota_fiscal     AS "NUMERO_NOTA_FISCAL",
  t.serie_nota_fiscal      AS "SERIE_NOTA_FISCAL",
  t.codigo_pais_empresa    AS "CODIGO_PAIS_EMPRESA",
  t.moeda_nacional         AS "MOEDA_NACIONAL",
  t.codigo_indice          AS "CODIGO_INDICE",
  t.numero_tabela          AS "NUMERO_TABELA",
  cab.usuario              AS "USUARIO",
  cab.p_codigo_representante AS "P_CODIGO_REPRESENTANTE",
  CASE WHEN cab.codigo_cliente = 0 THEN '<Todos>' ELSE t.descricao_cliente END AS "P_CODIGO_CLIENTE",
  cab.p_sequencial_pedido  AS "P_SEQUENCIAL_PEDIDO",
  cab.p_codigo_produto     AS "P_CODIGO_PRODUTO",
  cab.p_codigo_almoxarifado AS "P_CODIGO_ALMOXARIFADO",
  cab.p_regiao_venda       AS "P_REGIAO_VENDA",
  cab.p_tipo_cliente       AS "P_TIPO_CLIENTE",
  cab.p_categoria_pedido   AS "P_CATEGORIA_PEDIDO",
  t.custo                  AS "CUSTO",
  t.ct                     AS "CUSTO_TOTAL",
  t.q                      AS "QUANTIDADE",
  t.a_q                    AS "QUANTIDADE_GERAL_AGENTE",
  t.d_q                    AS "QUANTIDADE_GERAL_DATA",
  t.g_q                    AS "QUANTIDADE_GERAL",
  t.w                      AS "PESO",
  t.a_w                    AS "PESO_GERAL_AGENTE",
  t.d_w                    AS "PESO_GERAL_DATA",
  t.g_w                    AS "PESO_GERAL",
  CASE WHEN t.w = 0 THEN 0 WHEN t.q = 0 THEN 0 ELSE round(t.w / t.q, 2) END AS "PESO_MEDIO",
  CASE WHEN t.w = 0 OR t.q = 0 OR t.g_w = 0 OR t.g_q = 0 THEN 0
       ELSE round(t.a_w / t.a_q, 2) END AS "PESO_MEDIO_GERAL_AGENTE",
  CASE WHEN t.d_q = 0 OR t.g_w = 0 OR t.g_q = 0 THEN 0
       ELSE round(t.d_w / t.d_q, 2) END AS "PESO_MEDIO_GERAL_DATA",
  CASE WHEN t.g_q = 0 THEN 0 ELSE round(t.g_w / t.g_q, 2) END AS "PESO_MEDIO_GERAL",
  round(CASE WHEN t.b = 0 THEN 0 WHEN t.vb = 0 THEN 0
             ELSE round(t.vb / t.b, t.dp) END, t.dp) AS "PRECO",
  round(CASE WHEN t.g_vb = 0 THEN 0 WHEN t.g_b = 0 THEN 0 WHEN t.a_b = 0 THEN 0
             ELSE round(t.a_vb / t.a_b, t.dp) END, t.dp) AS "PRECO_GERAL_AGENTE",
  round(CASE WHEN t.d_vb = 0 THEN 0 WHEN t.d_b = 0 THEN 0
             ELSE round(t.d_vb / t.d_b, t.dp) END, t.dp) AS "PRECO_GERAL_DATA",
  round(round(t.g_vb / t.g_b, t.dp), t.dp) AS "PRECO_GERAL",                      -- no zero guard
  t.venda_bruta              AS "VENDA_BRUTA",
  t.venda_bruta_geral_agente AS "VENDA_BRUTA_GERAL_AGENTE",
  t.venda_bruta_geral_data   AS "VENDA_BRUTA_GERAL_DATA",
  t.venda_bruta_geral        AS "VENDA_BRUTA_GERAL",
  t.dfx                    AS "DESPESA_FIXA",
  t.fr                     AS "FRETE",
  t.a_fr                   AS "FRETE_GERAL_AGENTE",
  t.d_fr                   AS "FRETE_GERAL_DATA",
  t.g_fr                   AS "FRETE_GERAL",
  CASE WHEN t.cm = 0 THEN 0 ELSE round(round(t.cm, 3), t.d3) END AS "COMISSAO",
  CASE WHEN t.cm = 0 THEN 0 ELSE round(round(t.a_cm2, 2), t.d3) END AS "COMISSAO_GERAL_AGENTE",
  CASE WHEN t.cm = 0 THEN 0 ELSE round(round(t.d_cm3, 3), t.d3) END AS "COMISSAO_GERAL_DATA",
  round(round(t.g_cm3, 3), t.d3) AS "COMISSAO_GERAL",
  round(t.ic, t.d2)        AS "ICMS",
  t.a_ic                   AS "ICMS_GERAL_AGENTE",
  t.d_ic                   AS "ICMS_GERAL_DATA",
  t.g_ic                   AS "ICMS_GERAL",
  t.st                     AS "STIPI",
  t.a_st                   AS "STIPI_GERAL_AGENTE",
  t.d_st                   AS "STIPI_GERAL_DATA",
  t.g_st                   AS "STIPI_GERAL",
  t.pc                     AS "PIS_COFINS",
  t.a_pc                   AS "PIS_COFINS_GERAL_AGENTE",
  t.d_pc                   AS "PIS_COFINS_GERAL_DATA",
  t.g_pc                   AS "PIS_COFINS_GERAL",
  t.de                     AS "DESCONTO",
  t.a_de                   AS "DESCONTO_GERAL_AGENTE",
  t.d_de                   AS "DESCONTO_GERAL_DATA",
  t.g_de                   AS "DESCONTO_GERAL",
  round(t.da, t.d2)        AS "DESPESAS_ACESSORIAS",
  t.a_da                   AS "DESP_ACESSORIAS_GERAL_AGENTE",
  t.d_da                   AS "DESP_ACESSORIAS_GERAL_DATA",
  t.g_da                   AS "DESPESAS_ACESSORIAS_GERAL",
  t.nl                     AS "VENDA_LIQUIDA",
  round(t.p_pz / t.p_n)    AS "PRAZO_MEDIO",
  round(t.a_pz / t.a_n)    AS "PRAZO_MEDIO_GERAL_AGENTE",
  round(t.d_pz / t.d_n)    AS "PRAZO_MEDIO_GERAL_DATA",
  round(t.g_pz / t.g_n)    AS "PRAZO_MEDIO_GERAL",
  round(t.a_nl, t.d2)      AS "VENDA_LIQUIDA_AGENTE",
  round(round(t.nl, 3), t.d2)   AS "TOTAL_VENDA_LIQUIDA",
  round(round(t.d_nl, 3), t.d2) AS "TOTAL_VENDA_LIQUIDA_DATA",
  round(round(t.g_nl, 3), t.d2) AS "TOTAL_VENDA_LIQUIDA_GERAL",
  CASE WHEN t.venda_bruta_geral_agente = 0 THEN 0
       ELSE round(t.a_nl, 2) / t.venda_bruta_geral_agente * 100 END AS "PERC_TOTAL_VENDA_LIQ_AGENTE",
  -- Average unit cost of the agent's (day's) rows: their total cost over their total basis.
  CASE WHEN t.a_ct = 0 THEN 0 ELSE t.a_ct / t.a_b END AS "CUSTO_GERAL_AGENTE",
  CASE WHEN t.d_ct = 0 THEN 0 ELSE t.d_ct / t.d_b END AS "CUSTO_GERAL_DATA",
  t.g_ct / t.g_b           AS "CUSTO_GERAL",                                       -- no zero guard
  t.a_ct                   AS "CUSTO_TOTAL_GERAL_AGENTE",
  t.d_ct                   AS "CUSTO_TOTAL_GERAL_DATA",
  t.g_ct                   AS "CUSTO_TOTAL_GERAL",
  100 * CASE WHEN t.ct = 0 THEN 0
             ELSE (t.venda_bruta_geral_agente - t.a_ct) / CASE WHEN t.a_ct = 0 THEN 1 ELSE t.a_ct END
        END AS "PORCENTAGEM_CUSTO_AGENTE",
  100 * CASE WHEN t.ct = 0 THEN 0
             ELSE (t.venda_bruta_geral - t.g_ct) / t.g_ct END AS "PORCENTAGEM_CUSTO",
  CASE WHEN t.b = 0 THEN 0 WHEN t.venda_bruta_geral = 0 THEN 0
       ELSE t.g_nl2 / t.venda_bruta_geral * 100 END AS "PERC_LIQUIDA",
  round(round(t.nl, 2) - t.ct, t.d2)       AS "APURACAO",
  round(t.a_ap, t.d2)                      AS "APURACAO_GERAL_AGENTE",
  round(t.d_nl2 - t.d_ct, t.d2)            AS "APURACAO_GERAL_DATA",
  round(t.g_nl2 - t.g_ct, t.d2)            AS "APURACAO_GERAL",
  CASE WHEN t.ct = 0 THEN 0 WHEN t.b = 0 THEN 0 WHEN t.venda_bruta_geral_agente = 0 THEN 0
       ELSE t.a_ap / t.venda_bruta_geral_agente * 100 END AS "PERCENTUAL",
  (t.g_nl2 - t.g_ct) / t.venda_bruta_geral * 100 AS "PERC_MARGEM",                   -- no zero guard
  round(round(t.nl, 2) - t.ct - t.dfx, t.d2) / t.venda_bruta * 100 AS "PERC_LIQUIDO_ITEM",     -- no zero guard
  round(t.a_ap, t.d2) / t.venda_bruta_geral_agente * 100 AS "PERC_GERAL_AGENTE",     -- no zero guard
  round(t.d_nl2 - t.d_ct, t.d2) / t.venda_bruta_geral_data * 100 AS "PERC_GERAL_DATA" -- no zero guard
FROM totais t
CROSS JOIN cabecalho cab
ORDER BY t.data_faturamento, t.nome_representante, t.numero_tabela, t.descricao_produto,
         t.codigo_representante, t.codigo_produto, t.descricao_cliente, t.numero_nota_fiscal,
         t.serie_nota_fiscal, t.codigo_indice, t.empresa
