// The support sellers' goal grid as a user drives it: a first goal saved with the empty ones
// written 0, F9 and F10 on their columns only, rows neither added nor removed, the menu key,
// and the Courier listing of active value and active mix over two pages.
#include "crm/FormMetaVendedorApoio.h"
#include "crm/RegistroTelasCRM.h"
#include "platform/db/TQuery.h"
#include "platform/print/TReportDocument.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Keys.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"
#include "salesforce/tests/MetaTestSupport.h"

#include <QTest>

namespace {

class MetaVendedorApoioTest : public MetaTest
{
protected:
    void SetUp() override
    {
        MetaTest::SetUp();
        RegistrarTelasCRM();
        ExecutaSQL(QStringLiteral("delete from meta_vendedor_apoio"));
    }

    void TearDown() override
    {
        delete FormMetaVendedorApoio.data();
        MetaTest::TearDown();
    }

    TFormMetaVendedorApoio &Abre()
    {
        return AbreTelaAtiva(QStringLiteral("formmetavendedorapoio"), FormMetaVendedorApoio);
    }

    // The stored rows: "code=value active/value passive/mix active/mix passive/bonuses…".
    static QString Gravado()
    {
        return Valor(QStringLiteral(
            "select coalesce(string_agg(mva_rcaparcod || '=' || concat_ws('/', "
            "mva_valor_ativo::float8, mva_valor_passivo::float8, mva_mix_ativo, mva_mix_passivo, "
            "mva_bonus_valor_ativo::float8, mva_bonus_valor_passivo::float8, "
            "mva_bonus_mix_ativo::float8, mva_bonus_mix_passivo::float8), ' ' order by "
            "mva_rcaparcod), '') from meta_vendedor_apoio"));
    }

    static void Tecla(TGradeMetaParceiro &f, int coluna, Qt::Key tecla)
    {
        f.DBGrid1->SetFocus();
        f.DBGrid1->SetSelectedIndex(coluna);
        QTest::keyClick(&f, tecla);
    }
};

// A representative without goals shows them empty; his first goal saved writes the others 0.
// F10 asks only on "Mt.Valor.Ativo" (0 % and empty change nothing), F9 never on the code; a
// text for a number column is refused before any row changes. Rows are neither added nor
// removed, silently.
TEST_F(MetaVendedorApoioTest, MetasGravadasPelaGrade)
{
    TFormMetaVendedorApoio &f = Abre();
    EXPECT_TRUE(f.Caption().startsWith(QString::fromUtf8("Manutenção de Meta Vendedor Apoio - [")))
        << f.Caption().toStdString();
    EXPECT_EQ(f.DBGrid1->Columns().Count(), 10);
    EXPECT_EQ(f.DBGrid1->Columns()[4]->Title().Caption(), QStringLiteral("Mt.Mix.Ativo"));
    ASSERT_EQ(f.QMCLI->RecordCount(), 2); // the inactive representative is not listed
    ASSERT_TRUE(f.QMCLI->Locate(QStringLiteral("rcaparcod"), Variant(Fx::Vendedor)));
    EXPECT_TRUE(f.QMCLI->FieldByName(QStringLiteral("mva_valor_ativo")).IsNull());
    f.QMCLI->Edit();
    f.QMCLI->FieldByName(QStringLiteral("mva_valor_ativo")).SetAsFloat(100);
    f.QMCLI->Post();
    EXPECT_EQ(Gravado(), QStringLiteral("10=100/0/0/0/0/0/0/0"));
    // The row shows what was stored: the empty goals 0, the mix whole.
    EXPECT_FALSE(f.QMCLI->FieldByName(QStringLiteral("mva_valor_passivo")).IsNull());
    EXPECT_EQ(f.QMCLI->FieldByName(QStringLiteral("mva_valor_ativo")).DisplayText(),
              QStringLiteral("100,00"));
    EXPECT_EQ(f.QMCLI->FieldByName(QStringLiteral("mva_mix_ativo")).DisplayText(),
              QStringLiteral("0"));
    EXPECT_EQ(f.QMCLI->FieldByName(QStringLiteral("mva_bonus_mix_ativo")).DisplayText(),
              QStringLiteral("0,00"));

    const struct
    {
        int coluna;
        const char *resposta;
        const char *gravado;
    } casos[] = {
        {2, "0", "10=100/0/0/0/0/0/0/0"},
        {2, "", "10=100/0/0/0/0/0/0/0"},
        {2, "10", "10=110/0/0/0/0/0/0/0 11=0/0/0/0/0/0/0/0"},
    };
    for (const auto &c : casos) {
        dialogs.AnswerInput(QString::fromLatin1(c.resposta));
        Tecla(f, c.coluna, Qt::Key_F10);
        EXPECT_EQ(Gravado(), QString::fromLatin1(c.gravado)) << c.resposta;
    }
    // No question: F10 on another goal, F9 on the code or the name.
    Tecla(f, 3, Qt::Key_F10);
    Tecla(f, 0, Qt::Key_F9);
    Tecla(f, 1, Qt::Key_F9);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);

