// The receivables reports on the fixture: each grouping's subtotals and total against
// hand-written sums, what is open and what is paid, days late and interest, the typed filters
// matched literally, the kinds of document carried.
#include "reports/tests/RelatoriosTestSupport.h"

#include "core/printing/ListagemRelatorio.h"
#include "reports/RelatoriosReceber.h"

#include <algorithm>

namespace {

class RelatoriosReceberTest : public RelatoriosTest
{
protected:
    static TParametrosRelatorio Pedido(const char *relatorio, QStringList extras)
    {
        extras.prepend(QStringLiteral("P_EMP=7100"));
        extras.prepend(QStringLiteral("P_USU=1"));
        for (const char *tipo : {"P_CRFORN=CRO", "P_CRVALE=CRV", "P_CRCLI=CRC"}) {
            const QString t = QString::fromLatin1(tipo);
            if (!std::any_of(extras.begin(), extras.end(), [&t](const QString &e) {
                    return e.section(QLatin1Char('='), 0, 0) == t.section(QLatin1Char('='), 0, 0);
                }))
                extras << t;
        }
        return TParametrosRelatorio(QString::fromLatin1(relatorio), extras);
    }

    // The documents (their "Documento" column) the listing prints.
    static QStringList Documentos(const TListagemRelatorio &l, const TParametrosRelatorio &p,
                                  int coluna)
    {
        QStringList docs;
        for (const TLinhaListagem &linha : l.Linhas(p))
            if (linha.Tipo == TLinhaListagem::Detalhe)
                docs << linha.Celulas.at(coluna);
        docs.sort();
        return docs;
    }

