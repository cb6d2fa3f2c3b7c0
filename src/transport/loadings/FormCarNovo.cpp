/*
 * Builds a small dialog with four code filters and turns what was typed or picked into a
 * TFiltroMontagem. The constructor creates one row per filter and attaches a multiple-selection
 * lookup to it, fed by a pair of SQL statements. The select button only ends the dialog with mrOk;
 * the caller then calls Filtro(), which parses the edits into lists of numbers at that moment. The
 * edits are the only place the selection is held, so the form has to outlive that call.
 */
#include "transport/loadings/FormCarNovo.h"

#include "core/controls/CompCtrl.h"
#include "core/controls/FiltrosTecla.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/RotinasCadastro.h"
#include "core/listings/CriadorLookup.h"
#include "core/listings/Listagens.h"
#include "platform/ui/Button.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Label.h"
#include "platform/ui/SpeedButton.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

// The kind-1 (description by code) and kind-2 (listing) statements of one filter lookup.
TSQLLookupEvent SQLFiltro(QString porCodigo, QString listagem)
{
    // Both statements are captured by value because the lookup runs this handler long after
    // SQLFiltro has returned. Any kind other than 1 gets the listing.
    return [porCodigo, listagem](QObject *, int tipo, QString &sql) {
        sql = tipo == 1 ? porCodigo : listagem;
    };
}

// A code list as the lookups keep it ("1,5"; one code; empty) as numbers.
QList<int> CodigosFiltro(TEdit *codigo, TEdit *descricao)
{
    // An empty list means no code was given for that filter. "1,5" becomes {1, 5}, in the order
    // typed and with duplicates kept.
    QList<int> codigos;
    const QString lista = RetornaCodigosFiltro(codigo, descricao, false);
    for (const QString &parte : lista.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int c = parte.trimmed().toInt(&ok);
        // A part that is not a whole number is dropped silently, so "1,x,5" still gives {1, 5};
        // without the test it would enter the list as 0.
        if (ok)
            codigos << c;
    }
    return codigos;
}

} // namespace

