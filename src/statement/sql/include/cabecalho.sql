-- Filter descriptions for the report header; one row, independent of the billing rows, as
-- the CTE `cabecalho` (the last of the WITH list). P_CODIGO_CLIENTE is the customer's code
-- and legal name, or with the flag cliente_razao (the returns queries) the legal name alone;
-- Q_Relatorio builds its own from the row and reads codigo_cliente. With the flag colunas a
-- CTE `filtros` follows, the last: the descriptions under their column names, in the order
-- the statements print them, for `cab.*` in a select list.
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
-- @if cliente_razao
    CASE WHEN par.codigo_cliente = 0 THEN '<Todos>'
         ELSE (SELECT c.razao_social FROM quira_fin.cliente c
               WHERE c.codigo_cliente = par.codigo_cliente) END AS p_codigo_cliente,
-- @else
    CASE WHEN par.codigo_cliente = 0 THEN '<Todos>'
         ELSE concat(trim_scale(par.codigo_cliente), ' - ',
                     (SELECT c.razao_social FROM quira_fin.cliente c
                      WHERE c.codigo_cliente = par.codigo_cliente)) END AS p_codigo_cliente,
-- @endif
    par.codigo_cliente,
    par.p_data_inicial,
    par.p_data_final
  FROM parametros par
-- @if colunas
),
filtros AS (
  SELECT usuario                AS "USUARIO",
         p_codigo_representante AS "P_CODIGO_REPRESENTANTE",
         p_codigo_cliente       AS "P_CODIGO_CLIENTE",
         p_sequencial_pedido    AS "P_SEQUENCIAL_PEDIDO",
         p_codigo_produto       AS "P_CODIGO_PRODUTO",
         p_codigo_almoxarifado  AS "P_CODIGO_ALMOXARIFADO",
         p_regiao_venda         AS "P_REGIAO_VENDA",
         p_tipo_cliente         AS "P_TIPO_CLIENTE",
         p_categoria_pedido     AS "P_CATEGORIA_PEDIDO",
         p_data_inicial         AS "P_DATA_INICIAL",
         p_data_final           AS "P_DATA_FINAL"
  FROM cabecalho
-- @endif
)
