/*
 * Runs the editing cycle of a goal: one `meta` row in QMeta, its groups in QGrupo and the targets
 * per item in QItem, with derived screens supplying the kinds, the value columns and the item
 * statements through virtual methods. Scrolling a group filters the items to it, and every state
 * change of the goal switches the pickers and value columns between editing and browsing. Goal and
 * item changes stay cached until tbGravarClick writes both in one transaction. The handlers use
 * the pickers, buttons, item grid and QItem unchecked, so a derived screen must build them all
 * before it opens QMeta.
 */
#include "salesforce/FormMetaBase.h"

#include "core/controls/CompCtrl.h"
#include "core/controls/UtilTela.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/MontaSQLGravacao.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormMens.h"
#include "core/forms/PrivilegiosTela.h"
#include "core/forms/RotinasCadastro.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Colors.h"
#include "platform/ui/DBCheckBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/DBRadioGroup.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Label.h"
#include "platform/ui/Panel.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"
#include "registrations/MontagemTela.h"

#include <QGridLayout>

// Creates the goal and group datasets and wires their events, but opens nothing. QItem is left to
// CriaItens and ConcluiItens. The lambdas call the handlers through `this`, so an override such as
// QMetaAfterScroll in a derived screen is the one that runs when the event fires.
TFormMetaBase::TFormMetaBase(const QString &nome, const QString &caption, QWidget *parent)
    : TFormBase(parent)
{
    setObjectName(nome);
    SetCaption(caption);
    SetKeyPreview(true);

    QMeta = NovaQueryCadastro(this, QStringLiteral("QMeta"),
                              QStringLiteral("select * from meta where metacod=:0 "));
    NovosCampos(QMeta, 0,
                {{"metacod", ftInteger, 0, "Código"},
                 {"metausuparcod", ftInteger, 0, "Usuário"},
                 {"metahorario", ftDateTime, 0, "Horário"},
                 {"metades", ftString, 254, "Descrição", true},
                 {"metasta", ftString, 1, "Status", true},
                 {"metadtini", ftDate, 0, "Início"},
                 {"metadtfim", ftDate, 0, "Fim"},
                 {"metanumdia", ftInteger, 0, "Número de Dias"},
                 {"metagrupo", ftString, 60, "Grupo"},
                 {"metaitem", ftString, 60, "Item"},
                 {"metatipopremio", ftString, 1, "Tipo Prêmio"},
                 {"metavlpremio", ftFloat, 0, "Vl Prêmio"}});
    DsMeta = ConcluiQueryCadastro(this, QMeta, USMeta, QStringLiteral("USMeta"),
                                  QStringLiteral("DsMeta"),
                                  QStringLiteral("delete from meta where metacod = :OLD_metacod"));

    QGrupo = new TQuery(&dbvux(), this);
    QGrupo->setObjectName(QStringLiteral("QGrupo"));
    NovosCampos(QGrupo, 0,
                {{"grupocod", ftInteger, 0, "Código"},
                 {"grupodes", ftString, 100, "Descrição"},
                 {"qtdeitem", ftInteger, 0, ""}});
    DsGrupo = new TDataSource(this);
    DsGrupo->setObjectName(QStringLiteral("DsGrupo"));
    DsGrupo->SetDataSet(QGrupo);

    QMeta->AfterScroll = [this](TDataSet &) { QMetaAfterScroll(); };
    QMeta->BeforePost = [this](TDataSet &) { QMetaBeforePost(); };
    QGrupo->AfterScroll = [this](TDataSet &) { QGrupoAfterScroll(); };
    // Abort raises a silent exception that cancels the insert, so the group list holds only the
    // rows its statement returned.
    QGrupo->BeforeInsert = [](TDataSet &) { Abort(); };
    DsMeta->OnStateChange = {this, [this](QObject *) { DsMetaStateChange(); }};
}

TFormMetaBase::~TFormMetaBase() = default;

