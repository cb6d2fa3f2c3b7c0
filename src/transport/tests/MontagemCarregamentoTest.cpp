/*
 * Runs the assembly of loadings against a database: each test sets orders up, saves them through
 * Grava or TServicoMontagemCarregamento::Vincular, and reads the order, loading and invoice rows
 * back with SQL. A save answers with the orders it refused, so an empty list means it went
 * through, and one refused order leaves nothing of the save behind. The tests also cover the
 * driver's unsettled loadings and licence, the order list and the dialog of cuts. Row counts and
 * fixed order codes are compared directly, so a row added to a set-up can change results further
 * down the same test.
 */
#include "transport/tests/MontagemCarregamentoTestSupport.h"

#include "core/data/TransacaoEstacoes.h"
#include "platform/db/TCommandBatch.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Button.h"
#include "platform/ui/ScriptedDialogs.h"
#include "sales/DMCarregamento.h"
#include "transport/loadings/FormInfoPedidoCorte.h"
#include "transport/loadings/ServicoMontagemCarregamento.h"

#include <QCoreApplication>
#include <QDir>

#include <chrono>
#include <thread>

// Each loading mode lists its own status and leaves the order in the status the mode asks; in
// mode F the loading ends invoiced and the order's invoice takes the loading, driver and vehicle.
TEST_F(MontagemCarregamentoTest, ModosDeCarregamento)
{
    struct Caso
    {
        // Written to confcarregpvsta before the save; it decides which order status the save
        // accepts.
        const char *modo;
        // The status the order is given before the save; a refused order must still have it
        // afterwards.
        const char *pvsta;
        bool aceito;
        const char *depois; // the order after the save
        const char *carsta;
    };
    // A takes AA, M takes MP and F takes FT, while X refuses even AA. Refused rows leave depois
    // and carsta null, which holds because the loop goes on to the next case before reading them.
    const Caso casos[] = {
        {"A", "AA", true, "MT|t|31.00", "MT"}, {"A", "MP", false, nullptr, nullptr},
        {"M", "MP", true, "MT|t|31.00", "MT"}, {"M", "AA", false, nullptr, nullptr},
        {"F", "FT", true, "FT|t|", "FT"},      {"F", "AA", false, nullptr, nullptr},
        {"X", "AA", false, nullptr, nullptr},
    };
    // Raised before each use, so the seven cases run on orders 101 to 107 and none meets an order
    // already loaded by an earlier case.
    int pvcod = 100;
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.modo) + " " + c.pvsta);
        Conf(QStringLiteral("confcarregpvsta"), QString::fromLatin1(c.modo));
        ++pvcod;
        PedidoCarregavel(pvcod, QString::fromLatin1(c.pvsta));
        // Every case gets an invoice, numbered like its order, not just mode F: the other modes
        // must show that they leave it untouched.
        ExecutaSQL(QStringLiteral("insert into nf (nfempparcod, nfparcod, nfnum, nfserie, "
                                  "nfpvcod, nfsta, nfopnfcod) values (1, :0, :1, '1', :1, 'FT', "
                                  ":2)"),
                   VarArrayOf({Variant(ClienteCar), Variant(pvcod), Variant(OpnfGerencial)}));
        // Loadings of earlier accepted cases are still in the table, so a refusal is checked
        // against this count and not against zero.
        const int antes = Numero(QStringLiteral("select count(*) from car"));
        TVinculoCarregamento v;
        v.Pedidos = {pvcod};
        const QList<int> recusados = Grava(v);
        if (!c.aceito) {
            EXPECT_EQ(recusados, QList<int>{pvcod});
            EXPECT_EQ(Numero(QStringLiteral("select count(*) from car")), antes);
            EXPECT_EQ(PedidoLido(pvcod), QStringLiteral("%1|f|").arg(c.pvsta));
            continue;
        }
        EXPECT_TRUE(recusados.isEmpty());
        EXPECT_EQ(PedidoLido(pvcod), QString::fromLatin1(c.depois));
        // Grava returns only refusals, so the number of the new loading is taken from the order
        // that now points to it.
        const int car = Numero(QStringLiteral("select pvcarcod from pv where pvcod = :0"), pvcod);
        EXPECT_EQ(Texto(QStringLiteral("select carsta from car where carcod = :0"), car),
                  QString::fromLatin1(c.carsta));
        // concat_ws skips nulls, so an invoice without loading, driver and vehicle reads as an
        // empty text and not as a row of bars.
        const QString nota = Texto(QStringLiteral("select concat_ws('|', nfcarcod, nfcarcodorig, "
                                                  "nfmotparcod, nfveicod) from nf where nfpvcod "
                                                  "= :0"),
                                   pvcod);
        // QByteArray compares the characters; == between two char pointers would compare
        // addresses.
        if (QByteArray(c.modo) == "F")
            EXPECT_EQ(nota, QStringLiteral("%1|%1|%2|%3").arg(car).arg(Motorista).arg(Veiculo));
        else
            EXPECT_EQ(nota, QString());
    }
}

