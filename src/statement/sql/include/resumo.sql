-- The product-line summaries, whole: Q_ResumoFaturamento and, with the flag somente_resumo,
-- Q_RelatorioSomenteResumo (group nets instead of row nets, and the filter descriptions
-- first). Each query's header says how its nets are rounded. With the flag comparacao the
-- rows of both periods are read at once and every step keeps them apart by their period
-- (periodo), up to the last, which sets the periods side by side per line.
WITH
-- @include parametros.sql
-- @if comparacao
-- @include comparacao.sql
-- @include moeda.sql comparacao
-- Sales billing rows of products with a line, both periods.
-- @include vendas.sql resumo comparacao
-- Returns and bonus rows of products with a line, both periods.
-- @include devolucoes.sql resumo comparacao
-- @else
-- @include moeda.sql
-- Sales billing rows of products with a line.
-- @include vendas.sql resumo
-- Returns and bonus rows of products with a line.
-- @include devolucoes.sql resumo
-- @endif
-- Per sales row: gross and the row net, which deducts commission, ICMS, PIS/COFINS, ICMS
-- substitution plus IPI, discount and accessory expenses. The row net (u - f - s) * b, with
-- u = VB/b, f = FRETE/b, s = S/b, is multiplied out so no quotient is cut: VB - FRETE - S,
-- with the same guards.
venda_linhas AS (
  SELECT f.*, v.vb AS venda_bruta,
         CASE WHEN v.b = 0 THEN 0
              ELSE (CASE WHEN v.vb = 0 THEN 0 ELSE v.vb END)
                   - f.frete - (CASE WHEN v.vb = 0 OR v.s = 0 THEN 0 ELSE v.s END) END AS venda_liquida
  FROM faturamento f
  CROSS JOIN LATERAL (
    SELECT CASE WHEN f.unidade <> 'KG' THEN f.quantidade ELSE f.peso END AS b,
           f.venda_bruta_temp + f.frete + f.stipi + f.despesas_acessorias AS vb,
           f.comissao + f.icms + f.pis_cofins + f.stipi + f.desconto + f.despesas_acessorias AS s
  ) v
),
-- Steps 1 and 2: sales per product, and returns and bonus per product and type.
-- @if comparacao
-- @if somente_resumo
-- @include resumo_produto.sql comparacao somente_resumo
-- @include resumo_produto.sql comparacao somente_resumo devolucao
-- @else
-- @include resumo_produto.sql comparacao
-- @include resumo_produto.sql comparacao devolucao
-- @endif
-- @else
-- @if somente_resumo
-- @include resumo_produto.sql somente_resumo
-- @include resumo_produto.sql somente_resumo devolucao
-- @else
-- @include resumo_produto.sql
-- @include resumo_produto.sql devolucao
-- @endif
-- @endif
-- Step 3: sales per line, unrounded.
venda_linha AS (
  SELECT sequencial_linha, descricao_linha, cifra_conversao, numero_tabela,
-- @if comparacao
         periodo,
-- @endif
         sum(quantidade) AS quantidade, sum(peso) AS peso, sum(bruta) AS bruta, sum(liquida) AS liquida
  FROM venda_produto
  GROUP BY sequencial_linha, descricao_linha, cifra_conversao, numero_tabela
-- @if comparacao
           , periodo
-- @endif
),
-- Step 4: returns and bonus per line.
devolucao_linha AS (
  SELECT sequencial_linha, descricao_linha, cifra_conversao, numero_tabela,
-- @if comparacao
         periodo,
-- @endif
         round(sum(quantidade), 3) AS quantidade, round(sum(peso), 3) AS peso,
-- @if somente_resumo
         round(sum(bruta), 3) AS bruta, round(sum(liquida), 3) AS liquida
-- @else
         round(sum(bruta), 3) AS bruta, round(sum(liquida), 2) AS liquida
-- @endif
  FROM devolucao_produto
  GROUP BY sequencial_linha, descricao_linha, cifra_conversao, numero_tabela
-- @if comparacao
           , periodo
-- @endif
),
-- Step 5: both sides, each line row once.
combinado AS (
  SELECT sequencial_linha, descricao_linha, cifra_conversao, numero_tabela,
-- @if comparacao
         periodo,
-- @endif
         quantidade AS quantidade_fat, peso AS peso_fat, bruta AS bruta_fat, liquida AS liquida_fat,
         0 AS quantidade_dev, 0 AS peso_dev, 0 AS bruta_dev, 0 AS liquida_dev
  FROM venda_linha
  UNION ALL
  SELECT sequencial_linha, descricao_linha, cifra_conversao, numero_tabela,
-- @if comparacao
         periodo,
-- @endif
         0, 0, 0, 0,
         coalesce(quantidade, 0), coalesce(peso, 0), coalesce(bruta, 0), coalesce(liquida, 0)
  FROM devolucao_linha
),
-- Step 6: per line, sales less returns.
resumo AS (
  SELECT sequencial_linha, descricao_linha, cifra_conversao, numero_tabela,
-- @if comparacao
         periodo,
-- @endif
         sum(quantidade_fat) AS quantidade_fat, sum(peso_fat) AS peso_fat,
         sum(bruta_fat) AS total_venda_bruta_fat, sum(liquida_fat) AS total_venda_fat,
         sum(quantidade_dev) AS quantidade_dev, sum(peso_dev) AS peso_dev,
         sum(bruta_dev) AS total_venda_bruta_dev, sum(liquida_dev) AS total_venda_dev,
         sum(coalesce(quantidade_fat, 0) - coalesce(quantidade_dev, 0)) AS quantidade_liquida,
         sum(coalesce(peso_fat, 0) - coalesce(peso_dev, 0)) AS peso_liquido,
         sum(coalesce(bruta_fat, 0) - coalesce(bruta_dev, 0)) AS total_venda_bruta,
         sum(coalesce(liquida_fat, 0) - coalesce(liquida_dev, 0)) AS total_venda_liquida
  FROM combinado
  GROUP BY sequencial_linha, descricao_linha, cifra_conversao, numero_tabela
-- @if comparacao
           , periodo
-- @endif
),
-- @if comparacao
-- Both periods side by side: one row per line key that has rows in either period (the
-- grouping is their full outer join on the key, null price tables matching as the summary's
-- grouping matches them). A side without rows reads 0 and tags the row: NOVO (no compare
-- rows) or PERDIDO (no current rows).
lado_a_lado AS (
  SELECT sequencial_linha, descricao_linha, cifra_conversao, numero_tabela,
         CASE WHEN NOT bool_or(periodo = 'C') THEN 'NOVO'
              WHEN NOT bool_or(periodo = 'A') THEN 'PERDIDO' END AS situacao,
         coalesce(sum(quantidade_liquida) FILTER (WHERE periodo = 'A'), 0)  AS q_a,
         coalesce(sum(quantidade_liquida) FILTER (WHERE periodo = 'C'), 0)  AS q_c,
         coalesce(sum(peso_liquido) FILTER (WHERE periodo = 'A'), 0)        AS w_a,
         coalesce(sum(peso_liquido) FILTER (WHERE periodo = 'C'), 0)        AS w_c,
         coalesce(sum(total_venda_bruta) FILTER (WHERE periodo = 'A'), 0)   AS vb_a,
         coalesce(sum(total_venda_bruta) FILTER (WHERE periodo = 'C'), 0)   AS vb_c,
         coalesce(sum(total_venda_liquida) FILTER (WHERE periodo = 'A'), 0) AS nl_a,
         coalesce(sum(total_venda_liquida) FILTER (WHERE periodo = 'C'), 0) AS nl_c
  FROM resumo
  GROUP BY sequencial_linha, descricao_linha, cifra_conversao, numero_tabela
),
geral AS (
  SELECT l.*,
         sum(q_a) OVER () AS g_q_a,   sum(q_c) OVER () AS g_q_c,
         sum(w_a) OVER () AS g_w_a,   sum(w_c) OVER () AS g_w_c,
         sum(vb_a) OVER () AS g_vb_a, sum(vb_c) OVER () AS g_vb_c,
         sum(nl_a) OVER () AS g_nl_a, sum(nl_c) OVER () AS g_nl_c
  FROM lado_a_lado l
),
-- @include cabecalho.sql colunas
SELECT
  cab.*,
  cmp.p_data_inicial_comparacao AS "P_DATA_INICIAL_COMPARACAO",
  cmp.p_data_final_comparacao   AS "P_DATA_FINAL_COMPARACAO",
  cmp.data_cotacao_comparacao   AS "DATA_COTACAO_COMPARACAO",
  g.sequencial_linha       AS "SEQUENCIAL_LINHA",
  g.descricao_linha        AS "DESCRICAO_LINHA",
  g.cifra_conversao        AS "CIFRA_CONVERSAO",
  g.numero_tabela          AS "NUMERO_TABELA",
  g.situacao               AS "SITUACAO",
  g.q_a AS "QUANTIDADE_LIQUIDA",   g.q_c AS "QUANTIDADE_LIQUIDA_COMPARACAO",  g.q_a - g.q_c AS "QUANTIDADE_LIQUIDA_DELTA",
  g.w_a AS "PESO_LIQUIDO",         g.w_c AS "PESO_LIQUIDO_COMPARACAO",        g.w_a - g.w_c AS "PESO_LIQUIDO_DELTA",
  g.vb_a AS "TOTAL_VENDA_BRUTA",   g.vb_c AS "TOTAL_VENDA_BRUTA_COMPARACAO",  g.vb_a - g.vb_c AS "TOTAL_VENDA_BRUTA_DELTA",
  g.nl_a AS "TOTAL_VENDA_LIQUIDA", g.nl_c AS "TOTAL_VENDA_LIQUIDA_COMPARACAO", g.nl_a - g.nl_c AS "TOTAL_VENDA_LIQUIDA_DELTA",
  g.g_q_a AS "QUANTIDADE_LIQUIDA_GERAL",   g.g_q_c AS "QUANTIDADE_LIQUIDA_GERAL_COMPARACAO",
  g.g_w_a AS "PESO_LIQUIDO_GERAL",         g.g_w_c AS "PESO_LIQUIDO_GERAL_COMPARACAO",
  g.g_vb_a AS "TOTAL_VENDA_BRUTA_GERAL",   g.g_vb_c AS "TOTAL_VENDA_BRUTA_GERAL_COMPARACAO",
  g.g_nl_a AS "TOTAL_VENDA_LIQUIDA_GERAL", g.g_nl_c AS "TOTAL_VENDA_LIQUIDA_GERAL_COMPARACAO"
