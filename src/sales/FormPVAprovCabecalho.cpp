// TFormPVAprov: the header of an order under review (client, representative, guarantor,
// collection type, plan, operation and their checks), the repricing after a plan change, the
// general discount, the client analysis and the deletion.
#include "sales/FormPVAprov.h"
#include "sales/ItemPVVarejo.h"

#include "core/controls/CompCtrl.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "core/listings/CriadorLookup.h"
#include "core/rules/PlanoPagamento.h"
#include "core/text/Texto.h"
#include "core/text/Valores.h"
#include "core/validation/Documentos.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variant.h"
#include "platform/ui/Button.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Label.h"
#include "platform/ui/Memo.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/ToolBar.h"
#include "products/PrecoTabelaCanal.h"
#include "registrations/RegistroEmEdicao.h"
#include "sales/CreditoPrazo.h"
#include "sales/EscolhaCabecalhoPV.h"
#include "sales/ExclusaoPedidoTela.h"
#include "sales/FormExt.h"
#include "sales/Protegido.h"
#include "sales/RecalculoPrecosPV.h"
#include "sales/RotinasPedido.h"
#include "sales/ValorMinimoBoleto.h"

#include <cmath>
#include <vector>

namespace {
namespace aprovcab {

// Callers treat a result of 0 or less as a code that has not been filled in.
int Inteiro(TQuery *q, const char *campo)
{
    return q->FieldByName(QString::fromLatin1(campo)).AsInteger();
}

} // namespace aprovcab
} // namespace

// Connects the header's buttons and the two discount boxes. The boxes work in pairs of events:
// entering keeps the present value, leaving compares with it, so passing through a box without
// changing it does not spread the discount over the lines again.
void TFormPVAprov::LigaCabecalho()
{
    bbRCA->OnClick = {this, &TFormPVAprov::bbRCAClick};
    bbCli->OnClick = {this, &TFormPVAprov::bbCliClick};
    bbAval->OnClick = {this, &TFormPVAprov::bbAvalClick};
    bbTC->OnClick = {this, &TFormPVAprov::bbTCClick};
    bbPP->OnClick = {this, &TFormPVAprov::bbPPClick};
    bbOpnf->OnClick = {this, &TFormPVAprov::bbOpnfClick};

    EditPercDesconto->OnEnter = {this, [this](QObject *s) {
                                     percDescontoAnterior_ = EditPercDesconto->Text();
                                     DestacaControle(s);
                                 }};
    // The colour goes back before the check runs, because the check may refuse the value and give
    // the box the focus again; restoring it afterwards could undo the highlight of that new entry.
    EditPercDesconto->OnExit = {this, [this](QObject *s) {
                                    RestauraCorControle(s);
                                    EditPercDescontoExit(s);
                                }};
    DBEditDesconto->OnEnter = {
        this, [this](QObject *s) {
            // The amount is kept as a number taken from the field, not as the text of the box,
            // since the exit handler compares numbers and writes this value back to the field on a
            // refusal. A closed query counts as 0.
            descontoAnterior_ =
                QueryPV->Active() ? QueryPV->FieldByName(QStringLiteral("pvdesc")).AsFloat() : 0;
            DestacaControle(s);
        }};
    DBEditDesconto->OnExit = {this, [this](QObject *s) {
                                  RestauraCorControle(s);
                                  DBEditDescontoExit(s);
                              }};
}

// Runs one of the form's lookups. The lookup's own button is passed on as it is and any other
// sender is replaced by the code box, so a handler can serve both the list and a typed code. False
// when the lookup is not registered in lookups_ or when its run returns false.
bool TFormPVAprov::Escolhe(TLookupAprov lookup, QObject *sender)
{
    TCriadorLookup *l = lookups_.value(static_cast<int>(lookup));
    if (!l)
        return false;
    return l->Executar(sender == l->Botao() ? sender : l->EditCodigo());
}

