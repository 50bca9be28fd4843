-- Q_Relatorio: the analytic sales statement.
--
-- Groups the sales billing rows per company, billing day, agent, product, unit, customer,
-- invoice (number and series), currency index and price table (null unless the price-table
-- listing is on). The currency symbol, the period and the configuration's country and
-- national currency are the same on every row.
--
-- Totals over the groups (sums of group sums, never of billing rows):
--   agente  A(x)  same agent within the same billing day
--   dia     Dd(x) same billing day
--   geral   G(x)  the whole result
--   prazo         the grouping keys without invoice, currency and price table (PRAZO_MEDIO)
-- The agent's, day's and whole result's sums are aggregated once, each from the level below,
-- and their quotients computed once per agent and day; each group row then looks them up.
--
-- Rounding. Per billing row: the discount to D2, CUSTO_TOTAL to 4. The row net is summed
-- unrounded within a group and then rounded to 3 and to D2 (NL, VENDA_LIQUIDA). Totals
-- round where their formula says so, after summing. D2/D3/DP are the decimals of the
-- group's currency setting (Paraguay national currency: 0).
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
-- One row per group with its sums; the term sums per product and customer come from a
-- window over the same sorted rows.
grupos AS MATERIALIZED (
  SELECT data_faturamento, codigo_representante, empresa, nome_representante, codigo_produto,
         descricao_produto, unidade, descricao_cliente, numero_nota_fiscal, serie_nota_fiscal,
         codigo_indice, numero_tabela, d2, d3, dp,
         CASE WHEN unidade <> 'KG' THEN true ELSE false END AS conta,
         sum(quantidade) AS q, sum(peso) AS w, sum(venda_bruta) AS vb, sum(custo_total) AS ct,
         sum(frete) AS fr, sum(comissao) AS cm, sum(icms) AS ic, sum(stipi) AS st,
         sum(pis_cofins) AS pc, sum(desconto) AS de, sum(despesas_acessorias) AS da,
         sum(despesa_fixa) AS dfx, sum(prazo) AS pz, CAST(count(prazo) AS numeric) AS n,
         round(round(sum(venda_liquida), 3), d2) AS nl,
         CASE WHEN unidade <> 'KG' THEN sum(quantidade) ELSE sum(peso) END AS b,
         sum(sum(prazo)) OVER prazo AS p_pz, sum(CAST(count(prazo) AS numeric)) OVER prazo AS p_n,
         -- The group's combination (below) as one number: the agent's rank in the day order,
         -- the basis and the decimals D2 and DP (each under 4).
         dense_rank() OVER agente * 64
           + CASE WHEN unidade <> 'KG' THEN 16 ELSE 0 END + d2 * 4 + dp AS chave
  FROM faturamento
  GROUP BY data_faturamento, codigo_representante, empresa, nome_representante, codigo_produto,
           descricao_produto, unidade, descricao_cliente, numero_nota_fiscal, serie_nota_fiscal,
           codigo_indice, numero_tabela, d2, d3, dp
  WINDOW agente AS (ORDER BY data_faturamento, codigo_representante),
         prazo AS (PARTITION BY data_faturamento, codigo_representante, empresa, nome_representante,
                                codigo_produto, descricao_produto, unidade, descricao_cliente)
),
-- Sums per agent within a day, per day and over the whole result, each from the level below.
agentes AS (
  SELECT data_faturamento AS a_data, codigo_representante AS a_rep,
         sum(q) AS a_q, sum(w) AS a_w, sum(vb) AS a_vb, sum(fr) AS a_fr, sum(ic) AS a_ic,
         sum(st) AS a_st, sum(pc) AS a_pc, sum(de) AS a_de, sum(da) AS a_da, sum(ct) AS a_ct,
         sum(pz) AS a_pz, sum(n) AS a_n, sum(round(cm, 2)) AS a_cm2, sum(round(cm, 3)) AS a_cm3,
         sum(nl) AS a_nl, sum(round(nl, 2)) AS a_nl2, sum(round(nl, 2) - ct) AS a_ap
  FROM grupos
  GROUP BY data_faturamento, codigo_representante
),
-- What the printed totals depend on besides the sums: the agent, the basis (count or
-- weight) and the decimals of the group's currency; one row per combination present.
combinacoes AS (
  SELECT DISTINCT chave, data_faturamento AS c_data, codigo_representante AS c_rep, conta AS c_conta,
         d2 AS c_d2, dp AS c_dp
  FROM grupos
),
dias AS (
  SELECT a_data AS d_data,
         sum(a_q) AS d_q, sum(a_w) AS d_w, sum(a_vb) AS d_vb, sum(a_fr) AS d_fr, sum(a_ic) AS d_ic,
         sum(a_st) AS d_st, sum(a_pc) AS d_pc, sum(a_de) AS d_de, sum(a_da) AS d_da, sum(a_ct) AS d_ct,
         sum(a_pz) AS d_pz, sum(a_n) AS d_n, sum(a_cm3) AS d_cm3, sum(a_nl) AS d_nl, sum(a_nl2) AS d_nl2
  FROM agentes
  GROUP BY a_data
),
geral AS (
  SELECT sum(d_q) AS g_q, sum(d_w) AS g_w, sum(d_vb) AS g_vb, sum(d_fr) AS g_fr, sum(d_ic) AS g_ic,
         sum(d_st) AS g_st, sum(d_pc) AS g_pc, sum(d_de) AS g_de, sum(d_da) AS g_da, sum(d_ct) AS g_ct,
         sum(d_pz) AS g_pz, sum(d_n) AS g_n, sum(d_cm3) AS g_cm3, sum(d_nl) AS g_nl, sum(d_nl2) AS g_nl2,
         max(m.cifra_conversao) AS cifra_conversao, max(m.codigo_pais_empresa) AS codigo_pais_empresa,
         max(m.moeda_nacional) AS moeda_nacional
  FROM dias
  CROSS JOIN (SELECT max(cifra_conversao) AS cifra_conversao, max(codigo_pais_empresa) AS codigo_pais_empresa,
                     max(moeda_nacional) AS moeda_nacional FROM moeda) m
),
-- Window totals with their bases and the printed gross totals, per combination.
somas AS (
  SELECT c.chave, c.c_conta, c.c_d2, c.c_dp, a.*, d.*, g.*,
         CASE WHEN c.c_conta THEN a.a_q ELSE a.a_w END AS a_b,
         CASE WHEN c.c_conta THEN d.d_q ELSE d.d_w END AS d_b,
         CASE WHEN c.c_conta THEN g.g_q ELSE g.g_w END AS g_b,
         round(a.a_vb, c.c_d2) AS vbga,
         round(d.d_vb, c.c_d2) AS vbgd,
         round(g.g_vb, c.c_d2) AS vbg
  FROM combinacoes c
  JOIN agentes a ON a.a_data = c.c_data AND coalesce(a.a_rep, 'NaN') = coalesce(c.c_rep, 'NaN')
  JOIN dias d ON d.d_data = c.c_data
  CROSS JOIN geral g
),
-- The window columns that depend on no single group, each computed once per combination.
-- Where a group's own value guards a quotient, the quotient is null here when its divisor
-- is zero and the group's row computes it, raising division by zero as it would.
-- DISTINCT ON tells the planner that each key has one row, so that it hashes this small
-- table and probes it with the groups.
particoes AS NOT MATERIALIZED (
  SELECT DISTINCT ON (s.chave) s.*,
         CASE WHEN s.g_w = 0 OR s.g_q = 0 THEN 0 WHEN s.a_q = 0 THEN NULL
              ELSE round(s.a_w / s.a_q, 2) END AS peso_medio_agente,
         CASE WHEN s.d_q = 0 OR s.g_w = 0 OR s.g_q = 0 THEN 0
              ELSE round(s.d_w / s.d_q, 2) END AS peso_medio_data,
         CASE WHEN s.g_q = 0 THEN 0 ELSE round(s.g_w / s.g_q, 2) END AS peso_medio_geral,
         round(CASE WHEN s.g_vb = 0 THEN 0 WHEN s.g_b = 0 THEN 0 WHEN s.a_b = 0 THEN 0
                    ELSE round(s.a_vb / s.a_b, s.c_dp) END, s.c_dp) AS preco_agente,
         round(CASE WHEN s.d_vb = 0 THEN 0 WHEN s.d_b = 0 THEN 0
                    ELSE round(s.d_vb / s.d_b, s.c_dp) END, s.c_dp) AS preco_data,
         round(round(s.g_vb / s.g_b, s.c_dp), s.c_dp) AS preco_geral,                       -- no zero guard
         round(s.a_pz / s.a_n) AS prazo_agente,
         round(s.d_pz / s.d_n) AS prazo_data,
         round(s.g_pz / s.g_n) AS prazo_geral,
         CASE WHEN s.vbga = 0 THEN 0 ELSE round(s.a_nl, 2) / s.vbga * 100 END AS perc_liquida_agente,
         CASE WHEN s.a_ct = 0 THEN 0 ELSE s.a_ct / s.a_b END AS custo_agente,
         CASE WHEN s.d_ct = 0 THEN 0 ELSE s.d_ct / s.d_b END AS custo_data,
         s.g_ct / s.g_b AS custo_geral,                                                     -- no zero guard
         (s.vbga - s.a_ct) / CASE WHEN s.a_ct = 0 THEN 1 ELSE s.a_ct END AS porcentagem_agente,
         CASE WHEN s.g_ct = 0 THEN NULL ELSE (s.vbg - s.g_ct) / s.g_ct END AS porcentagem_geral,
         CASE WHEN s.vbg = 0 THEN 0 ELSE s.g_nl2 / s.vbg * 100 END AS perc_liquida_geral,
         CASE WHEN s.vbga = 0 THEN 0 ELSE s.a_ap / s.vbga * 100 END AS percentual_agente,
         (s.g_nl2 - s.g_ct) / s.vbg * 100 AS perc_margem,                                   -- no zero guard
         round(s.a_ap, s.c_d2) / s.vbga * 100 AS perc_agente,                               -- no zero guard
         round(s.d_nl2 - s.d_ct, s.c_d2) / s.vbgd * 100 AS perc_data                         -- no zero guard
  FROM somas s
),
-- @include cabecalho.sql
SELECT
  t.empresa                AS "EMPRESA",
  t.data_faturamento       AS "DATA_FATURAMENTO",
  t.codigo_representante   AS "CODIGO_REPRESENTANTE",
  t.nome_representante     AS "NOME_REPRESENTANTE",
  t.codigo_produto         AS "CODIGO_PRODUTO",
  t.descricao_produto      AS "DESCRICAO_PRODUTO",
  p.cifra_conversao        AS "CIFRA_CONVERSAO",
  t.unidade                AS "UNIDADE",
  cab.p_data_final         AS "P_DATA_FINAL",
  cab.p_data_inicial       AS "P_DATA_INICIAL",
  t.descricao_cliente      AS "DESCRICAO_CLIENTE",
  t.numero_nota_fiscal     AS "NUMERO_NOTA_FISCAL",
  t.serie_nota_fiscal      AS "SERIE_NOTA_FISCAL",
  p.codigo_pais_empresa    AS "CODIGO_PAIS_EMPRESA",
  p.moeda_nacional         AS "MOEDA_NACIONAL",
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
  CASE WHEN t.ct = 0 THEN 0 WHEN t.b = 0 THEN 0 ELSE round(t.ct / t.b, 4) END AS "CUSTO",
  t.ct                     AS "CUSTO_TOTAL",
  t.q                      AS "QUANTIDADE",
  p.a_q                    AS "QUANTIDADE_GERAL_AGENTE",
  p.d_q                    AS "QUANTIDADE_GERAL_DATA",
  p.g_q                    AS "QUANTIDADE_GERAL",
  t.w                      AS "PESO",
  p.a_w                    AS "PESO_GERAL_AGENTE",
  p.d_w                    AS "PESO_GERAL_DATA",
  p.g_w                    AS "PESO_GERAL",
  CASE WHEN t.w = 0 THEN 0 WHEN t.q = 0 THEN 0 ELSE round(t.w / t.q, 2) END AS "PESO_MEDIO",
  CASE WHEN t.w = 0 OR t.q = 0 THEN 0
       ELSE coalesce(p.peso_medio_agente, round(p.a_w / p.a_q, 2)) END AS "PESO_MEDIO_GERAL_AGENTE",
  p.peso_medio_data        AS "PESO_MEDIO_GERAL_DATA",
  p.peso_medio_geral       AS "PESO_MEDIO_GERAL",
