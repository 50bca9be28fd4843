-- Master tables the statement and its lookups read: companies, agents, entities, customers
-- (with head offices), regions, customer types, product lines, products, warehouses, order
-- categories, price tables, currency indices with their daily quotations, return reasons,
-- orders and their items, receivable titles. Keys are numeric, product and line codes are
-- text, as the host's database has them.

CREATE TABLE IF NOT EXISTS quira_fis.empresa (
  codigo_empresa  numeric PRIMARY KEY,
  razao_social    varchar(120) NOT NULL,
  nome_fantasia   varchar(80),
  cgc             varchar(20),
  uf              varchar(2),
  cidade          varchar(60),
  logotipo        bytea
);

CREATE TABLE IF NOT EXISTS quira_fin.representante (
  codigo_representante  numeric PRIMARY KEY,
  razao_social          varchar(120) NOT NULL,
  uf                    varchar(2),
  ativo                 numeric(1) NOT NULL DEFAULT 1
);

CREATE TABLE IF NOT EXISTS quira_ven.entidade (
  id_entidade  numeric PRIMARY KEY,
  nome         varchar(120) NOT NULL
);

CREATE TABLE IF NOT EXISTS quira_fin.regiao_venda (
  sequencial_regiao_venda  numeric PRIMARY KEY,
  nome                     varchar(80) NOT NULL
);

CREATE TABLE IF NOT EXISTS quira_fin.tipo_cliente (
  sequencial_tipo_cliente  numeric PRIMARY KEY,
  codigo_tipo_cliente      numeric NOT NULL UNIQUE,
  descricao                varchar(80) NOT NULL
);

-- A head office is a customer whose cgc equals its cgc_matriz; its branches share the
-- cgc_matriz with another cgc.
CREATE TABLE IF NOT EXISTS quira_fin.cliente (
  codigo_cliente           numeric PRIMARY KEY,
  razao_social             varchar(120) NOT NULL,
  nome_fantazia            varchar(80),
  cgc                      varchar(20),
  cgc_matriz               varchar(20),
  id_entidade              numeric REFERENCES quira_ven.entidade,
  sequencial_regiao_venda  numeric REFERENCES quira_fin.regiao_venda,
  sequencial_tipo_cliente  numeric REFERENCES quira_fin.tipo_cliente,
  codigo_representante     numeric REFERENCES quira_fin.representante,
  uf                       varchar(2),
  cidade                   varchar(60)
);
CREATE INDEX IF NOT EXISTS cliente_cgc_matriz_idx ON quira_fin.cliente (cgc_matriz);
CREATE INDEX IF NOT EXISTS cliente_entidade_idx ON quira_fin.cliente (id_entidade);

CREATE TABLE IF NOT EXISTS quira_ven.linha (
  sequencial_linha  numeric PRIMARY KEY,
  codigo_linha      varchar(20) NOT NULL UNIQUE,
  descricao         varchar(80) NOT NULL
);

-- codigo_unidade_medida "KG" marks products sold by weight; peso_liquido is the weight of one unit.
CREATE TABLE IF NOT EXISTS quira_ven.produto (
  sequencial_produto     numeric PRIMARY KEY,
  codigo_produto         varchar(20) NOT NULL UNIQUE,
  descricao              varchar(120) NOT NULL,
  sequencial_linha       numeric REFERENCES quira_ven.linha,
  codigo_unidade_medida  varchar(6),
  peso_liquido           numeric,
  ativo                  numeric(1) NOT NULL DEFAULT 1
);
CREATE INDEX IF NOT EXISTS produto_linha_idx ON quira_ven.produto (sequencial_linha);

CREATE TABLE IF NOT EXISTS quira_mat.almoxarifado (
  codigo_almoxarifado  numeric PRIMARY KEY,
  nome                 varchar(80) NOT NULL,
  ativo                numeric(1) NOT NULL DEFAULT 1 CHECK (ativo IN (0, 1))
);