// Empties a refused code in the record and on screen together, so that the next check reads it as
// not filled in. It ends by focusing the emptied box; a caller that wants the focus elsewhere must
// move it after this call.
void TFormPVAprov::LimpaCodigo(TDBEdit *edit, TEdit *descricao)
{
    if (TField *f = edit->Field())
        f->Clear();
    edit->SetText(QString());
    if (descricao)
        descricao->Clear();
    FocaControle(edit);
}

// ---- Client ----

void TFormPVAprov::bbCliClick(QObject *sender)
{
    // The lookups change fields of the order, so outside an edit the click does nothing.
    if (!Editando())
        return;
    Protegido([&] {
        if (Escolhe(TLookupAprov::Cliente, sender))
            TrataMudancaCliente();
    });
}

// Collection type and plan go with the client because both are checked against that client. The
// representative, the guarantor and the operation stay as they are.
void TFormPVAprov::LimpaCliente()
{
    for (const char *campo : {"pvcliparcod", "pvtccod", "pvppcod"})
        QueryPV->FieldByName(QString::fromLatin1(campo)).Clear();
    for (TEdit *e : {EditCliDes, EditCliCNPJCPF, EditCliLimite, EditCliLimiteDisp, EditCliFan,
                     EditTcDes, EditPPDes})
        e->Clear();
}

// Brings the header into line with the client code now in the order: identity, limits, collection
// type, representative and price book. It is called after the lookup has stored the code, and
// handles no client, a refused client and an accepted one.
void TFormPVAprov::TrataMudancaCliente()
{
    const int empresa = Sessao.CodigoEmpresa;
    int cliente = aprovcab::Inteiro(QueryPV, "pvcliparcod");
    // Besides emptying the fields it sets the local code to 0, which makes the price book at the
    // end of the method 0 as well.
    auto recusa = [&] {
        LimpaCliente();
        DBEditCliCod->SetText(QString());
        FocaControle(DBEditCliCod);
        cliente = 0;
    };
    if (cliente <= 0) {
        LimpaCliente();
        FiltroOperacaoCPF.clear();
    } else {
        const int avalista = aprovcab::Inteiro(QueryPV, "pvavalparcod");
        const TClienteCabecalhoPV cli = LeClienteCabecalhoPV(cliente, avalista, empresa);
        // A CPF has 11 digits and a CNPJ has 14, so the length tells a person from a company. With
        // 14 digits the filter is empty; with 11 the operation list is limited to rows whose
        // eol_vende_cpf is 'S'.
        FiltroOperacaoCPF =
            cli.CnpjCpf.size() > 11 ? QString() : QStringLiteral(" and eol_vende_cpf= 'S' ");
        if (!cli) {
            MostraRecusaClienteCabecalhoPV(cli, cliente);
            recusa();
        } else {
            EditCliCNPJCPF->SetText(FormataCPFCNPJ(cli.CnpjCpf));
            EditCliLimite->SetText(FormataValor(cli.Limite));
            EditCliLimiteDisp->SetText(FormataValor(cli.LimiteDisponivel));
            EditCliFan->SetText(cli.Fantasia);
            // The client's collection type replaces the one on the order, and a client without one
            // leaves the field null rather than 0. The plan is not touched on this path.
            if (cli.TipoCobranca > 0)
                QueryPV->FieldByName(QStringLiteral("pvtccod")).SetAsInteger(cli.TipoCobranca);
            else
                QueryPV->FieldByName(QStringLiteral("pvtccod")).Clear();
            EditTcDes->SetText(cli.DescricaoTipoCobranca);

            // The order's representative becomes the client's main one.
            if (cli.RCA > 0) {
                QueryPV->FieldByName(QStringLiteral("pvparcod")).SetAsInteger(cli.RCA);
                EditRcaDes->SetText(cli.NomeRCA);
            } else {
                // The client is still accepted, but the order is left without a representative,
                // and ValidaCabecalho refuses the header until one is given.
                QueryPV->FieldByName(QStringLiteral("pvparcod")).Clear();
                EditRcaDes->Clear();
                MostraMensagem(TextoClienteSemRCA(), MENS_ADVERTENCIA);
                FocaControle(DBEditRcaCod);
            }
            DescontoCategoriaRCA = cli.DescontoCategoriaRCA;
        }
    }
    // Runs for every outcome, so a removed or refused client cannot leave the previous price book
    // behind. RecalculaPrecosItens and the plan's column in the save both use this value; without
    // a client it is 0 and no query is made.
    LivroPrecoCliente = cliente > 0 ? RetornaValorSQL(QStringLiteral("select "
                                                                     "f_livro_do_cliente(:0,:1)"),
                                                      VarArrayOf({cliente, empresa}))
                                          .AsInteger()
                                    : 0;
}

