// The CT-e screen as a user works it: the tax group by the client's state, the ICMS, the
// invoices picked and removed, the instalments checked against the service value, the save,
// and what a CT-e already numbered allows.
#include "transport/cte/FormCTe.h"
#include "core/grids/PainelGRID.h"
#include "core/listings/FormL2.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Edit.h"
#include "platform/ui/MaskEdit.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/ToolBar.h"
#include "transport/cte/DMCTe.h"
#include "transport/cte/FormCTeIncluirNF.h"
#include "transport/cte/FormCTeSefaz.h"
#include "transport/tests/CTeTestSupport.h"

#include <QDate>

namespace {

using teste::Texto;

// Clients 7341 (the company's state) and 7342 (another); tax groups 7341 (state, CST "00",
// 12 %), 7342 (interstate, 12 % over 80 %), 7343 (no CST); CT-e operations 7341 (titles),
// 7342 (no titles) and 7343 (the group without CST); invoices of operation 7344 ("GC").
class FormCTeTest : public CTeTeste
{
protected:
    static void SetUpTestSuite()
    {
        CTeTeste::SetUpTestSuite();
        PreparaNumeracao();
        for (const char *sql :
             {"insert into mun (muncod, mundes, munufsigla) values (3550308, 'SAO PAULO', "
              "'SP'), (3509502, 'CAMPINAS', 'SP'), (3106200, 'BELO HORIZONTE', 'MG') on conflict "
              "do nothing",
              "update par set parmuncod = 3550308 where parcod = 5001",
              "insert into par (parcod, pardes) values (7341, 'CLIENTE CTE SP'), (7342, "
              "'CLIENTE CTE MG') on conflict do nothing",
              "insert into cli (cliparcod, climuncodent) values (7341, 3509502), (7342, 3106200) "
              "on conflict do nothing",
              "insert into cfop (cfopcod, cfopdes) values (6353, 'TRANSPORTE FORA') on conflict "
              "do nothing",
              "insert into gt (gtcod, gtdes, gtcst, gtcfopcod, gtaliqicms, gtpercredbc) values "
              "(7341, 'CTE SP', '00', 5353, 12, 0), (7342, 'CTE FORA', '20', 6353, 12, 80), "
              "(7343, 'CTE SEM CST', '', 5353, 12, 0) on conflict do nothing",
              "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, opnfcpr, "
              "opnfgtcode, opnfgtcodi) values (7341, 'CTE COM TITULOS', 'S', 'CT', 'GC', 'S', "
              "7341, 7342), (7342, 'CTE SEM TITULOS', 'S', 'CT', 'GC', 'N', 7341, 7342), (7343, "
              "'CTE SEM CST', 'S', 'CT', 'GC', 'N', 7343, 7343), (7344, 'VENDA CTE', 'S', 'VE', "
              "'GC', 'S', null, null) on conflict do nothing",
              "insert into eol (eolempparcod, eolopnfcod, eollaycod) values (5001, 7341, 73), "
              "(5001, 7342, 73), (5001, 7343, 73) on conflict do nothing",
              "insert into plpg (plpgcod, plpgdes, plpgcondicao) values (7341, '30/60', '30;60') "
              "on conflict do nothing"})
            ExecutaSQL(QString::fromUtf8(sql));
    }

    void SetUp() override
    {
        CTeTeste::SetUp();
        Sessao.Login = LoginSuporte;
    }

    // An authorised invoice of the company to client 7341, issued today.
    static int Nota(int numero, double valor)
    {
        return teste::Inteiro(
            QStringLiteral("insert into nf (nfempparcod, nfparcod, nfnum, nfserie, nfmodelo, "
                           "nfopnfcod, nftipoemissao, nfsta, nfdtemi, nfvl, "
                           "nfs_ws_retorno_infprot_nprot) values (5001, 7341, :0, 'C', '55', "
                           "7344, 'P', 'FT', now(), :1, :2) returning nfcod"),
            VarArrayOf({Variant(numero), Variant(valor), Variant(QString::number(numero))}));
    }