    dialogs.AnswerInput(QStringLiteral("cinco"));
    Aviso(QString::fromUtf8("Valor inválido."));
    Tecla(f, 4, Qt::Key_F9);
    EXPECT_EQ(Gravado(), QStringLiteral("10=110/0/0/0/0/0/0/0 11=0/0/0/0/0/0/0/0"));

    dialogs.AnswerInput(QStringLiteral("5"));
    Tecla(f, 4, Qt::Key_F9);
    EXPECT_EQ(Gravado(), QStringLiteral("10=110/0/5/0/0/0/0/0 11=0/0/5/0/0/0/0/0"));
    EXPECT_EQ(f.StatusBar1->Panels()[1].Text(), QString());

    // Down past the last row and Delete leave the rows as they are, without a message.
    f.QMCLI->Last();
    f.DBGrid1->SetFocus();
    QTest::keyClick(f.DBGrid1, Qt::Key_Down);
    QTest::keyClick(f.DBGrid1, Qt::Key_Insert);
    QTest::keyClick(f.DBGrid1, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(f.QMCLI->RecordCount(), 2);
    EXPECT_EQ(Valor(QStringLiteral("select count(*) from meta_vendedor_apoio")),
              QStringLiteral("2"));
    GuardaImagemTela(f, QStringLiteral("FormMetaVendedorApoio"));
}

// 63 representatives: 62 lines on page 1, closed by the long rule; the 63rd on page 2 after
// the header. Each line shows the active value and, under "QTD MIX ", the active mix.
TEST_F(MetaVendedorApoioTest, ListagemEmDuasPaginas)
{
    ExecutaSQL(
        QStringLiteral("insert into par (parcod, pardes, parsit) select 2000 + i, "
                       "'APOIO ' || lpad(i::text, 3, '0'), 'A' from generate_series(1, 61) i"));
    ExecutaSQL(QStringLiteral("insert into rca (rcaparcod, rcacrcod, rcausadebcred) select "
                              "2000 + i, 1, 'N' from generate_series(1, 61) i"));
    ExecutaSQL(QStringLiteral(
        "insert into meta_vendedor_apoio (mva_rcaparcod, mva_valor_ativo, mva_valor_passivo, "
        "mva_mix_ativo, mva_mix_passivo) select 2000 + i, 1000.5 * i, 7, i, 9 "
        "from generate_series(1, 61) i"));
    TFormMetaVendedorApoio &f = Abre();
    ASSERT_EQ(f.QMCLI->RecordCount(), 63);

    const TReportDocument documento = ImprimeListagemMetas(f);
    ASSERT_EQ(documento.PageCount(), 2);
    EXPECT_EQ(documento.Title(), QStringLiteral("Metas dos R.C.A.s"));
    const QStringList p1 = TextosPagina(documento, 0), p2 = TextosPagina(documento, 1);
    ASSERT_GE(p1.size(), 6);
    EXPECT_EQ(p1[2], QStringLiteral("METAS DOS R.C.A.s"));
    EXPECT_EQ(p1[3], u' ' + QStringLiteral("R.C.A.s ").leftJustified(66) +
                         QStringLiteral("VL VENDA ").rightJustified(10) +
                         QStringLiteral("QTD MIX ").rightJustified(12));
    EXPECT_EQ(p1[5], QStringLiteral("   02001-APOIO 001") + QString(49, u' ') +
                         QStringLiteral("  1.000,50       00001"));
    EXPECT_EQ(p1.size(), 5 + 62 + 1);
    EXPECT_EQ(p1.last(), u' ' + QString(131, u'-'));
    EXPECT_EQ(p2.mid(0, 5).join(u'|'), p1.mid(0, 5).join(u'|'));
    EXPECT_EQ(p2.size(), 5 + 1 + 1);
    EXPECT_TRUE(p2[5].contains(QStringLiteral("00010-VENDEDOR UM"))) << p2[5].toStdString();
    EXPECT_EQ(p2.last(), u' ' + QString(88, u'-'));
}

} // namespace
