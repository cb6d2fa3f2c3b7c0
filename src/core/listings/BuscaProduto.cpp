/*
 * Turns the text typed for a product into its code and, in BuscaProdutoEmbalagem, also into a sale
 * unit and a description. That search reads the mode from the button's caption, runs one statement
 * that returns the product together with a count of sale units, and lets the count decide between
 * filling the edits and opening a listing. ListagemAberta keeps it from starting while a listing
 * is open, and LookupConcluido is set when an empty product ends the lookup. Both
 * ResolveReferenciaProduto overloads rely on CodigoPorReferencia; one writes its result to an
 * edit, the other to a field.
 */
#include "core/listings/BuscaProduto.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "core/listings/EstadoLookup.h"
#include "core/listings/Listagens.h"
#include "core/text/ValoresSQL.h"
#include "platform/db/TField.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Button.h"
#include "platform/ui/Control.h"
#include "platform/ui/Form.h"
#include "platform/ui/SpeedButton.h"

namespace {

// A null button, or one of another class, gives an empty caption, which the product search then
// treats as barcode mode.
QString LegendaBotao(QObject *botao)
{
    if (auto *button = qobject_cast<TButton *>(botao))
        return button->Caption();
    if (auto *speed = qobject_cast<TSpeedButton *>(botao))
        return speed->Caption();
    return QString();
}

// Whether the form that owns the control has the mode button as its active control.
bool BotaoAtivo(QWidget *controle, QObject *botao)
{
    TForm *form = controle ? GetParentForm(controle) : nullptr;
    return form && botao && form->ActiveControl() == botao;
}

// Expects pro to be in the statement already. The company goes in as a number through %1, not as a
// parameter, so :0 stays free for the typed text. The trailing space matters because the callers
// append the where clause directly.
QString Juncoes(int empresa)
{
    return QStringLiteral("join marcas on marcascod=promarcascod "
                          "join uve on procod=uveestprocod and uveestempparcod=%1 "
                          "and uvecom='S' "
                          "join est on estprocod=uveestprocod and estempparcod=uveestempparcod "
                          "and estdispven='S' "
                          "join sseg on ssegcod=uvessegcod ")
        .arg(empresa);
}

} // namespace

bool BuscaProdutoEmbalagem(const QString &, bool, int, int, const QList<QWidget *> &edits,
                           QObject *botaoModo, const QString &sqlLista,
                           const QList<QWidget *> &descricoes)
{
    // Both edits are indexed right below, so a shorter list is refused here.
    if (ListagemAberta || edits.size() < 2)
        return false;
    QWidget *editProduto = edits[0];
    QWidget *editEmbalagem = edits[1];
    const QString produto = TextoControle(editProduto);

    // An empty product empties the sale unit and the descriptions too, so nothing of the previous
    // product stays on the line.
    if (produto.isEmpty()) {
        DefineTextoControle(editEmbalagem, QString());
        for (QWidget *descricao : descricoes)
            DefineTextoControle(descricao, QString());
        LookupConcluido = true;
        return false;
    }

    const QString embalagem = TextoControle(editEmbalagem);
    // With a sale unit already filled in, only the description is read. The mode button is not
    // consulted here: the product text must be a code, and both texts go through StrToInt before
    // the statement runs. Parameter :0 is the sale unit and :1 the product, in the order of the
    // array.
    if (!embalagem.isEmpty()) {
        const Variant descricao = RetornaValorSQL(
            QStringLiteral("select cast(segdes||' '||marcasdes||' '||ssegdes as varchar(254)) "
                           "from pro join seg on segcod=prosegcod "
                           "join marcas on marcascod=promarcascod "
                           "join sseg on ssegcod=:0 where procod=:1"),
            VarArrayOf({StrToInt(embalagem), StrToInt(produto)}));
        if (!descricoes.isEmpty())
            DefineTextoControle(descricoes[0], VariantParaTexto(descricao));
        return true;
    }

    // The typed text is always the statement's parameter :0 (the barcode's count of sale
    // units uses the same parameter).
    const QString modo = LegendaBotao(botaoModo);
    // Any other caption, an empty one included, means barcode. The flag also narrows the count in
    // the statement to sale units with that barcode: if a product is sold in units 1 and 6 and
    // only 6 carries the barcode, the count is 1 and unit 6 is filled in without a listing.
    const bool codigoBarras = modo != QStringLiteral("Pro.") && modo != QStringLiteral("Ref.");
    QString criterio;
    if (modo == QStringLiteral("Pro."))
        criterio = QStringLiteral("procod=:0");
    else if (modo == QStringLiteral("Ref."))
        criterio = QStringLiteral("proref = Cast(:0 as VarChar(254)) ");
    else
        criterio = QStringLiteral("uve_cod_barras= Cast(:0 as VarChar(254)) ");

    const int empresa = Sessao.CodigoEmpresa;
    // The columns are read by position below: 0 section and brand, 1 sale unit code, 2 sale unit
    // description, 3 count of sale units, 4 product code. Because of limit 1 a single row comes
    // back, so the count is what reveals that there are others to choose from.
    const QString sql =
        QStringLiteral("select cast(segdes||' '||marcasdes as varchar(254)),ssegcod,ssegdes,"
                       "(select cast(count(u.uvessegcod) as integer) from uve as u "
                       "where u.uveestprocod=procod and ") +
        (codigoBarras ? QStringLiteral("u.uve_cod_barras= Cast(:0 as VarChar(254)) and ")
                      : QString()) +
        QStringLiteral("u.uveestempparcod=uveestempparcod and u.uvecom='S') as qtde,"
                       "procod from pro join seg on segcod=prosegcod ") +
        Juncoes(empresa) + QStringLiteral("where ") + criterio + QStringLiteral(" limit 1;");
    const Variant linha = RetornaValorSQL(sql, produto);
    const bool focarProximo = BotaoAtivo(editProduto, botaoModo);

    // A result that is not an array carries no row, so it becomes code 0 and leads to the product
    // listing.
    const int codigo = linha.IsArray() ? linha[4].AsInteger() : 0;
    if (codigo == 0)
        return MostraListagem(nullptr, {editProduto, editEmbalagem}, true, true, focarProximo,
                              sqlLista, descricoes);

    DefineTextoControle(editProduto, QString::number(codigo));
    if (!descricoes.isEmpty())
        DefineTextoControle(descricoes[0], VariantParaTexto(linha[0]));
    // With a count of 1 the row's own sale unit is the only candidate. Its description is appended
    // to the section and brand written just above, so that assignment has to come first.
    if (linha[3].AsInteger() == 1) {
        DefineTextoControle(editEmbalagem, VariantParaTexto(linha[1]));
        if (!descricoes.isEmpty())
            DefineTextoControle(descricoes[0], TextoControle(descricoes[0]) + QStringLiteral(" ") +
                                                   VariantParaTexto(linha[2]));
        return true;
    }

    // The product is fixed by its code, so the listing offers only its sale units. The first three
    // columns follow the order of the two edits and the description.
    const QString sqlEmbalagens =
        QStringLiteral("select procod as Código,uvessegcod as Embalagem,"
                       "cast(segdes||' '||marcasdes||' '||ssegdes as varchar(254)) as Descrição,"
                       "proref as Referência,uve_cod_barras as Código_Barras,"
                       "f_qtdedisp(procod,uvessegcod,uveestempparcod,'GC','VE') as Estoque "
                       "from pro join seg on procod = %1 and segcod=prosegcod ")
            .arg(codigo) +
        Juncoes(empresa) +
        QStringLiteral("where Cast((segdes||' '||marcasdes||' '||ssegdes) as VarChar(254)) "
                       "like :0 order by Descrição ");
    return MostraListagem(nullptr, {editProduto, editEmbalagem}, true, true, focarProximo,
                          sqlEmbalagens, descricoes);
}

