#include "RegrasPedidoTestSupport.h"

#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "sales/DMCarregamento.h"
#include "sales/ServicoCarregamento.h"

#include <chrono>
#include <thread>

namespace {

// Orders of companies 1 and 2 (codes are unique across companies), a user, a client and a reason of
// kind "C"; loadings built through the service.
class CarregamentoTest : public RegrasPedidoTest
{
protected:
    static constexpr int Usuario = 5901;
    static constexpr int ClienteCar = 5902;

    void SetUp() override
    {
        if (dbvux().InTransaction())
            dbvux().Rollback();
        // The loadings first: they name the users the base set-up deletes.
        for (const char *sql : {"delete from nf", "delete from cars",
                                "update pv set pvcarcod = null, pvcarcodorig = null",
                                "delete from car", "delete from vei", "delete from mot"})
            ExecutaSQL(QString::fromLatin1(sql));
        RegrasPedidoTest::SetUp();
        for (const char *sql : {"delete from tme", "delete from privesp"})
            ExecutaSQL(QString::fromLatin1(sql));
        Parceiro(Usuario);
        Cliente(ClienteCar);
        ExecutaSQL(QStringLiteral("insert into conf (confempparcod) values (2)"));
        ExecutaSQL(
            QStringLiteral("insert into tme (tmecod, tmedes, tmettme) values (3, 'ROTA', 'C')"));
        Sessao.CodigoUsuario = Usuario;
        Sessao.CodigoEmpresa = 1;
    }

    static void PedidoEm(int empresa, int pvcod, const QString &sta, const QString &bloq = "N")
    {
        ExecutaSQL(QStringLiteral("insert into pv (pvempparcod, pvcod, pvsta, pvopnfcod, "
                                  "pvcliparcod, pvbloq) values (:0, :1, :2, :3, :4, :5)"),
                   VarArrayOf({Variant(empresa), Variant(pvcod), Variant(sta),
                               Variant(OpnfGerencial), Variant(ClienteCar), Variant(bloq)}));
    }

    static TDadosCarregamento Dados()
    {
        TDadosCarregamento d;
        d.Empresa = 1;
        d.Observacao = QStringLiteral("Carregamento por Pedido");
        d.Cadastro = QDateTime(QDate(2026, 5, 4), QTime(10, 30));
        return d;
    }

    // Status, loading and original loading of an order.
    static QString Pedido(int empresa, int pvcod)
    {
        return Texto(QStringLiteral("select concat_ws('|', pvsta, coalesce(pvcarcod, 0), "
                                    "coalesce(pvcarcodorig, 0)) from pv where pvempparcod = :0 "
                                    "and pvcod = :1"),
                     VarArrayOf({Variant(empresa), Variant(pvcod)}));
    }

    static QString Carga(int carcod)
    {
        return Texto(QStringLiteral("select concat_ws('|', carsta, carnum, caracao, "
                                    "coalesce(cartmecod, 0)) from car where carcod = :0"),
                     carcod);
    }

    static QString Refusal(const std::function<void()> &f)
    {
        try {
            f();
        } catch (const Exception &e) {
            return e.Message();
        }
        return QString();
    }
};

const QString Indisponivel =
    QStringLiteral("Exclusão Cancelada! Este carregamento não mais está disponível para exclusão.");

} // namespace

