// The anticipation screen TFormAntTit and its reversal TFormEstAnt offscreen against the test
// database: the selection with its days and interest, a row recalculated when its date or rate
// changes, the marks and their totals, F9 on the marked rows, the report's request, the checks
// of "Antecipar" and what it writes; the reversal's amount, its refusal of 0 and the reversal
// through the screen. Pictures of each kind's tab.
#include "core/tests/ValidacaoTestSupport.h"
#include "finance/documents/tests/AntecipacaoTestSupport.h"

#include "core/data/Sessao.h"
#include "core/grids/GridCustomizado.h"
#include "core/printing/RelatorioJasper.h"
#include "finance/documents/FormAntTit.h"
#include "finance/documents/FormEstAnt.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"
#include "testsupport/TestDatabase.h"

namespace {

using namespace AntecipacaoTeste;

class FormAntTitTest : public AntecipacaoTest
{
protected:
    void SetUp() override
    {
        AntecipacaoTest::SetUp();
        ExecutaSQL(QStringLiteral("update conf set conf_alt_comp_est_ant = 'S' where "
                                  "confempparcod = 5001"));
    }

    void TearDown() override
    {
        delete FormAntTit.data();
        delete FormEstAnt.data();
        ValidacaoTest::TearDown();
    }

    // The screen on the kind, any date, 3 % a month simple, anticipated on 2026-03-20, into the
    // bank register.
    TFormAntTit &Tela(int tipo)
    {
        if (!FormAntTit) {
            FormAntTit = CreateForm<TFormAntTit>();
            FormAntTit->Show();
        }
        TFormAntTit &f = *FormAntTit;
        f.chkQualquerDataAntecip->SetChecked(true);
        f.EditTaxaAntecip->SetText(QStringLiteral("3"));
        f.DtAntecipacao->SetDate(QDate(2026, 3, 20));
        f.rgTipoJurosAntecip->SetItemIndex(1);
        f.EditCxCod->SetText(QString::number(CaixaBanco));
        f.rgTipoTitAntecip->SetItemIndex(tipo);
        f.tbSelecionar1->Click();
        return f;
    }

    static void Marca(TFormAntTit &f, int doc)
    {
        ASSERT_TRUE(f.QueryDoc->Locate(QStringLiteral("doccod"), Variant(doc)));
        f.GridDblClick(f.rgTipoTitAntecip->ItemIndex());
    }

    static QString Linha(TFormAntTit &f, int doc)
    {
        EXPECT_TRUE(f.QueryDoc->Locate(QStringLiteral("doccod"), Variant(doc)));
        QStringList campos;
        for (const char *c : {"numdias", "vltaxa", "vltaxacartao", "vlliq"})
            campos << f.QueryDoc->FieldByName(QString::fromLatin1(c)).AsString();
        return campos.join(u':');
    }
};

} // namespace