// ---- Representative, guarantor ----

void TFormPVAprov::bbRCAClick(QObject *sender)
{
    if (!Editando())
        return;
    Protegido([&] {
        // The sender tells a choice from the list from a typed code; only the former goes on to
        // the product restriction below.
        const bool daLista = sender == bbRCA;
        if (!Escolhe(TLookupAprov::RCA, sender) || !daLista)
            return;
        // Chosen from the list on a new order: its product list restricts the products.
        const int rca = aprovcab::Inteiro(QueryPV, "pvparcod");
        // Holds the representative's own code when rcapro has at least one row for it, otherwise
        // 0. Representative 12 with three rows gives 12; with no rows it gives 0.
        RestricaoProdutoRCA =
            RetornaValorSQL(QStringLiteral("select count(*) from rcapro where rcaprorcaparcod "
                                           "=:0"),
                            rca)
                        .AsInteger() > 0
                ? rca
                : 0;
    });
}

void TFormPVAprov::bbAvalClick(QObject *sender)
{
    if (!Editando())
        return;
    Protegido([&] {
        // The limits are reloaded only for a guarantor that was really chosen, so an emptied code
        // leaves the figures already on screen.
        if (Escolhe(TLookupAprov::Avalista, sender) &&
            aprovcab::Inteiro(QueryPV, "pvavalparcod") > 0)
            CarregaLimitesAvalista();
    });
}

// Shows the guarantor's limits in the same two boxes that TrataMudancaCliente fills with the
// client's, so the last of the two calls decides what is seen. Only the screen changes, not the
// order.
void TFormPVAprov::CarregaLimitesAvalista()
{
    auto q = AbreConsultaSQL(
        QStringLiteral("Select rcalim,(select f_calc_clilimdisp(:0,rcaparcod)) "
                       "as disponivel from rca where rcaparcod=:1"),
        VarArrayOf({Sessao.CodigoEmpresa, aprovcab::Inteiro(QueryPV, "pvavalparcod")}));
    EditCliLimite->SetText(FormataValor(q->FieldByName(QStringLiteral("rcalim")).AsFloat()));
    EditCliLimiteDisp->SetText(
        FormataValor(q->FieldByName(QStringLiteral("disponivel")).AsFloat()));
}

// ---- Collection type, plan, operation ----

