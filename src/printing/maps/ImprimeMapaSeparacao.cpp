/*
 * Prints the separation maps of loadings and then sets the loadings and their orders to 'MP'. The
 * company's configured code picks the path: 5 to 10 run a graphic report, other codes a text
 * layout looked up in a table that RegistrarMapasSeparacao must have filled. The graphic path
 * hands its input over in shared variables (SQLProdutosMapa, CarregamentosMapa, PedidosMapa),
 * which have to be set before the report runs. Printing and marking share one transaction, and the
 * marking comes last. A separate entry prints a loading's invoiced products on one of the same
 * reports and marks nothing.
 */
#include "printing/maps/ImprimeMapaSeparacao.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "core/forms/FormAguarde.h"
#include "core/forms/FormMens.h"
#include "core/printing/DMImpressao.h"
#include "core/printing/FormImpressoras.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "printing/graphic/DMMapa.h"
#include "printing/maps/MapaSeparacaoLayout1.h"
#include "printing/maps/MapaSeparacaoTexto.h"
#include "products/RotinasProduto.h"
#include "sales/FaturamentoPVVarejo.h"
#include "sales/ParecerDesconto.h"
#include "sales/ReservaEstoque.h"

#include <QMap>
#include <QRegularExpression>

namespace {

QMap<int, TLayoutMapaTexto> &LayoutsTexto()
{
    // Built on the first call, so a registration made during start-up finds the map ready whatever
    // the order of initialisation.
    static QMap<int, TLayoutMapaTexto> layouts;
    return layouts;
}

// The text codes whose layout is another's to build, by routine.
QString RotinaLayoutTexto(int codigo)
{
    // The name returned goes into the error shown when the code has no registered layout; an empty
    // name raises no error.
    switch (codigo) {
    case 1:
    case 2:
    case 3:
    case 11:
        return QStringLiteral("ImprimeMapaSeparacaoLayout") + QString::number(codigo);
    default:
        return QString();
    }
}

// The loading and order lists pasted into the graphic maps' SELECT: integers already read.
QString ListaTexto(const std::vector<int> &codigos)
{
    // {12, 15} gives "12,15". An empty list gives an empty text, which would make `in ()` invalid
    // SQL, so ImprimeMapaRave refuses an empty list first.
    QStringList lista;
    for (int c : codigos)
        lista << QString::number(c);
    return lista.join(QLatin1Char(','));
}

// The product lines of the graphic map of a code (8: per order), over the loadings.
QString SqlProdutosMapa(int codigo, const std::vector<int> &carregamentos)
{
    const QString lista = ListaTexto(carregamentos);
    // Grouped by the expressions, not their names: `pro` has columns of its own named so.
    const QString expressao = ExprDescricaoProdutoMapa();
    // The alias is kept out of `expressao` because the bare expression is needed again in GROUP
    // BY, where an alias is not allowed.
    const QString descricao = expressao + QStringLiteral(" as prodes");
    // These column aliases stay the same for every code. Only the description columns, the
    // grouping, the order and, for 8, the order code vary below.
    QString colunas = QStringLiteral("sum(pviqtdeatecar) as qtde, pviuveun as proun, pviprocod "
                                     "as procod, proref, estend, ");
    QString condicao = QStringLiteral("(pvcarcod in (") + lista + QStringLiteral(")) and ");
    QString grupo;
    // PostgreSQL resolves a plain name in ORDER BY to the output column first, so `prodes` here is
    // the computed description, while in GROUP BY the table's own column would win.
    QString ordem = QStringLiteral("estend, prodes");
    switch (codigo) {
    case 5:
        colunas += QStringLiteral("cast(segdes as varchar(254)) as prodes, cast(ssegdes as "
                                  "varchar(254)) as embalagem");
        // Each `grupo` must end in a blank, as "order by" is joined straight on to it. Unit and
        // multiple are part of the key, so a product ordered in two units gives two lines.
        grupo = QStringLiteral("pviprocod,segdes,ssegdes,estend,proref,pviuveun,proqem,"
                               "pviuvemult,marcasdes ");
        break;
    case 6:
        colunas += descricao;
        condicao = QStringLiteral("pvcarcod in (") + lista + QStringLiteral(") and ");
        grupo = QStringLiteral("pviprocod,") + expressao +
                QStringLiteral(",estend,proref,pviuveun,proqem,pviuvemult,marcasdes ");
        ordem = QStringLiteral("estend,proref, prodes");
        break;
    case 8:
        // With `pvcod` in the key, a product with 5 in one order and 3 in another gives lines of 5
        // and 3; code 9 sums them to a single 8.
        colunas = QStringLiteral("pvcod,") + colunas + descricao;
        grupo = QStringLiteral("pvcod,pviprocod,estend,proref,pviuveun,proqem,pviuvemult,segdes,"
                               "ssegdes,marcasdes ");
        break;
    case 9:
        colunas += descricao;
        grupo = QStringLiteral("pviprocod,estend,proref,pviuveun,proqem,pviuvemult,segdes,"
                               "ssegdes,marcasdes ");
        break;
    default: // 7, 10
        colunas += descricao;
        grupo = QStringLiteral("pviprocod,") + expressao +
                QStringLiteral(",estend,proref,pviuveun,proqem,pviuvemult,marcasdes ");
        break;
    }
    // The lateral subselect gives `proqem` a name, so GROUP BY can refer to it. Only orders of
    // outgoing operations 'GC' or 'G' count, with a quantity still above zero, and stock data is
    // taken from the order's own company.
    return QStringLiteral("select ") + colunas +
           QStringLiteral(" from pv join pvi on pvipvcod = pvcod and pvipvempparcod = "
                          "pvempparcod join opnf on opnfcod = pvopnfcod and opnfnat = 'S' and "
                          "opnfsta in ('GC','G') join pro on pviprocod = procod join lateral "
                          "(select ") +
           ExprQtdeEmbalagemProduto() +
           QStringLiteral(" as proqem) qem on true join est on estprocod = procod and "
                          "estempparcod = pvempparcod ") +
           JuncoesDescricaoProdutoMapa() + QStringLiteral("where ") + condicao +
           QStringLiteral("pvsta<>'EX' and pviqtdeatecar>0 and pvempparcod = ") +
           QString::number(Sessao.CodigoEmpresa) + QStringLiteral(" group by ") + grupo +
           QStringLiteral("order by ") + ordem;
}

void ExecutaMapaRave(TRvSystem &sistema)
{
    // The application's print module is used when there is one. Otherwise `proprio` owns a
    // temporary module until this function returns, so it must stay declared outside the `if`.
    TDMImpressao *impressao = DMImpressao ? DMImpressao.data() : nullptr;
    std::unique_ptr<TDMImpressao> proprio;
    if (!impressao) {
        proprio = std::make_unique<TDMImpressao>();
        impressao = proprio.get();
    }
    impressao->ExecutarRvSystemA4(QPageLayout::Portrait, sistema.OnPrint);
}

} // namespace

