/*
 * Builds the input screens of the text listings and turns what the user chose into a listing
 * object that does the work. The base constructor lays out the toolbar, the banner and the common
 * inputs, and the derived constructors then place their own controls in the free rows of the same
 * grid. A click on the run button goes through Valida, CriaListagem and Executa in that order, so
 * a screen differs from another only in its inputs, its check and the object it fills. The
 * controls are the only state: they are read at the click, and nothing is kept between runs.
 */
#include "fiscal/listings/FormListagemFiscal.h"

#include "core/controls/FiltrosTecla.h"
#include "core/data/ConsultaSQL.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormMens.h"
#include "core/forms/RotinasCadastro.h"
#include "fiscal/ControlesTelaFiscal.h"
#include "fiscal/listings/ListagemCFOP.h"
#include "fiscal/listings/ListagemInventarioCredito.h"
#include "fiscal/listings/ListagemItemCFOP.h"
#include "platform/ui/Application.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Panel.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/ToolBar.h"

#include <QGridLayout>
#include <QVBoxLayout>

QPointer<TFormLFListaCFOP> FormLFListaCFOP;
QPointer<TFormLFRegItem> FormLFRegItem;
QPointer<TFormLFRegInvCredito> FormLFRegInvCredito;

namespace {

// The number of columns equals the number of items, so the options stand side by side in one row.
// The items must be added before index 0 is selected, which leaves the group with a choice from
// the start.
TRadioGroup *CriaRadioListagem(QWidget *pai, const char *nome, const QString &caption,
                               const QStringList &itens)
{
    auto *r = new TRadioGroup(pai);
    r->SetName(QLatin1String(nome));
    r->SetCaption(caption);
    r->SetColumns(int(itens.size()));
    for (const QString &item : itens)
        r->Items().Add(item);
    r->SetItemIndex(0);
    return r;
}

} // namespace

// ---- TFormListagemFiscal

TFormListagemFiscal::TFormListagemFiscal(const QString &nome, const QString &caption,
                                         const QString &banner, const QString &botao,
                                         QWidget *parent)
    : TForm(parent)
{
    setObjectName(nome);
    SetCaption(caption);
    resize(520, 330);
    SetKeyPreview(true);
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    ToolBar1 = CriaBarraBotoes(this);
    // The caption without its accelerator mark gives the button's name: "&Gerar" becomes "Gerar"
    // and then "tbGerar". The copy is needed because remove changes the string in place and botao
    // is const.
    const QString semE = QString(botao).remove(QLatin1Char('&'));
    tbGerar = AdicionaBotao(ToolBar1, QStringLiteral("tb") + semE, botao, semE,
                            semE == QLatin1String("Imprimir") ? 8 : 7);
    tbSair = AdicionaBotoesSaida(ToolBar1).Sair;
    v->addWidget(ToolBar1);
    PanelTitulo = CriaPainelTitulo(this, banner);
    v->addWidget(PanelTitulo);
    tbGerar->OnClick = {this, &TFormListagemFiscal::tbGerarClick};
    tbSair->OnClick = {this, [this](QObject *) { Close(); }};

    auto *corpo = new QWidget(this);
    GradeOpcoes = new QGridLayout(corpo);
    v->addWidget(corpo);
    v->addStretch(1);
    // Rows 10 and 11 are fixed for the common inputs, which leaves rows 0 to 9 above them for the
    // controls that derived screens add later.
    EditPaginaInicial =
        ControleRotulado<TEdit>(corpo, GradeOpcoes, 10, "EditPaginaInicial", "Página Inicial");
    EditPaginaInicial->SetMaxLength(6);
    EditPaginaInicial->OnKeyPress = {this, [](QObject *, QChar &key) { FiltraTeclaNumerica(key); }};
    RgSaida = CriaRadioListagem(corpo, "RgSaida", QStringLiteral("Saída"),
                                {QStringLiteral("Impressora"), QStringLiteral("Arquivo")});
    GradeOpcoes->addWidget(RgSaida, 11, 0, 1, 2);

    // A derived screen that assigns its own OnShow replaces this handler, and must then call
    // IniciaFormulario itself.
    OnShow = {this, [this](QObject *) { IniciaFormulario(this); }};
    OnKeyDown = {this, [this](QObject *, int &key, TShiftState) {
                     TrataTeclasFormulario(nullptr, key, 0, nullptr, this);
                 }};
    LigaEventosTelaArquivo(this);
}

// Both virtual calls happen here and not in the constructor, when the derived screen is complete
// and its controls exist.
void TFormListagemFiscal::tbGerarClick(QObject *)
{
    if (!Valida())
        return;
    // The failure is handed over inside the catch block, while the exception is still current, and
    // does not travel on into the event loop. The unique_ptr frees the listing whether Executa
    // returns or throws.
    try {
        const std::unique_ptr<TListagemTextoFiscal> listagem = CriaListagem();
        listagem->PaginaInicial = EditPaginaInicial->Text();
        // Index 1 is "Arquivo" and passes true; "Impressora", index 0, passes false. The order of
        // the items in RgSaida therefore matters.
        listagem->Executa(RgSaida->ItemIndex() == 1);
    } catch (...) {
        Application().HandleException(this);
    }
}

// ---- TFormListagemPeriodo

