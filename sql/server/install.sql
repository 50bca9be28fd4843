-- Server catalogue of the sales result statement plug-in, for PostgreSQL 15.
--
--   psql -v ON_ERROR_STOP=1 [-v role_password=...] -f sql/server/install.sql
--
-- Creates every object the plug-in reads or calls: the schemas quira, pkg_quira, pkg_erro,
-- pkg_inconsistencia_contabil, quira_fis, quira_fin, quira_ven, quira_mat (plus the private
-- schema quira_priv), public.dual, the role quira_user with its password check, the session
-- objects, the configuration row, the master and billing tables, the billing-row view and the
-- currency and cost functions. A package of procedures is a schema of functions named after
-- the package (pkg_quira.set_empresa).
--
-- Re-runnable on the same database: tables are created IF NOT EXISTS, views and functions
-- are replaced, seed rows are inserted ON CONFLICT DO NOTHING, and grants are applied again.
--
-- Session-private rows (quira.quira_session, quira.clausula_in,
-- quira_fis.inconsistencia_contabilizacao). The plug-in and the host share one connection
-- and address these lists by schema-qualified names, so temporary tables do not fit. Each is
-- an unlogged table in quira_priv with a hidden column `sessao`, and the public name is a
-- simple (auto-updatable) view that shows, inserts and deletes only the rows whose `sessao`
-- equals quira.id_sessao(): the backend pid together with the backend's start time, read
-- from the server's activity table. A later session that gets the same pid has another start
-- time, so rows left behind by a dead session are never visible to anyone;
-- quira.limpa_sessoes_encerradas() deletes them, and a crash empties the unlogged tables.
--
-- Role password. verifica_senha_papel(text) compares a salted SHA-256 of the text with the
-- hash stored in quira_priv.senha_papel (readable by the owner only). The password comes from
-- the psql variable role_password; without it a first install stores the deployment default
-- Q7UIRA2026DEMONSTRATIVOVENDAS and a re-run keeps whatever is stored. Logins that run the
-- plug-in must be members of quira_user (GRANT quira_user TO login) so that the client's
-- SET ROLE quira_user succeeds after the check.
--
-- Company permissions: quira.permissao_usuario_empresa lists (login, company); the login
-- name PUBLIC grants a company to every login.
--
-- The owner of the catalogue should be a superuser or a member of pg_read_all_stats, so that
-- quira.id_sessao() can read the backend's start time after SET ROLE.

\set ON_ERROR_STOP 1
SET client_min_messages = warning;

\ir schemas_and_roles.sql
\ir session_rows.sql
\ir configuration.sql
\ir master_tables.sql
\ir billing.sql
\ir prices_and_costs.sql
\ir grants.sql

-- Fresh tables have no statistics: the planner would take the one-row configuration table
-- for hundreds of rows and blow up every estimate joined to it.
ANALYZE quira.config_quira;