// Reads a comma list of codes, with or without surrounding parentheses: "((12, 15))" gives 12 and
// 15. Blank text gives an empty list, but an empty item, as in "12,,15", throws. Order and
// duplicates are kept. As the codes are later pasted into SQL, nothing but digits may pass.
std::vector<int> LeCodigosMapa(const QString &texto)
{
    QString lista = texto.trimmed();
    while (lista.startsWith(QLatin1Char('(')) && lista.endsWith(QLatin1Char(')')))
        lista = lista.mid(1, lista.size() - 2).trimmed();
    std::vector<int> codigos;
    if (lista.isEmpty())
        return codigos;
    // Nine digits at most keep the value below the limit of a 32-bit int, so `toInt` can't
    // overflow.
    static const QRegularExpression numero(QStringLiteral("^[0-9]{1,9}$"));
    for (const QString &parte : lista.split(QLatin1Char(','))) {
        const QString codigo = parte.trimmed();
        if (!numero.match(codigo).hasMatch())
            throw Exception(QStringLiteral("Código inválido na lista do mapa: \"") + codigo +
                            QStringLiteral("\"."));
        codigos.push_back(codigo.toInt());
    }
    return codigos;
}

// Must run inside the caller's transaction, since the row locks taken here last only until it
// ends. When loadings are given, their orders are found through `pvcarcod` and `pedidos` is not
// used; the order list counts only when there is no loading.
void MarcaCarregamentoMapeado(const std::vector<int> &carregamentos,
                              const std::vector<int> &pedidos)
{
    const QDateTime agora = DataHoraServidor();
    const int empresa = Sessao.CodigoEmpresa;
    const QString listaCarregamentos = ListaInteirosSQL(carregamentos);
    if (!carregamentos.empty()) {
        // The loadings first, in code order: a second workstation waits here and then finds
        // the history row the first one wrote.
        ExecutaSQL(QStringLiteral("select 1 from car where carempparcod = :0 and carcod = any "
                                  "(cast(:1 as integer[])) order by carcod for update"),
                   VarArrayOf({empresa, listaCarregamentos}));
        // A repeated print of a loading finds its 'MP' row and adds no second one. The check has
        // to follow the lock above, or two workstations could both find nothing and both insert.
        if (!ExisteRegistroSQL(QStringLiteral("select carscarsta from cars where carscarempparcod "
                                              "= :0 and carscarcod = any (cast(:1 as integer[])) "
                                              "and carscarsta in ('MP')"),
                               VarArrayOf({empresa, listaCarregamentos}))) {
            ExecutaSQL(QStringLiteral("Update car set carsta = 'MP' where carempparcod = :0 and "
                                      "carcod = any (cast(:1 as integer[]))"),
                       VarArrayOf({empresa, listaCarregamentos}));
            // Selecting from `car` writes one history row per loading that exists, all with the
            // same server time. The casts give the bare parameters a type, and a user code of zero
            // or less is stored as NULL.
            ExecutaSQL(QStringLiteral("insert into cars (carscarcod, carscarempparcod, "
                                      "carscarsta, carsdhi, carsobs, carsparcod) select carcod, "
                                      "carempparcod, 'MP', cast(:0 as timestamp), 'Carregamento "
                                      "Mapeado.', cast(:1 as integer) from car where "
                                      "carempparcod = :2 and carcod = any (cast(:3 as "
                                      "integer[])) order by carcod"),
                       VarArrayOf({agora,
                                   Sessao.CodigoUsuario > 0 ? Variant(Sessao.CodigoUsuario)
                                                            : Variant::Null(),
                                   empresa, listaCarregamentos}));
        }
    }
    // Then the orders, in code order, their status checked under the lock.
    const QString condicao = carregamentos.empty()
                                 ? QStringLiteral("pvcod = any (cast(:1 as integer[]))")
                                 : QStringLiteral("pvcarcod = any (cast(:1 as integer[]))");
    // Either list takes the place of :1, matching the condition chosen above, so one parameter
    // array serves both cases.
    const Variant parametros = VarArrayOf(
        {empresa, carregamentos.empty() ? ListaInteirosSQL(pedidos) : listaCarregamentos});
    const auto travados = AbreConsultaSQL(
        QStringLiteral("select pvcod from pv where pvempparcod = :0 and ") + condicao +
            QStringLiteral(" and pvsta not in ('EX','FT') order by pvcod for "
                           "update"),
        parametros);
    // The codes are gathered from the locked rows, so the update below can't reach an order that
    // was not locked and checked.
    std::vector<int> marcar;
    for (travados->First(); !travados->Eof(); travados->Next())
        marcar.push_back(travados->Fields(0).AsInteger());
    if (marcar.empty())
        return;
    // The status list narrows the update once more: an order may be locked above and still keep
    // its status if it is not in one of these.
    ExecutaSQL(QStringLiteral("update pv set pvsta = 'MP' where pvempparcod = :0 and pvcod = any "
                              "(cast(:1 as integer[])) and pvsta in ") +
                   ExprStatusReservaEstoque(),
               VarArrayOf({empresa, ListaInteirosSQL(marcar)}));
}

