// TFormNF: the purchase order of an entry — the whole-entry comparison with its report, the
// checks of an item being added, the order's freight type, and the marking of the order as
// received inside the save's transaction.
#include "receiving/FormNF.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "core/text/Texto.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Memo.h"
#include "platform/ui/PageControl.h"
#include "receiving/TravasEntradaPedido.h"

#include <cmath>
#include <memory>
#include <optional>

namespace {

// Equality within an absolute 1e-9, so binary rounding noise (0.1 + 0.2 against 0.3) counts as
// equal while a difference of one cent, or of a thousandth in a quantity, does not.
bool Difere(double a, double b)
{
    return std::abs(a - b) > 1e-9;
}

// A typed product code: 0 when the text is not a whole number (it then names no order line).
int CodigoProduto(const QString &texto)
{
    bool ok = false;
    // Text such as "12a", an empty edit or a number too large for an int leaves ok false and
    // yields 0.
    const int codigo = texto.trimmed().toInt(&ok);
    return ok ? codigo : 0;
}

} // namespace

// Compares entry and order in both directions for items, then by installment code, writing each
// difference to RichEdit1. True means that nothing pending was found or that the user accepted the
// pending differences. False means either that the operation does not check orders or that the
// user declined, so the result alone does not tell these two apart. A missing order code or an
// order without items leaves through Abort instead of returning.
bool TFormNF::VerificaPedidoCompra()
{
    // Cleared before the first exit, so that a report from an earlier check does not remain when
    // this operation needs no order.
    TStrings &relatorio = RichEdit1->Lines();
    relatorio.Clear();
    if (!opnf_.ConsistePedido)
        return false;
    if (CampoNF("nfpccod").AsInteger() <= 0) {
        relatorio.Add(QStringLiteral("Essa operação exige informar o pedido de compra!"));
        PageControl1->SetActivePageIndex(4);
        Abort();
    }
    const Variant pedido = CampoNF("nfpccod").AsInteger();
    // pcivl comes back as the line total, not the stored price: quantity times price rounded to
    // cents, so 3 x 2.333 = 6.999 becomes 7.00. That is the figure compared with nfivl further
    // down. The inner joins mean that an order without lines gives an empty result, just like an
    // order code that does not exist.
    std::unique_ptr<TQuery> linhas = AbreConsultaSQL(
        QStringLiteral("select pcipccod, pciprocod, prodes, pciuvecod, pciuvedes, pciuveun, "
                       "pciuvemult, pciqtde, round((pciqtde*pcivl)::numeric,2) as pcivl, "
                       "pcipercdesc, pcivldesc, pcipercipi, pcivlipi, pciperccredicms, "
                       "pcivlcredicms, pcipercst, pcivlst, pcipercfrete, pcivlfrete, "
                       "pcipercoutrasdesp, pcivloutrasdesp, pcivlun, SUM(pcivl) OVER (ORDER BY "
                       "1) as vltotal from pc join pci on pccod=pcipccod join pro on "
                       "pciprocod=procod where pccod=:0"),
        pedido);
    if (linhas->IsEmpty()) {
        MostraMensagem(QStringLiteral("Pedido informado não possui itens!"), MENS_INFORMACAO);
        Abort();
    }
    relatorio.Add(QStringLiteral("--* VALIDAÇÃO DA ENTRADA COM O PEDIDO DE COMPRA"));
    relatorio.Add(QString());
    // Counts only the differences that make the user confirm. Differing quantities and due dates
    // are written to the report without being counted, so a report can list them and still end as
    // matching.
    int pendencias = 0;
    auto linha = [&linhas](const char *c) -> TField & {
        return linhas->FieldByName(QString::fromLatin1(c));
    };
    // Like linha, this reads whatever row the query stands on at the moment of the call, so its
    // values change with each Locate or Next.
    auto item = [this](const char *c) -> TField & {
        return QueryNFI->FieldByName(QString::fromLatin1(c));
    };

    // Kept in an optional so that the guard can be ended by reset as soon as the item passes are
    // over, well before the question box at the end, instead of lasting for the whole method.
    std::optional<TControlesDesligados> itens(std::in_place, QueryNFI);
    // Both passes move the cursor of QueryNFI, the first through Locate and the second by walking
    // it, so the user's current item is remembered here and restored afterwards.
    const TBookmark marcaItem = QueryNFI->GetBookmark();
    // First direction: order lines whose product is absent from the entry. Products present on
    // both sides are compared in the second pass.
    for (linhas->First(); !linhas->Eof(); linhas->Next()) {
        if (!QueryNFI->Locate(QStringLiteral("nfiprocod"), linha("pciprocod").Value())) {
            relatorio.Add(QStringLiteral("Produto ") + linha("prodes").AsString() +
                          QStringLiteral(" lançado no Pedido mas não existente na Entrada."));
            ++pendencias;
        }
    }
    for (QueryNFI->First(); !QueryNFI->Eof(); QueryNFI->Next()) {
        // Besides testing for the product, a successful Locate leaves linhas on the matching order
        // line, and the linha calls below depend on that position.
        if (linhas->Locate(QStringLiteral("pciprocod"), item("nfiprocod").Value())) {
            const QString prefixo = QStringLiteral("* ") + linha("prodes").AsString();
            if (Difere(item("nfiqtde").AsFloat(), linha("pciqtde").AsFloat()))
                relatorio.Add(prefixo + QStringLiteral(": qtde de entrada (") +
                              FormatFloat(QStringLiteral("#0"), item("nfiqtde").AsFloat()) +
                              QStringLiteral(") difere da qtde pedida (") +
                              FormatFloat(QStringLiteral("#0"), linha("pciqtde").AsFloat()) +
                              QLatin1Char(')'));
            // Line totals are compared, not unit prices. With 10 units ordered at 2.50 the order
            // side is 25.00: an entry of 25.10 is pending, while 12 units entered for 25.00 only
            // produce the quantity line above.
            if (Difere(item("nfivl").AsFloat(), linha("pcivl").AsFloat())) {
                relatorio.Add(prefixo + QStringLiteral(": valor de entrada (") +
                              FormatFloat(QStringLiteral("#0.00"), item("nfivl").AsFloat()) +
                              QStringLiteral(") difere do valor pedido (") +
                              FormatFloat(QStringLiteral("#0.00"), linha("pcivl").AsFloat()) +
                              QLatin1Char(')'));
                ++pendencias;
            }
        } else {
            // The name has to come from the entry's row here, because linhas holds no line for
            // this product.
            relatorio.Add(QStringLiteral("Produto ") + item("prodes").AsString() +
                          QStringLiteral(" lançado na NF mas não existente no Pedido."));
            ++pendencias;
        }
    }
    // Restored while the guard is still in force; the validity test covers a bookmark that no
    // longer points to a row.
    if (QueryNFI->BookmarkValid(marcaItem))
        QueryNFI->GotoBookmark(marcaItem);
    itens.reset();

    std::unique_ptr<TQuery> parcelas = AbreConsultaSQL(
        QStringLiteral("select pccod,pcpgcod,round(pcpgvl,2) as pcpgvl,pcpgtccod,pcpgdtvenc from "
                       "pc join pcpg on pcempparcod=pcpgpcempparcod and pccod=pcpgpccod where "
                       "pccod=:0 order by pcpgcod"),
        pedido);
    auto parcela = [this](const char *c) -> TField & {
        return QueryCPRPg->FieldByName(QString::fromLatin1(c));
    };
    auto doPedido = [&parcelas](const char *c) -> TField & {
        return parcelas->FieldByName(QString::fromLatin1(c));
    };
    // When the installment query is not open, the installments are left out of the comparison and
    // only the items decide the result.
    if (QueryCPRPg->Active()) {
        TControlesDesligados desligados(QueryCPRPg);
        const TBookmark marcaParcela = QueryCPRPg->GetBookmark();
        for (QueryCPRPg->First(); !QueryCPRPg->Eof(); QueryCPRPg->Next()) {
            if (parcelas->Locate(QStringLiteral("pcpgcod"), parcela("cprpgcod").Value())) {
                const QString prefixo =
                    QStringLiteral("* Parcela ") + doPedido("pcpgcod").AsString();
                if (Difere(parcela("cprpgv").AsFloat(), doPedido("pcpgvl").AsFloat())) {
                    relatorio.Add(
                        prefixo + QStringLiteral(": valor de entrada (") +
                        FormatFloat(QStringLiteral("#0.00"), parcela("cprpgv").AsFloat()) +
                        QStringLiteral(") difere do valor pedido (") +
                        FormatFloat(QStringLiteral("#0.00"), doPedido("pcpgvl").AsFloat()) +
                        QLatin1Char(')'));
                    ++pendencias;
                }
                // Only the calendar day counts: two values on the same day with different times
                // are equal.
                if (parcela("cprpgdvenc").AsDateTime().date() !=
                    doPedido("pcpgdtvenc").AsDateTime().date())
                    relatorio.Add(prefixo + QStringLiteral(": dt venc de entrada (") +
                                  FormatDateTime(QStringLiteral("dd/mm/yyyy"),
                                                 parcela("cprpgdvenc").AsDateTime()) +
                                  QStringLiteral(") difere da dt venc pedido (") +
                                  FormatDateTime(QStringLiteral("dd/mm/yyyy"),
                                                 doPedido("pcpgdtvenc").AsDateTime()) +
                                  QLatin1Char(')'));
            } else {
                relatorio.Add(QStringLiteral("Parcela ") + parcela("cprpgcod").AsString() +
                              QStringLiteral(" lançado na NF mas não existente no Pedido."));
                ++pendencias;
            }
        }
        if (QueryCPRPg->BookmarkValid(marcaParcela))
            QueryCPRPg->GotoBookmark(marcaParcela);
    }
    relatorio.Add(QString());
    // The page is switched before the question, and any answer other than yes makes the method
    // return false.
    if (pendencias > 0) {
        relatorio.Add(QStringLiteral("ENTRADA PENDENTE! (") + QString::number(pendencias) +
                      QStringLiteral(" pendência(s))"));
        PageControl1->SetActivePageIndex(4);
        return MostraMensagem(QStringLiteral("Há pendências na comparação entre o pedido e a nota "
                                             "fiscal. Deseja continuar com a entrada da nota "
                                             "fiscal?"),
                              MENS_CONFIRMACAO) == mrYes;
    }
    relatorio.Add(QStringLiteral("ENTRADA CONFERE COM PEDIDO DE COMPRA!"));
    return true;
}

