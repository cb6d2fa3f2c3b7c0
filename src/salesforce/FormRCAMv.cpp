/*
 * Edits one movement at a time on top of the generic registration code, which the constructor
 * configures before it builds the fields and hooks the state and record callbacks. Most inputs are
 * bound to the dataset, but the date picker and the history memo are not. MudouRegistro fills
 * those two when the record changes, MudouEstado locks or resets them, and tbGravarClick copies
 * them into the row just before it is written. The data module behind it all is created on the
 * first request for the data source.
 */
#include "salesforce/FormRCAMv.h"

#include "core/controls/CompCtrl.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/forms/ControleCRUD.h"
#include "core/forms/RotinasCadastro.h"
#include "core/listings/CriadorLookup.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/DBCheckBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBRadioGroup.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Label.h"
#include "platform/ui/Memo.h"
#include "platform/ui/Panel.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/ToolBar.h"
#include "registrations/MontagemTela.h"
#include "salesforce/DMRCAMv.h"

#include <QGridLayout>
#include <QVBoxLayout>

QPointer<TFormRCAMv> FormRCAMv;

TFormRCAMv::TFormRCAMv(QWidget *parent) : TFormCRUDDataSet(parent)
{
    setObjectName(QStringLiteral("FormRCAMv"));
    SetCaption(Txt("Manutenção de Movimentações de RCA"));
    SetKeyPreview(true);
    resize(640, 430);

    TConfiguracaoCadastro c;
    c.Titulo = Txt("MOVIMENTAÇÕES DE RCA[v15.05.15.02]");
    c.PainelCodigo = pcCliente;
    c.ContextoAjuda = 38;
    // The code serves as key and as description, since a movement has no name of its own.
    c.CampoChave = QStringLiteral("rcamvcod");
    c.CampoDescricao = QStringLiteral("rcamvcod");
    c.ObjetoExclusao = Txt("a Movimentação ");
    // The code is cast to text so that like can match it. The table par is joined twice, as the
    // company (e) and as the representative (r); being inner joins, they drop a movement whose
    // company or representative has no row there.
    c.SQLBusca = QStringLiteral(
        "select rcamvcod,rcamvvalor,rcamvsta,rcamvdtlanc        ,rcamvrcaparcod as "
        "RCA,r.pardes as Rca_Descricao        ,rcamvempparcod as Empresa,e.pardes as "
        "Empresa_Descricao from rcamv      join par e on e.parcod = rcamvempparcod      join "
        "par r on r.parcod = rcamvrcaparcod where cast(rcamvcod as varchar(20)) like :0 order "
        "by rcamvcod desc");
    c.CampoFocoBusca = QStringLiteral("rcamvempparcod");
    c.TituloListagem = Txt("Movimentação de RCA");
    c.SQLListagem = QStringLiteral(
        "select rcamvcod,rcamvvalor,rcamvsta,rcamvdtlanc,rcamvrcaparcod as RCA,r.pardes as "
        "Rca_Descricao,rcamvempparcod as Empresa,e.pardes as Empresa_Descricao from rcamv join "
        "par e on e.parcod = rcamvempparcod join par r on r.parcod = rcamvrcaparcod order by "
        "rcamvcod desc");
    MontaCadastro(*this, c);
    // Assigned after MontaCadastro, so that the button ends up with this form's handler, which
    // fills the unbound fields and opens the transaction.
    tbGravar->OnClick = {this, &TFormRCAMv::tbGravarClick};

    // From here on dm_ is set, as ObtemDataSource creates the data module when there is none yet.
    TDataSource *fonte = ObtemDataSource();
    auto *v = new QVBoxLayout(Cliente());
    v->addWidget(PanelCodigo);
    auto *g = new QGridLayout;
    v->addLayout(g, 1);
    const auto rotulo = [this, g](int linha, const QString &texto) {
        g->addWidget(new TLabel(texto, Cliente()), linha, 0);
    };
    rotulo(0, QStringLiteral("Empresa"));
    DBEditEmpCod = NovoDBEdit(Cliente(), "DBEditEmpCod", fonte, "rcamvempparcod", 9, 80, false);
    bbEmp = NovoBotaoLista(Cliente(), "bbEmp", QStringLiteral("Listagem de Empresas"));
    EditEmpDes = NovaDescricao(Cliente(), "EditEmpDes");
    g->addLayout(LinhaControles({DBEditEmpCod, bbEmp, EditEmpDes}), 0, 1);
    rotulo(1, QStringLiteral("RCA"));
    DBEditRcaCod = NovoDBEdit(Cliente(), "DBEditRcaCod", fonte, "rcamvrcaparcod", 9, 80, false);
    bbRca = NovoBotaoLista(Cliente(), "bbRca", QStringLiteral("Listagem de RCAs"));
    EditRcaDes = NovaDescricao(Cliente(), "EditRcaDes");
    g->addLayout(LinhaControles({DBEditRcaCod, bbRca, EditRcaDes}), 1, 1);
    rotulo(2, QStringLiteral("Dt. Lanc."));
    Dtconc = new TDateTimePicker(Cliente());
    Dtconc->setObjectName(QStringLiteral("Dtconc"));
    Dtconc->SetFormat(QStringLiteral("dd/MM/yyyy"));
    g->addWidget(Dtconc, 2, 1, Qt::AlignLeft);
    rotulo(3, QStringLiteral("Valor"));
    DBEdit3 = NovoDBEdit(Cliente(), "DBEdit3", fonte, "rcamvvalor", 0, 120);
    g->addWidget(DBEdit3, 3, 1, Qt::AlignLeft);
    DBCheckBoxAtiva =
        NovoDBCheck(Cliente(), "DBCheckBoxAtiva", fonte, "rcamvsta", QStringLiteral("Ativa"));
    // The column holds a letter, not a boolean: "A" when ticked, "I" when not.
    DBCheckBoxAtiva->SetValueChecked(QStringLiteral("A"));
    DBCheckBoxAtiva->SetValueUnchecked(QStringLiteral("I"));
    g->addWidget(DBCheckBoxAtiva, 4, 1);
    // Captions and stored values pair up by position: Crédito writes "C", Débito writes "D".
    DBRadioGroupNatureza = NovoDBRadio(
        Cliente(), "DBRadioGroupNatureza", QStringLiteral("Natureza"), fonte, "rcamvnatureza",
        {Txt("Crédito"), Txt("Débito")}, {QStringLiteral("C"), QStringLiteral("D")}, 2);
    g->addWidget(DBRadioGroupNatureza, 5, 1);
    rotulo(6, Txt("Histórico"));
    MemoHistorico = new TMemo(Cliente());
    MemoHistorico->setObjectName(QStringLiteral("MemoHistorico"));
    g->addWidget(MemoHistorico, 6, 1);
    g->setColumnStretch(1, 1);
    g->setRowStretch(6, 1);

    // One callback serves both lookups; MontaSQLLookup tells them apart by the sender.
    const TSQLLookupEvent sql = [this](QObject *s, int tipo, QString &texto) {
        MontaSQLLookup(s, tipo, texto);
    };
    TCriadorLookup::Create(DBEditRcaCod, {EditRcaDes}, bbRca, sql);
    TCriadorLookup::Create(DBEditEmpCod, {EditEmpDes}, bbEmp, sql);
    TCompCtrl::Cria(DBEdit3)->AceitarDecimal();

    // Hooked only now because both handlers touch controls created above. The direct call then
    // puts the unbound controls in their consultation state, locked.
    EstadoCRUD1->aoMudarDeEstado = [this](TEstadoTela estado) { MudouEstado(estado); };
    EstadoCRUD1->aoMudarDeRegistro = [this](TDataSet &d) { MudouRegistro(d); };
    MudouEstado(tetConsulta);
}