// Creates QItem with the columns common to the goal screens. ConcluiItens must come later, since
// it uses the dataset and these fields. Cached updates keep edited targets in memory until the
// goal is saved.
void TFormMetaBase::CriaItens()
{
    QItem = new TQuery(&dbvux(), this);
    QItem->setObjectName(QStringLiteral("QItem"));
    QItem->SetCachedUpdates(true);
    NovosCampos(QItem, 0,
                {{"grupocod", ftInteger, 0, "Grupo"},
                 {"itemcod", ftInteger, 0, "Código"},
                 {"itemdes", ftString, 100, "Descrição"},
                 {"metaigrupocod", ftInteger, 0, ""}});
}

void TFormMetaBase::ConcluiItens()
{
    // These columns identify the row and come from the statement. Locking them leaves only the
    // remaining fields open to typing.
    for (const char *c : {"grupocod", "itemcod", "itemdes"})
        QItem->FieldByName(QString::fromLatin1(c)).SetReadOnly(true);
    // The rows of one group are found by binary search: the statements read them by group.
    QItem->SetFilterKeyField(QStringLiteral("grupocod"));
    DsItem = new TDataSource(this);
    DsItem->setObjectName(QStringLiteral("DsItem"));
    DsItem->SetDataSet(QItem);
    QItem->BeforePost = [this](TDataSet &) { QItemBeforePost(); };
    // Rows are never added to the list.
    QItem->BeforeInsert = [](TDataSet &) { Abort(); };
}

TLabel *TFormMetaBase::Rotulo(const QString &texto, QWidget *controle)
{
    auto *l = new TLabel(texto, controle->parentWidget());
    l->setBuddy(controle);
    return l;
}

// Lays out the shared header fields and returns the grid so the caller can add its own. Cells 0
// and 1 of the first row are left free here, the prize type spans both rows in column 5, and the
// empty column 6 takes the spare width.
QGridLayout *TFormMetaBase::MontaCabecalhoMeta(QWidget *p)
{
    auto *g = new QGridLayout(p);
    g->setContentsMargins(4, 0, 4, 0);
    DBEditMetaDes = NovoDBEdit(p, "DBEditMetaDes", DsMeta, "metades", 254, 380);
    DBCheckBoxAtiva = NovoDBCheck(p, "DBCheckBoxAtiva", DsMeta, "metasta", QStringLiteral("Ativa"));
    DBCheckBoxAtiva->SetValueChecked(QStringLiteral("A"));
    DBCheckBoxAtiva->SetValueUnchecked(QStringLiteral("I"));
    g->addWidget(Rotulo(Txt("Descrição"), DBEditMetaDes), 0, 2);
    g->addWidget(DBEditMetaDes, 0, 3);
    g->addWidget(DBCheckBoxAtiva, 0, 4);

    DTPini = new TDateTimePicker(p);
    DTPini->SetName(QStringLiteral("DTPini"));
    DTPini->SetFormat(QStringLiteral("dd/MM/yyyy"));
    DTPfim = new TDateTimePicker(p);
    DTPfim->SetName(QStringLiteral("DTPfim"));
    DTPfim->SetFormat(QStringLiteral("dd/MM/yyyy"));
    DBEditNumDia = NovoDBEdit(p, "DBEditNumDia", DsMeta, "metanumdia", 5, 60);
    g->addWidget(Rotulo(Txt("Vigência"), DTPini), 1, 0);
    g->addLayout(LinhaControles({DTPini, new TLabel(Txt("até"), p), DTPfim}), 1, 1);
    g->addWidget(Rotulo(Txt("Número de Dias"), DBEditNumDia), 1, 2);
    g->addWidget(DBEditNumDia, 1, 3, Qt::AlignLeft);
    RadioGroupTipoPremio =
        NovoDBRadio(p, "RadioGroupTipoPremio", Txt("Tipo Prêmio"), DsMeta, "metatipopremio",
                    {QStringLiteral("% - Percentual"), QStringLiteral("$ - Valor")},
                    {QStringLiteral("P"), QStringLiteral("V")}, 2);
    g->addWidget(RadioGroupTipoPremio, 0, 5, 2, 1);
    g->setColumnStretch(6, 1);
    TCompCtrl::Cria(DBEditMetaDes)->AceitarMaiusculas();
    TCompCtrl::Cria(DBEditNumDia)->AceitarNumeros();
    DTPfim->OnChange = {this, [this](QObject *) { DTPfimChange(); }};
    return g;
}

