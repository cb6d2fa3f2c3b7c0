#include "core/tests/ValidacaoTestSupport.h"

#include "core/data/ConsultaSQL.h"
#include "core/forms/PrivilegiosTela.h"
#include "core/listings/FormL2.h"
#include "core/validation/Documentos.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Edit.h"
#include "platform/ui/ToolBar.h"
#include "shell/RegistroTelas.h"
#include "testsupport/ValoresLidos.h"
#include "transport/loadings/FormReImprMapa.h"
#include "transport/loadings/ImpressoesTransporte.h"
#include "transport/loadings/ReimpressaoMapa.h"

#include <QApplication>
#include <QKeyEvent>
#include <QStringList>

namespace {

class ReimpressaoMapaTest : public ValidacaoTest
{
protected:
    static void SetUpTestSuite()
    {
        ValidacaoTest::SetUpTestSuite();
        ExecutaSQL(QStringLiteral("insert into par (parcod, pardes) values (5003, 'OUTRA') on "
                                  "conflict do nothing"));
        ExecutaSQL(QStringLiteral("insert into emp (empparcod) values (5003) on conflict do "
                                  "nothing"));
        // Loadings of fixed small codes for the formulas; the other tests draw theirs above.
        ExecutaSQL(QStringLiteral("select setval('car_carcod_seq', greatest(1000, "
                                  "(select last_value from car_carcod_seq)))"));
    }

    void SetUp() override
    {
        ValidacaoTest::SetUp();
        LimpaImpressoesTransporte();
    }

    void TearDown() override
    {
        LimpaImpressoesTransporte();
        ValidacaoTest::TearDown();
    }

    // Registers a map printing that records its arguments.
    void RegistraMapa()
    {
        TImpressoesTransporte r;
        r.ImprimeMapaSeparacao = [this](const QString &carregamentos, const QString &pedidos) {
            chamadas << carregamentos + QLatin1Char('|') + pedidos;
        };
        RegistrarImpressoesTransporte(r);
    }

    QStringList chamadas;
};

// A loading of code `car` whose history holds `historico`.
void CarregamentoCodigo(int car, const QStringList &historico, int empresa = EmpresaTeste)
{
    ExecutaSQL(QStringLiteral("insert into car (carcod, carempparcod, carsta) values (:0, :1, "
                              ":2)"),
               VarArrayOf({Variant(car), Variant(empresa), Variant(historico.last())}));
    for (const QString &s : historico)
        ExecutaSQL(QStringLiteral("insert into cars (carscarcod, carscarempparcod, carscarsta, "
                                  "carsdhi) values (:0, :1, :2, now())"),
                   VarArrayOf({Variant(car), Variant(empresa), Variant(s)}));
}

QString Coleta(const QString &formula)
{
    try {
        return TReimpressaoMapa::CarregamentosColeta(EmpresaTeste, formula);
    } catch (const Exception &e) {
        return QStringLiteral("! ") + e.Message();
    }
}

} // namespace

// The collection formula resolved to the loadings the listing offers: plain codes, open ranges
// ("?-4": below 4) and closed ones; invoiced loadings only, never cancelled, of the company, and
// without an EF row (an AT row instead when the company records the gate).
TEST_F(ReimpressaoMapaTest, CollectionFormulaSelectsTheOfferedLoadings)
{
    const QStringList faturado{QStringLiteral("MP"), QStringLiteral("FT")};
    for (int car : {3, 4, 6, 9, 12, 15, 20, 21, 30})
        CarregamentoCodigo(car, faturado);
    CarregamentoCodigo(5, {QStringLiteral("FT"), QStringLiteral("EF")});
    CarregamentoCodigo(7, {QStringLiteral("FT"), QStringLiteral("AT")});
    CarregamentoCodigo(13, {QStringLiteral("MP")});
    CarregamentoCodigo(16, {QStringLiteral("FT"), QStringLiteral("EX")});
    CarregamentoCodigo(14, faturado, 5003);

    const QList<std::pair<QString, QString>> casos = {
        {QStringLiteral("6;9"), QStringLiteral("6,9")},
        {QStringLiteral("?-4; 6; 12-20"), QStringLiteral("3,6,12,15,20")},
        {QStringLiteral("?-7"), QStringLiteral("3,4,6")},
        {QStringLiteral("21-35"), QStringLiteral("21,30")},
        {QStringLiteral("13;14;16;99"), QString()},
        {QString(), QStringLiteral("! ") + TReimpressaoMapa::TextoSemCarregamento},
        {QStringLiteral("   "), QStringLiteral("! ") + TReimpressaoMapa::TextoSemCarregamento},
        {QStringLiteral("6;x"), QStringLiteral("! ") + MensagemFormulaIncorreta},
        {QStringLiteral("6-9-12"), QStringLiteral("! ") + MensagemFormulaIncorreta},
    };
    for (const auto &[formula, esperado] : casos)
        EXPECT_EQ(Coleta(formula).toStdString(), esperado.toStdString()) << formula.toStdString();

    // With the gate recorded, an expedited loading is left out and an effectivated one offered.
    ExecutaSQL(QStringLiteral("update conf set confportaria = 'S' where confempparcod = :0"),
               Variant(EmpresaTeste));
    EXPECT_EQ(Coleta(QStringLiteral("?-8")), QStringLiteral("3,4,5,6"));
    ExecutaSQL(QStringLiteral("update conf set confportaria = 'N' where confempparcod = :0"),
               Variant(EmpresaTeste));
}

