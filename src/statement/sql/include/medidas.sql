-- The group's basis b (the quantity, or for "KG" and no unit the weight), unit cost and
-- average weight, over the CTE `grupos` (sums q, w and ct per group).
medidas AS (
  SELECT g.*,
         CASE WHEN g.unidade <> 'KG' THEN g.q ELSE g.w END AS b,
         CASE WHEN g.ct = 0 THEN 0
              WHEN (CASE WHEN g.unidade <> 'KG' THEN g.q ELSE g.w END) = 0 THEN 0
              ELSE round(g.ct / CASE WHEN g.unidade <> 'KG' THEN g.q ELSE g.w END, 4) END AS custo,
         CASE WHEN g.w = 0 THEN 0 WHEN g.q = 0 THEN 0 ELSE round(g.w / g.q, 2) END AS peso_medio
  FROM grupos g
),