// Builds the toolbar and title. `extras` runs after the editing buttons exist and before the
// separator and tbSair, so buttons it appends to ToolBar1 land between the two groups. It may be
// empty.
void TFormMetaBase::MontaBarra(const QString &titulo, const std::function<void()> &extras)
{
    ToolBar1 = CriaBarraBotoes(this);
    AdicionaBotoesEdicao(ToolBar1, tbNovo, tbAlterar, tbGravar, tbExcluir, tbBuscar);
    if (extras)
        extras();
    ToolBar1->AddSeparator();
    tbSair = AdicionaBotao(ToolBar1, QStringLiteral("tbSair"), QStringLiteral("&Sair"),
                           QStringLiteral("Retorna"), 3);
    AdicionaBarraTopo(ToolBar1);
    PanelTitulo = CriaPainelTitulo(this, titulo);
    AdicionaBarraTopo(PanelTitulo);
    tbNovo->OnClick = {this, &TFormMetaBase::tbNovoClick};
    tbAlterar->OnClick = {this, &TFormMetaBase::tbAlterarClick};
    tbGravar->OnClick = {this, &TFormMetaBase::tbGravarClick};
    tbExcluir->OnClick = {this, &TFormMetaBase::tbExcluirClick};
    tbSair->OnClick = {this, [this](QObject *) { Close(); }};
    StatusBar1->Panels()[2].SetWidth(520);
    StatusBar1->Panels()[2].SetText(
        Txt("F7 -> Repetir Valores Sobrescrevendo | F8 -> Repetir Valores ( somente os não "
            "informados)"));
}

// Replaces the statement of a query and opens it again. Both parameters are optional: `:0`
// receives the goal code and `:emp` the session's company only when the text contains them, so one
// routine serves statements with either, both or none.
void TFormMetaBase::ReabreQuery(TQuery *query, const QString &sql, int metacod)
{
    query->Close();
    query->SQL().SetText(sql);
    if (TParam *p = query->Params().FindParam(QStringLiteral("0")))
        p->SetAsInteger(metacod);
    if (TParam *p = query->Params().FindParam(QStringLiteral("emp")))
        p->SetAsInteger(Sessao.CodigoEmpresa);
    query->Open();
}

void TFormMetaBase::FormClose(QObject *sender, TCloseAction &action)
{
    FechaFormularioDataSet(this, QMeta);
    QItem->Close();
    QGrupo->Close();
    TFormBase::FormClose(sender, action);
}

void TFormMetaBase::FormKeyDown(QObject *sender, int &key, TShiftState shift)
{
    if (key == VK_F7 || key == VK_F8) {
        QWidget *ativo = ActiveControl();
        // The focus may be on a grid itself or on a child widget of the item grid, such as a
        // cell's editor, so both cases are tested.
        const bool emGrade =
            ativo && (qobject_cast<TDBGrid *>(ativo) != nullptr || DBGridItem->isAncestorOf(ativo));
        if (emGrade) {
            const bool sobrescrever = key == VK_F7;
            // Zeroing the key marks it as handled. The return then keeps it from
            // TrataTeclasCadastro and from the base form.
            key = 0;
            RepetirValores(sobrescrever);
            return;
        }
    }
    TrataTeclasCadastro(DsMeta, key, ContextoAjuda(), nullptr, this,
                        [&] { TFormBase::FormKeyDown(sender, key, shift); });
}