void TFormPVAprov::bbTCClick(QObject *sender)
{
    if (!Editando())
        return;
    Protegido([&] {
        const bool daLista = sender == bbTC;
        if (aprovcab::Inteiro(QueryPV, "pvcliparcod") <= 0) {
            MostraMensagem(daLista ? QStringLiteral("Informe o cliente")
                                   : QStringLiteral("Informe o cliente."),
                           MENS_ADVERTENCIA);
            // This call focuses the collection type box, so the move to the client box has to come
            // after it.
            LimpaCodigo(DBEditTCCod, EditTcDes);
            FocaControle(DBEditCliCod);
            return;
        }
        if (!Escolhe(TLookupAprov::TipoCobranca, sender))
            return;
        if (daLista) {
            ValidaComissaoTipoCobranca();
            return;
        }
        const int tc = aprovcab::Inteiro(QueryPV, "pvtccod");
        // Only a typed code gets here. The minimum value per instalment concerns collection types
        // whose document is "BO".
        if (RetornaValorSQL(QStringLiteral("select tctdoc from tc where tccod=:0"), tc)
                .AsString() != QLatin1String("BO"))
            return;
        // The number of instalments comes from the plan now on the order, because the minimum
        // applies to each of them.
        AvisaValorMinimoBoletoParcelas(
            tc, aprovcab::Inteiro(QueryPV, "pvcliparcod"),
            QuantidadeParcelasPlano(aprovcab::Inteiro(QueryPV, "pvppcod")));
        ValidaComissaoTipoCobranca();
    });
}

// An empty text from the rule means that the representative and the collection type go together.
// Otherwise the text is shown and the code removed, which is why bbTCClick can ignore the result:
// a refused type is no longer on the order.
bool TFormPVAprov::ValidaComissaoTipoCobranca()
{
    const QString recusa = RecusaComissaoTipoCobranca(aprovcab::Inteiro(QueryPV, "pvparcod"),
                                                      aprovcab::Inteiro(QueryPV, "pvtccod"));
    if (recusa.isEmpty())
        return true;
    MostraMensagem(recusa, MENS_INFORMACAO);
    LimpaCodigo(DBEditTCCod, EditTcDes);
    return false;
}

// A plan is accepted for a given client, so the client must be there first. Without one the plan
// code is emptied and the focus goes to the client box.
void TFormPVAprov::bbPPClick(QObject *sender)
{
    if (!Editando())
        return;
    Protegido([&] {
        if (aprovcab::Inteiro(QueryPV, "pvcliparcod") <= 0) {
            MostraMensagem(QStringLiteral("Informe o cliente."), MENS_ADVERTENCIA);
            LimpaCodigo(DBEditPPCod, EditPPDes);
            FocaControle(DBEditCliCod);
            return;
        }
        if (Escolhe(TLookupAprov::Plano, sender))
            TrataMudancaPlano();
    });
}

// Accepts or refuses the plan for the client, then loads the discount agreed for that pair and
// offers to reprice the lines. A refusal leaves before DescontoPlanoCliente or a price changes.
void TFormPVAprov::TrataMudancaPlano()
{
    const int plano = aprovcab::Inteiro(QueryPV, "pvppcod");
    const int cliente = aprovcab::Inteiro(QueryPV, "pvcliparcod");
    const QString recusa = RecusaPlanoCliente(plano, cliente);
    if (!recusa.isEmpty()) {
        MostraMensagem(recusa, MENS_ADVERTENCIA);
        LimpaCodigo(DBEditPPCod, EditPPDes);
        return;
    }
    DescontoPlanoCliente =
        RetornaValorSQL(QStringLiteral("select clippdesc from clipp where clippcliparcod=:0 and "
                                       "clippppcod=:1"),
                        VarArrayOf({cliente, plano}))
            .AsFloat();
    // The conditions run from left to right, so the question appears only when there are lines to
    // reprice. Any answer but yes keeps their prices, while the new plan stays on the order.
    if (QueryPVI->Active() && !QueryPVI->IsEmpty() &&
        MostraMensagem(QStringLiteral("Deseja recalcular os preços dos itens de acordo com o "
                                      "plano de pagamento selecionado?"),
                       MENS_CONFIRMACAO) == mrYes)
        RecalculaPrecosItens();
}

