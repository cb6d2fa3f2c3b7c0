/*
 * Keeps an order's items in memory and derives their discount from them. CarregaItens fills the
 * list from the database, and AtualizaItem and ExcluiItem change it and then pass the new total to
 * the order, while CarregaItens and RemoveItem change it without telling the order. Beside the
 * list stand a watcher that compares two edits with the numbers they held on entry, the arithmetic
 * of one item, and the conversions of order situations; none of these use the list.
 */
#include "sales/PVControle.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/text/Texto.h"
#include "core/text/Valores.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Edit.h"

#include <algorithm>

namespace {

// Rounded to cents through the display text, as the balance panel shows it.
double CentavosExibidos(double valor)
{
    return ExtraiValor(FormatFloat(QStringLiteral("#,##0.00"), valor));
}

} // namespace

TPVControle::TPVControle(IDescontoPedido *pedido) : pedido_(pedido) {}

void TPVControle::CarregaItens(int pedido, int empresa)
{
    // Emptied before the code is tested, so that a code of 0 or less does not leave the previous
    // order's items behind.
    itens_.clear();
    if (pedido <= 0)
        return;
    const auto consulta =
        AbreConsultaSQL(QStringLiteral("select pviprocod, pviuvecod, pvivltab, pvivlven, "
                                       "pviqtdeatecar from pvi where pvipvcod = :0 and "
                                       "pvipvempparcod = :1"),
                        VarArrayOf({Variant(pedido), Variant(empresa)}));
    // Fields are read by position: the select's column order must stay that of TPVIBean's members.
    for (consulta->First(); !consulta->Eof(); consulta->Next())
        itens_.push_back({consulta->Fields(0).AsInteger(), consulta->Fields(1).AsInteger(),
                          consulta->Fields(2).AsFloat(), consulta->Fields(3).AsFloat(),
                          consulta->Fields(4).AsFloat()});
}

double TPVControle::TotalDesconto() const
{
    double total = 0;
    for (const TPVIBean &item : itens_)
        total += item.ValorDesconto();
    return total;
}

const TPVIBean *TPVControle::LocalizaItem(int produto, int embalagem) const
{
    // The pointer leads into itens_, so it holds only until the next change to the list.
    for (const TPVIBean &item : itens_)
        if (item.Produto == produto && item.Embalagem == embalagem)
            return &item;
    return nullptr;
}

void TPVControle::RemoveItem(int produto, int embalagem)
{
    itens_.erase(std::remove_if(itens_.begin(), itens_.end(),
                                [&](const TPVIBean &item) {
                                    return item.Produto == produto && item.Embalagem == embalagem;
                                }),
                 itens_.end());
}

void TPVControle::AtualizaItem(int produto, int embalagem, double valorTabela, double valorVenda,
                               double qtdeCarregada)
{
    // The old entry goes first, otherwise the same product and packaging would count twice in the
    // total: table 10, sold 8, quantity 5 gives 10, and a new price of 9 must leave 5, not 15.
    RemoveItem(produto, embalagem);
    itens_.push_back({produto, embalagem, valorTabela, valorVenda, qtdeCarregada});
    if (pedido_)
        pedido_->DefineValorDesconto(TotalDesconto());
}

void TPVControle::ExcluiItem(int produto, int embalagem)
{
    RemoveItem(produto, embalagem);
    if (pedido_)
        pedido_->DefineValorDesconto(TotalDesconto());
}

bool TPVControle::ValidaSaldoFlexivel(double saldo, double percentual) const
{
    double totalTabela = 0;
    for (const TPVIBean &item : itens_)
        totalTabela += item.ValorTabela * item.QtdeCarregada;
    // With a table total of 50 and 10 %, the discount is 5.00; a balance of 4.996 shows as 5.00
    // and passes, 4.99 does not.
    const double desconto = totalTabela * percentual / 100;
    return CentavosExibidos(saldo) - CentavosExibidos(desconto) >= 0;
}

