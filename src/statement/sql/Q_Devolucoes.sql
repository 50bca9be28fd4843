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
-- @include devolucao_grupos.sql dia custo_zero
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
-- @include cabecalho.sql cliente_razao colunas
SELECT
-- @include devolucao_colunas.sql dia
  t.r_vb                   AS "VENDA_BRUTA_GERAL",
  t.dfx                    AS "DESPESA_FIXA",
  t.fr                     AS "FRETE",
  CASE WHEN t.cm = 0 OR t.cm IS NULL THEN 0 ELSE round(t.cm, t.d3) END AS "COMISSAO",
  round(t.r_cm3, t.d3)     AS "COMISSAO_GERAL",
  round(t.da, t.d2)        AS "DESPESAS_ACESSORIAS",
  t.r_da                   AS "DESPESAS_ACESSORIAS_GERAL",
  round(t.ic, t.d2)        AS "ICMS",
  t.r_ic                   AS "ICMS_GERAL",
  t.st                     AS "STIPI",
  t.r_st                   AS "STIPI_GERAL",
  t.pc                     AS "PIS_COFINS",
  t.r_pc                   AS "PIS_COFINS_GERAL",
  t.nld                    AS "VENDA_LIQUIDA",
  round(round(t.nld, 3), t.d2)   AS "TOTAL_VENDA_LIQUIDA",
  round(t.r_q, 3)          AS "QUANTIDADE_GERAL",
  round(t.r_w, 3)          AS "PESO_GERAL",
  round(round(t.r_nld, 3), t.d2) AS "TOTAL_VENDA_LIQUIDA_GERAL",
  coalesce(round(t.r_ct, 3), 0)  AS "CUSTO_TOTAL_GERAL",
  cab.*
FROM janelas t
CROSS JOIN filtros cab
ORDER BY t.data_faturamento, t.descricao_tipo, t.motivo_devolucao_bo, t.codigo_produto,
         t.numero_tabela, t.descricao_produto, t.unidade, t.codigo_indice, t.cifra_conversao
