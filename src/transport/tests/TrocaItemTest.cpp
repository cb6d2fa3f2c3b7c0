// The item exchange of a mapped loading: the save against PostgreSQL.
#include "transport/tests/MontagemCarregamentoTestSupport.h"

#include "core/data/Sessao.h"
#include "core/listings/FormL.h"
#include "core/listings/FormL2.h"
#include "core/tests/FormsTestSupport.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TMemTable.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Edit.h"
#include "platform/ui/ScriptedDialogs.h"
#include "platform/ui/ToolBar.h"
#include "testsupport/TestDatabase.h"
#include "transport/loadings/FormTrocaItem.h"
#include "transport/loadings/ServicoTrocaItem.h"

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>

#include <gtest/gtest.h>

namespace {

using TTroca = TServicoTrocaItem;

// A mapped loading of orders 881 and 882 (each a line of product 700); product 710 sold in boxes
// of 12 with 120 units free; order 882 already has a line of those boxes.
class TrocaItemTest : public MontagemCarregamentoTest
{
protected:
    void SetUp() override
    {
        MontagemCarregamentoTest::SetUp();
        ExecutaSQL(QStringLiteral("delete from pvs"));
        Sessao.CodigoUsuario = Motorista;
        caixa_ = Produto(710, {12}).front();
        ExecutaSQL(QStringLiteral("update uve_base set uvedispven = 'S', uveun = 'CX' where "
                                  "uvecod = :0"),
                   caixa_);
        // With the four other quantities at 0, all 120 units count as free, which is 120 / 12 = 10
        // boxes.
        ExecutaSQL(QStringLiteral("insert into est (estempparcod, estprocod, estqtde, estqtderes, "
                                  "estqtdebloq, estqtdepend, estqtdediverg) values (1, 710, 120, "
                                  "0, 0, 0, 0), (1, 700, 100, 0, 0, 0, 0)"));
        car_ = Carregamento();
        ExecutaSQL(QStringLiteral("update car set carsta = 'MP' where carcod = :0"), car_);
        for (int pv : {881, 882}) {
            PedidoCarregavel(pv, QStringLiteral("MP"));
            ExecutaSQL(QStringLiteral("update pv set pvcarcod = :0 where pvcod = :1"),
                       VarArrayOf({car_, pv}));
        }
        // The statement has no filter, so it must run before the insert below: the box line of
        // order 882 then keeps its own 30 while the lines of product 700 get 15.5. The loaded
        // totals the tests expect are built on these two prices.
        ExecutaSQL(QStringLiteral("update pvi set pvivvate = 15.5"));
        ExecutaSQL(QStringLiteral("insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, "
                                  "pviuvecod, pviuvemult, pviqtde, pviqtdeate, pviqtdeatecar, "
                                  "pvivvate) values (1, 882, 2, 710, :0, 12, 1, 1, 1, 30)"),
                   caixa_);
    }

    TSubstitutoTroca Substituto(int pedido, double quantidade) const
    {
        // Product 710 in boxes comes in for product 700, and the quantity counts boxes, not units.
        // As a double it lets a test ask for a fraction such as 1.5.
        return {pedido, 710, caixa_, 700, produto_, quantidade};
    }

    // The order's lines of product 710: quantities, pviqtdest and the replaced product.
    static QString Linhas(int pedido)
    {
        // concat_ws leaves null arguments out, which would shift the columns, so the two that may
        // be null are turned into '-'. Without matching lines string_agg gives null and the text
        // is empty.
        return Texto(QStringLiteral("select string_agg(concat_ws(':', pviseq, pviqtde, "
                                    "pviqtdeate, pviqtdeatecar, coalesce(pviqtdest::text, '-'), "
                                    "pviuvemult, coalesce(pviprocodst::text, '-'), "
                                    "cast(pvivvate as numeric(15, 2))), ' ' order by pviseq) "
                                    "from pvi where pvipvcod = :0 and pviprocod = 710"),
                     pedido);
    }

    static int Contagem(const QString &sql) { return RetornaValorSQL(sql).AsInteger(); }

    static QString Recusa(const std::function<void()> &f)
    {
        // An empty text means that f went through without an exception, so comparing the result
        // with a refusal's text also fails when nothing was refused.
        try {
            f();
        } catch (const Exception &e) {
            return e.Message();
        }
        return QString();
    }

