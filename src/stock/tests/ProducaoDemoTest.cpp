// Production tried as a new user on the demonstration company: the pasta and the half-kilo
// flour composed of the flour bought by the kilo, flour converted into half-kilo packs, and a
// production order of both found by code, reference and bar code; pictures of each screen
// beside the test program.

#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/listings/FormL.h"
#include "core/listings/FormL2.h"
#include "core/text/Texto.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/Button.h"
#include "platform/ui/Edit.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/SpeedButton.h"
#include "registrations/tests/CadastrosTestSupport.h"
#include "stock/DMComposicaoPro.h"
#include "stock/FormCompPro.h"
#include "stock/FormNFEP.h"
#include "stock/FormOP.h"
#include "stock/FormOPIncluiMPReprocesso.h"
#include "stock/FormProConvert.h"
#include "stock/OrdemProducao.h"
#include "stock/RegistroTelasEstoque.h"
#include "testsupport/DemoTestSupport.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QKeyEvent>

namespace {

// The tests also write these codes as text, in the "Pro." search and in the expected "9602:20
// 9603:40", so a change here has to be made there too.
constexpr int Farinha = 9601, FarinhaMeioQuilo = 9602, Macarrao = 9603;

// The tests share one database loaded once, so rows saved by one are still there for the next.
// They therefore compare against balances read beforehand, and Compoe accepts a composition that
// already exists. The 6 packs expected after the conversion are an absolute figure and need the
// half-kilo flour to start with no stock.
class ProducaoDemoTest : public ::testing::Test
{
protected:
    // Runs once for the whole suite, not before each test; SetUp renews just the session and the
    // registered screens.
    static void SetUpTestSuite()
    {
        TestDatabase::CarregaDemo();
        ConectaBancoTeste();
    }

    void SetUp() override
    {
        IniciaSessaoTeste();
        RegistrarTelasEstoque();
        // The demo login in the demo company.
        Sessao.Login = QStringLiteral("demo");
        DefineEmpresaSessao(1);
        Sessao.CodigoUsuario = 2;
        // The false argument makes the setting last for the whole database connection instead of
        // ending with the current transaction.
        ExecutaSQL(QStringLiteral("select set_config('orvalek.empresa', '1', false)"));
    }

    // Runs after a failed ASSERT too, so a screen left open halfway through a test is freed here.
    // Screens the test never opened are null, and deleting null does nothing.
    void TearDown() override
    {
        for (QObject *tela : std::initializer_list<QObject *>{
                 FormCompPro.data(), FormProConvert.data(), FormOP.data(), FormNFEP.data()})
            delete tela;
        // Objects released with deleteLater wait for an event loop, which is not running between
        // tests; this destroys them now, before the next test opens its screens.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EncerraTelasTeste();
    }

    static void Foto(QWidget &tela, const char *arquivo)
    {
        // Lets pending layout and paint events finish, so that the picture shows the screen's
        // latest state.
        QCoreApplication::processEvents();
        const QString nome =
            QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromLatin1(arquivo));
        EXPECT_TRUE(tela.grab().save(nome)) << nome.toStdString();
    }

    // Parameters fill :0, :1 and so on: a single value is passed as it is, several through
    // VarArrayOf.
    static double Valor(const QString &sql, const Variant &parametros = Variant())
    {
        return RetornaValorSQL(sql, parametros).AsFloat();
    }

    // Queues the reply to a message, so it must be called before the click that raises the
    // message.
    void Responde(const QString &texto, TModalResult resultado)
    {
        RespondeMensagem(dialogs, texto, resultado);
    }

    // The next product listing: `escolhido` is among its rows and is chosen.
    void Escolhe(int escolhido)
    {
        // The handler runs later, when the listing opens, so it captures the code by value. It
        // finds the row by the listing's first column, whatever that field is called, and chooses
        // it by a double click as a user would; mrNone adds no result of its own.
        dialogs.AnswerForm("TFormL", [=](TForm &form) -> TModalResult {
            auto &lista = dynamic_cast<TFormL &>(form);
            TQuery &q = *lista.QueryLoc;
            EXPECT_TRUE(q.Locate(q.Fields(0).FieldName(), escolhido));
            lista.DBGridBDblClick(lista.DBGridB);
            return mrNone;
        });
    }

