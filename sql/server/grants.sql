-- What quira_user may do: read the business tables and views, call the functions, and write
-- only the session-private lists (through their views) and its inconsistencies.
-- The private schema stays closed; its rows are reached only through the filtered views.

GRANT USAGE ON SCHEMA quira, pkg_quira, pkg_erro, pkg_inconsistencia_contabil,
  quira_fis, quira_fin, quira_ven, quira_mat TO quira_user;

GRANT SELECT ON ALL TABLES IN SCHEMA quira, pkg_erro, quira_fis, quira_fin, quira_ven, quira_mat
  TO quira_user;
GRANT SELECT ON public.dual TO PUBLIC;
REVOKE SELECT ON quira.permissao_usuario_empresa FROM quira_user;
GRANT SELECT ON quira.empresas_permitidas TO quira_user;

GRANT SELECT, INSERT, UPDATE, DELETE ON quira.quira_session, quira.clausula_in,
  quira_fis.inconsistencia_contabilizacao TO quira_user;

GRANT EXECUTE ON ALL FUNCTIONS IN SCHEMA quira, pkg_quira, pkg_erro, pkg_inconsistencia_contabil,
  quira_fin, quira_mat TO quira_user;
GRANT EXECUTE ON PROCEDURE quira.set_nls_parameters() TO quira_user;
REVOKE EXECUTE ON FUNCTION quira.limpa_sessoes_encerradas() FROM quira_user;
