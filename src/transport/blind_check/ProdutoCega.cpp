/*
 * Turns a typed or scanned code into a product with one packaging, and provides the edits and the
 * save wrapper that go with it. LocalizaProdutoCega works directly on the caller's edits: the
 * hidden packaging edit and UltimoLido carry the result from one call to the next, which is how a
 * second exit from the field avoids a new search. Both must therefore outlive the call and stay in
 * step with the code edit.
 */
#include "transport/blind_check/ProdutoCega.h"

#include "core/data/ConsultaSQL.h"
#include "core/forms/FormMens.h"
#include "core/listings/Listagens.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Application.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Label.h"
#include "platform/ui/Panel.h"

TPanel *CriaPainelProdutoCega(QWidget *pai, TLabel *&rotulo, TEdit *&codigo)
{
    // The label and the edit are created with the panel as parent and handed back through the
    // reference parameters.
    auto *painel = new TPanel(pai);
    painel->SetName(QStringLiteral("Panel1"));
    rotulo = new TLabel(QStringLiteral("Produto"), painel);
    codigo = new TEdit(painel);
    codigo->SetName(QStringLiteral("Editcodpro"));
    codigo->setFixedWidth(130);
    return painel;
}

TEdit *EditOcultoCega(QWidget *pai, const char *nome)
{
    auto *e = new TEdit(pai);
    e->SetName(QLatin1String(nome));
    e->SetVisible(false);
    return e;
}

bool GravaConferenciaCega(const std::function<void()> &grava)
{
    // EAbort is caught ahead of Exception, its base class; in the other order a silent abort would
    // show a message.
    try {
        grava();
    } catch (const EAbort &) {
        return false;
    } catch (const Exception &e) {
        MostraMensagem(TextoExcecao(e), MENS_ADVERTENCIA);
        return false;
    }
    return true;
}

namespace {

// The values of a statement: `primeiros`, then those of `resto` (one value or an array).
Variant Valores(std::initializer_list<Variant> primeiros, const Variant &resto)
{
    // The order matches the statement's placeholders: {12, 3} followed by an array (1, 40) gives
    // 12, 3, 1, 40, and an empty resto adds nothing.
    QList<Variant> v(primeiros);
    if (resto.IsArray())
        for (int i = 0; i < resto.ArrayLength(); ++i)
            v.append(resto[i]);
    else if (!resto.IsEmpty())
        v.append(resto);
    return VarArrayOf(v);
}

} // namespace

bool LocalizaProdutoCega(const TProdutoCega &l, const TDocumentoCega &d)
{
    const QString texto = l.Codigo->Text().trimmed();
    if (texto.isEmpty()) {
        l.Embalagem->Clear();
        l.Descricao->Clear();
        l.EmbalagemDes->Clear();
        return false;
    }
    // UltimoLido holds the product number, not the bar code read, since a successful search
    // rewrites the edit. If a bar code led to product 12, both texts are "12" on the next exit and
    // the packaging already found is kept; any other text is searched again.
    if (!l.Embalagem->Text().isEmpty() && texto == *l.UltimoLido) {
        // Left again after a reading: the descriptions of that product and packaging.
        const Variant v = RetornaValorSQL(
            d.SqlDescricao, Valores({Variant(texto.toInt()), Variant(l.Embalagem->Text().toInt())},
                                    d.ValoresDescricao));
        l.Descricao->SetText(v[0].AsString());
        l.EmbalagemDes->SetText(v[1].AsString());
        l.CodigoBarras->SetText(v[2].AsString());
        return true;
    }
    auto q = AbreConsultaSQL(d.SqlLocalizar, Valores({Variant(texto)}, d.ValoresLocalizar));
    if (q->Eof()) {
        // The code is emptied and focused so the next reading starts afresh instead of being added
        // to the rejected text.
        l.Codigo->Clear();
        l.EmbalagemDes->Clear();
        l.Descricao->SetText(d.Ausente);
        l.Codigo->SetFocus();
        Beep();
        return false;
    }
    const int produto = q->FieldByName(QStringLiteral("procod")).AsInteger();
    l.Codigo->SetText(QString::number(produto));
    // With a qtde of 1 the row's packaging is unambiguous and is taken without asking; otherwise
    // the row serves just for its product number.
    if (q->FieldByName(QStringLiteral("qtde")).AsInteger() == 1) {
        l.Descricao->SetText(q->FieldByName(QStringLiteral("prodes")).AsString());
        l.Embalagem->SetText(q->FieldByName(QStringLiteral("uvecod")).AsString());
        l.EmbalagemDes->SetText(q->FieldByName(QStringLiteral("uvedes")).AsString());
        l.CodigoBarras->SetText(q->FieldByName(QStringLiteral("uvecodbar")).AsString());
        *l.UltimoLido = l.Codigo->Text();
        return true;
    }
    // Several packagings of the product share the code: the list of those the document holds.
    // The statement carries the product, company and document as numbers; only the search
    // text is bound.
    QString sql = d.SqlEmbalagens;
    sql.replace(QStringLiteral(":0"), QString::number(produto))
        .replace(QStringLiteral(":1"), QString::number(d.Empresa))
        .replace(QStringLiteral(":2"), QString::number(d.Documento));
    // This has to follow the replacements above: the new :0 is the search text's placeholder, and
    // replacing afterwards would overwrite it with the product number. The filter goes in where "
    // order by " stands, so SqlEmbalagens needs that clause in exactly this lower-case form.
    sql.replace(QStringLiteral(" order by "), QStringLiteral(" and prodes like :0 order by "));
    // A temporary edit takes the first target's place, so the visible code edit is not handed to
    // the list; it is destroyed on return.
    TEdit produtoLista(l.Codigo->parentWidget());
    produtoLista.SetVisible(false);
    if (!MostraListagem(nullptr, {&produtoLista, l.Embalagem}, true, true, false, sql,
                        {l.Descricao, l.EmbalagemDes, l.CodigoBarras}))
        return false;
    *l.UltimoLido = l.Codigo->Text();
    // A list closed with success still counts as a failure if it left the packaging empty.
    return !l.Embalagem->Text().isEmpty();
}
