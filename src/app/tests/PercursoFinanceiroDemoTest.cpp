// After billing on the demonstration company, as a new user walks it: a desk order typed and
// billed on "Faturar Pedido" leaves a title waiting for effectivation, which "Baixar" refuses
// saying where effectivation happens; the demo supermarket's effectivated title is settled on the
// company's cash register through the settlement screen "Baixar" opens, which says what it
// settled, its money posted as a cash movement that the cash statement lists; a cash movement
// typed on the movement entry takes a cost centre of the deepest level from its listing and shows
// in the statement too, whose totals agree with no register chosen. The billed invoice is carried
// by a CT-e made on the screen the menu's "CT-e" entry opens.
#include "PercursoDemoTestSupport.h"
#include "invoicing/tests/PedidoBalcaoTestSupport.h"

#include "app/RegistroSubsistemas.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "core/forms/RegistroForms.h"
#include "core/listings/FormL.h"
#include "core/tests/FormsTestSupport.h"
#include "core/text/Texto.h"
#include "core/validation/Excecoes.h"
#include "finance/cash/FormLancCXMV.h"
#include "finance/cash/FrmExtrMovCx.h"
#include "finance/receivables/FormBaiRC.h"
#include "finance/receivables/FormCPRRec.h"
#include "invoicing/billing/FormFatPed.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Label.h"
#include "platform/ui/Memo.h"
#include "platform/ui/ScriptedDialogs.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/ToolBar.h"
#include "shell/MenuClassico.h"
#include "shell/MenuDispatcher.h"
#include "shell/RegistroTelas.h"
#include "testsupport/DemoTestSupport.h"
#include "testsupport/TestDatabase.h"
#include "testsupport/TestInput.h"
#include "testsupport/ValoresLidos.h"
#include "transport/cte/DMCTe.h"
#include "transport/cte/FormCTe.h"
#include "transport/cte/FormCTeIncluirNF.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using percurso_demo::EmpresaDemo;
constexpr int VendedorDemo = 22; // the route's representative
constexpr int ClienteDemo = 30;  // SUPERMERCADO BOA COMPRA LTDA
constexpr int VendaDemo = 1;     // VENDA DE MERCADORIA
constexpr int ArrozDemo = 9101;  // ARROZ TIPO 1 5KG

using teste::Inteiro;
using teste::Texto;

// The listing a lookup button opens: the codes it offers (its first column) in `oferecidos`, the
// row of `codigo` chosen with a double click.
void EscolheNaListagem(TScriptedDialogs &dialogs, int codigo, QStringList &oferecidos)
{
    dialogs.AnswerForm("TFormL", [codigo, &oferecidos](TForm &form) -> TModalResult {
        auto &lista = dynamic_cast<TFormL &>(form);
        TQuery &q = *lista.QueryLoc;
        for (q.First(); !q.Eof(); q.Next())
            oferecidos << q.Fields(0).AsString();
        EXPECT_TRUE(q.Locate(q.Fields(0).FieldName(), codigo))
            << oferecidos.join(u',').toStdString();
        lista.DBGridBDblClick(lista.DBGridB);
        return mrNone;
    });
}

class PercursoFinanceiroDemoTest : public percurso_demo::PercursoDemoTest
{
protected:
    void SetUp() override
    {
        PercursoDemoTest::SetUp();
        // The NF-e sender the billing starts is recorded, not started.
        TLancadorModulos lancador;
        lancador.EmExecucao = [](const QString &) { return false; };
        lancador.Instalado = [](const QString &) { return true; };
        lancador.Executar = [this](const QString &modulo) {
            iniciados << modulo;
            return true;
        };
        DefineLancadorModulos(lancador);
    }

    void TearDown() override
    {
        DefineLancadorModulos({});
        delete FormCTe.data();
        delete FrmExtrMovCx.data();
        delete FormLancCXMV.data();
        delete FormBaiRCReceber.data();
        delete FormCPRRec.data();
        delete FormFatPed.data();
        delete FormPV.data();
        PercursoDemoTest::TearDown();
    }

