/*
 * Lists the company's orders that match a filter and lets the user change carrier, freight and
 * delivery date directly in the grid. tbBuscarClick turns the controls into a TFiltroTranspPedido,
 * from which TServicoVolumesPedido gives both the SQL and the parameters of QPv. Unlike a form
 * with separate edits, the changes stay pending in QPv over several rows; Gravar collects the
 * modified rows with their old and new values and sends them in one call. DefinirModo decides what
 * can be clicked or typed, and its argument is true for consultation, false for editing.
 */
#include "transport/volumes/FormTranspPedido.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormMens.h"
#include "core/listings/CriadorLookup.h"
#include "core/listings/CriadorLookupGrid.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/Colors.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Label.h"
#include "platform/ui/Panel.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"
#include "transport/loadings/GradesCarregamento.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

QPointer<TFormTranspPedido> FormTranspPedido;

namespace {

// The grid columns typed in editing, by field name.
const char *const ColunasEditaveis[] = {"pvtranspparcod", "pvvlfreteentrega", "pvdtentrega"};

// Serves both the carrier box of the filter and the carrier column of the grid, so the two offer
// the same carriers. Type 1 takes the statement for a carrier, any other type the one for the
// list.
void SqlLookupTransportadora(int tipo, QString &sql)
{
    sql = tipo == 1 ? TServicoVolumesPedido::SqlTransportadora()
                    : TServicoVolumesPedido::SqlListaTransportadoras();
}

} // namespace