    // A composition typed on the screen: the product chosen after "&Novo", its raw material
    // with the quantity per batch, saved. Nothing when the product has one already.
    void Compoe(int produto, int materiaPrima, const QString &qtde, const char *foto = nullptr)
    {
        // An earlier test may have saved this composition already. In that case no screen opens,
        // no picture is taken, and the stored quantity is left as it is, even if it differs from
        // `qtde`.
        if (ExisteRegistroSQL(QStringLiteral("select 1 from promp where prompprocod = :0"),
                              produto))
            return;
        TFormCompPro &f = AbreTelaAtiva(QStringLiteral("formcomppro"), FormCompPro);
        Escolhe(produto);
        f.tbNovoClick(f.tbNovo);
        // A failed ASSERT leaves just this method, not the test that called it, which goes on
        // without the composition.
        ASSERT_EQ(f.Modo(), TFormCompPro::mcNovo);
        f.EditMP->SetText(QString::number(materiaPrima));
        // The quantity is typed as text with a decimal comma, "0,25" for a quarter.
        f.EditMPQtde->SetText(qtde);
        f.IncluiMateriaPrima();
        EXPECT_EQ(f.DMComposicaoPro->QProMP->RecordCount(), 1);
        if (foto)
            Foto(f, foto);
        f.tbGravarClick(f.tbGravar);
        EXPECT_EQ(f.Modo(), TFormCompPro::mcConsulta);
        // Frees the screen so that the next call starts from a new one. `f` refers to the deleted
        // object from here on and must not be used.
        delete FormCompPro.data();
    }

    TScriptedDialogs dialogs;
};

} // namespace

