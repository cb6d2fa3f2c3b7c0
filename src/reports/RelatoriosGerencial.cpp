/*
 * Builds the cost sheet of a basket product and registers it, with four other reports, for the
 * report reader. Each reader entry pairs a name with a report object; the accumulated sales entry
 * also carries a function that renumbers one parameter on the way to the listing. The sheet's SQL
 * is built inside a lambda, so the parameters are read when it is called and not at registration.
 */
#include "reports/RelatoriosGerencial.h"

#include "core/printing/ListagemRelatorio.h"
#include "core/printing/RelatorioLeitor.h"
#include "reports/RelatoriosVenda.h"

namespace {

using F = TFormatoColunaRelatorio;

// The hub's choices from "Seção" on, which the listing numbers one further ("Produto" before).
constexpr int kPrimeiraDepoisDeProduto = 14;
constexpr int kApresentacoesGerencial = 17;

} // namespace

std::shared_ptr<TListagemRelatorio> ListagemFichaTecnicaProducao()
{
    auto l = std::make_shared<TListagemRelatorio>();
    l->Titulo = QStringLiteral("Ficha Técnica de Produção");
    l->Colunas = {{"Código", "procod", 2.0, F::Inteiro},
                  {"Produto", "prodes", 7.5},
                  {"Qtde/Cesta", "qtde", 2.5, F::Quantidade},
                  {"Custo Unit.", "custo", 2.5, F::Valor},
                  {"Custo/Cesta", "custocesta", 3.0, F::Valor, true}};
    l->Filtros = {{"P_EMP", "Empresa", {}}, {"P_PROCB", "Produto (Cesta Básica)", {}}};
    l->Agrupamentos = {{"Cesta", "cesta", "cesta", "cesta"}};
    l->Ordens = {{"Produto", "prodes, procod"}};
    // The company test sits in the join to est and not in a where clause, so an item without a
    // stock row there still prints, at cost 0. A quantity of 2 at a unit cost of 3.50 gives 7.00
    // per basket.
    l->Consulta = [](const TParametrosRelatorio &p) {
        // ":0" the company whose costs are read.
        TConsultaRelatorio c(QStringLiteral(
            "select b.procod || ' - ' || b.prodes as cesta, i.procod, i.prodes, "
            "coalesce(c.cbiqtde, 0) as qtde, coalesce(e.estcustoreal, 0) as custo, "
            "coalesce(c.cbiqtde, 0) * coalesce(e.estcustoreal, 0) as custocesta\n"
            "from cbi c\n join pro b on b.procod = c.cbicbprocod\n join pro i on i.procod = "
            "c.cbiitemprocod\n left join est e on e.estprocod = c.cbiitemprocod and "
            "e.estempparcod = :0"));
        // This must be the first value added, because the query text already names it as :0.
        // Without P_EMP the company is 0.
        c.Valor(Variant(p.Inteiro(QStringLiteral("P_EMP")).value_or(0)));
        c.Igual(QStringLiteral("c.cbicbprocod"), p.Inteiro(QStringLiteral("P_PROCB")));
        return c;
    };
    return l;
}

QStringList PecasVendaAcumuladaGerencial(const QStringList &pecas)
{
    // P_APR=14 becomes P_APR=15 and 17 becomes 18, while P_APR=13, P_APR=abc and other names pass
    // unchanged. Translate a list once: a second pass would turn that 15 into 16.
    QStringList traduzidas;
    for (const QString &peca : pecas) {
        const QString nome = peca.section(QLatin1Char('='), 0, 0).trimmed();
        bool ok = false;
        const int escolha = peca.section(QLatin1Char('='), 1).trimmed().toInt(&ok);
        if (nome.compare(QLatin1String("P_APR"), Qt::CaseInsensitive) == 0 && ok &&
            escolha >= kPrimeiraDepoisDeProduto && escolha <= kApresentacoesGerencial)
            traduzidas << QStringLiteral("P_APR=") + QString::number(escolha + 1);
        else
            traduzidas << peca;
    }
    return traduzidas;
}

void RegistrarRelatoriosGerencial()
{
    auto ficha = ListagemFichaTecnicaProducao();
    RegistrarListagemRelatorio(QStringLiteral("ov_ficha_tecnica_producao"), ficha);
    RegistrarRelatorioLeitor(QStringLiteral("ov_ficha_tecnica_producao"), ficha);
    RegistrarRelatorioLeitor(QStringLiteral("ov_venda_acumulada"), ListagemVendaAcumulada(),
                             PecasVendaAcumuladaGerencial);
    for (const char *nome :
         {"ov_comissao_vendedor", "ov_comissao_vendedor_doc", "ov_posicao_estoque"})
        RegistrarRelatorioLeitor(QString::fromLatin1(nome),
                                 RelatorioJasperRegistrado(QString::fromLatin1(nome)));
}