// Inside the save's transaction: the order's row is locked first (orders before invoices and
// stock rows) and its status read again, so two entries against one order never both mark it;
// the on-order stock is recomputed for the order's products only.
void TFormNF::FechaPedidoCompra()
{
    // The same flag governs AtualizaEstoqueCompraPedido, so an order that is not marked here does
    // not have its on-order stock recomputed either. The work is split in two because the order's
    // row must be locked before the stock rows.
    if (!marcaPedido_)
        return;
    const int pedido = CampoNF("nfpccod").AsInteger();
    entrada::TravaPedidoAberto(pedido);
    ExecutaSQL(QStringLiteral("update pc set pcsta = 'FT' where pccod = :0"), pedido);
}

// The stock on order of the marked order's products, once the save holds their stock rows.
void TFormNF::AtualizaEstoqueCompraPedido()
{
    if (!marcaPedido_)
        return;
    const int pedido = CampoNF("nfpccod").AsInteger();
    // A product on several order lines is passed once, and the codes go in ascending order.
    RetornaValorSQL(QStringLiteral("select f_tratar_estoquecompra(:0, array(select distinct "
                                   "pciprocod from pci where pcipccod = :1 order by 1))"),
                    VarArrayOf({Sessao.CodigoEmpresa, pedido}));
}

