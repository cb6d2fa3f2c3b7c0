/*
 * Lets the user change client, charge type, plan and operation on the orders of the counter list,
 * as far as privileges allow. AplicarPermissoesColunas must run first, since the grid handlers ask
 * ColunaEditavel, which reads the state it set. A code typed or listed goes through the lookup to
 * AplicaConsequencias, where an operation refreshes the row's data and a plan may reprice the
 * items. Repriced items are flagged in alterado and the new totals go to the order's row;
 * AlteracoesPedido later gathers flags, totals and changed terms for the billing.
 */
#include "pos/FormCaixaBalcao.h"

// The terms of the counter list's orders: which code columns the user may change, their
// lookups, the protection of promotion orders, the repricing a new plan brings and the changes
// the billing writes. Everything stays in the list's memory until the order is billed.

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/forms/FormMens.h"
#include "core/listings/BuscaCodigo.h"
#include "core/listings/EstadoLookup.h"
#include "core/listings/Listagens.h"
#include "platform/db/TCommandBatch.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/DBGridColumns.h"
#include "pos/ListaPedidosBalcao.h"
#include "pos/RecalculoPrecoBalcao.h"
#include "pos/SQLCaixaBalcao.h"
#include "sales/RegrasCabecalhoPV.h"
#include "shell/ModeloPrivAcaoUsuario.h"

#include <vector>

namespace {

// Used in two ways: shown as a message when a typed code is left, raised as an exception when the
// listing is asked for.
const QString RecusaPromocaoBalcao =
    QStringLiteral("Você não tem permissão para alterar Plano/Cobrança para pedidos com promoção");

// The columns of the repricing statement (SQLPrecoItemRecalculo) read here.
enum ColunaPrecoBalcao {
    // Positions in the select list, counted from zero. They must move together with that
    // statement, as nothing checks them by name.
    ColPrecoTabela = 0,
    ColIndiceST = 7,
    ColIndiceIPI = 8,
};

// The four terms and the fields the billing compares with what the list loaded.
const char *const CamposTermosBalcao[] = {"pvcliparcod", "tccod", "plpgcod", "opnfcod"};

std::optional<int> TermoAlterado(const TField &campo)
{
    // Compares with the value the row was loaded with, so a change that is undone does not count:
    // loaded 5 and set to 8 gives 8, set back to 5 gives nullopt.
    if (campo.Value() == campo.OldValue())
        return std::nullopt;
    return campo.AsInteger();
}

void EditaBalcao(TDataSet &d)
{
    // Does nothing when the row is already being edited or inserted, so it can be called before a
    // write without checking the state first.
    if (d.State() != dsEdit && d.State() != dsInsert)
        d.Edit();
}

} // namespace

// Each of the four code columns has its own privilege, so a user may, for instance, change the
// plan and not the client.
void TFormCaixaBalcao::AplicarPermissoesColunas()
{
    AjustarColunaPermitida(ColunaClienteBalcao, ModeloPrivAcaoUsuario::AlterarClienteCaixaBalcao());
    AjustarColunaPermitida(ColunaCobrancaBalcao,
                           ModeloPrivAcaoUsuario::AlterarCobrancaCaixaBalcao());
    AjustarColunaPermitida(ColunaPlanoBalcao, ModeloPrivAcaoUsuario::AlterarPlpgCaixaBalcao());
    AjustarColunaPermitida(ColunaOperacaoBalcao, ModeloPrivAcaoUsuario::AlterarOpnfCaixaBalcao());
}

void TFormCaixaBalcao::AjustarColunaPermitida(int coluna, bool permitida)
{
    TColumn *c = DBGridB->Columns().Items(coluna);
    c->SetReadOnly(!permitida);
    c->SetColor(permitida ? clWhite : clInfoBk);
    // The field is locked along with the column, because the column's setting concerns typing in
    // the grid and not values assigned to the field.
    QueryPV->FieldByName(c->FieldName()).SetReadOnly(!permitida);
}

bool TFormCaixaBalcao::ColunaEditavel(int coluna) const
{
    // Columns other than these four answer false whatever their ReadOnly says. For the four, the
    // answer is what AjustarColunaPermitida last set.
    for (int editavel :
         {ColunaClienteBalcao, ColunaCobrancaBalcao, ColunaPlanoBalcao, ColunaOperacaoBalcao})
        if (coluna == editavel)
            return !DBGridB->Columns().Items(coluna)->ReadOnly();
    return false;
}

