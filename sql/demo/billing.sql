-- Demo billing: :items invoice items on invoices of 1 to 7 items, dated in invoice order
-- from 1 July 2025 to 30 June 2027, with their orders, order items, receivable titles and
-- the titles' links to the invoices.
--
-- Invoice j draws its kind from hash stream 102: about 68% sales (one share under an
-- inactive category), 8% transfers, 8% returns (under six reasons, two with weight break,
-- one in ten without a reason), 7% bonus deliveries (some without order or customer), 3%
-- complement invoices (zero or null quantities) and the rest plain sales. Sales carry the
-- situations C (cancelled, 3%) and R (returned, 2%). Company 4 bills mostly in Guaraní,
-- the others mostly in reais, some in dollars. A few invoices are billed at 00:00:00 or
-- 23:59:59 to test the period's edges.

CREATE TEMP TABLE demo_nf AS
WITH contagem AS (
  SELECT j, 1 + pg_temp.h(j, 101) % 7 AS n_itens
  FROM generate_series(1::bigint, (:'items')::bigint / 2 + 10) AS j
), acumulado AS (
  SELECT j, n_itens, sum(n_itens) OVER (ORDER BY j) AS ate FROM contagem
)
SELECT j, (ate - n_itens + 1)::bigint AS primeiro_item, least(ate, (:'items')::bigint)::bigint AS ultimo_item,
       pg_temp.h(j, 102) % 1000 AS r
FROM acumulado
WHERE ate - n_itens < (:'items')::bigint;

ALTER TABLE demo_nf
  ADD COLUMN categoria integer, ADD COLUMN tipo text, ADD COLUMN empresa integer,
  ADD COLUMN indice integer, ADD COLUMN faturamento timestamp;

UPDATE demo_nf SET
  categoria = CASE WHEN r < 560 THEN 1 WHEN r < 620 THEN 3 WHEN r < 660 THEN 2 WHEN r < 680 THEN 10
                   WHEN r < 760 THEN 4 WHEN r < 840 THEN 5 WHEN r < 880 THEN 6 WHEN r < 910 THEN 7
                   WHEN r < 925 THEN 8 WHEN r < 940 THEN 9 ELSE 1 END,
  empresa = CASE WHEN pg_temp.h(j, 103) % 100 < 45 THEN 1 WHEN pg_temp.h(j, 103) % 100 < 70 THEN 2
                 WHEN pg_temp.h(j, 103) % 100 < 88 THEN 3 ELSE 4 END;

UPDATE demo_nf SET
  tipo = CASE categoria WHEN 4 THEN 'R' WHEN 5 THEN 'D' WHEN 6 THEN 'B' WHEN 7 THEN 'B'
                        WHEN 8 THEN 'C' WHEN 9 THEN 'C' ELSE 'V' END,
  indice = CASE WHEN empresa = 4 THEN
                  CASE WHEN pg_temp.h(j, 104) % 100 < 70 THEN 3 WHEN pg_temp.h(j, 104) % 100 < 95 THEN 2 ELSE 1 END
                ELSE
                  CASE WHEN pg_temp.h(j, 104) % 100 < 92 THEN 1 WHEN pg_temp.h(j, 104) % 100 < 99 THEN 2 ELSE 3 END
           END;

-- Dates in invoice order over 730 days; business hours, plus the two edges of a day.
UPDATE demo_nf d SET faturamento =
  date '2025-07-01' + ((d.j - 1) * 730 / t.total)::integer
  + CASE WHEN d.j % 97 = 0 THEN interval '23:59:59'
         WHEN d.j % 89 = 0 THEN interval '0'
         ELSE make_interval(secs => 7 * 3600 + pg_temp.h(d.j, 117) % (16 * 3600)) END
FROM (SELECT count(*) AS total FROM demo_nf) AS t;

