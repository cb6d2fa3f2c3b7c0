/*
 * Adds to the base visits screen a text box for the current visit and a page that schedules visits
 * for marked clients. A selection made in the base reaches AposSelecionar, which builds the
 * clients' statement from the same filters and keeps it in sqlClientes_. AbreClientes runs that
 * statement, both then and again after a successful scheduling, so the list can be refreshed
 * without the filters. BtnIncluirClick gathers the panel's values and hands the marked clients'
 * codes to TAgendamentoVisitas.
 */
#include "crm/visitas/FrmManVisitas.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/grids/GridCustomizado.h"
#include "core/listings/CriadorLookup.h"
#include "crm/visitas/AgendamentoVisitas.h"
#include "finance/receivables/MontagemBaixa.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Label.h"
#include "platform/ui/Memo.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/StatusBar.h"

#include <QGridLayout>
#include <QVBoxLayout>

// A QPointer turns null by itself when the form is destroyed; EsqueceInstancia clears it on
// request, before that.
QPointer<TFrmManVisitas> FrmManVisitas;

TFrmManVisitas::TFrmManVisitas(QWidget *parent) : TFormVisitasBase(false, parent)
{
    setObjectName(QStringLiteral("FrmManVisitas"));
    SetCaption(QStringLiteral("Manutenção de visitas"));

    // The visit's text below the list.
    MemoObs = new TMemo(TabSheetVisitas);
    MemoObs->SetName(QStringLiteral("MemoObs"));
    MemoObs->SetReadOnly(true);
    MemoObs->setMaximumHeight(70);
    // The cast is unchecked: it relies on the base class having given this page a QVBoxLayout.
    // Positions 1 and 2 below put the label and the text right after the first item of that
    // layout.
    auto *visitas = static_cast<QVBoxLayout *>(TabSheetVisitas->layout());
    auto *rotuloObs = new TLabel(QStringLiteral("Observação"), TabSheetVisitas);
    rotuloObs->setBuddy(MemoObs);
    visitas->insertWidget(1, rotuloObs);
    visitas->insertWidget(2, MemoObs);
    // The text is read by its own statement for the row that has just become current. An empty
    // list has no visitas_cod to look up, so the memo is blanked without a query.
    QVisitas->AfterScroll = [this](TDataSet &d) {
        MemoObs->SetText(
            d.IsEmpty() ? QString()
                        : RetornaValorSQL(QStringLiteral("select visitas_obs from visitas where "
                                                         "visitas_cod=:0"),
                                          d.FieldByName(QStringLiteral("visitas_cod")).AsInteger())
                              .AsString());
    };
    DBGridVisitas->SetReadOnly(true);

    // Scheduling.
    TabSheetLancamento = PageControl1->AddPage(QStringLiteral("Lançamento de Visitas"));
    TabSheetLancamento->SetName(QStringLiteral("TabSheetLancamento"));
    // Fills QCliSV and DsCliSV, so it has to run before the grid and the handlers that use them.
    CriaListaDocumentos(this, "QCliSV", "DsCliSV", QCliSV, DsCliSV);
    DsCliSV->SetAutoEdit(false);
    auto *layout = new QVBoxLayout(TabSheetLancamento);
    DBGridCli = CriaGrade(TabSheetLancamento, QStringLiteral("DBGridCli"), DsCliSV,
                          {{"chk", "X", 20},
                           {"tipocli", "Tipo", 70},
                           {"cliparcod", "Cliente", 60},
                           {"razao", "Razão", 240},
                           {"vt", "Acumulado de Compras", 110},
                           {"cliducomp", "Dt. últ. compra", 90},
                           {"diasatraso", "Dias de Atraso", 70},
                           {"cli_cabecas_gado", "Qtde Animais", 70},
                           {"ramo", "Ramo de Atividade", 140},
                           {"mundes", "Município", 140},
                           {"munufsigla", "UF", 30},
                           {"locdes", "Localidade", 140},
                           {"dtultvisita", "Dt. últ. visita", 90},
                           {"qtdev", "Qtde de visitas", 70}});
    GradeCli = CriaMarcacao(DBGridCli, QStringLiteral("Busca de Cliente"),
                            QStringLiteral("Cliente não encontrado."));
    DBGridCli->OnDblClick = [this](QObject *) {
        // There is no row to mark while the list is closed or empty.
        if (QCliSV->Active() && !QCliSV->IsEmpty())
            GradeCli->InverterMarcacao();
    };
    layout->addWidget(DBGridCli, 1);
    StatusBar1 = new TStatusBar(TabSheetLancamento);
    StatusBar1->SetName(QStringLiteral("StatusBar1"));
    // The QCliSV AfterOpen handler writes the number of clients into this panel, index 0.
    StatusBar1->Panels().Add().SetWidth(200);
    layout->addWidget(StatusBar1);
    auto *rotuloMemo = new TLabel(QStringLiteral("Observação"), TabSheetLancamento);
    layout->addWidget(rotuloMemo);
    MemoObsVi = new TMemo(TabSheetLancamento);
    MemoObsVi->SetName(QStringLiteral("MemoObsVi"));
    MemoObsVi->setMaximumHeight(70);
    rotuloMemo->setBuddy(MemoObsVi);
    layout->addWidget(MemoObsVi);
    // BtnIncluir is handed back through the last argument, so its OnClick can be set only after
    // this call.
    QGridLayout *painel =
        CriaPainelAgendamento(TabSheetLancamento, QStringLiteral("BtnIncluir"),
                              QStringLiteral("Incluir/Reagendar Visita"), BtnIncluir);
    TLayoutFiltros l(TabSheetLancamento, painel);
    ComboNat = l.Combo(0, 2, "ComboNat", "Natureza",
                       {QStringLiteral("Interna"), QStringLiteral("Externa")});
    // Stays disabled until HabilitaPainel finds at least one client in the list.
    ComboNat->SetEnabled(false);
    l.Codigo(0, 4, "Vendedor", "EditVendAg", EditVendAg, "EditVendAgDes", EditVendAgDes, "bbVendAg",
             bbVendAg);
    layout->addLayout(painel);
    TCriadorLookup::Create(EditVendAg, {EditVendAgDes}, bbVendAg,
                           [this](QObject *, int tipo, QString &sql) {
                               TFormVisitasBase::SQLVendedorVisita(tipo, sql);
                           });
    // Runs at each opening, so the count is also refreshed when the list is read again after
    // scheduling.
    QCliSV->AfterOpen = [this](TDataSet &d) {
        StatusBar1->Panels()[0].SetText(QStringLiteral("Qtde de clientes : ") +
                                        QString::number(d.RecordCount()));
    };
    BtnIncluir->OnClick = {this, &TFrmManVisitas::BtnIncluirClick};
}

