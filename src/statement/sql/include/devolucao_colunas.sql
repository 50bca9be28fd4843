-- The returns statements' first columns: the group's product, type, currency and reason
-- (and with the flag dia its billing day, with cliente its customer), then its measures.
  t.codigo_produto         AS "CODIGO_PRODUTO",
  t.descricao_produto      AS "DESCRICAO_PRODUTO",
  t.unidade                AS "UNIDADE",
  t.descricao_tipo         AS "DESCRICAO_TIPO",
  t.cifra_conversao        AS "CIFRA_CONVERSAO",
  t.codigo_pais_empresa    AS "CODIGO_PAIS_EMPRESA",
  t.moeda_nacional         AS "MOEDA_NACIONAL",
  t.codigo_indice          AS "CODIGO_INDICE",
  t.motivo_devolucao_bo    AS "MOTIVO_DEVOLUCAO_BO",
  t.numero_tabela          AS "NUMERO_TABELA",
-- @if dia
  t.data_faturamento       AS "DATA_FATURAMENTO",
  coalesce(t.custo, 0)     AS "CUSTO",
-- @else
-- @if cliente
  t.descricao_cliente      AS "DESCRICAO_CLIENTE",
-- @endif
  t.custo                  AS "CUSTO",
-- @endif
  t.ct                     AS "CUSTO_TOTAL",
  t.q                      AS "QUANTIDADE",
  t.w                      AS "PESO",
  t.peso_medio             AS "PESO_MEDIO",
-- @include preco.sql
  round(t.vb, t.d2)        AS "VENDA_BRUTA",