CREATE TEMP TABLE demo_nota AS
SELECT n.*,
       CASE WHEN n.tipo = 'B' AND pg_temp.h(n.j, 106) % 10 = 0 THEN NULL
            ELSE 1 + pg_temp.h(n.j, 105) % 800 END AS cliente,
       CASE WHEN pg_temp.h(n.j, 107) % 33 = 0 THEN NULL
            WHEN n.empresa = 4 THEN 37 + pg_temp.h(n.j, 108) % 4
            ELSE 1 + pg_temp.h(n.j, 108) % 36 END AS representante,
       CASE WHEN n.tipo = 'B' AND pg_temp.h(n.j, 109) % 7 = 0 THEN NULL
            WHEN n.tipo = 'D' AND pg_temp.h(n.j, 110) % 3 = 0 THEN NULL
            ELSE n.j END AS pedido,
       CASE WHEN n.tipo IN ('D', 'B') THEN CASE WHEN pg_temp.h(n.j, 112) % 100 < 2 THEN 'C' ELSE 'N' END
            ELSE CASE WHEN pg_temp.h(n.j, 112) % 100 < 3 THEN 'C'
                      WHEN pg_temp.h(n.j, 112) % 100 < 5 THEN 'R' ELSE 'N' END
       END AS situacao,
       CASE WHEN n.tipo IN ('V', 'C') THEN
              CASE WHEN pg_temp.h(n.j, 113) % 100 < 1 THEN 8
                   WHEN n.empresa = 3 AND pg_temp.h(n.j, 113) % 100 < 40 THEN 5
                   WHEN n.empresa = 2 AND pg_temp.h(n.j, 113) % 100 < 40 THEN 6
                   WHEN n.empresa = 4 THEN 7
                   ELSE 1 + pg_temp.h(n.j, 114) % 4 END
            WHEN pg_temp.h(n.j, 113) % 100 < 15 THEN NULL
            ELSE 1 END AS tabela,
       CASE WHEN n.tipo <> 'D' OR pg_temp.h(n.j, 115) % 10 = 0 THEN NULL
            ELSE 1 + pg_temp.h(n.j, 116) % 6 END AS motivo,
       CASE WHEN n.tipo IN ('D', 'C') AND n.j > 1 THEN n.j - 1 - pg_temp.h(n.j, 118) % least(n.j - 1, 400) END AS origem,
       CASE WHEN n.tipo = 'D' THEN '2' ELSE '1' END AS serie
FROM demo_nf n;

INSERT INTO quira_ven.pedido (sequencial_pedido, codigo_empresa, data_emissao, data_faturamento,
                              sequencial_romaneio, codigo_representante, codigo_cliente,
                              sequencial_categoria_pedido, sequencial_tabela_preco, codigo_indice)
SELECT n.pedido, n.empresa, date_trunc('day', n.faturamento) - make_interval(days => (pg_temp.h(n.j, 119) % 5)::integer),
       n.faturamento, 50000 + n.j / 3, n.representante, n.cliente, n.categoria, n.tabela, n.indice
FROM demo_nota n
WHERE n.pedido IS NOT NULL;

INSERT INTO quira_ven.nota_saida (sequencial_nota_saida, codigo_empresa, numero_nota_fiscal, serie_nota_fiscal,
                                  data_emissao, data_faturamento, codigo_cliente, codigo_representante,
                                  codigo_indice, situacao_nota, sequencial_categoria_pedido, sequencial_pedido,
                                  sequencial_tabela_preco, codigo_motivo_devolucao_venda, sequencial_nota_origem)
SELECT n.j, n.empresa,
       1000 + row_number() OVER (PARTITION BY n.empresa, n.serie ORDER BY n.j),
       n.serie, n.faturamento - make_interval(hours => (pg_temp.h(n.j, 120) % 48)::integer),
       n.faturamento, n.cliente, n.representante, n.indice, n.situacao, n.categoria, n.pedido,
       n.tabela, n.motivo, n.origem
FROM demo_nota n;

-- Items. Prices start from the product's list price in reais and are divided by a fixed
-- rate for documents in dollars or guaraníes (guaraní amounts have no decimals). Weighed
-- products ("KG" or no unit) bill 5 to 500 kg, the others 1 to 120 units of their unit
-- weight; complement invoices bill a value with zero (or null) quantities; returns are
-- small and carry the returned quantity and weight, a few with a null quantity and no
-- weight (ignored by the statement) or with weight only. OFFSET 0 keeps each level from
-- being folded into the next, which would copy its expressions into every use.
INSERT INTO quira_ven.item_nota_saida (
  sequencial_item_nota_saida, sequencial_nota_saida, numero_item, sequencial_produto,
  quantidade_unitaria, quantidade_peso, quantidade_devolvida, peso_devolvido, preco_unitario,
  valor_produto_item, comissao, valor_frete, valor_icms, icms_st, valor_ipi, valor_pis,
  valor_cofins, desconto_item, despesas_acessorias)
