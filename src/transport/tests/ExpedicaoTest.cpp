/*
 * Drives the expedition of loadings through the service and through its screen, against a real
 * test database. Test loadings are written straight into car and cars with a chosen status
 * history, then expedited, and the stored history is read back as one compact string, so that a
 * single comparison covers statuses, closings, observations, users and the loading's own status.
 * Refusals are compared as message texts. The concurrency test adds a second connection on its own
 * thread, and the screen test queues its dialog answers before each action that opens a message.
 */
#include "core/tests/ValidacaoTestSupport.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/PrivilegiosTela.h"
#include "core/listings/FormL2.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Panel.h"
#include "platform/ui/ToolBar.h"
#include "shell/RegistroTelas.h"
#include "testsupport/TestDatabase.h"
#include "testsupport/ValoresLidos.h"
#include "transport/effectivation/FormExped.h"
#include "transport/effectivation/ServicoExpedicao.h"

#include <QApplication>
#include <QKeyEvent>
#include <QStringList>

#include <chrono>
#include <thread>

namespace {

// These codes are repeated as literals in the set-up inserts, and 6501 also in the expected
// histories ("AT/Carregamento Expedido./6501"), so a change here has to be made there too.
constexpr int UsuarioExpedicao = 6501;
constexpr int OutroUsuario = 6502;
constexpr int OutraEmpresa = 5002;

using teste::Inteiro;
using teste::Texto;

class ExpedicaoTest : public ValidacaoTest
{
protected:
    static void SetUpTestSuite()
    {
        ValidacaoTest::SetUpTestSuite();
        // The conflict clause lets the suite run again on a database that already holds these
        // rows.
        ExecutaSQL(QStringLiteral("insert into par (parcod, pardes) values (6501, 'USUARIO'), "
                                  "(6502, 'OUTRO USUARIO'), (5002, 'OUTRA EMPRESA') on conflict "
                                  "do nothing"));
        ExecutaSQL(QStringLiteral("insert into emp (empparcod) values (5002) on conflict do "
                                  "nothing"));
        // Clear of the small fixed codes the map reprint tests of this program use.
        ExecutaSQL(QStringLiteral("select setval('car_carcod_seq', greatest(1000, "
                                  "(select last_value from car_carcod_seq)))"));
    }

    // The user is set after the base set-up, so it is the value standing when the test body
    // starts.
    void SetUp() override
    {
        ValidacaoTest::SetUp();
        Sessao.CodigoUsuario = UsuarioExpedicao;
    }
};

// A loading of `empresa` whose history passed through `historico` (each row closed but the
// last, which is the loading's status).
int Carregamento(const QStringList &historico, int empresa = EmpresaTeste)
{
    // The history must not be empty, because its last entry becomes the loading's status. The code
    // comes from the sequence, so a loading created later has a higher one.
    const int car = Inteiro(QStringLiteral("insert into car (carcod, carempparcod, carsta) values "
                                           "(nextval('car_carcod_seq'), :0, :1) returning carcod"),
                            VarArrayOf({Variant(empresa), Variant(historico.last())}));
    // Start times are one hour apart, beginning two days ago. For MT, MP, FT the rows start at 48,
    // 47 and 46 hours before now; MT and MP are closed one day ago, and FT, the last, keeps a null
    // end.
    for (int i = 0; i < historico.size(); ++i)
        ExecutaSQL(QStringLiteral("insert into cars (carscarcod, carscarempparcod, carscarsta, "
                                  "carsdhi, carsdhf) values (:0, :1, :2, now() - interval '2 "
                                  "days' + :3 * interval '1 hour', case when :4 then now() - "
                                  "interval '1 day' end)"),
                   VarArrayOf({Variant(car), Variant(empresa), Variant(historico[i]), Variant(i),
                               Variant(i + 1 < historico.size())}));
    return car;
}

// The loading's history in insertion order: status, closed or open, observation, user.
QString Historico(int car)
{
    // An asterisk marks a closed row, and the part after the bar is the status in car. A loading
    // made with MT, MP, FT reads "MT* MP* FT | FT". The coalesce calls matter because joining a
    // null observation or user would turn the whole entry null, and string_agg would then drop the
    // row.
    return Texto(QStringLiteral("select string_agg(carscarsta || case when carsdhf is null then "
                                "'' else '*' end || coalesce('/' || carsobs, '') || "
                                "coalesce('/' || carsparcod, ''), ' ' order by carscod) from "
                                "cars where carscarcod = :0"),
                 Variant(car)) +
           QStringLiteral(" | ") +
           Texto(QStringLiteral("select carsta from car where carcod = :0"), Variant(car));
}

QString Recusa(int car, int usuario, TDatabase *banco = nullptr)
{
    // Only the refusal type is turned into text. An empty result means the expedition went
    // through, and other exceptions reach the caller.
    try {
        TServicoExpedicao::Expedir(EmpresaTeste, car, usuario, banco);
    } catch (const TRecusaExpedicao &e) {
        return e.Message();
    }
    return QString();
}

} // namespace

