-- Three billing days of company ALFA in R$, January 2024, agent 10, customer 100, price
-- table 10, after ../queries/cases/masters.sql (PRODUTO UN 1001 costs 2.50 per unit,
-- PRODUTO KG 1002 10.00 per kg).
--
-- Sales (VENDA):
--  S1 10/01: 1001 qty 10 weight 5, goods 100, commission 1: gross 100, net 99, cost 25.
--  S2 11/01: 1002 qty 2 weight 7.5, goods 75: gross 75, net 75, cost 75.
--  S3 12/01: 1001 qty 3 weight 1.5, goods 30: gross 30, net 30, cost 7.50.
-- Returns (DEVOLUCAO, reason AVARIA):
--  R1 10/01: 1001 returned qty 10 weight 5, goods 100: gross 100, net 100, cost 25 -- the
--     whole of S1 comes back: the day's net quantity and weight are 0.
--  R2 11/01: 1001 returned qty 1 weight 0.5, goods 10: gross 10, net 10, cost 2.50.
-- 12/01 has no returns. S1 has one title, due in 30 days.
INSERT INTO quira_ven.nota_saida (sequencial_nota_saida, codigo_empresa, numero_nota_fiscal,
  data_emissao, data_faturamento, codigo_cliente, codigo_representante, codigo_indice,
  situacao_nota, sequencial_categoria_pedido, sequencial_pedido, sequencial_tabela_preco,
  codigo_motivo_devolucao_venda) VALUES
  (1,  1, 1001, '2024-01-10', '2024-01-10 09:00:00', 100, 10, 1, 'N', 1, NULL, 1, NULL),
  (2,  1, 1002, '2024-01-11', '2024-01-11 09:00:00', 100, 10, 1, 'N', 1, NULL, 1, NULL),
  (3,  1, 1003, '2024-01-12', '2024-01-12 09:00:00', 100, 10, 1, 'N', 1, NULL, 1, NULL),
  (21, 1, 2001, '2024-01-10', '2024-01-10 14:00:00', 100, 10, 1, 'N', 4, NULL, 1, 1),
  (22, 1, 2002, '2024-01-11', '2024-01-11 10:00:00', 100, 10, 1, 'N', 4, NULL, 1, 1);
INSERT INTO quira_ven.item_nota_saida (sequencial_item_nota_saida, sequencial_nota_saida,
  numero_item, sequencial_produto, quantidade_unitaria, quantidade_peso, quantidade_devolvida,
  peso_devolvido, valor_produto_item, comissao, valor_frete, valor_icms, icms_st, valor_ipi,
  valor_pis, valor_cofins, desconto_item, despesas_acessorias) VALUES
  (1,  1,  1, 1, 10, 5,   NULL, NULL, 100, 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (2,  2,  1, 2, 2,  7.5, NULL, NULL, 75,  0, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (3,  3,  1, 1, 3,  1.5, NULL, NULL, 30,  0, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (21, 21, 1, 1, 0,  5,   10,   5,    100, 0, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (22, 22, 1, 1, 0,  0.5, 1,    0.5,  10,  0, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO quira_fin.titulo_receber (sequencial_titulo_receber, codigo_empresa, data_emissao,
  data_vencimento_original, data_vencimento, valor) VALUES
  (1, 1, '2024-01-10', '2024-02-09', '2024-02-09', 100);
INSERT INTO quira_fin.relacionamento_titulo_receber (sequencial_titulo_receber, sequencial_nota_saida) VALUES
  (1, 1);