    int caixa_ = 0;
    int car_ = 0;
};

// 120 units free in boxes of 12 show 10; a new line copies the replaced line's prices and keeps
// its quantity in pviqtdest; an existing line grows by key; one "TROCADO" row per order, once;
// the reservation follows and the loaded values are summed again.
TEST_F(TrocaItemTest, GravaSubstitutos)
{
    EXPECT_EQ(TTroca::EstoqueDisponivel(1, 710, caixa_), 10);
    // An open status row from an hour ago lets the test see the save close it: pvsdhf is filled on
    // this row while the new 'TROCADO' row stays open.
    ExecutaSQL(QStringLiteral("insert into pvs (pvspvempparcod, pvspvcod, pvspvsta, pvsdhi) "
                              "values (1, 881, 'MP', now() - interval '1 hour')"));
    TTroca::Gravar(car_, 1, {Substituto(881, 4), Substituto(882, 3)});
    EXPECT_EQ(Linhas(881), QStringLiteral("2:4:4:4:4:12:700:15.50")) << Linhas(881).toStdString();
    // The existing line had 1 box and gets 3: the quantities go to 4, pviqtdest records just the 3
    // that came by exchange, and the line keeps its price of 30 and no replaced product.
    EXPECT_EQ(Linhas(882), QStringLiteral("2:4:4:4:3:12:-:30.00")) << Linhas(882).toStdString();
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(concat_ws(':', pvspvcod, pvspvsta, pvsobs, "
                                   "(pvsdhf is null)::text), ' ' order by pvspvcod, pvscod) from "
                                   "pvs")),
              QStringLiteral("881:MP:false 881:MP:TROCADO:true 882:MP:TROCADO:true"));
    // Order 882 takes 4 and not 3: the box its line already had was not in the reserved quantity,
    // set up as 0, and enters the reservation with this save.
    EXPECT_EQ(TTroca::EstoqueDisponivel(1, 710, caixa_), 10 - 4 - 4);
    // Each order also has 2 loaded units of product 700 at 15.5, which is 31: 31 + 4 × 15.5 = 93
    // for order 881 and 31 + 4 × 30 = 151 for order 882.
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(pvvtatecar::text, ' ' order by pvcod) from "
                                   "pv")),
              QStringLiteral("93.00 151.00"));

    // A second save for the same product finds the line the first one created, so sequence 2 goes
    // to 4 + 1 = 5 and no third line appears; the 'TROCADO' rows stay at one per order.
    TTroca::Gravar(car_, 1, {Substituto(881, 1)});
    EXPECT_EQ(Linhas(881), QStringLiteral("2:5:5:5:5:12:700:15.50")) << Linhas(881).toStdString();
    EXPECT_EQ(Contagem(QStringLiteral("select count(*) from pvs where pvsobs = 'TROCADO'")), 2);

    // No substitute: only the loaded values are summed again.
    ExecutaSQL(QStringLiteral("update pv set pvvtatecar = 0"));
    // The totals were set to 0 just before, so the values below prove that an empty list still has
    // them worked out: 31 + 5 × 15.5 = 108.5.
    TTroca::Gravar(car_, 1, {});
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(pvvtatecar::text, ' ' order by pvcod) from "
                                   "pv")),
              QStringLiteral("108.50 151.00"));
}

