-- The unit price as printed (PRECO), of the group row `t` (its gross vb, basis b and price
-- decimals dp): the gross over the basis at DP, 0 without basis or gross.
  round(CASE WHEN t.b = 0 THEN 0 WHEN t.vb = 0 THEN 0
             ELSE round(t.vb / t.b, t.dp) END, t.dp) AS "PRECO",