bool TFormCaixaBalcao::PedidoEmPromocaoProtegido(int coluna) const
{
    // Only charge type and plan are protected; client and operation of a promotion order stay
    // open. FAlteraPlanoPromocao lifts the protection.
    return (coluna == ColunaCobrancaBalcao || coluna == ColunaPlanoBalcao) &&
           Campo("tempromocao").AsString() == QLatin1String("S") && !FAlteraPlanoPromocao;
}

QList<TField *> TFormCaixaBalcao::DescricoesDaColuna(int coluna) const
{
    QList<TField *> campos;
    // Descriptions stand immediately to the right of their code: two columns for the charge type,
    // one for the others. Reordering the grid's columns would send the lookup's texts to the wrong
    // fields.
    const int ultima = coluna == ColunaCobrancaBalcao ? coluna + 2 : coluna + 1;
    for (int c = coluna + 1; c <= ultima; ++c)
        campos << &QueryPV->FieldByName(DBGridB->Columns().Items(c)->FieldName());
    return campos;
}

QString TFormCaixaBalcao::RetornaSQLGrade(int coluna, int tipo) const
{
    // Kind 1 searches by code and kind 2 fills the listing. The handlers test ColunaEditavel
    // before calling, so they do not reach the empty statement of the default case.
    switch (coluna) {
    case ColunaClienteBalcao:
        return SQLClienteCaixaBalcao(tipo);
    case ColunaCobrancaBalcao:
        return SQLCobrancaCaixaBalcao(tipo);
    case ColunaPlanoBalcao:
        return SQLPlanoCaixaBalcao(tipo);
    case ColunaOperacaoBalcao:
        return SQLOperacaoCaixaBalcao(tipo, Campo("opnfsta").AsString(),
                                      Campo("parcnpjcpf").AsString());
    default:
        return QString();
    }
}

// The plan limited by the client's maximum average term loaded with the row; the operations
// enabled for the order's own company.
QList<Variant> TFormCaixaBalcao::ParametrosSQLGrade(int coluna) const
{
    if (coluna == ColunaPlanoBalcao)
        return {Variant(Campo("clipz").AsInteger())};
    if (coluna == ColunaOperacaoBalcao)
        return {Variant(Campo("pvempparcod").AsInteger())};
    return {};
}

void TFormCaixaBalcao::DBGridBColEnter(QObject *)
{
    // Keeps the code found on entry. DBGridBColExit needs it to detect a change and, for a
    // protected order, to put the old code back.
    if (ColunaEditavel(DBGridB->SelectedIndex()))
        RegistraCodigoCampo(DBGridB->SelectedField());
}

void TFormCaixaBalcao::DBGridBColExit(QObject *)
{
    const int coluna = DBGridB->SelectedIndex();
    TField *campo = DBGridB->SelectedField();
    // An unchanged code ends here, which also spares the repricing that a plan would otherwise set
    // off on each pass through its column.
    if (!campo || !ColunaEditavel(coluna) || campo->Text() == CodigoLookupAtual) {
        LookupConcluido = true;
        return;
    }
    try {
        // The typed code is undone before the message, and the return skips the lookup, so neither
        // descriptions nor prices move. An empty registered code is restored with Clear, which
        // leaves the field null as opposed to holding an empty text.
        if (PedidoEmPromocaoProtegido(coluna)) {
            EditaBalcao(*QueryPV);
            if (CodigoLookupAtual.isEmpty())
                campo->Clear();
            else
                campo->SetAsString(CodigoLookupAtual);
            MostraMensagem(RecusaPromocaoBalcao, MENS_ADVERTENCIA);
            return;
        }
        if (BuscaCodigoGrid(DBGridB, DescricoesDaColuna(coluna), true, RetornaSQLGrade(coluna, 2),
                            RetornaSQLGrade(coluna, 1), ParametrosSQLGrade(coluna)))
            AplicaConsequencias(coluna);
    } catch (const EAbort &) {
        // A silent abort goes on to the caller, while other errors are shown here and end with
        // this event.
        throw;
    } catch (const Exception &e) {
        MostraExcecao(this, e);
    }
}

// Enter goes to the next code column the user may change.
void TFormCaixaBalcao::AvancaColunaEditavel()
{
    AvancaColunaEditavelBalcao(*DBGridB, [this](int coluna) { return ColunaEditavel(coluna); });
}

