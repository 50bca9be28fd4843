-- Schemas, public.dual, the role quira_user and its password check.
-- quira_priv holds what no client reads directly (session rows, the password hash).

CREATE SCHEMA IF NOT EXISTS quira;
CREATE SCHEMA IF NOT EXISTS quira_priv;
CREATE SCHEMA IF NOT EXISTS pkg_quira;
CREATE SCHEMA IF NOT EXISTS pkg_erro;
CREATE SCHEMA IF NOT EXISTS pkg_inconsistencia_contabil;
CREATE SCHEMA IF NOT EXISTS quira_fis;
CREATE SCHEMA IF NOT EXISTS quira_fin;
CREATE SCHEMA IF NOT EXISTS quira_ven;
CREATE SCHEMA IF NOT EXISTS quira_mat;

REVOKE ALL ON SCHEMA quira_priv FROM PUBLIC;

-- One-row view for "select <expression> from dual", which the plug-in's lookups use.
CREATE OR REPLACE VIEW public.dual AS SELECT 'X'::varchar(1) AS dummy;

DO $$
BEGIN
  IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'quira_user') THEN
    CREATE ROLE quira_user NOLOGIN;
  END IF;
END
$$;

-- The session identity reads the own backend's start time after SET ROLE: the owner needs
-- pg_read_all_stats unless it is a superuser. Granting it may be refused; the install goes on.
DO $$
BEGIN
  IF NOT (SELECT rolsuper FROM pg_roles WHERE rolname = current_user)
     AND NOT pg_has_role(current_user, 'pg_read_all_stats', 'MEMBER') THEN
    EXECUTE format('GRANT pg_read_all_stats TO %I', current_user);
  END IF;
EXCEPTION WHEN insufficient_privilege THEN
  RAISE WARNING 'grant pg_read_all_stats to % so that session rows work after SET ROLE', current_user;
END
$$;

-- The hash of the role password, salted; never the clear text.
CREATE TABLE IF NOT EXISTS quira_priv.senha_papel (
  papel   name PRIMARY KEY,
  sal     text NOT NULL,
  hash    bytea NOT NULL
);
REVOKE ALL ON quira_priv.senha_papel FROM PUBLIC;

CREATE OR REPLACE FUNCTION quira_priv.hash_senha(p_sal text, p_senha text)
RETURNS bytea LANGUAGE sql IMMUTABLE STRICT
AS $$ SELECT sha256(convert_to(p_sal || ':' || p_senha, 'UTF8')) $$;

CREATE OR REPLACE FUNCTION quira_priv.define_senha_papel(p_senha text, p_substitui boolean)
RETURNS void LANGUAGE plpgsql
AS $$
DECLARE
  v_sal text := md5(random()::text || clock_timestamp()::text);
BEGIN
  IF p_senha IS NULL OR p_senha = '' THEN
    RAISE EXCEPTION 'A senha do papel quira_user não pode ser vazia.';
  END IF;
  INSERT INTO quira_priv.senha_papel (papel, sal, hash)
  VALUES ('quira_user', v_sal, quira_priv.hash_senha(v_sal, p_senha))
  ON CONFLICT (papel) DO UPDATE SET sal = excluded.sal, hash = excluded.hash
  WHERE p_substitui;
END
$$;

\if :{?role_password}
SELECT quira_priv.define_senha_papel(:'role_password', true) \gset quira_ignore_
\else
SELECT quira_priv.define_senha_papel('Q7UIRA2026DEMONSTRATIVOVENDAS', false) \gset quira_ignore_
\endif

-- Raises unless p_senha is the role password; the client then runs SET ROLE quira_user.
CREATE OR REPLACE FUNCTION quira.verifica_senha_papel(p_senha text)
RETURNS void LANGUAGE plpgsql SECURITY DEFINER
SET search_path = pg_catalog, quira_priv
AS $$
DECLARE
  v quira_priv.senha_papel%ROWTYPE;
BEGIN
  SELECT * INTO v FROM quira_priv.senha_papel WHERE papel = 'quira_user';
  IF NOT FOUND OR p_senha IS NULL
     OR quira_priv.hash_senha(v.sal, p_senha) IS DISTINCT FROM v.hash THEN
    RAISE EXCEPTION 'Senha do papel quira_user inválida.' USING ERRCODE = '28P01';
  END IF;
END
$$;
