// The client and representative lists over the commission fixture: which rows each filter
// keeps, and the groups they print under.
#include "reports/tests/ComissaoTestSupport.h"

#include "core/printing/ListagemRelatorio.h"
#include "reports/RelatoriosCliente.h"

namespace {

using RelatoriosClienteTest = ComissaoTest;

// Each line as "group heading" or "code", in print order (subtotals and the total left out).
QStringList LinhasImpressas(const TListagemRelatorio &l, const char *relatorio,
                            const QStringList &pecas)
{
    QStringList r;
    for (const TLinhaListagem &linha :
         l.Linhas(TParametrosRelatorio(QString::fromLatin1(relatorio), pecas)))
        if (linha.Tipo == TLinhaListagem::Grupo)
            r << QStringLiteral("[") + linha.Celulas.value(0) + QStringLiteral("]");
        else if (linha.Tipo == TLinhaListagem::Detalhe)
            r << linha.Celulas.value(0);
    return r;
}

// The client list as the print manager asks for it (dates dd/mm/yyyy, groupings and orders
// counted from 1).
TEST_F(RelatoriosClienteTest, ListaCliente)
{
    const auto l = ListagemListaCliente();
    const QStringList compraJaneiro = {QStringLiteral("P_DTCOMP=N"),
                                       QStringLiteral("P_DTCOMPDE=15/01/2026"),
                                       QStringLiteral("P_DTCOMPATE=31/01/2026")};
    const struct
    {
        QStringList Pecas;
        QStringList Linhas;
    } casos[] = {
        {{QStringLiteral("P_RCA=7110"), QStringLiteral("P_AGRUP=1")}, {"7.101"}},
        {{QStringLiteral("P_RCA=7111"), QStringLiteral("P_AGRUP=4")},
         {"[Dia da semana: Terça-feira]", "7.102"}},
        {{QStringLiteral("P_GRUPOCLI=71"), QStringLiteral("P_AGRUP=2")},
         {"[Localidade: CENTRO]", "7.101"}},
        {QStringList{QStringLiteral("P_PRO=7402")} + compraJaneiro, {"7.102"}},
        {{QStringLiteral("P_PRO=7403")}, {}},
        {{QStringLiteral("P_RCA=7110"), QStringLiteral("P_DTCAD=N"),
          QStringLiteral("P_DTCADDE=01/01/1990"), QStringLiteral("P_DTCADATE=02/01/1990")},
         {}},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.Pecas.join(QLatin1Char(' ')).toStdString());
        EXPECT_EQ(LinhasImpressas(*l, "ov_lista_cliente", c.Pecas), c.Linhas);
    }
}

// The representatives by supervisor: several chosen codes, "Todas" the states, the situation,
// the category.
TEST_F(RelatoriosClienteTest, ListaRCA)
{
    const auto l = ListagemListaRCA();
    const struct
    {
        QStringList Pecas;
        QStringList Linhas;
    } casos[] = {
        {{QStringLiteral("P_RCA=7110,7111"), QStringLiteral("P_UF=Todas")},
         {"[Supervisor: 7121 - SUPERVISOR DOIS]", "7.111", "[Supervisor: 7120 - SUPERVISOR UM]",
          "7.110"}},
        {{QStringLiteral("P_RCA=7110,7111"), QStringLiteral("P_RCABLOQ=1")},
         {"[Supervisor: 7120 - SUPERVISOR UM]", "7.110"}},
        {{QStringLiteral("P_RCA=7110,7111"), QStringLiteral("P_RCABLOQ=2")},
         {"[Supervisor: 7121 - SUPERVISOR DOIS]", "7.111"}},
        {{QStringLiteral("P_SUP=7120,7121"), QStringLiteral("P_CATRCA=7131")},
         {"[Supervisor: 7120 - SUPERVISOR UM]", "7.110"}},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.Pecas.join(QLatin1Char(' ')).toStdString());
        EXPECT_EQ(LinhasImpressas(*l, "ov_lista_rca", c.Pecas), c.Linhas);
    }
}

} // namespace