// Reprices the lines from the plan's price column and the client's price book. LivroPrecoCliente
// must already belong to the present client, which TrataMudancaCliente sees to; the subtotal is
// read from the lines afterwards, so it shows the new prices.
void TFormPVAprov::RecalculaPrecosItens()
{
    const int cliente = aprovcab::Inteiro(QueryPV, "pvcliparcod");
    const int plano = aprovcab::Inteiro(QueryPV, "pvppcod");
    ReprecificaItensPlanoPV(*QueryPV, *QueryPVI, Canal, cliente, LivroPrecoCliente,
                            RetornaColunaPrecoPlano(cliente, plano), plano,
                            aprovcab::Inteiro(QueryPV, "pvparcod"));
    EditSubTotal->SetText(FormataValor(SubTotalItens()));
}

void TFormPVAprov::bbOpnfClick(QObject *sender)
{
    if (!Editando())
        return;
    Protegido([&] {
        if (!Escolhe(TLookupAprov::Operacao, sender))
            return;
        // OperacaoPedido is refreshed first because the save takes the operation's status and type
        // from it when it works out reservation and stock.
        CarregaOpnf(aprovcab::Inteiro(QueryPV, "pvopnfcod"), OperacaoPedido);
        VerificaOperacaoMF();
    });
}

// Finds out whether the operation is of type "MF" and sets the state box (UF) accordingly. The
// flag stays in OperacaoManifesto, where ValidaCabecalho and the save read it to demand a UF.
void TFormPVAprov::VerificaOperacaoMF()
{
    OperacaoManifesto =
        RetornaValorSQL(QStringLiteral("select opnftopnfcod from opnf where opnfcod=:0"),
                        aprovcab::Inteiro(QueryPV, "pvopnfcod"))
            .AsString()
            .trimmed() == QLatin1String("MF");
    // A UF typed for an earlier "MF" operation must not stay on an order whose box is now
    // read-only.
    if (!OperacaoManifesto && QueryPV->Active())
        QueryPV->FieldByName(QStringLiteral("pvufmf")).Clear();
    DBEditUF->SetReadOnly(!OperacaoManifesto);
    DBEditUF->SetTabStop(OperacaoManifesto);
    DBEditUF->SetColor(OperacaoManifesto ? clWindow : clInfoBk);
    bbUF->SetEnabled(OperacaoManifesto);
    // The focus goes to the UF when it has to be filled in, otherwise past it to the next date
    // box. The casts give both branches the same pointer type.
    FocaControle(OperacaoManifesto ? static_cast<QWidget *>(DBEditUF)
                                   : static_cast<QWidget *>(DBEditDtProg));
}

// ---- Header check ----

bool TFormPVAprov::ValidaCabecalho()
{
    // Returns false in every case, so a check can warn, focus and leave in one statement. The page
    // is brought to the front before the focus, since a control on a hidden page cannot take it.
    auto falha = [this](const QString &texto, QWidget *campo) {
        MostraMensagem(texto, MENS_ADVERTENCIA);
        PageControl1->SetActivePage(tsPedido);
        FocaControle(campo);
        return false;
    };
    const int plano = aprovcab::Inteiro(QueryPV, "pvppcod");
    const int cliente = aprovcab::Inteiro(QueryPV, "pvcliparcod");
    if (aprovcab::Inteiro(QueryPV, "pvparcod") <= 0) {
        // The message uses the caption the user sees: a label reading "Vendedor" gives "Informe o
        // Vendedor.". Without such a label it falls back to "R.C.A.".
        auto *rotulo = findChild<TLabel *>(QStringLiteral("LabelRCA"));
        return falha(QStringLiteral("Informe o ") +
                         (rotulo ? rotulo->Caption() : QStringLiteral("R.C.A.")) +
                         QStringLiteral("."),
                     DBEditRcaCod);
    }
    if (cliente <= 0)
        return falha(QStringLiteral("Informe o Cliente."), DBEditCliCod);
    if (plano <= 0)
        return falha(QStringLiteral("Informe o Plano de Pagamento."), DBEditPPCod);
    // Comes after the two checks above because it needs both a plan and a client.
    if (!ValidaTipoPrazoCliente(plano, cliente))
        return falha(QStringLiteral("Prazo maior que o permitido."), DBEditPPCod);
    if (aprovcab::Inteiro(QueryPV, "pvopnfcod") <= 0)
        return falha(QStringLiteral("Informe a Operação da Nota Fiscal."), DBEditOpnfCod);
    if (OperacaoManifesto &&
        QueryPV->FieldByName(QStringLiteral("pvufmf")).AsString().trimmed().isEmpty())
        return falha(QStringLiteral("Informe a UF."), DBEditUF);
    // The result is dropped, so a repeated remote code only shows its message at this point;
    // ValidaGravacao abandons the save of a new order for the same result.
    VerificaCodigoRemoto(); // informative here
    return true;
}