// An order no longer free at the save (blocked, already loaded, of another company, not
// released by the blind check) is named and nothing of the save stays; a stored 0 is no loading,
// and once written the order's loading is a key.
TEST_F(MontagemCarregamentoTest, PedidosIndisponiveisNaGravacao)
{
    for (int pv : {201, 202, 203, 205})
        PedidoCarregavel(pv, QStringLiteral("AA"));
    // The 2 puts this order in another company, the one reason it is refused below.
    PedidoCarregavel(204, QStringLiteral("AA"), 2);
    ExecutaSQL(QStringLiteral("update pv set pvbloq = 'S' where pvcod = 202"));
    ExecutaSQL(QStringLiteral("update pv set pvcarcod = :0 where pvcod = 203"), Carregamento());
    // The update writes 0 and the column reads back as null, so the database itself turns it. A 0
    // left in place would match no loading once the column is a key; coalesce makes the null
    // visible as text.
    ExecutaSQL(QStringLiteral("update pv set pvcarcod = 0 where pvcod = 201"));
    EXPECT_EQ(Texto(QStringLiteral("select coalesce(pvcarcod::text, 'NULL') from pv where pvcod "
                                   "= 201")),
              QStringLiteral("NULL"));
    const int carros = Numero(QStringLiteral("select count(*) from car"));
    TVinculoCarregamento v;
    // Given from highest to lowest, while the refusals are expected in rising order: the answer
    // does not follow the order of the request.
    v.Pedidos = {205, 204, 203, 202, 201};
    EXPECT_EQ(Grava(v), (QList<int>{202, 203, 204}));
    EXPECT_EQ(Numero(QStringLiteral("select count(*) from car")), carros);
    // 201 was free and is not among the refusals, yet it stays unmarked, because the refusal of
    // 202, 203 and 204 undoes the save for the whole list.
    EXPECT_EQ(PedidoLido(201), QStringLiteral("AA|f|"));

    // With the blind check by order: only released orders (or book-stock-only operations) go.
    v.Pedidos = {201, 205};
    v.ConferenciaCega = true;
    // Only 201 is released, so the next save names 205 alone; 205 then passes without a release
    // once its operation is changed to OpnfContabil.
    ExecutaSQL(QStringLiteral("update pv set pv_conf_cega_liberado = 'S' where pvcod = 201"));
    EXPECT_EQ(Grava(v), QList<int>{205});
    ExecutaSQL(QStringLiteral("update pv set pvopnfcod = :0 where pvcod = 205"), OpnfContabil);
    EXPECT_TRUE(Grava(v).isEmpty());
    EXPECT_EQ(PedidoLido(201), QStringLiteral("MT|t|31.00"));
    // No loading 999999 exists, so the key on pvcarcod must refuse the update.
    EXPECT_THROW(ExecutaSQL(QStringLiteral("update pv set pvcarcod = 999999 where pvcod = 205")),
                 Exception);
    // One order takes the singular sentence; several take the plural, with the numbers joined by a
    // comma and a space.
    EXPECT_EQ(TServicoMontagemCarregamento::TextoPedidosIndisponiveis({7}),
              QStringLiteral("O pedido 7 não está disponível para esta montagem de carregamento. "
                             "Complete seu carregamento e clique novamente em \"Gravar\""));
    EXPECT_EQ(TServicoMontagemCarregamento::TextoPedidosIndisponiveis({7, 9}),
              QStringLiteral("Os pedidos 7, 9 não estão disponíveis para esta montagem de "
                             "carregamento. Complete seu carregamento e clique novamente em "
                             "\"Gravar\""));
}