// The reprint hands the loading and the order argument to the map printing; an expedited
// loading is refused before anything is printed or marked; with no map printing registered the
// user reads its availability and nothing is marked.
TEST_F(ReimpressaoMapaTest, ReprintRefusesExpeditedAndHandsItsArguments)
{
    CarregamentoCodigo(40, {QStringLiteral("MP")});
    CarregamentoCodigo(41, {QStringLiteral("MP"), QStringLiteral("FT"), QStringLiteral("AT")});
    EXPECT_EQ(TReimpressaoMapa::ArgumentoPedido(QStringLiteral(" 123 ")), QStringLiteral("(123)"));
    EXPECT_EQ(TReimpressaoMapa::ArgumentoPedido(QString()), QString());

    try {
        TReimpressaoMapa::Reimprimir(EmpresaTeste, 40, QString());
        ADD_FAILURE() << "sem impressão registrada";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Função ainda não disponível: ImprimeMapaSeparacao"));
    }
    RegistraMapa();
    EXPECT_THROW(
        {
            try {
                TReimpressaoMapa::Reimprimir(EmpresaTeste, 41, QStringLiteral("(7)"));
            } catch (const Exception &e) {
                EXPECT_EQ(e.Message(), TReimpressaoMapa::TextoExpedido);
                throw;
            }
        },
        Exception);
    TReimpressaoMapa::Reimprimir(EmpresaTeste, 40, TReimpressaoMapa::ArgumentoPedido("7"));
    TReimpressaoMapa::Reimprimir(EmpresaTeste, 40, QString());
    EXPECT_EQ(chamadas, (QStringList{QStringLiteral("40|(7)"), QStringLiteral("40|")}));
    EXPECT_EQ(teste::Inteiro(QStringLiteral("select count(*) from cars where carscarcod in (40, "
                                            "41)")),
              4);
}

// The searches: the loadings with the history row of the screen, never in EX, AT or EF.
TEST_F(ReimpressaoMapaTest, SearchesByHistoryRow)
{
    CarregamentoCodigo(50, {QStringLiteral("MP")});
    CarregamentoCodigo(51, {QStringLiteral("MP"), QStringLiteral("FT")});
    CarregamentoCodigo(52, {QStringLiteral("FT")});
    CarregamentoCodigo(53, {QStringLiteral("MP"), QStringLiteral("FT"), QStringLiteral("AT")});
    CarregamentoCodigo(54, {QStringLiteral("MP"), QStringLiteral("EX")});
    CarregamentoCodigo(55, {QStringLiteral("MP")}, 5003);
    const auto codigos = [](const QString &status) {
        auto q = AbreConsultaSQL(TReimpressaoMapa::SqlBuscaCarregamentos(EmpresaTeste, status),
                                 Variant(QStringLiteral("5%")));
        QList<int> r;
        for (; !q->Eof(); q->Next())
            r << q->Fields(0).AsInteger();
        return r;
    };
    EXPECT_EQ(codigos(QStringLiteral("MP")), (QList<int>{51, 50}));
    EXPECT_EQ(codigos(QStringLiteral("FT")), (QList<int>{52, 51}));
}

