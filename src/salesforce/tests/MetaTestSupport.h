#pragma once

// What the goal tests share: the sales fixture (written once per test program) with three more
// representatives (one inactive), two distributions, two product categories, two suppliers (one
// per distribution) as the products' principal suppliers in both companies, a second client of
// the second representative, and the clients' price book; each test starts without goals or
// invoices, in the first company, with the sales force's screens registered.
#include "core/data/Sessao.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/print/TReportDocument.h"
#include "platform/ui/ToolBar.h"
#include "registrations/tests/TabelaSimplesTestSupport.h"
#include "salesforce/GradeMetaParceiro.h"
#include "salesforce/RegistroTelasForcaVendas.h"
#include "testsupport/FixtureVendas.h"
#include "testsupport/ImagemTela.h"

#include <QDate>

// The listing of a goal grid, as "&Imprimir" draws it for the preview.
inline TReportDocument ImprimeListagemMetas(TGradeMetaParceiro &f)
{
    TReportDocument documento;
    f.RvSystem1.ShowPreview = [&](const TReportDocument &d) { documento = d; };
    f.tbImprimir->Click();
    return documento;
}

// The text lines of a page of a listing.
inline QStringList TextosPagina(const TReportDocument &documento, int pagina)
{
    QStringList textos;
    for (const TReportItem &item : documento.Page(pagina))
        if (item.kind == TReportItem::Kind::Text)
            textos << item.text;
    return textos;
}

using Fx = TFixtureVendas;

inline constexpr int Vendedor2 = 11;       // active, client 21
inline constexpr int VendedorInativo = 12; // parsit 'I'
inline constexpr int Cliente2 = 21;
inline constexpr int DistriA = 1;    // supplier 30: products 100 and 101
inline constexpr int DistriB = 2;    // supplier 31: product 102
inline constexpr int CategoriaA = 1; // products 100 and 101
inline constexpr int CategoriaB = 2; // product 102

class MetaTest : public TabelaSimplesTest
{
protected:
    static void SetUpTestSuite()
    {
        TabelaSimplesTest::SetUpTestSuite();
        static bool montado = false;
        if (montado)
            return;
        montado = true;
        TFixtureVendas(dbvux()).Monta();
        for (const char *sql : {
                 "insert into par (parcod, pardes, parsit) values (11, 'VENDEDOR DOIS', 'A'), "
                 "(12, 'VENDEDOR INATIVO', 'I'), (21, 'CLIENTE DOIS', 'A'), "
                 "(30, 'FORNECEDOR A', 'A'), (31, 'FORNECEDOR B', 'A')",
                 "insert into rca (rcaparcod, rcacrcod, rcausadebcred) values (11, 1, 'N'), "
                 "(12, 1, 'N')",
                 "insert into distri (distri_cod, distri_des) values (1, 'DISTRI A'), "
                 "(2, 'DISTRI B')",
                 "insert into forn (forparcod, forn_distri_cod) values (30, 1), (31, 2)",
                 "insert into depp (deppcod, deppdes) values (7001, 'DEPTO')",
                 "insert into secp (secpcod, secpdes, secpdeppcod) values (7001, 'SECAO', 7001)",
                 "insert into cat (catcod, catdes, catsecpcod) values (1, 'CATEGORIA A', 7001), "
                 "(2, 'CATEGORIA B', 7001)",
                 "update pro set procatcod = case when procod = 102 then 2 else 1 end",
                 "insert into est (estempparcod, estprocod, estdispven, estforalinha) "
                 "select 2, procod, 'S', 'N' from pro on conflict do nothing",
                 "insert into fpe (fpeempparcod, fpeforparcod, fpeprocod, fpetipo) "
                 "select e, case when procod = 102 then 31 else 30 end, procod, 'P' "
                 "from pro, (values (1), (2)) x(e)",
                 "insert into cli (cliparcod, clilpcod, cliloccod, clircaparcod, clicontricms, "
                 "cli_plano_pagamento, clitccod, clipz, clibloq, cli_usa_juros_desc, "
                 "cli_pv_desc) values (21, 1, 1, 11, 'S', 1, 1, 60, 'N', 'N', 0)",
                 "insert into clilp (clilpcliparcod, clilpempparcod, clilplpcod) values "
                 "(20, 1, 1), (21, 1, 1)",
             })
            ExecutaSQL(QString::fromUtf8(sql));
    }

    void SetUp() override
    {
        TabelaSimplesTest::SetUp();
        RegistrarTelasForcaVendas();
        DefineEmpresaSessao(Fx::Empresa);
        for (const char *sql :
             {"delete from metai", "delete from meta", "delete from nfi", "delete from nf"})
            ExecutaSQL(QString::fromLatin1(sql));
    }

    void TearDown() override
    {
        if (dbvux().InTransaction())
            dbvux().Rollback();
        TabelaSimplesTest::TearDown();
    }

    // The warning shown, its text checked (its end: any text for an empty one).
    void Aviso(const QString &texto)
    {
        dialogs.AnswerForm("TFormMens", [texto](TForm &mens) {
            EXPECT_TRUE(mens.DialogText().endsWith(texto)) << mens.DialogText().toStdString();
            return mrOk;
        });
    }

    void Sim(const QString &pergunta) { Responde(pergunta, mrYes); }

    // A stored goal "META GRAVADA" of the kinds and period, with value targets of type "V"
    // (group, item, value).
    static int MetaGravada(const QString &grupo, const QString &item, const QDate &inicio,
                           const QDate &fim, const QList<std::tuple<int, int, double>> &alvos)
    {
        const int codigo =
            RetornaValorSQL(
                QStringLiteral("insert into meta (metades, metasta, metadtini, "
                               "metadtfim, metagrupo, metaitem) values ('META GRAVADA', "
                               "'A', :0, :1, :2, :3) returning metacod"),
                VarArrayOf({Variant(inicio), Variant(fim), grupo, item}))
                .AsInteger();
        for (const auto &[g, i, v] : alvos)
            ExecutaSQL(QStringLiteral("insert into metai (metaimetacod, metaigrupocod, "
                                      "metaiitemcod, metaiobjvltipo, metaiobjvl) values (:0, :1, "
                                      ":2, 'V', :3)"),
                       VarArrayOf({codigo, g, i, v}));
        return codigo;
    }
};
