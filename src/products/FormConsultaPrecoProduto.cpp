/*
 * Looks up a product's unit price from a single search text that may be a barcode, a product code,
 * a reference or part of a description. A search first runs the exact statement and falls back to
 * the partial one when nothing is found. Both statements share one select list, so the same query
 * object, fields and bound edits serve either. The search edit is emptied after each attempt while
 * the result stays on screen, ready for the next product.
 */
#include "products/FormConsultaPrecoProduto.h"

#include "core/data/Conexao.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormMens.h"
#include "core/forms/RotinasCadastro.h"
#include "core/text/Texto.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Variant.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Label.h"
#include "platform/ui/Panel.h"
#include "products/CamposCadastroProduto.h"

#include <QGridLayout>
#include <QStringList>
#include <QVBoxLayout>

QPointer<TFormConsultaPrecoProduto> FormConsultaPrecoProduto;

namespace {

// The columns, the base prices of the company's default book and the product and packaging of
// each; the caller adds its matching and ordering.
QStringList SelecaoPrecoBase()
{
    // The joins are inner ones, so a product without a base price in the company's default book,
    // or a company without a conf row, yields nothing. vlunit divides the package price by its
    // multiple: 24.00 for a package of 12 gives 2.00. Both callers need :empresa set.
    return {QStringLiteral("select "),
            QStringLiteral("procod, "),
            QStringLiteral("proref, "),
            QStringLiteral("prodes, "),
            QStringLiteral("prodesreduzida, "),
            QStringLiteral("uvecodbar, "),
            QStringLiteral("uvedes, "),
            QStringLiteral("uveun, "),
            QStringLiteral("uvemult, "),
            QStringLiteral("uvedispven, "),
            QStringLiteral("fprbasevl1 as vlbase, "),
            QStringLiteral("fprbasevl1/uvemult as vlunit "),
            QStringLiteral("from f_preco_base() "),
            QStringLiteral("join conf on confempparcod=:empresa and fprbaselpcod=conflpcod "),
            QStringLiteral("join pro on procod = fprbaseprocod "),
            QStringLiteral("join uve on fprbaseprocod = uveprocod and fprbaseembcod = uvecod ")};
}

// The text as a product code when it is one (digits only, within the integer range).
Variant CodigoDigitado(const QString &texto)
{
    // toInt fails for empty text and for values beyond the int range, so a 13-digit barcode such
    // as 7891234567890 gives null. "+5" and "-5" do convert, and the digits comparison turns them
    // away. A null code equals nothing in SQL, so the code branch then finds no row.
    bool ok = false;
    const int codigo = texto.toInt(&ok);
    if (!ok || texto.isEmpty() || ExtraiDigitos(texto) != texto)
        return Variant::Null();
    return Variant(codigo);
}

} // namespace