// Only invoiced and mapped loadings of the company, neither cancelled nor expedited, are
// offered, newest first.
TEST_F(ExpedicaoTest, SearchOffersOnlyInvoicedMappedLoadings)
{
    const int pronto =
        Carregamento({QStringLiteral("MT"), QStringLiteral("MP"), QStringLiteral("FT")});
    // Invoiced first and mapped afterwards, so its current status is MP. It must be offered all
    // the same, which shows that the passage through FT and MP counts, not their order or which
    // came last.
    const int faturadoAntes =
        Carregamento({QStringLiteral("MT"), QStringLiteral("FT"), QStringLiteral("MP")});
    const int soMapeado = Carregamento({QStringLiteral("MT"), QStringLiteral("MP")});
    const int soFaturado = Carregamento({QStringLiteral("MT"), QStringLiteral("FT")});
    const int expedido =
        Carregamento({QStringLiteral("MP"), QStringLiteral("FT"), QStringLiteral("AT")});
    const int cancelado =
        Carregamento({QStringLiteral("MP"), QStringLiteral("FT"), QStringLiteral("EX")});
    const int outraEmpresa =
        Carregamento({QStringLiteral("MP"), QStringLiteral("FT")}, OutraEmpresa);

    auto q = AbreConsultaSQL(TServicoExpedicao::SqlBuscaExpedicao(EmpresaTeste),
                             Variant(QStringLiteral("%")));
    QList<int> oferecidos;
    for (; !q->Eof(); q->Next())
        oferecidos << q->Fields(0).AsInteger();
    // The list is compared whole and in order: faturadoAntes was created after pronto and comes
    // first. Another eligible loading of the test company left in the database would break this.
    EXPECT_EQ(oferecidos, (QList<int>{faturadoAntes, pronto}));
    for (int car : {soMapeado, soFaturado, expedido, cancelado, outraEmpresa})
        EXPECT_FALSE(TServicoExpedicao::Expedivel(EmpresaTeste, car)) << car;
    EXPECT_TRUE(TServicoExpedicao::Expedivel(EmpresaTeste, pronto));
}

// The expedition closes the row of the loading's status, adds one AT row and moves the loading;
// a second one is refused and touches nothing.
TEST_F(ExpedicaoTest, ExpeditesOnceAndRefusesTheSecondTime)
{
    const int car =
        Carregamento({QStringLiteral("MT"), QStringLiteral("MP"), QStringLiteral("FT")});
    TServicoExpedicao::Expedir(EmpresaTeste, car, UsuarioExpedicao);
    // The FT row, open until now, gains its asterisk, and the new AT row stays open with the
    // observation and the user's code.
    const QString esperado = QStringLiteral("MT* MP* FT* AT/Carregamento Expedido./6501 | AT");
    EXPECT_EQ(Historico(car), esperado);
    // The history string shows only that a row is closed, not when. The end times are kept apart
    // so that a second attempt rewriting one of them is noticed. string_agg skips nulls, so the
    // open AT row adds nothing here.
    const QString fim = Texto(QStringLiteral("select string_agg(carsdhf::text, ',' order by "
                                             "carscod) from cars where carscarcod = :0"),
                              Variant(car));
    EXPECT_EQ(Recusa(car, OutroUsuario), TServicoExpedicao::TextoJaExpedido);
    EXPECT_EQ(Historico(car), esperado);
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(carsdhf::text, ',' order by carscod) from "
                                   "cars where carscarcod = :0"),
                    Variant(car)),
              fim);
}

