-- The filters the sales and the returns and bonus rows share, over the billing rows `rvf`
-- (after parametros; with the flag comparacao also after comparacao, as `cmp`): company,
-- agent, product, period, head office, product line, region, customer type, order category
-- and price table, each off at its "all" value. The first predicate opens the conjunction,
-- so the block follows a WHERE. Flags:
--   comparacao  the rows of either period of a comparison
--   total       Q_Total's returns: no region, customer-type or order-category filter
((par.empresa = 1 AND rvf.codigo_empresa = ANY (par.empresas))
 OR par.empresa = 0)
AND (par.p_codigo_representante = 0 OR coalesce(rvf.codigo_representante, 0) = par.p_codigo_representante)
AND (CASE WHEN par.codigo_produto = 0 THEN nullif(rvf.codigo_produto, '') IS NOT NULL
          ELSE CAST(nullif(rvf.codigo_produto, '') AS numeric) = par.codigo_produto END)
-- @if comparacao
AND ((rvf.data_faturamento >= cmp.inicio_atual AND rvf.data_faturamento < cmp.fim_atual)
     OR (rvf.data_faturamento >= cmp.inicio_comparacao AND rvf.data_faturamento < cmp.fim_comparacao))
-- @else
AND rvf.data_faturamento >= date_trunc('day', par.p_data_inicial)
AND rvf.data_faturamento < date_trunc('day', par.p_data_final) + interval '1 day'
-- @endif
AND (par.cliente_matriz IS NULL OR coalesce(nullif(rvf.cgc_matriz_cliente, ''), 'x') = par.cliente_matriz)
AND ((par.sequencial_linha = 1 AND rvf.sequencial_linha = ANY (par.linhas_produto))
     OR par.sequencial_linha = 0)
-- @if total
-- @else
AND (par.sequencial_regiao_venda = 0 OR coalesce(rvf.sequencial_regiao_venda, 0) = par.sequencial_regiao_venda)
AND (par.sequencial_tipo_cliente = 0 OR coalesce(rvf.sequencial_tipo_cliente, 0) = par.sequencial_tipo_cliente)
AND (par.categoria_saida = 0 OR coalesce(rvf.categoria_saida, 0) = par.categoria_saida)
-- @endif
AND ((par.tabelapreco = 1 AND rvf.sequencial_tabela_preco = ANY (par.tabelas_preco))
     OR par.tabelapreco = 0)
