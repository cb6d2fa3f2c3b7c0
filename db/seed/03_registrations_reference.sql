-- Reference rows of the registrations every installation needs (sources in db/seed/README.md):
-- the national fixed holidays, the CFOPs a wholesale distributor's own operations use and the
-- occupation codes of its usual job functions. Brazil's municipalities are loaded from the IBGE
-- data file right after the seed's SQL files.

-- National holidays on a fixed date, for every year. The movable feasts (Carnival, Good Friday,
-- Easter, Corpus Christi) are computed by the program at every start.
INSERT INTO feriados (fer_desc, fer_fixo, fer_dia, fer_mes, fer_ano) VALUES
    ('CONFRATERNIZACAO UNIVERSAL', 'S', '1', '1', NULL),
    ('TIRADENTES', 'S', '21', '4', NULL),
    ('DIA DO TRABALHO', 'S', '1', '5', NULL),
    ('INDEPENDENCIA DO BRASIL', 'S', '7', '9', NULL),
    ('NOSSA SENHORA APARECIDA', 'S', '12', '10', NULL),
    ('FINADOS', 'S', '2', '11', NULL),
    ('PROCLAMACAO DA REPUBLICA', 'S', '15', '11', NULL),
    ('DIA NACIONAL DE ZUMBI E DA CONSCIENCIA NEGRA', 'S', '20', '11', NULL),
    ('NATAL', 'S', '25', '12', NULL);

-- CFOPs: nature from the first digit (1-3 entry, 5-7 exit), origin from it too (1/5 within the
-- state, 2/6 between states, 3/7 abroad); the return CFOP of each sale and purchase.
INSERT INTO cfop (cfopcod, cfopnat, cfoporig, cfopdes, cfop_devolucao) VALUES
    (1102, 'E', 'E', 'Compra para comercialização', 5202),
    (1202, 'E', 'E', 'Devolução de venda de mercadoria adquirida ou recebida de terceiros', NULL),
    (1403, 'E', 'E', 'Compra para comercialização em operação com mercadoria sujeita ao regime de substituição tributária', 5411),
    (1411, 'E', 'E', 'Devolução de venda de mercadoria adquirida ou recebida de terceiros em operação com mercadoria sujeita ao regime de substituição tributária', NULL),
    (1910, 'E', 'E', 'Entrada de bonificação, doação ou brinde', NULL),
    (1949, 'E', 'E', 'Outra entrada de mercadoria ou prestação de serviço não especificada', NULL),
    (2102, 'E', 'I', 'Compra para comercialização', 6202),
    (2202, 'E', 'I', 'Devolução de venda de mercadoria adquirida ou recebida de terceiros', NULL),
    (2403, 'E', 'I', 'Compra para comercialização em operação com mercadoria sujeita ao regime de substituição tributária', 6411),
    (2411, 'E', 'I', 'Devolução de venda de mercadoria adquirida ou recebida de terceiros em operação com mercadoria sujeita ao regime de substituição tributária', NULL),
    (2910, 'E', 'I', 'Entrada de bonificação, doação ou brinde', NULL),
    (2949, 'E', 'I', 'Outra entrada de mercadoria ou prestação de serviço não especificada', NULL),
    (5102, 'S', 'E', 'Venda de mercadoria adquirida ou recebida de terceiros', 1202),
    (5202, 'S', 'E', 'Devolução de compra para comercialização', NULL),
    (5403, 'S', 'E', 'Venda de mercadoria adquirida ou recebida de terceiros em operação com mercadoria sujeita ao regime de substituição tributária, na condição de contribuinte substituto', 1411),
    (5405, 'S', 'E', 'Venda de mercadoria adquirida ou recebida de terceiros em operação com mercadoria sujeita ao regime de substituição tributária, na condição de contribuinte substituído', 1411),
    (5411, 'S', 'E', 'Devolução de compra para comercialização em operação com mercadoria sujeita ao regime de substituição tributária', NULL),
    (5910, 'S', 'E', 'Remessa em bonificação, doação ou brinde', NULL),
    (5949, 'S', 'E', 'Outra saída de mercadoria ou prestação de serviço não especificado', NULL),
    (6102, 'S', 'I', 'Venda de mercadoria adquirida ou recebida de terceiros', 2202),
    (6202, 'S', 'I', 'Devolução de compra para comercialização', NULL),
    (6403, 'S', 'I', 'Venda de mercadoria adquirida ou recebida de terceiros em operação com mercadoria sujeita ao regime de substituição tributária, na condição de contribuinte substituto', 2411),
    (6411, 'S', 'I', 'Devolução de compra para comercialização em operação com mercadoria sujeita ao regime de substituição tributária', NULL),
    (6910, 'S', 'I', 'Remessa em bonificação, doação ou brinde', NULL),
    (6949, 'S', 'I', 'Outra saída de mercadoria ou prestação de serviço não especificado', NULL);

-- Occupation codes (C.B.O.) of a distributor's usual job functions.
INSERT INTO cbo (cbocod, cbodes) VALUES
    (142305, 'Gerente comercial'),
    (252210, 'Contador'),
    (354705, 'Representante comercial autônomo'),
    (411005, 'Auxiliar de escritório'),
    (411010, 'Assistente administrativo'),
    (414105, 'Almoxarife'),
    (422310, 'Operador de telemarketing ativo'),
    (520110, 'Supervisor de vendas comercial'),
    (521105, 'Vendedor em comércio atacadista'),
    (521110, 'Vendedor de comércio varejista'),
    (521125, 'Repositor de mercadorias'),
    (782510, 'Motorista de caminhão (rotas regionais e internacionais)'),
    (783225, 'Ajudante de motorista');
