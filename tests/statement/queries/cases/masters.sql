-- Master rows shared by every case file: two companies (only ALFA permitted), two agents,
-- two customers (CEM is a head office; DUZENTOS reports to another one), products by unit
-- (UN), by weight (KG), without unit and without product line, one warehouse with costs,
-- currencies R$ (national), US$, Gs and EUR with US$ quotations, order categories of every
-- operation, price tables (30 cancelled) and two return reasons (PESO breaks by weight).
INSERT INTO quira_fis.empresa (codigo_empresa, razao_social, uf) VALUES
  (1, 'ALFA ALIMENTOS', 'SC'), (2, 'BETA CARNES', 'PR');
INSERT INTO quira.permissao_usuario_empresa (usuario, codigo_empresa) VALUES ('PUBLIC', 1);
INSERT INTO quira_fin.representante (codigo_representante, razao_social) VALUES
  (10, 'AGENTE A'), (20, 'AGENTE B');
INSERT INTO quira_fin.regiao_venda (sequencial_regiao_venda, nome) VALUES (1, 'SUL');
INSERT INTO quira_fin.tipo_cliente (sequencial_tipo_cliente, codigo_tipo_cliente, descricao) VALUES
  (7, 70, 'VAREJO');
INSERT INTO quira_fin.cliente (codigo_cliente, razao_social, nome_fantazia, cgc, cgc_matriz,
                               sequencial_regiao_venda, sequencial_tipo_cliente) VALUES
  (100, 'CEM COMERCIO LTDA', 'CEM', '111', '111', 1, 7),
  (200, 'DUZENTOS SA', 'DUZ', '222', '222', NULL, NULL);
INSERT INTO quira_ven.linha (sequencial_linha, codigo_linha, descricao) VALUES
  (1, 'L1', 'LINHA UM'), (2, 'L2', 'LINHA DOIS');
INSERT INTO quira_ven.produto (sequencial_produto, codigo_produto, descricao, sequencial_linha,
                               codigo_unidade_medida) VALUES
  (1, '1001', 'PRODUTO UN', 1, 'UN'),
  (2, '1002', 'PRODUTO KG', 1, 'KG'),
  (3, '1003', 'PRODUTO SEM UNIDADE', 2, NULL),
  (4, '1004', 'PRODUTO SEM LINHA', NULL, 'UN');
INSERT INTO quira_mat.almoxarifado (codigo_almoxarifado, nome) VALUES (1, 'CENTRAL');
-- Unit costs: 2.50 per unit of PRODUTO UN, 10.00 per kg of PRODUTO KG, none for the others.
INSERT INTO quira_mat.custo_medio (sequencial_produto, codigo_empresa, codigo_almoxarifado, data, custo_medio) VALUES
  (1, 1, 1, '2023-01-01', 2.5), (2, 1, 1, '2023-01-01', 10);
INSERT INTO quira_fin.indice (codigo_indice, cifra, descricao) VALUES
  (1, 'R$', 'REAL'), (2, 'US$', 'DOLAR'), (3, 'Gs', 'GUARANI'), (4, 'EUR', 'EURO');
-- One US$ is worth 5.00 R$ from 15/01/2024 and 5.50 R$ from 20/01/2024; one Gs 0.0008 R$;
-- one EUR 6.00 R$.
INSERT INTO quira_fin.cotacao_indice (codigo_indice, data, valor) VALUES
  (2, '2024-01-15', 5), (2, '2024-01-20', 5.5), (3, '2024-01-01', 0.0008), (4, '2024-01-01', 6);
INSERT INTO quira_ven.categoria_pedido (sequencial_categoria_pedido, descricao, nota_complemento, operacao) VALUES
  (1, 'VENDA', 0, 'V'), (2, 'COMPLEMENTO DE PRECO', 1, 'V'), (3, 'TRANSFERENCIA', 0, 'R'),
  (4, 'DEVOLUCAO', 0, 'D'), (5, 'BONIFICACAO PROMO', 0, 'B');
INSERT INTO quira_ven.tabela_preco (sequencial_tabela_preco, numero_tabela, descricao, cancelado) VALUES
  (1, 10, 'TABELA DEZ', 0), (2, 20, 'TABELA VINTE', 0), (3, 30, 'TABELA CANCELADA', 1);
INSERT INTO quira_ven.motivo_devolucao_venda (codigo_motivo_devolucao_venda, descricao, quebra_peso) VALUES
  (1, 'AVARIA', 0), (2, 'PESO', 1);
INSERT INTO quira_ven.pedido (sequencial_pedido, codigo_empresa, data_emissao) VALUES
  (500, 1, '2024-01-02'), (501, 1, '2024-01-02');
