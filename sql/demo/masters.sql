-- Demo master data: companies (three with a PNG logo, one in Paraguay without), agents,
-- entities and customers (head offices with branches, independent companies, individuals),
-- regions, customer types, product lines, products (by weight "KG", by unit, without a
-- unit, without a line), warehouses (one inactive), order categories of every operation
-- (sale, transfer, return, bonus, complement), price tables (one cancelled), currency
-- indices with weekday quotations, return reasons with and without weight break, monthly
-- average costs and company permissions. Independent of the number of items.

INSERT INTO quira_fis.empresa (codigo_empresa, razao_social, nome_fantasia, cgc, uf, cidade, logotipo) VALUES
  (1, 'Quira Alimentos S.A.', 'Quira Alimentos', '61.234.567/0001-08', 'SP', 'São Paulo', '\x89504e470d0a1a0a0000000d49484452000000b40000003c0802000000404c07d00000016a4944415478daeddccbb183300c05d014921a52df2b2b1d3a9bac5e3e4340c2b67ceeb0168c7d6090f95c9ac8875c0c81c02170081c0287c02170081ccfdcaf37e30bc793c296cd882f8463a3094ad6c2b19b0522c57184c8e0a3208e40197cd4c111cee20891d48359678bc1d1f740e180038e0971844c6dac0ff33a048e93cf7838a6c191d16b84d434afa3e3485a438363021ca9eb1327dcc1d8fae0c87e5c07c7ac38629fec5b369d6f85f49c056fcbeaa570841f041c70c001071c70c001071c70746d22f6edeb6fa5b872fcb62338e080030e38e080038e6f35752b955bd9e3af71f46a8b240c47c639fd5a818c6a38764fdebf0a2e1b357124bd3d0ac734387af9d85247b7323a8e8e6f9fc3d11f471bf5bb153886c0d186fce20d8e5170b4f1be9585632d1c9a94c9ba153ee0e849e4b5a689991547cbf927181f4570b49cbf09c25104c74122df0b9a980a387e5562c457c4f1968bf18543e0103844e01038040e8143cecb03d588154a6cfe1e560000000049454e44ae426082'),
  (2, 'Quira Alimentos Filial Paraná Ltda.', 'Quira Paraná', '61.234.567/0002-99', 'PR', 'Londrina', '\x89504e470d0a1a0a0000000d49484452000000b40000003c0802000000404c07d00000016a4944415478daeddccbb183300c05d05491ca52cc2b279d3a9bac5e3e4340c2b67ceeb0168c7d6090f95c9ac8875c0c81c02170081c0287c02170081ccf5c6f77e30bc793c296cd882f8463a3094ad6c2b19b0522c57184c8e0a3208e40197cd4c111cee20891d48359678bc1d1f740e180038e0971844c6dac0ff33a048e93cf7838a6c191d16b84d434afa3e3485a438363021ca9eb1327dcc1d8fae0c87e5c07c7ac38629fec5b369d6f85f49c056fcbeaa570841f041c70c001071c70c001071c70746d22f6edeb6fa5b872fcb62338e080030e38e080038e6f35752b955bd9e3af71f46a8b240c47c639fd5a818c6a38764fdebf0a2e1b357124bd3d0ac734387af9d85247b7323a8e8e6f9fc3d11f471bf5bb153886c0d186fce20d8e5170b4f1be9585632d1c9a94c9ba153ee0e849e4b5a689991547cbf927181f4570b49cbf09c25104c74122df0b9a980a387e5562c457c4f1968bf18543e0103844e01038040e8143cecb03b66c8d9ac4b885030000000049454e44ae426082'),
  (3, 'Frigorífico Quira Sul Ltda.', 'Quira Sul', '07.654.321/0001-55', 'RS', 'Passo Fundo', '\x89504e470d0a1a0a0000000d49484452000000b40000003c0802000000404c07d00000016a4944415478daeddc499283300c05d01c23c7c9b17a999b3b9bac3a431190b02dbf5fac05653f2864864b13f9908b211038040e8143e01038040e81e399ebfd667ce17852d8b219f185706c3441c95a3876b340a4388e10197c14c41128838f3a38c2591c21927a30eb6c3138fa1e281c70c031218e90a98df5615e87c071f2190fc73438327a8d909ae675741c496b68704c8023757de2843b185b1f1cd98febe0981547ec937dcba6f3ad909eb3e06d59bd148ef08380030e38e080030e38e080038eae4dc4be7dfdad14578edf7604071c70c001071c70c0f1ada66ea5722b7bfc358e5e6d9184e1c838a75f2b90510dc7eec9fb57c165a3268ea4b747e19806472f1f5beae85646c7d1f1ed7338fae368a37eb702c71038da905fbcc1310a8e36deb7b270ac8543933259b7c2071c3d89bcd63431b3e26839ff04e3a3088e96f33741388ae03848e47b41135301c7af4a8cf88a38de7231be70081c0287081c0287c02170c87979005db715914c92b5900000000049454e44ae426082'),
  (4, 'Quira Paraguay S.A.', 'Quira PY', '80012345-6', NULL, 'Ciudad del Este', NULL);