SELECT z.k, z.j, z.numero_item, z.produto, z.qtd, z.peso,
       CASE WHEN z.tipo <> 'D' THEN 0
            WHEN z.h220 % 25 = 0 THEN NULL
            WHEN z.h220 % 33 = 1 THEN 0
            ELSE z.qtd END,
       CASE WHEN z.tipo <> 'D' THEN 0
            WHEN z.h220 % 25 = 0 THEN 0
            ELSE z.peso END,
       z.preco, z.valor,
       CASE WHEN z.tipo IN ('B', 'R') THEN 0
            WHEN z.h221 % 100 < CASE WHEN z.tipo = 'D' THEN 8 ELSE 4 END THEN NULL
            ELSE round(z.valor * (0.01 + 0.04 * pg_temp.u(z.k, 222)), z.casas) END,
       CASE WHEN z.h223 % 100 < 35 THEN 0
            ELSE round(z.valor * (0.01 + 0.03 * pg_temp.u(z.k, 224)), z.casas) END,
       round(z.valor * z.aliquota_icms, z.casas),
       CASE WHEN z.brasil AND z.h225 % 100 < 12 THEN round(z.valor * 0.06, z.casas) ELSE 0 END,
       CASE WHEN z.h226 % 100 < 2 THEN NULL
            WHEN z.brasil AND z.h226 % 100 < 8 THEN round(z.valor * 0.05, z.casas) ELSE 0 END,
       CASE WHEN z.brasil THEN round(z.valor * 0.0165, z.casas) ELSE 0 END,
       CASE WHEN z.brasil THEN round(z.valor * 0.076, z.casas) ELSE 0 END,
       CASE WHEN z.h227 % 100 < 25 THEN round(z.valor * (0.01 + 0.04 * pg_temp.u(z.k, 228)), z.casas)
            ELSE 0 END,
       CASE WHEN z.h229 % 100 < 3 THEN NULL
            WHEN z.h229 % 100 < 9 THEN round(z.valor * 0.01, z.casas) ELSE 0 END
FROM (
  SELECT y.*,
         CASE WHEN y.tipo = 'C' THEN round(y.base_preco * (0.5 + 20 * pg_temp.u(y.k, 210)) / y.taxa, y.casas)
              ELSE round(CASE WHEN y.por_peso THEN y.peso ELSE y.qtd END * y.preco, y.casas) END AS valor,
         y.empresa <> 4 AS brasil,
         CASE WHEN y.empresa = 4 THEN 0
              WHEN y.tipo = 'R' THEN 0.12
              WHEN y.tipo = 'B' THEN 0.18
              ELSE (ARRAY[0.07, 0.12, 0.18])[1 + pg_temp.h(y.j, 211) % 3] END AS aliquota_icms
  FROM (
    SELECT x.*,
           CASE WHEN x.tipo = 'C' THEN CASE WHEN x.h204 % 5 = 0 THEN NULL ELSE 0 END
                WHEN x.tipo = 'D' THEN 1 + x.h204 % 10
                WHEN x.por_peso THEN 1 + x.h204 % 40
                ELSE 1 + x.h204 % 120 END AS qtd,
           CASE WHEN x.tipo = 'C' THEN CASE WHEN x.h204 % 5 = 0 THEN NULL ELSE 0 END
                WHEN x.tipo = 'D' THEN CASE WHEN x.por_peso THEN round(1 + 59 * pg_temp.u(x.k, 203), 3)
                                            ELSE round((1 + x.h204 % 10) * x.peso_liquido, 3) END
                WHEN x.por_peso THEN round(5 + 495 * pg_temp.u(x.k, 203), 3)
                ELSE round((1 + x.h204 % 120) * x.peso_liquido, 3) END AS peso,
           round(x.base_preco * (0.9 + 0.2 * pg_temp.u(x.k, 205)) / x.taxa, x.casas + 2) AS preco
    FROM (
      SELECT i.*,
             coalesce(p.unidade, 'KG') = 'KG' AS por_peso,
             coalesce(q.peso_liquido, 1) AS peso_liquido,
             coalesce(p.base_preco, 15) AS base_preco
      FROM (
        SELECT k, n.j, k - n.primeiro_item + 1 AS numero_item, n.tipo, n.empresa, n.indice,
               CASE WHEN n.tipo = 'V' AND pg_temp.h(k, 201) % 1000 = 0 THEN NULL
                    ELSE 1 + pg_temp.h(k, 202) % 250 END AS produto,
               CASE n.indice WHEN 2 THEN 5.30 WHEN 3 THEN 0.000725 ELSE 1 END AS taxa,
               CASE WHEN n.indice = 3 THEN 0 ELSE 2 END AS casas,
               pg_temp.h(k, 204) AS h204, pg_temp.h(k, 220) AS h220, pg_temp.h(k, 221) AS h221,
               pg_temp.h(k, 223) AS h223, pg_temp.h(k, 225) AS h225, pg_temp.h(k, 226) AS h226,
               pg_temp.h(k, 227) AS h227, pg_temp.h(k, 229) AS h229
        FROM demo_nf n
        CROSS JOIN LATERAL generate_series(n.primeiro_item, n.ultimo_item) AS k
        OFFSET 0
      ) AS i
      LEFT JOIN demo_produto p ON p.sequencial_produto = i.produto
      LEFT JOIN quira_ven.produto q ON q.sequencial_produto = i.produto
      OFFSET 0
    ) AS x
    OFFSET 0
  ) AS y
) AS z;