FROM geral g
CROSS JOIN filtros cab
CROSS JOIN comparacao cmp
ORDER BY g.descricao_linha, g.sequencial_linha, g.cifra_conversao, g.numero_tabela
-- @else
geral AS (
  SELECT r.*,
         sum(r.peso_liquido) OVER () AS peso_liquido_geral,
         sum(r.total_venda_bruta) OVER () AS total_venda_bruta_geral
  FROM resumo r
-- @if somente_resumo
),
-- @include cabecalho.sql colunas
-- @else
)
-- @endif
SELECT
-- @if somente_resumo
  cab.*,
-- @endif
  g.sequencial_linha       AS "SEQUENCIAL_LINHA",
  g.descricao_linha        AS "DESCRICAO_LINHA",
  g.cifra_conversao        AS "CIFRA_CONVERSAO",
  g.numero_tabela          AS "NUMERO_TABELA",
  g.quantidade_fat         AS "QUANTIDADE_FAT",
  g.peso_fat               AS "PESO_FAT",
  g.total_venda_bruta_fat  AS "TOTAL_VENDA_BRUTA_FAT",
  g.total_venda_fat        AS "TOTAL_VENDA_FAT",
  g.quantidade_dev         AS "QUANTIDADE_DEV",
  g.peso_dev               AS "PESO_DEV",
  g.total_venda_bruta_dev  AS "TOTAL_VENDA_BRUTA_DEV",
  g.total_venda_dev        AS "TOTAL_VENDA_DEV",
  g.quantidade_liquida     AS "QUANTIDADE_LIQUIDA",
  g.peso_liquido           AS "PESO_LIQUIDO",
  g.total_venda_bruta      AS "TOTAL_VENDA_BRUTA",
  g.total_venda_liquida    AS "TOTAL_VENDA_LIQUIDA",
  CASE WHEN g.peso_liquido <= 0 THEN 0
       ELSE g.total_venda_bruta / g.peso_liquido END AS "TOTAL_MEDIO_BRUTO",
  CASE WHEN g.peso_liquido_geral <= 0 THEN 0
       ELSE g.total_venda_bruta_geral / g.peso_liquido_geral END AS "TOTAL_MEDIO_BRUTO_GERAL"
FROM geral g
-- @if somente_resumo
CROSS JOIN filtros cab
-- @endif
ORDER BY g.descricao_linha, g.sequencial_linha, g.cifra_conversao, g.numero_tabela
-- @endif