INSERT INTO quira.permissao_usuario_empresa (usuario, codigo_empresa)
SELECT 'PUBLIC', codigo_empresa FROM quira_fis.empresa;

INSERT INTO quira_fin.indice (codigo_indice, cifra, descricao) VALUES
  (1, 'R$', 'Real'),
  (2, 'US$', 'Dólar Americano'),
  (3, 'Gs', 'Guaraní'),
  (4, 'EUR', 'Euro');

-- Weekday quotations in reais, a smooth wave plus a small hashed noise; weekends take
-- Friday's value through the lookup.
INSERT INTO quira_fin.cotacao_indice (codigo_indice, data, valor)
SELECT i.codigo_indice, date '2025-01-01' + n,
       round(i.base * (1 + 0.06 * sin(n / 58.0 + i.codigo_indice)::numeric
                         + 0.01 * (pg_temp.u(n, i.codigo_indice) - 0.5)),
             i.casas)
FROM (VALUES (2, 5.30::numeric, 4), (3, 0.000725::numeric, 7), (4, 5.95::numeric, 4))
       AS i(codigo_indice, base, casas),
     generate_series(0, date '2027-12-31' - date '2025-01-01') AS n
WHERE extract(isodow FROM date '2025-01-01' + n) < 6;

INSERT INTO quira_fin.regiao_venda (sequencial_regiao_venda, nome) VALUES
  (1, 'Grande São Paulo'), (2, 'Interior Paulista'), (3, 'Sul'), (4, 'Sudeste'),
  (5, 'Centro-Oeste'), (6, 'Nordeste'), (7, 'Norte'), (8, 'Paraguai');

INSERT INTO quira_fin.tipo_cliente (sequencial_tipo_cliente, codigo_tipo_cliente, descricao) VALUES
  (1, 10, 'Varejo'), (2, 20, 'Atacado'), (3, 30, 'Food Service'), (4, 40, 'Indústria'),
  (5, 50, 'Exportação'), (6, 60, 'Consumidor Final');

INSERT INTO quira_fin.representante (codigo_representante, razao_social, uf, ativo)
SELECT k,
       pg_temp.pick(ARRAY['Ana','Bruno','Carla','Diego','Elaine','Fábio','Gisele','Hugo','Íris','João',
                          'Karina','Luís','Marta','Nelson','Otávio','Paula','Raul','Sônia','Tiago','Vera'], k, 1)
       || ' ' || pg_temp.pick(ARRAY['Almeida','Barbosa','Cardoso','Duarte','Esteves','Ferreira','Gomes',
                                    'Hoffmann','Lima','Moraes','Nogueira','Pacheco','Queiroz','Ribeiro',
                                    'Siqueira','Teixeira','Vieira','Zanetti'], k, 2)
       || CASE WHEN k % 3 = 0 THEN ' Representações Ltda.' ELSE ' Representante Comercial' END,
       CASE WHEN k > 36 THEN 'PY' ELSE pg_temp.pick(ARRAY['SP','SP','PR','RS','SC','MG','GO','RJ'], k, 3) END,
       CASE WHEN k % 17 = 0 THEN 0 ELSE 1 END
FROM generate_series(1, 40) AS k;