    static QString Valor(double v)
    {
        return TListagemRelatorio::TextoCelula(Variant(v), TFormatoColunaRelatorio::Valor);
    }
};

// Each grouping of the open listing: one subtotal per group, the subtotals and the total equal
// to the sums of a hand-written statement.
TEST_F(RelatoriosReceberTest, SubtotaisDeCadaAgrupamento)
{
    const auto l = ListagemCRecebAberto(false, false);
    const int valor = 7; // "Valor" column
    const char *const grupos[] = {nullptr,          "cast(d.docdvenc as date)",
                                  "d.docdevparcod", "cli.cli_cg_codigo",
                                  "d.docrcaparcod", "d.doctccod",
                                  "cli.cliloccod"};
    for (int g = 0; g < 7; ++g) {
        SCOPED_TRACE(g);
        const auto linhas =
            l->Linhas(Pedido("ov_creceb_aberto", {QStringLiteral("P_AGRUP=%1").arg(g)}));
        QStringList subtotais;
        QString total;
        for (const TLinhaListagem &linha : linhas) {
            if (linha.Tipo == TLinhaListagem::Subtotal)
                subtotais << linha.Celulas.at(valor);
            else if (linha.Tipo == TLinhaListagem::Total)
                total = linha.Celulas.at(valor);
        }
        subtotais.sort();
        QStringList esperados;
        if (grupos[g]) {
            auto q = AbreConsultaSQL(
                QStringLiteral("select sum(d.docv) from doc d left join cli on cli.cliparcod = "
                               "d.docdevparcod where d.docempparcod = 7100 and d.docsta in "
                               "('AC','AN','CS','DD','DR','EP','LA','NE','PT','RE') group by ") +
                QString::fromLatin1(grupos[g]));
            for (q->First(); !q->Eof(); q->Next())
                esperados << Valor(q->Fields(0).AsFloat());
            esperados.sort();
        }
        EXPECT_EQ(subtotais, esperados);
        EXPECT_EQ(total, Valor(200)); // 100 + 50 + 30 + 20
    }
}

// Settled and deleted documents are never open; days late 0 before the due date; interest of 3%
// a month by day; a document paid in the period but due outside it is only in the paid listing.
TEST_F(RelatoriosReceberTest, AbertosEQuitados)
{
    const auto aberto = ListagemCRecebAberto(false, false);
    EXPECT_EQ(Documentos(*aberto, Pedido("ov_creceb_aberto", {}), 2),
              (QStringList{"12%3", "A1", "A2", "B5"}));
    for (const TLinhaListagem &l : aberto->Linhas(Pedido("ov_creceb_aberto", {}))) {
        if (l.Tipo != TLinhaListagem::Detalhe)
            continue;
        SCOPED_TRACE(l.Celulas.join('|').toStdString());
        if (l.Celulas.at(2) == QLatin1String("A1")) {
            EXPECT_EQ(l.Celulas.at(8), QStringLiteral("10"));
            EXPECT_EQ(l.Celulas.at(9), QStringLiteral("1,00"));
            EXPECT_EQ(l.Celulas.at(10), QStringLiteral("101,00"));
        } else if (l.Celulas.at(2) == QLatin1String("A2")) {
            EXPECT_EQ(l.Celulas.at(8), QStringLiteral("0"));
            EXPECT_EQ(l.Celulas.at(9), QStringLiteral("0,00"));
        }
    }

    const auto quitada = ListagemCRecebQuitada(false);
    const QString de = Hoje().addDays(-5).toString(QStringLiteral("yyyy-MM-dd"));
    const QString ate = Hoje().toString(QStringLiteral("yyyy-MM-dd"));
    const QStringList periodo = {QStringLiteral("P_DTQD1=S"), QStringLiteral("P_DTQD2=N"),
                                 QStringLiteral("P_DTDE2=") + de,
                                 QStringLiteral("P_DTATE2=") + ate};
    EXPECT_EQ(Documentos(*quitada, Pedido("ov_creceb_quitada", periodo), 4), QStringList{"B6"});
    // By write-off date (one day after the payment), the day before today only.
    const QString ontem = Hoje().addDays(-1).toString(QStringLiteral("yyyy-MM-dd"));
    EXPECT_EQ(Documentos(*quitada,
                         Pedido("ov_creceb_quitada", {"P_DTQD1=S", "P_DTQD2=N", "P_TPDT2=2",
                                                      "P_DTDE2=" + ontem, "P_DTATE2=" + ontem}),
                         4),
              QStringList{"B6"});
    EXPECT_EQ(Documentos(*quitada, Pedido("ov_creceb_quitada", {"P_DTQD1=S", "P_DTQD2=S"}), 4),
              (QStringList{"A4", "B6"}));
    // The accounting form groups by managerial account whatever P_AGRUP says.
    const auto contabil = ListagemCRecebQuitada(true);
    const auto linhas = contabil->Linhas(
        Pedido("ov_creceb_quitada_contabil", {"P_DTQD1=S", "P_DTQD2=S", "P_AGRUP=3"}));
    ASSERT_FALSE(linhas.isEmpty());
    EXPECT_EQ(linhas.first().Tipo, TLinhaListagem::Grupo);
    EXPECT_TRUE(linhas.first().Celulas.first().startsWith(QStringLiteral("Conta Gerencial: ")));
}

// Typed text is bound: "%" and "_" match only themselves; the kinds of document carried; the
// situation choice against the server's date.
TEST_F(RelatoriosReceberTest, FiltrosDoPedido)
{
    const auto l = ListagemCRecebAberto(false, false);
    struct Caso
    {
        QStringList Extras;
        QStringList Docs;
    };
    const Caso casos[] = {
        {{"P_DOCNUM=%"}, {"12%3"}},
        {{"P_DOCNUM=_"}, {}},
        {{"P_DOCNUM=a"}, {}},
        {{"P_NF=50"}, {"12%3", "A1", "A2"}},
        {{"P_CRFORN=0"}, {"12%3", "A1", "A2"}},
        {{"P_CRFORN=0", "P_CRVALE=0", "P_CRCLI=0"}, {}},
        {{"P_CRCLI=0"}, {"B5"}},
        {{"P_SIT=1"}, {"12%3", "A1"}},
        {{"P_SIT=2"}, {"A2", "B5"}},
        {{"P_CLI=7102"}, {"12%3", "B5"}},
        {{"P_GRUPOCLI=71"}, {"A1", "A2"}},
        {{"P_COB=7191,7192", "P_RCA=7110"}, {"A1", "A2"}},
        {{"P_TCTDOC=BO"}, {"A2", "B5"}},
        {{"P_TCTDOC=Todos"}, {"12%3", "A1", "A2", "B5"}},
        {{"P_VL=50.00"}, {"A2"}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.Extras.join(' ').toStdString());
        EXPECT_EQ(Documentos(*l, Pedido("ov_creceb_aberto", c.Extras), 2), c.Docs);
    }
}

} // namespace