// A driver's unsettled loadings: whole days before today, outgoing invoices not removed, per
// loading and title; days 0 never count. The save blocks such a driver. The licence holds
// through its last day.
TEST_F(MontagemCarregamentoTest, MotoristaPendenteEHabilitacao)
{
    ExecutaSQL(QStringLiteral("insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, "
                              "opnfsta, opnfesp) values (9010, 'COMPRA', 'E', 'CO', 'G', 'NF') "
                              "on conflict do nothing"));
    // One model serves the whole test while the rows change beneath it, so its answers have to
    // come from the database at each call and not from values kept since construction.
    const ModeloMotorista modelo(Motorista);
    struct Caso
    {
        const char *nome;
        int diasAtras;    // the loading's age
        int dias;         // the configured days
        const char *nota; // nfsta / opnf / effectivated / title: 0 none, 1 open, 2 settled
        bool pendente;
    };
    // With 5 days configured, an age of 6 is pending and an age of 5 is not, so the age must
    // exceed the limit. Once a title exists it decides in place of the effectivation: an
    // effectivated invoice with an open title is pending, and one not effectivated with a settled
    // title is not.
    const Caso casos[] = {
        {"sem titulo em aberto", 6, 5, "FT/9001/N/0", true},
        {"no limite dos dias", 5, 5, "FT/9001/N/0", false},
        {"dias zero", 30, 0, "FT/9001/N/0", false},
        {"nota efetivada", 6, 5, "FT/9001/S/0", false},
        {"nota excluida", 6, 5, "EX/9001/N/0", false},
        {"nota de entrada", 6, 5, "FT/9010/N/0", false},
        {"titulo em aberto", 6, 5, "FT/9001/S/1", true},
        {"titulo quitado", 6, 5, "FT/9001/N/2", false},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // Rows that point to others go first: instalments, titles, invoices, then the orders'
        // link, and the loadings last. Each case then sees only its own loading.
        for (const char *sql : {"delete from cprpg", "delete from cpr", "delete from nf",
                                "update pv set pvcarcod = null", "delete from car"})
            ExecutaSQL(QString::fromLatin1(sql));
        const int car = Carregamento(Variant(Motorista));
        ExecutaSQL(QStringLiteral("update car set carcadhorario = now() - :0 * interval '1 day' "
                                  "where carcod = :1"),
                   VarArrayOf({Variant(c.diasAtras), Variant(car)}));
        // "FT/9001/S/1" gives status FT, operation 9001, effectivated, with an open title.
        const QStringList n = QString::fromLatin1(c.nota).split(QLatin1Char('/'));
        // An invoice counts as effectivated when nfefetusuparcod is filled; the driver's code
        // merely serves as a value for it, and null means not effectivated.
        const int nf =
            RetornaValorSQL(
                QStringLiteral("insert into nf (nfempparcod, nfparcod, nfnum, "
                               "nfserie, nfsta, nfopnfcod, nfvl, nfcarcod, "
                               "nfefetusuparcod) values (1, :0, 1, '1', :1, :2, 100, "
                               ":3, :4) returning nfcod"),
                VarArrayOf({Variant(ClienteCar), Variant(n[0]), Variant(n[1].toInt()), Variant(car),
                            n[2] == QLatin1String("S") ? Variant(Motorista) : Variant::Null()}))
                .AsInteger();
        if (n[3] != QLatin1String("0")) {
            ExecutaSQL(QStringLiteral("insert into cpr (cprempparcod, cprcod, cprparcod, "
                                      "cprnfcod) values (1, 1, :0, :1)"),
                       VarArrayOf({Variant(ClienteCar), Variant(nf)}));
            // The instalments of 60 and 40 add up to the invoice's 100. The first is always
            // settled, so the open title is a partly paid one: a single instalment in A is enough
            // to keep the loading pending.
            ExecutaSQL(QStringLiteral("insert into cprpg (cprpgcprempparcod, cprpgcprcod, "
                                      "cprpgcod, cprpgv, cprpgsta) values (1, 1, 1, 60, 'E'), "
                                      "(1, 1, 2, 40, :0)"),
                       n[3] == QLatin1String("2") ? QStringLiteral("E") : QStringLiteral("A"));
        }
        EXPECT_EQ(modelo.PossuiCarregamentoPendente(c.dias), c.pendente);
    }

    // The save blocks a driver with unsettled loadings, only with days above 0.
    ExecutaSQL(QStringLiteral("update mot set motbloqauto = 'N'"));
    // The last case left an invoice six days old, not effectivated, with a settled title. Without
    // the title it is pending again at 5 days, like the first case.
    for (const char *sql : {"delete from cprpg", "delete from cpr"})
        ExecutaSQL(QString::fromLatin1(sql));
    PedidoCarregavel(301, QStringLiteral("AA"));
    TVinculoCarregamento v;
    v.Pedidos = {301};
    v.Motorista = Motorista;
    v.DiasBloqueioMotorista = 0;
    EXPECT_TRUE(Grava(v).isEmpty());
    EXPECT_FALSE(modelo.UsaBloqueioAutomatico());
    PedidoCarregavel(302, QStringLiteral("AA"));
    v.Pedidos = {302};
    v.DiasBloqueioMotorista = 5;
    // Pending loadings do not refuse the save: the order is loaded and the driver is marked as
    // blocked.
    EXPECT_TRUE(Grava(v).isEmpty());
    EXPECT_TRUE(modelo.UsaBloqueioAutomatico());

    // The licence: expired yesterday, valid through today, none read as expired.
    for (const auto &[validade, vencida] :
         {std::pair{"current_date - 1", true}, std::pair{"current_date", false},
          std::pair{"current_date + 1", false}, std::pair{"null", true}}) {
        SCOPED_TRACE(validade);
        // The date goes in as part of the statement, because a bound value would not be evaluated
        // as an expression such as current_date - 1.
        ExecutaSQL(QStringLiteral("update mot set motcnhvalidade = %1")
                       .arg(QString::fromLatin1(validade)));
        EXPECT_EQ(modelo.CnhVencida(), vencida);
    }
}

