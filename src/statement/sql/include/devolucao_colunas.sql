-- The returns statements' first columns: the group's product, type, currency and reason
-- (and with the flag dia its billing day, with cliente its customer), then its measures.
  j.codigo_produto         AS "CODIGO_PRODUTO",
  j.descricao_produto      AS "DESCRICAO_PRODUTO",
  j.unidade                AS "UNIDADE",
  j.descricao_tipo         AS "DESCRICAO_TIPO",
  j.cifra_conversao        AS "CIFRA_CONVERSAO",
  j.codigo_pais_empresa    AS "CODIGO_PAIS_EMPRESA",
  j.moeda_nacional         AS "MOEDA_NACIONAL",
  j.codigo_indice          AS "CODIGO_INDICE",
  j.motivo_devolucao_bo    AS "MOTIVO_DEVOLUCAO_BO",
  j.numero_tabela          AS "NUMERO_TABELA",
-- @if dia
  j.data_faturamento       AS "DATA_FATURAMENTO",
  coalesce(j.custo, 0)     AS "CUSTO",
-- @else
-- @if cliente
  j.descricao_cliente      AS "DESCRICAO_CLIENTE",
-- @endif
  j.custo                  AS "CUSTO",
-- @endif
  j.ct                     AS "CUSTO_TOTAL",
  j.q                      AS "QUANTIDADE",
  j.w                      AS "PESO",
  j.peso_medio             AS "PESO_MEDIO",
  round(CASE WHEN j.b = 0 THEN 0 WHEN j.vb = 0 THEN 0
             ELSE round(j.vb / j.b, j.dp) END, j.dp) AS "PRECO",
  round(j.vb, j.d2)        AS "VENDA_BRUTA",
