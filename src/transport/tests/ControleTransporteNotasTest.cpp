// The invoice transport control: the invoice search and the change of driver.
#include "MontagemCarregamentoTestSupport.h"

#include "core/tests/FormsTestSupport.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/Edit.h"
#include "platform/ui/ScriptedDialogs.h"
#include "platform/ui/StatusBar.h"
#include "transport/loadings/ControleTransporteNotas.h"
#include "transport/loadings/FormCtrlTranspNF.h"

namespace {

// Fixture shared by the tests below. Nota writes invoices straight into nf, and Lista reads them
// back through the SQL and parameters that ConsultaControleTransporte builds, so the search is
// checked against real rows and not by its text.
class ControleTransporteNotasTest : public MontagemCarregamentoTest
{
protected:
    void SetUp() override
    {
        MontagemCarregamentoTest::SetUp();
        // Each of the two other operations differs from 7811 in one search condition: 7812 in
        // opnftopnfcod (RM) and 7813 in opnfnat (E). An invoice missing from a result can thus be
        // put down to a single cause. Rows already present are kept as they are.
        ExecutaSQL(QStringLiteral(
            "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta) values (7811, "
            "'VENDA', 'S', 'VE', 'G'), (7812, 'REMESSA', 'S', 'RM', 'G'), (7813, 'COMPRA', 'E', "
            "'VE', 'G') on conflict do nothing"));
    }

    // A negative valor is stored as a null nfvc, and without a carregamento the invoice belongs to
    // no loading. Company 1 and the entry time of 10 March 2026, 15:00, are fixed; the date checks
    // in BuscaDasNotas depend on that day.
    static void Nota(int numero, const QString &serie, double valor, int operacao = 7811,
                     const QString &sta = QStringLiteral("FT"),
                     const Variant &carregamento = Variant::Null())
    {
        ExecutaSQL(QStringLiteral("insert into nf (nfempparcod, nfparcod, nfnum, nfserie, nfsta, "
                                  "nfopnfcod, nfvc, nfpvcarcod, nfdlan) values (1, :0, :1, :2, "
                                  ":3, :4, :5, :6, '2026-03-10 15:00')"),
                   VarArrayOf({ClienteCar, numero, serie, sta, operacao,
                               valor < 0 ? Variant::Null() : Variant(valor), carregamento}));
    }

    // Joins the invoice numbers in the order the query returns them, so callers can check the
    // sorting as well as the content. No rows give an empty string.
    static QString Lista(const TFiltroControleTransporte &filtro)
    {
        const TConsultaControleTransporte c = ConsultaControleTransporte(filtro);
        auto q = AbreConsultaSQL(c.Sql, c.Parametros);
        QStringList linhas;
        for (; !q->Eof(); q->Next())
            linhas << q->FieldByName(QStringLiteral("nfnum")).AsString();
        return linhas.join(QLatin1Char(','));
    }
};

} // namespace

