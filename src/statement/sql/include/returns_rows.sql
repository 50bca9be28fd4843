-- The returns and bonus billing rows shared by Q_Devolucoes, Q_DevolucaoSintetico and
-- Q_DevolucaoSinteticoCliente: the parameter set cast once, the currency rows and the
-- filtered billing rows of both branches. Included where a query says -- @include.
WITH
-- @include parametros.sql
-- @include moeda.sql
-- @include devolucoes.sql motivo