INSERT INTO quira_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, codigo_produto,
                                   quantidade, peso, preco_unitario)
SELECT i.sequencial_item_nota_saida, n.pedido, p.codigo_produto,
       i.quantidade_unitaria, i.quantidade_peso, i.preco_unitario
FROM quira_ven.item_nota_saida i
JOIN demo_nota n ON n.j = i.sequencial_nota_saida
JOIN quira_ven.produto p ON p.sequencial_produto = i.sequencial_produto
WHERE n.pedido IS NOT NULL;

-- Receivable titles: four in five sales that were not cancelled are paid in 1 to 3
-- installments of 14, 21, 28 or 30 days; one title in ten is later renegotiated, so its
-- due date moves and the original due date stays.
CREATE TEMP TABLE demo_titulo AS
SELECT n.sequencial_nota_saida AS nota, n.codigo_empresa, n.codigo_cliente,
       n.data_faturamento::date AS emissao, t.total,
       1 + pg_temp.h(n.sequencial_nota_saida::bigint, 301) % 3 AS parcelas,
       (ARRAY[14, 21, 28, 30])[1 + pg_temp.h(n.sequencial_nota_saida::bigint, 302) % 4] AS intervalo
FROM quira_ven.nota_saida n
JOIN (SELECT sequencial_nota_saida, sum(valor_produto_item) AS total
      FROM quira_ven.item_nota_saida GROUP BY sequencial_nota_saida) AS t
  ON t.sequencial_nota_saida = n.sequencial_nota_saida
WHERE n.sequencial_categoria_pedido IN (1, 2, 3, 10)
  AND n.situacao_nota <> 'C'
  AND pg_temp.h(n.sequencial_nota_saida::bigint, 300) % 5 <> 0;

INSERT INTO quira_fin.titulo_receber (sequencial_titulo_receber, codigo_empresa, codigo_cliente, numero_parcela,
                                      data_emissao, data_vencimento_original, data_vencimento, valor)
SELECT t.nota * 10 + p, t.codigo_empresa, t.codigo_cliente, p, t.emissao,
       t.emissao + p * t.intervalo,
       t.emissao + p * t.intervalo
         + CASE WHEN pg_temp.h(t.nota::bigint * 10 + p, 303) % 10 = 0 THEN 15 ELSE 0 END,
       round(t.total / t.parcelas, 2)
FROM demo_titulo t
CROSS JOIN LATERAL generate_series(1, t.parcelas::integer) AS p;

INSERT INTO quira_fin.relacionamento_titulo_receber (sequencial_titulo_receber, sequencial_nota_saida)
SELECT sequencial_titulo_receber, div(sequencial_titulo_receber, 10)
FROM quira_fin.titulo_receber;
