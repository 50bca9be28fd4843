-- The columns both branches of `ramos` (devolucoes.sql) take from the billing rows `rvf`, as
-- they are; with the flag composicao also the invoice, company and agent.
         rvf.codigo_empresa, rvf.data_faturamento, rvf.codigo_representante, rvf.codigo_produto,
         rvf.descricao_produto, rvf.sequencial_produto, rvf.codigo_unidade_medida,
         rvf.quantidade_peso, rvf.valor_produto_item, rvf.valor_frete, rvf.valor_icms,
         rvf.icms_st, rvf.valor_ipi, rvf.valor_pis, rvf.valor_cofins, rvf.desconto_item,
         rvf.despesas_acessorias, rvf.codigo_cliente, rvf.razao_social_cliente,
         rvf.cgc_matriz_cliente, rvf.codigo_indice, rvf.numero_tabela,
         rvf.sequencial_tabela_preco, rvf.categoria_saida, rvf.sequencial_linha,
         rvf.sequencial_regiao_venda, rvf.sequencial_tipo_cliente,
-- @if composicao
         rvf.sequencial_nota_saida, rvf.numero_nota_fiscal, rvf.serie_nota_fiscal,
         rvf.razao_social_empresa, rvf.razao_social_representante,
-- @endif
