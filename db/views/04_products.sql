-- Packagings as every statement reads them: the columns of uve_base plus the names of the
-- per-company reading. uveestempparcod is the company the login set on the database session
-- (orvalek.empresa), NULL while none is set. The view is updatable through the base columns
-- and their plain aliases.
CREATE VIEW uve AS
SELECT b.*,
       b.uvecod AS uvessegcod,
       b.uveprocod AS uveestprocod,
       b.uvedispven AS uvecom,
       b.uvecodbar AS uve_cod_barras,
       b.uvedivunit AS uvediv,
       b.uvepesobruto AS uvepesob,
       b.uvepesoliq AS uvepesol,
       b.uvevolume AS uvevol,
       cast(nullif(current_setting('orvalek.empresa', true), '') AS integer) AS uveestempparcod
FROM uve_base b;

-- Packaging names by packaging code (ssegcod is the packaging's uvecod).
CREATE VIEW sseg AS
SELECT uvecod AS ssegcod,
       uvedes AS ssegdes
FROM uve_base;

-- Product sections: every product is its own section (pro.prosegcod = procod), named by the
-- product's description; its subcategory is the product's.
CREATE VIEW seg AS
SELECT procod AS segcod,
       prodes AS segdes,
       proscatcod AS segscatcod
FROM pro;

-- Alternative suppliers of a product in a company: the fpe rows of type 'A'.
CREATE VIEW fae AS
SELECT fpeempparcod AS faeempparcod,
       fpeforparcod AS faeforparcod,
       fpeprocod AS faeprocod,
       fpecodproforn AS faecodproforn
FROM fpe
WHERE fpetipo = 'A';

-- Products with each of their packagings and each company's stock row: one row per product,
-- packaging (ssegcod, ssegdes) and company (estempparcod). Every column of pro and est is
-- there under its own name.
CREATE VIEW vw_produto AS
SELECT p.*,
       u.uvecod AS ssegcod,
       u.uvedes AS ssegdes,
       e.*
FROM pro p
JOIN uve_base u ON u.uveprocod = p.procod
JOIN est e ON e.estprocod = p.procod;

-- Prices of each book and product (one row per preco row), as the order rules read them: the
-- availability, the current sale price under its channel names (the book has one price for every
-- channel), the book's discount and increase %, and the product's extra ICMS credit % of
-- invoices (0: none). Read-only.
CREATE VIEW tabelas_preco AS
SELECT pc.precolpcod AS tp_lp_codigo,
       pc.precoprocod AS tp_pro_codigo,
       pc.precodisp AS tp_disp,
       pc.precovlvendaatual AS tp_preco_venda,
       pc.precovlvendaatual AS tp_preco_venda_telem,
       pc.precovlvendaatual AS tp_preco_venda_balcao,
       pc.precovlvendaatual AS tp_preco_venda_forca,
       pc.precodesc AS tp_desconto_produto,
       pc.precoaum AS tp_acrescimo_produto,
       coalesce(p.properccredextra, 0) AS tp_perc_cred_extra
FROM preco pc
JOIN pro p ON p.procod = pc.precoprocod;

-- The channel price tables tp_tl, tp_bl, tp_fv, tp_av and their "_ncontr" twins, one column per
-- price column: generated now and again whenever clp gains, loses or renumbers a column.
SELECT f_gerar_tabelas_preco();

CREATE TRIGGER clp_tabelas_preco AFTER INSERT OR DELETE OR UPDATE OF clpcod OR TRUNCATE ON clp
FOR EACH STATEMENT EXECUTE FUNCTION f_clp_tabelas_preco();
