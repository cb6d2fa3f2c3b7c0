// The item exchange of basket production orders against PostgreSQL: basket 1600 planned twice
// with rice 1610 (10 × 3,00) and beans 1611 (1 × 4,50); oil 1612 (4,00) and pasta 1613 (5,00)
// as replacements, all four of the application "RE" with four-digit codes. The screen and its
// dialog are driven as a user drives them; the reservation is checked against the recount.
#include "sales_queries/basket/FormCestaTroca.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TMemTable.h"
#include "platform/db/TQuery.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Keys.h"
#include "platform/ui/ToolBar.h"
#include "sales_queries/basket/FormCestaTrocaBusca.h"
#include "sales_queries/basket/FormCestaTrocaItem.h"
#include "sales_queries/tests/ConsultasTestSupport.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QKeyEvent>

#include <functional>
#include <memory>
#include <tuple>

namespace {

// The SQL texts below repeat these codes as literals (1600, 1610 to 1613), so changing a constant
// alone would separate the tests from the rows they read.
constexpr int CestaTroca = 1600;
constexpr int ArrozTroca = 1610;
constexpr int FeijaoTroca = 1611;
constexpr int OleoTroca = 1612;
constexpr int MassaTroca = 1613;

// Loads the products once: finding product 1600 is taken to mean that the whole set is there, and
// the stock update at the end is then skipped too. A database holding 1600 without the other four
// would therefore stay incomplete.
void MontaProdutosTroca()
{
    if (ExisteRegistroSQL(QStringLiteral("select 1 from pro where procod = 1600")))
        return;
    TFixtureVendas fixture(dbvux());
    // Each product gets one unit whose code is the product code times ten plus one, so rice 1610
    // has unit 16101, and a text code made of T and the number, here T1610.
    for (const auto &[codigo, nome, preco] :
         std::initializer_list<std::tuple<int, const char *, double>>{
             {CestaTroca, "CESTA GAMA", 0},
             {ArrozTroca, "ARROZ TIPO 1", 3},
             {FeijaoTroca, "FEIJAO CARIOCA", 4.5},
             {OleoTroca, "OLEO DE SOJA", 4},
             {MassaTroca, "MACARRAO", 5}})
        fixture.Produto({codigo,
                         QString::fromLatin1(nome),
                         QStringLiteral("T%1").arg(codigo),
                         QStringLiteral("10063021"),
                         preco,
                         0,
                         0,
                         100,
                         0,
                         {{codigo * 10 + 1, QStringLiteral("UNIDADE"), 1, 0, QString(), true}}});
    // The application is looked up by "RE" and not by 93, because the insert does nothing when it
    // conflicts with an existing row. "limit 1" keeps the subquery to a single row, and the range
    // leaves basket 1600 out of the update.
    for (const char *sql :
         {"insert into app (appcod, appdes, appsigla) values (93, 'REVENDA', 'RE') on conflict "
          "do nothing",
          "update est set estappcod = (select appcod from app where appsigla = 'RE' limit 1) "
          "where estprocod between 1610 and 1613"})
        ExecutaSQL(QString::fromLatin1(sql));
}

class FormCestaTrocaTest : public ConsultasTest
{
protected:
    static void SetUpTestSuite()
    {
        ConsultasTest::SetUpTestSuite();
        MontaProdutosTroca();
    }

