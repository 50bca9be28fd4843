-- Configuration row, session settings (national-language parameters, current company),
-- error-message translation and company permissions.

-- One row: the key column only admits true.
CREATE TABLE IF NOT EXISTS quira.config_quira (
  id                              boolean PRIMARY KEY DEFAULT true CHECK (id),
  codigo_pais_empresa             numeric,
  moeda_nacional                  numeric,
  nomenclatura_registro_exterior  varchar(30)
);
-- Brazil (country 1058), national currency index 1.
INSERT INTO quira.config_quira (id, codigo_pais_empresa, moeda_nacional, nomenclatura_registro_exterior)
VALUES (true, 1058, 1, 'CNPJ')
ON CONFLICT (id) DO NOTHING;

-- Dates in and out as day/month/year, numbers with a decimal point, whatever the server's
-- defaults are.
CREATE OR REPLACE PROCEDURE quira.set_nls_parameters()
LANGUAGE plpgsql
AS $$
BEGIN
  PERFORM set_config('datestyle', 'ISO, DMY', false);
  PERFORM set_config('lc_numeric', 'C', false);
  PERFORM set_config('intervalstyle', 'postgres', false);
END
$$;

-- The session's current company lives in a session setting; null until set.
CREATE OR REPLACE FUNCTION pkg_quira.set_empresa(p_codigo_empresa numeric)
RETURNS void LANGUAGE sql VOLATILE
AS $$ SELECT set_config('quira.empresa', coalesce(p_codigo_empresa::text, ''), false) $$;

CREATE OR REPLACE FUNCTION pkg_quira.get_empresa()
RETURNS numeric LANGUAGE sql STABLE PARALLEL SAFE
AS $$ SELECT nullif(current_setting('quira.empresa', true), '')::numeric $$;

-- Technical message in, user message out: the first LIKE pattern (in `ordem`, without regard
-- to case) that the text matches gives the message; any other text passes through unchanged.
CREATE TABLE IF NOT EXISTS pkg_erro.traducao_mensagem (
  ordem     integer PRIMARY KEY,
  padrao    varchar(200) NOT NULL,
  mensagem  varchar(400) NOT NULL
);
INSERT INTO pkg_erro.traducao_mensagem (ordem, padrao, mensagem) VALUES
  (10, '%division by zero%', 'Divisão por zero em um cálculo. Verifique os valores informados.'),
  (20, '%duplicate key value violates unique constraint%', 'Registro já existente: não é permitido gravar valores repetidos.'),
  (30, '%update or delete on table%violates foreign key constraint%', 'O registro não pode ser excluído ou alterado porque é usado por outros registros.'),
  (31, '%violates foreign key constraint%', 'Registro relacionado não encontrado: verifique os códigos informados.'),
  (40, '%invalid input syntax for type numeric%', 'Valor numérico inválido.'),
  (41, '%invalid input syntax for type%', 'Valor inválido para o tipo do campo.'),
  (50, '%permission denied%', 'Permissão negada: o usuário não tem acesso a esta operação.'),
  (60, '%violates not-null constraint%', 'Campo obrigatório não informado.'),
  (70, '%value too long for type%', 'Valor maior que o tamanho do campo.'),
  (80, '%numeric field overflow%', 'Valor numérico maior que o permitido.'),
  (90, '%canceling statement due to statement timeout%', 'A consulta excedeu o tempo limite.'),
  (100, '%server closed the connection unexpectedly%', 'A conexão com o servidor foi perdida.'),
  (101, '%no connection to the server%', 'A conexão com o servidor foi perdida.')
ON CONFLICT (ordem) DO NOTHING;

CREATE OR REPLACE FUNCTION pkg_erro.mensagem_erro(p_mensagem text)
RETURNS text LANGUAGE sql STABLE
AS $$
  SELECT coalesce(
    (SELECT t.mensagem FROM pkg_erro.traducao_mensagem t
      WHERE lower(p_mensagem) LIKE lower(t.padrao)
      ORDER BY t.ordem LIMIT 1),
    p_mensagem)
$$;

-- Companies each login may see; the login name PUBLIC stands for every login.
CREATE TABLE IF NOT EXISTS quira.permissao_usuario_empresa (
  usuario         name NOT NULL,
  codigo_empresa  numeric NOT NULL,
  PRIMARY KEY (usuario, codigo_empresa)
);

CREATE OR REPLACE VIEW quira.empresas_permitidas AS
  SELECT DISTINCT p.codigo_empresa
  FROM quira.permissao_usuario_empresa p
  WHERE p.usuario IN (session_user, 'PUBLIC');

CREATE OR REPLACE FUNCTION quira.permissao_empresa(p_codigo_empresa numeric)
RETURNS numeric LANGUAGE sql STABLE PARALLEL SAFE
AS $$
  SELECT CASE WHEN EXISTS (SELECT 1 FROM quira.empresas_permitidas p
                           WHERE p.codigo_empresa = p_codigo_empresa)
              THEN 1 ELSE 0 END::numeric
$$;