TFormRCAMv::~TFormRCAMv()
{
    // Both callbacks capture this form. Clearing them keeps a state or record change during the
    // base class's destruction from calling into a part that is already gone.
    EstadoCRUD1->aoMudarDeEstado = nullptr;
    EstadoCRUD1->aoMudarDeRegistro = nullptr;
}

TDataSource *TFormRCAMv::ObtemDataSource()
{
    // Created once and then reused, so repeated calls give the same data source and the same
    // dataset.
    if (!dm_)
        dm_ = new TDMRCAMv(this);
    return dm_->dsRCAMv;
}

void TFormRCAMv::MontaSQLLookup(QObject *sender, int tipo, QString &sql) const
{
    // Type 1 looks up the name for one code; any other type lists by name. The join with rca or
    // emp keeps out parties that lack that role, so a client's code typed as a representative
    // finds nothing. For a sender that is neither pair, the statement is left untouched.
    const bool codigo = tipo == 1;
    if (sender == DBEditRcaCod || sender == bbRca)
        sql = codigo ? QStringLiteral("select pardes from par      join rca on rcaparcod = parcod "
                                      "where parcod = :0")
                     : QStringLiteral("select parcod as Codigo,pardes as Descricao        ,parfan "
                                      "as Fantasia from par       join rca on rcaparcod = parcod "
                                      "where pardes like :0 order by pardes");
    else if (sender == DBEditEmpCod || sender == bbEmp)
        sql = codigo ? QStringLiteral("select pardes from par      join emp on empparcod = parcod "
                                      "where parcod = :0")
                     : QStringLiteral("select parcod as Codigo,pardes as Descricao        ,parfan "
                                      "as Fantasia from par       join emp on empparcod = parcod "
                                      "where pardes like :0 order by pardes");
}