// Two stations marking order 7: the second waits for the first's transaction, then writes
// nothing and names 7; its next save, without 7, goes through. Saves at once get distinct
// numbers.
TEST_F(MontagemCarregamentoTest, DuasEstacoesMontandoOMesmoPedido)
{
    for (int pv : {7, 8, 9})
        PedidoCarregavel(pv, QStringLiteral("AA"));
    // Held open by hand, so that order 7 stays marked but not committed while the other station
    // tries to take it.
    dbvux().StartTransaction();
    const int primeiro = Carregamento();
    TVinculoCarregamento v;
    v.Carregamento = primeiro;
    v.Empresa = 1;
    v.Pedidos = {7, 8};
    ASSERT_TRUE(TServicoMontagemCarregamento::Vincular(v).isEmpty());
    QList<int> recusados;
    int segundo = 0;
    // The thread works on its own connection and writes recusados and segundo by reference; they
    // may be read here only after the join.
    std::thread estacao([&] {
        TDatabase &outra = TestDatabase::OutraEstacao();
        TEscopoTransacaoEm transacao(outra);
        TCommandBatch car(outra);
        // Add returns the statement's place in the batch, by which the new carcod is read once
        // Execute has run.
        const int i = car.Add(QStringLiteral("insert into car (carcod, carempparcod, carsta) "
                                             "values (nextval('car_carcod_seq'), 1, 'MT') "
                                             "returning carcod"));
        car.Execute();
        segundo = car.Value(i).AsInteger();
        TVinculoCarregamento w;
        w.Carregamento = segundo;
        w.Empresa = 1;
        w.Pedidos = {9, 7};
        // This is where the second station waits for order 7. Order 9 is free, but the refusal of
        // 7 skips Confirmar, so leaving the scope undoes the loading inserted above as well.
        recusados = TServicoMontagemCarregamento::Vincular(w, &outra);
        if (recusados.isEmpty())
            transacao.Confirmar();
    });
    // Gives the other station time to reach the wait. Should it arrive later, it finds 7 already
    // taken and the results are the same, but the waiting itself is not exercised.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // Must come before the join: the station waits for this transaction to end, and joining first
    // would leave both waiting for each other.
    dbvux().Commit();
    estacao.join();
    EXPECT_EQ(recusados, QList<int>{7});
    // Only the first station's loading is left, the second's having gone with its transaction.
    EXPECT_EQ(Numero(QStringLiteral("select count(*) from car")), 1);
    EXPECT_EQ(Numero(QStringLiteral("select pvcarcod from pv where pvcod = 7")), primeiro);
    EXPECT_EQ(PedidoLido(9), QStringLiteral("AA|f|"));
    TVinculoCarregamento w;
    w.Pedidos = {9};
    EXPECT_TRUE(Grava(w).isEmpty());
    EXPECT_EQ(PedidoLido(9), QStringLiteral("MT|t|31.00"));
    EXPECT_EQ(Numero(QStringLiteral("select count(distinct carnum) from car")), 2);
}

