// A representative's monthly goals per business line and their spread over the working days:
// the cents add up, percentage prizes stay whole, the working days follow the company's
// Saturdays and the holidays, saving again replaces, and a failure writes nothing.
#include "salesforce/MetaRcaDistri.h"
#include "MetaTestSupport.h"
#include "core/data/ControleTransacao.h"
#include "platform/db/TDatabase.h"
#include "testsupport/TestDatabase.h"

namespace {

class MetaRcaDistriTest : public MetaTest
{
protected:
    void SetUp() override
    {
        MetaTest::SetUp();
        ExecutaSQL(QStringLiteral("delete from meta_dia"));
        ExecutaSQL(QStringLiteral("delete from metarcadistri"));
        ExecutaSQL(QStringLiteral("insert into conf (confempparcod, conf_trab_sabado, "
                                  "conf_tipo_meta) values (1, 'N', 0) on conflict (confempparcod) "
                                  "do update set conf_trab_sabado = 'N', conf_tipo_meta = 0"));
        ExecutaSQL(QStringLiteral("delete from feriados where fer_mes = '3'"));
    }

    // The line's daily rows: "count sum(value) min/max value fat prize type min/max prize".
    static QString Dias(int mestre, int tipoMeta = 0)
    {
        return Valor(
            QStringLiteral("select count(*) || ' ' || coalesce(sum(md_fat_valor), 0) || ' ' || "
                           "coalesce(min(md_fat_valor) || '/' || max(md_fat_valor), '-') || ' ' || "
                           "coalesce(min(md_fat_tipo_premio), '-') || ' ' || "
                           "coalesce(min(md_fat_premio) || '/' || max(md_fat_premio), '-') "
                           "from meta_dia where md_mestre_cod = :0 and md_tipo_meta = :1"),
            VarArrayOf({mestre, tipoMeta}));
    }

    static TMetaNegocio Linha(int mestre, double valor, const QString &tipo, double premio)
    {
        TMetaNegocio l;
        l.Mestre = mestre;
        l.FatValor = valor;
        l.FatTipoPremio = tipo;
        l.FatPremio = premio;
        return l;
    }
};

} // namespace

// Cents: the same share each day, the cents left over on the last.
TEST(RateioMetaDiasTest, CentavosSomamOValor)
{
    const struct
    {
        double valor;
        int dias;
        double parte, ultima;
    } casos[] = {
        {22000.00, 22, 1000.00, 1000.00},
        {1000.00, 22, 45.45, 45.55},
        {0.10, 3, 0.03, 0.04},
        {0, 22, 0, 0},
        {10.00, 1, 10.00, 10.00},
    };
    for (const auto &c : casos) {
        const QList<double> partes = RateiaValorDias(c.valor, c.dias);
        ASSERT_EQ(partes.size(), c.dias);
        EXPECT_DOUBLE_EQ(partes.first(), c.parte) << c.valor << "/" << c.dias;
        EXPECT_DOUBLE_EQ(partes.last(), c.ultima) << c.valor << "/" << c.dias;
    }
    EXPECT_TRUE(RateiaValorDias(100, 0).isEmpty());
    EXPECT_EQ(RateiaPremioDias(2.00, QStringLiteral("P"), 3), QList<double>({2.0, 2.0, 2.0}));
    EXPECT_EQ(RateiaPremioDias(0.30, QStringLiteral("V"), 3), QList<double>({0.1, 0.1, 0.1}));
}

// March 2026 has 22 working days from Monday to Friday.
TEST_F(MetaRcaDistriTest, MesEspalhadoPelosDiasUteis)
{
    GravaMetasRcaDistri(Fx::Vendedor, 0, 2026, 3,
                        {Linha(1, 22000.00, QStringLiteral("V"), 440.00),
                         Linha(2, 22000.00, QStringLiteral("P"), 2.00),
                         Linha(3, 1000.00, QString(), 0), Linha(4, 0, QString(), 0)});
    EXPECT_EQ(Dias(1), QStringLiteral("22 22000.00 1000.00/1000.00 V 20.00/20.00"));
    EXPECT_EQ(Dias(2), QStringLiteral("22 22000.00 1000.00/1000.00 P 2.00/2.00"));
    EXPECT_EQ(Dias(3), QStringLiteral("22 1000.00 45.45/45.55 - 0.00/0.00"));
    // A line at 0 is still written, with zero days.
    EXPECT_EQ(Dias(4), QStringLiteral("22 0.00 0.00/0.00 - 0.00/0.00"));
    EXPECT_EQ(Valor(QStringLiteral("select max(md_data) from meta_dia where md_mestre_cod = 3 "
                                   "and md_fat_valor = 45.55")),
              QStringLiteral("31/03/2026"));
    EXPECT_EQ(Valor(QStringLiteral("select string_agg(mrd_mestre_cod || ':' || "
                                   "mrd_qtde_diasuteis || ':' || mrd_fat_valor, ' ' order by "
                                   "mrd_mestre_cod) from metarcadistri where mrd_mes = 3 and "
                                   "mrd_ano = 2026 and mrd_rcaparcod = 10")),
              QStringLiteral("1:22:22000.00 2:22:22000.00 3:22:1000.00 4:22:0.00"));
}

