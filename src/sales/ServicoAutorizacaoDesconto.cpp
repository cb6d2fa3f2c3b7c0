/*
 * Files, answers, deletes and queries an order's discount requests, which live as rows of descpv.
 * A request is either for the whole order (type 'P', product and sequence 0) or for one line (type
 * 'I', with both). Filing deletes the earlier request of the same target and inserts a new one
 * with descpvparecerusuparcod 0, the value by which the queries recognise an unanswered request.
 * Denied requests count as open too, so they go on being found until they are deleted or replaced.
 */
#include "sales/ServicoAutorizacaoDesconto.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Exceptions.h"

namespace {

// Open requests of an order (pending or denied). An item request counts only while its product
// is still a line of the order: a request filed by a line whose write then failed must not keep
// the order blocked.
const QString SqlRequisicoesAbertas = QStringLiteral(
    "select descpvcod from descpv where (descpvparecerusuparcod = 0 or descpvparecer = 'N' ) "
    "and descpvpvcod = :0 "
    "and (descpvpviprocod = 0 or exists (select 1 from pvi where pvipvcod = descpvpvcod and "
    "pviprocod = descpvpviprocod)) ");

} // namespace

int TServicoAutorizacaoDesconto::RequisitarDescontoPedido(int pedido, double descontoPermitido,
                                                          double descontoSolicitado,
                                                          double valorMinimo,
                                                          double valorMinimoSolicitado)
{
    // An earlier order request goes whether answered or not, so the new one starts unanswered; the
    // item requests stay.
    ExecutaSQL(QStringLiteral("delete from descpv where descpvpvcod =:0       and descpvtipo = "
                              "'P' "),
               pedido);
    return InserirRequisicao(taPedido, pedido, 0, 0, descontoPermitido, descontoSolicitado,
                             valorMinimo, valorMinimoSolicitado);
}

int TServicoAutorizacaoDesconto::RequisitarDescontoItem(int pedido, int produto, int sequencia,
                                                        double descontoPermitido,
                                                        double descontoSolicitado)
{
    // Product and sequence together identify the line: when the same product stands on two lines,
    // the other line's request is kept.
    ExecutaSQL(QStringLiteral("delete from descpv where descpvpvcod =:0       and descpvpviprocod "
                              "= :1       and descpvpviseq = :2       and descpvtipo = 'I' "),
               VarArrayOf({Variant(pedido), Variant(produto), Variant(sequencia)}));
    // The zero minimum values also steer the action text in InserirRequisicao to the product
    // wording.
    return InserirRequisicao(taItem, pedido, produto, sequencia, descontoPermitido,
                             descontoSolicitado, 0, 0);
}

int TServicoAutorizacaoDesconto::InserirRequisicao(TTipoAutorizacao tipo, int pedido, int produto,
                                                   int sequencia, double descontoPermitido,
                                                   double descontoSolicitado, double valorMinimo,
                                                   double valorMinimoSolicitado)
{
    QString acao = QStringLiteral("REQUISICAO DE AUTORIZACAO DE PEDIDO");
    // A minimum value wins over the product. Minimum 500 with 450 requested gives "POR PEDIDO";
    // both at 0 with product 12 gives "POR PRODUTO"; all at 0 keeps the plain text.
    if (valorMinimo > 0 || valorMinimoSolicitado > 0)
        acao = QStringLiteral("REQUISICAO DE AUTORIZACAO DE PEDIDO POR PEDIDO");
    else if (produto > 0)
        acao = QStringLiteral("REQUISICAO DE AUTORIZACAO DE PEDIDO POR PRODUTO");
    try {
        // The code is drawn before the insert so that it can be returned without reading the row
        // back. A failed insert leaves a gap in the numbering.
        const int codigo =
            RetornaValorSQL(QStringLiteral("select nextval('descpv_descpvcod_seq')")).AsInteger();
        ExecutaSQL(
            QStringLiteral("insert into descpv (descpvcod, descpvcadusuparcod, descpvcadhorario, "
                           "descpvacao, descpvtipo, descpvpvcod, descpvpviprocod, descpvpviseq, "
                           "descpvdesctab, descpvdescsolicitado, descpvvlmin, "
                           "descpvvlminsolicitado, descpvparecerusuparcod) values (:0, :1, :2, "
                           ":3, :4, :5, :6, :7, :8, :9, :10, :11, 0)"),
            VarArrayOf({Variant(codigo), Variant(Sessao.CodigoUsuario), Variant(Now()),
                        Variant(acao), Variant(TipoAutorizacaoParaTexto(tipo)), Variant(pedido),
                        Variant(produto), Variant(sequencia), Variant(descontoPermitido),
                        Variant(descontoSolicitado), Variant(valorMinimo),
                        Variant(valorMinimoSolicitado)}));
        return codigo;
    } catch (const EDatabaseError &e) {
        // The message is kept but the type changes: a caller catching EDatabaseError will not
        // catch this. An error in the delete that precedes the call is outside this try and keeps
        // its own type.
        throw Exception(e.Message());
    }
}