-- Customers 1-60 are head offices, 61-260 their branches (same cgc_matriz, another cgc),
-- 261-700 independent companies, 701-800 individuals without a head office. A branch shares
-- its head office's entity.
CREATE TEMP TABLE demo_cliente AS
SELECT k,
       CASE WHEN k BETWEEN 61 AND 260 THEN 1 + (k - 61) % 60 ELSE k END AS matriz,
       CASE WHEN k BETWEEN 61 AND 260 THEN 2 + (k - 61) / 60 ELSE 1 END AS filial
FROM generate_series(1, 800) AS k;

INSERT INTO quira_ven.entidade (id_entidade, nome)
SELECT k,
       pg_temp.pick(ARRAY['Grupo','Rede','Comercial','Organização','Companhia','Família'], k, 11) || ' '
       || pg_temp.pick(ARRAY['Bom Preço','Boa Mesa','Sabor do Campo','Estrela','Horizonte','Primavera',
                             'Vale Verde','Santa Clara','São Jorge','Três Irmãos','Nova Era','Real',
                             'Pantanal','Serra Azul','Aurora','Colonial'], k, 12)
       || CASE WHEN k > 700 THEN ' (PF)' ELSE '' END
FROM demo_cliente WHERE matriz = k;

INSERT INTO quira_fin.cliente (codigo_cliente, razao_social, nome_fantazia, cgc, cgc_matriz, id_entidade,
                               sequencial_regiao_venda, sequencial_tipo_cliente, codigo_representante, uf, cidade)
SELECT c.k,
       CASE WHEN c.k > 700
            THEN pg_temp.pick(ARRAY['Maria','José','Antônio','Francisca','Paulo','Adriana','Carlos','Juliana'], c.k, 21)
                 || ' ' || pg_temp.pick(ARRAY['da Silva','dos Santos','de Oliveira','de Souza','Pereira','Rodrigues'], c.k, 22)
            ELSE pg_temp.pick(ARRAY['Supermercado','Mercado','Açougue','Distribuidora','Restaurante','Padaria',
                                    'Atacadão','Empório','Casa de Carnes','Churrascaria'], c.matriz, 23)
                 || ' ' || e.nome
                 || CASE WHEN c.filial > 1 THEN ' - Filial ' || c.filial ELSE '' END
                 || pg_temp.pick(ARRAY[' Ltda.',' S.A.',' ME',' EIRELI'], c.matriz, 24)
       END,
       CASE WHEN c.k % 41 = 0 THEN NULL
            ELSE left(pg_temp.pick(ARRAY['Super','Mercadinho','Açougue','Distrib.','Rest.','Padaria','Atacadão',
                                         'Empório','Casa Carnes','Churrascaria'], c.matriz, 23)
                      || ' ' || split_part(e.nome, ' ', 2)
                      || CASE WHEN c.filial > 1 THEN ' ' || c.filial ELSE '' END, 80)
       END,
       CASE WHEN c.k > 700
            THEN to_char(pg_temp.h(c.k, 25) % 1000, 'FM000') || '.' || to_char(pg_temp.h(c.k, 26) % 1000, 'FM000')
                 || '.' || to_char(pg_temp.h(c.k, 27) % 1000, 'FM000') || '-' || to_char(c.k % 100, 'FM00')
            ELSE to_char(10 + pg_temp.h(c.matriz, 25) % 90, 'FM00') || '.' || to_char(pg_temp.h(c.matriz, 26) % 1000, 'FM000')
                 || '.' || to_char(pg_temp.h(c.matriz, 27) % 1000, 'FM000') || '/' || to_char(c.filial, 'FM0000')
                 || '-' || to_char((c.matriz * 7 + c.filial * 3) % 100, 'FM00')
       END,
       NULL, e.id_entidade,
       CASE WHEN c.k % 97 = 0 THEN NULL ELSE 1 + pg_temp.h(c.matriz, 28) % 8 END,
       CASE WHEN c.k % 89 = 0 THEN NULL WHEN c.k > 700 THEN 6 ELSE 1 + pg_temp.h(c.matriz, 29) % 5 END,
       1 + pg_temp.h(c.k, 30) % 40,
       pg_temp.pick(ARRAY['SP','SP','SP','PR','RS','SC','MG','GO','RJ','MS'], c.matriz, 31),
       pg_temp.pick(ARRAY['São Paulo','Campinas','Curitiba','Porto Alegre','Florianópolis','Belo Horizonte',
                          'Goiânia','Rio de Janeiro','Campo Grande','Ribeirão Preto'], c.k, 32)
