// The payables listings on a small fixture: a paid title split 60/40 between two centres (one
// of its instalments still open), a pending title paid whole, the value and observation
// patterns, and each grouping's subtotals against hand-written sums.
#include "reports/tests/RelatoriosTestSupport.h"

#include "core/printing/ListagemRelatorio.h"
#include "reports/RelatoriosPagar.h"

namespace {

class RelatoriosPagarTest : public RelatoriosTest
{
protected:
    static void SetUpTestSuite()
    {
        RelatoriosTest::SetUpTestSuite();
        CriaPagar();
    }

    static TParametrosRelatorio Pedido(const char *relatorio, const QStringList &extras)
    {
        return TParametrosRelatorio(
            QString::fromLatin1(relatorio),
            QStringList{QStringLiteral("P_USU=1"), QStringLiteral("P_EMP=7100"),
                        QStringLiteral("P_DTQD1=S"), QStringLiteral("P_DTQD2=S")} +
                extras);
    }

    static int Coluna(const TListagemRelatorio &l, const QString &campo)
    {
        for (int i = 0; i < l.Colunas.size(); ++i)
            if (l.Colunas.at(i).Campo == campo)
                return i;
        return -1;
    }

    // The subtotals (sorted) and the total of a column.
    static std::pair<QStringList, QString> Somas(const TListagemRelatorio &l,
                                                 const TParametrosRelatorio &p, const char *campo)
    {
        const int coluna = Coluna(l, QString::fromLatin1(campo));
        QStringList subtotais;
        QString total;
        for (const TLinhaListagem &linha : l.Linhas(p)) {
            if (linha.Tipo == TLinhaListagem::Subtotal)
                subtotais << linha.Celulas.at(coluna);
            else if (linha.Tipo == TLinhaListagem::Total)
                total = linha.Celulas.at(coluna);
        }
        subtotais.sort();
        return {subtotais, total};
    }

    static QString Valor(double v)
    {
        return TListagemRelatorio::TextoCelula(Variant(v), TFormatoColunaRelatorio::Valor);
    }
};

// Paid payables: every grouping's subtotals and total against the hand-written sums.
TEST_F(RelatoriosPagarTest, QuitadasPorAgrupamento)
{
    const auto l = ListagemCPagQuitada();
    const struct
    {
        int Agrup;
        QList<double> Subtotais;
    } casos[] = {{0, {}},    {1, {150}}, {2, {150}}, {3, {150}}, {4, {150}},
                 {5, {150}}, {6, {150}}, {7, {150}}, {8, {150}}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.Agrup);
        const auto [subtotais, total] =
            Somas(*l, Pedido("ov_conta_pag_quitada", {QStringLiteral("P_AGRUP=%1").arg(c.Agrup)}),
                  "docv");
        QStringList esperados;
        for (double v : c.Subtotais)
            esperados << Valor(v);
        EXPECT_EQ(subtotais, esperados);
        EXPECT_EQ(total, Valor(150));
    }
}

// The patterns the screen sends are bound: a quote in the observation finds text with a quote.
TEST_F(RelatoriosPagarTest, PadroesDeValorEObservacao)
{
    const auto l = ListagemCPagQuitada();
    const struct
    {
        QStringList Extras;
        double Total;
    } casos[] = {
        {{QStringLiteral("P_VL=%100%")}, 100},
        {{QStringLiteral("P_OBS=%d'água%")}, 50},
        {{QStringLiteral("P_OBS=%aluguel%"), QStringLiteral("P_VL=0")}, 100},
        {{QStringLiteral("P_VL=%10.5%")}, 0},
        {{QStringLiteral("P_NOTAINI=902"), QStringLiteral("P_NOTAFIM=999")}, 50},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.Extras.join(' ').toStdString());
        const auto [subtotais, total] = Somas(*l, Pedido("ov_conta_pag_quitada", c.Extras), "docv");
        EXPECT_EQ(total, c.Total > 0 ? Valor(c.Total) : QString());
    }
}

