// The loading administration's selection and "Aplicar" against PostgreSQL.
#include "transport/tests/MontagemCarregamentoTestSupport.h"

#include "core/data/ConsultaSQL.h"
#include "core/grids/GridCustomizado.h"
#include "core/tests/FormsTestSupport.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScriptedDialogs.h"
#include "platform/ui/SpeedButton.h"
#include "transport/loadings/AdmCarregamento.h"
#include "transport/loadings/FormAdmCarreg.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

// Builds invoices tied to orders and loadings, and condenses results into one comparable value: a
// list of invoice numbers, a string of transport codes or the text of a refusal.
class AdmCarregamentoTest : public NotasCarregamentoTestBase
{
protected:
    // Invoice `numero` of order `pedido` (an "FT" order), on `carregamento` when given.
    int NotaDoPedido(int numero, int pedido, const Variant &carregamento = Variant::Null())
    {
        PedidoCarregavel(pedido, QStringLiteral("FT"));
        // The loading is recorded on the order as well as on the invoice, because the tests check
        // both sides. A null loading leaves the order unlinked.
        ExecutaSQL(QStringLiteral("update pv set pvcarcod = :0 where pvcod = :1"),
                   VarArrayOf({carregamento, pedido}));
        Nota(numero, pedido, ClienteCar, Venda, 100, carregamento);
        // Links the invoice to its order and returns its internal code in one statement; the tests
        // need the code to apply changes and the number to read results.
        return RetornaValorSQL(QStringLiteral("update nf set nfpvcod = :0 where nfnum = :1 "
                                              "returning nfcod"),
                               VarArrayOf({pedido, numero}))
            .AsInteger();
    }

    static QList<int> Selecionadas(const TFiltroAdmCarregamento &f)
    {
        // Runs the built SQL with its own parameters and keeps the order of the rows, so one
        // comparison covers both the filter and the sorting.
        const TConsultaAdmCarregamento c = ConsultaAdmCarregamento(f);
        QList<int> numeros;
        for (auto q = AbreConsultaSQL(c.Sql, c.Parametros); !q->Eof(); q->Next())
            numeros << q->FieldByName(QStringLiteral("nfnum")).AsInteger();
        return numeros;
    }

    // Loading, carrier, vehicle and driver of the invoice; the order's loading.
    static QString Transporte(int numero)
    {
        // Each code falls back to 0 because concat_ws skips nulls, which would shift the remaining
        // positions. An invoice with just carrier 7 reads "0:7:0:0:0". The left join keeps
        // invoices without an order.
        return Texto(QStringLiteral("select concat_ws(':', coalesce(nfpvcarcod, 0), "
                                    "coalesce(nftranspcod, 0), coalesce(nfveicod, 0), "
                                    "coalesce(nfmotcod, 0), coalesce(pvcarcod, 0)) from nf left "
                                    "join pv on pvcod = nfpvcod where nfnum = :0"),
                     numero);
    }

    static QString Recusa(const std::function<void()> &f)
    {
        // An empty string means the call was not refused.
        try {
            f();
        } catch (const Exception &e) {
            return e.Message();
        }
        return QString();
    }
};

