-- Demo data entry script, run by scripts/load-demo-data:
--
--   psql -v ON_ERROR_STOP=1 -v items=N [-v replace=1] -f load.sql
--
-- Fills the business tables of the server catalogue with deterministic data: the same N
-- gives the same rows on every run and machine. Everything is set-based SQL over
-- generate_series; "random" choices are hashes of row numbers (pg_temp.h), never random().
-- Billing covers 1 July 2025 to 30 June 2027 (so the months around the current date have
-- rows at any N) and N invoice items spread over it in date order.
--
-- Refuses to load into a database that already has companies, customers, products or
-- invoices unless replace=1, which first empties every business table of the catalogue.

\set ON_ERROR_STOP 1
SET client_min_messages = warning;
\if :{?replace}
\else
\set replace 0
\endif

-- Positive 63-bit hash of (row number, stream); streams keep the choices independent.
CREATE FUNCTION pg_temp.h(k bigint, s integer) RETURNS bigint
LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$ SELECT hashint8extended(k, s) & 9223372036854775807 $$;

-- Uniform in [0, 1) with six decimals.
CREATE FUNCTION pg_temp.u(k bigint, s integer) RETURNS numeric
LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$ SELECT (pg_temp.h(k, s) % 1000000)::numeric / 1000000 $$;

-- One element of a text array, chosen by hash.
CREATE FUNCTION pg_temp.pick(a text[], k bigint, s integer) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$ SELECT a[1 + pg_temp.h(k, s) % cardinality(a)] $$;

SELECT (:'items')::bigint >= 0 AS items_ok \gset
\if :items_ok
\else
DO $$ BEGIN RAISE EXCEPTION 'items must be a whole number >= 0'; END $$;
\endif

BEGIN;

SELECT EXISTS (SELECT 1 FROM quira_fis.empresa) OR EXISTS (SELECT 1 FROM quira_ven.produto)
    OR EXISTS (SELECT 1 FROM quira_fin.cliente) OR EXISTS (SELECT 1 FROM quira_ven.nota_saida)
    AS has_rows \gset
\if :has_rows
  \if :replace
    TRUNCATE quira_fis.empresa, quira_fin.representante, quira_ven.entidade,
      quira_fin.regiao_venda, quira_fin.tipo_cliente, quira_fin.cliente, quira_ven.linha,
      quira_ven.produto, quira_mat.almoxarifado, quira_ven.categoria_pedido,
      quira_ven.tabela_preco, quira_fin.indice, quira_fin.cotacao_indice,
      quira_ven.motivo_devolucao_venda, quira_ven.pedido, quira_ven.item_pedido,
      quira_ven.nota_saida, quira_ven.item_nota_saida, quira_fin.titulo_receber,
      quira_fin.relacionamento_titulo_receber, quira_mat.custo_medio,
      quira.permissao_usuario_empresa CASCADE;
  \else
    DO $$ BEGIN
      RAISE EXCEPTION 'the database already has business rows; pass --replace to reload';
    END $$;
  \endif
\endif

-- Foreign keys are checked by the generator's construction; a superuser skips the per-row
-- trigger checks, which would triple the load time.
SELECT rolsuper AS is_super FROM pg_roles WHERE rolname = current_user \gset
\if :is_super
SET LOCAL session_replication_role = replica;
\endif

-- Secondary indexes of the big tables are dropped for the load and built again after it:
-- one sort per index instead of a tree insertion per row. A failed load rolls back both.
CREATE TEMP TABLE demo_indice AS
SELECT x.indexrelid::regclass::text AS nome, pg_get_indexdef(x.indexrelid) AS definicao
FROM pg_index x
WHERE x.indrelid IN ('quira_ven.nota_saida'::regclass, 'quira_ven.item_nota_saida'::regclass,
                     'quira_ven.pedido'::regclass, 'quira_ven.item_pedido'::regclass,
                     'quira_fin.relacionamento_titulo_receber'::regclass)
  AND NOT EXISTS (SELECT 1 FROM pg_constraint c WHERE c.conindid = x.indexrelid);
DO $$
DECLARE r record;
BEGIN
  FOR r IN SELECT nome FROM demo_indice LOOP
    EXECUTE 'DROP INDEX ' || r.nome;
  END LOOP;
END
$$;

\ir masters.sql
\ir billing.sql

DO $$
DECLARE r record;
BEGIN
  FOR r IN SELECT definicao FROM demo_indice LOOP
    EXECUTE r.definicao;
  END LOOP;
END
$$;

COMMIT;

ANALYZE quira_fis.empresa, quira_fin.representante, quira_ven.entidade, quira_fin.regiao_venda,
  quira_fin.tipo_cliente, quira_fin.cliente, quira_ven.linha, quira_ven.produto,
  quira_mat.almoxarifado, quira_ven.categoria_pedido, quira_ven.tabela_preco, quira_fin.indice,
  quira_fin.cotacao_indice, quira_ven.motivo_devolucao_venda, quira_ven.pedido,
  quira_ven.item_pedido, quira_ven.nota_saida, quira_ven.item_nota_saida,
  quira_fin.titulo_receber, quira_fin.relacionamento_titulo_receber, quira_mat.custo_medio,
  quira.permissao_usuario_empresa;
