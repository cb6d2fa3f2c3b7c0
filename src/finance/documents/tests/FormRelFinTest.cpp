// The financial report's filter screen TFormRelFin offscreen against the test database: opened
// from each side's menu entry, its account lookup by side, the value and delay criteria, the key
// filters and "&Gerar", which names no report and requests none.
#include "core/tests/ValidacaoTestSupport.h"

#include "finance/documents/FormRelFin.h"
#include "finance/documents/RegistroTelasDocumentos.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/system/Processes.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Label.h"
#include "platform/ui/Panel.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/ToolBar.h"
#include "shell/MenuDispatcher.h"
#include "shell/RegistroTelas.h"

#include <QUrl>

namespace {

class FormRelFinTest : public ValidacaoTest
{
protected:
    static void SetUpTestSuite()
    {
        ValidacaoTest::SetUpTestSuite();
        for (const char *sql : {
                 "insert into grupo_conta (gc_id, gc_descricao) values (8190, 'GRUPO RELATORIO') "
                 "on conflict do nothing",
                 "insert into conta (conta_id, conta_descricao, conta_tipo, conta_gc_id, "
                 "conta_showtela_cpr, conta_status) values (8191, 'RECEITA RELFIN', 'R', 8190, "
                 "'S', 'A'), (8192, 'ESTORNO RELFIN', 'E', 8190, 'S', 'A'), (8193, 'DESPESA "
                 "RELFIN', 'D', 8190, 'S', 'A'), (8194, 'INATIVA RELFIN', 'D', 8190, 'S', 'I') "
                 "on conflict do nothing",
                 "insert into tc (tccod, tcdes, tctdoc) values (819, 'BOLETO RELFIN', 'BO') on "
                 "conflict do nothing",
             })
            ExecutaSQL(QString::fromLatin1(sql));
    }

    void SetUp() override
    {
        ValidacaoTest::SetUp();
        LimpaRegistroTelas();
        RegistrarTelasDocumentos();
    }

    void TearDown() override
    {
        delete FormRelFin.data();
        ValidacaoTest::TearDown();
    }

    // The accounts the account listing offers on the screen's side (the RELFIN ones).
    QStringList Contas(TFormRelFin *f)
    {
        QString sql;
        f->RetornaSQLLookup(f->EditContaCod, 2, sql);
        auto q = AbreConsultaSQL(sql, Variant(QStringLiteral("%RELFIN%")));
        QStringList contas;
        for (q->First(); !q->Eof(); q->Next())
            contas << q->Fields(1).AsString();
        return contas;
    }
};

// The payables' entry (tree key "formcprelfin"): the payables' captions, partner type "Todos",
// the accounts of kinds other than "R" and "E"; a second use brings the same screen to front.
// The receivables' entry on a new screen: its captions, "Clientes", only "R" and "E" accounts.
TEST_F(FormRelFinTest, CadaLadoComSeusTitulosEContas)
{
    ASSERT_TRUE(AbrirTelaPorMenuForm(QStringLiteral("formcprelfin")));
    TFormRelFin *f = FormRelFin;
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Tipo, QStringLiteral("PAGAR"));
    EXPECT_EQ(f->Caption(), QStringLiteral("Relatório Financeiro - Contas A Pagar"));
    EXPECT_EQ(f->PanelTitulo->Caption(), QStringLiteral("RELATORIO FINANCEIRO - CONTAS A PAGAR"));
    EXPECT_EQ(f->ComboTipoParceiro->Text(), QStringLiteral("Todos"));
    EXPECT_EQ(f->ComboTipoDocumento->Text(), QStringLiteral("Todos"));
    EXPECT_GE(f->ComboTipoDocumento->Items().IndexOf(QStringLiteral("BO")), 1);
    EXPECT_EQ(f->DtiAb->Date(), DataHoraServidor().date());
    EXPECT_EQ(f->DtfAb->Date(), DataHoraServidor().date());
    EXPECT_EQ(Contas(f), QStringList({"DESPESA RELFIN (GRUPO RELATORIO) - Debito"}));
    QString porCodigo;
    f->RetornaSQLLookup(f->EditContaCod, 1, porCodigo);
    EXPECT_EQ(RetornaValorSQL(porCodigo, Variant(8191)).AsString(), QString());
    EXPECT_EQ(RetornaValorSQL(porCodigo, Variant(8193)).AsString(),
              QStringLiteral("DESPESA RELFIN (GRUPO RELATORIO) - Debito"));
    SalvaImagem(*f, QStringLiteral("FormRelFin_pagar.png"));

