-- Q_TabelaPreco: one price table by its number, for the run's check of the price-tables list.
--
-- The tables not cancelled whose number equals the typed text (converted by the server, as
-- typed). A cancelled table is not found.
SELECT t.descricao AS "DESCRICAO",
       t.numero_tabela AS "NUMERO_TABELA",
       t.sequencial_tabela_preco AS "SEQUENCIAL_TABELA_PRECO"
FROM quira_ven.tabela_preco t
WHERE t.cancelado = 0
  AND t.numero_tabela = CAST(:Numero_Tabela AS numeric)
ORDER BY t.descricao, t.numero_tabela
