// The clients' special payment plans as a user drives them: the plans typed into the cache and
// written at "&Gravar" in one transaction (nothing held meanwhile), the conditions in order with
// their average, the plan lookup limited to the locality's book, the storing texts, an existing
// plan changed in place, "Excluir", a refused save, closing with pending rows; the clients with
// special plans by their filters and their printed list.
#include "crm/FormCliPP.h"
#include "../../registrations/tests/CadastrosTestSupport.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/FiltrosConsulta.h"
#include "core/listings/FormL.h"
#include "core/printing/DMImpressao.h"
#include "crm/RegistroTelasCRM.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/print/TReportDocument.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Button.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Edit.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Panel.h"
#include "platform/ui/StatusBar.h"
#include "registrations/DMVen.h"
#include "testsupport/FixtureVendas.h"
#include "testsupport/ImagemTela.h"
#include "testsupport/PdfProbe.h"

#include <QTemporaryDir>

namespace {

using F = TFixtureVendas;

// The sales fixture's client 20 (locality 1, book 1, route 1, collection type 1) with the book's
// columns 1, 2 and 3; plans 1 (column 1) and 2 (column 3) of the fixture, 3 "60 DIAS" (column
// 2) and 4 "FORA DO LIVRO" (column 4, not in the book). Client 21 "BETA" (locality 2 of route
// 2, seller 11, branch 2, area 2, collection type 2) and 22 "GAMA" (no special plan). Collection
// type 2 is on no payable.
class FormCliPPTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        ConectaBancoTeste();
        if (ExisteRegistroSQL(QStringLiteral("select 1 from par where parcod = 21")))
            return;
        TFixtureVendas(dbvux()).Monta();
        for (const char *sql : {
                 "insert into lpclp (lpclplpcod, lpclpclpcod) values (1, 1), (1, 2), (1, 3)",
                 "insert into plpg (plpgcod, plpgdes, plpgcondicao, plpgnumparc, plpgpzmedio, "
                 "plpgcol, plpgtipo, plpgpercfin, plpgdisp) values (3, '60 DIAS', '60', 1, 60, 2, "
                 "'P', 1, 'S'), (4, 'FORA DO LIVRO', '90', 1, 90, 4, 'P', 1, 'S')",
                 "insert into ra (racod, rades) values (1, 'MERCEARIA'), (2, 'PADARIA')",
                 "insert into area_venda (av_codigo, av_descricao) values (1, 'CENTRO'), (2, "
                 "'NORTE')",
                 "insert into tc (tccod, tcdes, tccom, tctdoc) values (2, 'BOLETO', 'S', 'BO')",
                 "insert into rota (rotacod, rotades) values (2, 'ROTA NORTE')",
                 "insert into loc (loccod, locdes, loclpcod, locmuncod, locpraccod, locrotacod) "
                 "values (2, 'BAIRRO NORTE', 1, 3304557, 1, 2)",
                 "insert into par (parcod, pardes, parfan, parfone, parmuncod, parsit) values "
                 "(11, 'VENDEDOR DOIS', null, null, 3550308, 'A'), (21, 'BETA', 'BETA FANT', "
                 "'2133330000', 3304557, 'A'), (22, 'GAMA', null, null, 3550308, 'A')",
                 "insert into rca (rcaparcod, rcacrcod, rcausadebcred) values (11, 1, 'N')",
                 "update cli set climuncodent = 3550308, cliracod = 1, cli_av_codigo = 1 where "
                 "cliparcod = 20",
                 "insert into cli (cliparcod, clilpcod, cliloccod, clircaparcod, clicontricms, "
                 "cli_plano_pagamento, clitccod, clipz, clibloq, cli_usa_juros_desc, "
                 "cli_pv_desc, cli_av_codigo, cliracod, climuncodent) values "
                 "(21, 1, 2, 11, 'S', 1, 2, 45, 'N', 'N', 0, 2, 2, 3304557), "
                 "(22, 1, 1, 10, 'S', 1, 1, 30, 'N', 'N', 0, 1, 1, 3550308)",
                 "insert into clitc (clitccliparcod, clitctccod, clitcseq) values (21, 2, 1), "
                 "(22, 1, 1)",
             })
            ExecutaSQL(QString::fromUtf8(sql));
    }

    void SetUp() override
    {
        IniciaSessaoTeste();
        RegistrarTelasCRM();
        ObtemDMVen();
        DefineEmpresaSessao(F::Empresa);
        Sessao.CodigoEmpresa = F::Empresa;
        ExecutaSQL(QStringLiteral("delete from clipp"));
    }

    void TearDown() override
    {
        delete FormCliPP.data();
        EncerraTelasTeste();
    }

    TFormCliPP &Abre() { return AbreTelaAtiva(QStringLiteral("formclipp"), FormCliPP); }

    void Responde(const QString &texto, TModalResult resultado)
    {
        dialogs.AnswerForm("TFormMens", [texto, resultado](TForm &mens) {
            EXPECT_TRUE(mens.DialogText().endsWith(texto)) << mens.DialogText().toStdString();
            return resultado;
        });
    }

    // "&Buscar": the client chosen in the listing.
    void EscolheCliente(TFormCliPP &f, int cliente)
    {
        dialogs.AnswerForm("TFormL", [cliente](TForm &form) -> TModalResult {
            auto &lista = dynamic_cast<TFormL &>(form);
            EXPECT_TRUE(lista.QueryLoc->Locate(QStringLiteral("parcod"), cliente));
            lista.DBGridBDblClick(lista.DBGridB);
            return mrNone;
        });
        f.tbBuscar->Click();
    }

    // The stored plans of the client: "plan=column:type:conditions:average:charge:discount:
    // extension", by plan.
    static QString Gravados(int cliente = F::Cliente)
    {
        return VarToStr(RetornaValorSQL(
            QStringLiteral("select coalesce(string_agg(concat(clippppcod, '=', clippclpcod, ':', "
                           "clipptipo, ':', clippparc, ':', clipp_pp_pz_medio, ':', "
                           "clipppercfin, ':', clippdesc, ':', clippprorrog), ' ' order by "
                           "clippppcod), '') from clipp where clippcliparcod = :0"),
            cliente));
    }

    // One row typed as the user does: each field typed and left, Enter in the last one.
    static void DigitaPlano(TFormCliPP &f, const QString &plano, const QString &condicoes,
                            const QString &extras = QString())
    {
        TypeAndLeave(f.EditPPCod, plano);
        const QStringList e = extras.split(u'|');
        TypeAndLeave(f.EditParc, condicoes);
        TypeAndLeave(f.EditPercFin, e.value(0));
        TypeAndLeave(f.EditDesc, e.value(1));
        f.EditProrrog->SetFocus();
        f.EditProrrog->SelectAll();
        TypeText(f.EditProrrog, e.value(2));
        QTest::keyClick(f.EditProrrog, Qt::Key_Return);
    }

    static QString Valor(const char *sql)
    {
        return VarToStr(RetornaValorSQL(QString::fromLatin1(sql)));
    }

    TScriptedDialogs dialogs;
};

