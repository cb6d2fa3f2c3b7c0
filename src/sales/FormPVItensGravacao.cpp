/*
 * Takes one product line from the item edits into the order: IncluirItem checks it, posts it to
 * QueryPVI, refreshes the totals and writes header and items together. ValidarItem gathers the
 * database values in one batch and leaves three results for the steps after it: the line's
 * sequence, the number of a filed discount request and the read kept in LeituraItem. GravarItem
 * consumes them, and its Post relies on QueryPVIBeforePost for the debit/credit base and the user
 * and time stamps. LeituraItem counts only while its Valida flag is set; without it the writing
 * code reads the database for itself.
 */
#include "sales/FormPV.h"
#include "sales/FormPVLinhas.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "core/text/Texto.h"
#include "core/text/Valores.h"
#include "core/text/ValoresSQL.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TCommandBatch.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Edit.h"
#include "sales/ServicoAutorizacaoDesconto.h"
#include "sales/ValidadorItemPV.h"

#include <QStringList>

// Adding a line to the desk order: the checks (the rules of the sale price are
// TValidadorItemPV's), the item row written or changed, the totals, and the order written with
// its pending rows.

using namespace LinhasPV;

namespace {

// Shared by MaiorSequenciaItem and the batch in ValidarItem. An order without items yields NULL
// here, not 0.
const QString SQLMaiorSequencia =
    QStringLiteral("select max(pviseq) from pvi where pvipvempparcod = :0 and pvipvcod =:1 ");

// A column of PrecoProduto; Null before a price row was fetched.
Variant Preco(const TFormPV &tela, int coluna)
{
    // Columns are addressed by position, so the indexes used in GravarItem must follow the column
    // order of the price query. A short or empty row gives Null instead of an access out of range.
    return coluna < tela.PrecoProduto.size() ? tela.PrecoProduto[coluna] : Variant::Null();
}

} // namespace

// The order of the calls matters: GravarItem uses the sequence, request number and read that
// ValidarItem leaves, and the header is written only after the line and the totals are in place. A
// refusal in ValidarItem throws, so nothing after it runs.
void TFormPV::IncluirItem()
{
    if (!Editando())
        return;
    try {
        ValidarItem();
        GravarItem();
        RecalcularTotaisPedido();
        AtualizarTotalPedido();
        GravarCabecalhoEItens();
        if (EditProCod->CanFocus())
            EditProCod->SetFocus();
    } catch (const TExcecaoEdit &e) {
        // Refusals tied to an edit come here, thrown by Recusa before GravarItem has touched the
        // row. EAbort derives from Exception, so its silent handler must stay ahead of the general
        // one.
        MostraExcecaoEdit(e);
    } catch (const EAbort &) {
    } catch (const Exception &e) {
        // An error halfway through GravarItem can leave the row open for edit or insert;
        // cancelling drops the half-filled line.
        if (QueryPVI->State() == dsEdit || QueryPVI->State() == dsInsert)
            QueryPVI->Cancel();
        MostraTextoExcecao(e);
    }
    // The read belongs to this one line. Dropping it on success and on failure alike makes a later
    // post of another row fetch its own time and stock choice.
    LeituraItem.Valida = false;
    // A failed write leaves the header posted with its changes pending: the order stays in edit.
    if (QueryPV->State() == dsBrowse)
        QueryPV->Edit();
}

int TFormPV::MaiorSequenciaItem()
{
    return RetornaValorSQL(
               SQLMaiorSequencia,
               VarArrayOf({QueryPV->FieldByName(QStringLiteral("pvempparcod")).AsInteger(),
                           QueryPV->FieldByName(QStringLiteral("pvcod")).AsInteger()}))
        .AsInteger();
}