void TFormCaixaBalcao::DBGridBKeyPress(QObject *, QChar &key)
{
    if (key == QLatin1Char('\r')) {
        key = QChar();
        AvancaColunaEditavel();
        return;
    }
    const int coluna = DBGridB->SelectedIndex();
    if (key != QLatin1Char(' ') || !ColunaEditavel(coluna))
        return;
    key = QChar();
    // Checked before the listing opens, so there is no chosen code to undo.
    if (PedidoEmPromocaoProtegido(coluna))
        throw Exception(RecusaPromocaoBalcao);
    if (MostraListagemGrid(DBGridB, DescricoesDaColuna(coluna), true, false,
                           RetornaSQLGrade(coluna, 2), ParametrosSQLGrade(coluna))) {
        // The chosen code is the one the column holds now: leaving it looks nothing up again.
        CodigoLookupAtual = DBGridB->SelectedField()->Text();
        AplicaConsequencias(coluna);
    }
}

void TFormCaixaBalcao::AplicaConsequencias(int coluna)
{
    if (coluna == ColunaOperacaoBalcao) {
        AtualizarDadosOperacao();
    } else if (coluna == ColunaPlanoBalcao && QPvi->Active() && !QPvi->IsEmpty()) {
        // Prices are recalculated without asking unless FNaoRecalcularPreco is set, in which case
        // the user decides. An order without loaded items skips this, and client and charge type
        // bring no further change.
        if (!FNaoRecalcularPreco ||
            MostraMensagem(QStringLiteral("Deseja recalcular os preços dos itens de acordo com o "
                                          "plano de pagamento selecionado?"),
                           MENS_CONFIRMACAO) == mrYes)
            RecalcularPrecosPlano();
    }
}

void TFormCaixaBalcao::AtualizarDadosOperacao()
{
    AtualizaDadosOperacao(*QueryPV);
}

// Works in three passes over the items: one queues a price query per item, one applies the
// answers, one sums the order. The controls stay disabled until the position is restored, so the
// grid does not follow the cursor around.
void TFormCaixaBalcao::RecalcularPrecosPlano()
{
    const int empresa = Campo("pvempparcod").AsInteger();
    const int cliente = Campo("pvcliparcod").AsInteger();
    const int livro = RetornaValorSQL(QStringLiteral("select f_livro_do_cliente(:0,:1)"),
                                      VarArrayOf({Variant(cliente), Variant(empresa)}))
                          .AsInteger();
    // Every item's price row in one round trip, then each item repriced from its row.
    TCommandBatch precos(dbvux());
    std::vector<TBookmark> itens;
    QPvi->DisableControls();
    const TBookmark posicao = QPvi->Bookmark();
    try {
        for (QPvi->First(); !QPvi->Eof(); QPvi->Next()) {
            const double tabela = Item("pvivltab").AsFloat();
            // The factor is the ratio of sold to table price, which carries the negotiated
            // discount into the query: table 100 and sold 90 give 0.9, sold 110 gives 1.1. A zero
            // table price would divide by zero, so 1 is used.
            const double fator =
                tabela != 0 ? 1 - (tabela - Item("pvivlven").AsFloat()) / tabela : 1;
            const int produto = Item("pviprocod").AsInteger();
            // Bookmark and query are added together, so result i of the batch belongs to itens[i].
            // Skipping an item in one list and not in the other would give its price to a
            // neighbour.
            itens.push_back(QPvi->Bookmark());
            precos.Add(
                SQLPrecoItemRecalculo(),
                VarArrayOf({Variant(livro), Campo("pvrcaparcod").Value(), Variant(cliente),
                            Campo("plpgcod").Value(), Campo("tccod").Value(),
                            Variant(QString::number(produto)), Variant(empresa), Variant(produto),
                            Item("pviqtde").Value(), Variant(fator), Item("pviuvecod").Value()}));
        }
        precos.Read();
        // An item the book no longer prices for this plan keeps its prices.
        const auto valor = [&precos](int i, int coluna) {
            // Null indexes count as zero. A null table price does not get this far as a zero,
            // because the loop tests it first.
            const Variant v = precos.Value(i, coluna);
            return v.IsNull() ? 0.0 : v.AsFloat();
        };
        for (int i = 0; i < int(itens.size()); ++i) {
            if (precos.Value(i, ColPrecoTabela).IsNull())
                continue;
            // RecalcularPrecoItem reads and writes the current row, so the cursor must be on the
            // item first.
            QPvi->GotoBookmark(itens[size_t(i)]);
            RecalcularPrecoItem(valor(i, ColPrecoTabela), valor(i, ColIndiceST),
                                valor(i, ColIndiceIPI));
        }
    } catch (...) {
        // On failure the position and the controls are restored before the exception goes on;
        // otherwise the items grid would stay frozen.
        if (QPvi->BookmarkValid(posicao))
            QPvi->GotoBookmark(posicao);
        QPvi->EnableControls();
        throw;
    }

    // The row's totals from every item of the order, repriced or not.
    std::vector<TPrecoItemBalcao> todos;
    for (QPvi->First(); !QPvi->Eof(); QPvi->Next())
        todos.push_back(PrecoItem());
    QPvi->GotoBookmark(posicao);
    QPvi->EnableControls();
    // Items that kept their prices still count, so the sum runs over all rows, and the freight
    // comes from the order's own row.
    const TTotaisPedidoBalcao totais = TotaisPedidoBalcao(todos, Campo("pvvlfrete").AsFloat());
    EditaBalcao(*QueryPV);
    Campo("pvvldesc").SetAsFloat(totais.VlDesc);
    Campo("pvvltotal").SetAsFloat(totais.VlTotal);
    Campo("pvvltotalate").SetAsFloat(totais.VlTotalAte);
    Campo("pvvltotalatecar").SetAsFloat(totais.VlTotalAteCar);
}