// The order lookups: the client's name of an order in MP or AA (of the open loading, when one is)
// or in FT; the listing by client name.
TEST_F(ReimpressaoMapaTest, OrderLookups)
{
    ExecutaSQL(QStringLiteral("insert into par (parcod, pardes) values (5101, 'ANA CLIENTE'), "
                              "(5102, 'BRUNO CLIENTE') on conflict do nothing"));
    ExecutaSQL(QStringLiteral("insert into cli (cliparcod) values (5101), (5102) on conflict do "
                              "nothing"));
    CarregamentoCodigo(80, {QStringLiteral("MP")});
    CarregamentoCodigo(81, {QStringLiteral("MP")});
    ExecutaSQL(QStringLiteral("insert into pv (pvempparcod, pvcod, pvcliparcod, pvsta, pvcarcod) "
                              "values (:0, 801, 5101, 'MP', 80), (:0, 802, 5102, 'AA', null), "
                              "(:0, 803, 5101, 'FT', null), (:0, 804, 5102, 'MP', 81)"),
               Variant(EmpresaTeste));
    const auto nome = [](const QString &sql, const QList<Variant> &v) {
        QList<Variant> p{Variant(EmpresaTeste)};
        p += v;
        return RetornaValorSQL(sql, VarArrayOf(p)).AsString();
    };
    const QString mapeados = TReimpressaoMapa::SqlPedidosMapeados(true);
    EXPECT_EQ(nome(mapeados, {Variant(80), Variant(801)}), QStringLiteral("ANA CLIENTE"));
    EXPECT_EQ(nome(mapeados, {Variant(80), Variant(804)}), QString());
    EXPECT_EQ(nome(mapeados, {Variant(0), Variant(802)}), QStringLiteral("BRUNO CLIENTE"));
    EXPECT_EQ(nome(mapeados, {Variant(0), Variant(803)}), QString());
    const QString faturados = TReimpressaoMapa::SqlPedidosFaturados(true);
    EXPECT_EQ(nome(faturados, {Variant(803)}), QStringLiteral("ANA CLIENTE"));
    EXPECT_EQ(nome(faturados, {Variant(801)}), QString());

    auto q = AbreConsultaSQL(
        TReimpressaoMapa::SqlPedidosMapeados(false),
        VarArrayOf({Variant(EmpresaTeste), Variant(0), Variant(QStringLiteral("%CLIENTE"))}));
    QList<int> lista;
    for (; !q->Eof(); q->Next())
        lista << q->Fields(0).AsInteger();
    EXPECT_EQ(lista, (QList<int>{801, 802, 804}));
}

