-- Rows private to one database session: the host's hand-off (quira.quira_session), the keyed
-- lists (quira.clausula_in) and the accounting inconsistencies with their package.
--
-- Each public name is an auto-updatable view over an unlogged table of quira_priv, filtered
-- on the hidden column `sessao`, whose default is the session identity. Inserts through the
-- view take that default; updates and deletes reach only the session's own rows. The
-- identity is "pid.backend start" read from pg_stat_get_activity, so it cannot be forged
-- with a setting and differs for a later session that reuses the pid.

CREATE OR REPLACE FUNCTION quira_priv.sessao_ilegivel()
RETURNS text LANGUAGE plpgsql STABLE
AS $$
BEGIN
  RAISE EXCEPTION 'A identidade da sessão não pode ser lida: o dono do catálogo precisa ser superusuário ou membro de pg_read_all_stats.';
END
$$;

-- SECURITY DEFINER: after SET ROLE quira_user the activity row of the own backend is no
-- longer readable by the current role, but it stays readable by the catalogue's owner.
CREATE OR REPLACE FUNCTION quira.id_sessao()
RETURNS text LANGUAGE sql STABLE PARALLEL RESTRICTED SECURITY DEFINER
SET search_path = pg_catalog
AS $$
  SELECT coalesce(
    (SELECT a.pid::text || '.' || to_char(a.backend_start AT TIME ZONE 'UTC', 'YYYYMMDDHH24MISSUS')
     FROM pg_stat_get_activity(pg_backend_pid()) AS a),
    quira_priv.sessao_ilegivel())
$$;

CREATE UNLOGGED TABLE IF NOT EXISTS quira_priv.quira_session (
  sessao   text NOT NULL DEFAULT quira.id_sessao(),
  name     varchar(200),
  c_value  varchar(4000),
  n_value  numeric
);
CREATE INDEX IF NOT EXISTS quira_session_sessao_idx ON quira_priv.quira_session (sessao, name);

CREATE UNLOGGED TABLE IF NOT EXISTS quira_priv.clausula_in (
  sessao    text NOT NULL DEFAULT quira.id_sessao(),
  chave     numeric,
  numero    numeric,
  data      date,
  caracter  varchar(4000)
);
CREATE INDEX IF NOT EXISTS clausula_in_sessao_idx ON quira_priv.clausula_in (sessao, chave, numero);

CREATE UNLOGGED TABLE IF NOT EXISTS quira_priv.inconsistencia_contabilizacao (
  sessao          text NOT NULL DEFAULT quira.id_sessao(),
  codigo_empresa  numeric,
  data            date,
  chave           numeric,
  especie         varchar(60),
  documento       varchar(60),
  descricao_erro  varchar(4000)
);
CREATE INDEX IF NOT EXISTS inconsistencia_sessao_idx
  ON quira_priv.inconsistencia_contabilizacao (sessao, data);

REVOKE ALL ON quira_priv.quira_session, quira_priv.clausula_in,
  quira_priv.inconsistencia_contabilizacao FROM PUBLIC;

CREATE OR REPLACE VIEW quira.quira_session AS
  SELECT name, c_value, n_value
  FROM quira_priv.quira_session
  WHERE sessao = quira.id_sessao();

CREATE OR REPLACE VIEW quira.clausula_in AS
  SELECT chave, numero, data, caracter
  FROM quira_priv.clausula_in
  WHERE sessao = quira.id_sessao();

CREATE OR REPLACE VIEW quira_fis.inconsistencia_contabilizacao AS
  SELECT codigo_empresa, data, chave, especie, documento, descricao_erro
  FROM quira_priv.inconsistencia_contabilizacao
  WHERE sessao = quira.id_sessao();

-- Deletes the rows of sessions that no longer exist (they are invisible already); for a
-- periodic job. Returns the number of rows deleted.
CREATE OR REPLACE FUNCTION quira.limpa_sessoes_encerradas()
RETURNS bigint LANGUAGE plpgsql SECURITY DEFINER
SET search_path = pg_catalog
AS $$
DECLARE
  v_vivas text[];
  v_total bigint := 0;
  v_n bigint;
BEGIN
  SELECT array_agg(a.pid::text || '.' || to_char(a.backend_start AT TIME ZONE 'UTC', 'YYYYMMDDHH24MISSUS'))
    INTO v_vivas
  FROM pg_stat_get_activity(NULL) AS a
  WHERE a.backend_start IS NOT NULL;
  DELETE FROM quira_priv.quira_session WHERE sessao <> ALL (v_vivas);
  GET DIAGNOSTICS v_n = ROW_COUNT; v_total := v_total + v_n;
  DELETE FROM quira_priv.clausula_in WHERE sessao <> ALL (v_vivas);
  GET DIAGNOSTICS v_n = ROW_COUNT; v_total := v_total + v_n;
  DELETE FROM quira_priv.inconsistencia_contabilizacao WHERE sessao <> ALL (v_vivas);
  GET DIAGNOSTICS v_n = ROW_COUNT; v_total := v_total + v_n;
  RETURN v_total;
END
$$;
REVOKE ALL ON FUNCTION quira.limpa_sessoes_encerradas() FROM PUBLIC;

-- Accounting inconsistencies. A failed posting rolls back what it wrote, so posting routines
-- record through the argument form from their own transaction (for example an exception
-- block that commits the record before the failure is reported with the marker CTB_ONLINE).
-- The no-argument form, which the client calls after such a failure, records nothing new
-- and returns how many inconsistencies the session holds.
CREATE OR REPLACE FUNCTION pkg_inconsistencia_contabil.grava_inconsistencia(
  p_codigo_empresa numeric, p_data date, p_chave numeric,
  p_especie varchar, p_documento varchar, p_descricao_erro varchar)
RETURNS bigint LANGUAGE sql VOLATILE
AS $$
  INSERT INTO quira_fis.inconsistencia_contabilizacao
    (codigo_empresa, data, chave, especie, documento, descricao_erro)
  VALUES (p_codigo_empresa, p_data, p_chave, p_especie, p_documento, p_descricao_erro);
  SELECT count(*) FROM quira_fis.inconsistencia_contabilizacao;
$$;

CREATE OR REPLACE FUNCTION pkg_inconsistencia_contabil.grava_inconsistencia()
RETURNS bigint LANGUAGE sql VOLATILE
AS $$ SELECT count(*) FROM quira_fis.inconsistencia_contabilizacao $$;

-- Clears the session's inconsistencies; returns how many were removed.
CREATE OR REPLACE FUNCTION pkg_inconsistencia_contabil.zera_inconsistencia()
RETURNS bigint LANGUAGE sql VOLATILE
AS $$
  WITH apagadas AS (DELETE FROM quira_fis.inconsistencia_contabilizacao RETURNING 1)
  SELECT count(*) FROM apagadas;
$$;