FROM demo_cliente c
JOIN quira_ven.entidade e ON e.id_entidade = c.matriz;

UPDATE quira_fin.cliente c SET cgc_matriz = m.cgc
FROM demo_cliente d JOIN quira_fin.cliente m ON m.codigo_cliente = d.matriz
WHERE d.k = c.codigo_cliente AND c.codigo_cliente <= 700;

INSERT INTO quira_ven.linha (sequencial_linha, codigo_linha, descricao) VALUES
  (1, '01', 'Bovinos'), (2, '02', 'Suínos'), (3, '03', 'Aves'), (4, '04', 'Embutidos'),
  (5, '05', 'Frios e Fatiados'), (6, '06', 'Congelados'), (7, '07', 'Laticínios'),
  (8, '08', 'Temperados'), (9, '09', 'Miúdos'), (10, '10', 'Conservas');

-- 250 products: codes 1001-1250; every 25th without a line; units by weight ("KG") for most,
-- by unit or box for the rest, a few without a unit (weighed). base_preco is the list
-- price in reais per basis unit (kg or unit).
CREATE TEMP TABLE demo_produto AS
SELECT k AS sequencial_produto,
       CASE WHEN k % 25 = 0 THEN NULL ELSE 1 + (k - 1) % 10 END AS sequencial_linha,
       CASE WHEN k % 40 = 7 THEN NULL
            WHEN pg_temp.h(k, 41) % 100 < 62 THEN 'KG'
            WHEN pg_temp.h(k, 41) % 100 < 84 THEN 'UN'
            ELSE 'CX' END AS unidade,
       1 + (k - 1) % 10 AS grupo
FROM generate_series(1, 250) AS k;

INSERT INTO quira_ven.produto (sequencial_produto, codigo_produto, descricao, sequencial_linha,
                               codigo_unidade_medida, peso_liquido, ativo)
SELECT p.sequencial_produto,
       (1000 + p.sequencial_produto)::text,
       (ARRAY[
          ARRAY['Picanha bovina','Alcatra bovina','Contrafilé bovino','Fraldinha bovina','Acém bovino','Patinho bovino'],
          ARRAY['Lombo suíno','Pernil suíno','Costela suína','Bisteca suína','Panceta suína','Copa lombo suíno'],
          ARRAY['Frango inteiro','Peito de frango','Coxa e sobrecoxa','Asa de frango','Filé de peito','Coração de frango'],
          ARRAY['Linguiça toscana','Linguiça calabresa','Salsicha hot dog','Paio','Linguiça de frango','Chouriço'],
          ARRAY['Presunto cozido','Mortadela','Salame italiano','Peito de peru','Apresuntado','Blanquet de peru'],
          ARRAY['Hambúrguer bovino','Almôndega','Empanado de frango','Quibe','Steak de frango','Nuggets'],
          ARRAY['Queijo mussarela','Queijo prato','Requeijão','Manteiga','Creme de leite','Queijo coalho'],
          ARRAY['Costela temperada','Frango temperado','Picanha temperada','Lombo temperado','Cupim temperado','Maminha temperada'],
          ARRAY['Fígado bovino','Bucho bovino','Língua bovina','Rabada','Mocotó','Moela de frango'],
          ARRAY['Salsicha em lata','Feijoada pronta','Patê de presunto','Carne em conserva','Almôndega ao sugo','Atum ralado']
        ])[p.grupo][1 + pg_temp.h(p.sequencial_produto, 42) % 6]
       || ' ' || CASE WHEN p.unidade IS DISTINCT FROM 'KG' AND p.unidade IS NOT NULL
                      THEN pg_temp.pick(ARRAY['pacote 500 g','bandeja 1 kg','caixa 12 kg','peça 2 kg','pote 400 g'], p.sequencial_produto, 43)
                      ELSE pg_temp.pick(ARRAY['resfriado','congelado','a vácuo','granel','porcionado','fatiado'], p.sequencial_produto, 43)
                 END,
       p.sequencial_linha,
       p.unidade,
       CASE WHEN p.unidade IN ('UN', 'CX') THEN round(0.4 + pg_temp.u(p.sequencial_produto, 44) * 11.6, 3) ELSE 1 END,
       CASE WHEN p.sequencial_produto % 50 = 49 THEN 0 ELSE 1 END