// The pasta takes 250 g of flour a batch; 3 packs of flour become 6 half-kilo packs.
TEST_F(ProducaoDemoTest, ComposicaoEConversao)
{
    Compoe(Macarrao, Farinha, QStringLiteral("0,25"), "demo_composicao_macarrao.png");
    // 0.25 has an exact binary representation, so a strict comparison is enough.
    EXPECT_EQ(Valor(QStringLiteral("select prompmpqtde from promp where prompprocod = :0 and "
                                   "prompmpcod = :1"),
                    VarArrayOf({Macarrao, Farinha})),
              0.25);
    // Compoe types no such quantity; 1 is what the screen stores without it. The raw material
    // figures are thus per unit made: 40 units of pasta take 40 x 0.25 = 10 of flour.
    EXPECT_EQ(Valor(QStringLiteral("select proacabqtde from proacabado where proacabprocod = :0"),
                    Macarrao),
              1);

    // Read before the conversion, since the later check is relative to it.
    const double farinha = Valor(QStringLiteral("select estqtde from est where estempparcod = 1 "
                                                "and estprocod = :0"),
                                 Farinha);
    TFormProConvert &c = AbreTelaAtiva(QStringLiteral("formproconvert"), FormProConvert);
    // The listing picks the product to be obtained; the rows of QProConvert are the products it
    // can be taken from, which is why the flour by the kilo is located there and given the 3.
    Escolhe(FarinhaMeioQuilo);
    c.tbNovoClick(c.tbNovo);
    ASSERT_TRUE(c.EmDigitacao());
    ASSERT_TRUE(c.QProConvert->Locate(QStringLiteral("procod"), Farinha));
    c.QProConvert->Edit();
    c.QProConvert->FieldByName(QStringLiteral("qtde")).SetAsFloat(3);
    c.QProConvert->Post();
    // The result is worked out when the row is posted, before anything is saved: 3 kg / 0.5 kg =
    // 6.
    EXPECT_EQ(c.QProConvert->FieldByName(QStringLiteral("estCalculado")).AsFloat(), 6);
    // Saving raises two messages, a confirmation that must name the product obtained and then the
    // notice of success, so both replies are queued in that order before the click.
    dialogs.AnswerForm("TFormMens", [](TForm &mens) {
        EXPECT_TRUE(mens.DialogText().contains(QStringLiteral("FARINHA DE TRIGO 500G")))
            << mens.DialogText().toStdString();
        return mrYes;
    });
    Responde(QStringLiteral("Conversão executada com sucesso."), mrOk);
    c.tbGravarClick(c.tbGravar);
    EXPECT_FALSE(c.EmDigitacao());
    Foto(c, "demo_conversao.png");
    EXPECT_EQ(Valor(QStringLiteral("select estqtde from est where estempparcod = 1 and estprocod "
                                   "= :0"),
                    Farinha),
              farinha - 3);
    EXPECT_EQ(Valor(QStringLiteral("select estqtde from est where estempparcod = 1 and estprocod "
                                   "= :0"),
                    FarinhaMeioQuilo),
              6);
    // The half-kilo pack costs half the kilo's.
    EXPECT_DOUBLE_EQ(Valor(QStringLiteral("select estcustocompra from est where estempparcod = 1 "
                                          "and estprocod = :0"),
                           FarinhaMeioQuilo),
                     1.6);
    // An answer still queued would mean that an expected dialog never opened.
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// An order of pasta and half-kilo flour: the pasta found by code, reference and bar code with
// the flour available beside its composition, both items included and the order saved, the
// flour reserved.
TEST_F(ProducaoDemoTest, OrdemDeProducao)
{
    Compoe(Macarrao, Farinha, QStringLiteral("0,25"));
    Compoe(FarinhaMeioQuilo, Farinha, QStringLiteral("0,5"));
    // Mirrors the availability the order screen should show: the balance less four kinds of held
    // quantity. Each is wrapped in coalesce because a single null would turn the whole result into
    // null.
    const double disponivel =
        Valor(QStringLiteral("select estqtde - coalesce(estqtderes, 0) - coalesce(estqtdebloq, "
                             "0) - coalesce(estqtdepend, 0) - coalesce(estqtdediverg, 0) from est "
                             "where estempparcod = 1 and estprocod = :0"),
              Farinha);
    const double reservada =
        Valor(QStringLiteral("select coalesce(estqtderes, 0) from est where estempparcod = 1 and "
                             "estprocod = :0"),
              Farinha);

    TFormOP &f = AbreTelaAtiva(QStringLiteral("formop"), FormOP);
    f.tbNovoClick(f.tbNovo);
    // The caption of bbPro tells BuscaProduto how to read the typed text: as a code, a reference
    // or a bar code.
    const struct
    {
        const char *modo, *texto;
    } buscas[] = {{"Pro.", "9603"}, {"Ref.", "MC-500G"}, {"C.B.", "7890000096034"}};
    for (const auto &b : buscas) {
        SCOPED_TRACE(b.modo);
        // Without clearing, the product left by the previous search could satisfy the checks of
        // this one.
        f.LimpaPainel();
        f.bbPro->SetCaption(QString::fromLatin1(b.modo));
        f.Editcodpro->SetText(QString::fromLatin1(b.texto));
        f.BuscaProduto();
        // Whichever way the product was searched, the field ends up holding its code.
        EXPECT_EQ(f.Editcodpro->Text(), QStringLiteral("9603"));
        EXPECT_EQ(f.EditProDes->Text(), QStringLiteral("MACARRAO CASEIRO 500G"));
        EXPECT_EQ(f.EditEmbDes->Text(), QStringLiteral("PACOTE 500G"));
        ASSERT_EQ(f.Ordem->QueryProMP->RecordCount(), 1);
        EXPECT_EQ(f.Ordem->QueryProMP->FieldByName(QStringLiteral("prodes")).AsString(),
                  QStringLiteral("FARINHA DE TRIGO 1KG"));
        EXPECT_DOUBLE_EQ(f.Ordem->QueryProMP->FieldByName(QStringLiteral("qtdedisp")).AsFloat(),
                         disponivel);
    }
    // The loop ends in bar code mode, while the next product is searched by its code. The pasta
    // found by the last search stays on the panel and is the item included below.
    f.bbPro->SetCaption(QStringLiteral("Pro."));
    f.EditQtde->SetText(QStringLiteral("40"));
    // Typing the quantity recalculates the raw material at once: 40 x 0.25 = 10.
    EXPECT_DOUBLE_EQ(f.Ordem->QueryProMP->FieldByName(QStringLiteral("qtdeFin")).AsFloat(), 10);
    Foto(f, "demo_op_incluir.png");
    // The reprocessing dialog as it opens (the demo has no goods returned for reprocessing).
    dialogs.AnswerForm("TFormOPIncluiMPReprocesso", [](TForm &d) -> TModalResult {
        Foto(d, "demo_op_reprocesso.png");
        return mrCancel;
    });
    f.bbMPReprocessoClick(f.bbMPReprocesso);
    // Cancelling the dialog must leave the composition as it was, with the flour alone.
    EXPECT_EQ(f.Ordem->QueryProMP->RecordCount(), 1);
    f.IncluiItem();
    EXPECT_EQ(f.PageControl1->ActivePage(), f.TabItens);

    f.Editcodpro->SetText(QString::number(FarinhaMeioQuilo));
    f.BuscaProduto();
    // The pasta's 10 kg are no longer available to the next item.
    EXPECT_DOUBLE_EQ(f.Ordem->QueryProMP->FieldByName(QStringLiteral("qtdedisp")).AsFloat(),
                     disponivel - 10);
    f.EditQtde->SetText(QStringLiteral("20"));
    f.IncluiItem();
    ASSERT_EQ(f.Ordem->QueryOPI->RecordCount(), 2);
    Foto(f, "demo_op_itens.png");
    f.tbGravarClick(f.tbGravar);
    const int opcod = f.Ordem->Codigo();
    ASSERT_GT(opcod, 0);
    // The items are sorted by product code so that the text is predictable; the pasta was included
    // first but comes second.
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select string_agg(opiprocod || ':' || opiqtde, ' ' "
                                             "order by opiprocod) from opi where opiopcod = :0"),
                              opcod)
                  .AsString(),
              QStringLiteral("9602:20 9603:40"));
    // 40 x 0.25 + 20 x 0.5 = 20 of flour. The order stays in the database with this reservation,
    // so later tests have to read their own starting values.
    EXPECT_DOUBLE_EQ(Valor(QStringLiteral("select estqtderes from est where estempparcod = 1 and "
                                          "estprocod = :0"),
                           Farinha),
                     reservada + 20);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// The order of pasta and half-kilo flour entered on the production entry screen in two halves,