-- operacao: V sale, R transfer, D return, B bonus delivery; nota_complemento 1 marks
-- complement invoices (value corrections that move no goods).
CREATE TABLE IF NOT EXISTS quira_ven.categoria_pedido (
  sequencial_categoria_pedido  numeric PRIMARY KEY,
  descricao                    varchar(80) NOT NULL,
  ativa                        numeric(1) NOT NULL DEFAULT 1,
  nota_complemento             numeric(1) NOT NULL DEFAULT 0,
  operacao                     varchar(1) NOT NULL CHECK (operacao IN ('V', 'R', 'D', 'B'))
);

CREATE TABLE IF NOT EXISTS quira_ven.tabela_preco (
  sequencial_tabela_preco  numeric PRIMARY KEY,
  numero_tabela            numeric NOT NULL,
  descricao                varchar(80) NOT NULL,
  cancelado                numeric(1) NOT NULL DEFAULT 0,
  codigo_empresa           numeric REFERENCES quira_fis.empresa
);
CREATE INDEX IF NOT EXISTS tabela_preco_numero_idx ON quira_ven.tabela_preco (numero_tabela);

-- Currency indices; a quotation is the value of one unit of the index in the national
-- currency (quira.config_quira.moeda_nacional), which needs none.
CREATE TABLE IF NOT EXISTS quira_fin.indice (
  codigo_indice  numeric PRIMARY KEY,
  cifra          varchar(3) NOT NULL,
  descricao      varchar(60) NOT NULL
);

CREATE TABLE IF NOT EXISTS quira_fin.cotacao_indice (
  codigo_indice  numeric NOT NULL REFERENCES quira_fin.indice,
  data           date NOT NULL,
  valor          numeric NOT NULL CHECK (valor > 0),
  PRIMARY KEY (codigo_indice, data)
);

CREATE TABLE IF NOT EXISTS quira_ven.motivo_devolucao_venda (
  codigo_motivo_devolucao_venda  numeric PRIMARY KEY,
  descricao                      varchar(80) NOT NULL,
  quebra_peso                    numeric(1) NOT NULL DEFAULT 0
);

CREATE TABLE IF NOT EXISTS quira_ven.pedido (
  sequencial_pedido            numeric PRIMARY KEY,
  codigo_empresa               numeric NOT NULL REFERENCES quira_fis.empresa,
  data_emissao                 timestamp NOT NULL,
  data_faturamento             timestamp,
  sequencial_romaneio          numeric,
  codigo_representante         numeric REFERENCES quira_fin.representante,
  codigo_cliente               numeric REFERENCES quira_fin.cliente,
  sequencial_categoria_pedido  numeric REFERENCES quira_ven.categoria_pedido,
  sequencial_tabela_preco      numeric REFERENCES quira_ven.tabela_preco,
  codigo_indice                numeric REFERENCES quira_fin.indice
);
CREATE INDEX IF NOT EXISTS pedido_cliente_idx ON quira_ven.pedido (codigo_cliente);
CREATE INDEX IF NOT EXISTS pedido_representante_idx ON quira_ven.pedido (codigo_representante);

CREATE TABLE IF NOT EXISTS quira_ven.item_pedido (
  sequencial_item_pedido  numeric PRIMARY KEY,
  sequencial_pedido       numeric NOT NULL REFERENCES quira_ven.pedido,
  codigo_produto          varchar(20) NOT NULL REFERENCES quira_ven.produto (codigo_produto),
  quantidade              numeric,
  peso                    numeric,
  preco_unitario          numeric
);
CREATE INDEX IF NOT EXISTS item_pedido_pedido_idx ON quira_ven.item_pedido (sequencial_pedido, codigo_produto);
CREATE INDEX IF NOT EXISTS item_pedido_produto_idx ON quira_ven.item_pedido (codigo_produto);
