-- The returns statements' groups over `devolucao_linhas`: one row per product, type and
-- reason (and currency, price table and decimal-places setting) with its sums, then the
-- group measures. The group's net NLD = round(round(sum of the returns nets, 3), D2).
-- Flags of the including query:
--   dia             the billing day is a key (Q_Devolucoes)
--   cliente         the customer (code and legal name) is a key
--   custo_zero      a row without cost adds 0 to CUSTO_TOTAL, so a group of such rows
--                   has 0, not null (Q_Devolucoes)
--   liquida_vendas  VL3: the rows' sales nets, each rounded to 3 and D2, summed
grupos AS (
  SELECT codigo_produto, descricao_produto, unidade, tipo_devolucao, descricao_tipo,
         cifra_conversao, codigo_pais_empresa, moeda_nacional, codigo_indice,
         motivo_devolucao_bo, numero_tabela,
-- @if dia
         data_faturamento,
-- @endif
-- @if cliente
         descricao_cliente,
-- @endif
         d2, d3, dp,
         sum(quantidade) AS q, sum(peso) AS w, sum(venda_bruta) AS vb,
-- @if custo_zero
         sum(coalesce(custo_total, 0)) AS ct,
-- @else
         sum(custo_total) AS ct,
-- @endif
         sum(frete) AS fr, sum(comissao) AS cm, sum(icms) AS ic, sum(stipi) AS st,
         sum(pis_cofins) AS pc, sum(despesas_acessorias) AS da, sum(despesa_fixa) AS dfx,
-- @if liquida_vendas
         sum(round(round(venda_liquida_vendas, 3), d2)) AS vl3,
-- @endif
         round(round(sum(venda_liquida), 3), d2) AS nld
  FROM devolucao_linhas
  GROUP BY codigo_produto, descricao_produto, unidade, tipo_devolucao, descricao_tipo,
           cifra_conversao, codigo_pais_empresa, moeda_nacional, codigo_indice,
           motivo_devolucao_bo, numero_tabela,
-- @if dia
           data_faturamento,
-- @endif
-- @if cliente
           descricao_cliente,
-- @endif
           d2, d3, dp
),
-- @include medidas.sql