// Adds two statements and returns the index of the first. ConcluiLeituraGravacaoItens reads that
// index and the next one, so the two must stay adjacent and in this order. Products 12 and 45
// travel as the array text "{12,45}".
int TFormPV::AdicionaLeituraGravacaoItens(TCommandBatch &leitura, const QList<int> &produtos)
{
    QStringList codigos;
    for (int p : produtos)
        codigos << QString::number(p);
    const int indice = leitura.Add(QStringLiteral("select now()"));
    // The coalesce keeps a product whose choice is NULL: joining NULL to text gives NULL, which
    // string_agg skips, and the product would then look as if it had no stock row.
    leitura.Add(QStringLiteral("select string_agg(estprocod || '=' || coalesce(estcalcdebcred,''), "
                               "';') from est where estempparcod = :0 and estprocod = "
                               "any(cast(:1 as integer[]))"),
                VarArrayOf({QueryPV->FieldByName(QStringLiteral("pvempparcod")).AsInteger(),
                            QStringLiteral("{") + codigos.join(u',') + QStringLiteral("}")}));
    return indice;
}

// Call it after the batch's Read, with the index the other method returned. The text "12=S;45="
// becomes 12 with "S" and 45 with an empty choice; a product without a stock row gets no entry.
// VlST is not filled here.
TFormPV::TLeituraItem TFormPV::ConcluiLeituraGravacaoItens(const TCommandBatch &leitura,
                                                           int indice) const
{
    TLeituraItem lido;
    lido.Valida = true;
    lido.Horario = Lido(leitura, indice).AsDateTime();
    const QStringList pares = Lido(leitura, indice + 1).AsString().split(u';', Qt::SkipEmptyParts);
    for (const QString &par : pares) {
        const qsizetype igual = par.indexOf(u'=');
        lido.CalculaDebCred.insert(par.left(igual).toInt(), par.mid(igual + 1));
    }
    return lido;
}

namespace {

// A refusal of the checks: a field error on its edit, or a plain error.
[[noreturn]] void Recusa(TFormPV &tela, const TVereditoItemPV &v)
{
    TEdit *edit = nullptr;
    switch (v.Campo) {
    case TCampoItemPV::Produto:
        edit = tela.EditProCod;
        break;
    case TCampoItemPV::Embalagem:
        edit = tela.EditUVECod;
        break;
    case TCampoItemPV::VlVenda:
        edit = tela.EditVlVenda;
        break;
    case TCampoItemPV::Qtde:
        edit = tela.EditQtde;
        break;
    case TCampoItemPV::PercDescAplicado:
        edit = tela.EditPercDescAplicado;
        break;
    case TCampoItemPV::Nenhum:
        break;
    }
    // The type thrown decides the handling in IncluirItem: TExcecaoEdit carries the edit at fault,
    // while a verdict without a field becomes a general error.
    if (edit)
        throw TExcecaoEdit(v.Mensagem, true, edit);
    throw Exception(v.Mensagem);
}

} // namespace