void TFormMetaBase::AbreMeta(int codigo)
{
    QMeta->Close();
    QMeta->Params()[0].SetAsInteger(codigo);
    QMeta->Open();
    // With no row to scroll to, the handler is called directly, so what depends on the goal is
    // also refreshed when the code matches nothing.
    if (QMeta->IsEmpty())
        QMetaAfterScroll();
}

// While carregando_ is set, the scrolls caused by loading the groups are ignored, and whoever set
// the flag is responsible for filtering afterwards.
void TFormMetaBase::QGrupoAfterScroll()
{
    if (!carregando_)
        FiltraItens();
}

// Shows only the items of the current group: with group 7 selected the filter becomes `grupocod =
// 7`, and with no group it becomes `grupocod = 0`. The previous value of carregando_ is restored
// rather than simply cleared, on failure too, so a call made during a larger load does not end
// that load's silence or trigger ItensMudaram early.
void TFormMetaBase::FiltraItens()
{
    if (!QItem->Active())
        return;
    // A row still being edited is posted first, because changing the filter moves the cursor off
    // it. The post also runs QItemBeforePost on that row.
    if (QItem->EmEdicao())
        QItem->Post();
    const int grupo = QGrupo->Active() && !QGrupo->IsEmpty()
                          ? QGrupo->FieldByName(QStringLiteral("grupocod")).AsInteger()
                          : 0;
    // The rows' scrolls meanwhile do not read what follows them: it is read once, at the end.
    const bool carregando = carregando_;
    carregando_ = true;
    try {
        QItem->SetFilter(QStringLiteral("grupocod = ") + QString::number(grupo));
        QItem->SetFiltered(true);
        QItem->First();
    } catch (...) {
        carregando_ = carregando;
        throw;
    }
    carregando_ = carregando;
    if (!carregando_)
        ItensMudaram();
}

void TFormMetaBase::QItemBeforePost()
{
    AjustaLinhaMeta(*QItem, ColunasMeta().Objetivos);
}

// Matches the screen to the state of QMeta. It is also called by hand after saving and deleting,
// so it must stay safe to repeat.
void TFormMetaBase::DsMetaStateChange()
{
    AtualizaBotoesToolbarPermissoes(DsMeta, this, PodeIncluir_, PodeExcluir_, PodeAlterar_);
    const TDataSetState estado = QMeta->State();
    const bool editando = estado == dsEdit || estado == dsInsert;
    DTPini->setEnabled(editando);
    DTPfim->setEnabled(editando);
    DBGridItem->SetReadOnly(!editando);
    for (int i = 0; i < DBGridItem->Columns().Count(); ++i) {
        TColumn *c = DBGridItem->Columns()[i];
        // Only the columns listed by ColunasMeta are unlocked and recoloured. The others keep the
        // settings the screen gave them.
        if (!ColunasMeta().Colunas.contains(c->FieldName()))
            continue;
        c->SetReadOnly(!editando);
        c->SetColor(editando ? clWhite : clInfoBk);
    }
    EstadoMudou(editando);
}

// The count is the difference between the two dates, without counting the first day: 1 March to 31
// March gives 30. Outside editing it does nothing, so moving the picker to show a stored goal
// leaves the record alone.
void TFormMetaBase::DTPfimChange()
{
    if (!QMeta->EmEdicao())
        return;
    QMeta->FieldByName(QStringLiteral("metanumdia"))
        .SetAsInteger(int(DTPini->Date().daysTo(DTPfim->Date())));
}

