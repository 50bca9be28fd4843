-- Q_DevolucaoSinteticoCliente: returns and bonus deliveries for the synthetic statement per
-- customer, one row per type, reason, customer (code and legal name) and product.
--
-- Rows: the returns branch (category operation "D", with a returned quantity or weight) and
-- the bonus branch (operation "B"), united with duplicates kept. Order and customer filters
-- are tolerant for returns and strict for bonus rows (a bonus without order or customer is
-- never listed); neither branch is filtered by invoice situation. A return under a reason
-- that breaks by weight (quebra_peso) counts its weight and no quantity. With the break by
-- reason on, the reason description ("DEVOLUÇÃO" without reason, "BONIFICACAO" for bonus
-- rows) is a grouping key; with it off the label is null and reasons fall together.
--
-- Windows: geral G(x) over the whole result; every total column repeats on every row.
--
-- The returns net deducts commission, ICMS, PIS/COFINS and accessory expenses only (ICMS
-- substitution, IPI and discount stay in it); a row whose commission is null and whose gross
-- is not 0 has a null net and adds nothing to a group's net NLD = round(round(sum, 3), D2).
--
-- Rounding. Per row CUSTO_TOTAL to 4 and the discount unrounded. COMISSAO rounds to 3 decimals
-- whatever the currency; TOTAL_VENDA_LIQUIDA and the grand net round the groups' NLD to 3 and
-- to D2. Customer totals are left to the layout.
--
-- Parameters: every statement parameter is cast once in `parametros`; a parameter this
-- query does not need is still declared there, so one binding routine serves every query.
WITH parametros AS NOT MATERIALIZED (
  SELECT
    CAST(:p_codigo_representante AS numeric)          AS p_codigo_representante,
    CAST(:codigo_cliente AS numeric)                  AS codigo_cliente,
    CAST(:sequencial_pedido AS numeric)               AS sequencial_pedido,
    CAST(:codigo_produto AS numeric)                  AS codigo_produto,
    CAST(:codigo_almoxarifado AS numeric)             AS codigo_almoxarifado,
    CAST(:p_data_inicial AS timestamp)                AS p_data_inicial,
    CAST(:p_data_final AS timestamp)                  AS p_data_final,
    nullif(CAST(:cliente_matriz AS varchar), '')      AS cliente_matriz,
    CAST(:empresa AS numeric)                         AS empresa,
    CAST(:sequencial_linha AS numeric)                AS sequencial_linha,
    CAST(:tabelapreco AS numeric)                     AS tabelapreco,
    CAST(:sequencial_regiao_venda AS numeric)         AS sequencial_regiao_venda,
    CAST(:categoria_saida AS numeric)                 AS categoria_saida,
    CAST(:sequencial_tipo_cliente AS numeric)         AS sequencial_tipo_cliente,
    nullif(CAST(:VENDAS AS varchar), '')              AS vendas,
    nullif(CAST(:TRANSFERENCIA AS varchar), '')       AS transferencia,
    CAST(:filtra_moeda AS numeric)                    AS filtra_moeda,
    CAST(:codigo_moeda AS numeric)                    AS codigo_moeda,
    CAST(:data_cotacao AS date)                       AS data_cotacao,
    CAST(:valor_cotacao AS numeric)                   AS valor_cotacao,
    CAST(:utiliza_quebra_motivo AS numeric)           AS utiliza_quebra_motivo,
    CAST(:lista_tabela_preco AS numeric)              AS lista_tabela_preco
),
-- Currency rows: filter mode keeps the chosen index unconverted; conversion mode keeps every
-- index with its factor into the chosen one (the function runs once per index, here).
moeda AS MATERIALIZED (
  SELECT i.codigo_indice,
         max(CASE WHEN i.codigo_indice = par.codigo_moeda THEN i.cifra END) OVER () AS cifra_conversao,
         CASE WHEN par.filtra_moeda = 0
              THEN quira_fin.conversao_moedas2(i.codigo_indice, par.codigo_moeda,
                                               par.data_cotacao, par.valor_cotacao)
              ELSE 1 END AS indice_conversao
  FROM quira_fin.indice i
  CROSS JOIN parametros par
  WHERE i.codigo_indice = CASE WHEN par.filtra_moeda = 1 THEN par.codigo_moeda ELSE i.codigo_indice END
),
-- The two branches, with what differs between them.
ramos AS (
  SELECT rvf.codigo_empresa, rvf.data_faturamento, rvf.codigo_representante, rvf.codigo_produto,
         rvf.descricao_produto, rvf.sequencial_produto, rvf.codigo_unidade_medida,
         rvf.quantidade_peso, rvf.valor_produto_item, rvf.valor_frete, rvf.valor_icms,
         rvf.icms_st, rvf.valor_ipi, rvf.valor_pis, rvf.valor_cofins, rvf.desconto_item,
         rvf.despesas_acessorias, rvf.codigo_cliente, rvf.razao_social_cliente,
         rvf.cgc_matriz_cliente, rvf.codigo_indice, rvf.numero_tabela,
         rvf.sequencial_tabela_preco, rvf.categoria_saida, rvf.sequencial_linha,
         rvf.sequencial_regiao_venda, rvf.sequencial_tipo_cliente,
         'D'                                                  AS tipo_devolucao,
         'DEVOLUÇÃO'                                          AS descricao_tipo,
         CASE WHEN par.utiliza_quebra_motivo = 1
              THEN coalesce(mot.descricao, 'DEVOLUÇÃO') END   AS motivo_devolucao_bo,
         CASE WHEN coalesce(mot.quebra_peso, 0) = 0
              THEN coalesce(rvf.quantidade_devolvida, 0) ELSE 0 END AS quantidade,
         coalesce(rvf.peso_devolvido, 0)                      AS peso,
         rvf.comissao                                         AS comissao
  FROM quira_ven.v_relacao_faturamento rvf
  CROSS JOIN parametros par
  LEFT JOIN quira_ven.motivo_devolucao_venda mot
         ON mot.codigo_motivo_devolucao_venda = rvf.codigo_motivo_devolucao_venda
  WHERE rvf.operacao_categoria = 'D'
    AND (rvf.quantidade_devolvida <> 0 OR coalesce(rvf.peso_devolvido, 0) <> 0)
    AND (par.sequencial_pedido = 0 OR coalesce(rvf.sequencial_pedido, 0) = par.sequencial_pedido)
    AND (par.codigo_cliente = 0 OR coalesce(rvf.codigo_cliente, 0) = par.codigo_cliente)
  UNION ALL
  SELECT rvf.codigo_empresa, rvf.data_faturamento, rvf.codigo_representante, rvf.codigo_produto,
         rvf.descricao_produto, rvf.sequencial_produto, rvf.codigo_unidade_medida,
         rvf.quantidade_peso, rvf.valor_produto_item, rvf.valor_frete, rvf.valor_icms,
         rvf.icms_st, rvf.valor_ipi, rvf.valor_pis, rvf.valor_cofins, rvf.desconto_item,
         rvf.despesas_acessorias, rvf.codigo_cliente, rvf.razao_social_cliente,
         rvf.cgc_matriz_cliente, rvf.codigo_indice, rvf.numero_tabela,
         rvf.sequencial_tabela_preco, rvf.categoria_saida, rvf.sequencial_linha,
         rvf.sequencial_regiao_venda, rvf.sequencial_tipo_cliente,
         '99',
         rvf.descricao_categoria,
         CASE WHEN par.utiliza_quebra_motivo = 1 THEN 'BONIFICACAO' END,
         coalesce(rvf.quantidade_unitaria, 0),
         coalesce(rvf.quantidade_peso, 0),
         0
  FROM quira_ven.v_relacao_faturamento rvf
  CROSS JOIN parametros par
  WHERE rvf.operacao_categoria = 'B'
    AND (CASE WHEN par.sequencial_pedido = 0 THEN rvf.sequencial_pedido IS NOT NULL
              ELSE rvf.sequencial_pedido = par.sequencial_pedido END)
    AND (CASE WHEN par.codigo_cliente = 0 THEN rvf.codigo_cliente IS NOT NULL
              ELSE rvf.codigo_cliente = par.codigo_cliente END)
),
-- Returns and bonus rows: source, the filters both branches share, per-row measures.
faturamento AS (
  SELECT
    CAST(nullif(r.codigo_produto, '') AS numeric)            AS codigo_produto,
    r.descricao_produto,
    bas.unidade,
    r.tipo_devolucao,
    r.descricao_tipo,
    moe.cifra_conversao,
    cfg.codigo_pais_empresa,
    cfg.moeda_nacional,
    r.codigo_indice,
    r.motivo_devolucao_bo,
    CASE WHEN par.lista_tabela_preco = 1 THEN r.numero_tabela END AS numero_tabela,
    date_trunc('day', r.data_faturamento)                    AS data_faturamento,
    concat(trim_scale(r.codigo_cliente), ' - ', r.razao_social_cliente) AS descricao_cliente,
    r.quantidade,
    r.peso,
    moe.indice_conversao * r.valor_produto_item              AS venda_bruta_temp,
    moe.indice_conversao * r.comissao                        AS comissao,
    moe.indice_conversao * coalesce(r.valor_frete, 0)        AS frete,
    moe.indice_conversao * coalesce(r.valor_icms, 0)         AS icms,
    moe.indice_conversao * (coalesce(r.icms_st, 0) + coalesce(r.valor_ipi, 0))     AS stipi,
    moe.indice_conversao * (coalesce(r.valor_pis, 0) + coalesce(r.valor_cofins, 0)) AS pis_cofins,
    moe.indice_conversao * coalesce(r.desconto_item, 0)      AS desconto,
    moe.indice_conversao * coalesce(r.despesas_acessorias, 0) AS despesas_acessorias,
    0                                                        AS despesa_fixa,
    moe.indice_conversao * coalesce(quira_mat.custo_medio_composto(
        r.sequencial_produto, r.data_faturamento, r.codigo_empresa,
        par.codigo_almoxarifado, r.quantidade_peso), 0)      AS custo,
    dec.d2, dec.d3, dec.dp
  FROM ramos r
  CROSS JOIN parametros par
  JOIN quira_mat.almoxarifado alm ON alm.codigo_almoxarifado = par.codigo_almoxarifado
  JOIN moeda moe ON moe.codigo_indice = r.codigo_indice
  -- The settings row (at most one: its key is the constant true). LIMIT 1 tells the planner so
  -- even before the table has statistics; otherwise it guesses hundreds of rows and the
  -- inflated estimates bring JIT compilation and nested loops over the billing rows.
  CROSS JOIN (SELECT c.codigo_pais_empresa, c.moeda_nacional FROM quira.config_quira c LIMIT 1) cfg
  -- Unit basis: "KG", and no unit at all, weigh; every other unit counts.
  CROSS JOIN LATERAL (SELECT nullif(r.codigo_unidade_medida, '') AS unidade) bas
  -- Decimal places: D2 money, D3 commission, DP unit price.
  CROSS JOIN LATERAL (
    SELECT CASE WHEN cfg.codigo_pais_empresa = 5860
                 AND cfg.moeda_nacional IS NOT DISTINCT FROM r.codigo_indice THEN 0 ELSE 2 END AS d2,
           CASE WHEN cfg.codigo_pais_empresa = 5860
                 AND cfg.moeda_nacional IS NOT DISTINCT FROM r.codigo_indice THEN 0 ELSE 3 END AS d3,
           CASE WHEN cfg.codigo_pais_empresa = 5860
                 AND cfg.moeda_nacional IS NOT DISTINCT FROM r.codigo_indice THEN 0
                WHEN cfg.codigo_pais_empresa = 5860
                 THEN CASE WHEN r.codigo_indice = 2 THEN 3 ELSE 2 END
                ELSE 2 END AS dp
  ) dec
  WHERE ((par.empresa = 1 AND r.codigo_empresa IN (SELECT ci.numero FROM quira.clausula_in ci WHERE ci.chave = 2))
         OR par.empresa = 0)
    AND (par.p_codigo_representante = 0 OR coalesce(r.codigo_representante, 0) = par.p_codigo_representante)
    AND (CASE WHEN par.codigo_produto = 0 THEN nullif(r.codigo_produto, '') IS NOT NULL
              ELSE CAST(nullif(r.codigo_produto, '') AS numeric) = par.codigo_produto END)
    AND r.data_faturamento >= date_trunc('day', par.p_data_inicial)
    AND r.data_faturamento < date_trunc('day', par.p_data_final) + interval '1 day'
    AND (par.cliente_matriz IS NULL OR coalesce(nullif(r.cgc_matriz_cliente, ''), 'x') = par.cliente_matriz)
    AND ((par.sequencial_linha = 1 AND r.sequencial_linha IN (SELECT ci.numero FROM quira.clausula_in ci WHERE ci.chave = 5))
         OR par.sequencial_linha = 0)
    AND (par.sequencial_regiao_venda = 0 OR coalesce(r.sequencial_regiao_venda, 0) = par.sequencial_regiao_venda)
    AND (par.sequencial_tipo_cliente = 0 OR coalesce(r.sequencial_tipo_cliente, 0) = par.sequencial_tipo_cliente)
    AND (par.categoria_saida = 0 OR coalesce(r.categoria_saida, 0) = par.categoria_saida)
    AND ((par.tabelapreco = 1 AND r.sequencial_tabela_preco IN (SELECT ci.numero FROM quira.clausula_in ci WHERE ci.chave = 4))
         OR par.tabelapreco = 0)
),
-- Per row: total cost, gross and the returns row net.
-- A row net (u - f - s) * b, with u = VB/b, f = FRETE/b, s = S/b, is multiplied out so no
-- quotient is cut to the server's division scale: VB - FRETE - S, with the same guards.
linhas AS (
  SELECT f.*,
         round(f.custo * v.b, 4) AS custo_total,
         v.vb AS venda_bruta,
         CASE WHEN v.b = 0 THEN 0
              ELSE (CASE WHEN v.vb = 0 THEN 0 ELSE v.vb END)
                   - f.frete
                   - (CASE WHEN v.vb = 0 OR v.s_dev = 0 THEN 0 ELSE v.s_dev END) END AS venda_liquida
  FROM faturamento f
  CROSS JOIN LATERAL (
    SELECT CASE WHEN f.unidade <> 'KG' THEN f.quantidade ELSE f.peso END AS b,
           f.venda_bruta_temp + f.frete + f.stipi + f.despesas_acessorias AS vb,
           f.comissao + f.icms + f.pis_cofins + f.despesas_acessorias AS s_dev
  ) v
),
grupos AS (
  SELECT codigo_produto, descricao_produto, unidade, tipo_devolucao, descricao_tipo,
         cifra_conversao, codigo_pais_empresa, moeda_nacional, codigo_indice,
         motivo_devolucao_bo, numero_tabela, descricao_cliente, d2, d3, dp,
         sum(quantidade) AS q, sum(peso) AS w, sum(venda_bruta) AS vb, sum(custo_total) AS ct,
         sum(frete) AS fr, sum(comissao) AS cm, sum(icms) AS ic, sum(stipi) AS st,
         sum(pis_cofins) AS pc, sum(despesas_acessorias) AS da, sum(despesa_fixa) AS dfx,
         round(round(sum(venda_liquida), 3), d2) AS nld
  FROM linhas
  GROUP BY codigo_produto, descricao_produto, unidade, tipo_devolucao, descricao_tipo,
         cifra_conversao, codigo_pais_empresa, moeda_nacional, codigo_indice,
         motivo_devolucao_bo, numero_tabela, descricao_cliente, d2, d3, dp
),
medidas AS (
  SELECT g.*,
         CASE WHEN g.unidade <> 'KG' THEN g.q ELSE g.w END AS b,
         CASE WHEN g.ct = 0 THEN 0
              WHEN (CASE WHEN g.unidade <> 'KG' THEN g.q ELSE g.w END) = 0 THEN 0
              ELSE round(g.ct / CASE WHEN g.unidade <> 'KG' THEN g.q ELSE g.w END, 4) END AS custo,
         CASE WHEN g.w = 0 THEN 0 WHEN g.q = 0 THEN 0 ELSE round(g.w / g.q, 2) END AS peso_medio
  FROM grupos g
),
janelas AS (
  SELECT m.*,
         sum(vb) OVER geral AS g_vb, sum(fr) OVER geral AS g_fr, sum(ic) OVER geral AS g_ic,
         sum(st) OVER geral AS g_st, sum(pc) OVER geral AS g_pc, sum(da) OVER geral AS g_da,
         sum(round(cm, 3)) OVER geral AS g_cm3,
         sum(q) OVER geral AS g_q, sum(w) OVER geral AS g_w, sum(ct) OVER geral AS g_ct,
         avg(peso_medio) OVER geral AS g_peso_medio,
         sum(nld) OVER geral AS g_nld
  FROM medidas m
  WINDOW geral AS ()
),
-- Filter descriptions for the report header; one row, independent of the billing rows.
cabecalho AS (
  SELECT
    trim(session_user) AS usuario,
    CASE WHEN par.p_codigo_representante = 0 THEN '<Todos>'
         ELSE CAST(trim_scale(par.p_codigo_representante) AS varchar) END AS p_codigo_representante,
    CASE WHEN par.sequencial_pedido = 0 THEN '<Todos>'
         ELSE CAST(trim_scale(par.sequencial_pedido) AS varchar) END AS p_sequencial_pedido,
    CASE WHEN par.codigo_produto = 0 THEN '<Todos>'
         ELSE (SELECT concat(p.codigo_produto, ' - ', p.descricao) FROM quira_ven.produto p
               WHERE CAST(nullif(p.codigo_produto, '') AS numeric) = par.codigo_produto) END AS p_codigo_produto,
    CASE WHEN par.codigo_almoxarifado = 0 THEN '<Todos>'
         ELSE (SELECT concat(a.codigo_almoxarifado, ' - ', a.nome) FROM quira_mat.almoxarifado a
               WHERE a.codigo_almoxarifado = par.codigo_almoxarifado) END AS p_codigo_almoxarifado,
    CASE WHEN par.sequencial_regiao_venda = 0 THEN '<Todas>'
         ELSE concat(trim_scale(par.sequencial_regiao_venda), ' - ',
                     (SELECT r.nome FROM quira_fin.regiao_venda r
                      WHERE r.sequencial_regiao_venda = par.sequencial_regiao_venda)) END AS p_regiao_venda,
    CASE WHEN par.sequencial_tipo_cliente = 0 THEN '<Todos>'
         ELSE (SELECT concat(t.codigo_tipo_cliente, ' - ', t.descricao) FROM quira_fin.tipo_cliente t
               WHERE t.sequencial_tipo_cliente = par.sequencial_tipo_cliente) END AS p_tipo_cliente,
    CASE WHEN par.categoria_saida = 0 THEN '<Todas>'
         ELSE concat(trim_scale(par.categoria_saida), ' - ',
                     (SELECT c.descricao FROM quira_ven.categoria_pedido c
                      WHERE c.sequencial_categoria_pedido = par.categoria_saida)) END AS p_categoria_pedido,
    CASE WHEN par.codigo_cliente = 0 THEN '<Todos>'
         ELSE (SELECT c.razao_social FROM quira_fin.cliente c
               WHERE c.codigo_cliente = par.codigo_cliente) END AS p_codigo_cliente,
    par.p_data_inicial,
    par.p_data_final
  FROM parametros par
)
SELECT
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
  j.descricao_cliente      AS "DESCRICAO_CLIENTE",
  j.custo                  AS "CUSTO",
  j.ct                     AS "CUSTO_TOTAL",
  j.q                      AS "QUANTIDADE",
  j.w                      AS "PESO",
  j.peso_medio             AS "PESO_MEDIO",
  round(CASE WHEN j.b = 0 THEN 0 WHEN j.vb = 0 THEN 0
             ELSE round(j.vb / j.b, j.dp) END, j.dp) AS "PRECO",
  round(j.vb, j.d2)        AS "VENDA_BRUTA",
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
  CASE WHEN j.cm = 0 OR j.cm IS NULL THEN 0 ELSE round(j.cm, 3) END AS "COMISSAO",
  round(j.g_cm3, j.d3)     AS "COMISSAO_GERAL",
  j.nld                    AS "VENDA_LIQUIDA",
  round(round(j.nld, 3), j.d2) AS "TOTAL_VENDA_LIQUIDA",
  round(j.g_q, 3)          AS "QUANTIDADE_GERAL",
  round(j.g_w, 3)          AS "PESO_GERAL",
  round(j.g_peso_medio, 3) AS "PESO_MEDIO_GERAL",
  round(round(j.g_nld, 3), j.d2) AS "TOTAL_VENDA_LIQUIDA_GERAL",
  round(j.g_ct, 3)         AS "CUSTO_TOTAL_GERAL",
  cab.usuario              AS "USUARIO",
  cab.p_codigo_representante AS "P_CODIGO_REPRESENTANTE",
  cab.p_codigo_cliente     AS "P_CODIGO_CLIENTE",
  cab.p_sequencial_pedido  AS "P_SEQUENCIAL_PEDIDO",
  cab.p_codigo_produto     AS "P_CODIGO_PRODUTO",
  cab.p_codigo_almoxarifado AS "P_CODIGO_ALMOXARIFADO",
  cab.p_regiao_venda       AS "P_REGIAO_VENDA",
  cab.p_tipo_cliente       AS "P_TIPO_CLIENTE",
  cab.p_categoria_pedido   AS "P_CATEGORIA_PEDIDO",
  cab.p_data_inicial       AS "P_DATA_INICIAL",
  cab.p_data_final         AS "P_DATA_FINAL"
FROM janelas j
CROSS JOIN cabecalho cab
ORDER BY j.descricao_tipo, j.motivo_devolucao_bo, j.descricao_cliente, j.codigo_produto,
         j.numero_tabela, j.descricao_produto, j.unidade, j.codigo_indice, j.cifra_conversao
