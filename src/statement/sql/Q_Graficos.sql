-- Q_Graficos: the series of the statement's charts page, each figure added up as the
-- statement's own lines print it, so that a bar equals the total it stands for.
--
-- Over the synthetic statements' sales billing rows (customer filter strict), three series
-- told apart by SERIE:
--   'LINHA'    a row per product line (CHAVE its key, DESCRICAO its description): the
--              synthetic statement's product lines of the line (product, currency symbol,
--              unit, currency index, price table), each with its net NL, added up: net
--              VENDA_LIQUIDA = Σ round(round(NL, 3), D2), gross VENDA_BRUTA = Σ round(vb, D2),
--              margin APURACAO = Σ round(round(NL, 2) - ct, D2). Rows without a product line
--              are left out, as in the product-line summary.
--   'DIA'      a row per billing day (DATA): the analytic statement's lines of the day (day,
--              company, agent, customer, invoice, product, unit, currency, price table) as its
--              day totals add them: net round(round(Σ NL, 3), D2), gross round(Σ vb, D2),
--              margin round(Σ round(NL, 2) - Σ ct, D2).
--   'CLIENTE'  the 20 customers of largest net (ties by description; CHAVE and DESCRICAO
--              the customer as the statement prints it): the by-customer statement's lines
--              of the customer (customer and product) as its customer totals add them: net
--              round(round(Σ NL, 3), D2), gross round(Σ vb, D2), margin
--              round(Σ round(NL, 2) - Σ ct, D2). VENDA_LIQUIDA_SERIE is the net of every
--              customer, the whole a Pareto's cumulative share is a share of.
-- D2 is the statement currency's (one filtered or converted currency; rows of several
-- indices take the largest). Margin percentages are left to the reader: margin over gross.
-- Ordered by SERIE, then line description, day, or rank.
--
-- Parameters: the statement's whole set (`parametros`); no parameter of its own.
WITH
-- @include parametros.sql
-- @include moeda.sql
-- @include vendas.sql nota_fiscal composicao
-- The synthetic statement's product lines, with their product line.
produtos AS (
  SELECT sequencial_linha, d2,
         round(round(sum(venda_liquida), 3), d2) AS nl,
         sum(venda_bruta) AS vb, sum(custo_total) AS ct
  FROM faturamento
  WHERE sequencial_linha IS NOT NULL
  GROUP BY codigo_produto, descricao_produto, cifra_conversao, unidade, codigo_pais_empresa,
           moeda_nacional, codigo_indice, numero_tabela, sequencial_linha, d2
),
linhas AS (
  SELECT 'LINHA' AS serie, CAST(p.sequencial_linha AS varchar) AS chave, lin.descricao AS descricao,
         CAST(NULL AS timestamp) AS data,
         sum(round(round(p.nl, 3), p.d2)) AS venda_liquida,
         sum(round(p.vb, p.d2)) AS venda_bruta,
         sum(round(round(p.nl, 2) - p.ct, p.d2)) AS apuracao,
         CAST(NULL AS numeric) AS venda_liquida_serie,
         CAST(NULL AS bigint) AS posicao
  FROM produtos p
  JOIN quira_ven.linha lin ON lin.sequencial_linha = p.sequencial_linha
  GROUP BY p.sequencial_linha, lin.descricao
),
-- The analytic statement's lines.
analiticos AS (
  SELECT data_faturamento, d2,
         round(round(sum(venda_liquida), 3), d2) AS nl,
         sum(venda_bruta) AS vb, sum(custo_total) AS ct
  FROM faturamento
  GROUP BY empresa, data_faturamento, codigo_representante, nome_representante, codigo_produto,
           descricao_produto, cifra_conversao, unidade, descricao_cliente, numero_nota_fiscal,
           serie_nota_fiscal, codigo_pais_empresa, moeda_nacional, codigo_indice, numero_tabela, d2
),
dias AS (
  SELECT 'DIA' AS serie, to_char(data_faturamento, 'YYYY-MM-DD') AS chave,
         to_char(data_faturamento, 'DD/MM/YYYY') AS descricao, data_faturamento AS data,
         round(round(sum(nl), 3), max(d2)) AS venda_liquida,
         round(sum(vb), max(d2)) AS venda_bruta,
         round(sum(round(nl, 2)) - sum(ct), max(d2)) AS apuracao,
         CAST(NULL AS numeric) AS venda_liquida_serie,
         CAST(NULL AS bigint) AS posicao
  FROM analiticos
  GROUP BY data_faturamento
),
-- The by-customer statement's lines, and its customers ranked by net.
por_cliente AS (
  SELECT descricao_cliente, d2,
         round(round(sum(venda_liquida), 3), d2) AS nl,
         sum(venda_bruta) AS vb, sum(custo_total) AS ct
  FROM faturamento
  GROUP BY descricao_cliente, codigo_produto, descricao_produto, cifra_conversao, unidade,
           codigo_pais_empresa, moeda_nacional, codigo_indice, numero_tabela, d2
),
clientes AS (
  SELECT c.*,
         sum(c.venda_liquida) OVER () AS venda_liquida_serie,
         row_number() OVER (ORDER BY c.venda_liquida DESC, c.descricao) AS posicao
  FROM (
    SELECT 'CLIENTE' AS serie, descricao_cliente AS chave, descricao_cliente AS descricao,
           CAST(NULL AS timestamp) AS data,
           round(round(sum(nl), 3), max(d2)) AS venda_liquida,
           round(sum(vb), max(d2)) AS venda_bruta,
           round(sum(round(nl, 2)) - sum(ct), max(d2)) AS apuracao
    FROM por_cliente
    GROUP BY descricao_cliente
  ) c
)
SELECT serie AS "SERIE", chave AS "CHAVE", descricao AS "DESCRICAO", data AS "DATA",
       venda_bruta AS "VENDA_BRUTA", venda_liquida AS "VENDA_LIQUIDA", apuracao AS "APURACAO",
       venda_liquida_serie AS "VENDA_LIQUIDA_SERIE"
FROM (
  SELECT * FROM linhas
  UNION ALL
  SELECT * FROM dias
  UNION ALL
  SELECT * FROM clientes WHERE posicao <= 20
) s
ORDER BY CASE serie WHEN 'LINHA' THEN 1 WHEN 'DIA' THEN 2 ELSE 3 END,
         CASE WHEN serie = 'LINHA' THEN descricao END, data, posicao
