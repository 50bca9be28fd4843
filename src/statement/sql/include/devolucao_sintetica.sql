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
  t.fr                     AS "FRETE",
  t.dfx                    AS "DESPESA_FIXA",
  round(t.ic, t.d2)        AS "ICMS",
  t.st                     AS "STIPI",
  t.pc                     AS "PIS_COFINS",
  round(t.da, t.d2)        AS "DESPESAS_ACESSORIAS",
  round(t.g_vb, t.d2)      AS "VENDA_BRUTA_GERAL",
  t.g_fr                   AS "FRETE_GERAL",
  t.g_ic                   AS "ICMS_GERAL",
  t.g_st                   AS "STIPI_GERAL",
  t.g_pc                   AS "PIS_COFINS_GERAL",
  t.g_da                   AS "DESPESAS_ACESSORIAS_GERAL",
-- @if cliente
  CASE WHEN t.cm = 0 OR t.cm IS NULL THEN 0 ELSE round(t.cm, 3) END AS "COMISSAO",
-- @else
  CASE WHEN t.cm = 0 OR t.cm IS NULL THEN 0 ELSE round(t.cm, t.d3) END AS "COMISSAO",
-- @endif
  round(t.g_cm3, t.d3)     AS "COMISSAO_GERAL",
  t.nld                    AS "VENDA_LIQUIDA",
-- @if cliente
  round(round(t.nld, 3), t.d2) AS "TOTAL_VENDA_LIQUIDA",
-- @else
  round(t.nld, 3)          AS "TOTAL_VENDA_LIQUIDA",
-- @endif
  round(t.g_q, 3)          AS "QUANTIDADE_GERAL",
  round(t.g_w, 3)          AS "PESO_GERAL",
  round(t.g_peso_medio, 3) AS "PESO_MEDIO_GERAL",
-- @if cliente
  round(round(t.g_nld, 3), t.d2) AS "TOTAL_VENDA_LIQUIDA_GERAL",
  round(t.g_ct, 3)         AS "CUSTO_TOTAL_GERAL",
-- @else
  round(t.g_vl3, 3)        AS "TOTAL_VENDA_LIQUIDA_GERAL",
  round(t.g_ct, 3)         AS "CUSTO_TOTAL_GERAL",
  0                        AS "BONIFICACAO",
-- @endif
  cab.*
FROM janelas t
CROSS JOIN filtros cab
ORDER BY t.descricao_tipo, t.motivo_devolucao_bo,
-- @if cliente
         t.descricao_cliente,
-- @endif
         t.codigo_produto, t.numero_tabela, t.descricao_produto, t.unidade, t.codigo_indice,
         t.cifra_conversao