// The screens: the reprint hands the loading with the typed order in parentheses (none: an empty
// text) and refuses an expedited loading; closing with a loading asks, Cancel keeps the screen.
// The collection map hands the resolved list, or says what is wrong with the formula.
TEST_F(ReimpressaoMapaTest, ReprintScreens)
{
    CarregamentoCodigo(60, {QStringLiteral("MP")});
    CarregamentoCodigo(61, {QStringLiteral("MP"), QStringLiteral("FT"), QStringLiteral("AT")});
    CarregamentoCodigo(66, {QStringLiteral("MP"), QStringLiteral("FT")});
    CarregamentoCodigo(69, {QStringLiteral("MP"), QStringLiteral("FT")});
    RegistraMapa();
    const auto responde = [this](const QString &texto, int resposta) {
        dialogs.AnswerForm(QStringLiteral("TFormMens"), [texto, resposta](TForm &mens) {
            EXPECT_TRUE(mens.DialogText().endsWith(texto)) << mens.DialogText().toStdString();
            return resposta;
        });
    };

    TFormReImprMapa *tela = nullptr;
    {
        TEscopoAberturaTela escopo(QStringLiteral("formreimprmapa"));
        tela = MostrarForm(FormReImprMapa);
    }
    ASSERT_NE(tela, nullptr);
    tela->AbreCarregamento(61);
    responde(TReimpressaoMapa::TextoExpedido, mrOk);
    tela->tbReimprimir->Click();
    EXPECT_TRUE(chamadas.isEmpty());
    // A loading whose status is still MP but whose history holds an AT row: offered by the
    // search, refused by the reprint.
    CarregamentoCodigo(62, {QStringLiteral("AT"), QStringLiteral("MP")});
    dialogs.AnswerForm(QStringLiteral("TFormL2"), [&](TForm &form) -> TModalResult {
        auto &d = dynamic_cast<TFormL2 &>(form);
        EXPECT_FALSE(d.Consulta()->Locate(QStringLiteral("carcod"), 61));
        EXPECT_TRUE(d.Consulta()->Locate(QStringLiteral("carcod"), 62));
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(d.DBGridB, &enter);
        return mrNone;
    });
    tela->tbBuscar->Click();
    EXPECT_EQ(tela->EditStatus->Text(), QStringLiteral("MP"));
    responde(TReimpressaoMapa::TextoExpedido, mrOk);
    tela->tbReimprimir->Click();
    EXPECT_TRUE(chamadas.isEmpty());

    tela->AbreCarregamento(60);
    // An order the loading does not hold finds no client: the name cleared and the loading's
    // orders listed (none here).
    responde(QStringLiteral("Listagem vazia!"), mrOk);
    tela->EditCliente->SetText(QStringLiteral("CLIENTE ANTERIOR"));
    tela->EditPedido->SetText(QStringLiteral("7"));
    tela->EditPedidoExit(tela->EditPedido);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    EXPECT_TRUE(tela->EditCliente->Text().isEmpty());
    tela->EditPedido->SetText(QStringLiteral("7"));
    tela->resize(600, 280);
    SalvaImagem(*tela, QStringLiteral("FormReImprMapa.png"));
    responde(TReimpressaoMapa::PerguntaSair, mrCancel);
    tela->Close();
    EXPECT_TRUE(tela->isVisible());
    tela->tbReimprimir->Click();
    EXPECT_FALSE(tela->tbReimprimir->Enabled());
    tela->AbreCarregamento(60);
    tela->EditPedido->Clear();
    responde(TReimpressaoMapa::PerguntaSair, mrYes);
    tela->Close();
    ProcessaLiberacoes();
    EXPECT_EQ(chamadas, (QStringList{QStringLiteral("60|(7)"), QStringLiteral("60|")}));
    delete FormReImprMapa.data();

    // By invoices: the order handed as typed, and the screen prints again.
    chamadas.clear();
    TFormImprMapaNF *nf = nullptr;
    {
        TEscopoAberturaTela escopo(QStringLiteral("formimprmapanf"));
        nf = MostrarForm(FormImprMapaNF);
    }
    ASSERT_NE(nf, nullptr);
    nf->AbreCarregamento(66);
    nf->EditPedido->SetText(QStringLiteral("12"));
    nf->tbReimprimir->Click();
    EXPECT_TRUE(nf->tbReimprimir->Enabled());
    nf->EditPedido->Clear();
    nf->tbReimprimir->Click();
    EXPECT_EQ(chamadas, (QStringList{QStringLiteral("66|12"), QStringLiteral("66|")}));
    responde(TReimpressaoMapa::PerguntaSair, mrNo);
    nf->Close();
    ProcessaLiberacoes();
    EXPECT_EQ(chamadas.size(), 2);
    delete FormImprMapaNF.data();

    chamadas.clear();
    TFormImprMapaColeta *coleta = nullptr;
    {
        TEscopoAberturaTela escopo(QStringLiteral("formimprmapacoleta"));
        coleta = MostrarForm(FormImprMapaColeta);
    }
    ASSERT_NE(coleta, nullptr);
    responde(TReimpressaoMapa::TextoSemCarregamento, mrOk); // none of them is offered
    coleta->EditCar->SetText(QStringLiteral("166;169"));
    coleta->tbImprimir->Click();
    EXPECT_TRUE(chamadas.isEmpty());
    coleta->EditCar->SetText(QStringLiteral("66;69"));
    coleta->tbImprimir->Click();
    coleta->EditCar->SetText(QStringLiteral("60-70"));
    coleta->tbImprimir->Click();
    for (const QString &t : {TReimpressaoMapa::TextoSemCarregamento, MensagemFormulaIncorreta}) {
        responde(t, mrOk);
        coleta->EditCar->SetText(t == MensagemFormulaIncorreta ? QStringLiteral("6-x") : QString());
        coleta->tbImprimir->Click();
    }
    EXPECT_EQ(chamadas, (QStringList{QStringLiteral("66,69|"), QStringLiteral("61,66,69|")}));
    EXPECT_TRUE(coleta->tbImprimir->Enabled());
    coleta->Close();
    ProcessaLiberacoes();
    delete FormImprMapaColeta.data();
}
