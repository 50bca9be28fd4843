-- Q_Total: the period's returns and bonus totals (suffix _D) and the sales totals less them
-- (suffix _L), one row, for the summary of the analytic statement.
--
-- Rows: the returns and bonus branches of Q_Devolucoes without the reason join (a return
-- counts its returned quantity whatever its reason) and without the region, customer-type
-- and order-category filters. No grouping: the sums run over every row, so with no rows
-- every _D sum is null and each _L equals its sales total.
--
-- The sales totals come in as the parameters X_V, read by the caller from the grand columns
-- of Q_Relatorio opened with the same filters; a total not given counts as 0.
--
-- Rounding. Per row: commission to D3, discount to D2, CUSTO_TOTAL to 4; the _D sums add
-- the cost, gross, ICMS and accessory expenses each rounded to D2 and the row nets each
-- rounded to DP. The row gross here deducts the discount. The row net is the sales net
-- (goods less commission, ICMS, PIS/COFINS and discount), taken on the gross before the
-- discount so that the discount is deducted once.
--
-- Parameters: every statement parameter is cast once in `parametros`; a parameter this
-- query does not need is still declared there, so one binding routine serves every query.
WITH
-- @include parametros.sql
-- @include moeda.sql
-- @include devolucoes.sql total
-- The _D sums. The gross is taken less the discount here; the row net is the sales net
-- (venda_liquida_vendas), on the gross before it, so the discount is deducted once.
devolucao AS (
  SELECT sum(round(custo_total, d2))          AS custo_total_geral_d,
         sum(quantidade)                      AS quantidade_geral_d,
         sum(peso)                            AS peso_geral_d,
         CASE WHEN sum(peso) = 0 THEN 0 WHEN sum(quantidade) = 0 THEN 0
              ELSE round(sum(peso) / sum(quantidade), 2) END AS peso_medio_d,
         sum(round(venda_bruta_temp + frete + stipi - coalesce(desconto, 0)
                   + coalesce(despesas_acessorias, 0), d2)) AS venda_bruta_geral_d,
         round(sum(comissao), 3)              AS comissao_geral_d,
         sum(round(icms, d2))                 AS icms_geral_d,
         sum(stipi)                           AS stipi_geral_d,
         sum(pis_cofins)                      AS pis_cofins_geral_d,
         sum(desconto)                        AS desconto_geral_d,
         sum(round(despesas_acessorias, d2))  AS despesas_acessorias_geral_d,
         sum(round(venda_liquida_vendas, dp)) AS total_venda_liquida_geral_d
  FROM devolucao_linhas
),
-- The sales totals of Q_Relatorio, as given by the caller.
vendas AS NOT MATERIALIZED (
  SELECT CAST(:CUSTO_TOTAL_GERAL_V AS numeric)         AS custo_total_geral_v,
         CAST(:QUANTIDADE_GERAL_V AS numeric)          AS quantidade_geral_v,
         CAST(:PESO_GERAL_V AS numeric)                AS peso_geral_v,
         CAST(:VENDA_BRUTA_GERAL_V AS numeric)         AS venda_bruta_geral_v,
         CAST(:COMISSAO_GERAL_V AS numeric)            AS comissao_geral_v,
         CAST(:ICMS_GERAL_V AS numeric)                AS icms_geral_v,
         CAST(:STIPI_GERAL_V AS numeric)               AS stipi_geral_v,
         CAST(:PIS_COFINS_GERAL_V AS numeric)          AS pis_cofins_geral_v,
         CAST(:DESCONTO_GERAL_V AS numeric)            AS desconto_geral_v,
         CAST(:DESPESAS_ACESSORIAS_GERAL_V AS numeric) AS despesas_acessorias_geral_v,
         CAST(:TOTAL_VENDA_LIQUIDA_GERAL_V AS numeric) AS total_venda_liquida_geral_v
),
liquido AS (
  SELECT d.*,
         coalesce(v.custo_total_geral_v, 0) - coalesce(d.custo_total_geral_d, 0)     AS custo_total_geral_l,
         coalesce(v.quantidade_geral_v, 0) - coalesce(d.quantidade_geral_d, 0)       AS quantidade_geral_l,
         coalesce(v.peso_geral_v, 0) - coalesce(d.peso_geral_d, 0)                   AS peso_geral_l,
         coalesce(v.venda_bruta_geral_v, 0) - coalesce(d.venda_bruta_geral_d, 0)     AS venda_bruta_geral_l,
         coalesce(v.comissao_geral_v, 0) - coalesce(d.comissao_geral_d, 0)           AS comissao_geral_l,
         coalesce(v.icms_geral_v, 0) - coalesce(d.icms_geral_d, 0)                   AS icms_geral_l,
         coalesce(v.stipi_geral_v, 0) - coalesce(d.stipi_geral_d, 0)                 AS stipi_geral_l,
         coalesce(v.pis_cofins_geral_v, 0) - coalesce(d.pis_cofins_geral_d, 0)       AS pis_cofins_geral_l,
         coalesce(v.desconto_geral_v, 0) - coalesce(d.desconto_geral_d, 0)           AS desconto_geral_l,
         coalesce(v.despesas_acessorias_geral_v, 0) - coalesce(d.despesas_acessorias_geral_d, 0)
                                                                                      AS despesas_acessorias_geral_l,
         coalesce(v.total_venda_liquida_geral_v, 0) - coalesce(d.total_venda_liquida_geral_d, 0)
                                                                                      AS total_venda_liquida_geral_l
  FROM devolucao d
  CROSS JOIN vendas v
)
SELECT
  l.custo_total_geral_d          AS "CUSTO_TOTAL_GERAL_D",
  l.quantidade_geral_d           AS "QUANTIDADE_GERAL_D",
  l.peso_geral_d                 AS "PESO_GERAL_D",
  l.peso_medio_d                 AS "PESO_MEDIO_D",
  l.venda_bruta_geral_d          AS "VENDA_BRUTA_GERAL_D",
  l.comissao_geral_d             AS "COMISSAO_GERAL_D",
  l.icms_geral_d                 AS "ICMS_GERAL_D",
  l.stipi_geral_d                AS "STIPI_GERAL_D",
  l.pis_cofins_geral_d           AS "PIS_COFINS_GERAL_D",
  l.desconto_geral_d             AS "DESCONTO_GERAL_D",
  l.despesas_acessorias_geral_d  AS "DESPESAS_ACESSORIAS_GERAL_D",
  l.total_venda_liquida_geral_d  AS "TOTAL_VENDA_LIQUIDA_GERAL_D",
  l.custo_total_geral_l          AS "CUSTO_TOTAL_GERAL_L",
  l.quantidade_geral_l           AS "QUANTIDADE_GERAL_L",
  l.peso_geral_l                 AS "PESO_GERAL_L",
  l.venda_bruta_geral_l          AS "VENDA_BRUTA_GERAL_L",
  l.comissao_geral_l             AS "COMISSAO_GERAL_L",
  l.icms_geral_l                 AS "ICMS_GERAL_L",
  l.stipi_geral_l                AS "STIPI_GERAL_L",
  l.pis_cofins_geral_l           AS "PIS_COFINS_GERAL_L",
  l.desconto_geral_l             AS "DESCONTO_GERAL_L",
  l.despesas_acessorias_geral_l  AS "DESPESAS_ACESSORIAS_GERAL_L",
  l.total_venda_liquida_geral_l  AS "TOTAL_VENDA_LIQUIDA_GERAL_L",
  CASE WHEN l.peso_geral_l <> 0 AND l.quantidade_geral_l <> 0
       THEN round(l.peso_geral_l / l.quantidade_geral_l, 2) ELSE 0 END AS "PESO_MEDIO_L",
  coalesce(l.total_venda_liquida_geral_d, 0) - coalesce(l.custo_total_geral_d, 0) AS "MARGEM_CONTIBUICAO_D",
  coalesce(l.total_venda_liquida_geral_l, 0) - coalesce(l.custo_total_geral_l, 0) AS "MARGEM_CONTIBUICAO_L",
  CASE WHEN coalesce(l.venda_bruta_geral_d, 0) = 0 THEN 0
       ELSE round((coalesce(l.total_venda_liquida_geral_d, 0) - coalesce(l.custo_total_geral_d, 0))
                  / l.venda_bruta_geral_d * 100, 2) END AS "PERC_MARGEM_CONTIBUICAO_D",
  CASE WHEN coalesce(l.venda_bruta_geral_l, 0) = 0 THEN 0
       ELSE round((coalesce(l.total_venda_liquida_geral_l, 0) - coalesce(l.custo_total_geral_l, 0))
                  / l.venda_bruta_geral_l * 100, 2) END AS "PERC_MARGEM_CONTIBUICAO_L"
FROM liquido l