TFormTranspPedido::TFormTranspPedido(QWidget *parent) : TFormBase(parent)
{
    setObjectName(QStringLiteral("FormTranspPedido"));
    SetCaption(QStringLiteral("Transporte de Pedidos"));
    SetKeyPreview(true);
    resize(1000, 620);

    ToolBar1 = CriaBarraBotoes(this);
    tbBuscar = AdicionaBotao(ToolBar1, QStringLiteral("tbBuscar"), QStringLiteral("&Selecionar"),
                             QStringLiteral("Selecionar"), 4);
    const TBotoesEdicao edicao = AdicionaBotoesEdicao(ToolBar1, false, true, true, false, false);
    tbAlterar = edicao.Alterar;
    tbGravar = edicao.Gravar;
    tbSair = AdicionaBotoesSaida(ToolBar1).Sair;
    AdicionaBarraTopo(ToolBar1);
    PanelTitulo = CriaPainelTitulo(this, QStringLiteral("TRANSPORTE DE PEDIDO[v17.05.18.02]"));
    AdicionaBarraTopo(PanelTitulo);
    tbBuscar->OnClick = {this, [this](QObject *s) { tbBuscarClick(s); }};
    tbAlterar->OnClick = {this, [this](QObject *s) { tbAlterarClick(s); }};
    tbGravar->OnClick = {this, [this](QObject *s) { tbGravarClick(s); }};
    tbSair->OnClick = {this, [this](QObject *s) { tbSairClick(s); }};

    auto *v = new QVBoxLayout(Cliente());
    v->setContentsMargins(4, 4, 4, 4);
    auto *g = new QGridLayout;
    v->addLayout(g);
    g->addWidget(new TLabel(QStringLiteral("Transportadora"), Cliente()), 0, 0);
    auto *linhaTransp = new QHBoxLayout;
    EditTranspCod = new TEdit(Cliente());
    EditTranspCod->SetName(QStringLiteral("EditTranspCod"));
    BtnTransp = new TSpeedButton(Cliente());
    BtnTransp->SetName(QStringLiteral("BtnTransp"));
    BtnTransp->SetCaption(QStringLiteral("..."));
    EditTranspDes = new TEdit(Cliente());
    EditTranspDes->SetName(QStringLiteral("EditTranspDes"));
    EditTranspDes->SetReadOnly(true);
    EditTranspDes->SetTabStop(false);
    EditTranspDes->SetColor(clInfoBk);
    linhaTransp->addWidget(EditTranspCod);
    linhaTransp->addWidget(BtnTransp);
    linhaTransp->addWidget(EditTranspDes, 1);
    g->addLayout(linhaTransp, 0, 1, 1, 4);
    // The code box, the button and the description work as one lookup: the description is
    // read-only and is filled from the carrier chosen, while Filtro uses the code alone.
    TCriadorLookup::Create(
        EditTranspCod, {EditTranspDes}, BtnTransp,
        [](QObject *, int tipo, QString &sql) { SqlLookupTransportadora(tipo, sql); });

    g->addWidget(new TLabel(QStringLiteral("Período"), Cliente()), 1, 0);
    DtInicial = new TDateTimePicker(Cliente());
    DtInicial->SetName(QStringLiteral("DtInicial"));
    DtFinal = new TDateTimePicker(Cliente());
    DtFinal->SetName(QStringLiteral("DtFinal"));
    // Both ends of the period start at today, so the first selection covers one day unless the
    // user widens it or ticks "Qualquer Data".
    for (TDateTimePicker *d : {DtInicial, DtFinal})
        d->setDate(QDate::currentDate());
    g->addWidget(DtInicial, 1, 1);
    g->addWidget(DtFinal, 1, 2);
    cbQualquerData = new TCheckBox(Cliente());
    cbQualquerData->SetName(QStringLiteral("cbQualquerData"));
    cbQualquerData->SetCaption(QStringLiteral("Qualquer Data"));
    g->addWidget(cbQualquerData, 1, 3);
    ComboTipoData = new TComboBox(Cliente());
    ComboTipoData->SetName(QStringLiteral("ComboTipoData"));
    ComboTipoData->SetStyle(csDropDownList);
    ComboTipoData->Items().Add(QStringLiteral("Dt. Lançamento"));
    ComboTipoData->Items().Add(QStringLiteral("Dt. Entrega"));
    // The position matters: Filtro compares the index, with 0 for the entry date and 1 for the
    // delivery date. New items must not be put before these.
    ComboTipoData->SetItemIndex(0);
    g->addWidget(ComboTipoData, 1, 4);

    g->addWidget(new TLabel(QStringLiteral("Dt. Entrega"), Cliente()), 2, 0);
    ComboDtEntrega = new TComboBox(Cliente());
    ComboDtEntrega->SetName(QStringLiteral("ComboDtEntrega"));
    ComboDtEntrega->SetStyle(csDropDownList);
    // The order is tied to Filtro, which reads 1 as Informada, 2 as NaoInformada and anything else
    // as Todas.
    for (const char *item : {"Todos", "Informada", "Não Informada"})
        ComboDtEntrega->Items().Add(QString::fromUtf8(item));
    ComboDtEntrega->SetItemIndex(0);
    g->addWidget(ComboDtEntrega, 2, 1);

    g->addWidget(new TLabel(QStringLiteral("Status"), Cliente()), 3, 0);
    auto *linhaStatus = new QHBoxLayout;
    // The boxes are built from the service's own list, and Filtro later returns their captions to
    // the service. The caption is thus also the key of the status, and changing it only on the
    // screen would break the match.
    const QStringList itens = TServicoVolumesPedido::ItensStatus();
    for (qsizetype i = 0; i < itens.size(); ++i) {
        auto *c = new TCheckBox(Cliente());
        c->SetName(QStringLiteral("cbStatus%1").arg(i));
        c->SetCaption(itens[i]);
        linhaStatus->addWidget(c);
        Status << c;
    }
    cbMarcarDesmarcar = new TCheckBox(Cliente());
    cbMarcarDesmarcar->SetName(QStringLiteral("cbMarcarDesmarcar"));
    cbMarcarDesmarcar->SetCaption(QStringLiteral("Marcar/Desmarcar"));
    linhaStatus->addWidget(cbMarcarDesmarcar);
    linhaStatus->addStretch(1);
    g->addLayout(linhaStatus, 3, 1, 1, 4);

    // Gravar counts on this query keeping posted changes pending, with the old values still
    // readable, until CommitUpdates.
    QPv = CriaConsultaEdicao(this, QStringLiteral("QPv"));
    DsPv = new TDataSource(this);
    DsPv->SetDataSet(QPv);
    // The column order is part of the code: tbBuscarClick attaches the carrier lookup to index 8.
    // Counting from 0 at "pvcod", that is "pvtranspparcod"; a column inserted before it would move
    // the lookup to the wrong one.
    DBGrid1 = CriaGradeColunas(Cliente(), QStringLiteral("DBGrid1"), DsPv,
                               {{"pvcod", "Código", 60},
                                {"pvcliparcod", "Cód. Cliente", 70},
                                {"clides", "Cliente", 200},
                                {"locdes", "Localidade", 120},
                                {"pvvltotal", "Vl Total", 80},
                                {"pesobruto", "Peso Bruto", 70},
                                {"tccod", "Cod. Cob.", 60},
                                {"tcdes", "Cobrança", 110},
                                {"pvtranspparcod", "Cód. Transp.", 70},
                                {"transpdes", "Transportadora", 180},
                                {"pvvlfreteentrega", "Vl. Frete", 70},
                                {"pvdtentrega", "Dt. Entrega", 80},
                                {"opnfcod", "Cód. Operação", 70},
                                {"opnftopnfcod", "Tipo Operação", 70},
                                {"pvcadhorario", "Dt. Lanc.", 120}});
    v->addWidget(DBGrid1, 1);

    // Leaving in the middle of an edit offers the same Gravar as the button. The discard drops the
    // pending changes of QPv before the form returns to consultation.
    OnCloseQuery = [this](QObject *, bool &podeFechar) {
        ConfirmaSaidaEdicao(
            editando_, podeFechar, [this] { return Gravar(); },
            [this] {
                DescartaEdicao({QPv});
                DefinirModo(true);
            });
    };
    // The box is ticked before its handler is assigned, so the handler is then called directly to
    // bring the status boxes to the same state.
    cbMarcarDesmarcar->SetChecked(true);
    cbMarcarDesmarcar->OnClick = {this, [this](QObject *s) { cbMarcarDesmarcarClick(s); }};
    cbMarcarDesmarcarClick(cbMarcarDesmarcar);
    DefinirModo(true);
}