// Saturdays count only for a company that works them; the month's holidays never count.
TEST_F(MetaRcaDistriTest, SabadosEFeriados)
{
    ExecutaSQL(QStringLiteral("insert into feriados (fer_desc, fer_fixo, fer_dia, fer_mes, "
                              "fer_ano) values ('FERIADO FIXO', 'S', '19', '3', null), "
                              "('FERIADO DE 2026', 'N', '20', '3', 2026), "
                              "('FERIADO DE 2025', 'N', '23', '3', 2025)"));
    GravaMetasRcaDistri(Fx::Vendedor, 0, 2026, 3, {Linha(1, 2000.00, QStringLiteral("V"), 0)});
    EXPECT_EQ(Dias(1), QStringLiteral("20 2000.00 100.00/100.00 V 0.00/0.00"));
    ExecutaSQL(QStringLiteral("update conf set conf_trab_sabado = 'S'"));
    GravaMetasRcaDistri(Fx::Vendedor, 0, 2026, 3, {Linha(1, 2400.00, QStringLiteral("V"), 0)});
    EXPECT_EQ(Dias(1), QStringLiteral("24 2400.00 100.00/100.00 V 0.00/0.00"));
    EXPECT_EQ(Valor(QStringLiteral("select count(*) from meta_dia where md_mestre_cod = 1 and "
                                   "extract(dow from md_data) = 6")),
              QStringLiteral("4"));
}

// Saving again replaces the month's rows of the kind (no duplicates); another kind's rows and
// another month's stay; a failure on the last line writes nothing.
TEST_F(MetaRcaDistriTest, GravarDeNovoSubstituiEFalhaNaoGravaNada)
{
    GravaMetasRcaDistri(Fx::Vendedor, 1, 2026, 3, {Linha(1, 500.00, QStringLiteral("V"), 0)});
    // April 2026: 21 working days (Tiradentes on a Tuesday).
    GravaMetasRcaDistri(Fx::Vendedor, 0, 2026, 4, {Linha(1, 500.00, QStringLiteral("V"), 0)});
    for (double valor : {2200.00, 4400.00})
        GravaMetasRcaDistri(Fx::Vendedor, 0, 2026, 3, {Linha(1, valor, QStringLiteral("V"), 0)});
    EXPECT_EQ(Dias(1), QStringLiteral("43 4900.00 23.80/200.00 V 0.00/0.00"));
    EXPECT_EQ(Valor(QStringLiteral("select count(*) || ' ' || sum(mrd_fat_valor) from "
                                   "metarcadistri")),
              QStringLiteral("3 5400.00"));

    // A prize type the table refuses on the last line: neither line's rows change.
    EXPECT_THROW(GravaMetasRcaDistri(Fx::Vendedor, 0, 2026, 3,
                                     {Linha(1, 1.00, QStringLiteral("V"), 0),
                                      Linha(2, 1.00, QStringLiteral("X"), 0)}),
                 Exception);
    EXPECT_EQ(Dias(1), QStringLiteral("43 4900.00 23.80/200.00 V 0.00/0.00"));
    EXPECT_EQ(Dias(2), QStringLiteral("0 0 - - -"));
}

// The save holds the representative's row until it ends: a second save of his month waits for
// it (and then replaces it) instead of interleaving its deletes and inserts with the first's.
TEST_F(MetaRcaDistriTest, GravacaoTravaORepresentante)
{
    TDatabase &outra = TestDatabase::OutraEstacao();
    const auto tentaTravar = [&outra] {
        outra.StartTransaction();
        bool travou = true;
        try {
            outra.Execute(QStringLiteral("select rcaparcod from rca where rcaparcod = 10 for "
                                         "update nowait"));
        } catch (const EDatabaseError &) {
            travou = false;
        }
        outra.Rollback();
        return travou;
    };
    {
        TEscopoTransacao transacao;
        GravaMetasRcaDistri(Fx::Vendedor, 0, 2026, 3, {Linha(1, 100.00, QStringLiteral("V"), 0)});
        EXPECT_FALSE(tentaTravar());
        transacao.Confirmar();
    }
    EXPECT_TRUE(tentaTravar());
    EXPECT_EQ(Dias(1), QStringLiteral("22 100.00 4.54/4.66 V 0.00/0.00"));
}
