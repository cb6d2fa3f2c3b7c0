/*
 * Builds the locality screen by hand and joins three things: the data module's DsLoc, the
 * inherited CRUD state control and the four code lookups. The constructor lays out the controls,
 * then hooks MudouEstado and MudouRegistro, which keep the buttons and the description edits in
 * step with the dataset. MontaSQLLookup supplies the statements both to the lookups and to the
 * check that runs before a save, so a code is judged by the same table it is listed from. The
 * description edits are bound to no field; they are refilled from SQL when the record changes.
 */
#include "registrations/FormLoc.h"

#include "core/controls/CompCtrl.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/ControleCRUD.h"
#include "core/forms/FormMens.h"
#include "core/forms/RotinasCadastro.h"
#include "core/listings/CriadorLookup.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Colors.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Label.h"
#include "platform/ui/Panel.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/ToolBar.h"
#include "registrations/DMLocalidade.h"

#include <QGridLayout>
#include <QHBoxLayout>

QPointer<TFormLoc> FormLoc;

// The order matters: MontaCadastro comes before the toolbar buttons are given their handlers, so
// the handlers assigned here are the ones that stand. The edits come before the lookups that are
// attached to them, and the state callbacks are set last, when the controls they touch exist.
TFormLoc::TFormLoc(QWidget *parent) : TFormCRUDDataSet(parent)
{
    setObjectName(QStringLiteral("FormLoc"));
    SetCaption(QStringLiteral("Manutenção de Localidades"));
    SetKeyPreview(true);
    resize(640, 330);

    TConfiguracaoCadastro c;
    c.Titulo = QStringLiteral("LOCALIDADES");
    c.Botoes = bcPadrao | bcCopiar;
    c.DicaListagem = QStringLiteral("Listagem de Localidades");
    c.PainelCodigo = pcNenhum;
    c.CampoDescricao = QStringLiteral("locdes");
    c.ObjetoExclusao = QStringLiteral("a Localidade");
    c.SQLBusca =
        QStringLiteral("select loccod,locdes from loc where locdes like :0 order by locdes");
    c.CampoFocoBusca = QStringLiteral("locdes");
    c.TituloListagem = QStringLiteral("Localidades");
    c.SQLListagem = QStringLiteral("select loccod,locdes from loc order by locdes");
    MontaCadastro(*this, c);
    tbGravar->OnClick = {this, &TFormLoc::tbGravarClick};
    tbCopiar->SetHint(QStringLiteral("Copia dados do registro"));
    tbCopiar->OnClick = {this, &TFormLoc::tbCopiarClick};
    // Copying needs a record on screen, so the button starts off and MudouEstado turns it on.
    tbCopiar->SetEnabled(false);

    // Fetched before the edits are made, because the dbedit lambda below captures this pointer by
    // value and binds the edits to it.
    TDataSource *fonte = ObtemDataSource();
    auto *grade = new QGridLayout(Cliente());
    auto rotulo = [this](const char *nome, const QString &caption) {
        auto *l = new TLabel(caption, Cliente());
        l->SetName(QString::fromLatin1(nome));
        return l;
    };
    auto dbedit = [this, fonte](const char *nome, const char *campo, int maximo, int largura) {
        auto *e = new TDBEdit(Cliente());
        e->SetName(QString::fromLatin1(nome));
        e->SetDataSource(fonte);
        e->SetDataField(QString::fromLatin1(campo));
        e->SetMaxLength(maximo);
        // A width of 0 leaves the edit free to fill its column: DBEditLocDes passes 40 and 0, so
        // it takes 40 characters and grows with the window, while DBEditLocCod passes 6 and 80 and
        // stops at 80 pixels.
        if (largura > 0)
            e->setMaximumWidth(largura);
        return e;
    };
    auto descricao = [this](const char *nome) {
        return CriaEditDescricao(Cliente(), QString::fromLatin1(nome));
    };
    auto botao = [this](const char *nome, const QString &hint) {
        auto *b = new TSpeedButton(Cliente());
        b->SetName(QString::fromLatin1(nome));
        b->setText(QStringLiteral("..."));
        b->SetHint(hint);
        // Starts disabled because the screen opens without an edit in progress; MudouEstado
        // enables the four list buttons.
        b->SetEnabled(false);
        return b;
    };
    // A code edit, its list button and its description edits on one line.
    auto linha = [grade](int row, TLabel *label, QList<QWidget *> controles) {
        grade->addWidget(label, row, 0);
        auto *h = new QHBoxLayout;
        // Plain TEdits, the descriptions, get stretch 1; code edits and buttons get 0. The second
        // cast keeps a TDBEdit out even if it also passes as a TEdit. In the municipality line the
        // stretches are 0, 0, 1 and 1, but EditMunUf is capped at 40 pixels, so EditMunDes takes
        // the remaining space.
        for (QWidget *c : controles)
            h->addWidget(c, dynamic_cast<TEdit *>(c) && !dynamic_cast<TDBEdit *>(c) ? 1 : 0);
        grade->addLayout(h, row, 1);
    };

    LabelLocCod = rotulo("LabelLocCod", QStringLiteral("Código"));
    DBEditLocCod = dbedit("DBEditLocCod", "loccod", 6, 80);
    // The code is shown but cannot be typed, and Tab passes over it, so entry begins at the
    // description.
    DBEditLocCod->SetReadOnly(true);
    DBEditLocCod->SetTabStop(false);
    DBEditLocCod->SetColor(clBtnFace);
    grade->addWidget(LabelLocCod, 0, 0);
    grade->addWidget(DBEditLocCod, 0, 1, Qt::AlignLeft);

    LabelLocDes = rotulo("LabelLocDes", QStringLiteral("Descrição"));
    DBEditLocDes = dbedit("DBEditLocDes", "locdes", 40, 0);
    grade->addWidget(LabelLocDes, 1, 0);
    grade->addWidget(DBEditLocDes, 1, 1);

    LabelPrac = rotulo("LabelPrac", QStringLiteral("Praça"));
    DBEditPracCod = dbedit("DBEditPracCod", "locpraccod", 6, 80);
    bbPrac = botao("bbPrac", QStringLiteral("Lista de praças"));
    EditPracDes = descricao("EditPracDes");
    linha(2, LabelPrac, {DBEditPracCod, bbPrac, EditPracDes});

    LabelMun = rotulo("LabelMun", QStringLiteral("Município"));
    DBEditMunCod = dbedit("DBEditMunCod", "locmuncod", 9, 100);
    bbCidade = botao("bbCidade", QStringLiteral("Lista de municípios"));
    EditMunDes = descricao("EditMunDes");
    EditMunUf = descricao("EditMunUf");
    EditMunUf->setMaximumWidth(40);
    linha(3, LabelMun, {DBEditMunCod, bbCidade, EditMunDes, EditMunUf});

    LabelRota = rotulo("LabelRota", QStringLiteral("Rota"));
    DBEditRotaCod = dbedit("DBEditRotaCod", "locrotacod", 6, 80);
    bbRota = botao("bbRota", QStringLiteral("Lista de rotas"));
    EditRotaDes = descricao("EditRotaDes");
    linha(4, LabelRota, {DBEditRotaCod, bbRota, EditRotaDes});

    LabelLocSeq = rotulo("LabelLocSeq", QStringLiteral("Sequência"));
    DBEditLocSeq = dbedit("DBEditLocSeq", "locseq", 3, 60);
    grade->addWidget(LabelLocSeq, 5, 0);
    grade->addWidget(DBEditLocSeq, 5, 1, Qt::AlignLeft);

    LabelLP = rotulo("LabelLP", QStringLiteral("Livro de Preços"));
    DBEditLPCod = dbedit("DBEditLPCod", "loclpcod", 6, 80);
    bbLP = botao("bbLP", QStringLiteral("Lista de livros de preços"));
    EditLPDes = descricao("EditLPDes");
    linha(6, LabelLP, {DBEditLPCod, bbLP, EditLPDes});

    LabelLocDist = rotulo("LabelLocDist", QStringLiteral("Distância(km)"));
    DBEditLocDist = dbedit("DBEditLocDist", "locdist", 5, 80);
    grade->addWidget(LabelLocDist, 7, 0);
    grade->addWidget(DBEditLocDist, 7, 1, Qt::AlignLeft);
    grade->setColumnStretch(1, 1);
    // Row 8 is empty and takes the spare height, which keeps rows 0 to 7 together at the top.
    grade->setRowStretch(8, 1);

    // One callback serves the four lookups; MontaSQLLookup tells them apart by the code edit
    // passed as sender.
    const TSQLLookupEvent sql = [this](QObject *s, int tipo, QString &texto) {
        MontaSQLLookup(s, tipo, texto);
    };
    TCriadorLookup::Create(DBEditPracCod, {EditPracDes}, bbPrac, sql);
    // The two description edits stand in the order of the columns the tipo 1 statement returns,
    // mundes and then munufsigla. Keep both lists in step when changing either.
    TCriadorLookup::Create(DBEditMunCod, {EditMunDes, EditMunUf}, bbCidade, sql);
    TCriadorLookup::Create(DBEditLPCod, {EditLPDes}, bbLP, sql);
    TCriadorLookup::Create(DBEditRotaCod, {EditRotaDes}, bbRota, sql);
    TCompCtrl::Cria(DBEditLocDes);
    TCompCtrl::Cria(DBEditLocSeq);
    TCompCtrl::Cria(DBEditLocDist)->AceitarDecimal();

    EstadoCRUD1->aoMudarDeEstado = [this](TEstadoTela estado) { MudouEstado(estado); };
    EstadoCRUD1->aoMudarDeRegistro = [this](TDataSet &d) { MudouRegistro(d); };
}