// The save writes the loading and its orders together; another company's order is never touched
// (not even when its code is marked); the second loading of the company takes the next number.
TEST_F(CarregamentoTest, MontagemGravaCarregamentoEPedidos)
{
    for (int pv : {801, 802, 803})
        PedidoEm(1, pv, QStringLiteral("AA"));
    PedidoEm(2, 806, QStringLiteral("AA"));
    PedidoEm(1, 804, QStringLiteral("AA"));
    EXPECT_EQ(Refusal([] {
                  TServicoCarregamento::MontarCarregamento(Dados(), {801, 806});
              }),
              QStringLiteral("Pedidos não mais disponíveis para o carregamento: 806"));
    const TCarregamentoMontado car =
        TServicoCarregamento::MontarCarregamento(Dados(), {803, 801, 802});
    EXPECT_EQ(car.Pedidos, 3);
    EXPECT_EQ(car.Numero, 1);
    EXPECT_EQ(Carga(car.Codigo), QStringLiteral("MT|1|CARREGAMENTO VIA PEDIDO BALCAO|0"));
    EXPECT_EQ(Texto(QStringLiteral("select concat_ws('|', cartf, carobs, carcadusuparcod, "
                                   "carcadhorario) from car where carcod = :0"),
                    car.Codigo),
              QStringLiteral("F|Carregamento por Pedido|5901|2026-05-04 10:30:00"));
    for (int pv : {801, 802, 803})
        EXPECT_EQ(Pedido(1, pv), QStringLiteral("MT|%1|0").arg(car.Codigo));
    EXPECT_EQ(Texto(QStringLiteral("select concat_ws('|', pvaltusuparcod, pvalthorario) from pv "
                                   "where pvempparcod = 1 and pvcod = 801")),
              QStringLiteral("5901|2026-05-04 10:30:00"));
    EXPECT_EQ(Pedido(2, 806), QStringLiteral("AA|0|0"));
    EXPECT_EQ(TServicoCarregamento::MontarCarregamento(Dados(), {804}).Numero, 2);
    EXPECT_FALSE(dbvux().InTransaction());
}

// A marked order that is no longer free (loaded, billed, blocked, gone) refuses the save, names
// every such order and writes nothing.
TEST_F(CarregamentoTest, MontagemRecusaPedidosIndisponiveis)
{
    PedidoEm(1, 801, QStringLiteral("AA"));
    PedidoEm(1, 802, QStringLiteral("FT"));
    PedidoEm(1, 803, QStringLiteral("AA"), QStringLiteral("S"));
    PedidoEm(1, 805, QStringLiteral("AA"));
    ExecutaSQL(QStringLiteral("insert into car (carcod, carempparcod, carsta) values (77, 1, "
                              "'MT')"));
    ExecutaSQL(QStringLiteral("update pv set pvcarcod = 77 where pvcod = 805"));
    EXPECT_EQ(Refusal([] {
                  TServicoCarregamento::MontarCarregamento(Dados(), {801, 802, 803, 804, 805});
              }),
              QStringLiteral("Pedidos não mais disponíveis para o carregamento: 802, 803, 804, "
                             "805"));
    EXPECT_EQ(Numero(QStringLiteral("select count(*) from car")), 1);
    EXPECT_EQ(Pedido(1, 801), QStringLiteral("AA|0|0"));
    EXPECT_EQ(Refusal([] { TServicoCarregamento::MontarCarregamento(Dados(), {}); }),
              QStringLiteral("Selecione pelo menos um pedido."));
}