void TFormPV::ValidarItem()
{
    // Cleared first, so that a request filed for an earlier line can't be attached to this one by
    // GravarItem.
    SolicitacaoDescontoItem = 0;
    LeituraItem.Valida = false;
    Validar::EditPercentualDesconto(EditPercDescAplicado, QStringLiteral("%Desc.Apl"));
    TLinhaItemPV l;
    l.Produto = Inteiro(EditProCod);
    l.Embalagem = Inteiro(EditUVECod);
    l.VlVenda = Valor(EditVlVenda);
    // Only product, packaging and sale price are filled at this point. Checking them now spares
    // the database read for an incomplete line.
    const TVereditoItemPV obrigatorios = TValidadorItemPV::ValidaObrigatorios(l);
    if (!obrigatorios.Passa())
        Recusa(*this, obrigatorios);

    // The line's sequence: the row being changed keeps its own, a new row follows the stored
    // maximum (every written line reaches the database at once).
    const bool naOrdem = LocalizarLinhaItem();
    const int sequenciaLinha =
        naOrdem ? QueryPVI->FieldByName(QStringLiteral("pviseq")).AsInteger() : 0;
    if (EditPercDescAplicado->Text().isEmpty())
        EditPercDescAplicado->SetText(QStringLiteral("0"));
    // An empty quantity becomes a selected "0", ready to be typed over. This happens before
    // QtdeTexto is taken, so the validator sees "0" and not an empty text.
    if (EditQtde->Text().isEmpty()) {
        EditQtde->SetText(QStringLiteral("0"));
        EditQtde->SelectAll();
    }
    const double qtde = Valor(EditQtde);
    const int empresa = EmpresaPedidoTela();
    const int pvcod = CodigoPedidoTela();

    // What the checks and the write read of the database, in one round trip.
    TCommandBatch leitura(dbvux());
    // Each Add returns the index under which the result is fetched later; no value may be asked
    // for before Read has run.
    const int iMaior = leitura.Add(SQLMaiorSequencia, VarArrayOf({empresa, pvcod}));
    const int iFracionada = leitura.Add(
        QStringLiteral("select uvepermitirvendafracionada from uve where uveprocod = :0 and "
                       "uvecod =:1"),
        VarArrayOf({l.Produto, l.Embalagem}));
    // The sale price already stored for this product and packaging. With no such row, Lido turns
    // the missing value into 0.
    const int iGravado = leitura.Add(
        QStringLiteral("select pvivlven from pvi where pvipvcod = :0       and pviprocod = :1 "
                       "      and pviuvecod = :2 "),
        VarArrayOf({pvcod, l.Produto, l.Embalagem}));
    // Uses the quantity and price now in the edits, the same ones GravarItem stores, so the tax
    // can be reused there without a second query.
    const int iST =
        leitura.Add(SQLSTLinha, ParametrosSTLinha(empresa, LivroPreco, l.Produto, qtde, l.VlVenda));
    const int iGravacao = AdicionaLeituraGravacaoItens(leitura, {l.Produto});
    leitura.Read();
    // With a stored maximum of 7 a new line gets 8; in an order without items the NULL maximum
    // reads as 0 and the line gets 1.
    SequenciaItem = naOrdem ? sequenciaLinha : Lido(leitura, iMaior).AsInteger() + 1;

    l.VlProduto = Valor(EditVlProduto);
    l.QtdeTexto = EditQtde->Text();
    l.PercDescAplicadoTexto = EditPercDescAplicado->Text();
    l.PercDesc = Valor(EditPercDesc);
    l.PercAum = Valor(EditPercAum);
    l.EstoqueGerencial = Valor(EditEstoqueGerencial);
    l.EstoqueContabil = Valor(EditEstoqueContabil);
    l.EstoqueReservado = Valor(EditEstoqueReservado);
    l.DescQtdeCod = Inteiro(EditDescQtdeCod);
    l.Promocao = Inteiro(EditPromocao);
    l.Faixas = FaixasDescontoQtde();
    l.StatusPedido = QueryPV->FieldByName(QStringLiteral("pvsta")).AsString();
    l.StatusOperacao = OperacaoAtual.Status;
    l.ValorDescontoPedido = QueryPV->FieldByName(QStringLiteral("pvvldesc")).AsFloat();
    l.RequisicaoCabecalho = QueryPV->FieldByName(QStringLiteral("descpvcod")).AsInteger();
    l.VlVendaGravado = Lido(leitura, iGravado).AsFloat();
    l.UsaSolicitacaoDesconto = UsaSolicitacaoDesconto;
    l.TravaSemEstoque = TravaSemEstoque;
    l.TravaSemEstoqueCont = TravaSemEstoqueCont;
    l.UsaCortes = UsaCortes;
    l.PermiteDescontoMax = PermiteDescontoPVMax;
    l.ClienteUsaFlexivel = ClienteUsaFlexivel;
    l.VendedorUsaFlexivel = VendedorUsaFlexivel;
    l.SaldoFlexivel = SaldoFlexivel;
    // Replaces the whole structure and sets Valida, so VlST has to be assigned after this, as is
    // done below.
    LeituraItem = ConcluiLeituraGravacaoItens(leitura, iGravacao);
    // The flexible balance counts a product without a stock choice.
    const QString calcula = LeituraItem.CalculaDebCred.value(l.Produto);
    // An empty choice also covers a product missing from the map, since value() then returns an
    // empty text.
    l.CalculaDebCred = calcula.isEmpty() || calcula == QLatin1String("S");
    l.VendaFracionada = Lido(leitura, iFracionada).AsString() == QLatin1String("S");
    LeituraItem.VlST = Lido(leitura, iST).AsFloat();

    const TVereditoItemPV v = TValidadorItemPV::Valida(l);
    switch (v.Tipo) {
    case TVereditoItemPV::Aceito:
        break;
    case TVereditoItemPV::Recusado:
        // Recusa doesn't return, so this case needs no break and can't run into the next one.
        LeituraItem.Valida = false;
        Recusa(*this, v);
    // The request is filed without asking, and the line goes on to be written with the request's
    // number.
    case TVereditoItemPV::SolicitarAutorizacao:
        SolicitarAutorizacaoDescontoItem();
        break;
    case TVereditoItemPV::PerguntarAutorizacao:
        // Any answer other than yes stops the line with the validator's own message; yes files the
        // request as in the case above.
        if (MostraMensagem(TValidadorItemPV::TextoSolicitaAutorizacao, MENS_CONFIRMACAO) != mrYes) {
            LeituraItem.Valida = false;
            throw Exception(v.Mensagem);
        }
        SolicitarAutorizacaoDescontoItem();
        break;
    }
}