// Runs the graphic report of a code; a code outside 5 to 10 prints nothing. The SELECT is put in
// SQLProdutosMapa before the report starts, and each report depends on the one set last.
void ImprimeMapaRave(int codigo, const std::vector<int> &carregamentos)
{
    if (carregamentos.empty())
        throw Exception(QStringLiteral("Carregamento não informado para o mapa."));
    TDMMapa *mapa = ObtemDMMapa();
    SQLProdutosMapa = SqlProdutosMapa(codigo, carregamentos);
    switch (codigo) {
    case 5:
        ExecutaMapaRave(mapa->RvSysMapa);
        break;
    case 6:
        ExecutaMapaRave(mapa->RvSysMapa2);
        break;
    case 7:
        ExecutaMapaRave(mapa->RvSysMapa3);
        break;
    case 8:
        ExecutaMapaRave(mapa->RvSysMapa4);
        break;
    case 9:
        // Code 9 prints twice: first the totals over all orders, on the report code 6 also uses,
        // then the per-order map. The inner call replaces SQLProdutosMapa, so it must come after
        // the first report has finished.
        ExecutaMapaRave(mapa->RvSysMapa2);
        ImprimeMapaRave(8, carregamentos);
        break;
    case 10:
        ExecutaMapaRave(mapa->RvSysMapaQuintaro);
        break;
    default:
        break;
    }
}