    // Gives each test a new proposal and order, inserted parent first: proposal, order, basket,
    // composition. The codes come from the sequences beforehand because the later inserts refer to
    // them.
    void SetUp() override
    {
        ConsultasTest::SetUp();
        // Each test starts with no application-wide exception handler, whatever an earlier one
        // installed.
        Application().OnException = nullptr;
        // Orders left by earlier tests for this basket could add to the reservation, and the exact
        // figures expected below count a single order.
        ExecutaSQL(QStringLiteral("delete from op where opcod in (select opiopcod from opi where "
                                  "opiprocod = 1600)"));
        const int proposta =
            RetornaValorSQL(QStringLiteral("select nextval('cbprop_cbpropcod_seq')")).AsInteger();
        ExecutaSQL(QStringLiteral("insert into cbprop (cbpropcod, cbpropdes, cbpropcadusuparcod, "
                                  "cbpropcadhorario, cbpropsta, cbpropcbprocod, cbpropcliparcod, "
                                  "cbproplpcod, cbpropplpgcod, cbproptccod) values (:0, "
                                  "'PROPOSTA GAMA', 10, now(), 'A', 1600, :1, :2, :3, :4)"),
                   VarArrayOf({proposta, Cliente, TFixtureVendas::Livro,
                               TFixtureVendas::PlanoColuna1, TFixtureVendas::TipoCobranca}));
        ordem = RetornaValorSQL(QStringLiteral("select nextval('op_opcod_seq')")).AsInteger();
        // The order starts in state 'AA', in which the save is accepted; the second test moves it
        // to 'PD' to have the save refused.
        ExecutaSQL(QStringLiteral("insert into op (opcod, opempparcod, opcadusuparcod, "
                                  "opcadhorario, opsta, opcbpropcod) values (:0, 1, 10, now(), "
                                  "'AA', :1)"),
                   VarArrayOf({ordem, proposta}));
        // Two baskets are planned, so every quantity of the composition counts twice in the
        // reservation: 10 of rice per basket reserve 20.
        ExecutaSQL(QStringLiteral("insert into opi (opiopcod, opiprocod, opiqtde) values (:0, "
                                  "1600, 2)"),
                   ordem);
        // Quantities are per basket. Sale value and table value are equal in both rows, which
        // agrees with the zero discount.
        ExecutaSQL(QStringLiteral("insert into opimp (opimpopiopcod, opimpopiprocod, opimpprocod, "
                                  "opimpqtde, opimpvl, opimppercdesc, opimpvlven) values (:0, "
                                  "1600, 1610, 10, 3, 0, 3), (:0, 1600, 1611, 1, 4.5, 0, 4.5)"),
                   ordem);
        // The rows above were written directly, so the reservation is recounted here, after the
        // last insert; the first test relies on finding 20 for rice.
        ExecutaSQL(QStringLiteral("select f_tratar_reserva(1)"));
    }

    // The test owns the screen, which is destroyed when the returned pointer leaves scope.
    std::unique_ptr<TFormCestaTroca> Abre()
    {
        auto tela = std::make_unique<TFormCestaTroca>();
        tela->Show();
        return tela;
    }

    // "&Novo" with the order chosen in the search.
    void Inicia(TFormCestaTroca &t)
    {
        const int escolhida = ordem;
        // The answer is queued before the click because "&Novo" opens the search and waits for its
        // result. The cast to a reference throws if some other form turns up.
        dialogs.AnswerForm(QStringLiteral("TFormCestaTrocaBusca"),
                           [escolhida](TForm &f) -> TModalResult {
                               auto &b = dynamic_cast<TFormCestaTrocaBusca &>(f);
                               EXPECT_TRUE(b.QueryLoc->Locate(QStringLiteral("opcod"), escolhida));
                               b.Selecionado = true;
                               return mrOk;
                           });
        t.tbNovoClick(nullptr);
        // A failed ASSERT returns only from this helper; the calling test goes on to its next
        // line.
        ASSERT_TRUE(t.EmTroca());
    }

    // The item's exchange: the dialog answered by `passos`, which ends it or not.
    static void Troca(TFormCestaTroca &t, TScriptedDialogs &d, int item,
                      std::function<void(TFormCestaTrocaItem &)> passos)
    {
        // TrocaItem receives no item and works from the current row, so the cursor has to be
        // placed first. If the item is missing, the helper returns before any answer is queued.
        ASSERT_TRUE(t.QueryOPIMP->Locate(QStringLiteral("opimpprocod"), item));
        d.AnswerForm(QStringLiteral("TFormCestaTrocaItem"), [passos](TForm &f) -> TModalResult {
            auto &dialogo = dynamic_cast<TFormCestaTrocaItem &>(f);
            passos(dialogo);
            // Finalizado tells the two endings apart: mrNone after a completed exchange, mrCancel
            // when the steps leave the item as it was.
            return dialogo.Finalizado ? mrNone : mrCancel;
        });
        t.TrocaItem();
    }

    // A replacement line typed: the product left, then "Valor Ven", then "Qtde" with Enter.
    static void Linha(TFormCestaTrocaItem &d, const QString &produto, const QString &valor,
                      const QString &qtde)
    {
        // Setting the text does not leave the field, so the exit handler is called by hand; it is
        // what brings in the product's description and table value. The total is likewise
        // recalculated by hand before Enter includes the line. A line that fails a check is not
        // added.
        d.EditProCod->SetText(produto);
        d.EditProCodExit(d.EditProCod);
        d.EditVlVen->SetText(valor);
        d.EditQtde->SetText(qtde);
        d.CalculaTotalItem();
        QChar enter(u'\r');
        d.EditQtde->OnKeyPress(d.EditQtde, enter);
    }

