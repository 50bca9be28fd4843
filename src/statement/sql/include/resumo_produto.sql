-- One step of the product-line summaries (resumo.sql): the sales rows `venda_linhas` per
-- product as `venda_produto` or, with the flag devolucao, the returns and bonus rows
-- `devolucao_linhas` per product and type as `devolucao_produto`. The net each side sums: the
-- group's net rounded once with somente_resumo (a return's by the returns formula), else
-- each row's net rounded to 3 and to D2 (a return's by the sales formula). With comparacao
-- each period apart.
-- @if devolucao
devolucao_produto AS (
-- @else
venda_produto AS (
-- @endif
  SELECT sequencial_linha, descricao_linha, cifra_conversao, numero_tabela,
-- @if comparacao
         periodo,
-- @endif
         sum(quantidade) AS quantidade, sum(peso) AS peso, sum(venda_bruta) AS bruta,
-- @if somente_resumo
         round(round(sum(venda_liquida), 3), d2) AS liquida
-- @else
-- @if devolucao
         sum(round(round(venda_liquida_vendas, 3), d2)) AS liquida
-- @else
         sum(round(round(venda_liquida, 3), d2)) AS liquida
-- @endif
-- @endif
-- @if devolucao
  FROM devolucao_linhas
-- @else
  FROM venda_linhas
-- @endif
  GROUP BY codigo_produto, descricao_produto, cifra_conversao, unidade, p_data_inicial,
           p_data_final, sequencial_linha, descricao_linha, codigo_pais_empresa, moeda_nacional,
           codigo_indice, numero_tabela, d2
-- @if devolucao
           , tipo_devolucao, descricao_tipo
-- @endif
-- @if comparacao
           , periodo
-- @endif
),