TFormConsultaPrecoProduto::TFormConsultaPrecoProduto(QWidget *parent) : TFormBase(parent)
{
    setObjectName(QStringLiteral("FormConsultaPrecoProduto"));
    SetCaption(QStringLiteral("Consulta de Preço por Produto [v17.08.28.01]"));
    SetKeyPreview(true);
    resize(800, 420);

    QueryPrecoPro = new TQuery(&dbvux(), this);
    QueryPrecoPro->setObjectName(QStringLiteral("QueryPrecoPro"));
    // Gives the query a statement from the start; Abre replaces it on each search. The fields
    // declared below fit both statements because their columns are the same.
    QueryPrecoPro->SQL().SetText(SQLParcial());
    QueryPrecoPro->AddField(QStringLiteral("procod"), ftInteger).SetVisible(false);
    QueryPrecoPro->AddField(QStringLiteral("proref"), ftString, 60).SetVisible(false);
    QueryPrecoPro->AddField(QStringLiteral("prodes"), ftString, 120).SetVisible(false);
    QueryPrecoPro->AddField(QStringLiteral("prodesreduzida"), ftString, 30)
        .SetDisplayLabel(QStringLiteral("Descrição:"));
    QueryPrecoPro->AddField(QStringLiteral("uvecodbar"), ftString, 30).SetVisible(false);
    QueryPrecoPro->AddField(QStringLiteral("uvedes"), ftString, 60)
        .SetDisplayLabel(QStringLiteral("Embalagem"));
    QueryPrecoPro->AddField(QStringLiteral("uveun"), ftString, 10).SetVisible(false);
    QueryPrecoPro->AddField(QStringLiteral("uvemult"), ftFloat).SetVisible(false);
    QueryPrecoPro->AddField(QStringLiteral("uvedispven"), ftString, 1).SetVisible(false);
    QueryPrecoPro->AddField(QStringLiteral("vlbase"), ftFloat)
        .SetDisplayFormat(QStringLiteral("#,##0.00"))
        .SetVisible(false);
    QueryPrecoPro->AddField(QStringLiteral("vlunit"), ftFloat)
        .SetDisplayLabel(QStringLiteral("Preço Unit.:"))
        .SetDisplayFormat(QStringLiteral("R$ #,##0.00"));
    DsPrecoPro = CriaFonteCadastro(this, QStringLiteral("DsPrecoPro"), QueryPrecoPro);

    PanelTitulo = CriaPainelTitulo(this, QStringLiteral("CONSULTAR PREÇO DE PRODUTO"));
    AdicionaBarraTopo(PanelTitulo);

    auto *layout = new QVBoxLayout(Cliente());
    LabelParametro = new TLabel(
        QStringLiteral("Informe o Cód.Barras ou o Cód.Produto ou a Referência ou a Descrição:"),
        Cliente());
    LabelParametro->SetName(QStringLiteral("LabelParametro"));
    EditParametro = new TEdit(Cliente());
    EditParametro->SetName(QStringLiteral("EditParametro"));
    layout->addWidget(LabelParametro);
    layout->addWidget(EditParametro);

    auto *grade = new QGridLayout;
    DBEditProDes = CriaDBEditCampo(Cliente(), DsPrecoPro, QStringLiteral("DBEditProDes"),
                                   QStringLiteral("prodesreduzida"));
    DBEditUveDes = CriaDBEditCampo(Cliente(), DsPrecoPro, QStringLiteral("DBEditUveDes"),
                                   QStringLiteral("uvedes"));
    DBEditPreco = CriaDBEditCampo(Cliente(), DsPrecoPro, QStringLiteral("DBEditPreco"),
                                  QStringLiteral("vlunit"));
    int linha = 0;
    for (const auto &[edit, nome, texto] :
         {std::tuple{DBEditProDes, "LabelProDes", "Descrição:"},
          std::tuple{DBEditUveDes, "LabelUveDes", "Embalagem"},
          std::tuple{DBEditPreco, "LabelPreco", "Preço Unit.:"}}) {
        // The label texts hold accented letters and need UTF-8 decoding; the object names are
        // plain ASCII.
        auto *rotulo = new TLabel(QString::fromUtf8(texto), Cliente());
        rotulo->SetName(QString::fromLatin1(nome));
        // Read from a distance: the result in a large type.
        QFont fonte = edit->font();
        fonte.setPointSize(20);
        fonte.setBold(true);
        edit->setFont(fonte);
        rotulo->setFont(fonte);
        // The edits are bound to the query, so they only display. Without a tab stop, Tab does not
        // lead away from the search edit to them.
        edit->SetReadOnly(true);
        edit->SetTabStop(false);
        grade->addWidget(rotulo, linha, 0);
        grade->addWidget(edit, linha, 1);
        ++linha;
    }
    grade->setColumnStretch(1, 1);
    layout->addLayout(grade);
    layout->addStretch(1);

    LigaEditPesquisa(EditParametro, this, [this] { Pesquisar(); });
    SetActiveControl(EditParametro);
}

TFormConsultaPrecoProduto::~TFormConsultaPrecoProduto() = default;

