// The counter order's totals panel: the header discount by percentage, by value or by the
// attended total (spread over the lines' sale prices), freight and insurance, the supervisor's
// authorisation (F12) and where the order's requests stand ("Detalhes").
#include "sales/FormPVBalcao.h"

#include "core/controls/CompCtrl.h"
#include "core/controls/FiltrosTecla.h"
#include "core/controls/UtilTela.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/forms/FormAguarde.h"
#include "core/forms/FormMens.h"
#include "core/text/Texto.h"
#include "core/text/Valores.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variant.h"
#include "platform/ui/Button.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Keys.h"
#include "platform/ui/ToolBar.h"
#include "sales/DescontoCabecalhoPV.h"
#include "sales/FormPVLinhas.h"
#include "sales/ServicoAutorizacaoDesconto.h"

using namespace LinhasPV;

// Needs the panel's controls to exist already. For the percentage and the discount value the enter
// and exit handlers form a pair: entering remembers the content, leaving compares with it and
// spreads the discount only on a change. Rebinding one without the other breaks that comparison.
void TFormPVBalcao::LigaTotais()
{
    EditTotalPercDesc->OnEnter = {this, &TFormPVBalcao::EditTotalPercDescEnter};
    EditTotalPercDesc->OnExit = {this, &TFormPVBalcao::EditTotalPercDescExit};
    EditTotalPercDesc->OnKeyPress = {this, &TFormPVBalcao::EditTotalPercDescKeyPress};
    DBEditVlDesc->OnEnter = {this, &TFormPVBalcao::DBEdit17Enter};
    DBEditVlDesc->OnExit = {this, &TFormPVBalcao::DBEdit17Exit};
    DBEditVlDesc->OnChange = {this, &TFormPVBalcao::DBEdit17Change};
    DBEditVlDesc->OnKeyUp = {this, &TFormPVBalcao::DBEdit17KeyUp};
    for (TDBEdit *e : {DBEditVlDesc, DBEditVlFrete})
        e->OnKeyPress = {this, &TFormPVBalcao::DBEdit17KeyPress};
    // Freight and insurance leave the line prices alone, so leaving either one only refreshes the
    // totals and never spreads a discount.
    for (TDBEdit *e : {DBEditVlFrete, DBEditVlSeguro}) {
        e->OnEnter = [](QObject *s) { DestacaControle(s); };
        e->OnExit = {this, &TFormPVBalcao::DBEditVlFreteExit};
    }
    DBEditVlFrete->OnKeyUp = {this, &TFormPVBalcao::DBEditVlFreteKeyUp};
    DBEditVlTotalAte->OnEnter = {this, &TFormPVBalcao::DBEdit19Enter};
    DBEditVlTotalAte->OnExit = {this, &TFormPVBalcao::DBEdit19Exit};
    tbAutorizacao->OnClick = {this, &TFormPVBalcao::tbAutorizacaoClick};
    bbDetalhes->OnClick = {this, &TFormPVBalcao::bbDetalheBloqueioClick};
}

// ---- Freight, insurance, keys ----

void TFormPVBalcao::DBEditVlFreteExit(QObject *sender)
{
    RestauraCorControle(sender);
    AtualizaTotais();
}

void TFormPVBalcao::DBEditVlFreteKeyUp(QObject *, int &, TShiftState)
{
    if (Editando())
        AtualizaTotais();
}

void TFormPVBalcao::DBEdit17KeyUp(QObject *, int &, TShiftState)
{
    AtualizaTotais();
}

// Enter passes unfiltered. A sender that is not a TDBEdit is filtered as if its text were empty.
void TFormPVBalcao::DBEdit17KeyPress(QObject *sender, QChar &key)
{
    if (key == QChar(u'\r'))
        return;
    auto *edit = qobject_cast<TDBEdit *>(sender);
    FiltraTeclaDecimal(key, edit ? edit->Text() : QString(), false, false);
}

// EAbort ends the check silently and any other Exception is shown here, so neither reaches the
// caller. As nothing is returned, the caller cannot tell that the header was refused.
void TFormPVBalcao::ValidaCabecalhoNoEnter()
{
    if (!Editando())
        return;
    try {
        ValidaCabecalho();
    } catch (const EAbort &) {
    } catch (const Exception &e) {
        MostraTextoExcecao(e);
    }
}

void TFormPVBalcao::EditTotalPercDescKeyPress(QObject *, QChar &key)
{
    // Digits and the decimal comma only.
    if (key == QChar(u'\b') || key == QChar(u'\r') || key.isDigit() || key == QLatin1Char(','))
        return;
    // A null key drops the character before it reaches the edit.
    key = QChar();
}