// Returns only when the user answers yes. Any other answer throws, so callers need no result check
// and whatever follows the call runs only after consent.
void TFormNF::ConfirmaContinuacao(const QString &texto, QWidget *controle)
{
    if (MostraMensagem(texto + QStringLiteral("\r\nDeseja continuar mesmo assim?"),
                       MENS_CONFIRMACAO) == mrYes)
        return;
    if (controle)
        controle->setFocus();
    // The text is empty because the user has already seen the question; the exception only serves
    // to stop the operation.
    throw Exception(QString());
}

// Asks up to three questions in sequence: product not ordered, quantity above the order, unit
// value outside the margins. A yes moves on to the next check, except for a product not ordered,
// which has no order line to compare with.
void TFormNF::VerificaItemPedido()
{
    if (!opnf_.ConsistePedido || opnf_.Status == QLatin1String("C"))
        return;
    // These keys must match the names under which editsItem_ holds the edits, since the pointers
    // are used without a null test.
    TEdit *produto = editsItem_.value(QStringLiteral("Edit10"));
    TEdit *qtde = editsItem_.value(QStringLiteral("EditQtde"));
    TEdit *valor = editsItem_.value(QStringLiteral("EditValor"));
    TEdit *ipi = editsItem_.value(QStringLiteral("EditVLIPI"));
    std::unique_ptr<TQuery> q = AbreConsultaSQL(
        QStringLiteral("Select * from pci where pcipccod = :0 and pciprocod = :1 and "
                       "pcipcempparcod = :2"),
        VarArrayOf({CampoNF("nfpccod").AsInteger(), CodigoProduto(produto->Text()),
                    Sessao.CodigoEmpresa}));
    if (q->IsEmpty()) {
        ConfirmaContinuacao(QStringLiteral("Este item não foi pedido."), produto);
        return;
    }
    const double quantidade = ExtraiValor(qtde->Text());
    const double pedida = q->FieldByName(QStringLiteral("pciqtde")).AsFloat();
    // Only an excess is questioned: with 100 ordered, 100 or fewer pass and 101 asks.
    if (quantidade > pedida)
        ConfirmaContinuacao(QStringLiteral("Este item excede a quantidade pedida:") +
                                FormatFloat(QStringLiteral("#,##0"), pedida),
                            qtde);
    const double c = q->FieldByName(QStringLiteral("pcivlun")).AsFloat() +
                     q->FieldByName(QStringLiteral("pcivlunipi")).AsFloat();
    // The edits hold line totals, so they are divided to compare with the order's unit price plus
    // unit IPI in c: (200.00 + 20.00) / 10 = 22.00. A zero quantity gives 0 instead of a division
    // by zero, which then falls below any positive order value.
    const double e =
        quantidade != 0 ? (ExtraiValor(valor->Text()) + ExtraiValor(ipi->Text())) / quantidade : 0;
    const auto f = [](double v) { return FormatFloat(QStringLiteral("#,##0.00"), v); };
    const auto mensagem = [&](const QString &onde, double limite) {
        return QStringLiteral("O valor do Item está ") + onde +
               QStringLiteral(" da margem de fechamento!\r\nValor no pedido: ") + f(c) +
               QStringLiteral("\r\n") + QStringLiteral("Valor aceitável: ") + f(limite) +
               QStringLiteral("\r\n") + QStringLiteral("Valor na Nota  : ") + f(e);
    };
    // Money compared in cents: a value equal to a limit passes.
    const auto centavos = [](double v) { return std::llround(v * 100.0); };
    if (e < c) {
        // The margins are percentages of the order's unit value. With c = 22.00 and a minimum
        // margin of 5 the limit is 20.90: 20.90 passes and 20.89 asks.
        const double limite = c * (1 - margemItemMin_ / 100);
        if (centavos(e) < centavos(limite))
            ConfirmaContinuacao(mensagem(QStringLiteral("abaixo"), limite), valor);
    } else if (e > c) {
        // With c = 22.00 and a maximum margin of 10 the limit is 24.20; 24.204 rounds to the same
        // cents and passes, 24.21 asks.
        const double limite = c * (1 + margemItemMax_ / 100);
        if (centavos(e) > centavos(limite))
            ConfirmaContinuacao(mensagem(QStringLiteral("acima"), limite), valor);
    }
}