QString TFormConsultaPrecoProduto::SQLExato()
{
    // One branch per kind of exact match, each read through its own index; a barcode names its
    // packaging, a code or reference every packaging of the product.
    QStringList l = SelecaoPrecoBase();
    // Each branch marks its kind of match in achordem. Only the barcode branch gives a packaging
    // code; for the others it is null, and the coalesce then compares uvecod with itself, letting
    // every packaging through. If "123" is both the barcode of product 900 and the code of product
    // 123, product 900 comes first, since 1 sorts before 2, and is the one shown.
    l << QStringLiteral("join (select uveprocod as achprocod, uvecod as achuvecod, 1 as achordem "
                        "from uve_base where uvecodbar = :texto ")
      << QStringLiteral("      union all select procod, null, 2 from pro "
                        "where procod = cast(:codigo as integer) ")
      << QStringLiteral("      union all select procod, null, 3 from pro where proref = :texto) "
                        "ach ")
      << QStringLiteral("  on achprocod = procod and coalesce(achuvecod, uvecod) = uvecod ")
      << QStringLiteral("order by achordem, procod, uvemult, uvecod ")
      << QStringLiteral("limit 50");
    return l.join(u'\n');
}

QString TFormConsultaPrecoProduto::SQLParcial()
{
    // The text may stand anywhere in the value: "12" finds codes 12, 112 and 1205. Descriptions
    // are compared in upper case and without accents. Rows come by product code, so the lowest
    // matching code is the one shown.
    QStringList l = SelecaoPrecoBase();
    l << QStringLiteral("where ( ") << QStringLiteral("\tcast(procod as varchar) like :padrao ")
      << QStringLiteral("\tor upper(proref) like :padrao ")
      << QStringLiteral("\tor upper(f_sem_acento(prodes)) like :padrao ") << QStringLiteral(") ")
      << QStringLiteral("order by procod, uvemult, uvecod ") << QStringLiteral("limit 50");
    return l.join(u'\n');
}

// The exact statement has :texto and :codigo, the partial one :padrao, so each is looked up with
// FindParam and set only if present. :empresa is in both. The parameters must be fetched after
// SetText, since they belong to the new statement.
void TFormConsultaPrecoProduto::Abre(const QString &sql, const QString &texto)
{
    QueryPrecoPro->Close();
    QueryPrecoPro->SQL().SetText(sql);
    TParams &params = QueryPrecoPro->Params();
    params.ParamByName(QStringLiteral("empresa")).SetAsInteger(Sessao.CodigoEmpresa);
    if (TParam *p = params.FindParam(QStringLiteral("texto")))
        p->SetAsString(texto);
    if (TParam *p = params.FindParam(QStringLiteral("codigo")))
        p->SetValue(CodigoDigitado(texto));
    if (TParam *p = params.FindParam(QStringLiteral("padrao")))
        p->SetAsString(u'%' + texto + u'%');
    QueryPrecoPro->Open();
}

void TFormConsultaPrecoProduto::Pesquisar()
{
    const QString texto = EditParametro->Text();
    try {
        // Empty text skips the exact search. It goes to the partial one with the pattern "%%",
        // which any product code matches, so the first rows by code are returned.
        if (!texto.isEmpty())
            Abre(SQLExato(), texto);
        // The emptiness of the text is tested first, so that the result of an earlier search is
        // not taken for this one's.
        if (texto.isEmpty() || QueryPrecoPro->IsEmpty())
            Abre(SQLParcial(), texto);
        QueryPrecoPro->First();
    } catch (...) {
        // The edit is emptied on failure too, so the next text typed or scanned does not join the
        // failed one. The exception then goes on to the caller.
        EditParametro->Clear();
        throw;
    }
    if (QueryPrecoPro->IsEmpty())
        MostraMensagem(QStringLiteral("Produto não cadastrado."), MENS_ADVERTENCIA);
    EditParametro->Clear();
}

void TFormConsultaPrecoProduto::FormShow(QObject *sender)
{
    TFormBase::FormShow(sender);
    SetWindowState(wsMaximized);
    // Repeated here because the constructor sets it only once, while the form may be shown again
    // with the focus elsewhere.
    SetActiveControl(EditParametro);
}

void TFormConsultaPrecoProduto::FormKeyPress(QObject *sender, QChar &key)
{
    // The search edit keeps its own keys (Enter searches).
    if (EditParametro->hasFocus())
        return;
    TFormBase::FormKeyPress(sender, key);
}