// Stamps the user and time on all the order's requests, order and item alike. `usuario` must be
// above 0, since 0 is the mark of an unanswered request.
void TServicoAutorizacaoDesconto::Conceder(int pedido, int usuario)
{
    ExecutaSQL(QStringLiteral("update descpv set descpvacao = 'CONCESSAO', "
                              "descpvparecerusuparcod = :0, descpvparecerhorario = :1 where "
                              "descpvpvcod = :2"),
               VarArrayOf({Variant(usuario), Variant(Now()), Variant(pedido)}));
}

void TServicoAutorizacaoDesconto::ExcluirRequisicoesPedido(int pedido)
{
    ExecutaSQL(QStringLiteral("delete from descpv where descpvpvcod = :0"), pedido);
}

// The sequence is not looked at: the requests of all the order's lines with this product go,
// unlike the replacement in RequisitarDescontoItem.
void TServicoAutorizacaoDesconto::ExcluirRequisicoesItem(int pedido, int produto)
{
    ExecutaSQL(
        QStringLiteral("delete from descpv where descpvpvcod = :0 and descpvpviprocod = :1 "),
        VarArrayOf({Variant(pedido), Variant(produto)}));
}

// The shared text keeps its "or" inside parentheses, so the conditions appended here narrow both
// the unanswered and the denied requests. :0 remains for the order's code.
QString TServicoAutorizacaoDesconto::SqlRequisicaoPendentePedido()
{
    return SqlRequisicoesAbertas + QStringLiteral("      and descpvpviprocod  = 0 "
                                                  "      and descpvpviseq     = 0  ");
}

// One row is enough, as ExisteRequisicaoPendenteItem asks just whether there is one. Both product
// and sequence must be above 0: a row with a product but sequence 0 is found by neither this query
// nor the order's.
QString TServicoAutorizacaoDesconto::SqlRequisicaoPendenteItem()
{
    return SqlRequisicoesAbertas + QStringLiteral("      and descpvpviprocod  > 0 "
                                                  "      and descpvpviseq     > 0 limit 1 ");
}

int TServicoAutorizacaoDesconto::RequisicaoPendentePedido(int pedido)
{
    return RetornaValorSQL(SqlRequisicaoPendentePedido(), pedido).AsInteger();
}

bool TServicoAutorizacaoDesconto::ExisteRequisicaoPendenteItem(int pedido)
{
    return RetornaValorSQL(SqlRequisicaoPendenteItem(), pedido).AsInteger() > 0;
}

// Returns 2 while a request is unanswered, else 1 when one was denied, else 0, which also covers
// an order without requests. One approved, one denied and one unanswered give 2; once the last is
// approved, the result is 1.
int TServicoAutorizacaoDesconto::SituacaoAutorizacao(int pedido)
{
    // The results are read by position, so the order of the three counts matters. As in the open
    // requests, an item request counts only while its product is on the order; here the line's
    // company must match as well, and null codes are taken as 0.
    const Variant contagem = RetornaValorSQL(
        QStringLiteral(
            "select count(*) filter (where descpvparecerusuparcod > 0 and descpvparecer = 'A'), "
            "count(*) filter (where descpvparecerusuparcod > 0 and descpvparecer = 'N'), "
            "count(*) filter (where coalesce(descpvparecerusuparcod, 0) = 0) "
            "from descpv join pv on pvcod = descpvpvcod "
            "where descpvpvcod = :0 and (coalesce(descpvpviprocod, 0) = 0 or exists (select 1 "
            "from pvi where pvipvempparcod = pvempparcod and pvipvcod = pvcod and pviprocod = "
            "descpvpviprocod))"),
        pedido);
    if (contagem[2].AsInteger() > 0)
        return 2;
    if (contagem[1].AsInteger() > 0)
        return 1;
    return 0;
}

// These letters are stored in descpvtipo and repeated as literals in the two deletes that precede
// a new request; changed here alone, those deletes would no longer find the old rows. Another type
// gives an empty text.
QString TServicoAutorizacaoDesconto::TipoAutorizacaoParaTexto(int tipo)
{
    switch (tipo) {
    case taPedido:
        return QStringLiteral("P");
    case taItem:
        return QStringLiteral("I");
    default:
        return QString();
    }
}
