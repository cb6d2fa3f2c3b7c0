// The visits of the customer-service screen: the agenda ("Visitas") and the prospects' returns
// ("Prospect - Retorno") with their title search and "Realizar Visita", the notes and comments
// of the visit being attended, and what the attendance's save asks about the visit.
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "core/grids/GridCustomizado.h"
#include "crm/apoio/ComentariosApoio.h"
#include "crm/apoio/FrmApoio.h"
#include "crm/apoio/FrmApoioControles.h"
#include "crm/visitas/FrmAddVisita.h"
#include "crm/visitas/PainelHistoricoCliente.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variant.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Memo.h"
#include "platform/ui/Menus.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/StatusBar.h"

namespace {

// Reads a list again from its statement; the fields take the columns' titles as labels (the
// title search asks for them) and the status bar shows the count.
void AbreListaVisitas(TQuery *lista, TDBGrid *grade, TStatusBar *barra,
                      const TSQLParametrizado &sql)
{
    // The query is closed before its text is replaced, and the parameters are assigned after the
    // text because they belong to the new statement.
    lista->Close();
    lista->SQL().SetText(sql.Texto());
    sql.AtribuiParametros(*lista);
    lista->Open();
    // Fields are matched to columns by name; a column with no field in the result is skipped.
    for (int i = 0; i < grade->Columns().Count(); ++i) {
        TColumn *c = grade->Columns().Items(i);
        if (TField *f = lista->FindField(c->FieldName()))
            f->SetDisplayLabel(c->Title().Caption());
    }
    lista->First();
    barra->SetSimpleText(QStringLiteral("Total de visitas: ") +
                         FormatFloat(QStringLiteral("#,##0"), lista->RecordCount()));
}

} // namespace

void TFrmApoio::LigaVisitas()
{
    bbSelecionar->OnClick = {this, &TFrmApoio::bbSelecionarClick};
    bbselecionar2->OnClick = {this, &TFrmApoio::bbselecionar2Click};
    for (TDBGrid *grade : {DBGridVisitas, DBGrid9})
        grade->OnTitleClick = [](TColumn *c) {
            LocalizaPorColuna(c, apoio::L("Busca de Cliente"));
        };
    PopupVisitas->OnPopup = {this, &TFrmApoio::PopupVisitasPopup};
    RealizarVisita1->OnClick = {this, &TFrmApoio::RealizarVisita1Click};
}

TFiltroAgendaApoio TFrmApoio::FiltroAgenda() const
{
    TFiltroAgendaApoio f;
    // Only index 1 asks for visits already made. Any other index, including -1 for no selection,
    // leaves the filter on the pending side.
    f.Realizadas = ComboSitV->ItemIndex() == 1;
    f.Usuario = Sessao.CodigoUsuario;
    f.Inicio = Dti->DateTime().date();
    f.Fim = Dtf->DateTime().date();
    f.Cidade = Edit15->Text();
    f.Area = EditFAVCod->Text();
    f.Grupo = EditFCGCod->Text();
    return f;
}

TFiltroProspectApoio TFrmApoio::FiltroProspect() const
{
    TFiltroProspectApoio f;
    f.Vendedor = apoio::CodigoItem(ComboVendedor);
    f.Realizadas = ComboSitV2->ItemIndex() == 1;
    // With nothing selected the index is -1, which qMax turns into 0, the first kind of date.
    f.TipoData = qMax(0, ComboData->ItemIndex());
    f.Cidade = Edit12->Text();
    f.Inicio = DateTimePicker1->DateTime().date();
    f.Fim = DateTimePicker2->DateTime().date();
    return f;
}

void TFrmApoio::bbSelecionarClick(QObject *)
{
    AbreListaVisitas(QVisitas, DBGridVisitas, stVisita, SQLAgendaApoio(FiltroAgenda()));
}

void TFrmApoio::bbselecionar2Click(QObject *)
{
    AbreListaVisitas(QProspect, DBGrid9, stProspect, SQLProspectApoio(FiltroProspect()));
}

void TFrmApoio::AtualizaListasVisitas()
{
    // Only a list that is already open is read again, with the filters as they stand on the screen
    // now; a list nobody has opened yet stays closed.
    if (QVisitas->Active())
        bbSelecionarClick(bbSelecionar);
    if (QProspect->Active())
        bbselecionar2Click(bbselecionar2);
}

