/*
 * Shows one order of the company with its items and lets the user alter its volumes, gross weight
 * and net weight. QPV holds the order and QPvi its items; QPVAfterScroll copies the current record
 * of QPV into plain edits and reopens QPvi for it. The edits are not bound to the dataset, so
 * typed numbers live only in them until Gravar hands them to TServicoVolumesPedido, and discarding
 * means copying the record again. DefinirModo keeps editando_, the buttons and the edits in step,
 * and runs after each load, search, save or discard.
 */
#include "transport/volumes/FormManVolumePedido.h"

#include "core/controls/CompCtrl.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormMens.h"
#include "core/listings/Listagens.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Colors.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Label.h"
#include "platform/ui/Panel.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"
#include "transport/loadings/GradesCarregamento.h"
#include "transport/volumes/CamposVolumes.h"
#include "transport/volumes/ServicoVolumesPedido.h"

#include <QGridLayout>
#include <QVBoxLayout>

QPointer<TFormManVolumePedido> FormManVolumePedido;

TFormManVolumePedido::TFormManVolumePedido(QWidget *parent) : TFormBase(parent)
{
    setObjectName(QStringLiteral("FormManVolumePedido"));
    SetCaption(QStringLiteral("Manutenção de Volumes"));
    // With key preview the form sees a key before the focused edit does, which lets FormKeyDown
    // catch Escape from inside any box.
    SetKeyPreview(true);
    resize(820, 520);

    ToolBar1 = CriaBarraBotoes(this);
    const TBotoesEdicao edicao = AdicionaBotoesEdicao(ToolBar1, false, true, true, false, true);
    tbAlterar = edicao.Alterar;
    tbGravar = edicao.Gravar;
    tbBuscar = edicao.Buscar;
    tbSair = AdicionaBotoesSaida(ToolBar1).Sair;
    AdicionaBarraTopo(ToolBar1);
    PanelTitulo =
        CriaPainelTitulo(this, QStringLiteral("MANUTENÇÃO DE VOLUMES DE PEDIDOS[v17.05.16.01]"));
    AdicionaBarraTopo(PanelTitulo);
    tbAlterar->OnClick = {this, [this](QObject *s) { tbAlterarClick(s); }};
    tbGravar->OnClick = {this, [this](QObject *s) { tbgravarClick(s); }};
    tbBuscar->OnClick = {this, [this](QObject *s) { tbbuscarClick(s); }};
    tbSair->OnClick = {this, [this](QObject *s) { tbsairClick(s); }};

    QPV = new TQuery(&dbvux(), this);
    QPV->setObjectName(QStringLiteral("QPV"));
    QPV->SQL().SetText(TServicoVolumesPedido::SqlPedido());
    // Moving to another record of QPV refills the boxes and the item grid by itself; the direct
    // calls to QPVAfterScroll elsewhere cover the cases where the record did not move.
    QPV->AfterScroll = [this](TDataSet &d) { QPVAfterScroll(d); };
    DsPV = new TDataSource(this);
    DsPV->SetDataSet(QPV);
    // No bound control may put the order into edit state on its own: changes go through Gravar,
    // not through a Post on QPV.
    DsPV->SetAutoEdit(false);
    QPvi = new TQuery(&dbvux(), this);
    QPvi->setObjectName(QStringLiteral("QPvi"));
    QPvi->SQL().SetText(TServicoVolumesPedido::SqlItens());
    DsPvi = new TDataSource(this);
    DsPvi->SetDataSet(QPvi);

    auto *v = new QVBoxLayout(Cliente());
    v->setContentsMargins(4, 4, 4, 4);
    auto *g = new QGridLayout;
    v->addLayout(g);
    // Places a label and its edit side by side, so each pair takes two grid columns: a pair at
    // column 2 has its label in 2 and its edit in 3. The label's name comes from the edit's
    // without the first four letters, as "EditVolumes" gives "LabelVolumes"; names passed here
    // must therefore begin with "Edit". Only edits marked editavel get the numeric input control.
    auto edit = [&](const QString &nome, const QString &rotulo, int linha, int coluna,
                    bool editavel = false) {
        auto *l = new TLabel(rotulo, Cliente());
        l->SetName(QStringLiteral("Label") + nome.mid(4));
        g->addWidget(l, linha, coluna);
        auto *e = new TEdit(Cliente());
        e->SetName(nome);
        if (editavel)
            TCompCtrl::Cria(e)->AceitarNumeros();
        g->addWidget(e, linha, coluna + 1);
        return e;
    };
    EditPedido = edit(QStringLiteral("EditPedido"), QStringLiteral("Pedido"), 0, 0);
    EditCliCod = edit(QStringLiteral("EditCliCod"), QStringLiteral("Cliente"), 0, 2);
    EditCliDes = edit(QStringLiteral("EditCliDes"), QString(), 0, 4);
    EditEmissao = edit(QStringLiteral("EditEmissao"), QStringLiteral("Dt. Emissão"), 1, 0);
    EditValor = edit(QStringLiteral("EditValor"), QStringLiteral("Valor"), 1, 2);
    EditVolumes =
        edit(QStringLiteral("EditVolumes"), QStringLiteral("Qtde de Volumes"), 2, 0, true);
    EditPesoLiq = edit(QStringLiteral("EditPesoLiq"), QStringLiteral("Peso Líq"), 2, 2, true);
    EditPesoBruto = edit(QStringLiteral("EditPesoBruto"), QStringLiteral("Peso Bruto"), 2, 4, true);
    // These five stay read-only for good. The three numbers are left out because DefinirModo
    // switches them with the mode.
    for (TEdit *e : {EditPedido, EditCliCod, EditCliDes, EditEmissao, EditValor}) {
        e->SetReadOnly(true);
        e->SetTabStop(false);
        e->SetColor(clInfoBk);
    }
    DBGrid1 = CriaGradeColunas(Cliente(), QStringLiteral("DBGrid1"), DsPvi,
                               {{"procod", "Cod. Produto", 80},
                                {"prodes", "Produto", 300},
                                {"uvedes", "Embalagem", 140},
                                {"pviqtde", "Qtde", 70},
                                {"pvivlven", "Valor Venda", 90},
                                {"pvivltotal", "Valor Total", 90}});
    DBGrid1->SetReadOnly(true);
    v->addWidget(DBGrid1, 1);
    // Closing during an edit can save or discard. Gravar's result tells the helper whether the
    // save worked; the discard restores the boxes from QPV, which still has the values read, and
    // leaves editing mode.
    OnCloseQuery = [this](QObject *, bool &podeFechar) {
        ConfirmaSaidaEdicao(
            editando_, podeFechar, [this] { return Gravar(); },
            [this] {
                QPVAfterScroll(*QPV);
                DefinirModo(false);
            });
    };
    // Code 0 is also what the item query receives when there is no order. Opening with it here
    // runs the queries and sets buttons and colours before the first search.
    AbrePedido(0);
}