    // The order of the demo supermarket, typed on the desk order screen and billed on "Faturar
    // Pedido": the code of its invoice.
    int PedidoFaturado()
    {
        const int pvcod = faturamento_teste::DigitaPedidoBalcao(VendedorDemo, ClienteDemo,
                                                                VendaDemo, {{ArrozDemo, 2}});
        EXPECT_GT(pvcod, 0);
        delete FormPV.data();
        EXPECT_TRUE(AbrirTelaPorMenuForm(QStringLiteral("formfatped")));
        if (FormFatPed.isNull())
            return 0;
        TFormFatPed &fatura = *FormFatPed;
        QApplication::setActiveWindow(&fatura);
        fatura.bbImprimir->Click();
        EXPECT_TRUE(fatura.QPv->Locate(QStringLiteral("pvcod"), pvcod));
        fatura.DBGrid1DblClick(fatura.DBGrid1);
        fatura.bbFaturar->Click();
        const QString log = fatura.MemoLog->Lines().Text();
        delete FormFatPed.data();
        const int nfcod =
            Inteiro(QStringLiteral("select min(nfinfcod) from nfi where nfippcod = :0"), pvcod);
        EXPECT_GT(nfcod, 0) << log.toStdString();
        return nfcod;
    }

    // "Contas a Receber - Lançamento" from its menu key, showing the title.
    static TFormCPRRec &TelaTitulo(int conta)
    {
        EXPECT_TRUE(AbrirTelaPorMenuForm(QStringLiteral("formcprrec")));
        if (FormCPRRec.isNull())
            throw std::runtime_error("the title screen did not open");
        FormCPRRec->AbreTitulo(conta, EmpresaDemo);
        return *FormCPRRec;
    }

    QStringList iniciados;
};