// Keeps the percentage in step while the value is typed: 30 on a table total of 400 shows 7.5.
// Nothing is spread over the lines until the field is left.
void TFormPVBalcao::DBEdit17Change(QObject *)
{
    if (!Editando())
        return;
    const double desconto = QueryPV->FieldByName(QStringLiteral("pvvldesc")).AsFloat();
    const double tabela = ExtraiValor(EditValorTabela->Text());
    if (desconto > 0 && tabela > 0)
        EditTotalPercDesc->SetText(FormataValor(desconto / tabela * 100));
}

// ---- Header discount ----

void TFormPVBalcao::EditTotalPercDescEnter(QObject *sender)
{
    DestacaControle(sender);
    // Kept for two uses: the exit handler compares with it, and a refused discount puts it back.
    PercDescAnterior = EditTotalPercDesc->Text();
}

void TFormPVBalcao::EditTotalPercDescExit(QObject *sender)
{
    RestauraCorControle(sender);
    if (Editando() && EditTotalPercDesc->Text() != PercDescAnterior)
        AplicaDescontoCabecalho(false);
}

void TFormPVBalcao::DBEdit17Enter(QObject *sender)
{
    DestacaControle(sender);
    // The trip through FormataValor cuts the value to the decimals shown, so the comparison on
    // exit is not disturbed by digits the user cannot see.
    ValorDescAnterior =
        ExtraiValor(FormataValor(QueryPV->FieldByName(QStringLiteral("pvvldesc")).AsFloat()));
}

void TFormPVBalcao::DBEdit17Exit(QObject *sender)
{
    RestauraCorControle(sender);
    if (Editando() && FormataValor(QueryPV->FieldByName(QStringLiteral("pvvldesc")).AsFloat()) !=
                          FormataValor(ValorDescAnterior))
        AplicaDescontoCabecalho(true);
}

void TFormPVBalcao::DBEdit19Enter(QObject *sender)
{
    DestacaControle(sender);
}

void TFormPVBalcao::DBEdit19Exit(QObject *sender)
{
    RestauraCorControle(sender);
    if (!Editando())
        return;
    // The attended total typed: the discount it means, then the value path.
    TField &desconto = QueryPV->FieldByName(QStringLiteral("pvvldesc"));
    // DBEdit17Enter does not run when the user types here, so the earlier discount is remembered
    // now, before it is overwritten. AplicaDescontoCabecalho returns to it on a refusal.
    ValorDescAnterior = ExtraiValor(FormataValor(desconto.AsFloat()));
    const double tabela = ExtraiValor(EditValorTabela->Text());
    const double atendido = QueryPV->FieldByName(QStringLiteral("pvvltotalate")).AsFloat();
    // With a table total of 200 and an attended total of 180 the discount becomes 20, shown as 10
    // percent.
    DefineMoeda(desconto, tabela - atendido);
    EditTotalPercDesc->SetText(tabela > 0 ? FormataValor(desconto.AsFloat() / tabela * 100)
                                          : QString());
    AtualizaTotais();
    if (FormataValor(desconto.AsFloat()) != FormataValor(ValorDescAnterior))
        AplicaDescontoCabecalho(true);
}