TQuery *TFrmApoio::ListaVisitasAtiva() const
{
    // The answer is null on every page but these two, and ListaPendente accepts null as "not
    // pending", so callers can pass the result on unchecked.
    if (PageControlPV->ActivePage() == TabSheet1)
        return QVisitas;
    if (PageControlPV->ActivePage() == TabSheet14)
        return QProspect;
    return nullptr;
}

bool TFrmApoio::ListaPendente(TQuery *lista) const
{
    // A visit is pending while its visitas_data_realizacao is null. The tests run left to right:
    // the pointer, the open state and the existence of a row must hold before the field is read.
    return lista && lista->Active() && !lista->IsEmpty() &&
           lista->FieldByName(QStringLiteral("visitas_data_realizacao")).IsNull();
}

bool TFrmApoio::PodeRealizarVisita(TQuery *lista) const
{
    return !Editando() && ListaPendente(lista);
}

void TFrmApoio::PopupVisitasPopup(QObject *)
{
    // The state is worked out each time the menu opens, as it depends on the active page, on the
    // current row and on whether the screen is editing.
    RealizarVisita1->SetEnabled(PodeRealizarVisita(ListaVisitasAtiva()));
}

void TFrmApoio::RealizarVisita1Click(QObject *)
{
    TQuery *lista = ListaVisitasAtiva();
    // The same condition as the menu's is tested again here, which also covers the null list of
    // the other pages before any field is read.
    if (!PodeRealizarVisita(lista))
        return;
    // Visits whose visitas_nat is "E" need an explicit yes; any other answer leaves before
    // VisitaAtual or the screen is touched.
    if (lista->FieldByName(QStringLiteral("visitas_nat")).AsString() == QLatin1String("E") &&
        MostraMensagem(
            apoio::L("Este atendimento é externo! Deseja realmente realizar esta visita?"),
            MENS_CONFIRMACAO) != mrYes)
        return;
    // Both codes are copied out of the list's row first, so the steps below do not depend on where
    // its cursor stands afterwards. VisitaAtual must be set before MostraVisitaCadastro, which
    // reads the notes and comments of that visit.
    const int visita = lista->FieldByName(QStringLiteral("visitas_cod")).AsInteger();
    const int cliente = lista->FieldByName(QStringLiteral("cliente")).AsInteger();
    VisitaAtual = visita;
    tbNovoClick(this);
    AbreCliente(cliente);
    PageControlPV->SetActivePage(TabSheetCli);
    PageControlCLI->SetActivePageIndex(0);
    MostraVisitaCadastro();
    AtualizaEstadoCliente();
}

void TFrmApoio::MostraVisitaCadastro()
{
    // Notes come from one of two places: for an order being inserted, or with no order on the
    // screen, from the visit in VisitaAtual; for a saved order, from the visit linked to it.
    const int pedido = QueryPV->State() == dsInsert ? 0 : CodigoPedidoTela();
    int visita = VisitaAtual;
    if (pedido > 0) {
        // Several visits may point to the same order; the one with the highest visitas_cod wins.
        // The result is an array only when a row was found, otherwise the notes are emptied, the
        // attendance combo is cleared and the visit becomes 0.
        const Variant v = RetornaValorSQL(
            apoio::L("select visitas_obs,visitas_atend,visitas_cod from visitas where "
                     "visitas_cod_pedido=:0 order by visitas_cod desc limit 1"),
            pedido);
        const bool achou = v.IsArray();
        MemoObsVisita->Lines().SetText(achou ? v[0].AsString() : QString());
        const QString atend = achou ? v[1].AsString() : QString();
        // "A" selects item 0 and "P" item 1; any other text, or no visit at all, leaves the combo
        // with no selection.
        ComboAtend->SetItemIndex(atend == QLatin1String("A")   ? 0
                                 : atend == QLatin1String("P") ? 1
                                                               : -1);
        ComboStatus->SetItemIndex(1); // "Realizada"
        visita = achou ? v[2].AsInteger() : 0;
    } else {
        // Without a current visit the database is not asked and the memo is emptied, so no notes
        // of an earlier visit remain.
        MemoObsVisita->Lines().SetText(
            visita > 0 ? RetornaValorSQL(apoio::L("select visitas_obs from visitas where "
                                                  "visitas_cod=:0"),
                                         visita)
                             .AsString()
                       : QString());
    }
    // The comments follow the same visit as the notes, which for a saved order may differ from
    // VisitaAtual.
    ComentariosVisita->Abre(visita);
}

