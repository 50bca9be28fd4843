-- Q_Composicao: the billing rows behind a statement line, and their sums.
--
-- The rows are the statement's own: the sales rows as the analytic statement counts them
-- (include vendas.sql) and the returns and bonus rows as the returns statements count them
-- (include devolucoes.sql, reasons broken down as the run says), under the statement's
-- filters and parameters. A line is chosen by its keys, each bound, never written into the
-- text: K_CHAVES names the keys that are set, comma separated, and only those are compared
-- (IS NOT DISTINCT FROM, so a line whose key is empty, a row without agent say, matches
-- rows without it):
--   data (K_DATA, billing day), empresa (K_EMPRESA, "01 - NAME"), representante
--   (K_REPRESENTANTE), cliente (K_CLIENTE, the customer as the line prints it),
--   codigo_cliente (K_CODIGO_CLIENTE), nota (K_NOTA), serie (K_SERIE), produto (K_PRODUTO),
--   descricao_produto (K_DESCRICAO_PRODUTO), unidade (K_UNIDADE), indice (K_INDICE),
--   tabela (K_TABELA, the printed price table), linha (K_LINHA, product line), tipo
--   (K_TIPO, "DEVOLUÇÃO" or the bonus category), motivo (K_MOTIVO);
--   lado (K_LADO): V the sales rows only, D the returns and bonus rows only;
--   com_cliente: sales rows without customer left out, as the synthetic statements count;
--   com_linha: as the product-line summaries count: rows without product line left out, a
--     return counts its returned quantity whatever its reason, and each row's net (a
--     sale's with its discount unrounded, a return's by the sales formula) is rounded to 3
--     and to D2, as those summaries add them;
--   periodo: the returns and bonus rows as the analytic statement's period totals count
--     them (the block's `total` form: no reason breakdown, none of the region,
--     customer-type and order-category filters), each row's gross less its discount and
--     its figures rounded as those totals add them: gross, ICMS, accessory expenses and
--     cost to D2, commission to D3, discount to D2, the sales-formula net to DP;
--   grupo (K_GRUPO): not a filter; the lines a total adds, each net rounded as it prints:
--     'analitico' the analytic statement's lines (day, agent, company, product, unit,
--     customer, invoice, currency, price table), 'cliente' the by-customer statement's
--     (customer and product), 'sintetico' the synthetic statement's (product, unit, currency,
--     price table), whose margins print each as round(round(net, 2) - cost, D2) and add up
--     as printed (a product-line bar of the charts page); otherwise the rows add as one line.
-- No key set: every row of the statement.
--
-- One row per billing row (ORDEM 0), in date, document and product order, then one sum row
-- (ORDEM 1). Figures are in the statement's currency, each row's as the statement computes
-- it before grouping: the discount of a sales row rounded to D2, the total cost to 4, the
-- nets unrounded; returns and bonus rows carry the returns net (commission, ICMS,
-- PIS/COFINS and accessory expenses deducted). MARGEM is the net less the cost (a return
-- without commission has no net and still deducts its cost, as the totals do). The sum row
-- adds the rows exactly, the nets per line of `grupo` each rounded to 3 and D2, and rounds
-- as the line prints: money to D2, commission to D3, the margin as the net less the cost.
-- Without `lado` the sum row sets the sides against each other, sales less returns and
-- bonus, as the lines that list both do (a day's net, the period's net, a product-line
-- summary), even when one side has no rows; with it, it sums the one side.
--
-- Parameters: the statement's whole set (`parametros`) plus the keys above.
WITH
-- @include parametros.sql
-- @include moeda.sql
-- @include vendas.sql cliente_tolerante nota_fiscal composicao
-- @include devolucoes.sql motivo composicao
-- The returns and bonus rows as the product-line summaries count them (no reason breakdown)
-- and as the period totals count them (the block's `total` form), each expansion in a WITH
-- of its own so that its names stay apart from the ones above. Read only under `com_linha`
-- and `periodo`.
devolucao_resumo AS (
  WITH
-- @include devolucoes.sql composicao
  resumo AS (SELECT * FROM devolucao_linhas)
  SELECT * FROM resumo
),
devolucao_periodo AS (
  WITH
-- @include devolucoes.sql total composicao
  periodo AS (SELECT * FROM devolucao_linhas)
  SELECT * FROM periodo
),
chave AS NOT MATERIALIZED (
  SELECT c.*, 'com_linha' = ANY (c.chaves) AS resumo, 'periodo' = ANY (c.chaves) AS periodo
  FROM (SELECT string_to_array(coalesce(CAST(:k_chaves AS varchar), ''), ',') AS chaves) c
),
chave_valores AS NOT MATERIALIZED (
  SELECT k.*,
         date_trunc('day', CAST(:k_data AS timestamp))  AS data,
         CAST(:k_empresa AS varchar)                     AS empresa,
         CAST(:k_representante AS numeric)               AS representante,
         CAST(:k_cliente AS varchar)                     AS cliente,
         CAST(:k_codigo_cliente AS numeric)              AS codigo_cliente,
         CAST(:k_nota AS numeric)                        AS nota,
         CAST(:k_serie AS varchar)                       AS serie,
         CAST(:k_produto AS numeric)                     AS produto,
         CAST(:k_descricao_produto AS varchar)           AS descricao_produto,
         CAST(:k_unidade AS varchar)                     AS unidade,
         CAST(:k_indice AS numeric)                      AS indice,
         CAST(:k_tabela AS numeric)                      AS tabela,
         CAST(:k_linha AS numeric)                       AS linha,
         CAST(:k_tipo AS varchar)                        AS tipo,
         CAST(:k_motivo AS varchar)                      AS motivo,
         CAST(:k_lado AS varchar)                        AS lado,
         CAST(:k_grupo AS varchar)                       AS grupo
  FROM chave k
),
-- The returns and bonus rows of the two forms above (the same columns), the one the keys ask for.
devolucao_regras AS (
  SELECT d.*, false AS periodo FROM devolucao_resumo d CROSS JOIN chave k WHERE k.resumo AND NOT k.periodo
  UNION ALL
  SELECT d.*, true FROM devolucao_periodo d CROSS JOIN chave k WHERE k.periodo
),
-- Both sides in one shape: 'V' sale, 'D' return, '99' bonus. Under `com_linha` and
-- `periodo` a row carries its figures as those summaries add them (header).
linhas AS (
  SELECT 'V' AS operacao, 'VENDA' AS descricao_tipo, CAST(NULL AS varchar) AS motivo,
         f.data_faturamento, f.empresa, f.sequencial_nota_saida, f.numero_nota_fiscal,
         f.serie_nota_fiscal, f.codigo_representante, f.nome_representante, f.codigo_cliente,
         f.descricao_cliente, f.codigo_produto, f.descricao_produto, f.unidade,
         f.sequencial_linha, f.codigo_indice, f.cifra_conversao, f.numero_tabela,
         f.quantidade, f.peso, f.venda_bruta, f.frete, f.comissao, f.icms, f.pis_cofins,
         f.stipi, f.desconto, f.despesas_acessorias,
         -- The summaries' row net deducts the discount unrounded: the row net with the
         -- rounded one given back (no discount counts where the basis or the gross is 0).
         CASE WHEN NOT k.resumo THEN f.venda_liquida
              WHEN f.base = 0 OR f.venda_bruta = 0 THEN f.venda_liquida3
              ELSE round(round(f.venda_liquida + f.desconto - f.desconto_resumo, 3), f.d2) END AS venda_liquida,
         f.custo_total, f.d2, f.d3
  FROM faturamento f
  CROSS JOIN chave k
  UNION ALL
  SELECT d.tipo_devolucao, d.descricao_tipo, d.motivo_devolucao_bo,
         d.data_faturamento, d.empresa, d.sequencial_nota_saida, d.numero_nota_fiscal,
         d.serie_nota_fiscal, d.codigo_representante, d.nome_representante, d.codigo_cliente,
         d.descricao_cliente, d.codigo_produto, d.descricao_produto, d.unidade,
         d.sequencial_linha, d.codigo_indice, d.cifra_conversao, d.numero_tabela,
         d.quantidade, d.peso, d.venda_bruta, d.frete, d.comissao, d.icms, d.pis_cofins,
         d.stipi, d.desconto, d.despesas_acessorias, d.venda_liquida, d.custo_total, d.d2, d.d3
  FROM devolucao_linhas d
  CROSS JOIN chave k
  WHERE NOT k.resumo AND NOT k.periodo
  UNION ALL
  SELECT d.tipo_devolucao, d.descricao_tipo, CAST(NULL AS varchar),
         d.data_faturamento, d.empresa, d.sequencial_nota_saida, d.numero_nota_fiscal,
         d.serie_nota_fiscal, d.codigo_representante, d.nome_representante, d.codigo_cliente,
         d.descricao_cliente, d.codigo_produto, d.descricao_produto, d.unidade,
         d.sequencial_linha, d.codigo_indice, d.cifra_conversao, d.numero_tabela,
         d.quantidade, d.peso,
         CASE WHEN d.periodo THEN round(d.venda_bruta - d.desconto, d.d2) ELSE d.venda_bruta END,
         d.frete, d.comissao,
         CASE WHEN d.periodo THEN round(d.icms, d.d2) ELSE d.icms END,
         d.pis_cofins, d.stipi, d.desconto,
         CASE WHEN d.periodo THEN round(d.despesas_acessorias, d.d2) ELSE d.despesas_acessorias END,
         CASE WHEN d.periodo THEN round(d.venda_liquida_vendas, d.dp)
              ELSE round(round(d.venda_liquida_vendas, 3), d.d2) END,
         CASE WHEN d.periodo THEN round(d.custo_total, d.d2) ELSE d.custo_total END,
         d.d2, d.d3
  FROM devolucao_regras d
),
escolhidas AS (
  SELECT l.*, CASE WHEN k.lado IS NULL AND l.operacao <> 'V' THEN -1 ELSE 1 END AS sinal,
         -- The line that adds this row's net, rounded as it prints (one for all unless
         -- `grupo` says; returns and bonus rows always one).
         CASE WHEN l.operacao <> 'V' THEN NULL
              WHEN k.grupo = 'analitico'
              THEN CAST(ROW(l.data_faturamento, l.codigo_representante, l.empresa, l.nome_representante,
                            l.codigo_produto, l.descricao_produto, l.unidade, l.descricao_cliente,
                            l.numero_nota_fiscal, l.serie_nota_fiscal, l.codigo_indice, l.numero_tabela) AS text)
              WHEN k.grupo = 'cliente'
              THEN CAST(ROW(l.descricao_cliente, l.codigo_produto, l.descricao_produto, l.unidade,
                            l.codigo_indice, l.numero_tabela) AS text)
              WHEN k.grupo = 'sintetico'
              THEN CAST(ROW(l.codigo_produto, l.descricao_produto, l.unidade, l.codigo_indice,
                            l.numero_tabela) AS text)
         END AS grupo
  FROM linhas l
  CROSS JOIN chave_valores k
  WHERE (NOT 'data' = ANY (k.chaves) OR l.data_faturamento IS NOT DISTINCT FROM k.data)
    AND (NOT 'empresa' = ANY (k.chaves) OR l.empresa IS NOT DISTINCT FROM k.empresa)
    AND (NOT 'representante' = ANY (k.chaves) OR l.codigo_representante IS NOT DISTINCT FROM k.representante)
    AND (NOT 'cliente' = ANY (k.chaves) OR l.descricao_cliente IS NOT DISTINCT FROM k.cliente)
    AND (NOT 'codigo_cliente' = ANY (k.chaves) OR l.codigo_cliente IS NOT DISTINCT FROM k.codigo_cliente)
    AND (NOT 'nota' = ANY (k.chaves) OR l.numero_nota_fiscal IS NOT DISTINCT FROM k.nota)
    AND (NOT 'serie' = ANY (k.chaves) OR l.serie_nota_fiscal IS NOT DISTINCT FROM k.serie)
    AND (NOT 'produto' = ANY (k.chaves) OR l.codigo_produto IS NOT DISTINCT FROM k.produto)
    AND (NOT 'descricao_produto' = ANY (k.chaves) OR l.descricao_produto IS NOT DISTINCT FROM k.descricao_produto)
    AND (NOT 'unidade' = ANY (k.chaves) OR l.unidade IS NOT DISTINCT FROM k.unidade)
    AND (NOT 'indice' = ANY (k.chaves) OR l.codigo_indice IS NOT DISTINCT FROM k.indice)
    AND (NOT 'tabela' = ANY (k.chaves) OR l.numero_tabela IS NOT DISTINCT FROM k.tabela)
    AND (NOT 'linha' = ANY (k.chaves) OR l.sequencial_linha IS NOT DISTINCT FROM k.linha)
    AND (NOT 'tipo' = ANY (k.chaves) OR l.descricao_tipo IS NOT DISTINCT FROM k.tipo)
    AND (NOT 'motivo' = ANY (k.chaves) OR l.motivo IS NOT DISTINCT FROM k.motivo)
    AND (NOT 'com_cliente' = ANY (k.chaves) OR l.operacao <> 'V' OR l.codigo_cliente IS NOT NULL)
    AND (NOT 'com_linha' = ANY (k.chaves)
         OR EXISTS (SELECT 1 FROM quira_ven.linha lin WHERE lin.sequencial_linha = l.sequencial_linha))
    AND (NOT 'lado' = ANY (k.chaves)
         OR (k.lado = 'V' AND l.operacao = 'V') OR (k.lado = 'D' AND l.operacao <> 'V'))
),
-- The sum row. Each group (above) adds its rows exactly and rounds its net as its line
-- prints it (to 3, then D2) and its commission to 3; the sum row adds the groups and rounds
-- as the line prints: money to D2, commission to D3, the margin as the net less the cost
-- (under 'sintetico' the groups' margins as those lines print them, added). D2 and D3 of the
-- rows' currency (the same on every row unless currencies are converted, then the largest).
grupos AS (
  SELECT sum(sinal * quantidade) AS quantidade, sum(sinal * peso) AS peso,
         sum(sinal * venda_bruta) AS venda_bruta, sum(sinal * frete) AS frete,
         round(sum(sinal * comissao), 3) AS comissao, sum(sinal * icms) AS icms,
         sum(sinal * pis_cofins) AS pis_cofins, sum(sinal * stipi) AS stipi,
         sum(sinal * desconto) AS desconto, sum(sinal * despesas_acessorias) AS despesas_acessorias,
         round(round(sum(sinal * venda_liquida), 3), max(d2)) AS venda_liquida,
         sum(sinal * coalesce(custo_total, 0)) AS custo_total,
         round(round(round(round(sum(sinal * venda_liquida), 3), max(d2)), 2) - sum(sinal * coalesce(custo_total, 0)),
               max(d2)) AS margem
  FROM escolhidas
  GROUP BY grupo
),
soma AS (
  SELECT max(d2) AS d2, max(d3) AS d3 FROM escolhidas
)
SELECT 0                        AS "ORDEM",
       e.operacao               AS "OPERACAO",
       e.descricao_tipo         AS "DESCRICAO_TIPO",
       e.motivo                 AS "MOTIVO",
       e.data_faturamento       AS "DATA_FATURAMENTO",
       e.empresa                AS "EMPRESA",
       e.sequencial_nota_saida  AS "SEQUENCIAL_NOTA_SAIDA",
       e.numero_nota_fiscal     AS "NUMERO_NOTA_FISCAL",
       e.serie_nota_fiscal      AS "SERIE_NOTA_FISCAL",
       e.codigo_cliente         AS "CODIGO_CLIENTE",
       e.descricao_cliente      AS "DESCRICAO_CLIENTE",
       e.codigo_representante   AS "CODIGO_REPRESENTANTE",
       e.nome_representante     AS "NOME_REPRESENTANTE",
       e.codigo_produto         AS "CODIGO_PRODUTO",
       e.descricao_produto      AS "DESCRICAO_PRODUTO",
       e.unidade                AS "UNIDADE",
       e.sequencial_linha       AS "SEQUENCIAL_LINHA",
       e.codigo_indice          AS "CODIGO_INDICE",
       e.cifra_conversao        AS "CIFRA_CONVERSAO",
       e.numero_tabela          AS "NUMERO_TABELA",
       e.quantidade             AS "QUANTIDADE",
       e.peso                   AS "PESO",
       e.venda_bruta            AS "VENDA_BRUTA",
       e.frete                  AS "FRETE",
       e.comissao               AS "COMISSAO",
       e.icms                   AS "ICMS",
       e.pis_cofins             AS "PIS_COFINS",
       e.stipi                  AS "STIPI",
       e.desconto               AS "DESCONTO",
       e.despesas_acessorias    AS "DESPESAS_ACESSORIAS",
       e.venda_liquida          AS "VENDA_LIQUIDA",
       e.custo_total            AS "CUSTO_TOTAL",
       coalesce(e.venda_liquida, 0) - coalesce(e.custo_total, 0) AS "MARGEM"
FROM escolhidas e
UNION ALL
SELECT 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL,
       NULL, NULL, NULL, NULL, NULL,
       sum(g.quantidade), sum(g.peso),
       round(sum(g.venda_bruta), s.d2), round(sum(g.frete), s.d2),
       round(round(sum(g.comissao), 3), s.d3), round(sum(g.icms), s.d2),
       round(sum(g.pis_cofins), s.d2), round(sum(g.stipi), s.d2),
       round(sum(g.desconto), s.d2), round(sum(g.despesas_acessorias), s.d2),
       round(sum(g.venda_liquida), s.d2),
       round(sum(g.custo_total), s.d2),
       CASE WHEN k.grupo = 'sintetico' THEN round(coalesce(sum(g.margem), 0), s.d2)
            ELSE round(coalesce(sum(g.venda_liquida), 0) - coalesce(sum(g.custo_total), 0), s.d2) END
FROM soma s
CROSS JOIN chave_valores k
LEFT JOIN grupos g ON true
GROUP BY s.d2, s.d3, k.grupo
ORDER BY 1, 5, 6, 8, 9, 7, 2, 14, 11
