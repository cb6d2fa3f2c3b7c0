// The payable titles' search TFormCPagBusca, offscreen against the test database: one row per
// live instalment of the payable kinds, the bound filters (approval status, account, issue
// date, text with quotes), the type-ahead keys by column kind, and the chosen title reopened
// in the query the caller gives.
#include "core/tests/ValidacaoTestSupport.h"
#include "finance/receivables/tests/FinancasTestSupport.h"

#include "core/listings/SQLListagem.h"
#include "finance/cash/FormCPagBusca.h"
#include "platform/db/TField.h"
#include "platform/db/TParams.h"
#include "platform/db/TQuery.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/StatusBar.h"

#include <memory>

namespace {

class FormCPagBuscaTest : public ValidacaoTest
{
protected:
    static void SetUpTestSuite()
    {
        ValidacaoTest::SetUpTestSuite();
        financas_teste::Executa(
            {"insert into par (parcod, pardes, parfan) values (6701, 'ABRASIVOS E CIA', 'ABC'), "
             "(6702, 'FORNECEDOR ZETA', null) on conflict do nothing",
             "insert into tc (tccod, tcdes) values (671, 'BOLETO PAGAR') on conflict do nothing",
             "insert into conta (conta_id, conta_descricao, conta_tipo) values (8671, 'ALUGUEL "
             "PAGAR', 'D') on conflict do nothing"});
    }

    void SetUp() override
    {
        ValidacaoTest::SetUp();
        financas_teste::Executa({"delete from cprpg where cprpgcprcod between 9701 and 9799",
                                 "delete from cpr where cprcod between 9701 and 9799"});
        ColunaBuscaAtual = 0;
    }

    // A payable title of `parcelas` instalments "n / total" of 10,00 due today.
    static void Titulo(int codigo, const char *tipo, int parceiro, int documento, int parcelas,
                       const char *status = "A", const char *parcela = "A")
    {
        ExecutaSQL(QStringLiteral("insert into cpr (cprempparcod, cprcod, cprtipo, cprmodg, "
                                  "cprparcod, cprdevparcod, cprdocnum, cprdocserie, cprdemi, "
                                  "cprdlan, cprvt, cprsta, cpr_conta_id) values (5001, :0, :1, "
                                  "'MA', :2, :2, :3, '1', current_date - 20, now(), :4, :5, "
                                  "8671)"),
                   VarArrayOf({Variant(codigo), Variant(QString::fromLatin1(tipo)),
                               Variant(parceiro), Variant(documento), Variant(10.0 * parcelas),
                               Variant(QString::fromLatin1(status))}));
        for (int i = 1; i <= parcelas; ++i)
            ExecutaSQL(QStringLiteral("insert into cprpg (cprpgcprempparcod, cprpgcprcod, "
                                      "cprpgcod, cprpgv, cprpgtccod, cprpgsta, cprpgdvenc, "
                                      "cprpgparc, cprpgnn) values (5001, :0, :1, :2, 671, :3, "
                                      "current_date, :4, :5)"),
                       VarArrayOf({Variant(codigo), Variant(i), Variant(10.0 + i / 2.0),
                                   Variant(QString::fromLatin1(parcela)),
                                   Variant(QStringLiteral("%1 / %2").arg(i).arg(parcelas)),
                                   Variant(QStringLiteral("NN'%1").arg(i))}));
    }

    static QString Documentos(TFormCPagBusca &t)
    {
        QStringList r;
        for (t.QueryLoc->First(); !t.QueryLoc->Eof(); t.QueryLoc->Next())
            r << t.QueryLoc->FieldByName(QStringLiteral("cprdocnum")).AsString();
        t.QueryLoc->First();
        r.sort(); // the instalments of one title come in any order
        return r.join(QLatin1Char(','));
    }

    static void Digita(TFormCPagBusca &t, const QString &texto)
    {
        for (QChar c : texto) {
            QChar tecla = c;
            t.DBGridBKeyPress(t.DBGridB, tecla);
        }
    }
};

} // namespace