// Needs SequenciaItem, so it can run only after ValidarItem has settled the sequence. The number
// returned is kept for GravarItem, which stores it in the line's descpvcod.
void TFormPV::SolicitarAutorizacaoDescontoItem()
{
    SolicitacaoDescontoItem = TServicoAutorizacaoDesconto::RequisitarDescontoItem(
        QueryPV->FieldByName(QStringLiteral("pvcod")).AsInteger(), Inteiro(EditProCod),
        SequenciaItem, Valor(EditPercDesc), Valor(EditPercDescAplicado));
    MostraMensagem(QStringLiteral("Foi envidada uma solicitação para autorização de desconto.\r\n"
                                  "Aguarde aprovação."),
                   MENS_INFORMACAO);
}

// Keeps the order's sums by difference: the old line is taken out, the row is written, the new
// line is added. With a total of 100 and a line going from 30 to 45, the total passes through 70
// and ends at 115; a new line skips the subtraction.
void TFormPV::GravarItem()
{
    const double qtde = Valor(EditQtde);
    const double venda = Valor(EditVlVenda);
    auto pv = [this](const char *nome) -> TField & {
        return QueryPV->FieldByName(QString::fromLatin1(nome));
    };
    auto pvi = [this](const char *nome) -> TField & {
        return QueryPVI->FieldByName(QString::fromLatin1(nome));
    };
    if (!QueryPVI->Active())
        QueryPVI->Open();
    if (LocalizarLinhaItem()) {
        // A line being changed: its old values leave the order's before the new ones enter.
        DefineMoeda(pv("pvvltotal"), pv("pvvltotal").AsFloat() - pvi("pvivltotal").AsFloat());
        pv("pvmetrocubico")
            .SetAsFloat(pv("pvmetrocubico").AsFloat() - pvi("pvimetrocubico").AsFloat());
        // These two edits hold the running tax sums themselves, so the old amounts must come out
        // before the row's fields are overwritten below.
        EditVlST->SetText(F("#0.00", Valor(EditVlST) - pvi("pvivlst").AsFloat()));
        EditVlIPI->SetText(F("#0.00", Valor(EditVlIPI) - pvi("pvivlipi").AsFloat()));
        QueryPVI->Edit();
    } else {
        QueryPVI->Append();
        // QueryPVINewRecord starts the sequence at 0, which this test takes as not yet numbered.
        if (pvi("pviseq").AsInteger() < 1)
            pvi("pviseq").SetAsInteger(SequenciaItem);
        EditQtdeItens->SetText(QString::number(Inteiro(EditQtdeItens) + 1));
        // Stock equal to the quantity doesn't count as exceeded: stock 5 for quantity 8 gives "S",
        // 8 for 8 gives "N".
        pvi("ultrapassaEstoqueDisponivel")
            .SetAsString(Valor(EditEstoqueGerencial) < qtde ? QStringLiteral("S")
                                                            : QStringLiteral("N"));
        pvi("pvipvempparcod").SetAsInteger(pv("pvempparcod").AsInteger());
        pvi("pvipvcod").SetAsInteger(pv("pvcod").AsInteger());
        pvi("pviprocod").SetAsInteger(Inteiro(EditProCod));
        pvi("pviuvecod").SetAsInteger(Inteiro(EditUVECod));
    }
    pvi("pviuvedes").SetAsString(EditEmbDes->Text());
    pvi("pviuveun").SetAsString(EditUn->Text());
    pvi("pviinfadprod").SetAsString(EditInfoAdicional->Text());
    pvi("pviuvemult").SetAsFloat(Preco(*this, 9).AsFloat());
    pvi("uvedivunit").SetAsFloat(Preco(*this, 8).AsInteger());
    pvi("proref").SetAsString(Preco(*this, 18).AsString());
    pvi("prodes").SetAsString(Preco(*this, 19).AsString());
    pvi("marcasdes").SetAsString(Preco(*this, 20).AsString());
    pvi("pvimetrocubico").SetAsFloat(Preco(*this, 21).AsFloat() * qtde);
    pvi("pvipedcli").SetAsString(QString::number(Inteiro(Edit1)));
    for (const char *q : {"pviqtde", "pviqtdeate", "pviqtdeatecar"})
        pvi(q).SetAsFloat(qtde);
    DefinePreco(pvi("pvivltab"), Valor(EditVlProduto));
    DefinePreco(pvi("pvivlven"), venda);
    // Rounded to cents from the unrounded product, while the unit price keeps four places: 3 at
    // 1.2345 makes 3.7035, stored as 3.70.
    DefineMoeda(pvi("pvivltotal"), qtde * venda);
    // Reuses the tax ValidarItem read in its batch; without a valid read the same statement is run
    // here.
    DefinePreco(pvi("pvivlst"),
                LeituraItem.Valida
                    ? LeituraItem.VlST
                    : RetornaValorSQL(SQLSTLinha,
                                      ParametrosSTLinha(pv("pvempparcod").AsInteger(), LivroPreco,
                                                        Inteiro(EditProCod), qtde, venda))
                          .AsFloat());
    // IndiceIPI multiplies the value directly, so it is a fraction: 3 at 10.55 with 0.05 gives
    // 1.5825, stored as 1.58.
    DefinePreco(pvi("pvivlipi"), ArredondaDuasCasas(qtde * venda * IndiceIPI));
    DefinePreco(pvi("pvicustocompra"), Preco(*this, 10).AsFloat());
    DefinePreco(pvi("pvicustoreal"), Preco(*this, 11).AsFloat());
    pvi("pvidescqtdecod").SetAsInteger(Inteiro(EditDescQtdeCod));
    pvi("pvipromcod").SetAsInteger(Inteiro(EditPromocao));
    // The line's earlier request gives way to the one just filed (or to none).
    if (pvi("descpvcod").AsInteger() > 0)
        ExecutaSQL(QStringLiteral("delete from descpv where descpvcod = :0"),
                   pvi("descpvcod").AsInteger());
    // Stays 0 when ValidarItem filed no request, which also detaches the deleted one from a
    // changed line.
    pvi("descpvcod").SetAsInteger(SolicitacaoDescontoItem);
    pvi("pvidescflex").SetAsFloat(Valor(EditPercDesc));
    // The debit/credit base and the stamps are filled by QueryPVIBeforePost during this call, so
    // LeituraItem must still hold the read.
    QueryPVI->Post();

    // Adds what the row holds after rounding, not the raw result, so that a later change of the
    // line subtracts the same amounts.
    EditVlST->SetText(F("#0.00", Valor(EditVlST) + pvi("pvivlst").AsFloat()));
    EditVlIPI->SetText(F("#0.00", Valor(EditVlIPI) + pvi("pvivlipi").AsFloat()));
    DefineMoeda(pv("pvvltotal"), pv("pvvltotal").AsFloat() + pvi("pvivltotal").AsFloat());
    DefineMoeda(pv("pvvltotalate"), pv("pvvltotal").AsFloat());
    DefineMoeda(pv("pvvltotalatecar"), pv("pvvltotalate").AsFloat());
    pv("pvmetrocubico").SetAsFloat(pv("pvmetrocubico").AsFloat() + pvi("pvimetrocubico").AsFloat());
    // Goods, insurance and both taxes: 115.00 + 5.00 + 3.20 + 1.58 shows 124.78.
    EditVlTotal->SetText(F("#0.00", pv("pvvltotalate").AsFloat() + pv("pvvlseguro").AsFloat() +
                                        Valor(EditVlST) + Valor(EditVlIPI)));
    // Comes last because the steps above still read the line's edits.
    LimparLinhaItem();
}