// The card tab: the days, interest, fee and net value of each row come with the selection (one
// due before the anticipation date too) and follow a changed date or rate; the marks' totals,
// unmarking all; F9 gives one rate to the marked rows only; the bank slip tab lists its own.
TEST_F(FormAntTitTest, SelecaoMarcasERecalculo)
{
    const int a = Titulo(100, TipoCartao, QDate(2026, 4, 19));
    const int vencido = Titulo(200, TipoCartao, QDate(2026, 3, 10));
    const int boleto = Titulo(300, TipoBoleto, QDate(2026, 4, 19));
    TFormAntTit &f = Tela(TServicoAntecipacao::Cartao);
    EXPECT_TRUE(f.Antecipar[2].Aba->TabVisible());
    EXPECT_FALSE(f.Antecipar[0].Aba->TabVisible());
    ASSERT_EQ(f.QueryDoc->RecordCount(), 2);
    EXPECT_TRUE(f.tbAntecipar->isEnabled());
    EXPECT_EQ(Linha(f, a), QStringLiteral("30:3:2,5:94,5"));
    EXPECT_EQ(Linha(f, vencido), QStringLiteral("0:0:5:195"));
    EXPECT_EQ(f.Antecipar[2].Barra->Panels()[5].Text(), QStringLiteral("2"));

    // A later date and another rate on one row.
    ASSERT_TRUE(f.QueryDoc->Locate(QStringLiteral("doccod"), Variant(a)));
    f.QueryDoc->Edit();
    f.QueryDoc->FieldByName(QStringLiteral("docantecipdt"))
        .SetAsDateTime(QDateTime(QDate(2026, 4, 4), QTime()));
    f.QueryDoc->FieldByName(QStringLiteral("doctaxacartao")).SetAsFloat(4);
    f.QueryDoc->Post();
    EXPECT_EQ(Linha(f, a), QStringLiteral("15:1,5:4:94,5"));

    Marca(f, a);
    Marca(f, vencido);
    EXPECT_EQ(f.QuantidadeMarcados(), 2);
    EXPECT_DOUBLE_EQ(f.TotalMarcados(), 300);
    EXPECT_EQ(f.Antecipar[2].Barra->Panels()[3].Text(), QStringLiteral("300,00"));
    Marca(f, vencido);
    f.Antecipar[2].Grid->SetSelectedField(
        &f.QueryDoc->FieldByName(QStringLiteral("doctaxaantecip")));
    dialogs.AnswerInput(QStringLiteral("6"));
    f.AtribuirMesmoValor(2);
    EXPECT_EQ(dialogs.Records().last().Text, QStringLiteral("Atribuir para %Taxa o Valor: "));
    EXPECT_EQ(Linha(f, a), QStringLiteral("15:3:4:93"));
    EXPECT_EQ(Linha(f, vencido), QStringLiteral("0:0:5:195"));
    EXPECT_DOUBLE_EQ(f.QueryDoc->FieldByName(QStringLiteral("doctaxaantecip")).AsFloat(), 3);

    // The mark column's title marks all, then unmarks all: zeros.
    TColumn *marca = f.Antecipar[2].Grid->Columns().Items(0);
    f.GridTitleClick(2, marca);
    EXPECT_EQ(f.QuantidadeMarcados(), 2);
    f.GridTitleClick(2, marca);
    EXPECT_EQ(f.QuantidadeMarcados(), 0);
    EXPECT_DOUBLE_EQ(f.TotalMarcados(), 0);
    EXPECT_EQ(f.Antecipar[2].Barra->Panels()[1].Text(), QStringLiteral("0"));
    EXPECT_EQ(f.Antecipar[2].Barra->Panels()[3].Text(), QStringLiteral("0,00"));
    f.resize(1150, 680);
    EXPECT_FALSE(SalvaImagem(f, QStringLiteral("FormAntTit_Cartao.png")).isEmpty());

    f.rgTipoTitAntecip->SetItemIndex(TServicoAntecipacao::Boleto);
    ASSERT_EQ(f.QueryDoc->RecordCount(), 1);
    EXPECT_EQ(Linha(f, boleto), QStringLiteral("30:9:0:291"));
    EXPECT_FALSE(SalvaImagem(f, QStringLiteral("FormAntTit_Boleto.png")).isEmpty());
    f.rgTipoTitAntecip->SetItemIndex(TServicoAntecipacao::Cheque);
    EXPECT_EQ(f.QueryDoc->RecordCount(), 0);
    EXPECT_FALSE(f.tbAntecipar->isEnabled());
    EXPECT_FALSE(SalvaImagem(f, QStringLiteral("FormAntTit_Cheque.png")).isEmpty());
}

