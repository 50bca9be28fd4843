-- Turns a test catalogue into one that holds the server contract only, as a host may
-- implement it: the billing rows become a plain table of the same name and columns, filled
-- from the demo view, and the demo's invoice tables behind the view are gone (the title
-- links lose their foreign key to them). A statement query that reads anything but the
-- contract fails here.
CREATE TABLE quira_ven.relacao_faturamento_contrato AS
  SELECT * FROM quira_ven.v_relacao_faturamento;
DROP VIEW quira_ven.v_relacao_faturamento;
DROP TABLE quira_ven.item_nota_saida, quira_ven.nota_saida CASCADE;
ALTER TABLE quira_ven.relacao_faturamento_contrato RENAME TO v_relacao_faturamento;
ANALYZE quira_ven.v_relacao_faturamento;