    // The picker answered: every invoice it offers marked, then "&Incluir".
    void IncluiTodas(TFormCTe &tela)
    {
        dialogs.AnswerForm(QStringLiteral("TFormCTeIncluirNF"), [](TForm &f) {
            auto &p = static_cast<TFormCTeIncluirNF &>(f);
            for (p.QNotas->First(); !p.QNotas->Eof(); p.QNotas->Next()) {
                p.QNotas->Edit();
                p.QNotas->FieldByName(QStringLiteral("check")).SetAsString(QStringLiteral("X"));
                p.QNotas->Post();
            }
            p.BtnIncluir->Click();
            return mrNone;
        });
        tela.bbIncluirNotas->Click();
    }

    static TField &Campo(TFormCTe &tela, const char *nome)
    {
        return tela.DM()->QCTe->FieldByName(QString::fromLatin1(nome));
    }

    static QString Campos(TFormCTe &tela, std::initializer_list<const char *> nomes)
    {
        QStringList r;
        for (const char *n : nomes)
            r << Campo(tela, n).AsString();
        return r.join(u' ');
    }

    // A new CT-e of `operacao` for client 7341 with a service value of 1000.00.
    void NovoCTeTela(TFormCTe &tela, int operacao)
    {
        tela.tbNovo->Click();
        Campo(tela, "ctedestparcod").SetAsInteger(7341);
        Campo(tela, "cteopnfcod").SetAsInteger(operacao);
        tela.AplicarTributacao();
        Campo(tela, "ctevl").SetAsFloat(1000);
        tela.CalcularICMS();
    }
};

// The operation asks for the client first; the group follows the client's state and gives the
// ICMS (12 % of 1000.00; over 80 % the base stays 1000.00); a group without CST is refused
// and the operation cleared.
TEST_F(FormCTeTest, OperationTaxGroupAndICMS)
{
    TFormCTe tela;
    MostraAtivo(tela);
    tela.tbNovo->Click();
    Campo(tela, "cteopnfcod").SetAsInteger(7341);
    EsperaMensagem(QStringLiteral("Selecione o Cliente"));
    tela.bbOpnf->Click();
    EXPECT_TRUE(Campo(tela, "cteopnfcod").IsNull());

    struct Caso
    {
        int cliente;
        const char *esperado; // CST, CFOP, rate, reduction, base, ICMS
    };
    for (const Caso &c :
         {Caso{7341, "0 5353 12 0 1000 120"}, Caso{7342, "20 6353 12 80 1000 96"}}) {
        Campo(tela, "ctedestparcod").SetAsInteger(c.cliente);
        Campo(tela, "cteopnfcod").SetAsInteger(7341);
        tela.AplicarTributacao();
        Campo(tela, "ctevl").SetAsFloat(1000);
        tela.CalcularICMS();
        EXPECT_EQ(Campos(tela, {"ctecstcod", "ctecfopcod", "ctealiqicms", "ctepercredbcicms",
                                "ctebcicms", "ctevlicms"}),
                  QString::fromLatin1(c.esperado))
            << c.cliente;
    }

    // Another client typed afterwards takes the group of its state.
    Campo(tela, "ctedestparcod").SetAsInteger(7341);
    tela.bbCliClick(tela.DBEditCli);
    EXPECT_EQ(tela.EditCliDes->Text(), QStringLiteral("CLIENTE CTE SP"));
    EXPECT_EQ(Campos(tela, {"ctecfopcod", "ctepercredbcicms", "ctevlicms"}),
              QStringLiteral("5353 0 120"));

    tela.EditOpnfDes->SetText(QStringLiteral("CTE SEM CST"));
    Campo(tela, "cteopnfcod").SetAsInteger(7343);
    EsperaMensagem(QStringLiteral("O Grupo de Tributação CTE SEM CST não possui CST."));
    tela.AplicarTributacao();
    EXPECT_TRUE(Campo(tela, "cteopnfcod").IsNull());
    EXPECT_TRUE(tela.EditOpnfDes->Text().isEmpty());
}

// Invoices picked twice are listed once and their values summed; one removed lowers the
// goods value and frees the operation only when none is left. Instalments of 999.99 for
// 1000.00 are refused with both values; without instalments the plan's are made at the save,
// which writes the CT-e, its instalments, its XML record and its invoice.
TEST_F(FormCTeTest, InvoicesInstalmentsAndSave)
{
    const int a = Nota(73411, 300);
    const int b = Nota(73412, 200.5);
    TFormCTe tela;
    MostraAtivo(tela);
    NovoCTeTela(tela, 7341);
    EXPECT_TRUE(tela.TabPagamento->TabVisible());
    EXPECT_TRUE(tela.bbOpnf->isEnabled());

    IncluiTodas(tela);
    IncluiTodas(tela);
    EXPECT_EQ(tela.QueryNF->RecordCount(), 2);
    EXPECT_EQ(Campo(tela, "ctevlmerc").AsFloat(), 500.5);
    EXPECT_FALSE(tela.bbOpnf->isEnabled());

    ASSERT_TRUE(tela.QueryNF->Locate(QStringLiteral("nfcod"), Variant(a)));
    EsperaMensagem(QStringLiteral("Tem certeza que deseja remover a nota: 73411?"),
                   MENS_CONFIRMACAO, mrYes);
    tela.DBGridNF->OnDblClick(tela.DBGridNF);
    EXPECT_EQ(tela.QueryNF->RecordCount(), 1);
    EXPECT_EQ(Campo(tela, "ctevlmerc").AsFloat(), 200.5);

    // A typed instalment one cent short.
    tela.PageControl1->SetActivePage(tela.TabPagamento);
    tela.EditParc->SetText(QStringLiteral("1"));
    tela.EditParcTc->SetText(QStringLiteral("7301"));
    tela.EditParcVl->SetText(QStringLiteral("999,99"));
    tela.EditParcVenc->SetText(
        QDate::currentDate().addDays(30).toString(QStringLiteral("dd/MM/yyyy")));
    tela.PainelParcelas->Confirmar();
    ASSERT_EQ(tela.DM()->QCTePlpg->RecordCount(), 1);
    EsperaMensagem(QStringLiteral("Tem certeza que deseja gravar Conhecimento de Transporte?"),
                   MENS_CONFIRMACAO, mrYes);
    EsperaMensagem(QStringLiteral("Valor do Conhecimento: 1.000,00\r\nValor das Parcelas: 999,99"));
    tela.tbGravar->Click();
    EXPECT_TRUE(tela.DM()->QCTe->EmEdicao());

    // Without instalments, the plan's (30/60 days) for the collection type, asked first.
    // A double click on the instalment asks about it: deleted.
    tela.DM()->QCTePlpg->First();
    RespondeMensagem(dialogs, QStringLiteral("Registro já existente. O que deseja fazer?"), mrNo);
    RespondeMensagem(dialogs, QStringLiteral("Tem certeza que deseja excluir?"), mrYes);
    tela.DBGridParcelas->OnDblClick(tela.DBGridParcelas);
    EsperaMensagem(QStringLiteral("Selecione a Cobrança"));
    tela.bbPlpg->Click();
    EXPECT_TRUE(tela.DM()->QCTePlpg->IsEmpty());
    tela.PageControl1->SetActivePage(tela.TabCadastro);
    EsperaMensagem(QStringLiteral("Tem certeza que deseja gravar Conhecimento de Transporte?"),
                   MENS_CONFIRMACAO, mrYes);
    EsperaMensagem(QStringLiteral("Preencha a Cobrança"));
    tela.tbGravar->Click();
    EXPECT_EQ(tela.PageControl1->ActivePage(), tela.TabPagamento);
    Campo(tela, "ctetccod").SetAsInteger(7301);
    Campo(tela, "cteplpgcod").SetAsInteger(7341);
    EsperaMensagem(QStringLiteral("Tem certeza que deseja gravar Conhecimento de Transporte?"),
                   MENS_CONFIRMACAO, mrYes);
    tela.tbGravar->Click();
    ASSERT_FALSE(tela.DM()->QCTe->EmEdicao());
    const int cte = Campo(tela, "ctecod").AsInteger();
    EXPECT_EQ(Texto(QStringLiteral(
                        "select ctesta || ' ' || ctevl || ' ' || ctevlicms || ' ' || ctevlmerc || "
                        "' ' || (select string_agg(cteplpgv::text, ',' order by cteplpgparc) from "
                        "cteplpg where cteplpgctecod = ctecod) || ' ' || (select count(*) from "
                        "ctexml where ctexmlctecod = ctecod) || ' ' || (select string_agg(nfcod::"
                        "text, ',') from nf where nfctecod = ctecod) from cte where ctecod = :0"),
                    Variant(cte)),
              QStringLiteral("AA 1000.00 120.00 200.50 500.00,500.00 1 ") + QString::number(b));
    EXPECT_TRUE(tela.tbCTe->Enabled());
    EXPECT_TRUE(tela.tbAlterar->Enabled());
    EXPECT_EQ(tela.QueryNF->RecordCount(), 1);

    for (const auto &[aba, arquivo] : {std::pair{tela.TabCadastro, "FormCTe.png"},
                                       std::pair{tela.TabPagamento, "FormCTe_pagamento.png"},
                                       std::pair{tela.TabInfo, "FormCTe_informacoes.png"}}) {
        tela.PageControl1->SetActivePage(aba);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        SalvaImagem(tela, QString::fromLatin1(arquivo));
    }
}

// An operation without titles hides the conditions tab and saves no instalment; a save
// without invoices is refused and the CT-e stays in editing.
TEST_F(FormCTeTest, OperationWithoutTitles)
{
    Nota(73421, 80);
    TFormCTe tela;
    MostraAtivo(tela);
    NovoCTeTela(tela, 7342);
    EXPECT_FALSE(tela.TabPagamento->TabVisible());
    EsperaMensagem(QStringLiteral("Tem certeza que deseja gravar Conhecimento de Transporte?"),
                   MENS_CONFIRMACAO, mrYes);
    EsperaMensagem(QStringLiteral("Informe as notas relacionadas ao CT-e"));
    tela.tbGravar->Click();
    EXPECT_TRUE(tela.DM()->QCTe->EmEdicao());

    IncluiTodas(tela);
    EsperaMensagem(QStringLiteral("Tem certeza que deseja gravar Conhecimento de Transporte?"),
                   MENS_CONFIRMACAO, mrYes);
    tela.tbGravar->Click();
    ASSERT_FALSE(tela.DM()->QCTe->EmEdicao());
    EXPECT_EQ(Texto(QStringLiteral("select count(*) from cteplpg where cteplpgctecod = :0"),
                    Variant(Campo(tela, "ctecod").AsInteger())),
              QStringLiteral("0"));
}

// Only an "AA" CT-e without authorisation protocol is altered; "CT-e" stays enabled for any
// saved CT-e.
TEST_F(FormCTeTest, WhatASavedCTeAllows)
{
    struct Caso
    {
        const char *status;
        const char *protocolo;
        bool alterar;
    };
    TFormCTe tela;
    MostraAtivo(tela);
    for (const Caso &c :
         {Caso{"AA", "", true}, Caso{"AA", "135260000012345", false}, Caso{"FT", "", false}}) {
        const int cte = NovoCTe(QDate::currentDate());
        ExecutaSQL(QStringLiteral("update cte set ctesta = :0 where ctecod = :1"),
                   VarArrayOf({Variant(QString::fromLatin1(c.status)), Variant(cte)}));
        ExecutaSQL(QStringLiteral("insert into ctexml (ctexmlctecod, ctexml_infprot_nprot) values "
                                  "(:0, :1)"),
                   VarArrayOf({Variant(cte), Variant(QString::fromLatin1(c.protocolo))}));
        tela.DM()->Abrir(cte);
        EXPECT_EQ(tela.EditCliDes->Text() + u' ' + tela.cbRespSeguro->Text(),
                  QStringLiteral("CLIENTE CTE Emitente"));
        EXPECT_EQ(tela.tbAlterar->Enabled(), c.alterar) << c.status << c.protocolo;
        EXPECT_TRUE(tela.tbCTe->Enabled()) << c.status << c.protocolo;
    }
    // "CT-e" opens the tax-authority dialog of the CT-e on screen.
    int aberto = 0;
    dialogs.AnswerForm("TFormCTeSefaz", [&aberto](TForm &form) -> TModalResult {
        aberto = static_cast<TFormCTeSefaz &>(form).CodigoCTe;
        return mrCancel;
    });
    tela.tbCTe->Click();
    EXPECT_EQ(aberto, tela.DM()->QCTe->FieldByName(QStringLiteral("ctecod")).AsInteger());

    // "&Buscar" lists the company's CT-e but the cancelled ones.
    const int vivo = NovoCTe(QDate::currentDate());
    const int cancelado = NovoCTe(QDate::currentDate());
    ExecutaSQL(QStringLiteral("update cte set ctesta = 'EX' where ctecod = :0"),
               Variant(cancelado));
    dialogs.AnswerForm("TFormL2", [vivo, cancelado](TForm &form) -> TModalResult {
        auto &d = dynamic_cast<TFormL2 &>(form);
        EXPECT_FALSE(d.Consulta()->Locate(QStringLiteral("ctecod"), Variant(cancelado)));
        EXPECT_TRUE(d.Consulta()->Locate(QStringLiteral("ctecod"), Variant(vivo)));
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(d.DBGridB, &enter);
        return mrNone;
    });
    tela.tbBuscar->Click();
    EXPECT_EQ(Campo(tela, "ctecod").AsInteger(), vivo);
}

// A CT-e numbered by another station while it was being altered is not saved; the screen
// stays in editing with what was entered.
TEST_F(FormCTeTest, CTeNumberedElsewhereWhileAltered)
{
    const int cte = NovoCTe(QDate::currentDate());
    const int nota = Nota(73431, 50);
    ExecutaSQL(QStringLiteral("update cte set ctevl = 100 where ctecod = :0"), Variant(cte));
    ExecutaSQL(QStringLiteral("update nf set nfctecod = :0 where nfcod = :1"),
               VarArrayOf({Variant(cte), Variant(nota)}));
    TFormCTe tela;
    MostraAtivo(tela);
    tela.DM()->Abrir(cte);
    ASSERT_EQ(tela.QueryNF->RecordCount(), 1);
    tela.tbAlterar->Click();
    ASSERT_TRUE(tela.DM()->QCTe->EmEdicao());
    Campo(tela, "ctevl").SetAsFloat(150);
    ExecutaSQL(QStringLiteral("update cte set ctesta = 'FT', ctenum = 501 where ctecod = :0"),
               Variant(cte));
    EsperaMensagem(QStringLiteral("Tem certeza que deseja gravar Conhecimento de Transporte?"),
                   MENS_CONFIRMACAO, mrYes);
    EsperaMensagem(QStringLiteral("Este CT-e não pode mais ser alterado."));
    tela.tbGravar->Click();
    EXPECT_TRUE(tela.DM()->QCTe->EmEdicao());
    EXPECT_EQ(Campo(tela, "ctevl").AsFloat(), 150);
    EXPECT_EQ(Texto(QStringLiteral("select ctesta || ' ' || (ctevl = 100) from cte where ctecod "
                                   "= :0"),
                    Variant(cte)),
              QStringLiteral("FT true"));
}

} // namespace