// "Antecipar": the register and the configuration first, then "Selecione ao menos um Título.",
// the question (No writes nothing), and the marked documents anticipated with the rows' own
// dates and rates; they leave the list and appear in the anticipated tab.
TEST_F(FormAntTitTest, Antecipar)
{
    const int a = Titulo(100, TipoCartao, QDate(2026, 4, 19));
    const int b = Titulo(200, TipoCartao, QDate(2026, 4, 19));
    TFormAntTit &f = Tela(TServicoAntecipacao::Cartao);

    f.EditCxCod->SetText(QString());
    EsperaMensagem(QStringLiteral("Informe o Caixa."));
    f.tbAntecipar->Click();
    f.EditCxCod->SetText(QString::number(CaixaBanco));
    ExecutaSQL(QStringLiteral("update confconta set confcontataxacartao = null"));
    EsperaMensagem(QStringLiteral("Para essa operação é necessário cadastrar conta de taxa de "
                                  "operação para antecipação de cartão."),
                   MENS_INFORMACAO);
    f.tbAntecipar->Click();
    ExecutaSQL(QStringLiteral("update confconta set confcontataxacartao = 847"));
    EsperaMensagem(QStringLiteral("Selecione ao menos um Título."), MENS_INFORMACAO);
    f.tbAntecipar->Click();
    Marca(f, a);
    EsperaMensagem(QStringLiteral("Deseja antecipar os títulos selecionados?"), MENS_CONFIRMACAO,
                   mrNo);
    f.tbAntecipar->Click();
    EXPECT_EQ(Inteiro("select count(*) from cxmv"), 0);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);

    EsperaMensagem(QStringLiteral("Deseja antecipar os títulos selecionados?"), MENS_CONFIRMACAO,
                   mrYes);
    f.tbAntecipar->Click();
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    EXPECT_FALSE(dbvux().InTransaction());
    EXPECT_EQ(MovimentosAntecipacao(a),
              QStringLiteral("ANCRC:100.00:844:7402:2026-03-20,ANCRD:3.00:846:7402:2026-03-20,"
                             "ANCRD:2.50:847:7402:2026-03-20"));
    EXPECT_EQ(Texto(QStringLiteral("select docsta from doc where doccod = :0"), Variant(b)),
              QStringLiteral("LA"));
    EXPECT_EQ(f.QueryDoc->RecordCount(), 1);

    f.chkQualquerDataAntecipado->SetChecked(true);
    f.rgTipoTit->SetItemIndex(TServicoAntecipacao::Cartao);
    ASSERT_EQ(f.QueryDocAntecipado->RecordCount(), 1);
    EXPECT_EQ(f.QueryDocAntecipado->FieldByName(QStringLiteral("doccod")).AsInteger(), a);
    EXPECT_EQ(f.QueryDocAntecipado->FieldByName(QStringLiteral("numdiasantecip")).AsInteger(), 30);
    f.PageControl1->SetActivePage(f.TabAntecipados);
    f.resize(1150, 680);
    EXPECT_FALSE(SalvaImagem(f, QStringLiteral("FormAntTit_Antecipados.png")).isEmpty());
}

// The first tab's report: both dates of the range even with "Qualquer Data" ("P_DTQD" "S"),
// the filters' texts, "0" for an empty one.
TEST_F(FormAntTitTest, RelatorioAntecipar)
{
    TFormAntTit &f = Tela(TServicoAntecipacao::Boleto);
    f.DtiAntecip->SetDate(QDate(2026, 3, 1));
    f.DtfAntecip->SetDate(QDate(2026, 3, 31));
    f.EditNFAntecip->SetText(QStringLiteral("123"));
    const TRelatorioVisualizador r = f.RelatorioAntecipar();
    EXPECT_EQ(r.Relatorio(), QStringLiteral("ov_ant_tit_antecipar_boleto"));
    const QStringList p = r.Parametros();
    ASSERT_FALSE(p.isEmpty());
    EXPECT_TRUE(p.first().startsWith(QStringLiteral("P_USU=")));
    EXPECT_EQ(p.mid(1),
              (QStringList{"P_DTQD=S", "P_TPDT=2", "P_DTDE=2026-03-01", "P_DTATE=2026-03-31",
                           "P_EMP=5001", "P_TIPOTIT=1", "P_NF=123", "P_DOCNUM=0", "P_NNUM=0",
                           "P_CLI=0", "P_GRUPOCLI=0", "P_TCCOD=0"}));
    f.rgTipoTit->SetItemIndex(TServicoAntecipacao::Cartao);
    EXPECT_EQ(f.RelatorioAntecipados().Relatorio(), QStringLiteral("ov_ant_tit_antecipado_cartao"));
}