void TFormPV::QueryPVINewRecord(TDataSet &d)
{
    // The zeros are placeholders: GravarItem sets the real sequence, and QueryPVIBeforePost fills
    // in company and order on insert.
    for (const char *zero : {"pvipvempparcod", "pvipvcod", "pviseq"})
        d.FieldByName(QString::fromLatin1(zero)).SetAsInteger(0);
    d.FieldByName(QStringLiteral("pvicanal")).SetAsString(Origem);
    // No share of the freight until the save spreads it: written as 0, so that a save of an order
    // without freight has no line to write for it.
    d.FieldByName(QStringLiteral("pvivlfrete")).SetAsFloat(0);
}

// Completes the row just before it is stored. For a table price of 12 and a sale price of 10, the
// debit/credit base is 12 only when the product's choice is "S" and the line lacks a quantity
// discount or a promotion; otherwise it is 10.
void TFormPV::QueryPVIBeforePost(TDataSet &d)
{
    auto campo = [&d](const char *nome) -> TField & {
        return d.FieldByName(QString::fromLatin1(nome));
    };
    const int produto = campo("pviprocod").AsInteger();
    TLeituraItem lido = LeituraItem;
    // A valid read for another product is no use here, so the product must be in the map too. The
    // fresh read goes into a local copy and leaves LeituraItem untouched.
    if (!lido.Valida || !lido.CalculaDebCred.contains(produto)) {
        TCommandBatch leitura(dbvux());
        const int indice = AdicionaLeituraGravacaoItens(leitura, {produto});
        leitura.Read();
        lido = ConcluiLeituraGravacaoItens(leitura, indice);
    }
    // The base of the seller's debit/credit: the sale price for a line of a quantity discount
    // and a promotion, else the table price for a product that counts the flexible balance.
    if (campo("pvidescqtdecod").AsInteger() != 0 && campo("pvipromcod").AsInteger() != 0)
        DefinePreco(campo("pvibasedebcred"), campo("pvivlven").AsFloat());
    else
        DefinePreco(campo("pvibasedebcred"),
                    lido.CalculaDebCred.value(produto) == QLatin1String("S")
                        ? campo("pvivltab").AsFloat()
                        : campo("pvivlven").AsFloat());
    const int empresa = EmpresaPedidoTela();
    // An insert gets the creation user and time, an edit the change user and time, leaving the
    // creation stamps alone. The time is the database's now() from the batch, not the
    // workstation's clock.
    if (d.State() == dsInsert) {
        campo("pvipvcod").SetAsInteger(QueryPV->FieldByName(QStringLiteral("pvcod")).AsInteger());
        campo("pvipvempparcod").SetAsInteger(empresa);
        campo("pvicadusuparcod").SetAsInteger(Sessao.CodigoUsuario);
        campo("pvicadhorario").SetAsDateTime(lido.Horario);
    } else if (d.State() == dsEdit) {
        campo("pvialtusuparcod").SetAsInteger(Sessao.CodigoUsuario);
        campo("pvialthorario").SetAsDateTime(lido.Horario);
        // A new row gets its channel in QueryPVINewRecord; a changed one takes the channel of the
        // latest change.
        campo("pvicanal").SetAsString(Origem);
        campo("pvipvempparcod").SetAsInteger(empresa);
    }
}