TEST_F(AdmCarregamentoTest, SelecaoPelosFiltros)
{
    // Four invoices with distinct traits: 901 on a loading, 902 with an order but no loading, 903
    // of another client and carrier, and 904 with status "EX", which is expected in none of the
    // lists.
    const int car = Carregamento(Variant(Motorista));
    NotaDoPedido(901, 801, car);
    NotaDoPedido(902, 802);
    Nota(903, 803, ClienteOutro, Ajuste, 50);
    ExecutaSQL(QStringLiteral("update nf set nftranspcod = :0 where nfnum = 903"), ClienteOutro);
    Nota(904, 804);
    ExecutaSQL(QStringLiteral("update nf set nfsta = 'EX' where nfnum = 904"));

    TFiltroAdmCarregamento f;
    f.QualquerDataNotas = true;
    f.Ordem = TFiltroAdmCarregamento::PorNumero;
    EXPECT_EQ(Selecionadas(f), (QList<int>{901, 902, 903}));
    f.Decrescente = true;
    EXPECT_EQ(Selecionadas(f), (QList<int>{903, 902, 901}));
    // Set back because f is the starting point of every case below.
    f.Decrescente = false;

    struct Caso
    {
        const char *nome;
        std::function<void(TFiltroAdmCarregamento &)> ajuste;
        QList<int> esperadas;
    };
    const QList<Caso> casos = {
        {"sem carregamento ignora o código",
         [car](TFiltroAdmCarregamento &x) {
             // Both are set on purpose: 901 is the one on that loading, and it is absent from the
             // expected list, so the flag wins over the code.
             x.SemCarregamento = true;
             x.Carregamento = car;
         },
         {902, 903}},
        {"carregamento", [car](TFiltroAdmCarregamento &x) { x.Carregamento = car; }, {901}},
        {"pedido", [](TFiltroAdmCarregamento &x) { x.Pedido = 802; }, {902}},
        {"transportadora",
         [](TFiltroAdmCarregamento &x) { x.Transportadora = ClienteOutro; },
         {903}},
        {"cliente", [](TFiltroAdmCarregamento &x) { x.Cliente = ClienteCar; }, {901, 902}},
        {"entrada",
         [](TFiltroAdmCarregamento &x) { x.Natureza = TFiltroAdmCarregamento::Entrada; },
         {}},
        {"data do carregamento de ontem",
         [](TFiltroAdmCarregamento &x) {
             // Empty although the invoices' own dates are open: the loading's date applies by
             // itself and also drops 902 and 903, which have no loading.
             x.QualquerDataCarregamento = false;
             x.DataCarregamento = QDate::currentDate().addDays(-1);
         },
         {}},
        {"notas de amanhã",
         [](TFiltroAdmCarregamento &x) {
             x.QualquerDataNotas = false;
             x.De = x.Ate = QDate::currentDate().addDays(1);
         },
         {}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // A fresh copy per case, so the settings of one do not reach the next.
        TFiltroAdmCarregamento g = f;
        c.ajuste(g);
        EXPECT_EQ(Selecionadas(g), c.esperadas);
    }
}

// A carrier alone touches nothing else; "Sem Carregamento" unlinks invoice and order and leaves
// the typed carrier aside; a loading without driver or vehicle passes its own.
TEST_F(AdmCarregamentoTest, AplicarTransportadoraCarregamentoESemCarregamento)
{
    const int car = Carregamento(Variant(Motorista));
    const int a = NotaDoPedido(911, 811, car);
    const int b = NotaDoPedido(912, 812);
    // Driver and vehicle are written straight to the first invoice so that the later unlinking has
    // something to clear.
    ExecutaSQL(QStringLiteral("update nf set nfmotcod = :0, nfveicod = :1 where nfcod = :2"),
               VarArrayOf({Motorista, Veiculo, a}));

    TAplicacaoCarregamento t;
    t.Transportadora = ClienteOutro;
    // The result is 0 because no loading is created; the test of a new loading gets its code here.
    EXPECT_EQ(AplicarAdmCarregamento(t, {b}), 0);
    EXPECT_EQ(Transporte(912), QStringLiteral("0:%1:0:0:0").arg(ClienteOutro));

    TAplicacaoCarregamento c;
    c.Carregamento = car;
    AplicarAdmCarregamento(c, {b});
    // The carrier from the previous step survives, vehicle and driver arrive with the loading, and
    // the repeated %1 at the end shows that the order was linked too.
    EXPECT_EQ(
        Transporte(912),
        QStringLiteral("%1:%2:%3:%4:%1").arg(car).arg(ClienteOutro).arg(Veiculo).arg(Motorista));

    TAplicacaoCarregamento s;
    s.Transportadora = ClienteCar;
    s.SemCarregamento = true;
    AplicarAdmCarregamento(s, {a, b});
    // The typed ClienteCar reaches neither invoice: 911 keeps no carrier and 912 keeps
    // ClienteOutro.
    EXPECT_EQ(Transporte(911), QStringLiteral("0:0:0:0:0"));
    EXPECT_EQ(Transporte(912), QStringLiteral("0:%1:0:0:0").arg(ClienteOutro));

    EXPECT_EQ(Recusa([] { AplicarAdmCarregamento(TAplicacaoCarregamento(), {}); }),
              TextoMarqueNotas);
    TAplicacaoCarregamento inexistente;
    inexistente.Carregamento = 999999;
    EXPECT_EQ(Recusa([&] { AplicarAdmCarregamento(inexistente, {a}); }),
              TextoCarregamentoNaoEncontrado + QStringLiteral("999999"));
    // The refusals above must not leave a transaction open on the shared connection.
    EXPECT_FALSE(dbvux().InTransaction());
}

// A new invoiced loading receives every marked invoice; without vehicle nothing is applied.
TEST_F(AdmCarregamentoTest, NovoCarregamentoParaAsNotasMarcadas)
{
    const int a = NotaDoPedido(921, 821), b = NotaDoPedido(922, 822);
    // Counted before the refused attempt, so that the comparison after it reveals a loading
    // created in spite of the refusal.
    const int carros = RetornaValorSQL(QStringLiteral("select count(*) from car")).AsInteger();
    TAplicacaoCarregamento n;
    n.NovoCarregamento = true;
    n.Motorista = Motorista;
    n.Transportadora = ClienteOutro;
    EXPECT_EQ(Recusa([&] {
                  AplicarAdmCarregamento(n, {a, b});
              }),
              QStringLiteral("É obrigatório o preenchimento do campo \"Veículo\""));
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select count(*) from car")).AsInteger(), carros);
    EXPECT_EQ(Transporte(921), QStringLiteral("0:0:0:0:0"));

    // The same request with just the vehicle added now succeeds, which ties the earlier refusal to
    // that field.
    n.Veiculo = Veiculo;
    const int novo = AplicarAdmCarregamento(n, {a, b});
    ASSERT_GT(novo, 0);
    // The new loading starts with status "FT", in company 1 and with a number already assigned.
    EXPECT_EQ(
        Texto(QStringLiteral("select concat_ws(':', carsta, carempparcod, (carnum > 0)::text) "
                             "from car where carcod = :0"),
              novo),
        QStringLiteral("FT:1:true"));
    for (int numero : {921, 922})
        EXPECT_EQ(Transporte(numero), QStringLiteral("%1:%2:%3:%4:%1")
                                          .arg(novo)
                                          .arg(ClienteOutro)
                                          .arg(Veiculo)
                                          .arg(Motorista));
}

// The screen: no mark refused; the title marks all with the totals; a new loading with driver
// and vehicle takes both invoices and is reported; the box is cleared and the list closed.
TEST_F(AdmCarregamentoTest, TelaCriaNovoCarregamento)
{
    NotaDoPedido(931, 831);
    NotaDoPedido(932, 832);
    TScriptedDialogs dialogs;
    TFormAdmCarreg tela;
    tela.CheckQualquerData->SetChecked(true);
    tela.cbSemCar->SetChecked(true);
    tela.tbBuscar->Click();
    ASSERT_EQ(tela.QNotas->RecordCount(), 2);
    EXPECT_EQ(tela.LabelQtde->Caption(), QStringLiteral("Qtde Notas : 0"));
    // Answers are queued before the click because the dialogs open during it. The question comes
    // first and the missing mark is refused after "yes".
    RespondeMensagem(dialogs, QStringLiteral("Deseja realmente aplicar as alterações?"), mrYes);
    RespondeMensagem(dialogs, TextoMarqueNotas, mrOk);
    tela.bbAplicar->Click();

    // A click on the first column's title marks both invoices; the totals then show 2 x 100,00 and
    // a weight of 2 x 10,00.
    tela.Grade->GridTitleClick(tela.DBGrid1->Columns().Items(0));
    EXPECT_EQ(tela.LabelValor->Caption(), QStringLiteral("Valor : 200,00"));
    EXPECT_EQ(tela.LabelPeso->Caption(), QStringLiteral("Peso : 20,00"));
    // Typed before the box is ticked, to show that ticking clears the carrier and disables the
    // loading's code.
    tela.EditAplTransp->SetText(QString::number(ClienteOutro));
    tela.cbNovoCarregamento->SetChecked(true);
    EXPECT_TRUE(tela.EditAplTransp->Text().isEmpty());
    EXPECT_FALSE(tela.EditAplCar->isEnabled());
    tela.EditAplMot->SetText(QString::number(Motorista));
    tela.EditAplVei->SetText(QString::number(Veiculo));
    tela.resize(1300, 760);
    // Delivers the pending layout events so that the image shows the new size.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    SalvaImagem(tela, QStringLiteral("FormAdmCarreg.png"));
    RespondeMensagem(dialogs, QStringLiteral("Deseja realmente aplicar as alterações?"), mrYes);
    RespondeMensagemContendo(dialogs, TextoNotasAssociadasNovoCarregamento, mrOk);
    tela.bbAplicar->Click();
    const int novo = RetornaValorSQL(QStringLiteral("select max(carcod) from car")).AsInteger();
    // The carrier is 0 because the box had cleared it; the highest carcod is the loading just
    // created.
    EXPECT_EQ(Transporte(931),
              QStringLiteral("%1:0:%2:%3:%1").arg(novo).arg(Veiculo).arg(Motorista));
    EXPECT_FALSE(tela.QNotas->Active());
    EXPECT_FALSE(tela.cbNovoCarregamento->Checked());
    EXPECT_TRUE(tela.EditAplMot->Text().isEmpty());
}

} // namespace