// Unlike VerificaItemPedido this check offers no way to continue: an excess throws with the
// quantity edit attached, and true is the only value returned.
bool TFormNF::VerificaQuantidadeBonificacao()
{
    TEdit *qtde = editsItem_.value(QStringLiteral("EditQtde"));
    // The open quantity is totalled over all pcib lines of the product in this order and company:
    // 50 ordered with 30 already received leaves 20, so 20 passes and 21 throws.
    const double aberta =
        RetornaValorSQL(
            QStringLiteral("Select Sum(pcibqtde) - Sum(pcibqtdeent) from pcib where "
                           "pcibpctbonpccod=:0 and pcibprocod=:1 and "
                           "pcibpctbonpcempparcod = :2"),
            VarArrayOf({CampoNF("nfpccod").AsInteger(),
                        CodigoProduto(editsItem_.value(QStringLiteral("Edit10"))->Text()),
                        Sessao.CodigoEmpresa}))
            .AsFloat();
    if (aberta < ExtraiValor(qtde->Text()))
        throw TExcecaoEdit(QStringLiteral("A quantidade deste item excede o número pedido."), true,
                           qtde);
    return true;
}

// Takes the freight type over from the order. Without an order code, or when the order is not
// found, nftipofrete keeps the value it had.
void TFormNF::CarregaDadosPedido()
{
    if (CampoNF("nfpccod").IsNull())
        return;
    std::unique_ptr<TQuery> q =
        AbreConsultaSQL(QStringLiteral("select pctipofrete,pcdtprog from pc where pccod = :0 "),
                        CampoNF("nfpccod").AsInteger());
    if (!q->IsEmpty())
        CampoNF("nftipofrete").SetValue(q->FieldByName(QStringLiteral("pctipofrete")).Value());
}
