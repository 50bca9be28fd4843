-- The billing rows of the product-line summaries, shared by Q_ResumoFaturamento and
-- Q_RelatorioSomenteResumo: the currency rows, the sales rows with their filters, the
-- product-line keys, and the returns and bonus rows.
-- @include moeda.sql
-- Sales billing rows of products with a line.
-- @include vendas.sql resumo
-- Returns and bonus rows: the two branches, with what differs between them (no reason join:
-- a return counts its returned quantity whatever its reason, and carries no reason label).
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
         coalesce(rvf.quantidade_devolvida, 0)                AS quantidade,
         coalesce(rvf.peso_devolvido, 0)                      AS peso,
         rvf.comissao                                         AS comissao
  FROM quira_ven.v_relacao_faturamento rvf
  CROSS JOIN parametros par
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
-- Returns and bonus rows of products with a line: the filters both branches share, per-row
-- measures.
devolucao AS (
  SELECT
    CAST(nullif(r.codigo_produto, '') AS numeric)            AS codigo_produto,
    r.descricao_produto,
    bas.unidade,
    r.tipo_devolucao,
    r.descricao_tipo,
    moe.cifra_conversao,
    lin.sequencial_linha,
    lin.descricao AS descricao_linha,
    par.p_data_inicial,
    par.p_data_final,
    moe.codigo_pais_empresa,
    moe.moeda_nacional,
    r.codigo_indice,
    CASE WHEN par.lista_tabela_preco = 1 THEN r.numero_tabela END AS numero_tabela,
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
    moe.d2, moe.d3, moe.dp
  FROM ramos r
  CROSS JOIN parametros par
  JOIN quira_mat.almoxarifado alm ON alm.codigo_almoxarifado = par.codigo_almoxarifado
  JOIN moeda moe ON moe.codigo_indice = r.codigo_indice
  JOIN quira_ven.linha lin ON lin.sequencial_linha = r.sequencial_linha
  -- Unit basis: "KG", and no unit at all, weigh; every other unit counts.
  CROSS JOIN LATERAL (SELECT nullif(r.codigo_unidade_medida, '') AS unidade) bas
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