TFormTranspPedido::~TFormTranspPedido() = default;

// With four boxes, for instance, indexes 0 to 2 would follow and 3 would keep its own state. The
// sum on the left side also makes an empty list end at once.
void TFormTranspPedido::cbMarcarDesmarcarClick(QObject *)
{
    // Every item but the last ("Faturado") follows the box.
    for (qsizetype i = 0; i + 1 < Status.size(); ++i)
        Status[i]->SetChecked(cbMarcarDesmarcar->Checked());
}

// Takes a snapshot of the controls and changes nothing, so one result can serve for both the SQL
// and its parameters.
TFiltroTranspPedido TFormTranspPedido::Filtro() const
{
    TFiltroTranspPedido f;
    f.Empresa = Sessao.CodigoEmpresa;
    f.QualquerData = cbQualquerData->Checked();
    f.PorEntrega = ComboTipoData->ItemIndex() == 1;
    f.De = DtInicial->Date();
    f.Ate = DtFinal->Date();
    // An empty box or text that is not a whole number gives 0, because toInt returns 0 when it
    // cannot convert.
    f.Transportadora = EditTranspCod->Text().trimmed().toInt();
    f.DataEntrega = ComboDtEntrega->ItemIndex() == 1   ? TFiltroTranspPedido::Informada
                    : ComboDtEntrega->ItemIndex() == 2 ? TFiltroTranspPedido::NaoInformada
                                                       : TFiltroTranspPedido::Todas;
    // Captions are collected in the order of the boxes. With none ticked the list is empty, and
    // the service decides what that means for the filter.
    QStringList marcados;
    for (const TCheckBox *c : Status)
        if (c->Checked())
            marcados << c->Caption();
    f.Status = TServicoVolumesPedido::FiltroStatus(marcados);
    return f;
}