TFormManVolumePedido::~TFormManVolumePedido() = default;

// Loads one order and ends in consultation mode. The explicit refill makes an empty result blank
// the boxes too, instead of leaving the previous order's data on the screen.
void TFormManVolumePedido::AbrePedido(int pvcod)
{
    QPV->Close();
    // Values are matched by position: the order first, then the company. The item query takes the
    // same order of values.
    QPV->Params().SetValues(VarArrayOf({Variant(pvcod), Variant(Sessao.CodigoEmpresa)}));
    AbreTabela(*QPV);
    QPVAfterScroll(*QPV);
    DefinirModo(false);
}

// Without a current record each box becomes empty and no field is read, so the method can be
// called on a closed or empty dataset.
void TFormManVolumePedido::QPVAfterScroll(TDataSet &d)
{
    const bool comPedido = d.Active() && !d.IsEmpty();
    auto campo = [&](const char *nome) {
        return comPedido ? d.FieldByName(QString::fromLatin1(nome)).AsString() : QString();
    };
    EditPedido->SetText(campo("pvcod"));
    EditCliCod->SetText(campo("pvcliparcod"));
    // The customer's name is not taken from QPV but looked up by code, which costs one more query
    // for each record shown.
    EditCliDes->SetText(
        comPedido ? RetornaValorSQL(QStringLiteral("select pardes from par where parcod =:0 "),
                                    d.FieldByName(QStringLiteral("pvcliparcod")).Value())
                        .AsString()
                  : QString());
    EditEmissao->SetText(comPedido ? d.FieldByName(QStringLiteral("pvcadhorario"))
                                         .AsDateTime()
                                         .toString(QStringLiteral("dd/MM/yyyy"))
                                   : QString());
    EditValor->SetText(comPedido ? FormatFloat(QStringLiteral("#,##0.00"),
                                               d.FieldByName(QStringLiteral("pvvltotal")).AsFloat())
                                 : QString());
    EditVolumes->SetText(comPedido ? TextoVolume(d.FieldByName(QStringLiteral("pvvol")).AsFloat())
                                   : QString());
    EditPesoBruto->SetText(
        comPedido ? TextoVolume(d.FieldByName(QStringLiteral("f_pvpesobruto")).AsFloat())
                  : QString());
    EditPesoLiq->SetText(comPedido
                             ? TextoVolume(d.FieldByName(QStringLiteral("f_pvpesoliq")).AsFloat())
                             : QString());
    // The items follow the order just shown. With no order the code is 0, so the grid does not
    // keep the items of the previous one.
    QPvi->Close();
    QPvi->Params().SetValues(VarArrayOf(
        {Variant(comPedido ? d.FieldByName(QStringLiteral("pvcod")).Value() : Variant(0)),
         Variant(Sessao.CodigoEmpresa)}));
    AbreTabela(*QPvi);
    // The format is applied after each open, and a column absent from the result is skipped, since
    // FindField returns null for it.
    for (const char *nome : {"pvivlven", "pvivltotal"})
        if (TField *valor = QPvi->FindField(QString::fromLatin1(nome)))
            valor->SetDisplayFormat(QStringLiteral("#,##0.00"));
}

