// The goals per client and per representative: the readjustment's rounding, the "Mesmo valor"
// answer, and the row save (one upsert of value, mix and bonuses; two workstations saving the
// same new client end in one row).
#include "salesforce/MetaParceiro.h"
#include "MetaTestSupport.h"
#include "core/data/ControleTransacao.h"
#include "platform/db/TDatabase.h"
#include "testsupport/TestDatabase.h"

#include <atomic>
#include <thread>

namespace {

class MetaParceiroTest : public MetaTest
{
protected:
    void SetUp() override
    {
        MetaTest::SetUp();
        ExecutaSQL(QStringLiteral("delete from meta_cliente"));
        ExecutaSQL(QStringLiteral("delete from meta_rca"));
    }

    // "code=value/mix/bonus value/bonus mix" of every row of the table, in code order.
    static QString Linhas(const TDesenhoMetaParceiro &d)
    {
        QStringList colunas;
        for (const QString &c : d.Colunas)
            colunas << QStringLiteral("coalesce(") + c + QStringLiteral("::text, '-')");
        return Valor(QStringLiteral("select coalesce(string_agg(") + d.Chave +
                     QStringLiteral(" || '=' || ") + colunas.join(QStringLiteral(" || '/' || ")) +
                     QStringLiteral(", ' ' order by ") + d.Chave + QStringLiteral("), '') from ") +
                     d.Tabela);
    }
};

} // namespace

// value × (p/100 + 1) to the cent, halves to the even cent; 0 leaves the value as it is.
TEST(ReajusteMetaTest, ValorReajustadoAoCentavo)
{
    const struct
    {
        double valor, percentual, esperado;
    } casos[] = {
        {100.00, 10, 110.00}, {100.00, -10, 90.00}, {100.005, 0, 100.005}, {100.00, 0, 100.00},
        {1.25, -50, 0.62},    {0, 25, 0},           {33.33, 3, 34.33},
    };
    for (const auto &c : casos)
        EXPECT_DOUBLE_EQ(ReajustaValorMeta(c.valor, c.percentual), c.esperado)
            << c.valor << " por " << c.percentual;
}

// The "Mesmo valor" answer: a number as a field takes it, whole for the mix; empty clears.
TEST(ReajusteMetaTest, RespostaDoMesmoValor)
{
    const struct
    {
        const char *texto;
        bool inteira, aceita;
        Variant valor;
    } casos[] = {
        {"12,5", false, true, Variant(12.5)}, {" 7 ", true, true, Variant(7)},
        {"", false, true, Variant::Null()},   {"12,5", true, false, Variant()},
        {"abc", false, false, Variant()},     {"1x", true, false, Variant()},
    };
    for (const auto &c : casos) {
        Variant v;
        EXPECT_EQ(LeValorMeta(QString::fromUtf8(c.texto), c.inteira, v), c.aceita) << c.texto;
        if (c.aceita) {
            EXPECT_TRUE(v == c.valor) << c.texto;
        }
    }
}

// New rows inserted, stored rows updated whole (bonuses too), NULL kept for empty targets; the
// representatives' table the same way.
TEST_F(MetaParceiroTest, LinhaGravadaInteira)
{
    ExecutaSQL(QStringLiteral("insert into meta_cliente values (20, 1, 1, 1, 1)"));
    GravaMetasParceiro(DesenhoMetaCliente(),
                       {{Fx::Cliente, {Variant(150.5), Variant(12), Variant(3.25), Variant()}},
                        {Cliente2, {Variant(), Variant(4), Variant(), Variant(2.0)}}});
    EXPECT_EQ(Linhas(DesenhoMetaCliente()), QStringLiteral("20=150.50/12/3.25/- 21=-/4/-/2.00"));

    GravaMetasParceiro(DesenhoMetaRCA(),
                       {{Vendedor2, {Variant(10.0), Variant(1), Variant(0.5), Variant(1.0)}}});
    EXPECT_EQ(Linhas(DesenhoMetaRCA()), QStringLiteral("11=10.00/1/0.50/1.00"));
}

// Two workstations saving the same client without a row: the second waits for the first and
// then updates its row, without a duplicate-key refusal.
TEST_F(MetaParceiroTest, DuasEstacoesGravamOMesmoClienteNovo)
{
    TDatabase &outra = TestDatabase::OutraEstacao();
    std::atomic<bool> terminou{false};
    QString erro;
    {
        TEscopoTransacao transacao;
        GravaMetasParceiro(DesenhoMetaCliente(),
                           {{Fx::Cliente, {Variant(100.0), Variant(5), Variant(), Variant()}}});
        std::thread segunda([&] {
            try {
                outra.StartTransaction();
                GravaMetasParceiro(
                    DesenhoMetaCliente(),
                    {{Fx::Cliente, {Variant(200.0), Variant(6), Variant(1.0), Variant()}}}, &outra);
                outra.Commit();
            } catch (const std::exception &e) {
                erro = QString::fromUtf8(e.what());
                if (outra.InTransaction())
                    outra.Rollback();
            }
            terminou = true;
        });
        // The second waits on the first's row until it commits.
        QThread::msleep(300);
        EXPECT_FALSE(terminou);
        transacao.Confirmar();
        segunda.join();
    }
    EXPECT_TRUE(erro.isEmpty()) << erro.toStdString();
    EXPECT_EQ(Linhas(DesenhoMetaCliente()), QStringLiteral("20=200.00/6/1.00/-"));
}
