-- Billing documents and the billing-row view the statement reads.
--
-- nota_saida is the invoice header (company, billing date and time, customer, agent, currency
-- index, situation, order category that gives the kind of operation, order, price table,
-- return reason and origin invoice of a return); item_nota_saida holds its items with
-- quantities, weights, amounts and taxes. Returns are documents of a category whose
-- operacao is 'D' and carry the returned quantity and weight on their items.
-- quira_ven.v_relacao_faturamento joins them with their masters into one row per item.
-- It is a plain join view (inner joins on the header and company, outer joins on
-- everything else, no aggregates), so the planner pushes a period filter down to the
-- header's (data_faturamento, codigo_empresa) index and drops the outer joins a query
-- does not read.

CREATE TABLE IF NOT EXISTS quira_ven.nota_saida (
  sequencial_nota_saida          numeric PRIMARY KEY,
  codigo_empresa                 numeric NOT NULL REFERENCES quira_fis.empresa,
  numero_nota_fiscal             numeric NOT NULL,
  serie_nota_fiscal              varchar(3) NOT NULL DEFAULT '1',
  data_emissao                   timestamp NOT NULL,
  data_faturamento               timestamp NOT NULL,
  codigo_cliente                 numeric REFERENCES quira_fin.cliente,
  codigo_representante           numeric REFERENCES quira_fin.representante,
  codigo_indice                  numeric NOT NULL REFERENCES quira_fin.indice,
  -- N normal, C cancelled, R returned in full
  situacao_nota                  varchar(1) NOT NULL DEFAULT 'N' CHECK (situacao_nota IN ('N', 'C', 'R')),
  sequencial_categoria_pedido    numeric REFERENCES quira_ven.categoria_pedido,
  sequencial_pedido              numeric REFERENCES quira_ven.pedido,
  sequencial_tabela_preco        numeric REFERENCES quira_ven.tabela_preco,
  codigo_motivo_devolucao_venda  numeric REFERENCES quira_ven.motivo_devolucao_venda,
  sequencial_nota_origem         numeric REFERENCES quira_ven.nota_saida
);
CREATE INDEX IF NOT EXISTS nota_saida_periodo_idx ON quira_ven.nota_saida (data_faturamento, codigo_empresa);
CREATE INDEX IF NOT EXISTS nota_saida_cliente_idx ON quira_ven.nota_saida (codigo_cliente);
CREATE INDEX IF NOT EXISTS nota_saida_pedido_idx ON quira_ven.nota_saida (sequencial_pedido);
CREATE UNIQUE INDEX IF NOT EXISTS nota_saida_numero_idx
  ON quira_ven.nota_saida (codigo_empresa, serie_nota_fiscal, numero_nota_fiscal);

CREATE TABLE IF NOT EXISTS quira_ven.item_nota_saida (
  sequencial_item_nota_saida  numeric PRIMARY KEY,
  sequencial_nota_saida       numeric NOT NULL REFERENCES quira_ven.nota_saida,
  numero_item                 numeric NOT NULL,
  sequencial_produto          numeric REFERENCES quira_ven.produto,
  quantidade_unitaria         numeric,
  quantidade_peso             numeric,
  quantidade_devolvida        numeric,
  peso_devolvido              numeric,
  preco_unitario              numeric,
  valor_produto_item          numeric,
  comissao                    numeric,
  valor_frete                 numeric,
  valor_icms                  numeric,
  icms_st                     numeric,
  valor_ipi                   numeric,
  valor_pis                   numeric,
  valor_cofins                numeric,
  desconto_item               numeric,
  despesas_acessorias         numeric
);
CREATE INDEX IF NOT EXISTS item_nota_saida_nota_idx ON quira_ven.item_nota_saida (sequencial_nota_saida);
CREATE INDEX IF NOT EXISTS item_nota_saida_produto_idx ON quira_ven.item_nota_saida (sequencial_produto);

CREATE TABLE IF NOT EXISTS quira_fin.titulo_receber (
  sequencial_titulo_receber  numeric PRIMARY KEY,
  codigo_empresa             numeric NOT NULL REFERENCES quira_fis.empresa,
  codigo_cliente             numeric REFERENCES quira_fin.cliente,
  numero_parcela             numeric NOT NULL DEFAULT 1,
  data_emissao               date NOT NULL,
  data_vencimento_original   date NOT NULL,
  data_vencimento            date NOT NULL,
  valor                      numeric NOT NULL
);

CREATE TABLE IF NOT EXISTS quira_fin.relacionamento_titulo_receber (
  sequencial_titulo_receber  numeric NOT NULL REFERENCES quira_fin.titulo_receber,
  sequencial_nota_saida      numeric NOT NULL REFERENCES quira_ven.nota_saida,
  PRIMARY KEY (sequencial_titulo_receber, sequencial_nota_saida)
);
CREATE INDEX IF NOT EXISTS relacionamento_titulo_nota_idx
  ON quira_fin.relacionamento_titulo_receber (sequencial_nota_saida, sequencial_titulo_receber);

CREATE OR REPLACE VIEW quira_ven.v_relacao_faturamento AS
SELECT
  n.codigo_empresa,
  e.razao_social                    AS razao_social_empresa,
  n.data_faturamento,
  n.codigo_representante,
  r.razao_social                    AS razao_social_representante,
  p.codigo_produto,
  p.descricao                       AS descricao_produto,
  i.sequencial_produto,
  p.codigo_unidade_medida,
  i.quantidade_unitaria,
  i.quantidade_peso,
  i.quantidade_devolvida,
  i.peso_devolvido,
  i.valor_produto_item,
  i.comissao,
  i.valor_frete,
  i.valor_icms,
  i.icms_st,
  i.valor_ipi,
  i.valor_pis,
  i.valor_cofins,
  i.desconto_item,
  i.despesas_acessorias,
  n.codigo_cliente,
  c.nome_fantazia                   AS nome_fantasia_cliente,
  c.razao_social                    AS razao_social_cliente,
  c.cgc_matriz                      AS cgc_matriz_cliente,
  n.numero_nota_fiscal,
  n.serie_nota_fiscal,
  n.sequencial_nota_saida,
  n.codigo_indice,
  t.numero_tabela,
  n.sequencial_tabela_preco,
  n.sequencial_categoria_pedido     AS categoria_saida,
  cat.descricao                     AS descricao_categoria,
  cat.operacao                      AS operacao_categoria,
  n.situacao_nota,
  n.sequencial_pedido,
  p.sequencial_linha,
  c.sequencial_regiao_venda,
  c.sequencial_tipo_cliente,
  n.codigo_motivo_devolucao_venda,
  i.sequencial_item_nota_saida,
  i.numero_item,
  i.preco_unitario,
  n.data_emissao,
  n.sequencial_nota_origem
FROM quira_ven.item_nota_saida i
JOIN quira_ven.nota_saida n ON n.sequencial_nota_saida = i.sequencial_nota_saida
JOIN quira_fis.empresa e ON e.codigo_empresa = n.codigo_empresa
LEFT JOIN quira_ven.produto p ON p.sequencial_produto = i.sequencial_produto
LEFT JOIN quira_fin.cliente c ON c.codigo_cliente = n.codigo_cliente
LEFT JOIN quira_fin.representante r ON r.codigo_representante = n.codigo_representante
LEFT JOIN quira_ven.tabela_preco t ON t.sequencial_tabela_preco = n.sequencial_tabela_preco
LEFT JOIN quira_ven.categoria_pedido cat ON cat.sequencial_categoria_pedido = n.sequencial_categoria_pedido;
