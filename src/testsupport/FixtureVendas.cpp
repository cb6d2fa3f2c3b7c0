/*
 * Writes a small, fixed sales scenario into the test database through one connection. Monta
 * inserts in dependency order: places and tax regime first, then companies, price book, seller,
 * plans and client, then the products of ProdutosPadrao through Produto, and last the discount and
 * tax rule that name those products. A test can also call Produto for a product of its own, once
 * the company, price book and brand are there. No transaction is opened here.
 */
#include "testsupport/FixtureVendas.h"

#include "platform/db/TDatabase.h"
#include "platform/rtl/Variant.h"

// Only a reference is kept, so the connection must outlive the fixture.
TFixtureVendas::TFixtureVendas(TDatabase &db) : db_(db) {}

int TFixtureVendas::Executa(const QString &sql, const Variant &valores)
{
    return db_.Execute(sql, valores);
}

int TFixtureVendas::Executa(const QString &sql)
{
    return db_.Execute(sql);
}

// The values follow the member order of TProdutoFixture, so a member added in its middle shifts
// them. After the NCM come price, discount %, increase %, stock and IPI rate: the first product
// has price 20.00, 5 % and 2 %, 500 in stock and no IPI.
std::vector<TProdutoFixture> TFixtureVendas::ProdutosPadrao()
{
    return {
        {ProdutoST,
         QStringLiteral("ARROZ AGULHINHA 5KG"),
         QStringLiteral("ARZ5"),
         QStringLiteral("10063021"),
         20.0,
         5.0,
         2.0,
         500.0,
         0.0,
         {{1001, QStringLiteral("UNIDADE"), 1, 0, QStringLiteral("7891000100017")},
          {1002, QStringLiteral("FARDO 6"), 6, -2, QStringLiteral("7891000100024")},
          {1003, QStringLiteral("CAIXA 12"), 12, -5, QStringLiteral("7891000100031")}}},
        {ProdutoSemGrupo,
         QStringLiteral("FEIJÃO CARIOCA 1KG"),
         QStringLiteral("FJC1"),
         QStringLiteral("07133399"),
         8.5,
         3.0,
         1.0,
         200.0,
         0.0,
         {{1011, QStringLiteral("UNIDADE"), 1, 0, QStringLiteral("7891000101014")},
          {1012, QStringLiteral("FARDO 10"), 10, 0, QString(), false}}},
        {ProdutoIPI,
         QStringLiteral("OLEO DE SOJA 900ML"),
         QStringLiteral("OLS9"),
         QStringLiteral("15079011"),
         7.9,
         0.0,
         0.0,
         120.0,
         10.0,
         {{1021, QStringLiteral("UNIDADE"), 1, 0, QStringLiteral("7891000102011")}}},
    };
}

void TFixtureVendas::Produto(const TProdutoFixture &p)
{
    Executa(QStringLiteral("insert into pro (procod, prodes, proref, proncm, promarcascod, "
                           "proembmaster) values (:0, :1, :2, :3, :4, 1)"),
            VarArrayOf({p.Codigo, p.Descricao, p.Referencia, p.NCM, Marca}));
    // The first packaging gets type 'P' and the others 'A', told apart by address; this needs the
    // loop to take references, as a copy would make them all 'A'. An empty or null barcode is
    // stored as SQL null, as for packaging 1012. The multiplier fills both uvemult and uvedivunit.
    for (const TEmbalagemFixture &e : p.Embalagens)
        Executa(QStringLiteral("insert into uve_base (uvecod, uveprocod, uvetipo, uvedes, uveun, "
                               "uvemult, uvedivunit, uvepercdifpreco, uvecodbar, uvedispven) "
                               "values (:0, :1, :2, :3, 'UN', :4, :5, :6, nullif(:7, ''), :8)"),
                VarArrayOf({e.Codigo, p.Codigo,
                            QString::fromLatin1(&e == &p.Embalagens.front() ? "P" : "A"),
                            e.Descricao, e.Multiplicador, e.Multiplicador, e.PercDiferenca,
                            e.CodigoBarras, QString::fromLatin1(e.Vende ? "S" : "N")}));
    // The stock figure goes to both estqtde and estqtdecont, and the quantities between them start
    // at zero. Both costs are half the price, so product 100 at 20.00 costs 10.00.
    Executa(
        QStringLiteral("insert into est (estempparcod, estprocod, estqtde, estqtderes, "
                       "estqtdebloq, estqtdepend, estqtdediverg, estqtdecont, estdispven, "
                       "estforalinha, estcustocompra, estcustoreal, estcstpiscofinscod, "
                       "estaliqipi) values (:0, :1, :2, 0, 0, 0, 0, :3, 'S', 'N', :4, :5, "
                       "'01', :6)"),
        VarArrayOf({Empresa, p.Codigo, p.Estoque, p.Estoque, p.Preco / 2, p.Preco / 2, p.AliqIPI}));
    Executa(QStringLiteral("insert into preco (precolpcod, precoprocod, precodisp, "
                           "precovlvendaatual, precodesc, precoaum) values (:0, :1, 'S', :2, :3, "
                           ":4)"),
            VarArrayOf({Livro, p.Codigo, p.Preco, p.PercDesconto, p.PercAumento}));
    // Codes inserted explicitly do not move the sequence, so it is raised to the highest one;
    // otherwise a later nextval could give a code already taken. greatest keeps it from going back
    // when it is already ahead.
    Executa(QStringLiteral("select setval('uve_uvecod_seq', greatest((select max(uvecod) from "
                           "uve_base), (select last_value from uve_uvecod_seq)))"));
}

