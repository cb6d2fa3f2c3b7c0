// The monthly goals per business line as a user drives the screen: the filters' messages, the
// working days following year and month, a month of lines typed (prize types from their list)
// and saved, giving up, and a refused save that writes nothing and stays editing.
#include "MetaTestSupport.h"
#include "core/listings/FormL.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Keys.h"
#include "platform/ui/ToolBar.h"
#include "salesforce/FormMetaRcaDistri.h"
#include "shell/RegistroTelas.h"

#include <QTest>

namespace {

class MetaRcaDistriTelaTest : public MetaTest
{
protected:
    void SetUp() override
    {
        MetaTest::SetUp();
        ExecutaSQL(QStringLiteral("delete from meta_dia"));
        ExecutaSQL(QStringLiteral("delete from metarcadistri"));
        ExecutaSQL(QStringLiteral("delete from feriados where fer_mes = '3'"));
        // Business lines: the distributions that have suppliers.
        ExecutaSQL(QStringLiteral("insert into conf (confempparcod, conf_trab_sabado, "
                                  "conf_tipo_meta) values (1, 'N', 2) on conflict (confempparcod) "
                                  "do update set conf_trab_sabado = 'N', conf_tipo_meta = 2"));
    }

    void TearDown() override
    {
        delete FormMetaRcaDistri.data();
        MetaTest::TearDown();
    }

    TFormMetaRcaDistri &Abre()
    {
        TAcaoItemMenu abre = AcaoItemMenuClassico(QStringLiteral("ComMetaMRD"));
        EXPECT_TRUE(bool(abre));
        abre();
        EXPECT_FALSE(FormMetaRcaDistri.isNull());
        return *FormMetaRcaDistri;
    }

    static void Filtros(TFormMetaRcaDistri &f, const QString &rca, const QString &ano, int mes)
    {
        f.EditRCA->SetText(rca);
        f.EditAno->SetText(ano);
        f.cbMes->SetItemIndex(mes);
        f.cbMes->OnSelect(f.cbMes);
    }

    // The prize type chosen from its list in the column (3 billing, 6 mix).
    void EscolheTipo(TFormMetaRcaDistri &f, int coluna, const QString &tipo)
    {
        dialogs.AnswerForm("TFormL", [tipo](TForm &form) -> TModalResult {
            auto &lista = dynamic_cast<TFormL &>(form);
            TQuery &q = *lista.QueryLoc;
            EXPECT_TRUE(q.Locate(q.Fields(0).FieldName(), tipo));
            lista.DBGridBDblClick(lista.DBGridB);
            return mrNone;
        });
        f.DBGridMetas->SetSelectedIndex(coluna);
        f.DBGridMetas->OnCellClick(f.DBGridMetas->Columns()[coluna]);
    }

    static void Valor(TFormMetaRcaDistri &f, const char *campo, double valor)
    {
        if (!f.QMetas->EmEdicao())
            f.QMetas->Edit();
        f.QMetas->FieldByName(QString::fromLatin1(campo)).SetAsFloat(valor);
    }

    static QString Mensais()
    {
        return MetaTest::Valor(QStringLiteral(
            "select coalesce(string_agg(mrd_mestre_cod || ':' || mrd_tipo_meta || ':' || "
            "mrd_qtde_diasuteis || ':' || mrd_fat_valor || coalesce(mrd_fat_tipo_premio, '-') || "
            "mrd_fat_premio || '/' || mrd_mix_valor || coalesce(mrd_mix_tipo_premio, '-') || "
            "mrd_mix_premio, ' ' order by mrd_mestre_cod), '') from metarcadistri"));
    }

    static QString Diarias()
    {
        return MetaTest::Valor(QStringLiteral(
            "select coalesce(string_agg(n, ' '), '') from (select md_mestre_cod || ':' || "
            "count(*) || ':' || sum(md_fat_valor) || ':' || min(md_fat_premio) || ':' || "
            "sum(md_mix_valor) as n from meta_dia group by md_mestre_cod order by "
            "md_mestre_cod) x"));
    }
};

} // namespace

// The three filter messages in order, and "Alterar" with no lines selected.
TEST_F(MetaRcaDistriTelaTest, MensagensDosFiltros)
{
    TFormMetaRcaDistri &f = Abre();
    EXPECT_EQ(f.EditAno->Text(), QString::number(QDate::currentDate().year()));
    const struct
    {
        const char *rca, *ano;
        int mes;
        const char *mensagem;
    } casos[] = {
        {"10", "", 3, "Insira um Ano válido."},
        {"10", "2026", 0, "Selecione um Mês válido."},
        {"", "2026", 3, "Selecione um R.C.A. válido."},
    };
    for (const auto &c : casos) {
        Filtros(f, QString::fromLatin1(c.rca), QString::fromLatin1(c.ano), c.mes);
        Aviso(QString::fromUtf8(c.mensagem));
        f.tbSelecionar->Click();
        EXPECT_FALSE(f.QMetas->Active()) << c.mensagem;
    }
    Aviso(QStringLiteral("Não foi encontrado nenhuma definição de negócio para as metas."));
    f.tbAlterarClick(f.tbAlterar);
    EXPECT_FALSE(f.tbGravar->Enabled());
}

