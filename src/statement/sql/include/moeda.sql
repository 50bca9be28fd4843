-- Currency rows: filter mode keeps the chosen index unconverted; conversion mode keeps every
-- index with its factor into the chosen one (the function runs once per index, here). Each
-- row carries the settings a document in that index is printed with: the configuration's
-- country and national currency, and the decimal places D2 (money), D3 (commission) and DP
-- (unit price), which depend on the document's own index only. Not materialized, and with
-- no LIMIT inside: the billing rows join it in the parallel workers, which may run neither
-- a stored CTE nor a limited subquery. In conversion mode each worker converts the few
-- indexes once.
moeda AS NOT MATERIALIZED (
  SELECT i.codigo_indice,
         max(CASE WHEN i.codigo_indice = par.codigo_moeda THEN i.cifra END) OVER () AS cifra_conversao,
         CASE WHEN par.filtra_moeda = 0
              THEN quira_fin.conversao_moedas2(i.codigo_indice, par.codigo_moeda,
                                               par.data_cotacao, par.valor_cotacao)
              ELSE 1 END AS indice_conversao,
         cfg.codigo_pais_empresa,
         cfg.moeda_nacional,
         CASE WHEN cfg.codigo_pais_empresa = 5860
               AND cfg.moeda_nacional IS NOT DISTINCT FROM i.codigo_indice THEN 0 ELSE 2 END AS d2,
         CASE WHEN cfg.codigo_pais_empresa = 5860
               AND cfg.moeda_nacional IS NOT DISTINCT FROM i.codigo_indice THEN 0 ELSE 3 END AS d3,
         CASE WHEN cfg.codigo_pais_empresa = 5860
               AND cfg.moeda_nacional IS NOT DISTINCT FROM i.codigo_indice THEN 0
              WHEN cfg.codigo_pais_empresa = 5860
               THEN CASE WHEN i.codigo_indice = 2 THEN 3 ELSE 2 END
              ELSE 2 END AS dp
  FROM quira_fin.indice i
  CROSS JOIN parametros par
  -- The settings row (at most one: its key is the constant true), as an aggregate so that the
  -- planner knows it is one row even before the table has statistics; no row, no currency.
  CROSS JOIN (SELECT max(c.codigo_pais_empresa) AS codigo_pais_empresa,
                     max(c.moeda_nacional) AS moeda_nacional
              FROM quira.config_quira c
              HAVING count(*) > 0) cfg
  WHERE i.codigo_indice = CASE WHEN par.filtra_moeda = 1 THEN par.codigo_moeda ELSE i.codigo_indice END
),