TPoliticaCalculoEditValorDesc::TPoliticaCalculoEditValorDesc(TCustomEdit *valorProduto,
                                                             TCustomEdit *valorVenda,
                                                             TCustomEdit *desconto, QObject *parent)
    : QObject(parent), valorProduto_(valorProduto), valorVenda_(valorVenda), desconto_(desconto)
{
    auto instala = [this](TCustomEdit *edit, double &registro) {
        if (!edit)
            return;
        // Copied before the assignment below replaces it. It runs first, so a text it changes is
        // already part of the recorded number.
        const TNotifyEvent anterior = edit->OnEnter;
        edit->OnEnter = {this, [anterior, edit, &registro](QObject *sender) {
                             if (anterior)
                                 anterior(sender);
                             registro = ExtraiValor(edit->Text());
                         }};
    };
    // The product value gets no handler because it is only tested for being above 0. Both records
    // stay 0 until the first entry.
    instala(valorVenda_, valorAoEntrar_);
    instala(desconto_, descontoAoEntrar_);
}

void TPoliticaCalculoEditValorDesc::PreencheVazios()
{
    for (TCustomEdit *edit : {valorVenda_, desconto_})
        if (edit && edit->Text().isEmpty())
            edit->SetText(QStringLiteral("0"));
}

bool TPoliticaCalculoEditValorDesc::ValorAlterado()
{
    PreencheVazios();
    return ExtraiValor(valorProduto_->Text()) > 0 &&
           ExtraiValor(valorVenda_->Text()) != valorAoEntrar_;
}

bool TPoliticaCalculoEditValorDesc::DescontoAlterado()
{
    PreencheVazios();
    return ExtraiValor(valorProduto_->Text()) > 0 &&
           ExtraiValor(desconto_->Text()) != descontoAoEntrar_;
}

double TPoliticaPVI::VlUnitario() const
{
    // A divisor of 0 or less counts as 1: 24 with DivUnit 12 gives 2, with 0 it stays 24.
    return VlVenda / (DivUnit > 0 ? DivUnit : 1.0);
}

double TPoliticaPVI::PercDesc() const
{
    // The negated test also catches NaN. Table 80 and sold 60 give 25; sold 100 gives -25, a
    // surcharge.
    if (!(VlTabela > 0))
        return 0;
    return ArredondaDuasCasas((VlTabela - VlVenda) / VlTabela * 100);
}

double TPoliticaPVI::VlDesc() const
{
    return VlTabela - VlVenda;
}

double TPoliticaPVI::VlSTUnitario() const
{
    return Qtde > 0 ? VlST : 0;
}

double TPoliticaPVI::VlIPIUnitario() const
{
    return Qtde > 0 ? VlIPI : 0;
}

double TPoliticaPVI::VlFinalTotal() const
{
    return VlVenda * Qtde + VlST + VlIPI;
}

double TPoliticaPVI::VlFinalUnitario() const
{
    return VlSTUnitario() + VlVenda + VlIPIUnitario();
}

QString SituacaoPVParaTexto(int situacao)
{
    switch (situacao) {
    case 0:
        return QStringLiteral("DIGITANDO");
    case 1:
        return QStringLiteral("APROVADO");
    case 2:
        return QStringLiteral("BLOQUEADO");
    default:
        return QString();
    }
}

int TextoParaSituacaoPV(const QString &texto)
{
    // Only the case is evened out: spaces around the word are kept and make it unknown, thus 0,
    // the same answer as for DIGITANDO.
    const QString t = texto.toUpper();
    if (t == QLatin1String("APROVADO"))
        return 1;
    if (t == QLatin1String("BLOQUEADO"))
        return 2;
    return 0;
}

int SituacaoPorStatusPV(const QString &statusPedido)
{
    if (statusPedido.isEmpty())
        return 0;
    return statusPedido == QLatin1String("AP") ? 2 : 1;
}