FROM demo_produto p;

ALTER TABLE demo_produto ADD COLUMN base_preco numeric;
UPDATE demo_produto d SET base_preco =
  round(CASE WHEN d.unidade IN ('UN', 'CX') THEN p.peso_liquido ELSE 1 END
        * (8 + pg_temp.u(d.sequencial_produto, 45) * 62), 2)
FROM quira_ven.produto p WHERE p.sequencial_produto = d.sequencial_produto;

INSERT INTO quira_mat.almoxarifado (codigo_almoxarifado, nome, ativo) VALUES
  (1, 'Almoxarifado Central', 1), (2, 'Câmara Fria 1', 1), (3, 'Câmara Fria 2', 1),
  (4, 'Expedição', 1), (5, 'Depósito Paraná', 1), (6, 'Depósito Antigo (desativado)', 0);

-- Average cost per basis unit, recorded on the first day of each month, about 70% of the
-- list price with a monthly drift; products 1000 + multiples of 50 have no cost in
-- warehouse 4.
INSERT INTO quira_mat.custo_medio (sequencial_produto, codigo_empresa, codigo_almoxarifado, data, custo_medio)
SELECT p.sequencial_produto, e.codigo_empresa, a.codigo_almoxarifado,
       (date '2025-01-01' + make_interval(months => m))::date,
       round(p.base_preco * (0.62 + 0.14 * pg_temp.u(p.sequencial_produto * 100000
                                                     + e.codigo_empresa::bigint * 1000
                                                     + a.codigo_almoxarifado::bigint * 100 + m, 46)), 4)
FROM demo_produto p
CROSS JOIN quira_fis.empresa e
CROSS JOIN quira_mat.almoxarifado a
CROSS JOIN generate_series(0, 35) AS m
WHERE NOT (a.codigo_almoxarifado = 4 AND p.sequencial_produto % 50 = 0)
ORDER BY 1, 2, 3, 4;

-- operacao V sale, R transfer, D return, B bonus; 8 and 9 are complement invoices.
INSERT INTO quira_ven.categoria_pedido (sequencial_categoria_pedido, descricao, ativa, nota_complemento, operacao) VALUES
  (1, 'Venda Mercado Interno', 1, 0, 'V'),
  (2, 'Venda Exportação', 1, 0, 'V'),
  (3, 'Venda Food Service', 1, 0, 'V'),
  (4, 'Transferência entre Filiais', 1, 0, 'R'),
  (5, 'Devolução de Venda', 1, 0, 'D'),
  (6, 'Bonificação', 1, 0, 'B'),
  (7, 'Bonificação Promocional', 1, 0, 'B'),
  (8, 'Complemento de Preço', 1, 1, 'V'),
  (9, 'Complemento de ICMS', 1, 1, 'V'),
  (10, 'Venda Balcão (desativada)', 0, 0, 'V');

INSERT INTO quira_ven.tabela_preco (sequencial_tabela_preco, numero_tabela, descricao, cancelado, codigo_empresa) VALUES
  (1, 1, 'Tabela Padrão', 0, NULL),
  (2, 2, 'Tabela Atacado', 0, NULL),
  (3, 3, 'Tabela Food Service', 0, NULL),
  (4, 4, 'Tabela Exportação', 0, NULL),
  (5, 5, 'Tabela Sul', 0, 3),
  (6, 6, 'Tabela Paraná', 0, 2),
  (7, 7, 'Tabela Paraguay', 0, 4),
  (8, 2, 'Tabela Atacado 2024 (cancelada)', 1, NULL);

INSERT INTO quira_ven.motivo_devolucao_venda (codigo_motivo_devolucao_venda, descricao, quebra_peso) VALUES
  (1, 'Avaria no transporte', 0),
  (2, 'Produto vencido', 0),
  (3, 'Diferença de peso', 1),
  (4, 'Pedido em duplicidade', 0),
  (5, 'Temperatura inadequada', 0),
  (6, 'Quebra de peso na pesagem', 1);