// A failed write rolls the whole expedition back: the loading keeps its status and history.
TEST_F(ExpedicaoTest, FailedExpeditionWritesNothing)
{
    const int car = Carregamento({QStringLiteral("MP"), QStringLiteral("FT")});
    const QString antes = Historico(car);
    // The suite inserts no user 999999; the expected failure depends on that code staying absent
    // from par.
    EXPECT_THROW(TServicoExpedicao::Expedir(EmpresaTeste, car, 999999), Exception);
    EXPECT_EQ(Historico(car), antes);
}

// The invoices' totals and the moment the loading was assembled.
TEST_F(ExpedicaoTest, SummaryOfTheLoadingsInvoices)
{
    const int car =
        Carregamento({QStringLiteral("MT"), QStringLiteral("MP"), QStringLiteral("FT")});
    ExecutaSQL(QStringLiteral("insert into par (parcod, pardes) values (6503, 'CLIENTE') on "
                              "conflict do nothing"));
    // The two invoices take numbers 9001 and 9002. Their sums are 100.5 + 50.25 = 150.75 in value,
    // 10 + 2.5 = 12.5 in weight and 2 + 1 = 3 in volumes.
    int numero = 9001;
    for (const auto &[valor, peso, vol] :
         QList<std::tuple<double, double, double>>{{100.5, 10, 2}, {50.25, 2.5, 1}})
        ExecutaSQL(QStringLiteral("insert into nf (nfempparcod, nfparcod, nfnum, nfvl, "
                                  "nfpesobruto, nfvol, nfcarcod) values (:0, 6503, :1, :2, :3, "
                                  ":4, :5)"),
                   VarArrayOf({Variant(EmpresaTeste), Variant(numero++), Variant(valor),
                               Variant(peso), Variant(vol), Variant(car)}));
    const TResumoExpedicao r = TServicoExpedicao::Resumo(EmpresaTeste, car);
    EXPECT_EQ(r.Qtde, 2);
    EXPECT_DOUBLE_EQ(r.Valor, 150.75);
    EXPECT_DOUBLE_EQ(r.Peso, 12.5);
    EXPECT_DOUBLE_EQ(r.Volume, 3);
    // The expected moment is the start of the MT row, not that of the later MP or FT rows.
    EXPECT_EQ(r.DataHora,
              RetornaValorSQL(QStringLiteral("select carsdhi from cars where carscarcod = :0 and "
                                             "carscarsta = 'MT'"),
                              Variant(car))
                  .AsDateTime());
}

// Two stations expediting the same loading: the second waits for the first's lock, then reads
// the refusal; one AT row is written.
TEST_F(ExpedicaoTest, TwoStationsExpeditingAtOnce)
{
    const int car = Carregamento({QStringLiteral("MP"), QStringLiteral("FT")});
    // The outer transaction keeps the first expedition uncommitted, and its lock held, after
    // Expedir returns, until the Commit below.
    dbvux().StartTransaction();
    TServicoExpedicao::Expedir(EmpresaTeste, car, UsuarioExpedicao);
    // The starting text differs from both outcomes: an empty string would mean the second
    // expedition was accepted, and the refusal text that it was turned down.
    QString recusa = QStringLiteral("não terminou");
    std::thread estacao([&] {
        try {
            // The second station needs its own connection; on the first one it would share the
            // open transaction and have no lock to wait for.
            recusa = Recusa(car, OutroUsuario, &TestDatabase::OutraEstacao());
        } catch (const Exception &e) {
            recusa = e.Message();
        }
    });
    // Gives the second station time to reach the lock before the commit. If it is slower than
    // that, it finds the loading already expedited and is refused all the same, only without
    // having waited.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    dbvux().Commit();
    // The join comes before recusa is read, since the other thread writes it without a mutex.
    estacao.join();
    EXPECT_EQ(recusa, TServicoExpedicao::TextoJaExpedido);
    EXPECT_EQ(Historico(car), QStringLiteral("MP* FT* AT/Carregamento Expedido./6501 | AT"));
}

namespace {

// Answers the next message with `resposta`, checking its text.
void Responde(TScriptedDialogs &dialogs, const QString &texto, int resposta)
{
    // The answer is only queued here and runs when the message opens, so the text and result are
    // captured by value. Call this before the action that shows the message, once per message and
    // in the order they appear.
    dialogs.AnswerForm(QStringLiteral("TFormMens"), [texto, resposta](TForm &mens) {
        EXPECT_TRUE(mens.DialogText().endsWith(texto)) << mens.DialogText().toStdString();
        return resposta;
    });
}

} // namespace