// Two stations marking the same order into two loadings: the second waits for the first, then
// writes nothing and names the order. Two loadings of one company built at once never wait on
// each other and get consecutive numbers.
TEST_F(CarregamentoTest, DuasEstacoesMontandoOMesmoPedido)
{
    PedidoEm(1, 801, QStringLiteral("AA"));
    PedidoEm(1, 802, QStringLiteral("AA"));
    dbvux().StartTransaction();
    const TCarregamentoMontado primeiro = TServicoCarregamento::MontarCarregamento(Dados(), {801});
    QString recusa;
    std::thread estacao([&recusa] {
        recusa = Refusal([] {
            TServicoCarregamento::MontarCarregamento(Dados(), {801, 802},
                                                     &TestDatabase::OutraEstacao());
        });
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    dbvux().Commit();
    estacao.join();
    EXPECT_EQ(recusa, QStringLiteral("Pedidos não mais disponíveis para o carregamento: 801"));
    EXPECT_EQ(Pedido(1, 801), QStringLiteral("MT|%1|0").arg(primeiro.Codigo));
    EXPECT_EQ(Pedido(1, 802), QStringLiteral("AA|0|0"));
    EXPECT_EQ(Numero(QStringLiteral("select count(*) from car")), 1);

    // Disjoint orders at once: the open transaction does not hold the other station back.
    PedidoEm(1, 803, QStringLiteral("AA"));
    dbvux().StartTransaction();
    const int a = TServicoCarregamento::MontarCarregamento(Dados(), {802}).Numero;
    const int b =
        TServicoCarregamento::MontarCarregamento(Dados(), {803}, &TestDatabase::OutraEstacao())
            .Numero;
    dbvux().Commit();
    // Consecutive, after the number the refused save drew (a gap: loading numbers are not
    // fiscal).
    EXPECT_GT(std::min(a, b), primeiro.Numero + 1);
    EXPECT_EQ(std::max(a, b), std::min(a, b) + 1);
}

// Removing a loading: refused (nothing written) while invoiced, and while separating unless its
// company allows it; otherwise the loading takes "EX" with the reason, its orders the status of
// confcarregpvsta (the fallback "AB" with the user's company blocking orders) and their invoices
// leave it.
TEST_F(CarregamentoTest, ExclusaoDoCarregamento)
{
    struct Caso
    {
        const char *carsta;
        const char *exccarmap;
        const char *carregpvsta;
        const char *bloqpv;
        QString erro;
        const char *status; // of the freed orders
    };
    const Caso casos[] = {
        {"MT", "N", "A", "N", QString(), "AA"},       {"MT", "N", "M", "N", QString(), "MP"},
        {"MT", "N", "F", "N", QString(), "FT"},       {"MT", "N", "X", "S", QString(), "AB"},
        {"MT", "N", "X", "N", QString(), "AA"},       {"MP", "N", "A", "N", Indisponivel, nullptr},
        {"MP", "S", "A", "N", QString(), "AA"},       {"FT", "S", "A", "N", Indisponivel, nullptr},
        {"EX", "S", "A", "N", Indisponivel, nullptr},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.carsta) + " " + c.exccarmap + " " + c.carregpvsta);
        for (const char *sql : {"delete from nf", "delete from pv", "delete from car"})
            ExecutaSQL(QString::fromLatin1(sql));
        ExecutaSQL(QStringLiteral("update conf set confexccarmap = :0, confcarregpvsta = :1, "
                                  "conf_usa_bloq_pv = :2 where confempparcod = 1"),
                   VarArrayOf({Variant(QString::fromLatin1(c.exccarmap)),
                               Variant(QString::fromLatin1(c.carregpvsta)),
                               Variant(QString::fromLatin1(c.bloqpv))}));
        PedidoEm(1, 801, QStringLiteral("AA"));
        PedidoEm(1, 802, QStringLiteral("AA"));
        PedidoEm(2, 806, QStringLiteral("AA"));
        const TCarregamentoMontado car =
            TServicoCarregamento::MontarCarregamento(Dados(), {801, 802});
        // 802 was billed on the loading.
        ExecutaSQL(
            QStringLiteral("update pv set pvsta = 'FT' where pvempparcod = 1 and pvcod = 802"));
        ExecutaSQL(QStringLiteral("insert into nf (nfempparcod, nfparcod, nfnum, nfserie, nfsta, "
                                  "nfpvcod, nfcarcod) values (1, :0, 1, '1', 'FT', 802, :1)"),
                   VarArrayOf({Variant(ClienteCar), Variant(car.Codigo)}));
        ExecutaSQL(QStringLiteral("update car set carsta = :0 where carcod = :1"),
                   VarArrayOf({Variant(QString::fromLatin1(c.carsta)), Variant(car.Codigo)}));
        const QString erro =
            Refusal([&] { TServicoCarregamento(car.Codigo, 1).ExcluirCarregamento(3); });
        EXPECT_EQ(erro, c.erro);
        if (c.status) {
            EXPECT_EQ(Carga(car.Codigo), QStringLiteral("EX|%1|EXCLUSÃO|3").arg(car.Numero));
            for (int pv : {801, 802})
                EXPECT_EQ(
                    Pedido(1, pv),
                    QStringLiteral("%1|0|%2").arg(QString::fromLatin1(c.status)).arg(car.Codigo));
            EXPECT_EQ(Numero(QStringLiteral("select count(*) from nf where nfcarcod is not null")),
                      0);
        } else {
            EXPECT_EQ(Texto(QStringLiteral("select carsta from car where carcod = :0"), car.Codigo),
                      QString::fromLatin1(c.carsta));
            EXPECT_EQ(Pedido(1, 801), QStringLiteral("MT|%1|0").arg(car.Codigo));
            EXPECT_EQ(Numero(QStringLiteral("select count(*) from nf where nfcarcod is not null")),
                      1);
        }
        EXPECT_EQ(Pedido(2, 806), QStringLiteral("AA|0|0"));
    }
}

