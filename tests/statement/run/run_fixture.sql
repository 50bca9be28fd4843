-- Billing rows for the run's tests, on top of the query cases' masters.sql: sales of company 1
-- in January 2024 (tables 10 and 20), returns only in March 2024, nothing in May 2024.
-- Company 3 is permitted too, so a list of two companies can be checked.
INSERT INTO quira_fis.empresa (codigo_empresa, razao_social, uf) VALUES (3, 'GAMA FRIOS', 'RS');
INSERT INTO quira.permissao_usuario_empresa (usuario, codigo_empresa) VALUES ('PUBLIC', 3);
INSERT INTO quira_ven.nota_saida (sequencial_nota_saida, codigo_empresa, numero_nota_fiscal,
  data_emissao, data_faturamento, codigo_cliente, codigo_representante, codigo_indice,
  situacao_nota, sequencial_categoria_pedido, sequencial_pedido, sequencial_tabela_preco,
  codigo_motivo_devolucao_venda) VALUES
  (1,  1, 1001, '2024-01-10', '2024-01-10 09:00:00', 100, 10, 1, 'N', 1, 500, 1, NULL),
  (2,  1, 1002, '2024-01-11', '2024-01-11 15:30:00', 100, 10, 1, 'N', 1, 501, 2, NULL),
  (21, 1, 2001, '2024-03-10', '2024-03-10 14:00:00', 100, 10, 1, 'N', 4, NULL, 1, 1);
INSERT INTO quira_ven.item_nota_saida (sequencial_item_nota_saida, sequencial_nota_saida,
  numero_item, sequencial_produto, quantidade_unitaria, quantidade_peso, quantidade_devolvida,
  peso_devolvido, valor_produto_item) VALUES
  (1,  1,  1, 1, 10, 5, NULL, NULL, 100),
  (2,  2,  1, 2, 4,  2, NULL, NULL, 50),
  (21, 21, 1, 1, 0,  1, 2,    1,    20);

-- A table that a hostile memo line would drop if it ever reached the SQL text.
CREATE TABLE public.x (id int);

-- While the session asks for it, the unit cost waits for an advisory lock that the test holds
-- from another connection: a statement under way on the server until the test lets it go (or
-- cancels it, or ends its backend), whatever the machine's speed.
ALTER FUNCTION quira_mat.custo_medio_composto(numeric, timestamp, numeric, numeric, numeric)
  RENAME TO custo_medio_composto_real;
CREATE FUNCTION quira_mat.custo_medio_composto(
  p_sequencial_produto numeric, p_data timestamp, p_codigo_empresa numeric,
  p_codigo_almoxarifado numeric, p_peso numeric)
RETURNS numeric LANGUAGE plpgsql VOLATILE
AS $$
BEGIN
  IF current_setting('quira_test.held', true) = 'on' THEN
    PERFORM pg_advisory_xact_lock_shared(2801);
  END IF;
  RETURN quira_mat.custo_medio_composto_real(p_sequencial_produto, p_data, p_codigo_empresa,
                                             p_codigo_almoxarifado, p_peso);
END
$$;
