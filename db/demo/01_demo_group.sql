-- A demonstration company group for trying the program (loaded only by scripts/run; tests never
-- rely on it): one company with its configuration, one price book and one user, "demo", who may
-- enter the company and holds every screen and action right.
--
-- The user is created without a password; scripts/run sets it:
--     UPDATE usu SET ususenha = md5(:'senha') WHERE usulogin = 'demo';

INSERT INTO par (parcod, pardes, parfan, parcnpjcpf, parsit) VALUES
    (1, 'ORVALEK DISTRIBUIDORA DEMONSTRACAO LTDA', 'DISTRIBUIDORA DEMO', '11222333000181', 'A'),
    (2, 'DEMO', 'DEMO', '52998224725', 'A');

INSERT INTO emp (empparcod, empsta) VALUES (1, 'M');

-- The company's order, purchase and payable series, as a company registered on screen gets them.
SELECT f_criar_series_empresa(1);

INSERT INTO fun (funparcod) VALUES (2);

INSERT INTO lp (lpdes, lpuf) VALUES ('LIVRO PADRAO', 'SP');

-- confrelease must equal the release number the program carries (the major and minor digits of
-- its release label: "r134.v10..." gives 13410), or the start-up asks to update one of the two.
INSERT INTO conf (confempparcod, confrelease, confmenu, confpvstadisp, confchlimcredpzmaior,
                  confpercdescpv, conf_trab_sabado, conf_usa_dv_vux_par)
VALUES (1, 13410 /* PROGRAM_RELEASE */, 1, '''AP'',''AB'',''AA''', 90, 100, 'N', 'N');

INSERT INTO usu (usulogin, ususenha, usufunparcod, usu_perfil, usu_ger_cli)
VALUES ('demo', NULL, 2, 'DIRETOR', 'S');

INSERT INTO usuemp (usuempfunparcod, usuempempparcod) VALUES (2, 1);

INSERT INTO priv (privusulogin, priva, privi, prive, privmenuform)
SELECT 'demo', 'S', 'S', 'S', menuform
  FROM menu
 WHERE menuform <> '' AND menuativo = 'S' AND menu_secreto = 'N';

INSERT INTO privesp (privespusucod, privespacao)
SELECT 2, privacaodes FROM privacao;
