-- The print operations every screen asks for, and the program's own text layouts of the five
-- operations that have them. Jasper layouts are installation data (the reports' own seed adds
-- the program's registered reports).
INSERT INTO operacaogerimpr (opgerimprcodigo, opgerimprdescricao, opgerimprsigla) VALUES
    (1, 'Extrato de movimentação do produto', 'EXTRATO_PRODUTO'),
    (2, 'Extrato de lote', 'EXTRATO_LOTE'),
    (3, 'Mapa de separação por pedido', 'MAPA_SEP_PED'),
    (4, 'Mapa de separação do carregamento', 'MAPA_SEP_CAR'),
    (5, 'Etiqueta de volume', 'ETIQUETA_VOLUME'),
    (6, 'Romaneio de entrega', 'ROMANEIO'),
    (7, 'Rascunho de nota fiscal', 'RASCUNHO_NF'),
    (8, 'Nota fiscal de devolução de cliente', 'NF_DEVOLUCAO_CLI'),
    (9, 'Recibo de contas a pagar', 'RECIBO_CPAG'),
    (10, 'Recibo de contas a receber', 'RECIBO_CRECEB'),
    (11, 'Efetivação', 'EFETIVACAO'),
    (12, 'Apuração de ICMS', 'APURACAO_ICMS'),
    (13, 'Estoque e preço', 'ESTOQUE'),
    (14, 'Livro de preços', 'LIVRO_PRECO'),
    (15, 'Venda acumulada', 'VENDA_ACUMULADA'),
    (16, 'Notas fiscais de serviço', 'REL_NF_SERV'),
    (17, 'Sugestão de compra', 'SUGESTAO_COMPRA'),
    (18, 'Posição de estoque', 'POSICAO_ESTOQUE'),
    (19, 'Relatório de clientes', 'RELATORIO_CLIENTE'),
    (20, 'Relação de produtos', 'RELACAO_PRODUTO'),
    (21, 'Comissão de vendedores', 'RELATORIO_COMISSAO_VENDEDOR'),
    (22, 'Relatório de descontos', 'RELATORIO_DESCONTO'),
    (23, 'Caixa balcão', 'CAIXA_BALCAO'),
    (24, 'Pedido balcão', 'PEDIDO_BALCAO'),
    (25, 'Pedido de venda', 'PEDIDO_VENDA'),
    (26, 'Pedido de compra', 'PEDIDO_COMPRA'),
    (27, 'Ordem de produção', 'ORDEM_PRODUCAO'),
    (28, 'Entrada de produção', 'ENTRADA_PRODUCAO');

INSERT INTO gerimpr (gerimprcodigo, gerimpropgerimprcodigo, gerimprrelatorio, gerimprarquivo,
                     gerimprtipo, gerimprpadrao) VALUES
    (1, 7, 'Rascunho - layout 0001', 'lay0001', 'T', 'S'),
    (2, 7, 'Rascunho - layout 0002', 'lay0002', 'T', 'N'),
    (3, 7, 'Rascunho - layout Meridale', 'LAY_RASCUNHO_MERIDALE', 'T', 'N'),
    (4, 7, 'Rascunho - layout Carvu', 'LAY_RASCUNHO_CARVU', 'T', 'N'),
    (5, 7, 'Rascunho - layout Kalperis', 'LAY_RASCUNHO_KALPERIS', 'T', 'N'),
    (6, 7, 'Rascunho - layout 0003', 'lay0003', 'T', 'N'),
    (7, 7, 'Rascunho - layout Vironeza', 'LAY_RASCUNHO_VIRONEZA', 'T', 'N'),
    (8, 7, 'Rascunho - layout Tesmoral', 'LAY_RASCUNHO_TESMORAL', 'T', 'N'),
    (9, 3, 'Mapa de separação por endereço', 'ov_mapa_sep_ped_lay01', 'T', 'S'),
    (10, 3, 'Mapa de separação por pedido', 'ov_mapa_sep_ped_lay02', 'T', 'N'),
    (11, 3, 'Romaneio de entrega e separação', 'ov_mapa_sep_ped_lay03', 'T', 'N'),
    (12, 3, 'Mapa de separação - lista única', 'ov_mapa_sep_ped_lay04', 'T', 'N'),
    (13, 4, 'Mapa de separação do carregamento', 'ov_mapa_sep_car_lay01', 'T', 'S'),
    (14, 25, 'Pedido de venda - layout 1', 'lay0001', 'T', 'S'),
    (15, 25, 'Pedido de venda - layout 2 (com referência)', 'lay0002', 'T', 'N'),
    (16, 6, 'Romaneio de entrega', 'romaneio_entrega', 'T', 'S'),
    -- The program's own reports of the sales requests (src/reports).
    (17, 15, 'Vendas acumuladas', 'ov_venda_acumulada', 'J', 'S'),
    (18, 22, 'Apuração de desconto', 'ov_apuracao_desconto', 'J', 'S');

-- The program's own stock position report (src/reports).
INSERT INTO gerimpr (gerimprcodigo, gerimpropgerimprcodigo, gerimprrelatorio, gerimprarquivo,
                     gerimprtipo, gerimprpadrao) VALUES
    (19, 18, 'Posição de estoque', 'ov_posicao_estoque', 'J', 'S');

-- The program's own product list and purchase suggestion reports (src/reports).
INSERT INTO gerimpr (gerimprcodigo, gerimpropgerimprcodigo, gerimprrelatorio, gerimprarquivo,
                     gerimprtipo, gerimprpadrao) VALUES
    (20, 20, 'Relação de produtos', 'ov_relacao_produto', 'J', 'S'),
    (21, 17, 'Sugestão de compra', 'ov_sugestao_compra', 'J', 'S');

-- The program's own service-invoice list (src/reports).
INSERT INTO gerimpr (gerimprcodigo, gerimpropgerimprcodigo, gerimprrelatorio, gerimprarquivo,
                     gerimprtipo, gerimprpadrao)
SELECT coalesce(max(gerimprcodigo), 0) + 1, 16, 'Notas fiscais de serviço', 'ov_rel_nf_serv', 'J',
       'S'
FROM gerimpr;

-- The program's own client list and commission summary (src/reports).
INSERT INTO gerimpr (gerimprcodigo, gerimpropgerimprcodigo, gerimprrelatorio, gerimprarquivo,
                     gerimprtipo, gerimprpadrao)
SELECT coalesce(max(gerimprcodigo), 0) + 1, 19, 'Lista de clientes', 'ov_lista_cliente', 'J', 'S'
FROM gerimpr;
INSERT INTO gerimpr (gerimprcodigo, gerimpropgerimprcodigo, gerimprrelatorio, gerimprarquivo,
                     gerimprtipo, gerimprpadrao)
SELECT coalesce(max(gerimprcodigo), 0) + 1, 21, 'Comissão por RCA', 'ov_comissao_vendedor', 'J',
       'S'
FROM gerimpr;

-- The program's own price-book print (src/reports).
INSERT INTO gerimpr (gerimprcodigo, gerimpropgerimprcodigo, gerimprrelatorio, gerimprarquivo,
                     gerimprtipo, gerimprpadrao)
SELECT coalesce(max(gerimprcodigo), 0) + 1, 14, 'Livro de preços', 'ov_livro_preco', 'J', 'S'
FROM gerimpr;

-- The program's own ICMS apportionment book (src/reports).
INSERT INTO gerimpr (gerimprcodigo, gerimpropgerimprcodigo, gerimprrelatorio, gerimprarquivo,
                     gerimprtipo, gerimprpadrao)
SELECT coalesce(max(gerimprcodigo), 0) + 1, 12, 'Apuração de ICMS', 'ov_apuracao_icms', 'J', 'S'
FROM gerimpr;

-- The program's own counter cash summary (src/reports).
INSERT INTO gerimpr (gerimprcodigo, gerimpropgerimprcodigo, gerimprrelatorio, gerimprarquivo,
                     gerimprtipo, gerimprpadrao)
SELECT coalesce(max(gerimprcodigo), 0) + 1, 23, 'Demonstrativo de desdobramento', 'ov_caixa_balcao',
       'J', 'S'
FROM gerimpr;
