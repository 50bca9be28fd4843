-- The compare period of a comparison query, as the CTE `comparacao` (after parametros): both
-- periods' bounds as the billing rows' dates compare with them (from the first day's start
-- to the day after the last), and the quotation date of the compare period's documents in
-- conversion mode (the current period's own when none is given; a fixed quotation value
-- serves both periods).
comparacao AS NOT MATERIALIZED (
  SELECT date_trunc('day', par.p_data_inicial)                        AS inicio_atual,
         date_trunc('day', par.p_data_final) + interval '1 day'       AS fim_atual,
         date_trunc('day', c.p_data_inicial)                          AS inicio_comparacao,
         date_trunc('day', c.p_data_final) + interval '1 day'         AS fim_comparacao,
         c.p_data_inicial                                             AS p_data_inicial_comparacao,
         c.p_data_final                                               AS p_data_final_comparacao,
         coalesce(c.data_cotacao, par.data_cotacao)                   AS data_cotacao_comparacao
  FROM parametros par
  CROSS JOIN (SELECT CAST(:p_data_inicial_comparacao AS timestamp) AS p_data_inicial,
                     CAST(:p_data_final_comparacao AS timestamp)   AS p_data_final,
                     CAST(:data_cotacao_comparacao AS date)        AS data_cotacao) c
),