// A removal while a billing run holds one of the loading's orders waits for it and then frees
// the orders (the billed one keeps its invoice free of the loading): no deadlock.
TEST_F(CarregamentoTest, ExclusaoEsperaFaturamento)
{
    PedidoEm(1, 801, QStringLiteral("AA"));
    PedidoEm(1, 802, QStringLiteral("AA"));
    const TCarregamentoMontado car = TServicoCarregamento::MontarCarregamento(Dados(), {801, 802});
    dbvux().StartTransaction();
    // As billing does: the order, then its invoice.
    ExecutaSQL(QStringLiteral("select pvcod from pv where pvempparcod = 1 and pvcod = 802 for "
                              "update"));
    ExecutaSQL(QStringLiteral("update pv set pvsta = 'FT' where pvempparcod = 1 and pvcod = 802"));
    ExecutaSQL(QStringLiteral("insert into nf (nfempparcod, nfparcod, nfnum, nfserie, nfsta, "
                              "nfpvcod, nfcarcod) values (1, :0, 1, '1', 'FT', 802, :1)"),
               VarArrayOf({Variant(ClienteCar), Variant(car.Codigo)}));
    QString erro = QStringLiteral("não terminou");
    std::thread estacao([&erro, &car] {
        erro = Refusal([&car] {
            TServicoCarregamento(car.Codigo, 1)
                .ExcluirCarregamento(3, &TestDatabase::OutraEstacao());
        });
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    dbvux().Commit();
    estacao.join();
    EXPECT_EQ(erro, QString());
    EXPECT_EQ(Pedido(1, 801), QStringLiteral("AA|0|%1").arg(car.Codigo));
    EXPECT_EQ(Numero(QStringLiteral("select count(*) from nf where nfcarcod is not null")), 0);
}

// Deleting a counter order removes its loading with its last live order only.
TEST_F(CarregamentoTest, ExclusaoPedidoBalcao)
{
    PedidoEm(1, 801, QStringLiteral("AA"));
    PedidoEm(1, 802, QStringLiteral("AA"));
    const TCarregamentoMontado car = TServicoCarregamento::MontarCarregamento(Dados(), {801, 802});
    ExecutaSQL(QStringLiteral("update pv set pvsta = 'AA' where pvempparcod = 1"));
    const QString obs = QStringLiteral("cliente desistiu da compra");
    TServicoCarregamento::ExcluirPedidoBalcao(801, 1, 3, obs);
    EXPECT_EQ(Texto(QStringLiteral("select pvsta from pv where pvcod = 801")),
              QStringLiteral("EX"));
    EXPECT_EQ(Texto(QStringLiteral("select carsta from car where carcod = :0"), car.Codigo),
              QStringLiteral("MT"));
    TServicoCarregamento::ExcluirPedidoBalcao(802, 1, 3, obs);
    EXPECT_EQ(Carga(car.Codigo), QStringLiteral("EX|%1|EXCLUSÃO|3").arg(car.Numero));
    EXPECT_FALSE(dbvux().InTransaction());
}

// The counter's own rule on the status stored under the lock: an order at the cash register's
// loading ("MT") goes without the desk's right; at the register ("CX") or billed it stays.
TEST_F(CarregamentoTest, ExclusaoPedidoBalcaoPorStatus)
{
    struct Caso
    {
        int pvcod;
        const char *sta;
        const char *recusa; // empty: deleted
    };
    const Caso casos[] = {
        {811, "MT", ""},
        {812, "CX", "Pedido já foi pro Caixa. Solicite ao supervisor a exclusão do pedido."},
        {813, "FT", "Pedido já foi Faturado. Solicite ao supervisor a exclusão do pedido."},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.sta);
        PedidoEm(1, c.pvcod, QString::fromLatin1(c.sta));
        const QString recusa = Refusal([&c] {
            TServicoCarregamento::ExcluirPedidoBalcao(c.pvcod, 1, 3, QStringLiteral("desistiu"));
        });
        EXPECT_EQ(recusa, QString::fromUtf8(c.recusa)) << recusa.toStdString();
        EXPECT_EQ(Texto(QStringLiteral("select pvsta from pv where pvcod = :0"), c.pvcod),
                  *c.recusa ? QString::fromLatin1(c.sta) : QStringLiteral("EX"));
    }
    EXPECT_FALSE(dbvux().InTransaction());
}

// The loading module: the totals follow the marking (counts and volume whole at each step), an
// existing loading reads its orders with a value to load of its company, a post needs vehicle
// and driver and gives the loading its code, number and stamps; two instances stay apart.
TEST_F(CarregamentoTest, ModuloDeTotaisDoCarregamento)
{
    TDMCarregamento a, b;
    EXPECT_TRUE(a.objectName().isEmpty());
    a.AdicionarPedidoTotais(1, 1.4, 10, 100);
    a.AdicionarPedidoTotais(0, 1.4, 20, 200);
    EXPECT_EQ(a.Totais().Volume, 2);
    a.AdicionarPedidoTotais(1, 0, 30, 300);
    a.RemoverPedidoTotais(0, 1.4, 20, 200);
    EXPECT_EQ(a.Totais().Qtde, 2);
    EXPECT_DOUBLE_EQ(a.Totais().Valor, 400);
    EXPECT_DOUBLE_EQ(a.Totais().Peso, 40);
    EXPECT_EQ(a.Totais().Entregas, 2);
    EXPECT_EQ(b.Totais().Qtde, 0);

    Parceiro(5910);
    ExecutaSQL(QStringLiteral("insert into mot (motparcod) values (5910)"));
    ExecutaSQL(QStringLiteral("insert into vei (veicod, veides, veiplaca) values (5911, 'TRUCK', "
                              "'ABC1234')"));
    TQuery &car = *a.QCar;
    car.Params()[0].SetAsInteger(0);
    car.Params()[1].SetAsInteger(1);
    car.Open();
    car.Insert();
    car.FieldByName(QStringLiteral("carempparcod")).SetAsInteger(1);
    car.FieldByName(QStringLiteral("carveicod")).SetAsInteger(5911);
    EXPECT_EQ(Refusal([&car] { car.Post(); }),
              QStringLiteral("É obrigatório o preenchimento do campo \"Motorista\""));
    car.FieldByName(QStringLiteral("carmotparcod")).SetAsInteger(5910);
    car.Post();
    car.ApplyUpdates();
    car.CommitUpdates();
    const int carcod = car.FieldByName(QStringLiteral("carcod")).AsInteger();
    EXPECT_GT(carcod, 0);
    EXPECT_EQ(Texto(QStringLiteral("select concat_ws('|', carnum > 0, carcadusuparcod, "
                                   "carcadhorario is not null, car_conf_cega_liberado) from car "
                                   "where carcod = :0"),
                    carcod),
              QStringLiteral("t|5901|t|N"));

    // Its orders: only those of its company with a value to load count.
    for (int pv : {801, 802, 803})
        PedidoEm(1, pv, QStringLiteral("MT"));
    ExecutaSQL(QStringLiteral("update pv set pvcarcod = :0, pvvltotalatecar = case pvcod when 801 "
                              "then 150 when 802 then 250 else 0 end where pvcod in (801, 802, "
                              "803)"),
               carcod);
    b.QCar->Params()[0].SetAsInteger(carcod);
    b.QCar->Params()[1].SetAsInteger(1);
    b.QCar->Open();
    b.CalculaTotais();
    EXPECT_EQ(b.Totais().Qtde, 2);
    EXPECT_DOUBLE_EQ(b.Totais().Valor, 400);
    EXPECT_EQ(b.Totais().Entregas, 2);
    EXPECT_EQ(a.Totais().Qtde, 0);
}