// The order list: free orders of the loadable status by route, locality (the delivery address's
// when the order has one), client and order; never counter, blocked, future, loaded orders or
// orders with nothing to load; a stored 0 is free. A saved loading lists its own orders.
TEST_F(MontagemCarregamentoTest, ListaDePedidosDaMontagem)
{
    const int entrega = PreparaRotas();
    for (int pv = 401; pv <= 408; ++pv)
        PedidoCarregavel(pv, QStringLiteral("AA"));
    const int car = Carregamento();
    // Each order from 402 to 405, and 407 and 408, is ruled out for a single reason, so a wrong
    // listing points to the rule that failed. 401 and 406 stay free.
    for (const QString &sql : {
             QStringLiteral("update pv set pvcarcod = 0 where pvcod = 401"),
             QStringLiteral("update pv set pvcanal = 'BL' where pvcod = 402"),
             QStringLiteral("update pv set pvbloq = 'S' where pvcod = 403"),
             QStringLiteral("update pv set pvdtprog = current_date + 1 where pvcod = 404"),
             QStringLiteral("update pv set pvcarcod = %1 where pvcod = 405").arg(car),
             QStringLiteral("update pv set pvcliendcod = %1 where pvcod = 406").arg(entrega),
             QStringLiteral("update pv set pvsta = 'MP' where pvcod = 407"),
             QStringLiteral("update pvi set pviqtdeatecar = 0 where pvipvcod = 408"),
         })
        ExecutaSQL(sql);
    TQuery lista(&dbvux());
    // Turns a listing into one text, an order per entry with route, locality and value, so a
    // single comparison checks both which orders appear and their sequence.
    const auto listados = [&lista](int carregamento, const TFiltroMontagem &filtro) {
        TServicoMontagemCarregamento::PreparaListaPedidos(lista, carregamento, filtro);
        lista.Open();
        QStringList linhas;
        for (; !lista.Eof(); lista.Next())
            linhas << QStringLiteral("%1 %2 %3 %4")
                          .arg(lista.FieldByName(QStringLiteral("pvcod")).AsInteger())
                          .arg(lista.FieldByName(QStringLiteral("rotades")).AsString(),
                               lista.FieldByName(QStringLiteral("locdes")).AsString(),
                               lista.FieldByName(QStringLiteral("valor")).AsString());
        return linhas.join(QLatin1Char(';'));
    };
    TFiltroMontagem todos;
    // Loading 0 stands for one not saved yet and lists the free orders. 406 shows BAIRRO because
    // its delivery address replaces the client's own locality.
    EXPECT_EQ(listados(0, todos), QStringLiteral("401 ROTA A CENTRO 31;406 ROTA B BAIRRO 31"));
    EXPECT_EQ(listados(car, todos), QStringLiteral("405 ROTA A CENTRO 31"));
    TFiltroMontagem outra;
    outra.Empresas = {2};
    EXPECT_EQ(listados(0, outra), QString());
    TFiltroMontagem operacao;
    operacao.Operacoes = {OpnfGerencial};
    operacao.ConferenciaCega = true;
    // Only 406 is released, so the filter with the blind check drops 401, which the unfiltered
    // list had shown.
    ExecutaSQL(QStringLiteral("update pv set pv_conf_cega_liberado = 'S' where pvcod = 406"));
    EXPECT_EQ(listados(0, operacao), QStringLiteral("406 ROTA B BAIRRO 31"));
}