void TFormMetaBase::tbNovoClick(QObject *)
{
    const QDate hoje = DataHoraServidor().date();
    const QDate inicio = InicioNovaMeta(hoje);
    // The pickers first: the insert loads the rows for the new period.
    DTPini->SetDate(inicio);
    DTPfim->SetDate(hoje);
    QMeta->Insert();
    // Zero marks a goal that has no number yet. QMetaBeforePost looks for it to decide whether to
    // draw one from the sequence.
    QMeta->FieldByName(QStringLiteral("metacod")).SetAsInteger(0);
    QMeta->FieldByName(QStringLiteral("metasta")).SetAsString(QStringLiteral("A"));
    QMeta->FieldByName(QStringLiteral("metadtini")).SetAsDate(inicio);
    QMeta->FieldByName(QStringLiteral("metadtfim")).SetAsDate(hoje);
    DBEditMetaDes->SetFocus();
}

void TFormMetaBase::tbAlterarClick(QObject *)
{
    if (QMeta->Active() && !QMeta->IsEmpty())
        QMeta->Edit();
}

// Completes the goal row just before it is posted. The pickers are not bound to the dataset, so
// their dates reach the record here, and the kinds come from the derived screen's GrupoMeta and
// ItemMeta.
void TFormMetaBase::QMetaBeforePost()
{
    QMeta->FieldByName(QStringLiteral("metadtini")).SetAsDate(DTPini->Date());
    QMeta->FieldByName(QStringLiteral("metadtfim")).SetAsDate(DTPfim->Date());
    QMeta->FieldByName(QStringLiteral("metagrupo"))
        .SetAsString(TipoGrupoMetaParaTexto(GrupoMeta()));
    QMeta->FieldByName(QStringLiteral("metaitem")).SetAsString(TipoItemMetaParaTexto(ItemMeta()));
    if (Sessao.CodigoUsuario > 0)
        QMeta->FieldByName(QStringLiteral("metausuparcod")).SetAsInteger(Sessao.CodigoUsuario);
    else
        QMeta->FieldByName(QStringLiteral("metausuparcod")).Clear();
    QMeta->FieldByName(QStringLiteral("metahorario")).SetAsDateTime(DataHoraServidor());
    // Equal dates pass, giving a one-day goal. Abort cancels the post, and tbGravarClick catches
    // it quietly because the message has already been shown.
    if (DTPfim->Date() < DTPini->Date()) {
        MostraMensagem(Txt("A data de Início deve ser anterior à data de Fim da Meta."),
                       MENS_ADVERTENCIA);
        Abort();
    }
    MontaSQLGravacao(DsMeta, QStringLiteral("meta"), Variant(QStringLiteral("metacod")));
    TField &codigo = QMeta->FieldByName(QStringLiteral("metacod"));
    // The number is drawn after the period check because a sequence value is not given back: a
    // rejected goal uses none. A code other than zero is kept, so altering a goal never renumbers
    // it.
    if (codigo.AsInteger() == 0) {
        codigo.SetAsInteger(
            RetornaValorSQL(QStringLiteral("select nextval ('meta_metacod_seq')")).AsInteger());
    }
}

// Moves both lists to an item and tells whether it was found. The group goes first because QItem
// is filtered to one group: looking for item 12 of group 3 while group 5 is shown would fail until
// the group's scroll has changed the filter.
bool TFormMetaBase::LocalizarItem(int grupo, int item)
{
    if (!QItem->Active())
        return false;
    if (QGrupo->Active() && QGrupo->FieldByName(QStringLiteral("grupocod")).AsInteger() != grupo)
        QGrupo->Locate(QStringLiteral("grupocod"), Variant(grupo));
    return QItem->Locate(QStringLiteral("grupocod;itemcod"), VarArrayOf({grupo, item}));
}

// Opens no transaction of its own and relies on the one in tbGravarClick. The goal must already be
// posted, since its code, possibly just drawn, is what links the target rows to it.
void TFormMetaBase::GravarItens()
{
    GravaItensMeta(QMeta->FieldByName(QStringLiteral("metacod")).AsInteger(), *QItem,
                   ColunasMeta());
}