-- @include preco.sql
  p.preco_agente           AS "PRECO_GERAL_AGENTE",
  p.preco_data             AS "PRECO_GERAL_DATA",
  p.preco_geral            AS "PRECO_GERAL",
  round(t.vb, t.d2)        AS "VENDA_BRUTA",
  p.vbga                   AS "VENDA_BRUTA_GERAL_AGENTE",
  p.vbgd                   AS "VENDA_BRUTA_GERAL_DATA",
  p.vbg                    AS "VENDA_BRUTA_GERAL",
  t.dfx                    AS "DESPESA_FIXA",
  t.fr                     AS "FRETE",
  p.a_fr                   AS "FRETE_GERAL_AGENTE",
  p.d_fr                   AS "FRETE_GERAL_DATA",
  p.g_fr                   AS "FRETE_GERAL",
  CASE WHEN t.cm = 0 THEN 0 ELSE round(round(t.cm, 3), t.d3) END AS "COMISSAO",
  CASE WHEN t.cm = 0 THEN 0 ELSE round(round(p.a_cm2, 2), t.d3) END AS "COMISSAO_GERAL_AGENTE",
  CASE WHEN t.cm = 0 THEN 0 ELSE round(round(p.d_cm3, 3), t.d3) END AS "COMISSAO_GERAL_DATA",
  round(round(p.g_cm3, 3), t.d3) AS "COMISSAO_GERAL",
  round(t.ic, t.d2)        AS "ICMS",
  p.a_ic                   AS "ICMS_GERAL_AGENTE",
  p.d_ic                   AS "ICMS_GERAL_DATA",
  p.g_ic                   AS "ICMS_GERAL",
  t.st                     AS "STIPI",
  p.a_st                   AS "STIPI_GERAL_AGENTE",
  p.d_st                   AS "STIPI_GERAL_DATA",
  p.g_st                   AS "STIPI_GERAL",
  t.pc                     AS "PIS_COFINS",
  p.a_pc                   AS "PIS_COFINS_GERAL_AGENTE",
  p.d_pc                   AS "PIS_COFINS_GERAL_DATA",
  p.g_pc                   AS "PIS_COFINS_GERAL",
  t.de                     AS "DESCONTO",
  p.a_de                   AS "DESCONTO_GERAL_AGENTE",
  p.d_de                   AS "DESCONTO_GERAL_DATA",
  p.g_de                   AS "DESCONTO_GERAL",
  round(t.da, t.d2)        AS "DESPESAS_ACESSORIAS",
  p.a_da                   AS "DESP_ACESSORIAS_GERAL_AGENTE",
  p.d_da                   AS "DESP_ACESSORIAS_GERAL_DATA",
  p.g_da                   AS "DESPESAS_ACESSORIAS_GERAL",
  t.nl                     AS "VENDA_LIQUIDA",
  round(t.p_pz / t.p_n)    AS "PRAZO_MEDIO",
  p.prazo_agente           AS "PRAZO_MEDIO_GERAL_AGENTE",
  p.prazo_data             AS "PRAZO_MEDIO_GERAL_DATA",
  p.prazo_geral            AS "PRAZO_MEDIO_GERAL",
  round(p.a_nl, t.d2)      AS "VENDA_LIQUIDA_AGENTE",
  round(round(t.nl, 3), t.d2)   AS "TOTAL_VENDA_LIQUIDA",
  round(round(p.d_nl, 3), t.d2) AS "TOTAL_VENDA_LIQUIDA_DATA",
  round(round(p.g_nl, 3), t.d2) AS "TOTAL_VENDA_LIQUIDA_GERAL",
  p.perc_liquida_agente    AS "PERC_TOTAL_VENDA_LIQ_AGENTE",
  p.custo_agente           AS "CUSTO_GERAL_AGENTE",
  p.custo_data             AS "CUSTO_GERAL_DATA",
  p.custo_geral            AS "CUSTO_GERAL",
  p.a_ct                   AS "CUSTO_TOTAL_GERAL_AGENTE",
  p.d_ct                   AS "CUSTO_TOTAL_GERAL_DATA",
  p.g_ct                   AS "CUSTO_TOTAL_GERAL",
  100 * CASE WHEN t.ct = 0 THEN 0 ELSE p.porcentagem_agente END AS "PORCENTAGEM_CUSTO_AGENTE",
  100 * CASE WHEN t.ct = 0 THEN 0
             ELSE coalesce(p.porcentagem_geral, (p.vbg - p.g_ct) / p.g_ct) END AS "PORCENTAGEM_CUSTO",
  CASE WHEN t.b = 0 THEN 0 ELSE p.perc_liquida_geral END AS "PERC_LIQUIDA",
  round(round(t.nl, 2) - t.ct, t.d2)       AS "APURACAO",
  round(p.a_ap, t.d2)                      AS "APURACAO_GERAL_AGENTE",
  round(p.d_nl2 - p.d_ct, t.d2)            AS "APURACAO_GERAL_DATA",
  round(p.g_nl2 - p.g_ct, t.d2)            AS "APURACAO_GERAL",
  CASE WHEN t.ct = 0 THEN 0 WHEN t.b = 0 THEN 0 ELSE p.percentual_agente END AS "PERCENTUAL",
  p.perc_margem            AS "PERC_MARGEM",
  round(round(t.nl, 2) - t.ct - t.dfx, t.d2) / round(t.vb, t.d2) * 100 AS "PERC_LIQUIDO_ITEM",     -- no zero guard
  p.perc_agente            AS "PERC_GERAL_AGENTE",
  p.perc_data              AS "PERC_GERAL_DATA"
FROM grupos t
JOIN particoes p ON p.chave = t.chave
CROSS JOIN cabecalho cab
ORDER BY t.data_faturamento, t.nome_representante, t.numero_tabela, t.descricao_produto,
         t.codigo_representante, t.codigo_produto, t.descricao_cliente, t.numero_nota_fiscal,
         t.serie_nota_fiscal, t.codigo_indice, t.empresa