// The working days follow year and month, in whichever order they are typed; changing a filter
// closes the lines.
TEST_F(MetaRcaDistriTelaTest, DiasUteisSeguemAnoEMes)
{
    TFormMetaRcaDistri &f = Abre();
    Filtros(f, QStringLiteral("10"), QString(), 3);
    EXPECT_EQ(f.EditDiasUteis->Text(), QString());
    f.EditAno->SetText(QStringLiteral("2026"));
    EXPECT_EQ(f.EditDiasUteis->Text(), QStringLiteral("22"));
    f.tbSelecionar->Click();
    EXPECT_TRUE(f.QMetas->Active());
    f.cbMes->SetItemIndex(4);
    f.cbMes->OnSelect(f.cbMes);
    EXPECT_EQ(f.EditDiasUteis->Text(), QStringLiteral("21"));
    EXPECT_FALSE(f.QMetas->Active());
    f.cbMes->SetItemIndex(0);
    f.cbMes->OnSelect(f.cbMes);
    EXPECT_EQ(f.EditDiasUteis->Text(), QString());
}

// A month of two lines typed and saved: 22.000,00 with prize "V" 440,00 and a mix with prize
// "P" 2,00; the line left at 0 still written; saved again with no duplicates; reopened with its
// values; giving up drops what was typed.
TEST_F(MetaRcaDistriTelaTest, MesDeNegociosGravado)
{
    TFormMetaRcaDistri &f = Abre();
    Filtros(f, QStringLiteral("10"), QStringLiteral("2026"), 3);
    f.tbSelecionar->Click();
    ASSERT_EQ(f.QMetas->RecordCount(), 2);
    f.tbAlterar->Click();
    EXPECT_TRUE(f.tbGravar->Enabled());
    EXPECT_TRUE(f.EditAno->ReadOnly());
    ASSERT_TRUE(f.QMetas->Locate(QStringLiteral("codigo_mestre"), Variant(DistriA)));
    Valor(f, "mrd_fat_valor", 22000);
    EscolheTipo(f, 3, QStringLiteral("Valor"));
    Valor(f, "mrd_fat_premio", 440);
    Valor(f, "mrd_mix_valor", 44);
    EscolheTipo(f, 6, QStringLiteral("Percentual"));
    Valor(f, "mrd_mix_premio", 2);
    f.QMetas->Post();
    EXPECT_EQ(f.QMetas->FieldByName(QStringLiteral("fat_tipo_premio_des")).AsString(),
              QStringLiteral("Valor"));
    GuardaImagemTela(f, QStringLiteral("FormMetaRcaDistri"));
    f.tbGravar->Click();
    EXPECT_FALSE(f.tbGravar->Enabled());
    const QString mensais = QStringLiteral("1:2:22:22000.00V440.00/44.00P2.00 "
                                           "2:2:22:0.00-0.00/0.00-0.00");
    const QString diarias = QStringLiteral("1:22:22000.00:20.00:44.00 2:22:0.00:0.00:0.00");
    EXPECT_EQ(Mensais(), mensais);
    EXPECT_EQ(Diarias(), diarias);

    // Opened again: the stored values; saved again: the same rows.
    ASSERT_TRUE(f.QMetas->Locate(QStringLiteral("codigo_mestre"), Variant(DistriA)));
    EXPECT_EQ(f.QMetas->FieldByName(QStringLiteral("mix_tipo_premio_des")).AsString(),
              QStringLiteral("Percentual"));
    f.tbAlterar->Click();
    f.tbGravar->Click();
    EXPECT_EQ(Mensais(), mensais);
    EXPECT_EQ(Diarias(), diarias);

    // Giving up: nothing written, the stored values back, the screen open.
    f.tbAlterar->Click();
    Valor(f, "mrd_fat_valor", 1);
    f.QMetas->Post();
    Responde(QStringLiteral("Deseja realmente desistir da operação?"), mrYes);
    QTest::keyClick(&f, Qt::Key_Escape);
    EXPECT_FALSE(f.tbGravar->Enabled());
    EXPECT_FALSE(FormMetaRcaDistri.isNull());
    EXPECT_EQ(Mensais(), mensais);
    ASSERT_TRUE(f.QMetas->Locate(QStringLiteral("codigo_mestre"), Variant(DistriA)));
    EXPECT_EQ(f.QMetas->FieldByName(QStringLiteral("mrd_fat_valor")).AsFloat(), 22000);
}

// A save the database refuses on the last line writes no line and the screen stays editing
// with what was typed.
TEST_F(MetaRcaDistriTelaTest, GravacaoRecusadaNadaGrava)
{
    TFormMetaRcaDistri &f = Abre();
    Filtros(f, QStringLiteral("10"), QStringLiteral("2026"), 3);
    f.tbSelecionar->Click();
    f.tbAlterar->Click();
    f.QMetas->First();
    Valor(f, "mrd_fat_valor", 100);
    f.QMetas->Post();
    f.QMetas->Last();
    Valor(f, "mrd_fat_valor", 1e15);
    f.QMetas->Post();
    Aviso(QString());
    f.tbGravar->Click();
    EXPECT_TRUE(f.tbGravar->Enabled());
    EXPECT_FALSE(f.DBGridMetas->ReadOnly());
    EXPECT_EQ(Mensais(), QString());
    EXPECT_EQ(Diarias(), QString());
    f.QMetas->First();
    EXPECT_EQ(f.QMetas->FieldByName(QStringLiteral("mrd_fat_valor")).AsFloat(), 100);
}