// Returns the same column names as the SELECT of code 5, which lets both feed the same report; a
// renamed alias must change in both. Brands are left-joined, so a product without one still
// appears, while the segment joins are inner and drop a product that lacks a match.
QString SqlResumoNotasCarregamento(int empresa, int carregamento)
{
    // Grouped by the expressions, not their names: `pro` has columns of its own named so.
    return QStringLiteral("select sum(nfiqtde) as qtde, nfipuveun as proun, cast(segdes as "
                          "varchar(254)) as prodes, cast(ssegdes as varchar(254)) as embalagem, "
                          "nfipprocod as procod, proref, estend from nf join nfi on nfsta<>'EX' "
                          "and nfempparcod = ") +
           QString::number(empresa) + QStringLiteral(" and (nfpvcarcod = ") +
           QString::number(carregamento) +
           QStringLiteral(") and nfinfcod = nfcod join opnf on opnfcod = nfopnfcod and opnfnat "
                          "= 'S' and opnfsta in ('GC','G') join pro on procod = nfipprocod join "
                          "lateral (select ") +
           ExprQtdeEmbalagemProduto() +
           QStringLiteral(" as proqem) qem on true join est on estprocod = procod and "
                          "estempparcod = nfempparcod left join marcas on marcascod = "
                          "promarcascod join seg on segcod = prosegcod join sseg on ssegcod = "
                          "nfipuvessegcod group by nfipprocod, segdes, ssegdes, estend, proref, "
                          "nfipuveun, proqem, nfipuvemult, marcasdes order by estend, prodes");
}

void ImprimeMapaNotasCarregamento(int empresa, int carregamento)
{
    // All three shared variables are set anew, and the order list is emptied, so that nothing
    // remains from an earlier separation map.
    CarregamentosMapa = QString::number(carregamento);
    PedidosMapa.clear();
    SQLProdutosMapa = SqlResumoNotasCarregamento(empresa, carregamento);
    ExecutaMapaRave(ObtemDMMapa()->RvSysMapa);
}