// By the split: the 60/40 title counts in both centres with its shares, open instalment
// included; the pending title only under "Pendentes"; the account-group listing groups the
// same shares by centre level.
TEST_F(RelatoriosPagarTest, RateioPorCentroDeCusto)
{
    const auto cc = ListagemCPagRateio(false);
    const auto gc = ListagemCPagRateio(true);
    const struct
    {
        const TListagemRelatorio *Listagem;
        const char *Relatorio;
        QStringList Extras;
        QList<double> Subtotais;
        double Total;
    } casos[] = {
        // LOJA: 60 + 18 + 50; DEPOSITO: 40 + 12.
        {cc.get(), "ov_conta_pag_centro_custo", {}, {128, 52}, 180},
        {cc.get(), "ov_conta_pag_centro_custo", {QStringLiteral("P_SITCONTA=1")}, {78, 52}, 130},
        {cc.get(), "ov_conta_pag_centro_custo", {QStringLiteral("P_SITCONTA=2")}, {50}, 50},
        {cc.get(),
         "ov_conta_pag_centro_custo",
         {QStringLiteral("P_CCRINI=7223"), QStringLiteral("P_CCRFIM=7223")},
         {52},
         52},
        {gc.get(), "ov_conta_pag_grupo_conta", {QStringLiteral("P_AGRUP=0")}, {128, 52}, 180},
        {gc.get(), "ov_conta_pag_grupo_conta", {QStringLiteral("P_AGRUP=1")}, {180}, 180},
        {gc.get(), "ov_conta_pag_grupo_conta", {QStringLiteral("P_AGRUP=2")}, {128, 52}, 180},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(std::string(c.Relatorio) + " " + c.Extras.join(' ').toStdString());
        const auto [subtotais, total] =
            Somas(*c.Listagem, Pedido(c.Relatorio, c.Extras), "rateio_valor");
        QStringList esperados;
        for (double v : c.Subtotais)
            esperados << Valor(v);
        esperados.sort();
        EXPECT_EQ(subtotais, esperados);
        EXPECT_EQ(total, Valor(c.Total));
    }
}

// "P_CLASSIFORDEM" turns the ordering around inside each group; the groups keep their order.
TEST_F(RelatoriosPagarTest, OrdemCrescenteOuDecrescente)
{
    const auto quitada = ListagemCPagQuitada();
    const auto cc = ListagemCPagRateio(false);
    const auto documentos = [](const TListagemRelatorio &l, const char *relatorio,
                               const QStringList &extras) {
        const int coluna = Coluna(l, QStringLiteral("docnum"));
        QStringList d;
        for (const TLinhaListagem &linha : l.Linhas(Pedido(relatorio, extras)))
            d << (linha.Tipo == TLinhaListagem::Detalhe ? linha.Celulas.at(coluna)
                                                        : linha.Celulas.at(0).section(' ', 0, 0));
        return d.join(' ');
    };
    const struct
    {
        const TListagemRelatorio *Listagem;
        const char *Relatorio;
        QStringList Extras;
        const char *Documentos;
    } casos[] = {
        {quitada.get(), "ov_conta_pag_quitada", {"P_CLASSIF=0", "P_CLASSIFORDEM=A"}, "P1 P2 Total"},
        {quitada.get(), "ov_conta_pag_quitada", {"P_CLASSIF=0", "P_CLASSIFORDEM=D"}, "P2 P1 Total"},
        {quitada.get(),
         "ov_conta_pag_quitada",
         {"P_AGRUP=5", "P_CLASSIF=0", "P_CLASSIFORDEM=D"},
         "Fornecedor: P2 P1 Subtotal Total"},
        // The centres by name: DEPOSITO (P1, P3), then LOJA (P1, P3, P2).
        {cc.get(),
         "ov_conta_pag_centro_custo",
         {"P_CLASSIF=0", "P_CLASSIFORDEM=A"},
         "Centro P1 P3 Subtotal Centro P1 P3 P2 Subtotal Total"},
        {cc.get(),
         "ov_conta_pag_centro_custo",
         {"P_CLASSIF=0", "P_CLASSIFORDEM=D"},
         "Centro P3 P1 Subtotal Centro P2 P3 P1 Subtotal Total"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(std::string(c.Relatorio) + " " + c.Extras.join(' ').toStdString());
        EXPECT_EQ(documentos(*c.Listagem, c.Relatorio, c.Extras), QString::fromUtf8(c.Documentos));
    }
}

// The summary: count and value per presentation, the pending title counted too.
TEST_F(RelatoriosPagarTest, ResumoPorApresentacao)
{
    const auto l = ListagemCPagResumo();
    for (const char *apr :
         {"P_APR=1", "P_APR=2", "P_APR=3", "P_APR=4", "P_APR=5", "P_APR=6", "P_APR=7"}) {
        SCOPED_TRACE(apr);
        const auto pedido = TParametrosRelatorio(
            QStringLiteral("ov_cpag_resumo"),
            {QStringLiteral("P_USU=1"), QStringLiteral("P_EMP=7100"), QStringLiteral("P_DTQD=S"),
             QStringLiteral("P_FORN=7130"), QString::fromLatin1(apr)});
        const auto [subtotais, total] = Somas(*l, pedido, "valor");
        EXPECT_EQ(total, Valor(180));
    }
    // "A Vencer": only the open instalment, due today.
    const auto [s, aVencer] =
        Somas(*l,
              TParametrosRelatorio(QStringLiteral("ov_cpag_resumo"),
                                   {QStringLiteral("P_USU=1"), QStringLiteral("P_EMP=7100"),
                                    QStringLiteral("P_DTQD=S"), QStringLiteral("P_FORN=7130"),
                                    QStringLiteral("P_SIT=2")}),
              "valor");
    EXPECT_EQ(aVencer, Valor(30));
}

} // namespace
