-- Q_Devolucoes: returns and bonus deliveries for the analytic statement, one row per billing
-- day, type, reason and product.
--
-- Rows: the returns branch (category operation "D", with a returned quantity or weight) and
-- the bonus branch (operation "B"), united with duplicates kept. Order and customer filters
-- are tolerant for returns and strict for bonus rows (a bonus without order or customer is
-- never listed); neither branch is filtered by invoice situation. A return under a reason
-- that breaks by weight (quebra_peso) counts its weight and no quantity. With the break by
-- reason on, the reason description ("DEVOLUÇÃO" without reason, "BONIFICACAO" for bonus
-- rows) is a grouping key; with it off the label is null and reasons fall together.
--
-- The billing day is the date without its time, so that the rows of one day form one
-- running window and the analytic layout finds them by the sales row's day.
--
-- Window: R(x), a running sum within the billing day in the result's own order (type,
-- reason, numeric product code, nulls last), up to the current row and its peers. At the
-- last row of a day it is the day's total of returns and bonus rows together, which the
-- analytic layout reads.
--
-- The row net deducts commission, ICMS, PIS/COFINS and accessory expenses only (ICMS
-- substitution, IPI and discount stay in it); a row whose commission is null and whose gross
-- is not 0 has a null net and adds nothing to the group's net NLD = round(round(sum, 3), D2).
--
-- Parameters: every statement parameter is cast once in `parametros`; a parameter this
-- query does not need is still declared there, so one binding routine serves every query.
-- @include returns_rows.sql
-- Per row: total cost, gross and the returns row net. The row net (u - f - s') * b, with
-- u = VB/b, f = FRETE/b, s' = S'/b, is multiplied out so no quotient is cut to the
-- server's division scale: VB - FRETE - S', with the same guards.
linhas AS (
  SELECT f.*,
         coalesce(round(f.custo * CASE WHEN f.unidade <> 'KG' THEN f.quantidade ELSE f.peso END, 4), 0) AS custo_total,
         v.vb AS venda_bruta,
         CASE WHEN (CASE WHEN f.unidade <> 'KG' THEN f.quantidade ELSE f.peso END) = 0 THEN 0
              ELSE (CASE WHEN v.vb = 0 THEN 0 ELSE v.vb END)
                   - f.frete
                   - (CASE WHEN v.vb = 0 OR v.s = 0 THEN 0 ELSE v.s END) END AS venda_liquida
  FROM faturamento_devolucao f
  CROSS JOIN LATERAL (
    SELECT f.venda_bruta_temp + f.frete + f.stipi + f.despesas_acessorias AS vb,
           f.comissao + f.icms + f.pis_cofins + f.despesas_acessorias AS s
  ) v
),
grupos AS (
  SELECT codigo_produto, descricao_produto, unidade, tipo_devolucao, descricao_tipo,
         cifra_conversao, codigo_pais_empresa, moeda_nacional, codigo_indice,
         motivo_devolucao_bo, numero_tabela, data_faturamento, d2, d3, dp,
         sum(quantidade) AS q, sum(peso) AS w, sum(venda_bruta) AS vb, sum(custo_total) AS ct,
         sum(frete) AS fr, sum(comissao) AS cm, sum(icms) AS ic, sum(stipi) AS st,
         sum(pis_cofins) AS pc, sum(despesas_acessorias) AS da, sum(despesa_fixa) AS dfx,
         round(round(sum(venda_liquida), 3), d2) AS nld
  FROM linhas
  GROUP BY codigo_produto, descricao_produto, unidade, tipo_devolucao, descricao_tipo,
           cifra_conversao, codigo_pais_empresa, moeda_nacional, codigo_indice,
           motivo_devolucao_bo, numero_tabela, data_faturamento, d2, d3, dp
),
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
         sum(vb) OVER dia AS r_vb, sum(round(cm, 3)) OVER dia AS r_cm3, sum(da) OVER dia AS r_da,
         sum(ic) OVER dia AS r_ic, sum(st) OVER dia AS r_st, sum(pc) OVER dia AS r_pc,
         sum(q) OVER dia AS r_q,   sum(w) OVER dia AS r_w,   sum(nld) OVER dia AS r_nld,
         sum(ct) OVER dia AS r_ct
  FROM medidas m
  WINDOW dia AS (PARTITION BY data_faturamento
                 ORDER BY descricao_tipo, motivo_devolucao_bo, codigo_produto
                 RANGE BETWEEN UNBOUNDED PRECEDING AND CURRENT ROW)
),
-- @include cabecalho.sql cliente_razao
SELECT
  j.codigo_produto         AS "CODIGO_PRODUTO",
  j.descricao_produto      AS "DESCRICAO_PRODUTO",
  j.unidade                AS "UNIDADE",
  j.descricao_tipo         AS "DESCRICAO_TIPO",
  j.cifra_conversao        AS "CIFRA_CONVERSAO",
  j.codigo_pais_empresa    AS "CODIGO_PAIS_EMPRESA",
  j.moeda_nacional         AS "MOEDA_NACIONAL",
  j.codigo_indice          AS "CODIGO_INDICE",
  j.motivo_devolucao_bo    AS "MOTIVO_DEVOLUCAO_BO",
  j.numero_tabela          AS "NUMERO_TABELA",
  j.data_faturamento       AS "DATA_FATURAMENTO",
  coalesce(j.custo, 0)     AS "CUSTO",
  j.ct                     AS "CUSTO_TOTAL",
  j.q                      AS "QUANTIDADE",
  j.w                      AS "PESO",
  CASE WHEN j.w = 0 THEN 0 WHEN j.q = 0 THEN 0 ELSE round(j.w / j.q, 2) END AS "PESO_MEDIO",
  round(CASE WHEN j.b = 0 THEN 0 WHEN j.vb = 0 THEN 0
             ELSE round(j.vb / j.b, j.dp) END, j.dp) AS "PRECO",
  round(j.vb, j.d2)        AS "VENDA_BRUTA",
  j.r_vb                   AS "VENDA_BRUTA_GERAL",
  j.dfx                    AS "DESPESA_FIXA",
  j.fr                     AS "FRETE",
  CASE WHEN j.cm = 0 OR j.cm IS NULL THEN 0 ELSE round(j.cm, j.d3) END AS "COMISSAO",
  round(j.r_cm3, j.d3)     AS "COMISSAO_GERAL",
  round(j.da, j.d2)        AS "DESPESAS_ACESSORIAS",
  j.r_da                   AS "DESPESAS_ACESSORIAS_GERAL",
  round(j.ic, j.d2)        AS "ICMS",
  j.r_ic                   AS "ICMS_GERAL",
  j.st                     AS "STIPI",
  j.r_st                   AS "STIPI_GERAL",
  j.pc                     AS "PIS_COFINS",
  j.r_pc                   AS "PIS_COFINS_GERAL",
  j.nld                    AS "VENDA_LIQUIDA",
  round(round(j.nld, 3), j.d2)   AS "TOTAL_VENDA_LIQUIDA",
  round(j.r_q, 3)          AS "QUANTIDADE_GERAL",
  round(j.r_w, 3)          AS "PESO_GERAL",
  round(round(j.r_nld, 3), j.d2) AS "TOTAL_VENDA_LIQUIDA_GERAL",
  coalesce(round(j.r_ct, 3), 0)  AS "CUSTO_TOTAL_GERAL",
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
  cab.p_data_final         AS "P_DATA_FINAL"
FROM janelas j
CROSS JOIN cabecalho cab
ORDER BY j.data_faturamento, j.descricao_tipo, j.motivo_devolucao_bo, j.codigo_produto,
         j.numero_tabela, j.descricao_produto, j.unidade, j.codigo_indice, j.cifra_conversao
