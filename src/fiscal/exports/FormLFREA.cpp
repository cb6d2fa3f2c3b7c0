/*
 * Sets up two listing screens on a common base: each constructor renames or hides inherited
 * controls and adds one check box of its own. CriaListagem then copies the state of the controls
 * into a new listing object and hands its ownership to the caller. The first screen works on a
 * period and a species, the second takes only its check box and the server's date.
 */
#include "fiscal/exports/FormLFREA.h"

#include "core/data/ConsultaSQL.h"
#include "fiscal/exports/ListagemREA.h"
#include "fiscal/exports/ListagemValorRessarc.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/RadioGroup.h"

#include <QGridLayout>

QPointer<TFormLFREA> FormLFREA;
QPointer<TFormListaValorRessarc> FormListaValorRessarc;

namespace {

// The box belongs to its parent `pai`, which frees it; the caller still has to place it in a grid.
TCheckBox *Marcador(QWidget *pai, const char *nome, const QString &caption)
{
    auto *c = new TCheckBox(pai);
    c->SetName(QLatin1String(nome));
    c->SetCaption(caption);
    return c;
}

} // namespace

TFormLFREA::TFormLFREA(QWidget *parent)
    : TFormListagemPeriodo(QStringLiteral("FormLFREA"), QStringLiteral("REA - POR ITEM E CFOP"),
                           QStringLiteral("REA - POR ITEM E CFOP"), parent)
{
    // The base constructor has already created these controls, so they are only given this
    // screen's names here.
    DtInicio->SetName(QStringLiteral("Dti"));
    DtFim->SetName(QStringLiteral("Dtf"));
    EditPaginaInicial->SetName(QStringLiteral("EditPagina"));
    RgSaida->SetName(QStringLiteral("RadioGroup1"));
    EditEspecie->SetText(QStringLiteral("NF"));
    CheckTotal = Marcador(EditPaginaInicial->parentWidget(), "CheckTotal",
                          QStringLiteral("Listar somente o total"));
    GradeOpcoes->addWidget(CheckTotal, 4, 1);
}

std::unique_ptr<TListagemTextoFiscal> TFormLFREA::CriaListagem()
{
    // A new object for each call, so a later change on the screen does not reach a listing already
    // made.
    auto l = std::make_unique<TListagemREA>();
    l->Inicio = DtInicio->Date();
    l->Fim = DtFim->Date();
    l->Especie = EditEspecie->Text();
    l->SomenteTotal = CheckTotal->Checked();
    return l;
}

TFormListaValorRessarc::TFormListaValorRessarc(QWidget *parent)
    : TFormListagemFiscal(QStringLiteral("FormListaValorRessarc"),
                          QStringLiteral("Listagem do valor de ressarcimento de ICMS"),
                          QStringLiteral("RESSARCIMENTO DE ICMS"), QStringLiteral("&Gerar"), parent)
{
    OcultaPaginaInicial();
    RgSaida->SetName(QStringLiteral("RadioGroup1"));
    CheckTodos = Marcador(EditPaginaInicial->parentWidget(), "CheckTodos",
                          QStringLiteral("Incluindo os que não possuem ressarcimento"));
    // Row 0, spanning one row and both columns.
    GradeOpcoes->addWidget(CheckTodos, 0, 0, 1, 2);
}

std::unique_ptr<TListagemTextoFiscal> TFormListaValorRessarc::CriaListagem()
{
    auto l = std::make_unique<TListagemValorRessarc>();
    l->Todos = CheckTodos->Checked();
    // The day comes from the server, so the workstation's clock has no influence on the listing.
    l->Data = DataHoraServidor().date();
    return l;
}