// Entry point with both lists as text. Failures, including a bad code in a list, end in a message
// here and not in an exception, so a normal return does not tell the caller that the map was
// printed.
void ImprimeMapaSeparacao(const QString &carregamentosTexto, const QString &pedidosTexto)
{
    // Only the address matters: being static, it identifies this routine as the transaction's
    // owner in every call.
    static const char dono = 0;
    try {
        const std::vector<int> carregamentos = LeCodigosMapa(carregamentosTexto);
        const std::vector<int> pedidos = LeCodigosMapa(pedidosTexto);
        const int codigo =
            RetornaValorSQL(
                QStringLiteral("select confmapcarlay from conf where confempparcod = :0"),
                Variant(Sessao.CodigoEmpresa))
                .AsInteger();
        const bool rave = codigo >= 5 && codigo <= 10;

        // The printer is chosen before the transaction: no lock waits on the dialog.
        QString porta;
        if (!rave) {
            Variant escolha;
            EscolheImpressora(QString(), QString(), escolha);
            // Without a chosen printer `porta` stays empty, and the text branch below is skipped.
            if (escolha.IsArray() && escolha.ArrayLength() > 0)
                porta = escolha[0].AsString();
        }

        TEscopoTransacao transacao(&dono);
        if (rave) {
            // Set before ImprimeMapaRave, which itself fills only the SELECT.
            CarregamentosMapa = ListaTexto(carregamentos);
            PedidosMapa = ListaTexto(pedidos);
            ImprimeMapaRave(codigo, carregamentos);
        } else if (!porta.isEmpty()) {
            const QString rotina = RotinaLayoutTexto(codigo);
            // An unregistered code yields an empty function, which tests as false below.
            const TLayoutMapaTexto layout = LayoutsTexto().value(codigo);
            TAguardeEscopo aguarde(1);
            if (!layout && !rotina.isEmpty())
                throw Exception(QStringLiteral("Função ainda não disponível: ") + rotina);
            if (layout) {
                if (carregamentos.empty())
                    throw Exception(QStringLiteral("Carregamento não informado para o mapa."));
                // Text layouts take one loading per call, so three loadings mean three calls, each
                // with the complete order list.
                for (int carregamento : carregamentos)
                    layout(Sessao.CodigoEmpresa, carregamento, pedidos, porta, true);
            }
        }
        // Comes after the printing so that an exception from a layout or report skips both the
        // marking and the confirmation. Paper already printed is not taken back.
        MarcaCarregamentoMapeado(carregamentos, pedidos);
        transacao.Confirmar();
    } catch (const EAbort &) {
        // An abort goes on to the caller without a message. This handler must stay ahead of the
        // general one, which would otherwise report it as a problem.
        throw;
    } catch (const std::exception &e) {
        MostraMensagem(QStringLiteral("Problema no mapeamento! Contate o suporte técnico.\r\n") +
                           MensagemExcecao(e),
                       MENS_ADVERTENCIA);
    }
}

// Keeps one layout per code: registering again replaces the earlier one, and an empty function
// removes the entry, so a later lookup finds none.
void RegistrarLayoutMapaTexto(int codigo, TLayoutMapaTexto layout)
{
    if (layout)
        LayoutsTexto().insert(codigo, std::move(layout));
    else
        LayoutsTexto().remove(codigo);
}

// Has to run before the first text map is printed. Layouts whose functions take no order list are
// wrapped in lambdas that drop it, so that all fit the one signature of the table.
void RegistrarMapasSeparacao()
{
    RegistrarLayoutMapaTexto(0, TMapaSeparacaoTexto::ImprimeMapaSeparacaoLayout0);
    RegistrarLayoutMapaTexto(4, [](int empresa, int carcod, const std::vector<int> &,
                                   const QString &impressora, bool avisar) {
        TMapaSeparacaoTexto::ImprimeMapaSeparacaoLayout4(empresa, carcod, impressora, avisar);
    });
    // Layout 1's family: a loading each, no order list.
    const std::pair<int, void (*)(int, int, const QString &, bool)> familia1[] = {
        {1, ImprimeMapaSeparacaoLayout1},
        {2, ImprimeMapaSeparacaoLayout2},
        {3, ImprimeMapaSeparacaoLayout3},
        {11, ImprimeMapaSeparacaoLayout11},
    };
    // The function pointer is captured by value because `familia1` is gone once this routine
    // returns, while the lambdas live on in the table.
    for (const auto &[codigo, layout] : familia1)
        RegistrarLayoutMapaTexto(codigo, [layout](int empresa, int carcod, const std::vector<int> &,
                                                  const QString &impressora, bool avisar) {
            layout(empresa, carcod, impressora, avisar);
        });
    // The sales routines get layout 0 through their own structure, not through the table above, so
    // replacing that layout means changing both registrations.
    TImpressoesVendas vendas;
    vendas.ImprimeMapaSeparacaoLayout0 = TMapaSeparacaoTexto::ImprimeMapaSeparacaoLayout0;
    RegistrarImpressoesVendas(vendas);
}