TEST_F(PercursoFinanceiroDemoTest, PedidoFaturadoTituloBaixadoEMovimentoNoExtrato)
{
    const int caixa =
        Inteiro(QStringLiteral("select cxcod from cx where cxempparcod = :0 and cxsigla = 'CG'"),
                EmpresaDemo);
    ASSERT_GT(caixa, 0);
    const QDate hoje = DataHoraServidor().date();

    // The billed order's title waits for effectivation: "Baixar" says so and where it happens.
    const int nfcod = PedidoFaturado();
    ASSERT_GT(nfcod, 0);
    const int faturado =
        Inteiro(QStringLiteral("select min(cprcod) from cpr where cprnfcod = :0"), nfcod);
    ASSERT_GT(faturado, 0);
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(distinct cprpgsta, ',') from cprpg where "
                                   "cprpgcprcod = :0 and cprpgcprempparcod = 1"),
                    faturado),
              QStringLiteral("A"));
    TFormCPRRec &titulo = TelaTitulo(faturado);
    RespondeMensagemContendo(
        dialogs,
        QStringLiteral("O documento selecionado não está efetivado, portanto não pode ser "
                       "baixado.\r\nOs títulos do faturamento são efetivados nas telas "
                       "Contas a Receber > Efetivação Balcão e Efetivação de Carregamento"));
    titulo.tbBaixarClick(titulo.tbBaixar);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);

    // The demo supermarket's effectivated title: "Baixar" opens the settlement screen on it.
    const int efetivado =
        Inteiro(QStringLiteral("select min(cprcod) from cpr join cprpg on cprpgcprcod = cprcod and "
                               "cprpgcprempparcod = cprempparcod where cprempparcod = 1 and "
                               "cprparcod = :0 and cprpgsta = 'E'"),
                ClienteDemo);
    ASSERT_GT(efetivado, 0);
    const int documento =
        Inteiro(QStringLiteral("select cdedoccod from cde where cdecprpgcprcod = :0 and "
                               "cdecprpgcprempparcod = 1"),
                efetivado);
    titulo.AbreTitulo(efetivado, EmpresaDemo);
    RespondeMensagemContendo(
        dialogs, QStringLiteral("Deseja abrir a rotina Baixa de Contas a Receber"), mrYes);
    titulo.tbBaixarClick(titulo.tbBaixar);
    ASSERT_FALSE(FormBaiRCReceber.isNull());
    TFormBaiRC &baixa = *FormBaiRCReceber;
    ASSERT_TRUE(baixa.QueryDoc->Locate(QStringLiteral("doccod"), documento))
        << dialogs.LastShown().toStdString();
    baixa.DBGrid1DblClick(baixa.DBGrid1);
    EXPECT_EQ(baixa.QuantidadeMarcados(), 1);
    baixa.EditCxCod->SetText(QString::number(caixa));
    RespondeMensagemContendo(
        dialogs, QStringLiteral("Tem certeza que deseja prosseguir com a baixa?"), mrYes);
    // Said when done, the grid then emptied.
    RespondeMensagemContendo(
        dialogs,
        QStringLiteral("Baixa realizada.\r\nDocumentos baixados: 1\r\nValor pago: 250,00"));
    baixa.tbGravarClick(baixa.tbGravar);
    EXPECT_EQ(dialogs.PendingAnswers(), 0) << dialogs.LastShown().toStdString();
    EXPECT_EQ(Texto(QStringLiteral("select docsta from doc where doccod = :0"), documento),
              QStringLiteral("BA"));
    // Its collection type posts to cash: a settlement movement of the title's value.
    const int movimentoBaixa = Inteiro(
        QStringLiteral("select coalesce(doccxmvcod, 0) from doc where doccod = :0"), documento);
    ASSERT_GT(movimentoBaixa, 0);
    EXPECT_EQ(Texto(QStringLiteral("select concat_ws(' ', tcxmvsigla, cxmvtipo, cxmvcxcod, cxmvv) "
                                   "from cxmv join tcxmv on tcxmvcod = cxmvtcxmvcod where cxmvcod "
                                   "= :0"),
                    movimentoBaixa),
              QStringLiteral("BR C %1 250.00").arg(caixa));

    // A cash voucher typed on the movement entry: the cost-centre listing offers the centres of
    // the deepest level.
    ASSERT_TRUE(AbrirTelaPorMenuForm(QStringLiteral("formlanccx")));
    ASSERT_FALSE(FormLancCXMV.isNull());
    TFormLancCXMV &lancamento = *FormLancCXMV;
    QApplication::setActiveWindow(&lancamento);
    lancamento.tbNovo->Click();
    TypeAndLeave(lancamento.DBEditTCxMvCod,
                 Texto(QStringLiteral("select min(tcxmvcod) from tcxmv where tcxmvsigla = 'VL'")));
    TypeAndLeave(lancamento.DBEditCxCod, QString::number(caixa));
    TypeAndLeave(lancamento.DBEditContaCod,
                 Texto(QStringLiteral("select conta_id from conta where conta_codigo = '9.07'")));
    const int tesouraria =
        Inteiro(QStringLiteral("select cc_id from centro_custo where cc_codigo = '1.2.1.01'"));
    QStringList centros;
    EscolheNaListagem(dialogs, tesouraria, centros);
    lancamento.bbCC->Click();
    EXPECT_EQ(dialogs.PendingAnswers(), 0) << dialogs.LastShown().toStdString();
    centros.sort();
    EXPECT_EQ(centros.join(u','),
              Texto(QStringLiteral("select string_agg(cc_id::text, ',' order by cc_id::text) from "
                                   "centro_custo where cc_nivel = 3")));
    EXPECT_EQ(lancamento.EditCCDes->Text(), QStringLiteral("TESOURARIA"));
    TypeAndLeave(lancamento.DBEditValor, QStringLiteral("40"));
    lancamento.tbGravar->Click();
    EXPECT_EQ(dialogs.PendingAnswers(), 0) << dialogs.LastShown().toStdString();
    const int vale = lancamento.QueryCxMv->FieldByName(QStringLiteral("cxmvcod")).AsInteger();
    ASSERT_GT(vale, 0) << dialogs.LastShown().toStdString();
    EXPECT_EQ(Texto(QStringLiteral("select concat_ws(' ', cxmvtipo, cxmvv, cxmv_cc_id) from cxmv "
                                   "where cxmvcod = :0"),
                    vale),
              QStringLiteral("D 40.00 %1").arg(tesouraria));

    // The cash statement of the register for today lists both, the running balance after them.
    auto extrato = AcaoItemMenuClassico(QStringLiteral("FinMvCxExtMvCx"));
    ASSERT_TRUE(bool(extrato));
    extrato();
    ASSERT_FALSE(FrmExtrMovCx.isNull());
    TFrmExtrMovCx &tela = *FrmExtrMovCx;
    tela.Dti->SetDate(hoje);
    tela.Dtf->SetDate(hoje);
    tela.EditCxCod->SetText(QString::number(caixa));
    tela.Selecionar();
    const auto campo = [&tela](const char *nome) {
        return tela.QCxmv->FieldByName(QString::fromLatin1(nome)).AsString();
    };
    ASSERT_TRUE(tela.QCxmv->Locate(QStringLiteral("cxmvcod"), movimentoBaixa));
    EXPECT_EQ(QStringList({campo("credito"), campo("debito"), campo("doc_notafiscal"),
                           campo("cxmv_par_cod")})
                  .join(u' '),
              QStringLiteral("250 0 1001 %1").arg(ClienteDemo));
    ASSERT_TRUE(tela.QCxmv->Locate(QStringLiteral("cxmvcod"), vale));
    EXPECT_EQ(campo("credito") + u' ' + campo("debito"), QStringLiteral("0 40"));
    tela.QCxmv->Last();
    EXPECT_DOUBLE_EQ(tela.QCxmv->FieldByName(QStringLiteral("acumulado")).AsFloat(), 210.0);
    const auto totais = [&tela] {
        return QStringList({tela.lbSaldoInicial->Caption(), tela.lbEntradas->Caption(),
                            tela.lbSaidas->Caption(), tela.lbSaldoFinal->Caption()})
            .join(u' ');
    };
    EXPECT_EQ(totais(), QStringLiteral("0,00 250,00 40,00 210,00"));
    // No register chosen: every register listed, the totals agree all the same.
    tela.EditCxCod->SetText(QString());
    tela.Selecionar();
    const auto valor = [](TLabel *rotulo) { return ExtraiValor(rotulo->Caption()); };
    EXPECT_GE(valor(tela.lbEntradas), 250.0) << totais().toStdString();
    EXPECT_NEAR(valor(tela.lbSaldoFinal),
                valor(tela.lbSaldoInicial) + valor(tela.lbEntradas) - valor(tela.lbSaidas), 0.001)
        << totais().toStdString();
}