// The rows come first and the lookups last, since each lookup is handed the edits and button that
// its row created.
TFormCarNovo::TFormCarNovo(QWidget *parent) : TFormBase(parent)
{
    setObjectName(QStringLiteral("FormCarNovo"));
    SetCaption(QStringLiteral("Filtro [v16.10.06.01]"));
    SetKeyPreview(true);
    setWindowFlag(Qt::Tool);
    resize(560, 200);

    QWidget *c = Cliente();
    auto *v = new QVBoxLayout(c);
    auto *g = new QGridLayout;
    v->addLayout(g);
    int linha = 0;
    // The last three parameters are references to the member pointers, so each call fills in the
    // form's own fields. The row number is captured by reference too and advances by one per call,
    // making the call order the screen order.
    auto filtro = [&](const QString &rotulo, const QString &sufixo, TEdit *&codigo,
                      TSpeedButton *&botao, TEdit *&descricao) {
        auto *label = new TLabel(rotulo, c);
        label->SetName(QStringLiteral("Label") + sufixo);
        g->addWidget(label, linha, 0);
        codigo = new TEdit(c);
        codigo->SetName(QStringLiteral("Edit") + sufixo + QStringLiteral("Cod"));
        codigo->setMaximumWidth(90);
        g->addWidget(codigo, linha, 1);
        botao = new TSpeedButton(c);
        botao->SetName(QStringLiteral("bb") + sufixo);
        botao->SetCaption(QStringLiteral("..."));
        botao->SetHint(QStringLiteral("Listagem"));
        g->addWidget(botao, linha, 2);
        descricao = CriaEditDescricao(c, QStringLiteral("Edit") + sufixo + QStringLiteral("Des"));
        g->addWidget(descricao, linha, 3);
        ++linha;
    };
    filtro(QStringLiteral("Empresa"), QStringLiteral("Emp"), EditEmpCod, bbEmp, EditEmpDes);
    filtro(QStringLiteral("Vendedor"), QStringLiteral("Ven"), EditVenCod, bbVen, EditVenDes);
    filtro(QStringLiteral("Grupo Cliente"), QStringLiteral("Cg"), EditCgCod, bbCg, EditCgDes);
    filtro(QStringLiteral("OPNF"), QStringLiteral("Opnf"), EditOpnfCod, bbOpnf, EditOpnfDes);
    g->setColumnStretch(3, 1);
    auto *botoes = new QHBoxLayout;
    bbSelecionar = new TBitBtn(c);
    bbSelecionar->SetName(QStringLiteral("bbSelecionar"));
    bbSelecionar->SetCaption(QStringLiteral("&Selecionar"));
    botoes->addStretch();
    botoes->addWidget(bbSelecionar);
    v->addLayout(botoes);
    bbSelecionar->OnClick = {this, &TFormCarNovo::bbSelecionarClick};

    // Joins par to a role table so that only partners with that role are found: "rca" with
    // "rcaparcod" gives "par join rca on parcod = rcaparcod". The active-only condition goes into
    // the listing alone, so an inactive partner is not offered there but its code, when typed,
    // still resolves to a description.
    const auto parceiros = [](const char *tabela, const char *chave, bool ativos) {
        const QString t = QString::fromLatin1(tabela);
        const QString k = QString::fromLatin1(chave);
        const QString sit = ativos ? QStringLiteral(" and parsit = 'A'") : QString();
        return SQLFiltro(
            QStringLiteral("select pardes from par join ") + t + QStringLiteral(" on parcod = ") +
                k + QStringLiteral(" where parcod = :0"),
            QStringLiteral("select parcod, pardes as \"Descrição\", parfan as "
                           "Fantasia, parcnpjcpf as CNPJ from par join ") +
                t + QStringLiteral(" on parcod = ") + k + QStringLiteral(" where pardes like :0") +
                sit + QStringLiteral(" order by pardes"));
    };
    TCriadorLookup::Create(EditEmpCod, {EditEmpDes}, bbEmp, parceiros("emp", "empparcod", false))
        ->SetSelecaoMultipla(true);
    TCriadorLookup::Create(EditVenCod, {EditVenDes}, bbVen, parceiros("rca", "rcaparcod", true))
        ->SetSelecaoMultipla(true);
    TCriadorLookup::Create(
        EditCgCod, {EditCgDes}, bbCg,
        SQLFiltro(QStringLiteral("select cg_descricao from cliente_grupo where cg_codigo = :0"),
                  QStringLiteral("select cg_codigo as Codigo, cg_descricao as \"Descrição\" from "
                                 "cliente_grupo where cg_descricao like :0 order by "
                                 "cg_descricao")))
        ->SetSelecaoMultipla(true);
    // The description shown is two columns joined by " - ", and the search matches that joined
    // text, so a term may come from either column. The "order by 2" sorts by this second result
    // column without repeating the expression.
    TCriadorLookup::Create(
        EditOpnfCod, {EditOpnfDes}, bbOpnf,
        SQLFiltro(QStringLiteral("select opnfdes || ' - ' || opnfsta from opnf where opnfcod = :0"),
                  QStringLiteral("select opnfcod, opnfdes || ' - ' || opnfsta as \"Descrição\" "
                                 "from opnf where opnfdes || ' - ' || opnfsta like :0 order by "
                                 "2")))
        ->SetSelecaoMultipla(true);
}

TFormCarNovo::~TFormCarNovo() = default;

// Reads the edits afresh on each call and keeps no copy, so later typing changes the next result.
TFiltroMontagem TFormCarNovo::Filtro() const
{
    TFiltroMontagem f;
    f.Empresas = CodigosFiltro(EditEmpCod, EditEmpDes);
    f.Vendedores = CodigosFiltro(EditVenCod, EditVenDes);
    f.GruposCliente = CodigosFiltro(EditCgCod, EditCgDes);
    f.Operacoes = CodigosFiltro(EditOpnfCod, EditOpnfDes);
    return f;
}

void TFormCarNovo::bbSelecionarClick(QObject *)
{
    // Nothing is validated here: with all edits empty the dialog still returns mrOk, and the
    // caller receives four empty lists.
    SetModalResult(mrOk);
}

void TFormCarNovo::FormShow(QObject *sender)
{
    TFormBase::FormShow(sender);
    // Asks the system to draw attention to the window when it is not the active one; it has no
    // effect if it already is.
    QApplication::alert(this);
}

void TFormCarNovo::FormKeyPress(QObject *sender, QChar &key)
{
    TFormBase::FormKeyPress(sender, key);
    // Runs after the base handler, which therefore sees the key before Enter is treated as a move
    // to the next field.
    EnterComoTab(this, key);
}

void TFormCarNovo::FormKeyDown(QObject *, int &key, TShiftState)
{
    TrataTeclasFormulario(nullptr, key, 92, nullptr, this);
}

void TFormCarNovo::FormClose(QObject *sender, TCloseAction &action)
{
    // The base handler goes first so that the action set below is the one that stands.
    TFormBase::FormClose(sender, action);
    // Freed by its caller, which reads the filter afterwards.
    action = caHide;
}