double TFrmApoio::ValorVendidoCliente() const
{
    // Takes "acumulado" from the row the history query is standing on, and 0 while that query is
    // closed or has no rows. PerguntaVisitas uses it to work out the next visit's date.
    TQuery *d = Historico->QDados;
    return d->Active() && !d->IsEmpty() ? d->FieldByName(QStringLiteral("acumulado")).AsFloat()
                                        : 0.0;
}

TRegistroVisitaAtendimento TFrmApoio::RegistroVisitaTela(int pedido) const
{
    TRegistroVisitaAtendimento r;
    r.Cliente = ClienteAtual();
    r.Usuario = Sessao.CodigoUsuario;
    r.VisitaAtual = VisitaAtual;
    // The positions must follow the items of ComboStatus: 0 reschedules, 1 is done, 2 is an
    // attempt. MostraVisitaCadastro relies on the same order when it selects item 1. No selection
    // counts as done.
    static const TStatusVisita status[] = {TStatusVisita::Reagendar, TStatusVisita::Realizada,
                                           TStatusVisita::Tentativa};
    const int i = ComboStatus->ItemIndex();
    r.Status = i >= 0 && i < 3 ? status[i] : TStatusVisita::Realizada;
    // Only the first letter of the item's text is kept; no selection gives an empty text.
    r.Atendimento = ComboAtend->ItemIndex() < 0 ? QString() : ComboAtend->Text().left(1);
    r.Texto = MemoObsVisita->Lines().Text();
    r.Pedido = pedido;
    return r;
}

void TFrmApoio::PerguntaVisitas(TRegistroVisitaAtendimento &r)
{
    // The dialog is freed whatever happens.
    auto pergunta = [this](const QDateTime &data, const QString &nota) {
        TFrmAddVisita dialogo(this);
        dialogo.DataProVisita->SetDateTime(data);
        dialogo.memoaddobs->Lines().SetText(nota);
        dialogo.ShowModal();
        return TRespostaVisita{dialogo.DataHora(), dialogo.Tipo(), dialogo.Observacao()};
    };
    // One server time serves both questions and the next visit's calculation, so they cannot fall
    // on different days if midnight passes while a dialog is open.
    const QDateTime agora = DataHoraServidor();
    // One call may ask twice, first for the rescheduling and then for the next visit. The early
    // returns below leave ProximaVisita as it came in.
    if (r.PedeReagendamento())
        r.Reagendamento = pergunta(agora, r.Texto);
    if (!r.PedeProximaVisita())
        return;
    // Looks for a pending visit of this client other than the one being attended. If there is one,
    // the agent is told and no further visit is asked for.
    const bool outraPendente =
        RetornaValorSQL(apoio::L("select visitas_cod from visitas where visitas_cliparcod=:0 and "
                                 "visitas_data_realizacao is null and visitas_cod<>:1 limit 1"),
                        VarArrayOf({r.Cliente, r.VisitaAtual}))
            .AsInteger() > 0;
    if (outraPendente) {
        MostraMensagem(TRegistroVisitaAtendimento::TextoVisitaEmAberto(), MENS_ADVERTENCIA);
        return;
    }
    // The date is only a proposal that fills the dialog: the day comes from the agent's criteria
    // group and the client's accumulated sales, the time of day from the server's clock.
    const QDate dia =
        DataProximaVisita(dbvux(), GrupoCriterioAgente, ValorVendidoCliente(), agora.date());
    // When no visit is being attended and the status is to reschedule, the notes typed on the
    // screen are offered as the new visit's note; in the other cases the note starts empty.
    const bool semAgenda = r.VisitaAtual <= 0 && r.Status == TStatusVisita::Reagendar;
    r.ProximaVisita = pergunta(QDateTime(dia, agora.time()), semAgenda ? r.Texto : QString());
}

void TFrmApoio::MostraResultadoVisita(const TRegistroVisitaAtendimento::TResultado &resultado)
{
    // The two results are independent, so both messages may appear, one after the other.
    if (resultado.RealizadaPorOutro)
        MostraMensagem(TRegistroVisitaAtendimento::TextoRealizadaPorOutro(), MENS_INFORMACAO);
    if (resultado.AgendamentoRecusado)
        MostraMensagem(TRegistroVisitaAtendimento::TextoVisitaEmAberto(), MENS_ADVERTENCIA);
}