// True means editing here. Searching and leaving by the button are blocked while editing, so the
// order under the typed numbers cannot be exchanged; "Alterar" also needs an order to work on.
void TFormManVolumePedido::DefinirModo(bool editando)
{
    editando_ = editando;
    const bool comPedido = QPV->Active() && !QPV->IsEmpty();
    tbAlterar->setEnabled(!editando && comPedido);
    tbGravar->setEnabled(editando);
    tbBuscar->setEnabled(!editando);
    tbSair->setEnabled(!editando);
    for (TEdit *e : {EditVolumes, EditPesoLiq, EditPesoBruto}) {
        e->SetReadOnly(!editando);
        e->SetColor(editando ? clWindow : clInfoBk);
    }
    StatusBar1->Panels()[1].SetText(editando ? QStringLiteral("Alterando")
                                             : QStringLiteral("Consultando"));
    // Focus comes last, when the edit already accepts typing.
    if (editando)
        EditVolumes->setFocus();
}

void TFormManVolumePedido::tbAlterarClick(QObject *)
{
    if (QPV->Active() && !QPV->IsEmpty())
        DefinirModo(true);
}

// Sends the three typed numbers to the service and returns false if anything in the write throws;
// the form then stays in editing mode.
bool TFormManVolumePedido::Gravar()
{
    try {
        // Gross weight goes before net weight in this call, the reverse of their order on the
        // screen. Swapping them would still compile.
        TServicoVolumesPedido::GravarVolumes(QPV->FieldByName(QStringLiteral("pvcod")).AsInteger(),
                                             Sessao.CodigoEmpresa, NumeroDigitado(EditVolumes),
                                             NumeroDigitado(EditPesoBruto),
                                             NumeroDigitado(EditPesoLiq));
    } catch (const Exception &e) {
        // Nothing was written: the typed numbers stay for another attempt.
        MostraMensagem(TextoExcecao(e), MENS_INFORMACAO);
        return false;
    }
    // The code is read as an int before AbrePedido closes QPV, so it survives the close. Reloading
    // shows what was stored and returns to consultation mode. It sits outside the try: a failing
    // reload is not reported as a failed write.
    AbrePedido(QPV->FieldByName(QStringLiteral("pvcod")).AsInteger());
    return true;
}

void TFormManVolumePedido::tbgravarClick(QObject *)
{
    if (!editando_)
        return;
    // Any answer but yes leaves the edit going with the typed numbers intact.
    if (MostraMensagem(QStringLiteral("Tem certeza que deseja salvar? "), MENS_CONFIRMACAO) !=
        mrYes)
        return;
    Gravar();
}

// The boxes are refilled only when the search returns true; otherwise they keep the order already
// shown. The mode is set in both cases because "Alterar" depends on whether QPV now has a record.
void TFormManVolumePedido::tbbuscarClick(QObject *)
{
    if (PesquisaRegistro(TServicoVolumesPedido::SqlBuscaPedidos(Sessao.CodigoEmpresa), DsPV,
                         nullptr, true))
        QPVAfterScroll(*QPV);
    DefinirModo(false);
}

void TFormManVolumePedido::tbsairClick(QObject *)
{
    Close();
}

// Keys other than Escape go to the base form. Escape is consumed by zeroing the key and handed to
// the shared helper with the current mode and the same discard steps used on closing.
void TFormManVolumePedido::FormKeyDown(QObject *sender, int &key, TShiftState shift)
{
    if (key != VK_ESCAPE) {
        TFormBase::FormKeyDown(sender, key, shift);
        return;
    }
    key = 0;
    TrataEscEdicao(this, editando_, [this] {
        QPVAfterScroll(*QPV);
        DefinirModo(false);
    });
}