// The reversal screen: the anticipated documents with their amount; 0 refused when the row is
// posted; a partial amount reversed on the chosen date; the list selected again. Its picture.
TEST_F(FormAntTitTest, EstornoPelaTela)
{
    const int a = Titulo(100, TipoCheque, QDate(2026, 4, 19));
    const int b = Titulo(80, TipoCheque, QDate(2026, 4, 19));
    TServicoAntecipacao::TDocumentoAntecipacao la, lb;
    la.Documento = a;
    lb.Documento = b;
    la.DataAntecipacao = lb.DataAntecipacao = QDate(2026, 3, 20);
    la.Taxa = lb.Taxa = 3;
    TServicoAntecipacao::Antecipar({la, lb}, CaixaBanco, TServicoAntecipacao::Cheque, false);

    FormEstAnt = CreateForm<TFormEstAnt>();
    FormEstAnt->Show();
    TFormEstAnt &f = *FormEstAnt;
    EXPECT_EQ(f.Caption(), QStringLiteral("Estorno de Antecipação"));
    EXPECT_TRUE(f.GroupBoxDadosEstorno->isVisibleTo(&f));
    EXPECT_FALSE(f.CBCompetencia->Checked());
    EXPECT_FALSE(f.tbGravar->isEnabled());
    f.CheckQData->SetChecked(true);
    f.ToolButton3->Click();
    ASSERT_EQ(f.QueryDoc->RecordCount(), 2);
    EXPECT_TRUE(f.tbGravar->isEnabled());
    EsperaMensagem(QStringLiteral("Selecione pelo menos um Documento"));
    f.tbGravar->Click();

    ASSERT_TRUE(f.QueryDoc->Locate(QStringLiteral("doccod"), Variant(a)));
    f.QueryDoc->Edit();
    f.QueryDoc->FieldByName(QStringLiteral("valor_pag")).SetAsFloat(0);
    EXPECT_THROW(f.QueryDoc->Post(), Exception);
    f.QueryDoc->FieldByName(QStringLiteral("valor_pag")).SetAsFloat(60);
    f.QueryDoc->Post();
    f.GradeDoc->InverterMarcacao();
    EXPECT_EQ(f.StatusBar2->Panels()[1].Text(), QStringLiteral("60,00"));
    f.resize(1100, 640);
    EXPECT_FALSE(SalvaImagem(f, QStringLiteral("FormEstAnt.png")).isEmpty());
    f.DTPcompetencia->SetDate(QDate(2026, 3, 25));
    EsperaMensagem(QStringLiteral("Deseja realmente efetuar o estorno de antecipação dos "
                                  "documentos marcados?"),
                   MENS_CONFIRMACAO, mrYes);
    f.tbGravar->Click();
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(m.cxmvtipo || ':' || m.cxmvv || ':' || "
                                   "m.cxmv_d_conc, ',') from cxmv m where m.cxmvdoccod = :0 and "
                                   "m.cxmvtcxmvcod = 9403"),
                    Variant(a)),
              QStringLiteral("D:60.00:2026-03-25"));
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(docsta, ',' order by doccod) from doc "
                                   "where doccod in (:0, :1)"),
                    VarArrayOf({Variant(a), Variant(b)})),
              QStringLiteral("LA,AN"));
    EXPECT_EQ(f.QueryDoc->RecordCount(), 1);
}