// Checks the discount, asks for a request when it exceeds the items' average, then writes request,
// lines and header in one transaction. With porValor the money is the source and the percentage is
// derived; otherwise the reverse. Refusals are thrown as exceptions, so they all end in the
// handlers at the bottom, which put the earlier entry back.
void TFormPVBalcao::AplicaDescontoCabecalho(bool porValor)
{
    TField &desconto = QueryPV->FieldByName(QStringLiteral("pvvldesc"));
    // The old content returns before the focus does, because the field's enter handler remembers
    // whatever it finds there as the value to compare with.
    auto volta = [&] {
        if (porValor) {
            DefineMoeda(desconto, ValorDescAnterior);
            AtualizaTotais();
            if (DBEditVlDesc->CanFocus())
                DBEditVlDesc->SetFocus();
        } else {
            EditTotalPercDesc->SetText(PercDescAnterior);
            if (EditTotalPercDesc->CanFocus())
                EditTotalPercDesc->SetFocus();
        }
    };
    // Read at the start so that the flexible balance message quotes the entry as the user typed
    // it.
    const QString textoDigitado = porValor ? DBEditVlDesc->Text() : EditTotalPercDesc->Text();
    try {
        if (!QueryPVI->Active() || QueryPVI->IsEmpty())
            throw Exception(QStringLiteral("Não há nenhum valor a ser descontado"));
        const double tabela = ExtraiValor(EditValorTabela->Text());
        double p = 0;
        if (porValor) {
            // An equal value is refused too, since it would bring the order to zero. The
            // percentage path keeps the same limit at 100.
            if (desconto.AsFloat() >= tabela)
                throw Exception(QStringLiteral(
                    "Só é possível conceder um desconto menor que o valor do pedido"));
        } else {
            p = ExtraiValor(EditTotalPercDesc->Text());
            if (p >= 100)
                throw Exception(
                    QStringLiteral("Só é possível conceder um desconto menor que 100%"));
        }
        // A negative discount would raise every price of the order.
        if ((porValor ? desconto.AsFloat() : p) < 0)
            throw Exception(QStringLiteral("O desconto não pode ser negativo."));
        // Returns nothing, so it can stop the discount only by throwing. It stands before the
        // first write, which leaves nothing but the typed field to undo.
        VerificaAutorizacaoItemPendente();
        // A discount of 20 on a table total of 200 gives 10. From here on both paths are judged by
        // the percentage.
        if (porValor)
            p = tabela > 0 ? desconto.AsFloat() / tabela * 100 : 0;
        if (RCAUsaDebitoCredito && !Controle->ValidaSaldoFlexivel(SaldoFlexivelRCA, p))
            throw Exception(
                (porValor ? QStringLiteral("Não é possível aplicar o valor de desconto:")
                          : QStringLiteral("Não é possível aplicar o percentual de desconto:")) +
                textoDigitado +
                QStringLiteral(
                    "\r\nO desconto informado resulta no Saldo flexível Final negativo"));
        double media = 0;
        // Strictly above: a discount equal to the average needs no request.
        const bool acima = DescontoAcimaMediaFlexivel(p, media);
        if (acima) {
            MostraMensagem(QStringLiteral("Desconto no cabeçalho maior que a média dos "
                                          "flexíveis nos itens.\r\nPercentual Desconto "
                                          "Informado: ") +
                               FormataValor(p) + QStringLiteral("\r\nMédia Itens: ") +
                               FormataValor(media),
                           MENS_INFORMACAO);
            // Without the request feature the question is not even asked and the discount is
            // undone. This return comes before the transaction, so no request or line has been
            // touched.
            if (!UsaSolicitacaoDesconto ||
                MostraMensagem(QStringLiteral("Deseja requisitar autorização de desconto para "
                                              "esse pedido?"),
                               MENS_CONFIRMACAO) != mrYes) {
                volta();
                return;
            }
        }
        // Created after the questions, so the wait notice does not cover them. It is destroyed
        // before the outer handlers run, so it is gone when an error is shown.
        TAguardeEscopo aguarde;
        // Taken before the first write, but after the user typed. Restoring it therefore brings
        // back the lines and the typed entry, and the outer handlers still need volta to return to
        // the earlier discount.
        TInstantaneoDescontoPV anterior(*QueryPV, *QueryPVI, {"pvivlven", "pvivltotal"},
                                        {EditTotalPercDesc});
        try {
            // The request, the lines and the header stand or fall together.
            TEscopoTransacao transacao(this);
            const int pvcod = CodigoPedidoTela();
            double percentual = p;
            if (acima) {
                // Earlier requests go first, so that the order keeps just the new one, whose code
                // SolicitaAutorizacaoPedido stores in the header.
                TServicoAutorizacaoDesconto::ExcluirRequisicoesPedido(pvcod);
                SolicitaAutorizacaoPedido(p, 0, 0);
            }
            if (porValor) {
                // A value discount taken back to zero no longer needs authorisation, so its
                // requests and the header's link to them are removed.
                if (p == 0) {
                    TServicoAutorizacaoDesconto::ExcluirRequisicoesPedido(pvcod);
                    TField &req = QueryPV->FieldByName(QStringLiteral("descpvcod"));
                    req.SetReadOnly(false);
                    req.SetAsInteger(0);
                    req.SetReadOnly(true);
                }
                EditTotalPercDesc->SetText(FormataValor(p));
                // The lines get the percentage as shown, not the exact one. For 10 on 300, two
                // decimals give 3.33: the lines lose 9.99 and RateiaDescontoCabecalho settles the
                // remaining 0.01.
                percentual = ExtraiValor(EditTotalPercDesc->Text());
            } else {
                DefineMoeda(desconto, tabela * p / 100);
            }
            RateiaDescontoCabecalho(percentual);
            // Must stay the last step of the block: an exception before it leaves the work
            // unconfirmed, and the catch below then restores the screen's data.
            transacao.Confirmar();
        } catch (...) {
            anterior.Restaura();
            throw;
        }
        Controle->CarregaItens(QueryPV->FieldByName(QStringLiteral("pvcod")).AsInteger(),
                               QueryPV->FieldByName(QStringLiteral("pvempparcod")).AsInteger());
        AtualizaTotais();
        if (porValor)
            ValorDescAnterior = 0;
        else
            PercDescAnterior.clear();
    } catch (const EAbort &) {
        // An abort undoes the entry like any other failure but shows no message.
        volta();
    } catch (const Exception &e) {
        volta();
        MostraTextoExcecao(e);
    }
}