// Only sale invoices not deleted are found; the value conditions ("Entre :" with one or no
// value, a non-number read as 0, an invoice without value counted as 0), the dates, the
// series typed with a quote found literally and the descending order by loading.
TEST_F(ControleTransporteNotasTest, BuscaDasNotas)
{
    // The creation order matters: the descending check further down expects the invoice of car2
    // ahead of that of car1.
    const int car1 = Carregamento();
    const int car2 = Carregamento();
    Nota(21, QStringLiteral("1"), 100, 7811, QStringLiteral("FT"), car1);
    Nota(22, QStringLiteral("1"), 500, 7811, QStringLiteral("FT"), car2);
    Nota(23, QStringLiteral("A'B"), 700);
    Nota(24, QStringLiteral("1"), -1); // no value
    // This invoice and the next two each break one condition: status, operation type and nature.
    // Their value of 100 would let them into the "at least 0" cases if that condition were not
    // applied.
    Nota(25, QStringLiteral("1"), 100, 7811, QStringLiteral("EX"));
    Nota(26, QStringLiteral("1"), 100, 7812);
    Nota(27, QStringLiteral("1"), 100, 7813);
    using F = TFiltroControleTransporte;
    // Any date is accepted and the other filters stay at their defaults, so only the value
    // condition separates the cases.
    const auto filtro = [](F::TValor flag, const char *v1, const char *v2) {
        F f;
        f.QualquerData = true;
        f.Ordem = F::PorParceiro;
        f.FlagValor = flag;
        f.Valor1 = QString::fromUtf8(v1);
        f.Valor2 = QString::fromUtf8(v2);
        return f;
    };
    // "Entre" with only 500 runs from 0 to 500 inclusive: it keeps 100, 500 and the null value,
    // and drops 700. With both ends blank there is no upper limit. "Inferior" is strict, so "abc",
    // read as 0, leaves out even the invoice counted as 0. "1.000,50" must be read as 1000.50,
    // since 1.0005 would find only invoice 24, and the second value "9" has no effect there.
    const struct
    {
        F filtro;
        const char *esperado;
    } casos[] = {
        {filtro(F::MaiorOuIgual, "", ""), "21,22,23,24"},
        {filtro(F::Entre, "", "500"), "21,22,24"},
        {filtro(F::Entre, "", ""), "21,22,23,24"},
        {filtro(F::MaiorOuIgual, "abc", ""), "21,22,23,24"},
        {filtro(F::Inferior, "abc", ""), ""},
        {filtro(F::MaiorOuIgual, "500,00", ""), "22,23"},
        {filtro(F::Inferior, "1.000,50", "9"), "21,22,23,24"},
    };
    for (const auto &c : casos) {
        // The invoices share one partner, so ordering by partner does not settle their sequence;
        // sorting makes the comparison independent of it.
        QStringList ordenadas = Lista(c.filtro).split(QLatin1Char(','), Qt::SkipEmptyParts);
        ordenadas.sort();
        EXPECT_EQ(ordenadas.join(QLatin1Char(',')), QString::fromLatin1(c.esperado))
            << c.filtro.FlagValor << " " << c.filtro.Valor1.toStdString() << "/"
            << c.filtro.Valor2.toStdString();
    }
    F f = filtro(F::MaiorOuIgual, "", "");
    f.Serie = QStringLiteral("A'B");
    EXPECT_EQ(Lista(f), QStringLiteral("23"));
    // Pasted into the SQL text, this series would make the condition true for every row. As no
    // invoice has it as its literal series, the result must be empty.
    f.Serie = QStringLiteral("1' or '1'='1");
    EXPECT_EQ(Lista(f), QString());
    f.Serie.clear();
    f.Ordem = F::PorCarregamento;
    f.Crescente = false;
    f.Carregamento = QString();
    f.Numero = QStringLiteral("22");
    EXPECT_EQ(Lista(f), QStringLiteral("22"));
    f.Numero.clear();
    // From 100 upwards, invoices 21, 22 and 23 remain. Invoice 23 has no loading, so only the last
    // two entries are compared and its own place is left open.
    f.Valor1 = QStringLiteral("100");
    const QStringList desc = Lista(f).split(QLatin1Char(','));
    EXPECT_EQ(desc.mid(desc.size() - 2), (QStringList{QStringLiteral("22"), QStringLiteral("21")}))
        << Lista(f).toStdString();
    f.QualquerData = false;
    // Both ends are the same day while the invoice was entered at 15:00, so the final day has to
    // count in full and not stop at midnight.
    f.Dti = QDate(2026, 3, 10);
    f.Dtf = QDate(2026, 3, 10);
    f.Carregamento = QString::number(car1);
    EXPECT_EQ(Lista(f), QStringLiteral("21"));
    f.Dti = f.Dtf = QDate(2026, 3, 11);
    EXPECT_EQ(Lista(f), QString());
}

// Two of five invoices get the new driver, the others keep theirs; a driver the database
// refuses leaves every invoice as it was.
TEST_F(ControleTransporteNotasTest, AlteraMotoristaDasMarcadas)
{
    for (int n : {31, 32, 33, 34, 35})
        Nota(n, QStringLiteral("1"), 10);
    // Builds the key from the same company, series and partner that Nota stored, so it points to
    // exactly one inserted row.
    const auto nota = [](int numero) {
        return TNotaControleTransporte{numero, 1, QStringLiteral("1"), ClienteCar};
    };
    AlterarMotoristaNotas({nota(32), nota(34)}, Motorista);
    // Puts every invoice and its driver into one text, with 0 for no driver, so a single
    // comparison covers both the changed rows and the untouched ones.
    const QString motoristas = QStringLiteral(
        "select string_agg(nfnum || '=' || coalesce(nfmotcod, 0), ',' order by nfnum) from nf");
    const QString m = QString::number(Motorista);
    EXPECT_EQ(RetornaValorSQL(motoristas).AsString(),
              QStringLiteral("31=0,32=%1,33=0,34=%1,35=0").arg(m));
    EXPECT_ANY_THROW(AlterarMotoristaNotas({nota(31), nota(35)}, 999999));
    EXPECT_EQ(RetornaValorSQL(motoristas).AsString(),
              QStringLiteral("31=0,32=%1,33=0,34=%1,35=0").arg(m));
    // The failed call must also have ended its transaction; otherwise later statements on this
    // connection would run inside it.
    EXPECT_FALSE(dbvux().InTransaction());
}