// Both callbacks capture this form, while EstadoCRUD1 comes from the base class and can outlive
// this destructor's body. Clearing them keeps a late state or record change, raised while the base
// is being torn down, from calling into a form that is already partly destroyed.
TFormLoc::~TFormLoc()
{
    EstadoCRUD1->aoMudarDeEstado = nullptr;
    EstadoCRUD1->aoMudarDeRegistro = nullptr;
}

// dmLocalidade_ starts null, so the first caller builds the module and later callers get the same
// DsLoc. The constructor makes sure this has happened, which is why the copy handler can use
// dmLocalidade_ without a test.
TDataSource *TFormLoc::ObtemDataSource()
{
    if (!dmLocalidade_)
        dmLocalidade_ = new TDMLocalidade(this);
    return dmLocalidade_->DsLoc;
}

// The order is a contract with the select in MudouRegistro: pracdes, mundes, munufsigla, lpdes,
// rotades. Moving an edit here without moving its column there would show a description in the
// wrong box.
QList<QWidget *> TFormLoc::EditsDescricao() const
{
    return {EditPracDes, EditMunDes, EditMunUf, EditLPDes, EditRotaDes};
}

void TFormLoc::MontaSQLLookup(QObject *sender, int tipo, QString &sql)
{
    // With another tipo, or a sender that is none of the four code edits, sql is left as the
    // caller passed it. Parameter :0 is a code for tipo 1 and a description pattern for tipo 2,
    // whose listings put the code column first.
    if (tipo != 1 && tipo != 2)
        return;
    const bool codigo = tipo == 1;
    if (sender == DBEditPracCod)
        sql = codigo ? QStringLiteral("select pracdes from prac where praccod = :0")
                     : QStringLiteral("select praccod,pracdes from prac where pracdes like :0 "
                                      "order by pracdes");
    else if (sender == DBEditMunCod)
        sql = codigo ? QStringLiteral("select mundes,munufsigla from mun where muncod=:0;")
                     : QStringLiteral("select muncod,mundes,munufsigla from mun where mundes "
                                      "like :0 order by mundes");
    else if (sender == DBEditLPCod)
        sql = codigo ? QStringLiteral("select lpdes from lp where lpcod=:0;")
                     : QStringLiteral("select lpcod,lpdes from lp where lpdes like :0 order by "
                                      "lpdes");
    else if (sender == DBEditRotaCod)
        sql = codigo ? QStringLiteral("select rotades from rota where rotacod=:0;")
                     : QStringLiteral("select rotacod,rotades from rota where rotades like :0 "
                                      "order by rotades");
}

