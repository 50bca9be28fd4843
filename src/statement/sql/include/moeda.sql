-- Currency rows: filter mode keeps the chosen index unconverted; conversion mode keeps every
-- index with its factor into the chosen one (the function runs once per index, here). Each
-- row carries the settings a document in that index is printed with: the configuration's
-- country and national currency, and the decimal places D2 (money), D3 (commission) and DP
-- (unit price), which depend on the document's own index only. Not materialized: the billing
-- rows join it in the server's parallel workers (in conversion mode each worker converts the
-- few indexes once). With the flag comparacao each index has a row per period (periodo 'A'
-- the current one, 'C' the compare one), each converting at its own period's quotation date.
moeda AS NOT MATERIALIZED (
  SELECT i.codigo_indice,
-- @if comparacao
         per.periodo,
-- @endif
         cif.cifra AS cifra_conversao,
         CASE WHEN par.filtra_moeda = 0
              THEN quira_fin.conversao_moedas2(i.codigo_indice, par.codigo_moeda,
-- @if comparacao
                                               per.data_cotacao, par.valor_cotacao)
-- @else
                                               par.data_cotacao, par.valor_cotacao)
-- @endif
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
-- @if comparacao
  CROSS JOIN (SELECT 'A' AS periodo, par.data_cotacao FROM parametros par
              UNION ALL
              SELECT 'C', cmp.data_cotacao_comparacao FROM comparacao cmp) per
-- @endif
  -- The chosen currency's symbol, on every row (null when that index does not exist).
  LEFT JOIN quira_fin.indice cif ON cif.codigo_indice = par.codigo_moeda
  -- The settings row: at most one, its key is the constant true. Plain joins, no LIMIT or
  -- aggregate: those would keep the server from running this in its parallel workers.
  CROSS JOIN quira.config_quira cfg
  WHERE i.codigo_indice = CASE WHEN par.filtra_moeda = 1 THEN par.codigo_moeda ELSE i.codigo_indice END
  -- Kept whole: joined by its index (and period) alone, never spread over the billing rows' joins.
  OFFSET NULL
),
