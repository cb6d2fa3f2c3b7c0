#include "sales/EntradaItemPV.h"

#include "core/forms/FormMens.h"
#include "core/listings/EstadoLookup.h"
#include "core/listings/Listagens.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Edit.h"
#include "sales/FormPVLinhas.h"
#include "sales/FormPedidoVenda.h"

using LinhasPV::Inteiro;

bool BuscaProdutoItemPV(const TEditsItemVarejo &e, const QString &modo,
                        const TContextoVarejo &contexto, const QString &sqlProdutos,
                        bool listagemResolve)
{
    if (ListagemAberta)
        return false;
    QString texto = e.Codigo->Text().trimmed();
    if (modo == QLatin1String("Pro.") && !texto.isEmpty()) {
        // A pasted code with letters: refused as typed ones are.
        QString digitos;
        for (const QChar c : texto)
            if (c.isDigit())
                digitos += c;
        if (digitos != texto) {
            texto = digitos;
            e.Codigo->SetText(texto);
        }
    }
    if (texto.isEmpty()) {
        e.Embalagem->Clear();
        e.Descricao->Clear();
        LookupConcluido = true;
        return false;
    }
    if (!e.Embalagem->Text().trimmed().isEmpty()) {
        e.Descricao->SetText(DescricaoProdutoEmbalagem(Inteiro(e.Codigo), Inteiro(e.Embalagem)));
        return true;
    }
    const TProdutoBuscadoPV p = BuscaProdutoPV(modo, texto, contexto);
    bool resolve = true;
    if (p.Encontrado) {
        e.Codigo->SetText(QString::number(p.Produto));
        e.Descricao->SetText(p.Descricao);
        if (p.QtdeEmbalagens == 1) {
            e.Embalagem->SetText(QString::number(p.Embalagem));
            e.Descricao->SetText(p.Descricao + QLatin1Char(' ') + p.DescricaoEmbalagem);
            return true;
        }
        TContextoVarejo c = contexto;
        c.Produto = p.Produto;
        MostraListagem(nullptr, {e.Codigo, e.Embalagem}, true, true, false,
                       SQLBuscaVarejo(TLookupVarejo::Embalagens, 2, c), {e.Descricao});
    } else {
        MostraListagem(nullptr, {e.Codigo, e.Embalagem}, true, true, false, sqlProdutos,
                       {e.Descricao});
        resolve = listagemResolve;
    }
    if (Inteiro(e.Codigo) > 0 && Inteiro(e.Embalagem) > 0)
        return resolve;
    // Nothing settled: no text that is not a product stays in the line.
    e.Codigo->Clear();
    return false;
}

bool MostraEstoqueItemPV(const TEditsItemVarejo &e, double disponivel,
                         const QString &statusOperacao, bool aprovado, bool fracionada,
                         bool travaSemEstoque)
{
    e.Estoque->SetText(FormatFloat(fracionada ? QStringLiteral("#,##0.00") : QStringLiteral("#0"),
                                   disponivel < 0 ? 0 : disponivel));
    const TAvisoEstoquePV aviso = AvisoEstoqueItemPV(
        statusOperacao, aprovado, LinhasPV::Valor(e.Estoque), disponivel, travaSemEstoque);
    if (aviso.Texto.isEmpty())
        return true;
    MostraMensagem(aviso.Texto, aviso.Informacao ? MENS_INFORMACAO : MENS_ADVERTENCIA);
    if (!aviso.Recusa)
        return true;
    LimpaItemPV(e);
    TFormPedidoVenda::FocaControle(e.Codigo);
    return false;
}

bool ConfereItemPV(const TEditsItemVarejo &e, const TRegrasItemPV &regras)
{
    const QString faixa = TFormPedidoVenda::RecusaPercentualLinha(
        e.Desconto->Text(), QStringLiteral("Desconto (%)"), true);
    if (!faixa.isEmpty()) {
        TFormPedidoVenda::MostraRecusaLinha(faixa, false, e.Desconto);
        return false;
    }
    TItemDigitadoPV item{e.Codigo->Text(),  e.Embalagem->Text(), e.Valor->Text(),
                         e.Venda->Text(),   e.Desconto->Text(),  e.Qtde->Text(),
                         e.Estoque->Text(), e.Cesta->Text()};
    // An empty discount is 0; an empty quantity 0 too (refused below).
    if (!(item.Venda.trimmed().isEmpty() && item.Desconto.trimmed().isEmpty()) &&
        item.Desconto.trimmed().isEmpty()) {
        e.Desconto->SetText(QStringLiteral("0"));
        item.Desconto = QStringLiteral("0");
    }
    if (item.Qtde.trimmed().isEmpty() && !item.Produto.trimmed().isEmpty()) {
        e.Qtde->SetText(QStringLiteral("0"));
        e.Qtde->SelectAll();
        item.Qtde = QStringLiteral("0");
    }
    const TRecusaItemPV recusa = ValidaItemPV(item, regras);
    if (!recusa)
        return true;
    // The edit of each TFocoItemPV.
    QWidget *const focos[] = {nullptr, e.Codigo, e.Venda, e.Desconto, e.Qtde, e.Cesta};
    TFormPedidoVenda::MostraRecusaLinha(recusa.Texto, recusa.Informacao, focos[int(recusa.Foco)]);
    return false;
}

void LimpaItemPV(const TEditsItemVarejo &e)
{
    for (TEdit *x : {e.Codigo, e.Descricao, e.Embalagem, e.Estoque, e.ValorUnidade, e.Promocao,
                     e.Valor, e.Desc, e.Aum, e.Venda, e.Desconto, e.Qtde, e.Cesta})
        x->Clear();
    for (TEdit *x : e.Extras)
        x->Clear();
}

void PreencheLinhaItemPV(TDataSet &itens, const TEditsItemVarejo &e, const TDadosProdutoPV &d,
                         double qtde)
{
    auto campo = [&itens](const char *nome) -> TField & {
        return itens.FieldByName(QString::fromLatin1(nome));
    };
    campo("pviprocod").SetAsInteger(Inteiro(e.Codigo));
    campo("pviuvessegcod").SetAsInteger(Inteiro(e.Embalagem));
    LinhasPV::DefinePreco(campo("pvivv"), LinhasPV::Valor(e.Valor));
    LinhasPV::DefinePreco(campo("pvivvate"), LinhasPV::Valor(e.Venda));
    LinhasPV::DefinePreco(campo("pvi_val_vendido"), campo("pvivvate").AsFloat());
    campo("pviuveun").SetAsString(d.Unidade);
    campo("pviuvemult").SetAsFloat(d.Multiplicador);
    campo("pviqtde").SetAsFloat(qtde);
    campo("pviqtdeate").SetAsFloat(qtde);
    if (const int cesta = Inteiro(e.Cesta); cesta > 0)
        campo("pvi_cesta_id").SetAsInteger(cesta);
    else
        campo("pvi_cesta_id").Clear();
    campo("pvipopcod").SetAsInteger(Inteiro(e.Promocao));
    // Read with the product's data, rounded to two decimals there.
    const char *custos[] = {"pvivcre", "pvivcfi", "pvivcme", "pvivcmf", "pvivccb"};
    for (int i = 0; i < 5; ++i)
        campo(custos[i]).SetAsFloat(d.Custos[i]);
}