// Any state but tetConsulta counts as editing. Browsing a loaded locality gives copy on and list
// buttons off; an insertion turns both round. Browsing an empty or closed query leaves copy off as
// well, since there is no row to copy.
void TFormLoc::MudouEstado(TEstadoTela estado)
{
    const bool editando = estado != tetConsulta;
    // The module may not exist yet when a state change arrives, hence the null test here and again
    // before q is used.
    const TQuery *q = dmLocalidade_ ? dmLocalidade_->QueryLoc : nullptr;
    tbCopiar->SetEnabled(!editando && q && q->Active() && !q->IsEmpty());
    for (TSpeedButton *b : {bbPrac, bbCidade, bbLP, bbRota})
        b->SetEnabled(editando);
}

void TFormLoc::MudouRegistro(TDataSet &dataSet)
{
    // Separate subselects, not joins, keep the row when a code is null or has no match: a locality
    // without a route still yields its place, municipality and price book, with rotades null. The
    // codes are read from the stored loc row by loccod, so codes typed but not yet saved do not
    // influence the result.
    PreencheControlesSQL(
        QStringLiteral("Select (select pracdes from prac where praccod=locpraccod) as pracdes, "
                       "(select mundes from mun where muncod=locmuncod) as mundes, "
                       "(select munufsigla from mun where muncod=locmuncod) as munufsigla, "
                       "(select lpdes from lp where lpcod=loclpcod) as lpdes, "
                       "(select rotades from rota where rotacod=locrotacod) "
                       "From loc where loccod = :0"),
        dataSet.FieldByName(QStringLiteral("loccod")).Value(), EditsDescricao());
}