    // sendEvent delivers the key before returning and does not take ownership, so the event can
    // live on the stack and the effect can be checked on the next line.
    static void Esc(QWidget *alvo)
    {
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(alvo, &esc);
    }

    static QString Itens(int ordem)
    {
        return Texto(QStringLiteral("select string_agg(opimpprocod || 'x' || opimpqtde || '@' || "
                                    "opimpvlven || '/' || opimpvl || '-' || "
                                    "round(opimppercdesc::numeric, 2), ' ' order by opimpprocod) "
                                    "from opimp where opimpopiopcod = :0"),
                     ordem);
    }

    // Reads the reservation as stored in the stock row, without recounting it.
    static double Reserva(int produto)
    {
        return RetornaValorSQL(QStringLiteral("select estqtderes from est where estprocod = :0 "
                                              "and estempparcod = 1"),
                               produto)
            .AsFloat();
    }

    // Counts the products whose stored reservation differs from the recount. "is distinct from"
    // also counts a null against a number, which "<>" would let pass.
    static bool ReservaEmDia()
    {
        return RetornaValorSQL(QStringLiteral("select count(*) from est e join "
                                              "f_reserva_produtos(1, array[1610, 1611, 1612, "
                                              "1613]) r on r.procod = e.estprocod where "
                                              "e.estempparcod = 1 and e.estqtderes is distinct "
                                              "from r.qtde"))
                   .AsInteger() == 0;
    }

    // Set by SetUp for each test; zero until then.
    int ordem = 0;
};

} // namespace

