// The representatives' account movements screen: defaults, the value check, the stamps, the
// history saved with its row, the search and the listing.
#include "ComissaoTestSupport.h"
#include "core/data/Sessao.h"
#include "core/listings/FormL2.h"
#include "core/printing/FormImpr.h"
#include "platform/ui/DBCheckBox.h"
#include "platform/ui/DBRadioGroup.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Memo.h"
#include "salesforce/DMRCAMv.h"
#include "salesforce/FormRCAMv.h"

namespace {

class RCAMvTest : public ComissaoTest
{
protected:
    void SetUp() override
    {
        ComissaoTest::SetUp();
        ExecutaSQL(QStringLiteral("delete from rcamv"));
    }

    TFormRCAMv &Abre() { return AbreTelaAtiva(QStringLiteral("formrcamv"), FormRCAMv); }

    static TQuery *Q(TFormRCAMv &f) { return f.DMRCAMv()->QRCAMv; }

    // A new movement typed as a user would: company, representative, value and history.
    static void Preenche(TFormRCAMv &f, const QString &valor, const QString &historico)
    {
        Digita(f.DBEditEmpCod, QString::number(Fx::Empresa));
        Digita(f.DBEditRcaCod, QString::number(Fx::Vendedor));
        Digita(f.DBEdit3, valor);
        f.MemoHistorico->SetText(historico);
    }

