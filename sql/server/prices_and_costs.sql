-- Currency quotations and conversion, and the average composed cost of products.
--
-- Quotations (quira_fin.cotacao_indice) hold the value of one unit of an index in the
-- national currency; the national currency (quira.config_quira.moeda_nacional) is worth 1.
-- The quotation of an index on a date is the latest one recorded on or before that date,
-- so weekends and holidays take the last working day's value.
--
-- conversao_moedas2(origem, destino, data, valor) is the factor that turns an amount in
-- index `origem` into index `destino`:
--   1                                  when origem = destino;
--   q(origem, d) / valor               when valor is not null;
--   q(origem, d) / q(destino, d)       otherwise;
-- with d = data, or the current date when data is null. A missing quotation raises an
-- error instead of giving a null factor that would silently empty the amounts.
--
-- custo_medio_composto(produto, data, empresa, almoxarifado, peso) is the unit cost (per kg
-- for products sold by weight, per unit otherwise) of the latest cost record of the
-- product in that company and warehouse on or before the date and time; null when there is
-- none. The cost table already holds the composed cost per basis unit, so the weight of
-- the billed item does not change it; the argument keeps the host's signature.
--
-- All of them are plain SQL, STABLE and PARALLEL SAFE, each one primary-key lookup: the
-- statement queries call the cost once per billing row.

CREATE OR REPLACE FUNCTION quira_fin.valor_indice(p_codigo_indice numeric, p_data date)
RETURNS numeric LANGUAGE sql STABLE PARALLEL SAFE
AS $$
  SELECT CASE
    WHEN p_codigo_indice = (SELECT moeda_nacional FROM quira.config_quira) THEN 1::numeric
    ELSE (SELECT q.valor FROM quira_fin.cotacao_indice q
          WHERE q.codigo_indice = p_codigo_indice AND q.data <= p_data
          ORDER BY q.data DESC LIMIT 1)
  END
$$;

CREATE OR REPLACE FUNCTION quira_fin.falta_cotacao(p_codigo_indice numeric, p_data date)
RETURNS numeric LANGUAGE plpgsql STABLE PARALLEL SAFE
AS $$
BEGIN
  RAISE EXCEPTION 'Cotação do índice % não encontrada até %.',
    coalesce(p_codigo_indice::text, '(nulo)'), to_char(p_data, 'DD/MM/YYYY')
    USING ERRCODE = 'no_data_found';
END
$$;

CREATE OR REPLACE FUNCTION quira_fin.cotacao_obrigatoria(p_codigo_indice numeric, p_data date)
RETURNS numeric LANGUAGE sql STABLE PARALLEL SAFE
AS $$
  SELECT coalesce(quira_fin.valor_indice(p_codigo_indice, p_data),
                  quira_fin.falta_cotacao(p_codigo_indice, p_data))
$$;

CREATE OR REPLACE FUNCTION quira_fin.conversao_moedas2(
  p_indice_origem numeric, p_indice_destino numeric, p_data date, p_valor numeric)
RETURNS numeric LANGUAGE sql STABLE PARALLEL SAFE
AS $$
  SELECT CASE
    WHEN p_indice_origem = p_indice_destino THEN 1::numeric
    ELSE quira_fin.cotacao_obrigatoria(p_indice_origem, coalesce(p_data, current_date))
         / coalesce(p_valor,
                    quira_fin.cotacao_obrigatoria(p_indice_destino, coalesce(p_data, current_date)))
  END
$$;

-- Clients bind dates as timestamps, and a null of unknown type picks the timestamptz form.
CREATE OR REPLACE FUNCTION quira_fin.conversao_moedas2(
  p_indice_origem numeric, p_indice_destino numeric, p_data timestamp, p_valor numeric)
RETURNS numeric LANGUAGE sql STABLE PARALLEL SAFE
AS $$ SELECT quira_fin.conversao_moedas2(p_indice_origem, p_indice_destino, p_data::date, p_valor) $$;

CREATE OR REPLACE FUNCTION quira_fin.conversao_moedas2(
  p_indice_origem numeric, p_indice_destino numeric, p_data timestamptz, p_valor numeric)
RETURNS numeric LANGUAGE sql STABLE PARALLEL SAFE
AS $$ SELECT quira_fin.conversao_moedas2(p_indice_origem, p_indice_destino, p_data::date, p_valor) $$;

-- Average composed cost per basis unit, recorded per product, company and warehouse from a
-- date on.
CREATE TABLE IF NOT EXISTS quira_mat.custo_medio (
  sequencial_produto   numeric NOT NULL REFERENCES quira_ven.produto,
  codigo_empresa       numeric NOT NULL REFERENCES quira_fis.empresa,
  codigo_almoxarifado  numeric NOT NULL REFERENCES quira_mat.almoxarifado,
  data                 date NOT NULL,
  custo_medio          numeric NOT NULL,
  PRIMARY KEY (sequencial_produto, codigo_empresa, codigo_almoxarifado, data)
);

CREATE OR REPLACE FUNCTION quira_mat.custo_medio_composto(
  p_sequencial_produto numeric, p_data timestamp, p_codigo_empresa numeric,
  p_codigo_almoxarifado numeric, p_peso numeric)
RETURNS numeric LANGUAGE sql STABLE PARALLEL SAFE
AS $$
  SELECT c.custo_medio
  FROM quira_mat.custo_medio c
  WHERE c.sequencial_produto = p_sequencial_produto
    AND c.codigo_empresa = p_codigo_empresa
    AND c.codigo_almoxarifado = p_codigo_almoxarifado
    AND c.data <= p_data
  ORDER BY c.data DESC
  LIMIT 1
$$;