// Saves in two stages: validation and posting to the cache, then writing to the database. A
// failure in the first stage returns before a transaction is opened.
void TFormMetaBase::tbGravarClick(QObject *)
{
    try {
        if (!ValidaItens())
            return;
        RegistraDigitado(QMeta);
        QMeta->Post();
    } catch (const EAbort &) {
        return;
    } catch (const Exception &e) {
        MostraFalhaGravacao(e);
        return;
    }
    // Items count separately from the goal, so a change to targets alone is still saved. With
    // neither pending there is nothing to write.
    const bool itensPendentes = QItem->Active() && QItem->UpdatesPending();
    if (!QMeta->UpdatesPending() && !itensPendentes)
        return;
    try {
        TEscopoTransacao transacao(this);
        // The goal row goes before its targets, so that they refer to a goal already written.
        if (QMeta->UpdatesPending())
            QMeta->ApplyUpdates();
        GravarItens();
        transacao.Confirmar();
        // The cached changes are accepted only after the transaction is confirmed. Doing it
        // earlier would lose the record of what is still unsaved if a later write failed.
        QMeta->CommitUpdates();
        if (QItem->Active())
            QItem->CommitUpdates();
    } catch (const EAbort &) {
        // The goal returns to editing and the group filter is applied again, so the user can
        // correct the data and save once more.
        VoltaEdicaoAposFalha(QMeta);
        FiltraItens();
        return;
    } catch (const Exception &e) {
        VoltaEdicaoAposFalha(QMeta);
        FiltraItens();
        MostraMensagem(e.Message(), MENS_ADVERTENCIA);
        return;
    }
    QMetaAfterScroll();
    DsMetaStateChange();
}

void TFormMetaBase::tbExcluirClick(QObject *)
{
    if (!QMeta->Active() || QMeta->IsEmpty())
        return;
    if (MostraMensagem(QStringLiteral("Tem certeza que deseja excluir essa meta?"),
                       MENS_CONFIRMACAO) != mrYes)
        return;
    // The code is read before the deletion, while the row is still current. The targets are then
    // removed before the goal they belong to, in the same transaction, so a failure undoes both.
    const int codigo = QMeta->FieldByName(QStringLiteral("metacod")).AsInteger();
    try {
        TEscopoTransacao transacao(this);
        ExecutaSQL(QStringLiteral("delete from metai where metaimetacod =:0"), Variant(codigo));
        QMeta->Delete();
        QMeta->ApplyUpdates();
        transacao.Confirmar();
        QMeta->CommitUpdates();
    } catch (const Exception &e) {
        // Restores the goal removed from the cache. The test matters because the failure may have
        // come from the targets' statement, before the goal was touched.
        if (QMeta->UpdatesPending())
            QMeta->CancelUpdates();
        MostraMensagem(e.Message(), MENS_ADVERTENCIA);
    }
    QMetaAfterScroll();
    DsMetaStateChange();
}

// Returns null when the selected column is not one of the value columns, which keeps codes and
// descriptions from being repeated down the list.
TField *TFormMetaBase::ColunaValorSelecionada() const
{
    TField *campo = DBGridItem->SelectedField();
    if (campo && ColunasMeta().Colunas.contains(campo->FieldName()))
        return campo;
    return nullptr;
}

void TFormMetaBase::RepetirValores(bool sobrescrever)
{
    if (!QMeta->EmEdicao() || !QItem->Active() || QItem->IsEmpty())
        return;
    TField *coluna = ColunaValorSelecionada();
    if (!coluna)
        return;
    if (MostraMensagem(
            QStringLiteral("Tem certeza que deseja repetir os valores desse registro para os "
                           "demais?"),
            MENS_CONFIRMACAO) != mrYes)
        return;
    // Posting first puts the value just typed into the row, so that it is the one copied to the
    // others.
    if (QItem->EmEdicao())
        QItem->Post();
    RepeteValorMeta(*QItem, *coluna, sobrescrever, ColunasLimpasNaRepeticao());
    ItensMudaram();
}
