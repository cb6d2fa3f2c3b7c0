-- The unit every new packaging starts with.
INSERT INTO unidade (uncod, undes) VALUES ('UN', 'UNIDADE');

-- The price-book columns the payment plans' price columns 1 to 10 stand for (cash, then 7 to
-- 63 days); further columns draw their codes from "seq_clp", which starts at 11.
INSERT INTO clp (clpcod, clpdes, clpqtdedias, clp_impr_lp, clpcom, clpcomav) VALUES
    (1, 'A VISTA', 0, 'S', 'S', 'S'),
    (2, '07 DIAS', 7, 'S', 'S', 'S'),
    (3, '14 DIAS', 14, 'S', 'S', 'S'),
    (4, '21 DIAS', 21, 'S', 'S', 'S'),
    (5, '28 DIAS', 28, 'S', 'S', 'S'),
    (6, '35 DIAS', 35, 'S', 'S', 'S'),
    (7, '42 DIAS', 42, 'S', 'S', 'S'),
    (8, '49 DIAS', 49, 'S', 'S', 'S'),
    (9, '56 DIAS', 56, 'S', 'S', 'S'),
    (10, '63 DIAS', 63, 'S', 'S', 'S');