// Fractions of a package, more than is free, and a loading invoiced meanwhile are refused with
// nothing written; of two stations that both saw the last 10 boxes free, the second is refused.
TEST_F(TrocaItemTest, RecusasNaoGravamNada)
{
    const auto linhas = [] { return Contagem(QStringLiteral("select count(*) from pvi")); };
    const int antes = linhas();
    EXPECT_EQ(Recusa([&] { TTroca::Gravar(car_, 1, {Substituto(881, 1.5)}); }),
              TTroca::TextoQuantidadeInteira);
    // Each quantity fits the 10 free boxes alone, but 6 + 5 = 11 does not, so the stock is weighed
    // against the sum of the save's substitutes and neither order gets a line.
    EXPECT_EQ(Recusa([&] {
                  TTroca::Gravar(car_, 1, {Substituto(881, 6), Substituto(882, 5)});
              }),
              TTroca::TextoEstoqueInsuficiente + QStringLiteral("PRODUTO 710"));
    EXPECT_EQ(linhas(), antes);
    EXPECT_EQ(Contagem(QStringLiteral("select count(*) from pvs")), 0);

    // Both figures are read before either save and the second is stale by the time it is used; the
    // save has to read the stock again instead of relying on what its caller saw.
    const int vistoPelaPrimeira = TTroca::EstoqueDisponivel(1, 710, caixa_);
    const int vistoPelaSegunda = TTroca::EstoqueDisponivel(1, 710, caixa_);
    ASSERT_EQ(vistoPelaPrimeira, 10);
    // The first station saves on its own connection.
    TDatabase outra;
    outra.SetConnectionString(TestDatabase::ConnectionString());
    outra.Open();
    // A new connection starts without the session settings of another one, so the company is set
    // here; false makes the value last for the session and not just for the current transaction.
    outra.Execute(QStringLiteral("select set_config('orvalek.empresa', '1', false)"));
    TTroca::Gravar(car_, 1, {Substituto(881, vistoPelaPrimeira)}, &outra);
    EXPECT_EQ(Recusa([&] { TTroca::Gravar(car_, 1, {Substituto(882, vistoPelaSegunda)}); }),
              TTroca::TextoEstoqueInsuficiente + QStringLiteral("PRODUTO 710"));
    EXPECT_EQ(Linhas(882), QStringLiteral("2:1:1:1:-:12:-:30.00")) << Linhas(882).toStdString();

    ExecutaSQL(QStringLiteral("insert into cars (carscarcod, carscarempparcod, carscarsta, "
                              "carsdhi) values (:0, 1, 'FT', now())"),
               car_);
    // No box is left at this point either, since 881 took all 10, so the text shows that the
    // loading's status is checked ahead of the stock.
    EXPECT_EQ(Recusa([&] { TTroca::Gravar(car_, 1, {Substituto(882, 1)}); }),
              TTroca::TextoCarregamentoIndisponivel);
    EXPECT_FALSE(dbvux().InTransaction());
}

// The screen: one sale packaging fills itself, 120 units in boxes of 12 show 10, then 6 on the
// other order once 4 boxes are entered; 1,5 boxes refused; the save writes both substitutes.
TEST_F(TrocaItemTest, TelaTrocaItens)
{
    ExecutaSQL(QStringLiteral("insert into cars (carscarcod, carscarempparcod, carscarsta, "
                              "carsdhi) values (:0, 1, 'MP', now())"),
               car_);
    TScriptedDialogs dialogs;
    TFormTrocaItem tela;
    // The answer is registered before the click because the listing opens inside it. mrNone leaves
    // the outcome to the Return key sent to the grid, which picks the located loading.
    dialogs.AnswerForm("TFormL2", [this](TForm &form) -> TModalResult {
        auto &d = dynamic_cast<TFormL2 &>(form);
        EXPECT_TRUE(d.Consulta()->Locate(QStringLiteral("carcod"), car_));
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(d.DBGridB, &enter);
        return mrNone;
    });
    tela.tbBuscar->Click();
    ASSERT_EQ(tela.QueryItens->RecordCount(), 2);
    EXPECT_EQ(tela.QueryItens->FieldByName(QStringLiteral("procod")).AsInteger(), 700);
    ASSERT_EQ(tela.QueryIPV->RecordCount(), 2);
    tela.tbAlterar->Click();
    ASSERT_TRUE(tela.Editando());

    tela.EditProCod->SetText(QStringLiteral("710"));
    tela.EditProCodExit(nullptr);
    EXPECT_EQ(tela.EditSsegcod->Text(), QString::number(caixa_));
    EXPECT_EQ(tela.EditEstoque->Text(), QStringLiteral("10"));
    tela.EditQtde->SetText(QStringLiteral("1,5"));
    RespondeMensagem(dialogs, TTroca::TextoQuantidadeInteira, mrOk);
    EXPECT_FALSE(tela.RegistrarSubstituto());
    tela.EditQtde->SetText(QStringLiteral("4"));
    EXPECT_TRUE(tela.RegistrarSubstituto());
    EXPECT_EQ(tela.QueryPVISt->RecordCount(), 1);

    tela.QueryIPV->Next();
    // The substitute list follows the order under the cursor: the one entered for order 881 is not
    // shown here, though the screen still holds it.
    EXPECT_EQ(tela.QueryPVISt->RecordCount(), 0);
    tela.EditProCod->SetText(QStringLiteral("710"));
    tela.EditProCodExit(nullptr);
    EXPECT_EQ(tela.EditEstoque->Text(), QStringLiteral("6"));
    tela.EditQtde->SetText(QStringLiteral("3"));
    EXPECT_TRUE(tela.RegistrarSubstituto());
    tela.resize(910, 660);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    SalvaImagem(tela, QStringLiteral("FormTrocaItem.png"));

    // The same substitute again: "Alterar" brings its quantity back, the stock without it.
    RespondeMensagem(dialogs, QStringLiteral("Registro já existente. O que deseja fazer?"), mrYes);
    tela.EditProCod->SetText(QStringLiteral("0710"));
    tela.EditProCodExit(nullptr);
    EXPECT_EQ(tela.EditQtde->Text(), QStringLiteral("3"));
    // The 3 boxes being altered are left out of the sum, so 6 shows again and not 6 - 3 = 3.
    EXPECT_EQ(tela.EditEstoque->Text(), QStringLiteral("6"));
    EXPECT_TRUE(tela.RegistrarSubstituto());
    ASSERT_EQ(tela.Substitutos().size(), 2);

    // A loading invoiced meanwhile: the refusal is shown and the rows stay for another try.
    ExecutaSQL(QStringLiteral("insert into cars (carscarcod, carscarempparcod, carscarsta, "
                              "carsdhi) values (:0, 1, 'FT', now())"),
               car_);
    RespondeMensagem(dialogs, TTroca::TextoCarregamentoIndisponivel, mrOk);
    tela.tbGravar->Click();
    EXPECT_TRUE(tela.Editando());
    EXPECT_EQ(tela.Substitutos().size(), 2);
    EXPECT_EQ(Linhas(881), QString());
    ExecutaSQL(QStringLiteral("delete from cars where carscarsta = 'FT'"));

    tela.tbGravar->Click();
    EXPECT_FALSE(tela.Editando());
    EXPECT_TRUE(tela.Substitutos().isEmpty());
    EXPECT_EQ(Linhas(881), QStringLiteral("2:4:4:4:4:12:700:15.50")) << Linhas(881).toStdString();
    EXPECT_EQ(Linhas(882), QStringLiteral("2:4:4:4:3:12:-:30.00")) << Linhas(882).toStdString();
}