// The screen: the loading's header read by itself; "&Expedir" on an expedited loading refused
// with its history untouched; closing asks: Cancel keeps the screen, Yes expedites and closes.
TEST_F(ExpedicaoTest, ScreenExpeditesAndAsksOnClosing)
{
    const int car =
        Carregamento({QStringLiteral("MT"), QStringLiteral("MP"), QStringLiteral("FT")});
    ExecutaSQL(QStringLiteral("insert into par (parcod, pardes) values (6503, 'CLIENTE') on "
                              "conflict do nothing"));
    ExecutaSQL(QStringLiteral("insert into nf (nfempparcod, nfparcod, nfnum, nfvl, nfpesobruto, "
                              "nfvol, nfcarcod) values (:0, 6503, 9003, 250, 12.5, 4, :1)"),
               VarArrayOf({Variant(EmpresaTeste), Variant(car)}));
    const int expedido =
        Carregamento({QStringLiteral("MP"), QStringLiteral("FT"), QStringLiteral("AT")});

    TFormExped *tela = nullptr;
    {
        TEscopoAberturaTela escopo(QStringLiteral("formexped"));
        tela = MostrarForm(FormExped);
    }
    ASSERT_NE(tela, nullptr);
    // With no loading open yet there is nothing to expedite.
    EXPECT_FALSE(tela->tbExpedir->Enabled());

    // "&Buscar" offers the expeditable loading, never the expedited one; the choice is shown.
    dialogs.AnswerForm(QStringLiteral("TFormL2"), [&](TForm &form) -> TModalResult {
        auto &d = dynamic_cast<TFormL2 &>(form);
        EXPECT_FALSE(d.Consulta()->Locate(QStringLiteral("carcod"), expedido));
        // This second search leaves the query on the wanted row, which is the one the Enter key
        // then picks.
        EXPECT_TRUE(d.Consulta()->Locate(QStringLiteral("carcod"), car));
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(d.DBGridB, &enter);
        // No result is given from here, as the choice has to come from the key press on the grid.
        return mrNone;
    });
    tela->tbBuscar->Click();
    ASSERT_TRUE(tela->QueryCar->Active());
    EXPECT_EQ(tela->QueryCar->FieldByName(QStringLiteral("carcod")).AsInteger(), car);
    EXPECT_TRUE(tela->tbExpedir->Enabled());

    tela->AbreCarregamento(expedido);
    // The button stays enabled for an expedited loading, so the refusal below comes from the click
    // itself and not from a disabled button.
    EXPECT_TRUE(tela->tbExpedir->Enabled());
    const QString antes = Historico(expedido);
    Responde(dialogs, TServicoExpedicao::TextoJaExpedido, mrOk);
    tela->tbExpedir->Click();
    EXPECT_EQ(Historico(expedido), antes);

    tela->AbreCarregamento(car);
    EXPECT_EQ(tela->PanelCodigo->Caption(),
              QStringLiteral(" Código => ") +
                  QStringLiteral("%1").arg(car, 10, 10, QLatin1Char('0')));
    EXPECT_EQ(tela->EditQtde->Text(), QStringLiteral("1"));
    EXPECT_EQ(tela->EditStatus->Text(), QStringLiteral("FT"));
    EXPECT_FALSE(tela->EditData->Text().isEmpty());
    tela->resize(560, 260);
    SalvaImagem(*tela, QStringLiteral("FormExped.png"));

    const QString pergunta = QStringLiteral("Deseja expedir este carregamento antes de sair?");
    Responde(dialogs, pergunta, mrCancel);
    tela->Close();
    EXPECT_TRUE(tela->isVisible());
    EXPECT_EQ(Historico(car), QStringLiteral("MT* MP* FT | FT"));

    Responde(dialogs, pergunta, mrYes);
    // Yes leads to a second message, the confirmation of the expedition, so both answers are
    // queued before closing.
    Responde(dialogs, TServicoExpedicao::TextoExpedido, mrOk);
    tela->Close();
    ProcessaLiberacoes();
    // The screen counts as closed whether the form is already destroyed, leaving the pointer null,
    // or merely hidden.
    EXPECT_TRUE(!FormExped || !FormExped->isVisible());
    EXPECT_EQ(Historico(car), QStringLiteral("MT* MP* FT* AT/Carregamento Expedido./6501 | AT"));
    // Destroys a form that was only hidden, so it does not outlive the test; deleting null does
    // nothing.
    delete FormExped.data();
}