// Reprices the lines from their table prices and corrects the rounding on the first one. The
// header's discount must already be set, because the target is the table total minus pvvldesc.
void TFormPVBalcao::RateiaDescontoCabecalho(double percentual)
{
    const double alvo = ExtraiValor(EditValorTabela->Text()) -
                        QueryPV->FieldByName(QStringLiteral("pvvldesc")).AsFloat();
    auto campo = [this](const char *c) -> TField & {
        return QueryPVI->FieldByName(QString::fromLatin1(c));
    };
    double soma = 0;
    // The lines' totals and item control are the header's business here.
    const bool suspensos = EventosItemSuspensos;
    EventosItemSuspensos = true;
    // The destructor puts the earlier flag back even when a Post throws. Saving the old value,
    // instead of clearing the flag, keeps a suspension that the caller had already started.
    struct TRestauraEventos
    {
        bool &flag;
        bool valor;
        ~TRestauraEventos() { flag = valor; }
    } restaura{EventosItemSuspensos, suspensos};
    ParaCadaLinha(*QueryPVI, [&] {
        const double tabela = campo("pvivltab").AsFloat();
        QueryPVI->Edit();
        // Starts from the table price, so applying 10 percent twice to 50 gives 45 both times
        // instead of compounding.
        DefinePreco(campo("pvivlven"), tabela - tabela * percentual / 100);
        // Uses the sale price as stored in the field, so that total and price agree after
        // rounding.
        DefineMoeda(campo("pvivltotal"), campo("pviqtde").AsFloat() * campo("pvivlven").AsFloat());
        QueryPVI->Post();
        soma += campo("pvivltotal").AsFloat();
    });
    // The rounding rest goes to the first line, so that the lines add up to the sub-total.
    if (FormataValor(alvo) != FormataValor(soma) && QueryPVI->Active() && !QueryPVI->IsEmpty()) {
        QueryPVI->First();
        const double qtde = campo("pviqtde").AsFloat();
        if (qtde > 0) {
            QueryPVI->Edit();
            // The rest is divided by the quantity because the price is per unit: with a target of
            // 89.99, a sum of 90.00 and quantity 2, the price moves by -0.005 before it is stored.
            DefinePreco(campo("pvivlven"), (alvo - soma) / qtde + campo("pvivlven").AsFloat());
            DefineMoeda(campo("pvivltotal"), qtde * campo("pvivlven").AsFloat());
            QueryPVI->Post();
        }
    }
    AtualizaTotais();
    // The lines and the header in one transaction (the caller's when it holds one).
    GravaCabecalhoParcial();
}

double TFormPVBalcao::MediaDescontoFlexivel()
{
    return MediaDescontoFlexivelItens(*QueryPVI);
}

// Fills media whatever the result, as the caller quotes it in its message.
bool TFormPVBalcao::DescontoAcimaMediaFlexivel(double percentual, double &media)
{
    media = MediaDescontoFlexivel();
    return percentual > media;
}

void TFormPVBalcao::VerificaAutorizacaoItemPendente()
{
    VerificaAutorizacaoItemPendentePV(
        QueryPV->FieldByName(QStringLiteral("pvcod")).AsInteger(),
        QueryPV->FieldByName(QStringLiteral("pvempparcod")).AsInteger());
}

// Records the request with the items' average and links it through descpvcod, which is writable
// only during the assignment. Earlier requests are not removed here; the caller does that first.
void TFormPVBalcao::SolicitaAutorizacaoPedido(double percentual, double minimoExigido,
                                              double minimoSolicitado)
{
    const int codigo = TServicoAutorizacaoDesconto::RequisitarDescontoPedido(
        QueryPV->FieldByName(QStringLiteral("pvcod")).AsInteger(), MediaDescontoFlexivel(),
        percentual, minimoExigido, minimoSolicitado);
    TField &req = QueryPV->FieldByName(QStringLiteral("descpvcod"));
    req.SetReadOnly(false);
    req.SetAsInteger(codigo);
    req.SetReadOnly(true);
}

// ---- Authorisation ----

void TFormPVBalcao::tbAutorizacaoClick(QObject *)
{
    // Only an order being altered qualifies; one still being inserted is ignored.
    if (QueryPV->State() != dsEdit)
        return;
    const int pvcod = CodigoPedidoTela();
    const int empresa = EmpresaPedidoTela();
    try {
        // Zero or a negative answer means that nobody authorised, and nothing is granted.
        if (const int autorizador = PedeAutorizadorDesconto(empresa); autorizador > 0)
            TServicoAutorizacaoDesconto::Conceder(pvcod, autorizador);
    } catch (const Exception &e) {
        MostraTextoExcecao(e);
    }
}

void TFormPVBalcao::bbDetalheBloqueioClick(QObject *)
{
    // While the order is altered the unblocking is written at once, as on the desk (its header
    // keeps its edit, not written by this button).
    MostraDetalhesBloqueio();
}