// The screen: the three refusals, title marking with its count, two of five marked by double
// click get the new driver and the list closes; "No" changes nothing.
TEST_F(ControleTransporteNotasTest, TelaAplicaMotorista)
{
    for (int n : {51, 52, 53, 54, 55})
        Nota(n, QStringLiteral("1"), 10);
    // Declared before the form so that it outlives it. Each answer must be queued before the click
    // that opens its dialog.
    TScriptedDialogs dialogs;
    TFormCtrlTranspNF tela;
    RespondeMensagem(dialogs, QStringLiteral("Não há notas para serem alteradas"), mrOk);
    tela.BitBtn2Click(nullptr);
    tela.CheckQualquerData->SetChecked(true);
    tela.bbSelQuiClick(nullptr);
    EXPECT_EQ(tela.StatusBar1->Panels()[0].Text(), QStringLiteral("Qtde de Notas: 5"));
    tela.resize(1358, 696);
    // No event loop runs here, so the pending layout is carried out by hand before the image is
    // saved.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    SalvaImagem(tela, QStringLiteral("FormCtrlTranspNF.png"));
    // At this point neither a driver nor a mark is set, and the message about the driver is the
    // one that comes.
    RespondeMensagem(dialogs, QStringLiteral("Selecione o novo motorista para as notas"), mrOk);
    tela.BitBtn2Click(nullptr);
    TColumn *marca = tela.DBGrid2->Columns().Items(0);
    tela.DBGrid2TitleClick(marca);
    EXPECT_EQ(tela.StatusBar1->Panels()[2].Text(), QStringLiteral("5"));
    tela.DBGrid2TitleClick(marca);
    EXPECT_EQ(tela.StatusBar1->Panels()[2].Text(), QStringLiteral("0"));
    // Marking works on the current record, so the cursor is first put at a known place, whatever
    // row the title clicks left it on.
    tela.QNF->First();
    tela.QNF->Next();
    tela.DBGrid2DblClick(nullptr);
    tela.QNF->Next();
    tela.QNF->Next();
    tela.DBGrid2DblClick(nullptr);
    EXPECT_EQ(tela.StatusBar1->Panels()[2].Text(), QStringLiteral("2"));
    tela.EditAltMot->SetText(QString::number(Motorista));
    // Over no rows string_agg gives null, which is read as an empty string; that is how the "No"
    // answer is shown to have changed nothing.
    const QString motoristas = QStringLiteral(
        "select string_agg(nfnum::text, ',' order by nfnum) from nf where nfmotcod is not null");
    RespondeMensagemContendo(dialogs, QStringLiteral("Tem certeza"), mrNo);
    tela.BitBtn2Click(nullptr);
    EXPECT_EQ(RetornaValorSQL(motoristas).AsString(), QString());
    // Two answers are queued in the order the dialogs appear: the confirmation, then the success
    // message.
    RespondeMensagemContendo(dialogs, QStringLiteral("Tem certeza"), mrYes);
    RespondeMensagem(dialogs, QStringLiteral("Notas alteradas com sucesso"), mrOk);
    tela.BitBtn2Click(nullptr);
    EXPECT_FALSE(tela.QNF->Active());
    EXPECT_EQ(RetornaValorSQL(motoristas).AsString().split(QLatin1Char(',')).size(), 2);
    // An answer left over would mean that an expected dialog never opened.
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// The loading filter's listing: a loading of an invoice with an open instalment, named by its
// carrier; one whose invoice's instalments are all settled is not listed; newest first.
TEST_F(ControleTransporteNotasTest, ListaDeCarregamentosComParcelaAberta)
{
    // The settled loading is created last, so if it were wrongly listed it would come first under
    // the newest-first order.
    const int antigo = Carregamento(), novo = Carregamento(), quitado = Carregamento();
    // The loadings must be listed even without these two codes; an inner join on either would drop
    // them.
    ExecutaSQL(QStringLiteral("update car set carparcod = null, cartranspparcod = null"));
    Nota(61, QStringLiteral("1"), 10, 7811, QStringLiteral("FT"), antigo);
    Nota(62, QStringLiteral("1"), 10, 7811, QStringLiteral("FT"), novo);
    Nota(63, QStringLiteral("1"), 10, 7811, QStringLiteral("FT"), quitado);
    int cpr = 7900;
    // Each invoice gets one bill with a single instalment, numbered 7901 to 7903. The bill matches
    // its invoice by company, partner, number and series, so the series '1' here has to equal the
    // one given to Nota.
    for (auto [numero, situacao] : {std::pair{61, "A"}, std::pair{62, "A"}, std::pair{63, "P"}}) {
        ++cpr;
        ExecutaSQL(QStringLiteral("insert into cpr (cprempparcod, cprcod, cprparcod, cprdocnum, "
                                  "cprdocserie) values (1, :0, :1, :2, '1')"),
                   VarArrayOf({cpr, ClienteCar, numero}));
        ExecutaSQL(QStringLiteral("insert into cprpg (cprpgcprempparcod, cprpgcprcod, cprpgcod, "
                                  "cprpgsta) values (1, :0, 1, :1)"),
                   VarArrayOf({cpr, QString::fromLatin1(situacao)}));
    }
    // As a LIKE pattern "%" matches any text, which leaves the instalment status to decide what is
    // listed.
    auto q = AbreConsultaSQL(SqlListaCarregamentosControleTransporte(), QStringLiteral("%"));
    QStringList codigos;
    for (; !q->Eof(); q->Next())
        codigos << q->FieldByName(QStringLiteral("Carregamento")).AsString();
    EXPECT_EQ(codigos, (QStringList{QString::number(novo), QString::number(antigo)}));
}