// Plans typed into the cache and saved at "&Gravar": the conditions in order with their average,
// an existing plan changed in place, the three refusals of a row, a plan outside the locality's
// book neither listed nor taken, nothing written nor locked before the save, then "Excluir" of
// every plan of the client.
TEST_F(FormCliPPTest, PlanosGravadosNumaTransacao)
{
    TFormCliPP &f = Abre();
    EXPECT_TRUE(f.Caption().startsWith(
        QString::fromUtf8("Manutenção dos Planos de Pagamentos do Cliente - [")));
    EXPECT_FALSE(f.tbAlterar->Enabled());
    EXPECT_FALSE(f.EditPPCod->Enabled());
    EXPECT_EQ(f.StatusBar1->Panels()[1].Text(), QStringLiteral("Consultando"));
    ExecutaSQL(QStringLiteral("insert into clipp values (20, 2, 3, 0, 5, 2, '1', '30', 30)"));

    EscolheCliente(f, F::Cliente);
    EXPECT_EQ(f.EditCliDes->Text(), QStringLiteral("CLIENTE UM"));
    EXPECT_EQ(f.PanelCodigo->Caption(), QStringLiteral(" Código => 00000020"));
    EXPECT_EQ(f.QueryCliPP->RecordCount(), 1);
    EXPECT_EQ(f.QueryCliPP->FieldByName(QStringLiteral("CliPPPPDes")).AsString(),
              QStringLiteral("30 DIAS"));
    EXPECT_TRUE(f.tbAlterar->Enabled());
    EXPECT_TRUE(f.tbExcluir->Enabled());

    f.tbAlterar->Click();
    ASSERT_TRUE(f.EmEdicao());
    EXPECT_TRUE(f.EditPPCod->hasFocus());
    EXPECT_FALSE(f.tbBuscar->Enabled());
    EXPECT_FALSE(f.tbExcluir->Enabled());
    EXPECT_FALSE(f.tbSair->Enabled());
    EXPECT_EQ(f.StatusBar1->Panels()[1].Text(), QStringLiteral("Alterando"));

    // A plan whose default column is outside the book: the listing it opens offers only the
    // book's plans, and the row is not taken.
    dialogs.AnswerForm("TFormL", [](TForm &form) -> TModalResult {
        auto &lista = dynamic_cast<TFormL &>(form);
        EXPECT_FALSE(lista.QueryLoc->Locate(QStringLiteral("ppcod"), 4));
        EXPECT_TRUE(lista.QueryLoc->Locate(QStringLiteral("ppcod"), 3));
        EXPECT_EQ(lista.QueryLoc->RecordCount(), 3);
        return mrCancel;
    });
    TypeAndLeave(f.EditPPCod, QStringLiteral("4"));
    EXPECT_EQ(f.EditPPDes->Text(), QString());

    // The storing texts, in order, each with the focus on its field.
    const struct
    {
        const char *plano;
        const char *coluna;
        const char *condicoes;
        const char *mensagem;
        TEdit *TFormCliPP::*foco;
    } recusas[] = {
        {"", "", "30", "Informe o plano de pagamento.", &TFormCliPP::EditPPCod},
        {"4", "4", "30", "Informe o plano de pagamento.", &TFormCliPP::EditPPCod},
        {"3", "", "30", "Informe o código da coluna do livro de preço.", &TFormCliPP::EditCLPCod},
        {"3", "99", "30", "Informe o código da coluna do livro de preço.", &TFormCliPP::EditCLPCod},
        {"3", "2", ";", "Informe as condições.", &TFormCliPP::EditParc},
    };
    for (const auto &r : recusas) {
        f.LimpaCampos();
        f.EditPPCod->SetText(QString::fromLatin1(r.plano));
        f.EditCLPCod->SetText(QString::fromLatin1(r.coluna));
        f.EditParc->SetText(QString::fromLatin1(r.condicoes));
        Responde(QString::fromUtf8(r.mensagem), mrOk);
        f.GravaPlano();
        EXPECT_EQ(dialogs.PendingAnswers(), 0) << r.mensagem;
        EXPECT_TRUE((f.*r.foco)->hasFocus()) << r.mensagem;
        EXPECT_EQ(f.QueryCliPP->RecordCount(), 1);
    }
    f.LimpaCampos();

    // A new plan: its default column with its days; "60;30;;90" in order, average 60; the empty
    // figures written 0 and the type 1.
    TypeAndLeave(f.EditPPCod, QStringLiteral("3"));
    EXPECT_EQ(f.EditPPDes->Text(), QStringLiteral("60 DIAS"));
    EXPECT_EQ(f.EditCLPCod->Text(), QStringLiteral("2"));
    EXPECT_FALSE(f.EditCLPDes->Text().isEmpty());
    TypeAndLeave(f.EditParc, QStringLiteral("60;30;;90"));
    EXPECT_EQ(f.EditParc->Text(), QStringLiteral("30;60;90"));
    EXPECT_EQ(f.EditPzMedio->Text(), QStringLiteral("60"));
    f.EditProrrog->SetFocus();
    QTest::keyClick(f.EditProrrog, Qt::Key_Return);
    EXPECT_EQ(f.QueryCliPP->RecordCount(), 2);
    // The new row shows its plan's and column's names like the rows read.
    ASSERT_TRUE(f.QueryCliPP->Locate(QStringLiteral("clippppcod"), 3));
    EXPECT_EQ(f.QueryCliPP->FieldByName(QStringLiteral("CliPPPPDes")).AsString(),
              QStringLiteral("60 DIAS"));
    EXPECT_EQ(f.QueryCliPP->FieldByName(QStringLiteral("CliPPCLPDes")).AsString(),
              Valor("select clpdes from clp where clpcod = 2"));
    EXPECT_TRUE(f.EditPPCod->hasFocus());
    EXPECT_EQ(f.EditParc->Text(), QString());
    // Another with its figures typed.
    DigitaPlano(f, QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("1,5|2|3"));
    EXPECT_EQ(f.QueryCliPP->RecordCount(), 3);

    // The plan the client has: "Alterar" brings the row back; stored again, it is the same row.
    Responde(QStringLiteral("Registro já existente. O que deseja fazer?"), mrYes);
    TypeAndLeave(f.EditPPCod, QStringLiteral("2"));
    EXPECT_EQ(f.EditCLPCod->Text(), QStringLiteral("3"));
    EXPECT_EQ(f.EditParc->Text(), QStringLiteral("30"));
    EXPECT_EQ(f.EditDesc->Text(), QStringLiteral("5"));
    f.EditParc->SetFocus();
    f.EditParc->SelectAll();
    TypeText(f.EditParc, QStringLiteral("45;15"));
    f.EditPzMedio->Clear();
    f.EditProrrog->SetFocus();
    QTest::keyClick(f.EditProrrog, Qt::Key_Return);
    EXPECT_EQ(f.QueryCliPP->RecordCount(), 3);

    // Nothing written and no transaction nor lock held by this station while the user types.
    const int pid = RetornaValorSQL(QStringLiteral("select pg_backend_pid()")).AsInteger();
    {
        TQuery outra(&TestDatabase::OutraEstacao());
        outra.SQL().SetText(
            QStringLiteral("select (select count(*) from pg_locks where pid = :0 and locktype <> "
                           "'virtualxid') || ':' || (select coalesce(state, '') from "
                           "pg_stat_activity where pid = :0) || ':' || (select count(*) from "
                           "clipp)"));
        outra.Params()[0].SetAsInteger(pid);
        outra.Open();
        EXPECT_EQ(outra.Fields(0).AsString(), QStringLiteral("0:idle:1"));
        EXPECT_FALSE(dbvux().InTransaction());
    }
    GuardaImagemTela(f, QStringLiteral("FormCliPP"));

    f.tbGravarClick(&f);
    EXPECT_FALSE(f.EmEdicao());
    EXPECT_FALSE(f.EditPPCod->Enabled());
    EXPECT_EQ(Gravados(),
              QStringLiteral("1=1:1:0:0:1.5:2:3 2=3:1:15;45:30:0:5:2 3=2:1:30;60;90:60:0:0:0"));
    EXPECT_EQ(f.StatusBar1->Panels()[1].Text(), QStringLiteral("Consultando"));
    EXPECT_TRUE(f.tbExcluir->Enabled());
    // Read again: each row with its names.
    QStringList nomes;
    for (f.QueryCliPP->First(); !f.QueryCliPP->Eof(); f.QueryCliPP->Next())
        nomes << f.QueryCliPP->FieldByName(QStringLiteral("CliPPPPDes")).AsString() + u'/' +
                     f.QueryCliPP->FieldByName(QStringLiteral("CliPPCLPQtdeDias")).AsString();
    nomes.sort();
    EXPECT_EQ(
        nomes.join(u' '),
        QStringLiteral("30 DIAS/") + Valor("select clpqtdedias from clp where clpcod = 3") +
            QStringLiteral(" 60 DIAS/") + Valor("select clpqtdedias from clp where clpcod = 2") +
            QStringLiteral(" A VISTA/") + Valor("select clpqtdedias from clp where clpcod = 1"));

    // "Excluir": every plan of this client, the other clients' stay.
    ExecutaSQL(QStringLiteral("insert into clipp values (21, 3, 2, 0, 0, 0, '1', '60', 60)"));
    Responde(QStringLiteral("Tem certeza que deseja excluir?"), mrYes);
    f.tbExcluir->Click();
    EXPECT_EQ(Gravados(), QString());
    EXPECT_EQ(Gravados(21), QStringLiteral("3=2:1:60:60:0:0:0"));
    EXPECT_TRUE(f.QueryCliPP->IsEmpty());
    EXPECT_FALSE(f.tbExcluir->Enabled());
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// A save the database refuses (another station stored the same plan meanwhile) is shown, and
// the rows stay pending in editing mode; Esc gives them up. Closing with rows pending asks:
// Cancelar keeps them, Não gives them up and closes; "Excluir" from the question about an
// existing plan deletes it in the cache; double-clicking a row asks about it.
TEST_F(FormCliPPTest, GravacaoRecusadaEFechamento)
{
    TFormCliPP &f = Abre();
    EscolheCliente(f, F::Cliente);
    f.tbAlterar->Click();
    DigitaPlano(f, QStringLiteral("3"), QStringLiteral("60"));
    {
        TQuery outra(&TestDatabase::OutraEstacao());
        outra.SQL().SetText(
            QStringLiteral("insert into clipp values (20, 3, 2, 0, 0, 0, '1', '10', 10)"));
        outra.ExecSQL();
    }
    dialogs.AnswerForm("TFormMens", mrOk);
    f.tbGravarClick(&f);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    EXPECT_TRUE(f.EmEdicao());
    EXPECT_TRUE(f.QueryCliPP->UpdatesPending());
    EXPECT_EQ(Gravados(), QStringLiteral("3=2:1:10:10:0:0:0"));
    EXPECT_FALSE(dbvux().InTransaction());

    Responde(QStringLiteral("Deseja realmente desistir da operação?"), mrYes);
    QTest::keyClick(&f, Qt::Key_Escape);
    EXPECT_FALSE(f.EmEdicao());
    EXPECT_EQ(f.QueryCliPP->RecordCount(), 1);
    EXPECT_EQ(f.QueryCliPP->FieldByName(QStringLiteral("clippparc")).AsString(),
              QStringLiteral("10"));

    // The existing plan by double-click: "Excluir" deletes it from the cache.
    f.tbAlterar->Click();
    Responde(QStringLiteral("Registro já existente. O que deseja fazer?"), mrNo);
    Responde(QStringLiteral("Tem certeza que deseja excluir?"), mrYes);
    f.DBGrid1DblClick(f.DBGrid1);
    EXPECT_TRUE(f.QueryCliPP->IsEmpty());
    EXPECT_EQ(f.EditPPCod->Text(), QString());
    DigitaPlano(f, QStringLiteral("1"), QStringLiteral("0"));

    // Closing: Cancelar keeps the rows and the editing mode; Não gives them up.
    Responde(QStringLiteral("Deseja salvar alterações antes de sair?"), mrCancel);
    f.Close();
    ASSERT_FALSE(FormCliPP.isNull());
    EXPECT_TRUE(f.EmEdicao());
    EXPECT_TRUE(f.QueryCliPP->UpdatesPending());
    Responde(QStringLiteral("Deseja salvar alterações antes de sair?"), mrNo);
    f.Close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(FormCliPP.isNull());
    EXPECT_EQ(Gravados(), QStringLiteral("3=2:1:10:10:0:0:0"));

    // Reopened: closing with "Sim" saves.
    TFormCliPP &g = Abre();
    EscolheCliente(g, F::Cliente);
    g.tbAlterar->Click();
    DigitaPlano(g, QStringLiteral("1"), QStringLiteral("0"));
    Responde(QStringLiteral("Deseja salvar alterações antes de sair?"), mrYes);
    g.Close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(FormCliPP.isNull());
    EXPECT_EQ(Gravados(), QStringLiteral("1=1:1:0:0:0:0:0 3=2:1:10:10:0:0:0"));
}

// The clients with special plans by each filter (a table), the codes bound (a code that is not
// a number refused); on the screen, the plans of the client reached, the collection types of
// no payable offered, nothing to print said, and the list printed.
TEST_F(FormCliPPTest, ClientesComPlanosEspeciais)
{
    ExecutaSQL(QStringLiteral("insert into clipp values (20, 1, 1, 0, 0, 0, '1', '0', 0), (20, 3, "
                              "2, 0, 0, 0, '1', '30;60;90', 60), (21, 2, 3, 0, 0, 0, '1', '30', "
                              "30)"));
    const struct
    {
        TFiltrosCliPP filtros;
        const char *clientes;
    } casos[] = {
        {{}, "21 20"},
        {{QStringLiteral("10"), {}, {}, {}, {}, {}}, "20"},
        {{{}, QStringLiteral("2"), {}, {}, {}, {}}, "21"},
        {{{}, {}, QStringLiteral("1"), {}, {}, {}}, "20"},
        {{{}, {}, {}, QStringLiteral("2"), {}, {}}, "21"},
        {{{}, {}, {}, {}, QStringLiteral("1"), {}}, "20"},
        {{{}, {}, {}, {}, {}, QStringLiteral("2")}, "21"},
        {{QStringLiteral("11"), {}, {}, {}, {}, QStringLiteral("1")}, ""},
    };
    for (const auto &c : casos) {
        TSQLParametrizado sql;
        TFormCliPP::MontaSQLClientes(c.filtros, sql);
        EXPECT_FALSE(sql.Texto().contains(QStringLiteral("= 1")));
        auto q = std::make_unique<TQuery>(&dbvux());
        q->SQL().SetText(sql.Texto());
        sql.AtribuiParametros(*q);
        q->Open();
        QStringList codigos;
        for (; !q->Eof(); q->Next())
            codigos << q->FieldByName(QStringLiteral("cliparcod")).AsString();
        EXPECT_EQ(codigos.join(u' '), QString::fromLatin1(c.clientes)) << sql.Texto().toStdString();
    }
    TFiltrosCliPP injecao;
    injecao.Vendedor = QStringLiteral("10 or 1=1");
    TSQLParametrizado sql;
    EXPECT_THROW(TFormCliPP::MontaSQLClientes(injecao, sql), Exception);

    TFormCliPP &f = Abre();
    ClickTab(f.PageControl1, f.TabSheetClientes);
    Responde(QStringLiteral("Nao há o que ser Impresso"), mrOk);
    f.btImprimir->Click();
    TypeAndLeave(f.EditTC, QStringLiteral("2"));
    EXPECT_EQ(f.EditTCDes->Text(), QStringLiteral("BOLETO"));
    f.EditTC->Clear();
    TypeAndLeave(f.EditRCA, QStringLiteral("10"));
    EXPECT_EQ(f.EditRCADes->Text(), QStringLiteral("VENDEDOR UM"));
    f.btSelecionar->Click();
    ASSERT_EQ(f.QCli->RecordCount(), 1);
    EXPECT_EQ(f.QPP->RecordCount(), 2);
    f.EditRCA->Clear();
    f.btSelecionar->Click();
    ASSERT_EQ(f.QCli->RecordCount(), 2);
    EXPECT_EQ(f.QCli->FieldByName(QStringLiteral("pardes")).AsString(), QStringLiteral("BETA"));
    EXPECT_EQ(f.QPP->RecordCount(), 1);
    f.QCli->Next();
    EXPECT_EQ(f.QPP->RecordCount(), 2);
    GuardaImagemTela(f, QStringLiteral("FormCliPP-clientes"));

    // The printed list: each client with his plans, the count, the representative's line.
    QTemporaryDir pasta;
    TDMImpressao impressao;
    const TReportDocument documento = impressao.GeraProjetoRave(
        ProjetoCliXCliPP,
        {QStringLiteral("Data"), QStringLiteral("Vendedor"), QStringLiteral("QtdeClientes")},
        {QStringLiteral("SAO PAULO, 17 de dezembro de 2026"),
         QStringLiteral("Vendedor: VENDEDOR UM"), QString::number(f.QCli->RecordCount())},
        {{QStringLiteral("RvQCli"), f.QCli}, {QStringLiteral("RvQPP"), f.QPP}});
    const QString pdf = pasta.filePath(QStringLiteral("clixclipp.pdf"));
    documento.SaveToPdf(pdf);
    PdfProbe::SaveArtefact(pdf, 1, QStringLiteral("crm-clixclipp-rav"));
    const QString texto = PdfProbe::Text(pdf).simplified();
    for (const QString &esperado :
         {QStringLiteral("CLIENTES COM PLANOS DE PAGAMENTO ESPECIAIS"),
          QStringLiteral("SAO PAULO, 17 de dezembro de 2026"),
          QStringLiteral("Vendedor: VENDEDOR UM"), QStringLiteral("21 - BETA BETA FANT"),
          QStringLiteral("30 DIAS"), QStringLiteral("20 - CLIENTE UM"), QStringLiteral("60 DIAS"),
          QStringLiteral("30;60;90"), QStringLiteral("Qtde de Clientes: 2")})
        EXPECT_TRUE(texto.contains(esperado)) << qPrintable(esperado) << "\n" << qPrintable(texto);
    EXPECT_LT(texto.indexOf(QStringLiteral("21 - BETA")), texto.indexOf(QStringLiteral("30 DIAS")));
    EXPECT_LT(texto.indexOf(QStringLiteral("20 - CLIENTE UM")),
              texto.indexOf(QStringLiteral("30;60;90")));
}

} // namespace
