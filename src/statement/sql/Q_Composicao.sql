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
--   com_linha: rows without product line left out, as the product-line summaries count.
-- No key set: every row of the statement.
--
-- One row per billing row (ORDEM 0), in date, document and product order, then one sum row
-- (ORDEM 1). Figures are in the statement's currency, each row's as the statement computes
-- it before grouping: the discount of a sales row rounded to D2, the total cost to 4, the
-- nets unrounded; returns and bonus rows carry the returns net (commission, ICMS,
-- PIS/COFINS and accessory expenses deducted). MARGEM is the net less the cost. The sum row
-- adds the rows exactly and rounds as the line prints: money to D2, commission to D3. Where
-- a line sets both sides against each other (a day's net, a product-line summary) the sum
-- row subtracts the returns and bonus rows from the sales rows; a line of one side sums it.
--
-- Parameters: the statement's whole set (`parametros`) plus the keys above.
WITH
-- @include parametros.sql
-- @include moeda.sql
-- @include vendas.sql cliente_tolerante nota_fiscal composicao
-- @include devolucoes.sql motivo composicao
chave AS NOT MATERIALIZED (
  SELECT string_to_array(coalesce(CAST(:k_chaves AS varchar), ''), ',') AS chaves,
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
         CAST(:k_lado AS varchar)                        AS lado
),
-- Both sides in one shape: 'V' sale, 'D' return, '99' bonus.
linhas AS (
  SELECT 'V' AS operacao, 'VENDA' AS descricao_tipo, CAST(NULL AS varchar) AS motivo,
         f.data_faturamento, f.empresa, f.sequencial_nota_saida, f.numero_nota_fiscal,
         f.serie_nota_fiscal, f.codigo_representante, f.nome_representante, f.codigo_cliente,
         f.descricao_cliente, f.codigo_produto, f.descricao_produto, f.unidade,
         f.sequencial_linha, f.codigo_indice, f.cifra_conversao, f.numero_tabela,
         f.quantidade, f.peso, f.venda_bruta, f.frete, f.comissao, f.icms, f.pis_cofins,
         f.stipi, f.desconto, f.despesas_acessorias, f.venda_liquida, f.custo_total,
         f.d2, f.d3
  FROM faturamento f
  UNION ALL
  SELECT d.tipo_devolucao, d.descricao_tipo, d.motivo_devolucao_bo,
         d.data_faturamento, d.empresa, d.sequencial_nota_saida, d.numero_nota_fiscal,
         d.serie_nota_fiscal, d.codigo_representante, d.nome_representante, d.codigo_cliente,
         d.descricao_cliente, d.codigo_produto, d.descricao_produto, d.unidade,
         d.sequencial_linha, d.codigo_indice, d.cifra_conversao, d.numero_tabela,
         d.quantidade, d.peso, d.venda_bruta, d.frete, d.comissao, d.icms, d.pis_cofins,
         d.stipi, d.desconto, d.despesas_acessorias, d.venda_liquida, d.custo_total,
         d.d2, d.d3
  FROM devolucao_linhas d
),
escolhidas AS (
  SELECT l.*, CASE WHEN l.operacao = 'V' THEN 1 ELSE -1 END AS sinal, k.lado
  FROM linhas l
  CROSS JOIN chave k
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
-- The sum row: one side summed as it stands, both sides as sales less returns and bonus.
-- D2 and D3 of the rows' currency (the same on every row unless currencies are converted,
-- then the largest).
soma AS (
  SELECT count(*) AS linhas, max(d2) AS d2, max(d3) AS d3,
         bool_or(operacao = 'V') AND bool_or(operacao <> 'V') AS ambos
  FROM escolhidas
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
       e.venda_liquida - coalesce(e.custo_total, 0) AS "MARGEM"
FROM escolhidas e
UNION ALL
SELECT 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL,
       NULL, NULL, NULL, NULL, NULL,
       sum(e.s * e.quantidade), sum(e.s * e.peso),
       round(sum(e.s * e.venda_bruta), s.d2), round(sum(e.s * e.frete), s.d2),
       round(round(sum(e.s * e.comissao), 3), s.d3), round(sum(e.s * e.icms), s.d2),
       round(sum(e.s * e.pis_cofins), s.d2), round(sum(e.s * e.stipi), s.d2),
       round(sum(e.s * e.desconto), s.d2), round(sum(e.s * e.despesas_acessorias), s.d2),
       round(round(sum(e.s * e.venda_liquida), 3), s.d2),
       round(sum(e.s * coalesce(e.custo_total, 0)), s.d2),
       round(sum(e.s * (e.venda_liquida - coalesce(e.custo_total, 0))), s.d2)
FROM soma s
LEFT JOIN (SELECT x.*, CASE WHEN so.ambos THEN x.sinal ELSE 1 END AS s
           FROM escolhidas x CROSS JOIN soma so) e ON true
GROUP BY s.d2, s.d3
ORDER BY 1, 5, 6, 8, 9, 7, 2, 14, 11
