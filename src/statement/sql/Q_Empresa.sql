-- Q_Empresa: one company, for the run's check of the companies list.
--
-- The company whose code equals the typed text (converted by the server, as typed) and that
-- the connected user may see. razao_social reads "(" + code with the mask '09' + ") " + name,
-- the caption of the report headers when a single company is chosen. No row: the company
-- does not exist or is not permitted.
SELECT e.codigo_empresa AS "CODIGO_EMPRESA",
       concat('(', to_char(e.codigo_empresa, '09'), ') ', e.razao_social) AS "RAZAO_SOCIAL",
       e.uf AS "UF"
FROM quira_fis.empresa e
WHERE e.codigo_empresa = CAST(:codigo_empresa AS numeric)
  AND e.codigo_empresa IN (SELECT p.codigo_empresa FROM quira.empresas_permitidas p)
ORDER BY "RAZAO_SOCIAL"