// Rice (10 × 3,00 = 30,00) exchanged: "Finalizar Troca" refuses no lines and 5 × 4,00 alone,
// accepts 5 × 4,00 plus 2 × 5,00 (the product's table value read through "f_preco"); the
// pasta then exchanged for oil, already in the basket, which takes the line's values (2,5),
// not a sum; beans retyped in the grid. Esc answered No keeps it all; the save writes the
// items and moves the reservation from rice to the new composition.
TEST_F(FormCestaTrocaTest, TrocaDeItensEGravacao)
{
    // 2 baskets × 10 of rice, checked before the screen opens so that later changes can be put
    // down to the save.
    EXPECT_DOUBLE_EQ(Reserva(ArrozTroca), 20);
    auto t = Abre();
    EXPECT_FALSE(t->tbGravar->Enabled());
    Inicia(*t);
    EXPECT_FALSE(t->tbNovo->Enabled());
    EXPECT_TRUE(t->tbGravar->Enabled());
    EXPECT_EQ(t->QueryOPIMP->RecordCount(), 2);
    EXPECT_EQ(t->DBEditLivroDes->Text().isEmpty(), false);
    // A row of its own is refused silently.
    EXPECT_THROW(t->QueryOPIMP->Append(), EAbort);

    Troca(*t, dialogs, ArrozTroca, [this](TFormCestaTrocaItem &d) {
        EXPECT_EQ(d.EditTrocaTotal->Text(), QStringLiteral("30,00"));
        EXPECT_EQ(d.EditTrocaVlTab->Text(), QStringLiteral("3,00"));
        // Expected messages are queued before the click that raises them. With no lines the total
        // is zero, which is refused before any comparison with the item.
        EsperaMensagem(QStringLiteral("O valor total tem que ser maior que zero."));
        d.bbFinalizarClick(nullptr);
        // 5 × 4,00 = 20,00 is 10,00 short of the rice; the emptied product field shows that the
        // line was accepted.
        Linha(d, QStringLiteral("1612"), QStringLiteral("4,00"), QStringLiteral("5"));
        EXPECT_EQ(d.EditValor->Text(), QStringLiteral("20,00"));
        EXPECT_EQ(d.EditProCod->Text(), QString());
        EsperaMensagem(
            QStringLiteral("O valor total lançado é diferente do valor total do item original."));
        d.bbFinalizarClick(nullptr);
        // Typed step by step instead of through Linha, so that the description, table value and
        // total can be checked before the line is included.
        d.EditProCod->SetText(QStringLiteral("1613"));
        d.EditProCodExit(d.EditProCod);
        EXPECT_EQ(d.EditProDes->Text(), QStringLiteral("MACARRAO"));
        EXPECT_EQ(d.EditVlTab->Text(), QStringLiteral("5,00"));
        d.EditVlVen->SetText(QStringLiteral("5"));
        d.EditQtde->SetText(QStringLiteral("2"));
        d.CalculaTotalItem();
        EXPECT_EQ(d.EditTotal->Text(), QStringLiteral("10,00"));
        d.IncluiItemTroca();
        EXPECT_EQ(d.EditValor->Text(), QStringLiteral("30,00"));
        EXPECT_EQ(d.EditNumItens->Text(), QStringLiteral("2"));
        // Saves a picture of the dialog beside the test program; the result is not checked, so a
        // failed write does not fail the test.
        d.grab().save(QDir(QCoreApplication::applicationDirPath())
                          .filePath(QStringLiteral("FormCestaTrocaItem.png")));
        // 20,00 + 10,00 now equals the 30,00 of the rice, and the exchange is accepted.
        d.bbFinalizarClick(nullptr);
        EXPECT_TRUE(d.Finalizado);
    });
    EXPECT_FALSE(t->QueryOPIMP->Locate(QStringLiteral("opimpprocod"), ArrozTroca));
    // Two rows less the rice, plus oil and pasta.
    EXPECT_EQ(t->QueryOPIMP->RecordCount(), 3);
    ASSERT_TRUE(t->QueryOPIMP->Locate(QStringLiteral("opimpprocod"), MassaTroca));
    // A row brought in by an exchange has "original" empty.
    EXPECT_EQ(t->QueryOPIMP->FieldByName(QStringLiteral("original")).AsString(), QString());

    // 2,5 × 4,00 = 10,00 matches the pasta's 2 × 5,00. The oil row held 5 from the first exchange
    // and must end at 2,5, where a sum would give 7,5.
    Troca(*t, dialogs, MassaTroca, [](TFormCestaTrocaItem &d) {
        Linha(d, QStringLiteral("1612"), QStringLiteral("4"), QStringLiteral("2,5"));
        d.bbFinalizarClick(nullptr);
    });
    ASSERT_TRUE(t->QueryOPIMP->Locate(QStringLiteral("opimpprocod"), FeijaoTroca));
    // A quantity retyped in the grid is not held to the old total: the beans go from 4,50 to 13,50
    // and the save still accepts them.
    t->QueryOPIMP->Edit();
    t->QueryOPIMP->FieldByName(QStringLiteral("opimpqtde")).SetAsFloat(3);
    t->QueryOPIMP->Post();

    Responde(QStringLiteral("Deseja realmente desistir da operação?"), mrNo);
    Esc(t.get());
    EXPECT_TRUE(t->EmTroca());
    // The pasta row is gone and the oil row was reused, so three rows become two.
    EXPECT_EQ(t->QueryOPIMP->RecordCount(), 2);
    // Nothing is written before the save.
    EXPECT_EQ(Itens(ordem), QStringLiteral("1610x10@3.0000/3.0000-0.00 1611x1@4.5000/4.5000-0.00"));

    // Two dialogs follow one another in the save: the confirmation, then the success notice.
    Responde(QStringLiteral("Tem certeza que deseja gravar as alterações nessa ordem de "
                            "produção?"),
             mrYes);
    Responde(QStringLiteral("Troca de Itens da Ordem de Produção gravada com sucesso!"));
    t->tbGravarClick(nullptr);
    EXPECT_FALSE(t->EmTroca());
    EXPECT_EQ(Itens(ordem),
              QStringLiteral("1611x3@4.5000/4.5000-0.00 1612x2.5@4.0000/4.0000-0.00"));
    // Per basket times two: beans 3 × 2 = 6 and oil 2,5 × 2 = 5. Rice falls from 20 to 0, and
    // pasta, which never reached the table, stays at 0.
    EXPECT_DOUBLE_EQ(Reserva(ArrozTroca), 0);
    EXPECT_DOUBLE_EQ(Reserva(FeijaoTroca), 6);
    EXPECT_DOUBLE_EQ(Reserva(OleoTroca), 5);
    EXPECT_DOUBLE_EQ(Reserva(MassaTroca), 0);
    EXPECT_TRUE(ReservaEmDia());
    // An answer still queued would mean that an expected dialog never appeared.
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// The dialog's entry checks in order; Esc with lines answered Yes drops them, and Esc with none
// closes it leaving the item in place. A sale value under the table value stores its discount.
// An order produced by another station meanwhile refuses the save with nothing written.
TEST_F(FormCestaTrocaTest, ChecagensEOrdemProduzida)
{
    auto t = Abre();
    Inicia(*t);
    Troca(*t, dialogs, FeijaoTroca, [this](TFormCestaTrocaItem &d) {
        // Each row breaks one field only, so the message shows which check refused it. Linha
        // retypes all the fields, so nothing from the refused row before carries over.
        for (const auto &[produto, valor, qtde, mensagem] : std::initializer_list<
                 std::tuple<const char *, const char *, const char *, const char *>>{
                 {"", "4,5", "1", "Informe o produto"},
                 {"1612", "4,5", "0", "Informe a Qtde que compoe o produto"},
                 {"1612", "", "1", "Informe o Valor que compoe o produto"}}) {
            EsperaMensagem(QString::fromUtf8(mensagem));
            Linha(d, QString::fromLatin1(produto), QString::fromLatin1(valor),
                  QString::fromLatin1(qtde));
        }
        EXPECT_TRUE(d.QueryItens->IsEmpty());
        // 4,50 is above the oil's table value of 4,00, and the entry accepts it.
        Linha(d, QStringLiteral("1612"), QStringLiteral("4,5"), QStringLiteral("1"));
        EXPECT_EQ(d.QueryItens->RecordCount(), 1);
        // The first Esc asks, drops the line and resets the total but keeps the dialog open. The
        // second finds no lines and asks nothing, so no answer is queued for it.
        Responde(QStringLiteral("Deseja realmente desistir da operação?"), mrYes);
        Esc(&d);
        EXPECT_TRUE(d.QueryItens->IsEmpty());
        EXPECT_EQ(d.EditValor->Text(), QStringLiteral("0,00"));
        EXPECT_FALSE(d.Finalizado);
        Esc(&d);
    });
    EXPECT_TRUE(t->QueryOPIMP->Locate(QStringLiteral("opimpprocod"), FeijaoTroca));
    EXPECT_EQ(t->QueryOPIMP->RecordCount(), 2);

    // 1,5 × 3,00 = 4,50 equals the beans' total, so the exchange passes although the price is
    // below the table.
    Troca(*t, dialogs, FeijaoTroca, [](TFormCestaTrocaItem &d) {
        Linha(d, QStringLiteral("1612"), QStringLiteral("3"), QStringLiteral("1,5"));
        d.bbFinalizarClick(nullptr);
    });
    ASSERT_TRUE(t->QueryOPIMP->Locate(QStringLiteral("opimpprocod"), OleoTroca));
    // (4,00 − 3,00) / 4,00 = 25%.
    EXPECT_DOUBLE_EQ(t->QueryOPIMP->FieldByName(QStringLiteral("opimppercdesc")).AsFloat(), 25);

    // The change comes through another connection after the screen loaded the order, so only a
    // check against the database at save time can notice it.
    TestDatabase::OutraEstacao().Execute(
        QStringLiteral("update op set opsta = 'PD' where opcod = :0"), Variant(ordem));
    // The confirmation is asked before the state of the order is found to have changed, so both
    // dialogs appear, in this order.
    Responde(QStringLiteral("Tem certeza que deseja gravar as alterações nessa ordem de "
                            "produção?"),
             mrYes);
    Responde(QStringLiteral("Ocorreu um erro na Troca de itens dessa Ordem de produção!\r\nEsta "
                            "Ordem de Produção não está mais disponível."));
    t->tbGravarClick(nullptr);
    // The refusal keeps the exchange open with its unsaved rows, rice and oil, while the table
    // still has rice and beans and the oil has no reservation.
    EXPECT_TRUE(t->EmTroca());
    EXPECT_EQ(Itens(ordem), QStringLiteral("1610x10@3.0000/3.0000-0.00 1611x1@4.5000/4.5000-0.00"));
    EXPECT_DOUBLE_EQ(Reserva(OleoTroca), 0);
    EXPECT_EQ(t->QueryOPIMP->RecordCount(), 2);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}