void TFormCaixaBalcao::RecalcularPrecoItem(double novaTabela, double indiceST, double indiceIPI)
{
    const std::optional<TPrecoItemBalcao> depois =
        RecalculaItemBalcao(PrecoItem(), novaTabela, indiceST, indiceIPI);
    // No result means there is nothing to write: the item keeps its prices and is not flagged.
    if (!depois)
        return;
    QPvi->Edit();
    Item("pvivltab").SetAsFloat(depois->VlTab);
    Item("pvivlven").SetAsFloat(depois->VlVen);
    Item("pvivltotal").SetAsFloat(depois->VlTotal);
    Item("pvivlst").SetAsFloat(depois->VlST);
    Item("pvivlipi").SetAsFloat(depois->VlIPI);
    // The flag AlteracoesPedido looks for; without it the new prices would stay in the list and
    // not reach the billing.
    Item("alterado").SetAsString(QStringLiteral("S"));
    QPvi->Post();
}

TPrecoItemBalcao TFormCaixaBalcao::PrecoItem() const
{
    // Filled by position, so the order must match the declaration of TPrecoItemBalcao. The values
    // are all of one type, and a swap would compile unnoticed.
    return {Item("pviqtde").AsFloat(),  Item("pviqtdeate").AsFloat(), Item("pvivltab").AsFloat(),
            Item("pvivlven").AsFloat(), Item("pvivltotal").AsFloat(), Item("pvivlst").AsFloat(),
            Item("pvivlipi").AsFloat()};
}

// Describes the order's changes without altering it: unchanged terms stay empty, and the items are
// limited to those the repricing flagged.
TAlteracoesPedidoBalcao TFormCaixaBalcao::AlteracoesPedido() const
{
    TAlteracoesPedidoBalcao a;
    a.Empresa = Campo("pvempparcod").AsInteger();
    a.Pedido = Campo("pvcod").AsInteger();
    // In the same order as CamposTermosBalcao, since the loop pairs them by index: pvcliparcod
    // with Cliente, tccod with TipoCobranca, plpgcod with Plano, opnfcod with Operacao.
    std::optional<int> *termos[] = {&a.Cliente, &a.TipoCobranca, &a.Plano, &a.Operacao};
    for (int i = 0; i < 4; ++i)
        *termos[i] = TermoAlterado(Campo(CamposTermosBalcao[i]));
    const TBookmark posicao = QPvi->Bookmark();
    QPvi->DisableControls();
    for (QPvi->First(); !QPvi->Eof(); QPvi->Next())
        if (Item("alterado").AsString() == QLatin1String("S"))
            a.Itens.push_back({Item("pviseq").AsInteger(), Item("pviprocod").AsInteger(),
                               Item("pviuvecod").AsInteger(), PrecoItem()});
    // The bookmark is tested because an order without items has no row to return to.
    if (QPvi->BookmarkValid(posicao))
        QPvi->GotoBookmark(posicao);
    QPvi->EnableControls();
    // The totals are passed on whether or not anything was repriced.
    a.VlDesc = Campo("pvvldesc").AsFloat();
    a.VlTotal = Campo("pvvltotal").AsFloat();
    a.VlTotalAte = Campo("pvvltotalate").AsFloat();
    a.VlTotalAteCar = Campo("pvvltotalatecar").AsFloat();
    return a;
}
