-- The synthetic returns statement, whole: shared by Q_DevolucaoSintetico and, with the flag
-- cliente, Q_DevolucaoSinteticoCliente (the customer as a key and a column). Windows: geral
-- G(x) over the whole result. Without the flag the grand net is the rows' sales nets (VL3)
-- and COMISSAO rounds to D3; with it the grand net is the groups' NLD and COMISSAO rounds
-- to 3. Each query's header says the rest.
-- @include returns_rows.sql
-- @if cliente
-- @include devolucao_grupos.sql cliente
-- @else
-- @include devolucao_grupos.sql liquida_vendas
-- @endif
janelas AS (
  SELECT m.*,
         sum(vb) OVER geral AS g_vb, sum(fr) OVER geral AS g_fr, sum(ic) OVER geral AS g_ic,
         sum(st) OVER geral AS g_st, sum(pc) OVER geral AS g_pc, sum(da) OVER geral AS g_da,
         sum(round(cm, 3)) OVER geral AS g_cm3,
         sum(q) OVER geral AS g_q, sum(w) OVER geral AS g_w, sum(ct) OVER geral AS g_ct,
         avg(peso_medio) OVER geral AS g_peso_medio,
-- @if cliente
-- @else
         sum(vl3) OVER geral AS g_vl3,
-- @endif
         sum(nld) OVER geral AS g_nld
  FROM medidas m
  WINDOW geral AS ()
),
-- @include cabecalho.sql cliente_razao colunas
SELECT
-- @if cliente
-- @include devolucao_colunas.sql cliente
-- @else
-- @include devolucao_colunas.sql
-- @endif
  j.fr                     AS "FRETE",
  j.dfx                    AS "DESPESA_FIXA",
  round(j.ic, j.d2)        AS "ICMS",
  j.st                     AS "STIPI",
  j.pc                     AS "PIS_COFINS",
  round(j.da, j.d2)        AS "DESPESAS_ACESSORIAS",
  round(j.g_vb, j.d2)      AS "VENDA_BRUTA_GERAL",
  j.g_fr                   AS "FRETE_GERAL",
  j.g_ic                   AS "ICMS_GERAL",
  j.g_st                   AS "STIPI_GERAL",
  j.g_pc                   AS "PIS_COFINS_GERAL",
  j.g_da                   AS "DESPESAS_ACESSORIAS_GERAL",
-- @if cliente
  CASE WHEN j.cm = 0 OR j.cm IS NULL THEN 0 ELSE round(j.cm, 3) END AS "COMISSAO",
-- @else
  CASE WHEN j.cm = 0 OR j.cm IS NULL THEN 0 ELSE round(j.cm, j.d3) END AS "COMISSAO",
-- @endif
  round(j.g_cm3, j.d3)     AS "COMISSAO_GERAL",
  j.nld                    AS "VENDA_LIQUIDA",
-- @if cliente
  round(round(j.nld, 3), j.d2) AS "TOTAL_VENDA_LIQUIDA",
-- @else
  round(j.nld, 3)          AS "TOTAL_VENDA_LIQUIDA",
-- @endif
  round(j.g_q, 3)          AS "QUANTIDADE_GERAL",
  round(j.g_w, 3)          AS "PESO_GERAL",
  round(j.g_peso_medio, 3) AS "PESO_MEDIO_GERAL",
-- @if cliente
  round(round(j.g_nld, 3), j.d2) AS "TOTAL_VENDA_LIQUIDA_GERAL",
  round(j.g_ct, 3)         AS "CUSTO_TOTAL_GERAL",
-- @else
  round(j.g_vl3, 3)        AS "TOTAL_VENDA_LIQUIDA_GERAL",
  round(j.g_ct, 3)         AS "CUSTO_TOTAL_GERAL",
  0                        AS "BONIFICACAO",
-- @endif
  cab.*
FROM janelas j
CROSS JOIN filtros cab
ORDER BY j.descricao_tipo, j.motivo_devolucao_bo,
-- @if cliente
         j.descricao_cliente,
-- @endif
         j.codigo_produto, j.numero_tabela, j.descricao_produto, j.unidade, j.codigo_indice,
         j.cifra_conversao
