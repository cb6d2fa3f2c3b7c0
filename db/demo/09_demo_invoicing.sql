-- Invoicing of the demo company: its NF-e layout and number sequence, the layout its sale
-- operation prints and numbers with, the operation type, and the managerial account the
-- operation posts to.
INSERT INTO topnf (topnfcod, topnfdes) VALUES ('VE', 'VENDA');

INSERT INTO lay (laycod, laydes, laymodelo) VALUES (1, 'NF-E', '55');
INSERT INTO el (elempparcod, ellaycod, elnfnum, elnfserie) VALUES (1, 1, 0, '1');
UPDATE eol SET eollaycod = 1 WHERE eolempparcod = 1 AND eolopnfcod = 1;

INSERT INTO grupo_conta (gc_codigo, gc_descricao) VALUES ('3', 'RECEITAS');
INSERT INTO conta (conta_codigo, conta_descricao, conta_tipo, conta_tipo_conta, conta_gc_id)
SELECT '3.01', 'VENDA DE MERCADORIAS', 'R', 'V', gc_id FROM grupo_conta
WHERE gc_descricao = 'RECEITAS';
UPDATE opnf SET opnf_conta_id = (SELECT conta_id FROM conta WHERE conta_codigo = '3.01')
WHERE opnfcod = 1;

-- The CFOPs of the sale tax group, so that an order of the priced products bills.
INSERT INTO cfop (cfopcod, cfopdes) VALUES (5102, 'VENDA DE MERCADORIA'),
    (6102, 'VENDA DE MERCADORIA DE OUTRO ESTADO') ON CONFLICT DO NOTHING;
UPDATE gt SET gtcfopcod = coalesce(gtcfopcod, 5102),
              gtcfopncontricms = coalesce(gtcfopncontricms, 5102)
 WHERE gtcod = 9001;
-- The sale operation's invoices are owed by the client: receivable titles.
UPDATE opnf SET opnfcpr = 'S' WHERE opnfcod = 1;

-- The sale with NF-e: an operation of status 'GC' and species 'NF' numbered by the NF-e layout,
-- owed by the client, and the company issuing NF-e, so that a desk order billed under it is
-- sent by the NF-e sender. The certificate and the authority's addresses are settings of each
-- installation (conf and the sender's .ini), not demo data.
INSERT INTO opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, opnfsit, opnfesp, opnfcpr,
                  opnf_conta_id)
SELECT 2, 'VENDA DE MERCADORIA COM NF-E', 'S', 'VE', 'GC', 'A', 'NF', 'S', conta_id
FROM conta WHERE conta_codigo = '3.01';
INSERT INTO eol (eolempparcod, eolopnfcod, eollaycod, eol_vende_cpf) VALUES (1, 2, 1, 'S');
UPDATE conf SET conf_usa_nfe = 'S', conf_nfe_uf = coalesce(conf_nfe_uf, 'SP') WHERE confempparcod = 1;
-- The sale the desk and counter orders start with is this one: the invoice a new user bills is
-- an NF-e, listed by the sender. The management sale (1, status 'G') issues no NF-e and is
-- chosen on purpose.
UPDATE conf SET conf_opnf_pvvarejo = 2 WHERE confempparcod = 1;

-- The counter receipt's fixed operations, owed by the client like the sale: 211 the counter
-- invoice printed as a draft, 214 the sale handed to the order terminal for its fiscal coupon.
-- Its third one, 213 (the invoice issued as NF-e at the counter), is the basket sale's code too
-- and stays as the sales demo made it.
INSERT INTO opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, opnfsit, opnfesp, opnfcpr,
                  opnf_conta_id)
SELECT v.codigo, v.descricao, 'S', 'VE', v.situacao, 'A', v.especie, 'S', c.conta_id
FROM (VALUES (211, 'VENDA BALCAO RASCUNHO', 'G', 'G'),
             (214, 'VENDA BALCAO CUPOM FISCAL', 'GC', 'CF')) AS v(codigo, descricao, situacao, especie)
CROSS JOIN conta c WHERE c.conta_codigo = '3.01';
INSERT INTO eol (eolempparcod, eolopnfcod, eollaycod, eol_vende_cpf)
SELECT 1, opnfcod, 1, 'S' FROM opnf WHERE opnfcod IN (211, 214);

-- The demo company as an NF-e issuer: its address and state registration in São Paulo and the
-- normal tax regime (CRT 3); its taxed products (PIS/COFINS situation 01) with the
-- non-cumulative PIS and COFINS rates the billing copies to the invoice's items.
UPDATE par SET parierg = '148736522004', parrua = 'AVENIDA DAS NACOES UNIDAS', parnro = '4500',
               parbai = 'VILA OLIMPIA', parmuncod = 3550308, parcep = '04578000',
               pardddfone = '11', parfone = '30450000', parpaiscod = 1
 WHERE parcod = 1;
UPDATE emp SET emp_crt = '3' WHERE empparcod = 1;
UPDATE est SET estpis_cst = '01', estpis = 1.65, estcofins_cst = '01', estcofins = 7.6
 WHERE estempparcod = 1 AND estcstpiscofinscod = '01' AND estpis IS NULL;

-- The demo company's NF-e folders, under the program folder of the installation that loads the
-- demo (the loader gives it as orvalek.pasta_programa and makes the folders): the installation
-- folder (the notes' month folders go under it), the authorised notes' XML and their DANFE PDFs.
-- Loaded without a program folder, they stay unset. The certificate, the environment and the
-- authority's addresses stay each installation's own (see README.md): the demo is pointed at no
-- tax authority.
UPDATE conf SET confdirinst = p.pasta || '/NFe', conf_dir_arq_xml = p.pasta || '/NFe/XML',
                conf_dir_arq_pdf = p.pasta || '/NFe/PDF'
  FROM (SELECT rtrim(current_setting('orvalek.pasta_programa', true), '/') AS pasta) p
 WHERE confempparcod = 1 AND coalesce(p.pasta, '') <> '';
