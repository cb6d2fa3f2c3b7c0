/*
 * Lets the user mark visits in a list and move them to another date. The base form gets the list's
 * statement from MontaSQLVisitas, and AposSelecionar resets the marking title and enables the
 * button only when there are rows. The button's click passes the marked visits and the picked date
 * to TReagendamentoVisitas, then reads the list again if GravaMarcados returned true.
 */
#include "crm/visitas/FrmReagVisitas.h"

#include "core/data/Sessao.h"
#include "core/grids/GridCustomizado.h"
#include "crm/visitas/ReagendamentoVisitas.h"
#include "platform/db/TQuery.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/PageControl.h"

#include <QGridLayout>
#include <QVBoxLayout>

QPointer<TFrmReagVisitas> FrmReagVisitas;

TFrmReagVisitas::TFrmReagVisitas(QWidget *parent) : TFormVisitasBase(true, parent)
{
    setObjectName(QStringLiteral("FrmReagVisitas"));
    SetCaption(QStringLiteral("Reagendamento de visitas"));
    // Only pending visits are listed: no situation, no count of performed visits.
    EscondeFiltro(ComboSit);
    EscondeFiltro(EditVisita);
    GradeVisitas = CriaMarcacao(DBGridVisitas, QStringLiteral("Busca de Documentos"),
                                QStringLiteral("Documento não encontrado."));
    DBGridVisitas->OnDblClick = {this, &TFrmReagVisitas::DBGridVisitasDblClick};
    // The cast is unchecked, so the page's layout must remain a QVBoxLayout; the scheduling panel
    // goes in as its last item.
    auto *visitas = static_cast<QVBoxLayout *>(TabSheetVisitas->layout());
    visitas->addLayout(CriaPainelAgendamento(TabSheetVisitas, QStringLiteral("BtnReagendar"),
                                             QStringLiteral("Reagendar Visita"), BtnReagendar));
    BtnReagendar->OnClick = {this, &TFrmReagVisitas::BtnReagendarClick};
}

TFrmReagVisitas::~TFrmReagVisitas() = default;

void TFrmReagVisitas::MontaSQLVisitas(const TFiltrosVisitas &filtros, TSQLParametrizado &sql) const
{
    TConsultaVisitas::MontaSQLReagendamento(filtros, Sessao.CodigoEmpresa, sql);
}

void TFrmReagVisitas::AposSelecionar(const TFiltrosVisitas &)
{
    TituloDesmarcado(DBGridVisitas);
    BtnReagendar->SetEnabled(!QVisitas->IsEmpty());
}

// With tipo 1, :0 is a code matched exactly and only the name comes back; with any other value, :0
// is a LIKE pattern on the name and codes and names come back ordered by name. Both leave out rows
// whose parsit is 'I' or null.
void TFrmReagVisitas::SQLVendedorVisita(int tipo, QString &sql) const
{
    sql = tipo == 1 ? QStringLiteral("select pardes from rca join par on parcod =:0 and "
                                     "rcaparcod=parcod and parsit<>'I'")
                    : QStringLiteral("select parcod as Codigo,pardes as Nome from rca join par "
                                     "on pardes like :0 and rcaparcod=parcod and parsit<>'I' "
                                     "order by Nome");
}

void TFrmReagVisitas::DBGridVisitasDblClick(QObject *)
{
    // Only on the marking column.
    if (QVisitas->Active() && !QVisitas->IsEmpty() && DBGridVisitas->SelectedIndex() == 0)
        GradeVisitas->InverterMarcacao();
}

void TFrmReagVisitas::BtnReagendarClick(QObject *)
{
    TReagendamentoVisitas reagendamento;
    // Set before GravaMarcados runs, because the lambda holds this object by reference and the
    // same date serves the whole marked list.
    reagendamento.Data = DtVisita->DateTime();
    // The list read again with the same statement (the marks go; the totals stay as they were).
    if (GravaMarcados(
            *QVisitas, QStringLiteral("check"), QStringLiteral("visitas_cod"), BtnReagendar,
            [&reagendamento](const QList<int> &visitas) { reagendamento.Reagenda(visitas); })) {
        AbreLista(*QVisitas, sqlVisitas_);
        TituloDesmarcado(DBGridVisitas);
    }
    // Runs whatever GravaMarcados returned; a list left empty by the new read disables the button.
    BtnReagendar->SetEnabled(QVisitas->Active() && !QVisitas->IsEmpty());
}

void TFrmReagVisitas::EsqueceInstancia()
{
    // Another instance may already be in the global pointer, which must then stay.
    if (FrmReagVisitas == this)
        FrmReagVisitas = nullptr;
}