// True means that another order of this client already has the remote code, and the message has
// then been shown. Orders with status 'EX' do not count.
bool TFormPVAprov::VerificaCodigoRemoto()
{
    const int cliente = aprovcab::Inteiro(QueryPV, "pvcliparcod");
    const QString remoto = QueryPV->FieldByName(QStringLiteral("pvcodrem")).AsString().trimmed();
    // Without a client or a remote code there is nothing to compare, so the answer is no and the
    // database is not asked.
    if (cliente <= 0 || remoto.isEmpty())
        return false;
    // The order itself, once stored, is not another order with its number.
    const bool existe =
        RetornaValorSQL(QStringLiteral("select count(*) from pv where pvcliparcod=:0 and "
                                       "pvcodrem=:1 and pvsta <> 'EX' and not (pvcod = :2 and "
                                       "pvempparcod = :3)"),
                        VarArrayOf({cliente, remoto, aprovcab::Inteiro(QueryPV, "pvcod"),
                                    aprovcab::Inteiro(QueryPV, "pvempparcod")}))
            .AsInteger() > 0;
    if (existe)
        MostraMensagem(QStringLiteral("Código Remoto já cadastrado."), MENS_INFORMACAO);
    return existe;
}

// ---- General discount ----

double TFormPVAprov::SubTotalItens() const
{
    double soma = 0;
    if (!QueryPVI->Active() || QueryPVI->IsEmpty())
        return 0;
    // The sum walks the same cursor the grid shows, so the current line is remembered and the
    // controls are switched off until it is back in place.
    TBookmark marca = QueryPVI->GetBookmark();
    QueryPVI->DisableControls();
    for (QueryPVI->First(); !QueryPVI->Eof(); QueryPVI->Next())
        soma += QueryPVI->FieldByName(QStringLiteral("pviqtde")).AsFloat() *
                QueryPVI->FieldByName(QStringLiteral("pvivv")).AsFloat();
    if (QueryPVI->BookmarkValid(marca))
        QueryPVI->GotoBookmark(marca);
    QueryPVI->EnableControls();
    // Rounded once over the whole sum, not line by line: 3 x 1.333 and 2 x 0.50 add up to 4.999
    // and give 5.00.
    return ArredondaDuasCasas(soma);
}

// Turns a typed percentage into an amount, stores it in pvdesc and spreads it over the lines. With
// no lines, both the percentage and the amount are emptied.
void TFormPVAprov::EditPercDescontoExit(QObject *)
{
    if (!Editando())
        return;
    Protegido([&] {
        TField &desconto = QueryPV->FieldByName(QStringLiteral("pvdesc"));
        if (!QueryPVI->Active() || QueryPVI->IsEmpty()) {
            EditPercDesconto->Clear();
            desconto.Clear();
            return;
        }
        const QString texto = EditPercDesconto->Text();
        if (texto == percDescontoAnterior_)
            return;
        const double percentual = ExtraiValor(texto);
        if (percentual >= 100) {
            MostraMensagem(QStringLiteral("Só é possível conceder um desconto menor que 100%"),
                           MENS_INFORMACAO);
            // Only the box has to go back, because pvdesc has not been touched yet.
            EditPercDesconto->SetText(percDescontoAnterior_);
            FocaControle(EditPercDesconto);
            return;
        }
        // The amount is what the order stores: 10 percent of 250.00 gives 25.00.
        const double valor = ArredondaDuasCasas(percentual * SubTotalItens() / 100);
        desconto.SetAsFloat(valor);
        RateiaDescontoGeral(valor, percentual);
        // The accepted text becomes the new reference. descontoAnterior_ needs no update here,
        // since entering the amount box reads it from pvdesc again.
        percDescontoAnterior_ = texto;
    });
}