// The list and its filters: three instalments are three rows; a deleted title is never listed;
// "CPV" beside "CPF"/"CPO"; receivables never; the approval status, the account, the issue
// date; a typed quote or "%" is a value like any other.
TEST_F(FormCPagBuscaTest, ListaEFiltros)
{
    Titulo(9701, "CPF", 6701, 501, 3);
    Titulo(9702, "CPO", 6702, 502, 1, "P");
    Titulo(9703, "CPV", 6702, 503, 1);
    Titulo(9704, "CPF", 6702, 504, 2, "A", "X");
    Titulo(9705, "CRC", 6702, 505, 1);
    std::unique_ptr<TFormCPagBusca> t(CreateForm<TFormCPagBusca>());
    t->Show();
    EXPECT_EQ(Documentos(*t), QStringLiteral("501-1 / 3,501-2 / 3,501-3 / 3,502-1 / 1,503-1 / 1"));
    EXPECT_EQ(t->QueryLoc->FieldByName(QStringLiteral("cprcod")).AsInteger(), 9703);
    EXPECT_EQ(t->StatusBar1->Panels()[0].Text(), QStringLiteral("Busca por COD:"));

    t->rgTipo->SetItemIndex(2);
    t->Selecionar();
    EXPECT_EQ(Documentos(*t), QStringLiteral("502-1 / 1"));
    EXPECT_TRUE(t->DestaqueLigado());
    t->rgTipo->SetItemIndex(1);
    t->Selecionar();
    EXPECT_EQ(Documentos(*t), QStringLiteral("501-1 / 3,501-2 / 3,501-3 / 3,503-1 / 1"));
    t->rgTipo->SetItemIndex(0);

    struct Caso
    {
        TEdit *edit;
        QString texto;
        QString esperado;
    };
    const QList<Caso> casos{
        {t->EditNN, QStringLiteral("NN'2"), QStringLiteral("501-2 / 3")},
        {t->EditNN, QStringLiteral("%"), QString()},
        {t->EditValor, QStringLiteral("11,5"), QStringLiteral("501-3 / 3")},
        {t->EditNumDoc, QStringLiteral("50A"), QString()},
        {t->EditContaC, QStringLiteral("1"), QString()},
        {t->EditDev, QStringLiteral("6701"), QStringLiteral("501-1 / 3,501-2 / 3,501-3 / 3")},
    };
    for (const Caso &c : casos) {
        c.edit->SetText(c.texto);
        t->Selecionar();
        EXPECT_EQ(Documentos(*t), c.esperado) << c.texto.toStdString();
        c.edit->Clear();
    }
    // Issued twenty days ago: outside the week by issue date, inside by launch date.
    t->cbTDT->SetItemIndex(2);
    t->Selecionar();
    EXPECT_EQ(t->QueryLoc->RecordCount(), 0);
    t->DTPVenc1->SetDate(t->DTPVenc1->Date().addDays(-20));
    t->Selecionar();
    EXPECT_EQ(t->QueryLoc->RecordCount(), 5);
    t->resize(1000, 600);
    EXPECT_FALSE(SalvaImagem(*t, QStringLiteral("FormCPagBusca.png")).isEmpty());
}

// Typing: digits only in "Cod", "," made "." in "Valor", upper case and blanks as "%" in
// "Razão" (the pattern the statement's one parameter); choosing reopens the caller's query.
TEST_F(FormCPagBuscaTest, DigitacaoEEscolha)
{
    Titulo(9701, "CPF", 6701, 501, 1);
    Titulo(9702, "CPO", 6702, 502, 1);
    TQuery titulo(&dbvux());
    titulo.SQL().SetText(
        QStringLiteral("select * from cpr where cprcod = :0 and cprempparcod = :1"));
    std::unique_ptr<TFormCPagBusca> t(CreateForm<TFormCPagBusca>());
    t->QueryCPR = &titulo;
    t->Show();

    Digita(*t, QStringLiteral("9a7"));
    EXPECT_EQ(t->TextoBusca(), QStringLiteral("97"));
    Digita(*t, QStringLiteral("\b\b"));
    t->DBGridB->SetSelectedIndex(6);
    Digita(*t, QStringLiteral("10,5"));
    EXPECT_EQ(t->QueryLoc->Params()[0].AsString(), QStringLiteral("10.5%"));
    EXPECT_EQ(Documentos(*t), QStringLiteral("501-1 / 1,502-1 / 1"));

    t->DBGridB->SetSelectedIndex(8);
    t->DBGridBColEnter(t->DBGridB);
    Digita(*t, QStringLiteral(" ab c"));
    EXPECT_EQ(t->StatusBar1->Panels()[0].Text(), QStringLiteral("Busca por RAZÃO:"));
    EXPECT_EQ(t->QueryLoc->Params()[0].AsString(), QStringLiteral("%AB%C%"));
    EXPECT_EQ(Documentos(*t), QStringLiteral("501-1 / 1"));

    t->DBGridBDblClick(t->DBGridB);
    EXPECT_EQ(t->ModalResult(), mrOk);
    ASSERT_TRUE(titulo.Active());
    EXPECT_EQ(titulo.FieldByName(QStringLiteral("cprcod")).AsInteger(), 9701);

    // An empty list chooses nothing.
    titulo.Close();
    Digita(*t, QStringLiteral("zz"));
    EXPECT_EQ(t->QueryLoc->RecordCount(), 0);
    t->DBGridBDblClick(t->DBGridB);
    EXPECT_FALSE(titulo.Active());
}
