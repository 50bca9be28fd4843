-- The sales billing rows: source, filters and per-row measures, as the CTE `faturamento`
-- (after parametros and moeda). Outside the summaries each row also carries its total cost
-- (custo_total), gross (venda_bruta), net (venda_liquida) and the net rounded to 3 and to D2
-- (venda_liquida3). Flags of the including query:
--   cliente_tolerante  a row without customer passes when the customer filter is 0
--                      (Q_Relatorio); otherwise the customer filter is strict
--   nota_fiscal        carries the invoice number and series (Q_Relatorio)
--   resumo             the product-line summaries: only products with a line (and the
--                      line's key and description), discount unrounded, no cost, no term
--   composicao         the rows behind a statement line (Q_Composicao): also the customer
--                      code, the product line and the discount unrounded (as the summaries
--                      take it)
--   comparacao         the rows of both periods of a comparison (after the CTE comparacao),
--                      read in one scan, each with its period (periodo 'A' current, 'C'
--                      compare) and converted at its period's quotation
-- @if resumo
-- @else
-- Average payment term of each invoice billed in the period: its titles' days from issue to
-- due date (no row, so a null term, without titles). The period's invoices come first, as a
-- DISTINCT over the billing rows, and the titles are joined to them: the planner sizes that
-- key set from the billing rows' own statistics, so this lookup is estimated at about one row
-- per invoice of the period, whatever its length. (The planner cannot size keys handed over
-- as an array: estimated at a few rows, such a lookup is joined by a nested loop over the
-- whole sorted result once the period passes a year.) Not materialized: inlined, it is the
-- side the planner hashes.
prazo_nota AS NOT MATERIALIZED (
  SELECT nf.sequencial_nota_saida,
         avg(round(CAST(tr.data_vencimento_original - tr.data_emissao AS numeric))) AS prazo
  FROM (SELECT DISTINCT rvf.sequencial_nota_saida
        FROM quira_ven.v_relacao_faturamento rvf
        CROSS JOIN parametros par
        WHERE rvf.data_faturamento >= date_trunc('day', par.p_data_inicial)
          AND rvf.data_faturamento < date_trunc('day', par.p_data_final) + interval '1 day') nf
  JOIN quira_fin.relacionamento_titulo_receber rtr ON rtr.sequencial_nota_saida = nf.sequencial_nota_saida
  JOIN quira_fin.titulo_receber tr ON tr.sequencial_titulo_receber = rtr.sequencial_titulo_receber
  GROUP BY nf.sequencial_nota_saida
),
-- @endif
-- Three nested subqueries, each kept apart from the one around it, so that a value is
-- computed once however many expressions read it: the filtered rows with their unit cost,
-- the per-row columns, the per-row measures. Each is fenced with OFFSET NULL, not OFFSET 0:
-- the server runs a subquery in parallel workers only when its offset is a plain constant,
-- and OFFSET 0 is not one yet when the outer query is planned. So the cost function and
-- every per-row expression run in the workers; the invoice term is joined after them.
faturamento AS (
  SELECT m.*
-- @if resumo
-- @else
         , pn.prazo
-- @endif
  FROM (
    SELECT f.*
-- @if resumo
-- @else
           , round(f.custo * f.base, 4) AS custo_total,
           v.vb AS venda_bruta,
           v.liquida AS venda_liquida,
           round(round(v.liquida, 3), f.d2) AS venda_liquida3
-- @endif
    FROM (
      SELECT
        concat(to_char(rvf.codigo_empresa, '09'), ' - ', rvf.razao_social_empresa) AS empresa,
        date_trunc('day', rvf.data_faturamento)                  AS data_faturamento,
        rvf.codigo_representante,
        rvf.razao_social_representante                           AS nome_representante,
        CAST(nullif(rvf.codigo_produto, '') AS numeric)          AS codigo_produto,
        rvf.descricao_produto,
        moe.cifra_conversao,
        bas.unidade,
        CASE WHEN cat.nota_complemento = 1 AND coalesce(rvf.quantidade_unitaria, 0) = 0 THEN 1
             ELSE coalesce(rvf.quantidade_unitaria, 0) END       AS quantidade,
        CASE WHEN cat.nota_complemento = 1 AND coalesce(rvf.quantidade_peso, 0) = 0 THEN 1
             ELSE coalesce(rvf.quantidade_peso, 0) END           AS peso,
        moe.indice_conversao * rvf.valor_produto_item            AS venda_bruta_temp,
        moe.indice_conversao * coalesce(rvf.comissao, 0)         AS comissao,
        moe.indice_conversao * coalesce(rvf.valor_frete, 0)      AS frete,
        moe.indice_conversao * coalesce(rvf.valor_icms, 0)       AS icms,
        moe.indice_conversao * (coalesce(rvf.icms_st, 0) + coalesce(rvf.valor_ipi, 0))     AS stipi,
        moe.indice_conversao * (coalesce(rvf.valor_pis, 0) + coalesce(rvf.valor_cofins, 0)) AS pis_cofins,
-- @if resumo
        moe.indice_conversao * coalesce(rvf.desconto_item, 0)                              AS desconto,
-- @else
        round(moe.indice_conversao * coalesce(rvf.desconto_item, 0), moe.d2)               AS desconto,
-- @endif
        moe.indice_conversao * coalesce(rvf.despesas_acessorias, 0)                        AS despesas_acessorias,
        0                                                        AS despesa_fixa,
-- @if resumo
        lin.sequencial_linha,
        lin.descricao                                            AS descricao_linha,
-- @else
        moe.indice_conversao * coalesce(rvf.custo_unitario, 0)          AS custo,
        rvf.sequencial_nota_saida,
-- @endif
        par.p_data_inicial,
        par.p_data_final,
        concat(trim_scale(rvf.codigo_cliente), ' - ', rvf.nome_fantasia_cliente) AS descricao_cliente,
-- @if nota_fiscal
        rvf.numero_nota_fiscal,
        rvf.serie_nota_fiscal,
-- @endif
-- @if composicao
        rvf.codigo_cliente,
        rvf.sequencial_linha,
        moe.indice_conversao * coalesce(rvf.desconto_item, 0)    AS desconto_resumo,
-- @endif
        moe.codigo_pais_empresa,
        moe.moeda_nacional,
        rvf.codigo_indice,
        CASE WHEN par.lista_tabela_preco = 1 THEN rvf.numero_tabela END AS numero_tabela,
-- @if resumo
-- @else
        -- The row's basis: the quantity, or for "KG" and no unit the weight.
        CASE WHEN bas.unidade <> 'KG'
             THEN CASE WHEN cat.nota_complemento = 1 AND coalesce(rvf.quantidade_unitaria, 0) = 0 THEN 1
                       ELSE coalesce(rvf.quantidade_unitaria, 0) END
             ELSE CASE WHEN cat.nota_complemento = 1 AND coalesce(rvf.quantidade_peso, 0) = 0 THEN 1
                       ELSE coalesce(rvf.quantidade_peso, 0) END END AS base,
-- @endif
-- @if comparacao
        rvf.periodo,
-- @endif
        moe.d2, moe.d3, moe.dp
      FROM (
        -- The billing rows that pass the filters, with their unit cost, the cost function called
        -- once per row.
        SELECT rvf.*
-- @if resumo
-- @else
               , quira_mat.custo_medio_composto(rvf.sequencial_produto, rvf.data_faturamento,
                   rvf.codigo_empresa, par.codigo_almoxarifado, rvf.quantidade_peso) AS custo_unitario
-- @endif
-- @if comparacao
               , CASE WHEN rvf.data_faturamento >= cmp.inicio_atual AND rvf.data_faturamento < cmp.fim_atual
                      THEN 'A' ELSE 'C' END AS periodo
-- @endif
        FROM quira_ven.v_relacao_faturamento rvf
        CROSS JOIN parametros par
-- @if comparacao
        CROSS JOIN comparacao cmp
-- @endif
        WHERE
-- @if comparacao
-- @include filtros_faturamento.sql comparacao
-- @else
-- @include filtros_faturamento.sql
-- @endif
          AND (par.sequencial_pedido = 0 OR coalesce(rvf.sequencial_pedido, 0) = par.sequencial_pedido)
-- @if cliente_tolerante
          AND (par.codigo_cliente = 0 OR coalesce(rvf.codigo_cliente, 0) = par.codigo_cliente)
-- @else
          AND (CASE WHEN par.codigo_cliente = 0 THEN rvf.codigo_cliente IS NOT NULL
                    ELSE rvf.codigo_cliente = par.codigo_cliente END)
-- @endif
          AND rvf.operacao_categoria IN (par.vendas, par.transferencia)
          AND rvf.situacao_nota NOT IN ('C', 'R')
          -- The currency rows keep these only; said here too so that no other row is costed.
          AND rvf.codigo_indice = CASE WHEN par.filtra_moeda = 1 THEN par.codigo_moeda ELSE rvf.codigo_indice END
        OFFSET NULL
      ) rvf
      CROSS JOIN parametros par
      JOIN quira_mat.almoxarifado alm ON alm.codigo_almoxarifado = par.codigo_almoxarifado
      JOIN moeda moe ON moe.codigo_indice = rvf.codigo_indice
-- @if comparacao
                    AND moe.periodo = rvf.periodo
-- @endif
      LEFT JOIN quira_ven.categoria_pedido cat ON cat.sequencial_categoria_pedido = rvf.categoria_saida
-- @if resumo
      JOIN quira_ven.linha lin ON lin.sequencial_linha = rvf.sequencial_linha
-- @endif
      CROSS JOIN LATERAL (SELECT nullif(rvf.codigo_unidade_medida, '') AS unidade) bas
      OFFSET NULL
    ) f
-- @if resumo
-- @else
    -- The row net (u - f - s) * b, with u = VB/b, f = FRETE/b, s = S/b, multiplied out so no
    -- quotient is cut to the server's division scale: VB - FRETE - S, with the same guards.
    CROSS JOIN LATERAL (
      SELECT x.vb,
             CASE WHEN f.base = 0 THEN 0
                  ELSE (CASE WHEN x.vb = 0 THEN 0 ELSE x.vb END)
                       - f.frete
                       - (CASE WHEN x.vb = 0 OR x.s = 0 THEN 0 ELSE x.s END) END AS liquida
      FROM (SELECT f.venda_bruta_temp + f.frete + f.stipi + f.despesas_acessorias AS vb,
                   f.comissao + f.icms + f.pis_cofins + f.stipi + f.desconto
                   + f.despesas_acessorias AS s) x
    ) v
-- @endif
    OFFSET NULL
  ) m
-- @if resumo
-- @else
  LEFT JOIN prazo_nota pn ON pn.sequencial_nota_saida = m.sequencial_nota_saida
-- @endif
),