void TFixtureVendas::Monta()
{
    // The false makes the setting last for the session instead of the transaction, so it still
    // holds for the test's own statements after a commit.
    Executa(QStringLiteral("select set_config('orvalek.empresa', :0, false)"),
            QString::number(Empresa));
    // These codes may already be in the database, here and in the next two inserts; an existing
    // row is then kept as it is, its description included.
    Executa(QStringLiteral("insert into mun (muncod, mundes, munufsigla) values "
                           "(:0, 'SAO PAULO', 'SP'), (:1, 'RIO DE JANEIRO', 'RJ') "
                           "on conflict do nothing"),
            VarArrayOf({MunicipioSP, MunicipioRJ}));
    Executa(QStringLiteral("insert into regtrib (regtribcod, regtribdes) values (:0, 'NORMAL') "
                           "on conflict do nothing"),
            RegimeTributario);
    Executa(QStringLiteral("insert into cstpiscofins (cstpiscofinscod, cstpiscofins_descricao, "
                           "cstpiscofins_regtribcod) values ('01', 'TRIBUTAVEL', :0) "
                           "on conflict do nothing"),
            RegimeTributario);
    // Companies, seller and client are all rows of par and share its codes, which is why 1, 2, 10
    // and 20 must differ; emp, rca and cli below add what is particular to each.
    Executa(QStringLiteral("insert into par (parcod, pardes, parmuncod, parsit) values "
                           "(:0, 'EMPRESA UM', :1, 'A'), (:2, 'EMPRESA DOIS', :3, 'A'), "
                           "(:4, 'VENDEDOR UM', :5, 'A'), (:6, 'CLIENTE UM', :7, 'A')"),
            VarArrayOf({Empresa, MunicipioSP, Empresa2, MunicipioSP, Vendedor, MunicipioSP, Cliente,
                        MunicipioSP}));
    Executa(QStringLiteral("insert into emp (empparcod, empregtribcod) values (:0, :1), (:2, :3)"),
            VarArrayOf({Empresa, RegimeTributario, Empresa2, RegimeTributario}));
    Executa(QStringLiteral("insert into lp (lpcod, lpdes, lpuf, lpempparcod) values "
                           "(:0, 'LIVRO EMPRESA UM', 'SP', :1)"),
            VarArrayOf({Livro, Empresa}));
    Executa(QStringLiteral("insert into prac (praccod, pracdes) values (1, 'PRACA CENTRO')"));
    Executa(QStringLiteral("insert into rota (rotacod, rotades) values (1, 'ROTA CENTRO')"));
    Executa(QStringLiteral("insert into loc (loccod, locdes, loclpcod, locmuncod, locpraccod, "
                           "locrotacod) values (:0, 'CENTRO', :1, :2, 1, 1)"),
            VarArrayOf({Localidade, Livro, MunicipioSP}));
    Executa(QStringLiteral("insert into cr (crcod, crdes, crdesc) values (:0, 'CATEGORIA A', 4)"),
            CategoriaVendedor);
    Executa(QStringLiteral("insert into rca (rcaparcod, rcacrcod, rcausadebcred) values "
                           "(:0, :1, 'N')"),
            VarArrayOf({Vendedor, CategoriaVendedor}));
    // plpgpercfin holds a factor and not a percentage: 1 is neutral and 1.035 means 3.5 % more.
    Executa(QStringLiteral("insert into plpg (plpgcod, plpgdes, plpgcondicao, plpgnumparc, "
                           "plpgpzmedio, plpgcol, plpgtipo, plpgpercfin, plpgdisp) values "
                           "(:0, 'A VISTA', '0', 1, 0, 1, 'P', 1, 'S'), "
                           "(:1, '30 DIAS', '30', 1, 30, 3, 'P', 1.035, 'S')"),
            VarArrayOf({PlanoColuna1, PlanoColuna3}));
    Executa(QStringLiteral("insert into tc (tccod, tcdes, tccom, tctdoc) values "
                           "(:0, 'CARTEIRA', 'S', 'CA')"),
            TipoCobranca);
    // Refers to the price book, locality, seller, plan and collection type written above. The
    // client's own plan is the one of column 1.
    Executa(QStringLiteral("insert into cli (cliparcod, clilpcod, cliloccod, clircaparcod, "
                           "clicontricms, cli_plano_pagamento, clitccod, clipz, clibloq, "
                           "cli_usa_juros_desc, cli_pv_desc) values "
                           "(:0, :1, :2, :3, 'S', :4, :5, 60, 'N', 'N', 0)"),
            VarArrayOf({Cliente, Livro, Localidade, Vendedor, PlanoColuna1, TipoCobranca}));
    Executa(QStringLiteral("insert into clitc (clitccliparcod, clitctccod, clitcseq) values "
                           "(:0, :1, 1)"),
            VarArrayOf({Cliente, TipoCobranca}));
    Executa(QStringLiteral("insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, "
                           "opnfsit) values (:0, 'VENDA', 'S', 'VE', 'G', 'A')"),
            Operacao);
    // Both names of the ST columns hold the same figures, for the readers of either.
    Executa(QStringLiteral("insert into gt (gtcod, gtdes, gtaliqicms, gtpercredbc, "
                           "gtpercrbcicms, gtstiva, gtaliqiva, gtstaliqicms, gtaliqicmsret, "
                           "gtstpercredbc, gtpercrbcicmsret) values "
                           "(:0, 'ST 18%', 18, 0, 0, 40, 40, 18, 18, 0, 0)"),
            GrupoST);
    // The NCM is that of the first product in ProdutosPadrao and must change with it; the second
    // product has another NCM and so stays without a group.
    Executa(QStringLiteral("insert into trib (tribregtribcod, tribuforig, tribufdest, tribncm, "
                           "tribgtcod) values (:0, 'SP', 'SP', '10063021', :1)"),
            VarArrayOf({RegimeTributario, GrupoST}));
    Executa(QStringLiteral("insert into marcas (marcascod, marcasdes) values (:0, 'MARCA UM')"),
            Marca);
    for (const TProdutoFixture &p : ProdutosPadrao())
        Produto(p);
    // A quantity discount of the first product's unit: 5 % from 10 to 20 units, for a month.
    Executa(QStringLiteral("insert into descqtde (dqcod, dqdescricao, dqprocod, dquvecod, dqsta, "
                           "dqdtini, dqdtfim) values (:0, 'ARROZ 10 A 20', :1, :2, 'A', "
                           "current_date - 15, current_date + 15)"),
            VarArrayOf({DescontoQuantidade, ProdutoST, 1001}));
    // The range and rate of the discount above, under the same code. Its dates are relative to
    // current_date, so it is in force on whichever day the tests run.
    Executa(QStringLiteral("insert into descqtdei (dqidqcod, dqiqtde, dqiqtate, dqitaxa, dqivl) "
                           "values (:0, 10, 20, 5, 0)"),
            DescontoQuantidade);
    // A rule for the third product too, so every product but the second has a tax group.
    Executa(QStringLiteral("insert into gt (gtcod, gtdes, gtaliqicms, gtpercredbc) values "
                           "(:0, 'ICMS 18%', 18, 0)"),
            GrupoST + 1);
    // This rule goes by product code, unlike the one by NCM above. GrupoST + 1, which is 2, must
    // be the same in both statements.
    Executa(QStringLiteral("insert into tribpro (tribproprocod, tribproregtribcod, "
                           "tribprouforig, tribproufdest, tribprogtcod) values "
                           "(:0, :1, 'SP', 'SP', :2)"),
            VarArrayOf({ProdutoIPI, RegimeTributario, GrupoST + 1}));
}
