/*
 * Prints the separation map for the print manager, which supplies a layout name and its filter as
 * condition text. The loading or order codes are cut out of that text and passed either to the map
 * class defined here or to the functions of layouts 02 to 04. That class prints by loading, one
 * map each, or puts a list of orders on a single map. The registration at the end links the
 * manager's two routine names to these functions.
 */
#include "printing/maps/MapaSeparacaoPedido.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/printing/FormImpressoras.h"
#include "core/text/Texto.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "printing/engine/ImpressaoMatricial.h"
#include "printing/manager/RotinasTextoGerImpr.h"
#include "printing/maps/ImprimeMapaSeparacao.h"
#include "printing/maps/MapaSeparacaoPorPedido.h"
#include "sales/ParecerDesconto.h"

#include <QRegularExpression>

// Finds the first condition on `nome`, in either form: "and P_CARCOD = 12" gives 12 and "and
// P_PVCOD in (7, 8)" gives 7 and 8. The condition must follow the word "and", in upper or lower
// case, or it is not found and the result is empty. After "=" the value ends at the first blank,
// so a list there must be written without blanks.
std::vector<int> CodigosCondicaoGerImpr(const QString &condicoes, const QString &nome)
{
    const QRegularExpression condicao(
        QStringLiteral("\\band\\s+") + QRegularExpression::escape(nome) +
            QStringLiteral("\\s*(?:=\\s*([^ ]*)|in\\s*(\\([^)]*\\)))"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch achado = condicao.match(condicoes);
    if (!achado.hasMatch())
        return {};
    // Only one of the two groups can hold text; the "in" group keeps its parentheses, which
    // LeCodigosMapa accepts. A code that is not a number raises there.
    return LeCodigosMapa(achado.captured(1).isEmpty() ? achado.captured(2) : achado.captured(1));
}

TQuadroMapaSeparacao QuadroMapaSeparacaoLay01()
{
    TQuadroMapaSeparacao q;
    q.Rotina = QStringLiteral("ImprimeMapaSeparacaoLay01");
    q.Larguras = {19, 9, 15, 25, 88};
    q.ControleInicial = TImpressaoMatricial::ControlePadrao();
    q.Observacoes = TObservacoesMapa::PedidoPorConfiguracao;
    return q;
}

// Expects either a loading with no orders, or loading 0 with the orders to print, as
// ImprimeMapaSeparacaoLay01 passes them. The company is that of the session.
TMapaSeparacaoLay01::TMapaSeparacaoLay01(int carcod, std::vector<int> pedidos, QString impressora)
    : TMapaSeparacaoTexto(QuadroMapaSeparacaoLay01(), Sessao.CodigoEmpresa, carcod,
                          std::move(pedidos), std::move(impressora), true)
{
}

// Sorting by estend first keeps each address together, as the address breaks need; ordem_ decides
// only the order within it. The multiplier is part of the grouping, so a product sold by 1 and by
// 12 gives two rows; with a master packaging of 12, the first is marked "(FRACIONADO)" and the
// second has null. The coalesce matters because joining text with a null would empty the whole
// description. The 'P' packaging is an inner join, so a product without one is not listed.
QString TMapaSeparacaoLay01::SqlProdutosMapa() const
{
    // The description is the product's with its main packaging's name; a product without a
    // brand stays on the map.
    return QStringLiteral(
               "select pviprocod as procod, cast(pro.prodes || ' ' || coalesce(ub.uvedes, '') "
               "as varchar(100)) as prodes, sum(pviqtdeatecar) as qtde, estendresumido as "
               "estend, proref, pviuveun as proun, cast(case when proembmaster <> pviuvemult "
               "then '(FRACIONADO)' else null end as varchar(14)) as fr from pv join pvi on "
               "pvipvcod = pvcod and pvipvempparcod = pvempparcod and pvsta <> 'EX' and "
               "pviqtdeatecar > 0 join opnf on opnfcod = pvopnfcod and opnfnat = 'S' and "
               "opnfsta in ('GC','G') join pro on procod = pviprocod join est on estprocod = "
               "procod and estempparcod = pvempparcod left join marcas on marcascod = "
               "promarcascod join uve_base ub on ub.uveprocod = procod and ub.uvetipo = 'P' "
               "where pvempparcod = :0 and ") +
           CondicaoPedidos(QStringLiteral(":1")) +
           QStringLiteral("Group by pviprocod, ub.uvedes, pro.prodes, estendresumido, proref, "
                          "pviuveun, proembmaster, pviuvemult Order by estend, ") +
           (ordem_ == 1 ? QStringLiteral("prodes") : QStringLiteral("proref, prodes"));
}

QString TMapaSeparacaoLay01::LinhaIdentificacaoMapa() const
{
    QString linha = TMapaSeparacaoTexto::LinhaIdentificacaoMapa();
    if (!EmArquivo())
        return linha;
    // The file tells the number of product lines, and in the orders mode the first order's
    // payment plan.
    linha += AlinhaTexto(QStringLiteral("         Qtde Itens:"), 20, QLatin1Char('e'), false) +
             AlinhaTexto(FormatFloat(QStringLiteral("#,##0"), produtos_->RecordCount()), 10,
                         QLatin1Char('d'), false);
    // "First" means the lowest order number, not the first in the list: for orders 9 and 7 the
    // plan of 7 is shown.
    if (!ModoCarregamento()) {
        const Variant plano = RetornaValorSQL(
            QStringLiteral("select pvplpgcod from pv where pvempparcod = :0 and pvcod = any "
                           "(cast(:1 as integer[])) order by pvcod limit 1"),
            VarArrayOf({Sessao.CodigoEmpresa, ListaInteirosSQL(pedidos_)}));
        linha += AlinhaTexto(QStringLiteral("         Pagamento:"), 20, QLatin1Char('e'), false) +
                 AlinhaTexto(FormatFloat(QStringLiteral("#,##0"), plano.AsInteger()), 5,
                             QLatin1Char('d'), false);
    }
    return linha;
}

// The wider indent applies in exactly the case where LinhaIdentificacaoMapa adds the payment plan,
// so the two conditions must stay the same.
int TMapaSeparacaoLay01::RecuoUsuarioMapa() const
{
    return EmArquivo() && !ModoCarregamento() ? 53 : 49;
}

// The old address is closed before the count and the name change, since its footer belongs to
// them; the new heading comes last because it needs the new address.
void TMapaSeparacaoLay01::TrocaEnderecoMapa()
{
    // The next address follows on the same page when its heading fits.
    ImprimeRodapeEndereco();
    itensEndereco_ = 0;
    enderecoAtual_ = produtos_->FieldByName(QStringLiteral("estend")).AsString();
    ImprimeCabecalhoEndereco();
}

// A loading condition that is not blank wins, and the order condition is then ignored. If no code
// is found in it, nothing is printed.
void ImprimeMapaSeparacaoLay01(const QString &condicoesCarregamento,
                               const QString &condicoesPedidos)
{
    const bool carregamentos = !condicoesCarregamento.trimmed().isEmpty();
    const std::vector<int> codigos =
        carregamentos ? CodigosCondicaoGerImpr(condicoesCarregamento, QStringLiteral("P_CARCOD"))
                      : CodigosCondicaoGerImpr(condicoesPedidos, QStringLiteral("P_PVCOD"));
    // The port is asked once for all the maps, after the codes are read, so a bad code raises
    // before the user has to choose. An empty answer ends the routine.
    const QString destino = EscolhePortaMapa();
    if (destino.isEmpty())
        return;
    if (!carregamentos) {
        // All the orders go on one map, whereas the loop below prints a separate map for each
        // loading.
        TMapaSeparacaoLay01(0, codigos, destino).Executa();
        return;
    }
    for (int carcod : codigos)
        TMapaSeparacaoLay01(carcod, {}, destino).Executa();
}

void ImprimeMapaSeparacaoPedido(const QString &layout, const QString &condicoesCarregamento,
                                const QString &condicoesPedidos)
{
    if (layout == QLatin1String("ov_mapa_sep_ped_lay01")) {
        ImprimeMapaSeparacaoLay01(condicoesCarregamento, condicoesPedidos);
        return;
    }
    // Names are compared exactly, and one that is not in the table prints nothing. A new layout
    // with the same two lists needs just a row here.
    static const std::pair<const char *,
                           void (*)(const std::vector<int> &, const std::vector<int> &)>
        porPedido[] = {
            {"ov_mapa_sep_ped_lay02", ImprimeMapaSeparacaoLay02},
            {"ov_mapa_sep_ped_lay03", ImprimeMapaSeparacaoLay03},
            {"ov_mapa_sep_ped_lay04", ImprimeMapaSeparacaoLay04},
        };
    for (const auto &[chave, imprime] : porPedido)
        if (layout == QLatin1String(chave)) {
            imprime(CodigosCondicaoGerImpr(condicoesCarregamento, QStringLiteral("P_CARCOD")),
                    CodigosCondicaoGerImpr(condicoesPedidos, QStringLiteral("P_PVCOD")));
            return;
        }
}

// The position of the empty argument matters: conditions passed in the wrong place would be
// searched for the other code name and give no codes. MAPA_SEP_CAR ignores the layout name and
// uses the first layout; through MAPA_SEP_PED the loading list is empty.
void RegistrarMapasGerenciador()
{
    RegistrarRotinaTextoGerImpr(QStringLiteral("MAPA_SEP_CAR"),
                                [](const QString &, const QString &condicoes) {
                                    ImprimeMapaSeparacaoLay01(condicoes, QString());
                                });
    RegistrarRotinaTextoGerImpr(QStringLiteral("MAPA_SEP_PED"),
                                [](const QString &layout, const QString &condicoes) {
                                    ImprimeMapaSeparacaoPedido(layout, QString(), condicoes);
                                });
}