// The reverse of EditPercDescontoExit: the amount is typed and the percentage derived from it.
// Both end in RateiaDescontoGeral.
void TFormPVAprov::DBEditDescontoExit(QObject *)
{
    if (!Editando())
        return;
    Protegido([&] {
        TField &desconto = QueryPV->FieldByName(QStringLiteral("pvdesc"));
        const double valor = ExtraiValor(DBEditDesconto->Text());
        if (!QueryPVI->Active() || QueryPVI->IsEmpty()) {
            MostraMensagem(QStringLiteral("Não há nenhum valor a ser descontado"), MENS_INFORMACAO);
            EditPercDesconto->Clear();
            return;
        }
        if (valor == descontoAnterior_)
            return;
        const double subTotal = SubTotalItens();
        // An amount equal to the subtotal is refused too: on 100.00, 99.99 passes and 100.00 does
        // not.
        if (valor >= subTotal) {
            MostraMensagem(
                QStringLiteral("Só é possível conceder um desconto menor que o valor do pedido"),
                MENS_INFORMACAO);
            desconto.SetAsFloat(descontoAnterior_);
            DBEditDesconto->SetText(desconto.DisplayText());
            FocaControle(DBEditDesconto);
            return;
        }
        desconto.SetAsFloat(valor);
        // 25.00 on a subtotal of 200.00 gives 12.5. The test keeps a zero subtotal out of the
        // division.
        const double percentual = subTotal > 0 ? valor / subTotal * 100 : 0;
        EditPercDesconto->SetText(FormataValor(percentual));
        // Read back from the box after formatting, so that leaving the percentage box unchanged
        // later compares equal and does not replace the typed amount.
        percDescontoAnterior_ = EditPercDesconto->Text();
        RateiaDescontoGeral(valor, percentual);
        descontoAnterior_ = valor;
    });
}

// Takes the subtotal before the lines are changed and uses that one figure both for the spreading
// and for the screen. The cursor ends on the first line.
void TFormPVAprov::RateiaDescontoGeral(double valor, double percentual)
{
    const double subTotal = SubTotalItens();
    RateiaDescontoGeralPV(*QueryPV, *QueryPVI, subTotal, valor, percentual);
    QueryPVI->First();
    EditSubTotal->SetText(FormataValor(subTotal));
}

// ---- Analysis and deletion ----

void TFormPVAprov::tbAnaliseClick(QObject *)
{
    if (!QueryPV->Active() || QueryPV->IsEmpty())
        return;
    const int cliente = aprovcab::Inteiro(QueryPV, "pvcliparcod");
    if (cliente > 0)
        TFormExt::MostraAnalise(cliente);
}

// Deletes only a stored order that is not being edited. A cancelled or failed dialog leaves the
// screen as it was.
void TFormPVAprov::tbExcluirClick(QObject *)
{
    if (!QueryPV->Active() || QueryPV->IsEmpty() || Editando())
        return;
    const int pvcod = aprovcab::Inteiro(QueryPV, "pvcod");
    if (pvcod <= 0)
        return;
    if (!ExcluiPedidoPeloDialogo(DsPV, pvcod))
        return;
    // Opening with zero codes takes the form off the deleted order, and the delete button is then
    // disabled because no order is left to delete.
    AbrePedido(0, 0);
    tbExcluir->SetEnabled(false);
}