namespace {

// The product code of a reference: among the supplier's products in the company when
// parceiro > 0; 0 when none.
int CodigoPorReferencia(const QString &referencia, int parceiro, int empresa)
{
    // The union takes its column name from its first select, hence produto.fpeprocod also for rows
    // that come from fae. It also drops duplicates, so a product present in both tables appears
    // once.
    if (parceiro > 0)
        return RetornaValorSQL(
                   QStringLiteral("Select procod from pro join (select fpeprocod from fpe "
                                  "where fpeforparcod=:0 and fpeempparcod=:1 union "
                                  "select faeprocod from fae where faeforparcod=:0 and "
                                  "faeempparcod=:1) as produto "
                                  "on proref = :2 and produto.fpeprocod=procod"),
                   VarArrayOf({parceiro, empresa, referencia}))
            .AsInteger();
    return RetornaValorSQL(QStringLiteral("Select procod from pro where proref = :0"), referencia)
        .AsInteger();
}

bool NumeroInteiro(const QString &texto)
{
    int valor = 0;
    return TryStrToInt(texto, valor);
}

} // namespace

// The reference is tried before the text is considered as a code: if 123 is the reference of
// product 45, the edit ends up with 45 even when a product 123 exists.
void ResolveReferenciaProduto(QWidget *edit, int parceiro, int empresa)
{
    const QString texto = TextoControle(edit);
    if (texto.isEmpty())
        return;
    const int codigo = CodigoPorReferencia(texto, parceiro, empresa);
    if (codigo > 0) {
        DefineTextoControle(edit, QString::number(codigo));
        return;
    }
    if (!NumeroInteiro(texto)) {
        MostraMensagem(QStringLiteral("Refência não cadastrada."), MENS_ADVERTENCIA);
        DefineTextoControle(edit, QString());
    }
}

// Follows the same steps as the edit version, but accepts a null field and empties it with Clear
// instead of storing an empty text. It does not call Edit, so the dataset's state is the caller's
// concern.
void ResolveReferenciaProduto(TField *campo, int parceiro, int empresa)
{
    if (!campo)
        return;
    const QString texto = campo->AsString();
    if (texto.isEmpty())
        return;
    const int codigo = CodigoPorReferencia(texto, parceiro, empresa);
    if (codigo > 0) {
        campo->SetAsInteger(codigo);
        return;
    }
    if (!NumeroInteiro(texto)) {
        MostraMensagem(QStringLiteral("Refência não cadastrada."), MENS_ADVERTENCIA);
        campo->Clear();
    }
}