// "CT-e - Conhecimento de Transporte Eletrônico" from the menu opens the CT-e screen; for the
// demo supermarket its operation listing offers the demo's CT-e operation, and "Adicionar Notas"
// offers the management invoice just billed to him, which the CT-e then carries.
TEST_F(PercursoFinanceiroDemoTest, CTeDoMenuLevaNotaFaturada)
{
    const int nfcod = PedidoFaturado();
    ASSERT_GT(nfcod, 0);
    const QString chave = Texto(QStringLiteral("select menuform from menu where menuatalho = "
                                               "'12004'"));
    ASSERT_TRUE(AbrirTelaPorMenuForm(chave)) << dialogs.LastShown().toStdString();
    ASSERT_FALSE(FormCTe.isNull());
    TFormCTe &tela = *FormCTe;
    QApplication::setActiveWindow(&tela);
    tela.tbNovo->Click();
    TypeAndLeave(tela.DBEditCli, QString::number(ClienteDemo));
    const int operacao =
        Inteiro(QStringLiteral("select min(opnfcod) from opnf where opnftopnfcod = 'CT'"));
    QStringList operacoes;
    EscolheNaListagem(dialogs, operacao, operacoes);
    tela.bbOpnf->Click();
    EXPECT_EQ(dialogs.PendingAnswers(), 0) << dialogs.LastShown().toStdString();
    EXPECT_FALSE(operacoes.isEmpty());
    ASSERT_EQ(tela.DM()->QCTe->FieldByName(QStringLiteral("cteopnfcod")).AsInteger(), operacao)
        << dialogs.LastShown().toStdString();

    QStringList oferecidas;
    dialogs.AnswerForm("TFormCTeIncluirNF", [nfcod, &oferecidas](TForm &f) -> TModalResult {
        auto &p = dynamic_cast<TFormCTeIncluirNF &>(f);
        for (p.QNotas->First(); !p.QNotas->Eof(); p.QNotas->Next())
            oferecidas << p.QNotas->FieldByName(QStringLiteral("nfcod")).AsString();
        // Marked with a double click on its row, then "&Incluir".
        EXPECT_TRUE(p.QNotas->Locate(QStringLiteral("nfcod"), nfcod));
        p.DBGridNotas->OnDblClick(p.DBGridNotas);
        p.BtnIncluir->Click();
        return mrNone;
    });
    tela.bbIncluirNotas->Click();
    EXPECT_TRUE(oferecidas.contains(QString::number(nfcod))) << oferecidas.join(u',').toStdString();
    ASSERT_EQ(tela.QueryNF->RecordCount(), 1) << dialogs.LastShown().toStdString();
    EXPECT_EQ(tela.QueryNF->FieldByName(QStringLiteral("nfcod")).AsInteger(), nfcod);
    EXPECT_DOUBLE_EQ(
        tela.DM()->QCTe->FieldByName(QStringLiteral("ctevlmerc")).AsFloat(),
        RetornaValorSQL(QStringLiteral("select nfvl from nf where nfcod = :0"), nfcod).AsFloat());
    tela.DM()->QCTe->Cancel();
}

} // namespace