    static QString Linhas()
    {
        return Valor(QStringLiteral(
            "select coalesce(string_agg(rcamvempparcod || ':' || rcamvrcaparcod || ':' || "
            "rcamvsta || ':' || rcamvnatureza || ':' || rcamvvalor || ':' || "
            "coalesce(rcamvhistorico, '-'), ' ' order by rcamvcod), '') from rcamv"));
    }
};

// A new movement: debit, active, dated today; 0 or a negative value is refused on the value
// field, the row kept in insert; then saved with the creation stamps and the history; a change
// writes the change stamps and the new history.
TEST_F(RCAMvTest, NovaMovimentacao)
{
    TFormRCAMv &f = Abre();
    f.tbNovo->Click();
    ASSERT_EQ(Q(f)->State(), dsInsert);
    EXPECT_EQ(Q(f)->FieldByName(QStringLiteral("rcamvsta")).AsString(), QStringLiteral("A"));
    EXPECT_EQ(Q(f)->FieldByName(QStringLiteral("rcamvnatureza")).AsString(), QStringLiteral("D"));
    EXPECT_TRUE(f.DBCheckBoxAtiva->Checked());
    EXPECT_EQ(f.DBRadioGroupNatureza->ItemIndex(), 1);
    EXPECT_EQ(f.Dtconc->Date(), DataHoraServidor().date());
    // The value edit takes no minus sign: a negative value comes only from the field.
    for (const char *valor : {"0", "-5"}) {
        Preenche(f, QStringLiteral("1"), QStringLiteral("ADIANTAMENTO"));
        Q(f)->FieldByName(QStringLiteral("rcamvvalor")).SetAsString(QString::fromLatin1(valor));
        Responde(QStringLiteral("O valor deve ser maior que zero."), mrOk);
        f.tbGravar->Click();
        EXPECT_EQ(Q(f)->State(), dsInsert) << valor;
        EXPECT_EQ(Linhas(), QString()) << valor;
    }
    Digita(f.DBEdit3, QStringLiteral("150,50"));
    f.Dtconc->SetDate(QDate(2026, 5, 4));
    f.tbGravar->Click();
    EXPECT_EQ(Q(f)->State(), dsBrowse);
    EXPECT_EQ(Linhas(), QStringLiteral("1:10:A:D:150.50:ADIANTAMENTO"));
    EXPECT_EQ(
        Valor(QStringLiteral("select rcamvdtlanc || ':' || (rcamvcadhorario is not null) || "
                             "':' || coalesce(rcamvcadusuparcod::text, '-') || ':' || "
                             "(rcamvalthorario is null) from rcamv"))
            .toStdString(),
        (QStringLiteral("2026-05-04:true:") +
         (Sessao.CodigoUsuario > 0 ? QString::number(Sessao.CodigoUsuario) : QStringLiteral("-")) +
         QStringLiteral(":true"))
            .toStdString());
    EXPECT_EQ(f.EditRcaDes->Text(),
              Valor(QStringLiteral("select pardes from par where parcod = 10")));
    GuardaImagemTela(f, QStringLiteral("FormRCAMv"));

    f.tbAlterar->Click();
    ASSERT_EQ(Q(f)->State(), dsEdit);
    f.MemoHistorico->SetText(QStringLiteral("ADIANTAMENTO CORRIGIDO"));
    Q(f)->FieldByName(QStringLiteral("rcamvnatureza")).SetAsString(QStringLiteral("C"));
    f.tbGravar->Click();
    EXPECT_EQ(Linhas(), QStringLiteral("1:10:A:C:150.50:ADIANTAMENTO CORRIGIDO"));
    EXPECT_EQ(Valor(QStringLiteral("select (rcamvalthorario is not null)::text from rcamv")),
              QStringLiteral("true"));
    EXPECT_EQ(f.MemoHistorico->Text(), QStringLiteral("ADIANTAMENTO CORRIGIDO"));
}

// The history goes with its row: a history the database refuses leaves no row, the screen in
// insert with what was typed, and no transaction open.
TEST_F(RCAMvTest, HistoricoRecusadoNaoDeixaLinha)
{
    ExecutaSQL(QStringLiteral("alter table rcamv add constraint rcamv_teste_check check "
                              "(rcamvhistorico is distinct from 'RECUSADO')"));
    TFormRCAMv &f = Abre();
    f.tbNovo->Click();
    Preenche(f, QStringLiteral("10"), QStringLiteral("RECUSADO"));
    Responde(QStringLiteral("Valor não permitido em rcamv."), mrOk);
    f.tbGravar->Click();
    EXPECT_EQ(Linhas(), QString());
    EXPECT_NE(Q(f)->State(), dsBrowse);
    EXPECT_FALSE(dbvux().InTransaction());
    f.MemoHistorico->SetText(QStringLiteral("ACEITO"));
    f.tbGravar->Click();
    EXPECT_EQ(Linhas(), QStringLiteral("1:10:A:D:10.00:ACEITO"));
    ExecutaSQL(QStringLiteral("alter table rcamv drop constraint rcamv_teste_check"));
}

// The search offers the movements by their code; the chosen one is shown with its date, names
// and history. The listing shows every movement, newest first.
TEST_F(RCAMvTest, BuscaPeloCodigoComoTexto)
{
    for (int i = 1; i <= 3; ++i)
        ExecutaSQL(QStringLiteral("insert into rcamv (rcamvcod, rcamvempparcod, rcamvrcaparcod, "
                                  "rcamvsta, rcamvdtlanc, rcamvvalor, rcamvnatureza, "
                                  "rcamvhistorico) values (:0, 1, 10, 'A', date '2026-01-01' + "
                                  "cast(:0 as integer), 10 * :0, 'C', 'H' || :0)"),
                   Variant(i * 5));
    TFormRCAMv &f = Abre();
    dialogs.AnswerForm("TFormL2", [](TForm &form) -> TModalResult {
        auto &d = dynamic_cast<TFormL2 &>(form);
        QStringList codigos;
        for (d.Consulta()->First(); !d.Consulta()->Eof(); d.Consulta()->Next())
            codigos << d.Consulta()->Fields(0).AsString();
        codigos.sort();
        EXPECT_EQ(codigos, QStringList({"10", "15", "5"}));
        EXPECT_TRUE(d.Consulta()->Locate(QStringLiteral("rcamvcod"), Variant(10)));
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(d.DBGridB, &enter);
        return mrNone;
    });
    f.tbBuscar->Click();
    EXPECT_EQ(Q(f)->FieldByName(QStringLiteral("rcamvcod")).AsInteger(), 10);
    EXPECT_EQ(f.Dtconc->Date(), QDate(2026, 1, 11));
    EXPECT_EQ(f.MemoHistorico->Text(), QStringLiteral("H10"));
    EXPECT_FALSE(f.EditEmpDes->Text().isEmpty());
    // The listing: every movement, newest first, with both names.
    dialogs.AnswerForm("TFormImpr", [](TForm &form) -> TModalResult {
        auto &impr = dynamic_cast<TFormImpr &>(form);
        EXPECT_EQ(impr.TituloListagem, QStringLiteral("Listagem de Movimentação de RCA"));
        QStringList linhas;
        for (impr.Query1->First(); !impr.Query1->Eof(); impr.Query1->Next())
            linhas << impr.Query1->FieldByName(QStringLiteral("rcamvcod")).AsString() + u':' +
                          impr.Query1->FieldByName(QStringLiteral("RCA")).AsString();
        EXPECT_EQ(linhas, QStringList({"15:10", "10:10", "5:10"}));
        return mrCancel;
    });
    f.tbListagem->Click();
}

} // namespace