// Runs the selection again from the start, replacing the rows in the list, and ends in
// consultation mode.
void TFormTranspPedido::tbBuscarClick(QObject *)
{
    // The same filter object must feed the SQL and the values, since the values have to fit the
    // statement built from it. Reading the controls twice could pair a statement with values from
    // another state.
    const TFiltroTranspPedido f = Filtro();
    QPv->Close();
    QPv->SQL().SetText(TServicoVolumesPedido::RetornaSQL(f));
    QPv->Params().SetValues(TServicoVolumesPedido::Parametros(f));
    AbreTabela(*QPv);
    // Formats and the edit mask are put on the fields of the result just opened; a field that is
    // not there is skipped.
    for (const char *nome : {"pvvltotal", "pvvlfreteentrega"})
        if (TField *valor = QPv->FindField(QString::fromLatin1(nome)))
            valor->SetDisplayFormat(QStringLiteral("#,##0.00"));
    if (TField *entrega = QPv->FindField(QStringLiteral("pvdtentrega")))
        entrega->SetEditMask(QStringLiteral("!99/99/00;1;_"));
    if (!lookupGrid_ && QPv->Active()) {
        // The carrier typed in "Cód. Transp." fills "Transportadora" (the lookup finds its
        // fields again by name on every later open).
        lookupGrid_ = TCriadorLookupGrid::Create(DBGrid1);
        // The lookup is created once, on the first selection that leaves QPv open, because
        // FieldByName needs "transpdes" to exist. Later selections keep the same object, so the
        // carrier column is not registered twice.
        lookupGrid_->AdicionarColuna(
            DBGrid1->Columns()[8], {&QPv->FieldByName(QStringLiteral("transpdes"))},
            [](QObject *, int, int tipo, QString &sql) { SqlLookupTransportadora(tipo, sql); });
    }
    // Set after the open, since "Alterar" depends on whether the new list has rows.
    DefinirModo(true);
}

// Searching and the exit button are blocked while editing, because a new selection would replace
// the rows being changed.
void TFormTranspPedido::DefinirModo(bool consulta)
{
    editando_ = !consulta;
    const bool comLista = QPv->Active() && !QPv->IsEmpty();
    tbBuscar->setEnabled(consulta);
    tbSair->setEnabled(consulta);
    tbAlterar->setEnabled(consulta && comLista);
    tbGravar->setEnabled(!consulta);
    // The grid's own switch comes first, and the loop below then narrows editing to single
    // columns: with the grid writable, the others must still refuse typing.
    DBGrid1->SetReadOnly(consulta);
    for (int i = 0; i < DBGrid1->Columns().Count(); ++i) {
        TColumn &coluna = *DBGrid1->Columns()[i];
        bool editavel = false;
        // Columns are recognised by field name, not by position, so moving them does not affect
        // this part. The comparison is case-sensitive.
        for (const char *nome : ColunasEditaveis)
            editavel = editavel || coluna.FieldName() == QLatin1String(nome);
        // In consultation each column is read-only; in editing only the three of ColunasEditaveis
        // are open. Their colour follows the mode, while the bold font marks them in both.
        coluna.SetReadOnly(!editavel || consulta);
        if (editavel) {
            coluna.SetColor(consulta ? clInfoBk : clWindow);
            coluna.Font().SetStyle(TFontStyles(fsBold));
        }
    }
    StatusBar1->Panels()[1].SetText(consulta ? QStringLiteral("Consultando")
                                             : QStringLiteral("Alterando"));
}

void TFormTranspPedido::tbAlterarClick(QObject *)
{
    if (QPv->Active() && !QPv->IsEmpty())
        DefinirModo(false);
}