// The checks and the save share one block, so an exception from a check skips Gravar and leaves
// the reporting to GravaMostrandoFalha.
void TFormLoc::tbGravarClick(QObject *)
{
    const TSQLLookupEvent sql = [this](QObject *s, int tipo, QString &texto) {
        MontaSQLLookup(s, tipo, texto);
    };
    GravaMostrandoFalha([&] {
        // The code being typed first, then every other code: a locality never points at a
        // place, municipality, price book or route that does not exist.
        ValidaCodigoExistente(ActiveControl(), sql);
        // The focused code edit is checked a second time here; the loop does not depend on where
        // the focus was.
        for (TDBEdit *codigo : {DBEditPracCod, DBEditMunCod, DBEditRotaCod, DBEditLPCod})
            ValidaCodigoExistente(codigo, sql);
        Controle()->Gravar();
    });
}

void TFormLoc::tbCopiarClick(QObject *)
{
    try {
        // EditsDescricao goes along with the data source because the descriptions are not bound to
        // fields, so copying the row's fields alone would not reach them.
        CopiaRegistro(dmLocalidade_->DsLoc, EditsDescricao(),
                      QStringLiteral("select * from loc where loccod=:0"),
                      dmLocalidade_->QueryLoc->FieldByName(QStringLiteral("loccod")).Value());
    } catch (const EAbort &) {
    } catch (const Exception &e) {
        MostraTextoExcecao(e);
    }
}