TFrmManVisitas::~TFrmManVisitas() = default;

// The visits depend on the logged company as well as on the filters; the clients' statement in
// AposSelecionar is built from the filters alone.
void TFrmManVisitas::MontaSQLVisitas(const TFiltrosVisitas &filtros, TSQLParametrizado &sql) const
{
    TConsultaVisitas::MontaSQLVisitas(filtros, Sessao.CodigoEmpresa, sql);
}

void TFrmManVisitas::AposSelecionar(const TFiltrosVisitas &filtros)
{
    TConsultaVisitas::MontaSQLClientes(filtros, sqlClientes_);
    AbreClientes();
}

// Shared by a new selection and by a successful scheduling. HabilitaPainel comes last because it
// looks at the state of the query that has just been reopened.
void TFrmManVisitas::AbreClientes()
{
    AbreLista(*QCliSV, sqlClientes_);
    TituloDesmarcado(DBGridCli);
    HabilitaPainel();
}

void TFrmManVisitas::HabilitaPainel()
{
    const bool clientes = QCliSV->Active() && !QCliSV->IsEmpty();
    BtnIncluir->SetEnabled(clientes);
    ComboNat->SetEnabled(clientes);
}

// Collects the panel's values once and applies them to all marked clients in a single call of
// Agenda().
void TFrmManVisitas::BtnIncluirClick(QObject *)
{
    TAgendamentoVisitas agendamento;
    agendamento.Data = DtVisita->DateTime();
    agendamento.Usuario = Sessao.CodigoUsuario;
    // A seller field that is blank or holds just spaces falls back to the logged user's code.
    agendamento.Vendedor = EditVendAg->Text().trimmed().isEmpty()
                               ? Sessao.CodigoUsuario
                               : CodigoFiltroConsulta(EditVendAg->Text());
    agendamento.Observacao = MemoObsVi->Text();
    // Index 1, "Externa", gives "E"; index 0 and no choice at all (-1) both give "I".
    agendamento.Natureza = ComboNat->ItemIndex() == 1 ? QStringLiteral("E") : QStringLiteral("I");
    // Locked while the visits are written; both outcomes below end in HabilitaPainel, which
    // unlocks it again if the list has clients.
    ComboNat->SetEnabled(false);
    // A failure keeps the list and its marks; a success reads it again.
    if (GravaMarcados(*QCliSV, QStringLiteral("chk"), QStringLiteral("cliparcod"), BtnIncluir,
                      [&agendamento](const QList<int> &clientes) { agendamento.Agenda(clientes); }))
        AbreClientes();
    else
        HabilitaPainel();
}

// Closes the query this class adds to those of its base.
void TFrmManVisitas::FechaConsultas()
{
    QCliSV->Close();
}

// The comparison keeps a form that is going away from clearing the pointer when it already refers
// to another instance.
void TFrmManVisitas::EsqueceInstancia()
{
    if (FrmManVisitas == this)
        FrmManVisitas = nullptr;
}
