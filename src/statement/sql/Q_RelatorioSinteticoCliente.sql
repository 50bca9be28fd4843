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
--
-- The groups, windows and columns after `linhas` are written once, for this query and
-- Q_RelatorioSintetico, in include/sintetico.sql.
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
-- @include sintetico.sql cliente
