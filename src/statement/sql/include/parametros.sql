-- The statement parameter set, each parameter cast once. Every statement query declares
-- the whole set (a parameter a query does not need is still listed) so that one binding
-- routine serves them all.
parametros AS NOT MATERIALIZED (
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
    CAST(:lista_tabela_preco AS numeric)              AS lista_tabela_preco,
    -- The lists of companies, product lines and price tables, bound as arrays: the
    -- statement only reads, so it also runs on a read-only standby.
    CAST(:empresas AS numeric[])                      AS empresas,
    CAST(:linhas_produto AS numeric[])                AS linhas_produto,
    CAST(:tabelas_preco AS numeric[])                 AS tabelas_preco
),
