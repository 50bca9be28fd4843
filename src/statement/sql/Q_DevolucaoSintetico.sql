-- Q_DevolucaoSintetico: returns and bonus deliveries for the synthetic statement, one row
-- per type, reason and product.
--
-- Rows: the returns branch (category operation "D", with a returned quantity or weight) and
-- the bonus branch (operation "B"), united with duplicates kept. Order and customer filters
-- are tolerant for returns and strict for bonus rows (a bonus without order or customer is
-- never listed); neither branch is filtered by invoice situation. A return under a reason
-- that breaks by weight (quebra_peso) counts its weight and no quantity. With the break by
-- reason on, the reason description ("DEVOLUÇÃO" without reason, "BONIFICACAO" for bonus
-- rows) is a grouping key; with it off the label is null and reasons fall together.
--
-- Windows: geral G(x) over the whole result; every total column repeats on every row.
--
-- The returns net deducts commission, ICMS, PIS/COFINS and accessory expenses only (ICMS
-- substitution, IPI and discount stay in it); a row whose commission is null and whose gross
-- is not 0 has a null net and adds nothing to a group's net NLD = round(round(sum, 3), D2).
--
-- Rounding. Per row CUSTO_TOTAL to 4 and the discount unrounded. TOTAL_VENDA_LIQUIDA is NLD
-- rounded to 3. The grand net TOTAL_VENDA_LIQUIDA_GERAL sums each row's net by the sales
-- formula (which also deducts ICMS substitution, IPI and discount), rounded per row to 3 and
-- D2 (VENDA_LIQUIDA3), then to 3: it matches the sales side it is set against, not the sum of
-- the rows' NLD. PESO_MEDIO_GERAL is the plain average of the rows' PESO_MEDIO.
--
-- Parameters: every statement parameter is cast once in `parametros`; a parameter this
-- query does not need is still declared there, so one binding routine serves every query.
-- @include returns_rows.sql
-- Per row: total cost, gross and the returns row net, and the sales row net for VENDA_LIQUIDA3.
-- A row net (u - f - s) * b, with u = VB/b, f = FRETE/b, s = S/b, is multiplied out so no
-- quotient is cut to the server's division scale: VB - FRETE - S, with the same guards.
linhas AS (
  SELECT f.*,
         round(f.custo * v.b, 4) AS custo_total,
         v.vb AS venda_bruta,
         CASE WHEN v.b = 0 THEN 0
              ELSE (CASE WHEN v.vb = 0 THEN 0 ELSE v.vb END)
                   - f.frete
                   - (CASE WHEN v.vb = 0 OR v.s_dev = 0 THEN 0 ELSE v.s_dev END) END AS venda_liquida,
         CASE WHEN v.b = 0 THEN 0
              ELSE (CASE WHEN v.vb = 0 THEN 0 ELSE v.vb END)
                   - f.frete
                   - (CASE WHEN v.vb = 0 OR v.s = 0 THEN 0 ELSE v.s END) END AS venda_liquida_vendas
  FROM faturamento_devolucao f
  CROSS JOIN LATERAL (
    SELECT CASE WHEN f.unidade <> 'KG' THEN f.quantidade ELSE f.peso END AS b,
           f.venda_bruta_temp + f.frete + f.stipi + f.despesas_acessorias AS vb,
           f.comissao + f.icms + f.pis_cofins + f.despesas_acessorias AS s_dev,
           f.comissao + f.icms + f.pis_cofins + f.stipi + f.desconto + f.despesas_acessorias AS s
  ) v
),
grupos AS (
  SELECT codigo_produto, descricao_produto, unidade, tipo_devolucao, descricao_tipo,
         cifra_conversao, codigo_pais_empresa, moeda_nacional, codigo_indice,
         motivo_devolucao_bo, numero_tabela, d2, d3, dp,
         sum(quantidade) AS q, sum(peso) AS w, sum(venda_bruta) AS vb, sum(custo_total) AS ct,
         sum(frete) AS fr, sum(comissao) AS cm, sum(icms) AS ic, sum(stipi) AS st,
         sum(pis_cofins) AS pc, sum(despesas_acessorias) AS da, sum(despesa_fixa) AS dfx,
         round(round(sum(venda_liquida), 3), d2) AS nld,
         sum(round(round(venda_liquida_vendas, 3), d2)) AS vl3
  FROM linhas
  GROUP BY codigo_produto, descricao_produto, unidade, tipo_devolucao, descricao_tipo,
         cifra_conversao, codigo_pais_empresa, moeda_nacional, codigo_indice,
         motivo_devolucao_bo, numero_tabela, d2, d3, dp
),
medidas AS (
  SELECT g.*,
         CASE WHEN g.unidade <> 'KG' THEN g.q ELSE g.w END AS b,
         CASE WHEN g.ct = 0 THEN 0
              WHEN (CASE WHEN g.unidade <> 'KG' THEN g.q ELSE g.w END) = 0 THEN 0
              ELSE round(g.ct / CASE WHEN g.unidade <> 'KG' THEN g.q ELSE g.w END, 4) END AS custo,
         CASE WHEN g.w = 0 THEN 0 WHEN g.q = 0 THEN 0 ELSE round(g.w / g.q, 2) END AS peso_medio
  FROM grupos g
),
janelas AS (
  SELECT m.*,
         sum(vb) OVER geral AS g_vb, sum(fr) OVER geral AS g_fr, sum(ic) OVER geral AS g_ic,
         sum(st) OVER geral AS g_st, sum(pc) OVER geral AS g_pc, sum(da) OVER geral AS g_da,
         sum(round(cm, 3)) OVER geral AS g_cm3,
         sum(q) OVER geral AS g_q, sum(w) OVER geral AS g_w, sum(ct) OVER geral AS g_ct,
         avg(peso_medio) OVER geral AS g_peso_medio,
         sum(nld) OVER geral AS g_nld,
         sum(vl3) OVER geral AS g_vl3
  FROM medidas m
  WINDOW geral AS ()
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
  j.custo                  AS "CUSTO",
  j.ct                     AS "CUSTO_TOTAL",
  j.q                      AS "QUANTIDADE",
  j.w                      AS "PESO",
  j.peso_medio             AS "PESO_MEDIO",
  round(CASE WHEN j.b = 0 THEN 0 WHEN j.vb = 0 THEN 0
             ELSE round(j.vb / j.b, j.dp) END, j.dp) AS "PRECO",
  round(j.vb, j.d2)        AS "VENDA_BRUTA",
  j.fr                     AS "FRETE",
  j.dfx                    AS "DESPESA_FIXA",
  round(j.ic, j.d2)        AS "ICMS",
  j.st                     AS "STIPI",
  j.pc                     AS "PIS_COFINS",
  round(j.da, j.d2)        AS "DESPESAS_ACESSORIAS",
  round(j.g_vb, j.d2)      AS "VENDA_BRUTA_GERAL",
  j.g_fr                   AS "FRETE_GERAL",
  j.g_ic                   AS "ICMS_GERAL",
  j.g_st                   AS "STIPI_GERAL",
  j.g_pc                   AS "PIS_COFINS_GERAL",
  j.g_da                   AS "DESPESAS_ACESSORIAS_GERAL",
  CASE WHEN j.cm = 0 OR j.cm IS NULL THEN 0 ELSE round(j.cm, j.d3) END AS "COMISSAO",
  round(j.g_cm3, j.d3)     AS "COMISSAO_GERAL",
  j.nld                    AS "VENDA_LIQUIDA",
  round(j.nld, 3)          AS "TOTAL_VENDA_LIQUIDA",
  round(j.g_q, 3)          AS "QUANTIDADE_GERAL",
  round(j.g_w, 3)          AS "PESO_GERAL",
  round(j.g_peso_medio, 3) AS "PESO_MEDIO_GERAL",
  round(j.g_vl3, 3)        AS "TOTAL_VENDA_LIQUIDA_GERAL",
  round(j.g_ct, 3)         AS "CUSTO_TOTAL_GERAL",
  0                        AS "BONIFICACAO",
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
ORDER BY j.descricao_tipo, j.motivo_devolucao_bo, j.codigo_produto, j.numero_tabela,
         j.descricao_produto, j.unidade, j.codigo_indice, j.cifra_conversao
