/*
 * Gathers the steps around entering the product of an imported item: finding it by typed code or
 * in a listing, filling in its packaging, working out taxes and shares of header amounts, and
 * saving with error messages. The functions work on the editors handed over in TEditoresProduto,
 * and the checks and follow-up steps that vary by screen come in as callbacks. ListagemAberta,
 * LookupConcluido and CodigoLookupAtual are state shared with the listings: they guard against
 * searching while a listing is open or for a code already resolved.
 */
#include "receiving/imports/ItemImportacao.h"

#include "core/controls/FiltrosTecla.h"
#include "core/data/ConsultaSQL.h"
#include "core/forms/FormMens.h"
#include "core/listings/EstadoLookup.h"
#include "core/listings/Listagens.h"
#include "core/text/Texto.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Edit.h"
#include "platform/ui/SpeedButton.h"
#include "receiving/ItensEntradaNF.h"
#include "receiving/ServicoEntradaNF.h"
#include "sales/FormPedidoVenda.h"

namespace importacao {

TDeclaracao UltimaDeclaracao;

std::optional<TInfoProduto> RetornaInfoProduto(int produto, int embalagem, int empresa,
                                               int fornecedor)
{
    // CodigoDigitado gives 0 for blank or non-numeric text, so an unfinished entry ends here
    // without a query.
    if (produto <= 0 || embalagem <= 0)
        return std::nullopt;
    // The join with uve is an inner one, so a packaging that is not the product's own gives no row
    // and hence no result. The parameters go company, supplier, product, packaging, unlike this
    // function's own order.
    const std::optional<Variant> l = RetornaLinhaSQL(
        QStringLiteral("select uvecod, uvedes, uveun, uvemult, fpemult, prodes, proref from pro "
                       "join uve on uveprocod = procod left join fpe on fpeprocod = uveprocod and "
                       "fpeempparcod = :0 and fpeforparcod = :1 where procod = :2 and uvecod = :3"),
        VarArrayOf({empresa, fornecedor, produto, embalagem}));
    if (!l)
        return std::nullopt;
    // A product without a reference or a packaging without a unit reads as empty.
    const auto texto = [&l](int c) { return (*l)[c].IsNull() ? QString() : (*l)[c].AsString(); };
    TInfoProduto i;
    i.Codigo = produto;
    i.Embalagem = (*l)[0].AsInteger();
    i.DescricaoEmbalagem = texto(1);
    i.Unidade = texto(2);
    // Comes from the left-joined supplier row fpe and reads as 0 when the supplier has none for
    // this product. The columns are taken by position, so a change to the select list shifts these
    // indexes.
    i.Multiplicador = (*l)[4].IsNull() ? 0 : (*l)[4].AsFloat();
    i.Descricao = texto(5);
    i.Referencia = texto(6);
    return i;
}

// Built once and shared. The combo shows the states in this order, but IndiceUF searches by text,
// so no code here relies on a fixed position.
const QStringList &UFsDesembaraco()
{
    static const QStringList ufs{
        QStringLiteral("AC"), QStringLiteral("AL"), QStringLiteral("AP"), QStringLiteral("AM"),
        QStringLiteral("BA"), QStringLiteral("CE"), QStringLiteral("DF"), QStringLiteral("ES"),
        QStringLiteral("GO"), QStringLiteral("MA"), QStringLiteral("MT"), QStringLiteral("MS"),
        QStringLiteral("MG"), QStringLiteral("PR"), QStringLiteral("PB"), QStringLiteral("PA"),
        QStringLiteral("PE"), QStringLiteral("PI"), QStringLiteral("RJ"), QStringLiteral("RN"),
        QStringLiteral("RS"), QStringLiteral("RO"), QStringLiteral("RR"), QStringLiteral("SC"),
        QStringLiteral("SE"), QStringLiteral("SP"), QStringLiteral("TO")};
    return ufs;
}

TComboBox *NovoComboUF(QWidget *pai)
{
    auto *uf = new TComboBox(pai);
    uf->setObjectName(QStringLiteral("cbDIUF"));
    uf->SetStyle(csDropDownList);
    uf->Items().AddStrings(UFsDesembaraco());
    // Starts with nothing selected, so that no state is taken by default.
    uf->SetItemIndex(-1);
    return uf;
}

// Compares the exact text, capitals included. The -1 for an unknown state can go straight to
// SetItemIndex, where it means no selection.
int IndiceUF(TComboBox *combo, const QString &uf)
{
    TStrings &itens = combo->Items();
    for (int i = 0; i < itens.Count(); ++i)
        if (itens[i] == uf)
            return i;
    return -1;
}

void RenumeraItens(TDataSet &itens, const QString &coluna)
{
    // Numbers the rows from 1 in the dataset's current order, closing gaps: 1, 3, 4 becomes 1, 2,
    // 3. Bound controls are held still meanwhile, and the cursor ends up past the last row, not
    // where it was.
    itens.DisableControls();
    int seq = 0;
    for (itens.First(); !itens.Eof(); itens.Next()) {
        itens.Edit();
        itens.FieldByName(coluna).SetAsInteger(++seq);
        itens.Post();
    }
    itens.EnableControls();
}

// Spaces around the number are accepted: " 42 " gives 42. Text such as "12a", an empty text or a
// number too large for int gives 0, which callers treat as no code.
int CodigoDigitado(const QString &texto)
{
    bool ok = false;
    const int v = texto.trimmed().toInt(&ok);
    return ok ? v : 0;
}

double RoundTo2(double valor)
{
    // Uses the item service's own rounding, so amounts worked out here round the same way as
    // there.
    return TServicoItensEntradaNF::Arredonda(valor);
}

double ValorImposto(double aliquota, double base)
{
    // The rate is a percentage: 18 on a base of 250 gives 18 × 250 / 100 = 45.
    return RoundTo2(aliquota * base / 100);
}

double ParteDoCabecalho(double valorCabecalho, double valor, double valorProdutos)
{
    // Shares a header amount in proportion to the item's value: 50 of freight, an item of 200 and
    // products of 1000 give 50 × 0.2 = 10. The share is not rounded, and a product total of zero
    // gives 0 instead of a division by zero.
    return valorProdutos > 0 ? valorCabecalho * (valor / valorProdutos) : 0;
}

double OutrasDespesasFornecedor(double valorICMS, double baseICMS, double outrasDespesas,
                                double valor, double valorIPI)
{
    // valorICMS is both added and subtracted, so it cancels out. With ICMS 18, base 130, other
    // expenses 5, value 100 and IPI 10 the result is 18 + (130 - 133) = 15, the same as 130 - 115.
    return valorICMS + (baseICMS - (valorICMS + (outrasDespesas + (valor + valorIPI))));
}

QString SQLListagemProdutos(int empresa, int fornecedor)
{
    TContextoPesquisaNF c;
    c.Empresa = empresa;
    c.Parceiro = fornecedor;
    c.TipoOperacao = QStringLiteral("IM");
    return TServicoEntradaNF::RetornaSQLPesquisa(TEditorPesquisaNF::Produto, 2, c).SqlComContexto();
}

bool BuscaProdutoItem(const TEditoresProduto &e, const QString &modo, const QString &tipoOperacao,
                      int empresa, int fornecedor, bool listagemEncontra)
{
    // Opening a listing moves the focus, which can bring control back here; a second search must
    // not start meanwhile.
    if (ListagemAberta)
        return false;
    const QString codigo = e.Codigo->Text().trimmed();
    if (codigo.isEmpty()) {
        // A blank code clears whatever the previous product left behind and counts as a finished
        // lookup, though not as a product found.
        for (TEdit *d : {e.Embalagem, e.Descricao, e.DescricaoEmbalagem, e.Unidade, e.Multiplicador,
                         e.Referencia})
            d->SetText(QString());
        LookupConcluido = true;
        return false;
    }
    // With the packaging already filled in there is nothing to choose: the description is
    // refreshed and the pair accepted as it stands.
    if (!e.Embalagem->Text().trimmed().isEmpty()) {
        e.Descricao->SetText(
            RetornaValorSQL(
                QStringLiteral("select prodes from pro join marcas on "
                               "marcascod=promarcascod join uve on uveprocod = procod "
                               "where uvecod = :0 and procod = :1"),
                VarArrayOf({CodigoDigitado(e.Embalagem->Text()), CodigoDigitado(codigo)}))
                .AsString());
        return true;
    }
    const TProdutoEncontradoNF p =
        TServicoItensEntradaNF::BuscaProduto(modo, codigo, tipoOperacao, fornecedor, empresa);
    // No product matches the typed text, so the full listing opens. A choice made there counts as
    // found only if the caller set listagemEncontra.
    if (p.Produto == 0) {
        const bool escolhido =
            MostraListagemSemDataSource({e.Codigo, e.Embalagem}, true, true, false,
                                        SQLListagemProdutos(empresa, fornecedor), {e.Descricao});
        return listagemEncontra && escolhido;
    }
    e.Codigo->SetText(QString::number(p.Produto));
    e.Descricao->SetText(p.Descricao);
    // A single packaging is filled in without asking; otherwise the user picks one from a listing.
    if (p.Embalagens == 1) {
        e.Embalagem->SetText(QString::number(p.Embalagem));
        return true;
    }
    MostraListagemSemDataSource(
        {e.Codigo, e.Embalagem}, false, true, false,
        TServicoItensEntradaNF::SQLEmbalagensProduto(p.Produto, tipoOperacao, fornecedor, empresa),
        {e.Descricao, e.DescricaoEmbalagem, e.Unidade, e.Multiplicador});
    // Judged by the editor and not by the listing's result: a packaging code above zero means one
    // was chosen.
    return CodigoDigitado(e.Embalagem->Text()) > 0;
}

void SaiCodigoProdutoItem(const TEditoresProduto &e, const std::function<void()> &confere,
                          const std::function<bool()> &busca,
                          const std::function<void()> &escolhido)
{
    try {
        confere();
        // Leading zeros are ignored, so "00123" equals a current code of "123". An unchanged code
        // keeps its descriptions and skips the search, so merely passing through the field does
        // not run escolhido again.
        if (RemoveZerosEsquerda(e.Codigo->Text().trimmed()) == CodigoLookupAtual) {
            MemorizaDescricoes({e.Descricao, e.Embalagem}, QLatin1Char('p'));
            LookupConcluido = true;
            return;
        }
        if (busca())
            escolhido();
    } catch (const Exception &erro) {
        // A failed check or search empties the code, so the rejected product does not stay in the
        // editor.
        e.Codigo->SetText(QString());
        MostraMensagem(erro.Message(), MENS_ADVERTENCIA);
    }
}

void ListagemProdutoItem(const TEditoresProduto &e, int empresa, int fornecedor,
                         const std::function<void()> &confere,
                         const std::function<void()> &escolhido)
{
    try {
        confere();
        // Goes straight to the listing without trying the typed code; leaving it without a choice
        // does not run escolhido.
        if (MostraListagemSemDataSource({e.Codigo, e.Embalagem}, true, true, false,
                                        SQLListagemProdutos(empresa, fornecedor), {e.Descricao}))
            escolhido();
    } catch (const Exception &erro) {
        e.Codigo->SetText(QString());
        MostraMensagem(erro.Message(), MENS_ADVERTENCIA);
    }
}

// Runs grava only if valida returns true, and turns failures of either into messages. The handlers
// go from the specific types to the general one, as the first that matches wins.
void ValidaEGrava(const std::function<bool()> &valida, const std::function<void()> &grava)
{
    try {
        if (valida())
            grava();
    } catch (const TExcecaoEdit &e) {
        // The faulty control gets the focus before the message appears. An exception without text
        // just moves the focus.
        if (TControl *c = e.Controle())
            c->SetFocus();
        if (!e.Message().isEmpty())
            MostraMensagem(e.Message(), MENS_ADVERTENCIA);
    } catch (const EAbort &) {
        // An abort goes on to the caller without a message.
        throw;
    } catch (const Exception &e) {
        MostraMensagem(TextoExcecao(e), MENS_ADVERTENCIA);
    }
}

void TeclaCodigoProduto(QObject *editor, QChar &key, TSpeedButton *bbPro)
{
    EspacoAbreListagem(editor, key, nullptr, bbPro);
    // The button's caption holds the current search mode. Letters are filtered out only when
    // searching by code, since the other modes may need them.
    if (TServicoItensEntradaNF::ModoCodigo(bbPro->Caption()))
        FiltraTeclaNumerica(key);
}

void ProximoModoBusca(TSpeedButton *bbPro)
{
    bbPro->SetCaption(TFormPedidoVenda::ProximoModoBuscaProduto(bbPro->Caption()));
}

void PreencheEmbalagemItem(const TEditoresProduto &e, int empresa, int fornecedor)
{
    const std::optional<TInfoProduto> info = RetornaInfoProduto(
        CodigoDigitado(e.Codigo->Text()), CodigoDigitado(e.Embalagem->Text()), empresa, fornecedor);
    // An unknown product and packaging pair leaves the editors as they were.
    if (!info)
        return;
    e.DescricaoEmbalagem->SetText(info->DescricaoEmbalagem);
    e.Unidade->SetText(info->Unidade);
    e.Multiplicador->SetText(FloatToStr(info->Multiplicador));
    e.Referencia->SetText(info->Referencia);
}

TCreditosItem CreditosItem(int produto, int empresa)
{
    const auto texto = [](const Variant &v) { return v.IsNull() ? QString() : v.AsString(); };
    // Two columns come back as an array, read below by index; without a stock row for this
    // company, both credits keep their initial value.
    const Variant est = RetornaValorSQL(QStringLiteral("select estaprovcredicms, estaprovcredipi "
                                                       "from est where estprocod = :0 and "
                                                       "estempparcod = :1"),
                                        VarArrayOf({produto, empresa}));
    TCreditosItem c;
    if (!est.IsNull() && !est.IsEmpty()) {
        c.ICMS = texto(est[0]);
        c.IPI = texto(est[1]);
    }
    // This credit is set for the company as a whole, so it is read even when the product has no
    // stock row.
    c.PisCofins = texto(RetornaValorSQL(
        QStringLiteral("select empaprovcredpiscofins from emp where empparcod=:0"), empresa));
    return c;
}

} // namespace importacao