void TFormRCAMv::MudouEstado(TEstadoTela estado)
{
    // Every state except consultation counts as editing, insertion included.
    const bool editando = estado != tetConsulta;
    for (QWidget *w : QList<QWidget *>{bbRca, bbEmp, Dtconc})
        w->setEnabled(editando);
    MemoHistorico->SetReadOnly(!editando);
    // A new movement starts with the server's date, not the workstation's. The memo is cleared by
    // hand because, being unbound, it would otherwise keep the previous movement's text. The focus
    // moves only if the edit is on screen.
    if (estado == tetInsercao) {
        Dtconc->SetDate(DataHoraServidor().date());
        MemoHistorico->Clear();
        if (DBEditEmpCod->isVisible())
            DBEditEmpCod->setFocus();
    }
}

void TFormRCAMv::MudouRegistro(TDataSet &dataSet)
{
    const Variant codigo = dataSet.FieldByName(QStringLiteral("rcamvcod")).Value();
    // During an insertion there is no stored row to read; going on would replace the date and
    // history being entered with the result of a search for a code not yet saved.
    if (dataSet.State() == dsInsert)
        return;
    // Without a valid code, as in an empty table, the picker keeps its date.
    if (codigo.AsInteger() > 0)
        Dtconc->SetDate(dataSet.FieldByName(QStringLiteral("rcamvdtlanc")).AsDate());
    MemoHistorico->SetText(
        VarToStr(RetornaValorSQL(QStringLiteral("select rcamvhistorico from rcamv where rcamvcod "
                                                "=:0 "),
                                 codigo)));
    // The columns fill the controls in list order, representative first and company second;
    // changing one order without the other would swap the two names on the screen.
    CarregaControlesSQL(
        QStringLiteral("select        (select pardes from par where parcod = rcamvrcaparcod) as "
                       "rca,       (select pardes from par where parcod = rcamvempparcod) as "
                       "empresa from rcamv where rcamvcod  = :0 "),
        codigo, {EditRcaDes, EditEmpDes});
}

void TFormRCAMv::tbGravarClick(QObject *)
{
    TQuery *q = dm_->QRCAMv;
    // Outside insertion and editing there is nothing to save, and the row would not accept the
    // field values set below.
    if (q->State() != dsInsert && q->State() != dsEdit)
        return;
    // Declared outside the try so that the handlers below can still cancel it.
    TEscopoTransacao transacao(this);
    try {
        // The date and the history go with the row, in its statement.
        q->FieldByName(QStringLiteral("rcamvdtlanc")).SetAsDate(Dtconc->Date());
        q->FieldByName(QStringLiteral("rcamvhistorico")).SetAsString(MemoHistorico->Text());
        // Runs inside the transaction; if it throws, Confirmar is skipped and one of the handlers
        // cancels.
        Controle()->Gravar();
        transacao.Confirmar();
    } catch (const EAbort &) {
        // EAbort is the silent exception: the work is undone without a message. Its handler has to
        // come before the general one, which would otherwise catch it and show a text.
        transacao.Cancelar();
    } catch (const Exception &e) {
        // Cancelled before the message is shown, so that the transaction does not stay open while
        // the user reads it.
        transacao.Cancelar();
        MostraTextoExcecao(e);
    }
}