    auto receber = AcaoItemMenuClassico(QStringLiteral("FinCRRel"));
    ASSERT_TRUE(bool(receber));
    receber();
    EXPECT_EQ(FormRelFin.data(), f);
    EXPECT_EQ(f->Tipo, QStringLiteral("PAGAR"));

    delete FormRelFin.data();
    receber();
    f = FormRelFin;
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Caption(), QStringLiteral("Relatório Financeiro - Contas A Receber"));
    EXPECT_EQ(f->PanelTitulo->Caption(), QStringLiteral("RELATORIO FINANCEIRO - CONTAS A RECEBER"));
    EXPECT_EQ(f->ComboTipoParceiro->Text(), QStringLiteral("Clientes"));
    EXPECT_EQ(Contas(f), QStringList({"ESTORNO RELFIN (GRUPO RELATORIO) - Credito",
                                      "RECEITA RELFIN (GRUPO RELATORIO) - Credito"}));
}

// "Entre:" shows the second edit and its "e", another choice hides them again, in both
// criteria; the text filters take digits and "," only, the delay days digits only.
TEST_F(FormRelFinTest, CriteriosEFiltrosDeTecla)
{
    TFormRelFin *f = AbreRelatorioFinanceiro(QStringLiteral("RECEBER"));
    ASSERT_NE(f, nullptr);
    struct TCriterio
    {
        TComboBox *Combo;
        TEdit *Ate;
        TLabel *E;
        void (TFormRelFin::*Change)(QObject *);
    };
    for (const TCriterio &c :
         {TCriterio{f->ComboFlagVNF, f->Edit4Ate, f->LabelVNFE, &TFormRelFin::ComboFlagVNFChange},
          TCriterio{f->ComboFlagDias, f->Edit5Ate, f->LabelDiasE,
                    &TFormRelFin::ComboFlagDiasChange}}) {
        EXPECT_FALSE(c.Ate->Visible());
        c.Combo->SetItemIndex(2);
        (f->*c.Change)(c.Combo);
        EXPECT_TRUE(c.Ate->Visible());
        EXPECT_TRUE(c.E->Visible());
        c.Combo->SetItemIndex(0);
        (f->*c.Change)(c.Combo);
        EXPECT_FALSE(c.Ate->Visible());
        EXPECT_FALSE(c.E->Visible());
    }
    EXPECT_TRUE(f->ComboFlagVNF->Items().IndexOf(QStringLiteral("Entre:")) == 2);
    EXPECT_TRUE(f->ComboFlagDias->Items().IndexOf(QStringLiteral("Entre :")) == 2);

    const auto aceita = [](std::function<void(QChar &)> filtro, QChar tecla) {
        filtro(tecla);
        return !tecla.isNull();
    };
    const auto texto = [f](QChar &k) { f->EditNFAbKeyPress(f->EditNFAb, k); };
    const auto dias = [f](QChar &k) { f->Edit5KeyPress(f->Edit5, k); };
    EXPECT_TRUE(aceita(texto, u'7'));
    EXPECT_TRUE(aceita(texto, u','));
    EXPECT_FALSE(aceita(texto, u'A'));
    EXPECT_TRUE(aceita(dias, u'3'));
    EXPECT_FALSE(aceita(dias, u','));
    EXPECT_FALSE(aceita(dias, u'x'));
}

// "&Gerar" prepares the base's pairs (format, user's trade name) and, with no report named for
// these filters, says so and starts nothing.
TEST_F(FormRelFinTest, GerarAvisaESemRequisicao)
{
    ExecutaSQL(QStringLiteral("insert into par (parcod, pardes, parfan) values (8199, 'USUARIO "
                              "RELFIN', 'RELFIN') on conflict do nothing"));
    Sessao.CodigoUsuario = 8199;
    int iniciados = 0;
    const auto starter = SetProgramStarter(
        [&](const QString &, const QStringList &, const QString &) { return ++iniciados, true; });
    int abertos = 0;
    const auto opener = SetUrlOpener([&](const QUrl &) { return ++abertos, true; });
    TFormRelFin *f = AbreRelatorioFinanceiro(QStringLiteral("PAGAR"));
    ASSERT_NE(f, nullptr);
    f->RGFormato->SetItemIndex(2);
    EsperaMensagem(QStringLiteral("Relatório ainda não disponível nesta versão."), MENS_INFORMACAO);
    f->tbImprimir->Click();
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    EXPECT_EQ(f->ParametrosURL, QStringLiteral("formato=xls&P_USU=RELFIN&"));
    EXPECT_EQ(iniciados, 0);
    EXPECT_EQ(abertos, 0);
    SetProgramStarter(starter);
    SetUrlOpener(opener);
}

} // namespace