// The cut dialog: shown only when a chosen order has an item attended differently from what was
// ordered; "&Sim" goes on, "&Não" stops.
TEST_F(MontagemCarregamentoTest, DialogoDeCortes)
{
    PedidoCarregavel(501, QStringLiteral("AA")); // 3 ordered, 2 attended: a cut
    PedidoCarregavel(502, QStringLiteral("AA"));
    // Makes attended equal to ordered, which leaves 502 without a cut.
    ExecutaSQL(QStringLiteral("update pvi set pviqtdeate = pviqtde where pvipvcod = 502"));
    TScriptedDialogs dialogs;
    EXPECT_TRUE(TFormInfoPedidoCorte::ConfirmaCortes({502}));
    // No answer was scripted and no dialog recorded, so the true came without asking.
    EXPECT_TRUE(dialogs.Records().isEmpty());
    QString itens;
    for (const auto &[botao, esperado] : {std::pair{"bbSim", true}, std::pair{"bbNao", false}}) {
        // The handler runs while the dialog is up. It keeps its own copy of botao but writes itens
        // by reference, as that is checked after the dialog has closed.
        dialogs.AnswerForm(QStringLiteral("TFormInfoPedidoCorte"), [&itens,
                                                                    botao = QString::fromLatin1(
                                                                        botao)](TForm &f) {
            auto &dialogo = static_cast<TFormInfoPedidoCorte &>(f);
            itens =
                QStringLiteral("%1:%2")
                    .arg(dialogo.QInfoCorte->RecordCount())
                    .arg(dialogo.QInfoCorte->FieldByName(QStringLiteral("pvipvcod")).AsInteger());
            // Delivers the pending layout requests first, so that the picture shows the controls
            // in their final places.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            f.grab().save(QDir(QCoreApplication::applicationDirPath())
                              .filePath(QStringLiteral("FormInfoPedidoCorte.png")));
            (botao == QLatin1String("bbSim") ? dialogo.bbSim : dialogo.bbNao)->Click();
            // The click has set the modal result, and returning it hands the pressed button's
            // answer to ConfirmaCortes.
            return f.ModalResult();
        });
        EXPECT_EQ(TFormInfoPedidoCorte::ConfirmaCortes({501, 502}), esperado);
        // One row, belonging to 501: the dialog leaves out 502 although it was among the chosen
        // orders.
        EXPECT_EQ(itens, QStringLiteral("1:501"));
    }
    // Both scripted answers were used up, so the dialog did open in each round.
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}