// Writes the changed rows and returns true only when the service accepted them. On failure the
// pending changes and the editing mode are both kept, so the user can correct and try again.
bool TFormTranspPedido::Gravar()
{
    QList<TTransportePedido> linhas;
    try {
        // The row being typed is not yet posted. Without this Post its last values would not be
        // counted as a modification of the row.
        if (QPv->State() == dsEdit)
            QPv->Post();
        // The loop moves the cursor through the whole list, so the current row is remembered to be
        // restored afterwards.
        const int atual = QPv->RecNo();
        for (QPv->First(); !QPv->Eof(); QPv->Next()) {
            // Untouched rows are passed over: if 2 of 50 rows were changed, the list sent has 2
            // entries. If none was changed, the empty list still goes to the service and the
            // success message follows.
            if (QPv->UpdateStatus() != usModified)
                continue;
            TTransportePedido l;
            l.Pedido = QPv->FieldByName(QStringLiteral("pvcod")).AsInteger();
            // The company comes from the row itself and not from the session, so each entry
            // carries the full key of its order.
            l.Empresa = QPv->FieldByName(QStringLiteral("pvempparcod")).AsInteger();
            const TField &transp = QPv->FieldByName(QStringLiteral("pvtranspparcod"));
            const TField &frete = QPv->FieldByName(QStringLiteral("pvvlfreteentrega"));
            const TField &entrega = QPv->FieldByName(QStringLiteral("pvdtentrega"));
            // OldValue is what was read at selection and Value is what is now in the grid. Both go
            // along, so the service knows the state from which the user started. They are copied
            // as variants, which keeps an empty freight or date distinct from zero.
            l.LidoTransportadora = transp.OldValue();
            l.LidoFrete = frete.OldValue();
            l.LidaEntrega = entrega.OldValue();
            l.Transportadora = transp.Value();
            l.Frete = frete.Value();
            l.Entrega = entrega.Value();
            linhas << l;
        }
        // The cursor returns before the write, so the user is back on the same row even when the
        // service throws. A record number of 0 or less is no row to go back to.
        if (atual > 0)
            QPv->SetRecNo(atual);
        TServicoVolumesPedido::GravarTransporte(linhas);
    } catch (const Exception &e) {
        // Nothing was written: the typed values stay for another attempt.
        MostraMensagem(TextoExcecao(e), MENS_ADVERTENCIA);
        return false;
    }
    // Only after the service has succeeded are the pending changes taken as the new base. Done
    // earlier, a failed write would leave rows no longer marked as modified, and the next attempt
    // would skip them.
    QPv->CommitUpdates();
    MostraMensagem(QStringLiteral("Alterações gravadas com sucesso"), MENS_INFORMACAO);
    DefinirModo(true);
    return true;
}

void TFormTranspPedido::tbGravarClick(QObject *)
{
    // The button is disabled in consultation, but the method is public and can be called without
    // it.
    if (!editando_)
        return;
    if (MostraMensagem(QStringLiteral("Tem certeza que deseja gravar as alterações realizadas?"),
                       MENS_CONFIRMACAO) != mrYes)
        return;
    // The result is not needed here: Gravar shows its own messages and changes the mode only on
    // success.
    Gravar();
}

void TFormTranspPedido::tbSairClick(QObject *)
{
    Close();
}

// Escape closes the form in consultation and asks before giving up in editing; the other keys
// follow the base form.
void TFormTranspPedido::FormKeyDown(QObject *sender, int &key, TShiftState shift)
{
    if (key != VK_ESCAPE) {
        TFormBase::FormKeyDown(sender, key, shift);
        return;
    }
    // Zeroing the key marks Escape as handled, so no control acts on it again.
    key = 0;
    if (!editando_) {
        Close();
        return;
    }
    // The typed values stay in the list until it is selected again.
    if (MostraMensagem(QStringLiteral("Tem certeza que deseja desistir da operação?"),
                       MENS_CONFIRMACAO) == mrYes)
        DefinirModo(true);
}