// A product with two sale packagings opens their listing; the one chosen fills the entry.
TEST_F(TrocaItemTest, DuasEmbalagensAbremAListagem)
{
    const std::vector<int> embalagens = Produto(720, {6, 12});
    ExecutaSQL(QStringLiteral("update uve_base set uvedispven = 'S' where uveprocod = 720"));
    ExecutaSQL(QStringLiteral("insert into est (estempparcod, estprocod, estqtde, estqtderes, "
                              "estqtdebloq, estqtdepend, estqtdediverg) values (1, 720, 60, 0, 0, "
                              "0, 0)"));
    TScriptedDialogs dialogs;
    TFormTrocaItem tela;
    QStringList oferecidas;
    const int escolhida = embalagens[1];
    dialogs.AnswerForm("TFormL", [escolhida, &oferecidas](TForm &form) -> TModalResult {
        auto &lista = dynamic_cast<TFormL &>(form);
        TQuery &q = *lista.QueryLoc;
        for (q.First(); !q.Eof(); q.Next())
            oferecidas << q.Fields(0).AsString();
        // The first column holds the packaging code, so the row is located by that field whatever
        // its name, and the double click picks it.
        EXPECT_TRUE(q.Locate(q.Fields(0).FieldName(), escolhida));
        lista.DBGridBDblClick(lista.DBGridB);
        return mrNone;
    });
    tela.EditProCod->SetText(QStringLiteral("720"));
    tela.EditProCodExit(nullptr);
    EXPECT_EQ(oferecidas.size(), 2);
    EXPECT_EQ(tela.EditSsegcod->Text(), QString::number(escolhida));
    EXPECT_EQ(tela.EditProDes->Text(), QStringLiteral("PRODUTO 720 EMB"));
    // 60 units in boxes of 12 are 5; the packaging of 6 would show 10, so the stock follows the
    // one chosen.
    EXPECT_EQ(tela.EditEstoque->Text(), QStringLiteral("5"));
}

} // namespace