TFormListagemPeriodo::TFormListagemPeriodo(const QString &nome, const QString &caption,
                                           const QString &banner, QWidget *parent)
    : TFormListagemFiscal(nome, caption, banner, QStringLiteral("&Gerar"), parent)
{
    // The panel is a local of the base constructor, so it is reached through a control placed on
    // it. Rows 0, 1 and 3 are taken here; row 2 stays free for a derived screen, and
    // TFormLFListaCFOP puts its nature group there.
    QWidget *corpo = EditPaginaInicial->parentWidget();
    DtInicio =
        ControleRotulado<TDateTimePicker>(corpo, GradeOpcoes, 0, "DtInicio", "Período: Início");
    DtFim = ControleRotulado<TDateTimePicker>(corpo, GradeOpcoes, 1, "DtFim", "Fim");
    EditEspecie = ControleRotulado<TEdit>(corpo, GradeOpcoes, 3, "EditEspecie", "Espécie");
    EditEspecie->SetCharCase(ecUpperCase);
    EditEspecie->SetMaxLength(6);
    // The server is asked once, so both ends get the same day even if midnight passes between the
    // two assignments.
    const QDate hoje = DataHoraServidor().date();
    DtInicio->SetDate(hoje);
    DtFim->SetDate(hoje);
}

bool TFormListagemPeriodo::ValidaPeriodo()
{
    // Equal dates pass and mean a single day: 10/03 to 10/03 runs, 11/03 to 10/03 is stopped.
    if (DtFim->Date() >= DtInicio->Date())
        return true;
    MostraMensagem(QStringLiteral("A data de início está posterior a data de fim do período."),
                   MENS_ADVERTENCIA);
    DtInicio->SetFocus();
    return false;
}

// ---- The screens

TFormLFListaCFOP::TFormLFListaCFOP(QWidget *parent)
    : TFormListagemPeriodo(QStringLiteral("FormLFListaCFOP"),
                           QStringLiteral("Registro de Entradas/Saídas por CFOP"),
                           QStringLiteral("ENTRADAS / SAÍDAS POR CFOP"), parent)
{
    RgNatureza = CriaRadioListagem(EditPaginaInicial->parentWidget(), "RgNatureza",
                                   QStringLiteral("Natureza"),
                                   {QStringLiteral("Entrada"), QStringLiteral("Saída")});
    GradeOpcoes->addWidget(RgNatureza, 2, 0, 1, 2);
}

std::unique_ptr<TListagemTextoFiscal> TFormLFListaCFOP::CriaListagem()
{
    auto l = std::make_unique<TListagemCFOP>();
    l->Inicio = DtInicio->Date();
    l->Fim = DtFim->Date();
    // Only index 1 ("Saída") gives "S"; index 0, or no selection, gives "E". The letter selects
    // the operations in the query and the title of the listing.
    l->Natureza = RgNatureza->ItemIndex() == 1 ? QStringLiteral("S") : QStringLiteral("E");
    l->Especie = EditEspecie->Text();
    return l;
}

TFormLFRegItem::TFormLFRegItem(QWidget *parent)
    : TFormListagemPeriodo(QStringLiteral("FormLFRegItem"),
                           QStringLiteral("Registro de Saídas por Item da Portaria e por CFOP"),
                           QStringLiteral("REGISTRO DE SAÍDAS - POR ITEM E CFOP"), parent)
{
}

// There is no nature to pass on: this screen has no such group, and row 2 of its grid stays empty.
std::unique_ptr<TListagemTextoFiscal> TFormLFRegItem::CriaListagem()
{
    auto l = std::make_unique<TListagemItemCFOP>();
    l->Inicio = DtInicio->Date();
    l->Fim = DtFim->Date();
    l->Especie = EditEspecie->Text();
    return l;
}

TFormLFRegInvCredito::TFormLFRegInvCredito(QWidget *parent)
    : TFormListagemFiscal(QStringLiteral("FormLFRegInvCredito"),
                          QStringLiteral("Registro de Inventário  - credito"),
                          QStringLiteral("REGISTRO DE INVENTÁRIO - CRÉDITO"),
                          QStringLiteral("&Imprimir"), parent)
{
    QWidget *corpo = EditPaginaInicial->parentWidget();
    DtEstoque = ControleRotulado<TDateTimePicker>(corpo, GradeOpcoes, 0, "DtEstoque", "Estoque de");
    CheckTotal = new TCheckBox(corpo);
    CheckTotal->SetName(QStringLiteral("CheckTotal"));
    CheckTotal->SetCaption(QStringLiteral("Listar somente o total"));
    GradeOpcoes->addWidget(CheckTotal, 1, 1);
    // This replaces the handler set by the base, hence the repeated IniciaFormulario. The date is
    // set after it so that it is the last value written, and it is renewed at each showing, unlike
    // the period screens, which set their dates once in the constructor.
    OnShow = {this, [this](QObject *) {
                  IniciaFormulario(this);
                  DtEstoque->SetDate(DataHoraServidor().date());
              }};
}

std::unique_ptr<TListagemTextoFiscal> TFormLFRegInvCredito::CriaListagem()
{
    auto l = std::make_unique<TListagemInventarioCredito>();
    l->Data = DtEstoque->Date();
    l->SomenteTotal = CheckTotal->Checked();
    return l;
}