// the second completing it, then reversed: the flour leaves and comes back, the order returns to
// open with its flour reserved again.
TEST_F(ProducaoDemoTest, EntradaDeProducaoEEstorno)
{
    Compoe(Macarrao, Farinha, QStringLiteral("0,25"));
    Compoe(FarinhaMeioQuilo, Farinha, QStringLiteral("0,5"));
    const QString saldo = QStringLiteral("select estqtde from est where estempparcod = 1 and "
                                         "estprocod = :0");
    const QString reserva = QStringLiteral("select coalesce(estqtderes, 0) from est where "
                                           "estempparcod = 1 and estprocod = :0");
    // The order is built directly through TOrdemProducao, without the order screen, and each
    // product's composition is opened before its item is included.
    TOrdemProducao op;
    op.Novo();
    for (auto [produto, qtde] : {std::pair{Macarrao, 40.0}, std::pair{FarinhaMeioQuilo, 20.0}}) {
        op.AbreComposicao(produto);
        op.IncluiItem(produto, QString(), QString(), QString(), 1, qtde, 0);
    }
    const int opcod = op.Gravar(QString());
    // Read after the order is saved, so `reservada` already contains the 20 of flour it reserves.
    const double farinha = Valor(saldo, Farinha), reservada = Valor(reserva, Farinha);
    const double macarrao = Valor(saldo, Macarrao), meioQuilo = Valor(saldo, FarinhaMeioQuilo);

    TFormNFEP &f = AbreTelaAtiva(QStringLiteral("formnfep"), FormNFEP);
    // Queues the choice of the order in the next TFormL2 listing, made by pressing Enter on the
    // grid. It serves one opening, so it is called again before each click that shows the listing.
    const auto escolhe = [this](int codigo) {
        dialogs.AnswerForm("TFormL2", [codigo](TForm &form) -> TModalResult {
            auto &d = dynamic_cast<TFormL2 &>(form);
            EXPECT_TRUE(d.Consulta()->Locate(QStringLiteral("opcod"), codigo));
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
            QApplication::sendEvent(d.DBGridB, &enter);
            return mrNone;
        });
    };
    for (int entrada = 1; entrada <= 2; ++entrada) {
        SCOPED_TRACE(entrada);
        escolhe(opcod);
        f.tbNovoClick(f.tbNovo);
        ASSERT_TRUE(f.EmEntrada());
        // Half of each item, 20 of 40 and 10 of 20, so that the first pass leaves the order open
        // for a second entry.
        for (auto [produto, qtde] :
             {std::pair{Macarrao, 20.0}, std::pair{FarinhaMeioQuilo, 10.0}}) {
            ASSERT_TRUE(f.QueryOPI->Locate(QStringLiteral("opiprocod"), produto));
            f.QueryOPI->Edit();
            f.QueryOPI->FieldByName(QStringLiteral("qtde")).SetAsFloat(qtde);
            f.QueryOPI->Post();
        }
        if (entrada == 2)
            Foto(f, "demo_entrada_producao.png");
        Responde(QStringLiteral("Tem certeza que deseja efetivar essa ordem de produção?"), mrYes);
        Responde(QStringLiteral("Entrada de produção gravada com sucesso!"), mrOk);
        f.tbGravarClick(f.tbGravar);
        EXPECT_FALSE(f.EmEntrada());
        // Each half takes 5 kg of flour for the pasta and 5 kg for the half-kilo packs.
        EXPECT_DOUBLE_EQ(Valor(saldo, Farinha), farinha - 10 * entrada);
        // The reservation falls together with the stock: after the second pass both are 20 below
        // their starting values, and this order holds no more flour.
        EXPECT_DOUBLE_EQ(Valor(reserva, Farinha), reservada - 10 * entrada);
    }
    EXPECT_DOUBLE_EQ(Valor(saldo, Macarrao), macarrao + 40);
    EXPECT_DOUBLE_EQ(Valor(saldo, FarinhaMeioQuilo), meioQuilo + 20);
    // Two partial entries that add up to the ordered quantities bring the order to "PD".
    EXPECT_EQ(
        RetornaValorSQL(QStringLiteral("select opsta from op where opcod = :0"), opcod).AsString(),
        QStringLiteral("PD"));

    escolhe(opcod);
    f.tbBuscarClick(f.tbBuscar);
    Responde(QStringLiteral("Deseja realmente Estornar essa entrada de produção?"), mrYes);
    Responde(QStringLiteral("Ordem de Produção estornada com sucesso."), mrOk);
    f.tbExcluirClick(f.tbExcluir);
    // One reversal undoes both entries: the 20 of flour return to the stock and to the
    // reservation, and the 40 and 20 units produced are taken out again.
    EXPECT_DOUBLE_EQ(Valor(saldo, Farinha), farinha);
    EXPECT_DOUBLE_EQ(Valor(reserva, Farinha), reservada);
    EXPECT_DOUBLE_EQ(Valor(saldo, Macarrao), macarrao);
    EXPECT_DOUBLE_EQ(Valor(saldo, FarinhaMeioQuilo), meioQuilo);
    EXPECT_EQ(
        RetornaValorSQL(QStringLiteral("select opsta from op where opcod = :0"), opcod).AsString(),
        QStringLiteral("AA"));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}
