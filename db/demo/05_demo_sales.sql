-- What a desk order of the demonstration company needs besides its clients, products and
-- prices: collection types with the plan terms each suits, the sale operation (sold to persons
-- too), a representative of the route under the region's supervisor, the clients' collection
-- types and representative, and a negotiated payment plan whose instalments the order types.

-- Every one of them is money that enters a cash register or bank account when a title is
-- settled, so settling posts a cash movement ("Lança no Caixa").
INSERT INTO tc (tccod, tcdes, tctdoc, tccom, tctipo, tcpzmediomin, tcpzmediomax, tclancx) VALUES
    (1, 'DINHEIRO', 'DH', 'S', 'DINHEIRO', 0, 0, 'S'),
    (2, 'BOLETO BANCARIO', 'BO', 'S', 'BOLETO', 1, 120, 'S'),
    (3, 'CARTEIRA', 'CA', 'S', 'OUTRO', 0, 120, 'S');
SELECT setval('seq_tc', 3);

INSERT INTO opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, opnfsit, opnfesp) VALUES
    (1, 'VENDA DE MERCADORIA', 'S', 'VE', 'G', 'A', 'NF');
INSERT INTO eol (eolempparcod, eolopnfcod, eol_vende_cpf) VALUES (1, 1, 'S');

-- Rafael, the route's seller, answers to Carlos (the region's supervisor).
INSERT INTO rca (rcaparcod, rcacrcod, rcasupparcod, rcalim, rcausadebcred, rca_tipo_comissao,
                 rca_fv_empparcod)
VALUES (22, 1, 20, 0, 'N', 'N', 1);

UPDATE cli SET clircaparcod = 22 WHERE cliparcod IN (30, 31);
INSERT INTO clitc (clitccliparcod, clitctccod, clitcseq) VALUES
    (30, 3, 1), (30, 2, 2), (31, 1, 1);

INSERT INTO plpg (plpgcod, plpgdes, plpgcondicao, plpgnumparc, plpgpzmedio, plpgcol, plpgtipo,
                  plpgpercfin, plpgdisp, plpgnegociado, plpgdispfv) VALUES
    (4, 'NEGOCIADO', '30;60', 2, 45, 1, 'P', 0, 'S', 'S', 'N');
SELECT setval('plpg_plpgcod_seq', 4);

-- The priced products' packagings are sold at the desk, and their ICMS rules (written for the
-- pricing's regime) hold for the regime the catalogue put the company under.
UPDATE uve_base SET uvedispven = 'S' WHERE uveprocod BETWEEN 9101 AND 9105;
INSERT INTO trib (tribregtribcod, tribuforig, tribufdest, tribncm, tribgtcod)
SELECT empregtribcod, tribuforig, tribufdest, tribncm, tribgtcod
  FROM trib JOIN emp ON empparcod = 1 AND empregtribcod <> tribregtribcod
 WHERE tribregtribcod = 9001;
INSERT INTO tribpro (tribproprocod, tribproregtribcod, tribprouforig, tribproufdest,
                     tribprogtcod)
SELECT tribproprocod, empregtribcod, tribprouforig, tribproufdest, tribprogtcod
  FROM tribpro JOIN emp ON empparcod = 1 AND empregtribcod <> tribproregtribcod
 WHERE tribproregtribcod = 9001;

-- A basket the order screens add whole ("Incluir Cesta"): the priced products in their sale
-- packagings.
INSERT INTO cesta (cesta_id, cesta_descricao) VALUES (1, 'CESTA MERCEARIA');
INSERT INTO cesta_item (ci_cesta_id, ci_pro_id, ci_sseg_id, ci_qtde) VALUES
    (1, 9101, 9101, 1), (1, 9102, 9102, 2), (1, 9103, 9103, 1), (1, 9104, 9104, 1);
SELECT setval('cesta_cesta_id_seq', 1);

-- The basket sales order: its operation (a new basket order takes 213) and the demo basket's
-- price in both books (a little under the sum of its components' prices).
INSERT INTO opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, opnfsit, opnfesp) VALUES
    (213, 'VENDA DE CESTA BASICA', 'S', 'VE', 'G', 'A', 'NF');
INSERT INTO eol (eolempparcod, eolopnfcod, eol_vende_cpf) VALUES (1, 213, 'S');
INSERT INTO preco (precolpcod, precoprocod, precodisp, precoperccom, precopercncontr,
                   precomargideal, precovlvendafuturo, precovlvendaatual, precodesc, precoaum,
                   acao, precocadusuparcod, precocadhorario)
SELECT lpcod, 9500, 'S', 3, 5, 10, 6000.00, 6000.00, 0, 0,
       'INSERCAO DE PRECO NA TELA DE PRECIFICAÇÃO', 2, TIMESTAMP '2026-11-25 09:00'
  FROM lp WHERE lpdes IN ('LIVRO PADRAO', 'LIVRO ATACADO (VINCULADO)');
UPDATE est SET estqtde = 20 WHERE estempparcod = 1 AND estprocod = 9500;

-- The counter and counter/wholesale orders' defaults: the route's seller, the head-office supermarket paying cash on
-- his wallet collection type, the sale operation.
UPDATE conf SET conf_cli_pvvarejo = 30, conf_rca_pvvarejo = 22, conf_opnf_pvvarejo = 1,
                conf_tc_pvvarejo = 3, conf_pp_pvvarejo = 1
 WHERE confempparcod = 1;

-- The books' price columns: the order screens offer a client the plans of his book's columns.
INSERT INTO lpclp (lpclplpcod, lpclpclpcod, lpclppercfin, lpclpdesc, lpclpprorrog)
SELECT lpcod, clpcod, 0, 0, 0 FROM lp CROSS JOIN clp
ON CONFLICT (lpclplpcod, lpclpclpcod) DO NOTHING;

-- The priced products in the normal commission class, on which the representatives' category
-- earns its commission, with their tax groups inside and outside the state: the telesales
-- approval screen sells no product without them.
UPDATE est SET estcecod = coalesce(estcecod, 1), estgtcode = coalesce(estgtcode, 9001),
               estgtcodi = coalesce(estgtcodi, 9001)
 WHERE estempparcod = 1 AND estprocod BETWEEN 9101 AND 9105;
INSERT INTO crce (crceempparcod, crcecrcod, crcececod, crceperccom) VALUES (1, 1, 1, 2)
ON CONFLICT (crceempparcod, crcecrcod, crcececod) DO NOTHING;
