/*
 * Edits one cfop row at a time through a cached query holding the code, nature, origin and return
 * code, while the description travels apart, through an unbound memo. Scrolling to a row loads
 * both descriptions with their own statements. Posting checks the code against the table, and the
 * after-post step then opens a transaction that applies the row first and the description second.
 * The cache is cleared when that transaction commits, so a refused save can be tried again. The
 * return code has a lookup whose statements leave out the code being edited.
 */
#include "registrations/FormCFOP.h"

#include "core/controls/CompCtrl.h"
#include "core/controls/FiltrosTecla.h"
#include "core/data/AtualizacoesCache.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/MontaSQLGravacao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormMens.h"
#include "core/forms/PrivilegiosTela.h"
#include "core/forms/RotinasCadastro.h"
#include "core/listings/BuscaCodigo.h"
#include "core/listings/EstadoLookup.h"
#include "core/listings/Listagens.h"
#include "core/printing/Listagem.h"
#include "core/system/Ajuda.h"
#include "core/text/Texto.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBRadioGroup.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Memo.h"
#include "platform/ui/Panel.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/ToolBar.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

QPointer<TFormCFOP> FormCFOP;

namespace {

const int ContextoAjuda = 29;

} // namespace

TFormCFOP::TFormCFOP(QWidget *parent) : TFormBase(parent)
{
    setObjectName(QStringLiteral("FormCFOP"));
    SetCaption(QStringLiteral("Manutenção de C.F.O.P.s - Códigos Fiscais de Operações"));
    SetKeyPreview(true);
    resize(620, 400);

    QueryCFOP = new TQuery(&dbvux(), this);
    QueryCFOP->setObjectName(QStringLiteral("QueryCFOP"));
    QueryCFOP->SQL().SetText(QStringLiteral("select *\nfrom cfop\nwhere cfopcod = :0"));
    QueryCFOP->AddField(QStringLiteral("cfopcod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Código"))
        .SetDisplayFormat(QStringLiteral("0000"))
        .SetRequired(true);
    QueryCFOP->AddField(QStringLiteral("cfopnat"), ftString, 1)
        .SetDisplayLabel(QStringLiteral("Natureza"));
    QueryCFOP->AddField(QStringLiteral("cfoporig"), ftString, 1)
        .SetDisplayLabel(QStringLiteral("Origem"));
    // Shown and written through MemoDes alone.
    QueryCFOP->AddField(QStringLiteral("cfopdes"), ftMemo)
        .SetDisplayLabel(QStringLiteral("Descrição"))
        .SetReadOnly(true);
    QueryCFOP->AddField(QStringLiteral("cfop_devolucao"), ftInteger)
        .SetDisplayLabel(QStringLiteral("CFOP de Devolução"));
    // A post only queues the row here; QueryCFOPAfterPost sends it with ApplyUpdates. Without the
    // cache the row would reach the database before the transaction that also carries the
    // description had been opened.
    QueryCFOP->SetCachedUpdates(true);

    // None of these statements touches cfopdes, which GravaDescricao writes by itself. The update
    // finds its row by the old code, so the code may be changed: 5102 retyped as 5103 sets cfopcod
    // to 5103 where cfopcod is 5102.
    UsCFOP = new TUpdateSQL(this);
    UsCFOP->setObjectName(QStringLiteral("UsCFOP"));
    UsCFOP->InsertSQL().SetText(
        QStringLiteral("insert into cfop (cfopcod, cfopnat, cfoporig, cfop_devolucao) values "
                       "(:cfopcod, :cfopnat, :cfoporig, :cfop_devolucao)"));
    UsCFOP->ModifySQL().SetText(QStringLiteral(
        "update cfop set cfopcod = :cfopcod, cfopnat = :cfopnat, cfoporig = :cfoporig, "
        "cfop_devolucao = :cfop_devolucao where cfopcod = :OLD_cfopcod"));
    UsCFOP->DeleteSQL().SetText(QStringLiteral("delete from cfop where cfopcod = :OLD_cfopcod"));
    QueryCFOP->SetUpdateObject(UsCFOP);

    DsCFOP = CriaFonteCadastro(this, QStringLiteral("DsCFOP"), QueryCFOP);

    TConfiguracaoCadastro c;
    c.Fonte = DsCFOP;
    c.Titulo = QStringLiteral("Cadastro de CFOP");
    c.DicaListagem = QStringLiteral("Listagem de Códigos Fiscais de Operações");
    c.PainelCodigo = pcNenhum;
    c.ContextoAjuda = ContextoAjuda;
    c.LigaCodigo = false; // the description memo and the return CFOP's, below
    c.SQLBusca = QStringLiteral("select cfopcod,Cast(cfopdes as varchar(200)) from cfop where "
                                "cfopdes like :0 order by cfopdes");
    c.CampoFocoBusca = QStringLiteral("cfopcod");
    c.TituloListagem = QStringLiteral("Códigos Fiscais de Operações");
    c.SQLListagem = QStringLiteral("select cfopcod,cfopdes from cfop order by cfopdes");
    new TControladorCadastro(this, c);

    // The controls must exist before the handlers below are attached to them, and the data source
    // before the controls, which bind to it as they are built. The dataset's own handlers come
    // last, when the memo and the edits they write to are in place.
    MontaTela();

    tbGravar->OnClick = {this, &TFormCFOP::tbGravarClick};
    tbExcluir->OnClick = {this, &TFormCFOP::tbExcluirClick};
    bbCFOPDev->OnClick = {this, [this](QObject *s) { bbCFOPDevClick(s); }};
    DBEdit7->OnChange = {this, [this](QObject *s) { DBEdit7Change(s); }};
    DBEdit7->OnEnter = {this, [this](QObject *s) { DBEdit7Enter(s); }};
    DBEdit7->OnExit = {this, [this](QObject *s) { DBEdit7Exit(s); }};
    DBEdit7->OnKeyPress = {this, [this](QObject *s, QChar &key) { DBEdit7KeyPress(s, key); }};

    DsCFOP->OnStateChange = {this, [this](QObject *s) { DsCFOPStateChange(s); }};
    QueryCFOP->AfterScroll = {this, [this](TDataSet &d) { QueryCFOPAfterScroll(d); }};
    QueryCFOP->AfterCancel = {this, [this](TDataSet &d) { QueryCFOPAfterCancel(d); }};
    QueryCFOP->OnNewRecord = {this, [this](TDataSet &d) { QueryCFOPNewRecord(d); }};
    QueryCFOP->AfterEdit = {this, [this](TDataSet &d) { QueryCFOPAfterEdit(d); }};
    QueryCFOP->BeforePost = {this, [this](TDataSet &d) { QueryCFOPBeforePost(d); }};
    QueryCFOP->AfterPost = {this, [this](TDataSet &d) { QueryCFOPAfterPost(d); }};
    QueryCFOP->AfterDelete = {this, [this](TDataSet &d) { QueryCFOPAfterDelete(d); }};
}

TFormCFOP::~TFormCFOP() = default;

void TFormCFOP::MontaTela()
{
    // Three columns: code, nature and origin share the first row, the description spans the second
    // and the return code the third. The stretch set at the end gives spare height to the
    // description and spare width to the origin column.
    auto *grade = new QGridLayout(Cliente());

    GroupBoxCodigo = new TGroupBox(QStringLiteral("Código"), Cliente());
    GroupBoxCodigo->SetName(QStringLiteral("GroupBoxCodigo"));
    auto *layoutCodigo = new QVBoxLayout(GroupBoxCodigo);
    DBEdit2 = new TDBEdit(GroupBoxCodigo);
    DBEdit2->SetName(QStringLiteral("DBEdit2"));
    DBEdit2->SetDataSource(DsCFOP);
    DBEdit2->SetDataField(QStringLiteral("cfopcod"));
    DBEdit2->SetMaxLength(4);
    DBEdit2->setMaximumWidth(70);
    layoutCodigo->addWidget(DBEdit2);
    layoutCodigo->addStretch(1);
    grade->addWidget(GroupBoxCodigo, 0, 0);

    DBRadioGroupNatureza = new TDBRadioGroup(Cliente());
    DBRadioGroupNatureza->SetName(QStringLiteral("DBRadioGroupNatureza"));
    DBRadioGroupNatureza->SetCaption(QStringLiteral("Natureza"));
    DBRadioGroupNatureza->Items().Add(QStringLiteral("Entrada"));
    DBRadioGroupNatureza->Items().Add(QStringLiteral("Saída"));
    // Items and Values pair up by position, so choosing the second item stores S. The same letter
    // differs between the two groups: E is an entry in cfopnat and an in-state operation in
    // cfoporig. A value added to one list needs its partner in the other.
    DBRadioGroupNatureza->Values().Add(QStringLiteral("E"));
    DBRadioGroupNatureza->Values().Add(QStringLiteral("S"));
    DBRadioGroupNatureza->SetDataSource(DsCFOP);
    DBRadioGroupNatureza->SetDataField(QStringLiteral("cfopnat"));
    grade->addWidget(DBRadioGroupNatureza, 0, 1);

    DBRadioGroupOrigem = new TDBRadioGroup(Cliente());
    DBRadioGroupOrigem->SetName(QStringLiteral("DBRadioGroupOrigem"));
    DBRadioGroupOrigem->SetCaption(QStringLiteral("Origem"));
    DBRadioGroupOrigem->Items().Add(QStringLiteral("Estadual"));
    DBRadioGroupOrigem->Items().Add(QStringLiteral("Interestadual"));
    DBRadioGroupOrigem->Items().Add(QStringLiteral("Fora do País"));
    DBRadioGroupOrigem->Values().Add(QStringLiteral("E"));
    DBRadioGroupOrigem->Values().Add(QStringLiteral("I"));
    DBRadioGroupOrigem->Values().Add(QStringLiteral("F"));
    DBRadioGroupOrigem->SetDataSource(DsCFOP);
    DBRadioGroupOrigem->SetDataField(QStringLiteral("cfoporig"));
    grade->addWidget(DBRadioGroupOrigem, 0, 2);

    GroupBoxDescricao = new TGroupBox(QStringLiteral("Descrição"), Cliente());
    GroupBoxDescricao->SetName(QStringLiteral("GroupBoxDescricao"));
    auto *layoutDescricao = new QVBoxLayout(GroupBoxDescricao);
    // Not bound to cfopdes, so typing here does not mark the dataset as changed; the comparison
    // with descricaoMemorizada_ is what reveals an edit. It starts read-only and AtualizaControles
    // opens it while a row is being inserted or edited.
    MemoDes = new TMemo(GroupBoxDescricao);
    MemoDes->SetName(QStringLiteral("MemoDes"));
    MemoDes->SetScrollBars(ssVertical);
    MemoDes->SetReadOnly(true);
    layoutDescricao->addWidget(MemoDes);
    grade->addWidget(GroupBoxDescricao, 1, 0, 1, 3);

    GroupBoxCFOPDev = new TGroupBox(QStringLiteral("CFOP de Devolução"), Cliente());
    GroupBoxCFOPDev->SetName(QStringLiteral("GroupBoxCFOPDev"));
    auto *layoutDev = new QHBoxLayout(GroupBoxCFOPDev);
    DBEdit7 = new TDBEdit(GroupBoxCFOPDev);
    DBEdit7->SetName(QStringLiteral("DBEdit7"));
    DBEdit7->SetDataSource(DsCFOP);
    DBEdit7->SetDataField(QStringLiteral("cfop_devolucao"));
    DBEdit7->SetMaxLength(9);
    DBEdit7->setMaximumWidth(90);
    layoutDev->addWidget(DBEdit7);
    bbCFOPDev = new TSpeedButton(GroupBoxCFOPDev);
    bbCFOPDev->SetName(QStringLiteral("bbCFOPDev"));
    bbCFOPDev->setText(QStringLiteral("..."));
    bbCFOPDev->SetHint(QStringLiteral("Listagem de CFOP's de devolução"));
    bbCFOPDev->SetEnabled(false);
    layoutDev->addWidget(bbCFOPDev);
    EditCFOPDevDes = new TEdit(GroupBoxCFOPDev);
    EditCFOPDevDes->SetName(QStringLiteral("EditCFOPDevDes"));
    EditCFOPDevDes->SetReadOnly(true);
    EditCFOPDevDes->SetCharCase(ecUpperCase);
    EditCFOPDevDes->SetTabStop(false);
    EditCFOPDevDes->SetColor(clBtnFace);
    layoutDev->addWidget(EditCFOPDevDes, 1);
    grade->addWidget(GroupBoxCFOPDev, 2, 0, 1, 3);

    grade->setColumnStretch(2, 1);
    grade->setRowStretch(1, 1);

    // The code and the description take the focus colour.
    TCompCtrl::Cria(DBEdit2)->AceitarNumeros();
    TCompCtrl::Cria(MemoDes);
}

// ---------------------------------------------------------------- form

bool TFormCFOP::Editando() const
{
    const TDataSetState estado = QueryCFOP->State();
    return estado == dsInsert || estado == dsEdit;
}

void TFormCFOP::AtualizaControles()
{
    // Runs on state changes, after a cancel and after a delete. The memo and the list button have
    // no field behind them, so nothing else switches them between browsing and editing.
    Cadastro()->AtualizaToolbar();
    const bool editando = Editando();
    MemoDes->SetReadOnly(!editando);
    bbCFOPDev->SetEnabled(editando);
}

// ---------------------------------------------------------------- return CFOP

QString TFormCFOP::CodigoEditado() const
{
    // A number, never typed text: the field holds an integer (no code yet counts as 0).
    const TField *campo =
        QueryCFOP->Active() ? QueryCFOP->FindField(QStringLiteral("cfopcod")) : nullptr;
    return QString::number(campo && !campo->IsNull() ? campo->AsInteger() : 0);
}

void TFormCFOP::MontaSQLLookup(QObject *, int tipo, QString &sql)
{
    // While 5102 is edited both statements carry "cfopcod <> 5102", so typing 5102 as its own
    // return code finds nothing. On a new row with no code yet the exclusion is "<> 0". Kind 1
    // expects a code in :0, kind 2 a like pattern; any other kind leaves sql as it came.
    const QString codigo = CodigoEditado();
    if (tipo == 1)
        sql = QStringLiteral("select cfopdes as Descrição from cfop where cfopcod = :0 and       "
                             "(cfopcod <> ") +
              codigo + QStringLiteral(") ");
    else if (tipo == 2)
        sql = QStringLiteral("select cfopcod as Código,cast(cfopdes as varchar(254)) as Descrição "
                             "from cfop where Cast(cfopcod as varchar(10)) like :0 and       "
                             "(cfopcod <> ") +
              codigo + QStringLiteral(")") + QStringLiteral("order by Descrição");
}

void TFormCFOP::DBEdit7Change(QObject *sender)
{
    LimpaDescricoesCodigo(sender, {EditCFOPDevDes});
}

void TFormCFOP::DBEdit7Enter(QObject *sender)
{
    RegistraCodigoEntrada(sender, {EditCFOPDevDes});
}

void TFormCFOP::DBEdit7Exit(QObject *)
{
    // Leading zeros are dropped before the comparison, so 05102 and 5102 are the same code and no
    // search runs. A different code is searched with both statements at hand, the description by
    // code and the listing. An unchanged one keeps the description on screen and marks the lookup
    // as finished.
    if (RemoveZerosEsquerda(DBEdit7->Text()) != CodigoLookupAtual) {
        QString sqlCodigo;
        QString sqlLista;
        MontaSQLLookup(DBEdit7, 1, sqlCodigo);
        MontaSQLLookup(DBEdit7, 2, sqlLista);
        BuscaPorCodigo(nullptr, DBEdit7, {EditCFOPDevDes}, true, true, bbCFOPDev, sqlLista,
                       sqlCodigo);
    } else {
        MemorizaDescricoes({EditCFOPDevDes}, u'p');
        LookupConcluido = true;
    }
}

void TFormCFOP::DBEdit7KeyPress(QObject *sender, QChar &key)
{
    // The space handler goes first and may blank the key it has used; the numeric filter then sees
    // only a key that is still there.
    EspacoAbreListagem(sender, key, QueryCFOP, bbCFOPDev);
    if (!key.isNull())
        FiltraTeclaNumerica(key);
}

void TFormCFOP::bbCFOPDevClick(QObject *)
{
    QString sqlLista;
    MontaSQLLookup(bbCFOPDev, 2, sqlLista);
    MostraListagem(nullptr, {DBEdit7}, true, true, true, sqlLista, {EditCFOPDevDes});
}

// ---------------------------------------------------------------- description

void TFormCFOP::CarregaDescricao()
{
    // The fields are added by the constructor and so exist even while the query is closed, which
    // is why the query's state is tested apart, before a value is read. Both texts come from the
    // database rather than from the row, so a reload after a cancel drops what was typed in the
    // memo.
    const bool ativo = QueryCFOP->Active();
    const TField &codigo = QueryCFOP->FieldByName(QStringLiteral("cfopcod"));
    if (ativo && !codigo.IsNull() && codigo.AsInteger() != 0)
        MemoDes->SetText(VarToStr(RetornaValorSQL(
            QStringLiteral("Select cfopdes from cfop where cfopcod = :0"), codigo.Value())));
    else
        MemoDes->Clear();
    // Remembered on both paths. With no current code the memo is empty and so is the remembered
    // text, so an untouched memo on a new row does not count as a change.
    descricaoMemorizada_ = MemoDes->Text();

    // The return CFOP's description goes with the code shown beside it.
    const TField &devolucao = QueryCFOP->FieldByName(QStringLiteral("cfop_devolucao"));
    if (ativo && !devolucao.IsNull())
        EditCFOPDevDes->SetText(VarToStr(RetornaValorSQL(
            QStringLiteral("select cfopdes from cfop where cfopcod = :0"), devolucao.Value())));
    else
        EditCFOPDevDes->Clear();
}

bool TFormCFOP::GravaDescricao()
{
    if (MemoDes->Text() == descricaoMemorizada_)
        return false;
    // The row is found by the code now in the field, not by the old one. QueryCFOPAfterPost
    // applies the row before calling this, so a code changed from 5102 to 5103 is already stored
    // as 5103, and a new code already has a row to update.
    ExecutaSQL(QStringLiteral("update cfop set cfopdes = :0 where cfopcod = :1"),
               VarArrayOf({Variant(MemoDes->Text()),
                           QueryCFOP->FieldByName(QStringLiteral("cfopcod")).Value()}));
    return true;
}

// ---------------------------------------------------------------- dataset

void TFormCFOP::DsCFOPStateChange(QObject *)
{
    AtualizaControles();
}

void TFormCFOP::QueryCFOPAfterScroll(TDataSet &)
{
    CarregaDescricao();
}

void TFormCFOP::QueryCFOPAfterCancel(TDataSet &dataSet)
{
    // The controller finishes the cancel before the descriptions are read, so they belong to the
    // row that is left as current. The dataset's cancel cannot restore the memo, which is no field
    // of it; the reload does.
    Cadastro()->AposCancelar(dataSet);
    CarregaDescricao();
    AtualizaControles();
}

void TFormCFOP::QueryCFOPNewRecord(TDataSet &dataSet)
{
    FocaCampoCodigo(dataSet.FindField(QStringLiteral("cfopcod")));
    // A new code starts as an in-state entry, so both radio groups show a choice from the
    // beginning.
    dataSet.FieldByName(QStringLiteral("cfopnat")).SetAsString(QStringLiteral("E"));
    dataSet.FieldByName(QStringLiteral("cfoporig")).SetAsString(QStringLiteral("E"));
}

void TFormCFOP::QueryCFOPAfterEdit(TDataSet &dataSet)
{
    // The code the row holds in the database (after a failed save, not the one typed then).
    codigoInicioEdicao_ = dataSet.FieldByName(QStringLiteral("cfopcod")).OldValue();
}

void TFormCFOP::QueryCFOPBeforePost(TDataSet &dataSet)
{
    const TField &codigo = dataSet.FieldByName(QStringLiteral("cfopcod"));
    // A new row whose save was refused is back in edit state but still counts as inserted in the
    // cache. The state alone would take it for an existing row and skip the check.
    const bool novo = dataSet.State() == dsInsert || dataSet.UpdateStatus() == usInserted;
    // An existing row is checked only when its code differs from the one recorded when the edit
    // began. Otherwise the query would find the row itself and refuse a save that changed, say,
    // only the nature. Abort stops the post before the save statements are built.
    if (novo || !SameFieldValue(codigo.Value(), codigoInicioEdicao_)) {
        if (ExisteRegistroSQL(QStringLiteral("select cfopcod from cfop where cfopcod=:0"),
                              codigo.Value())) {
            MostraMensagem(QStringLiteral("Código Fiscal de Operação já cadastrado."),
                           MENS_ADVERTENCIA);
            Abort();
        }
    }
    MontaSQLGravacao(DsCFOP, QStringLiteral("cfop"), Variant(QStringLiteral("cfopcod")));
}

void TFormCFOP::QueryCFOPAfterPost(TDataSet &)
{
    const bool pendentes = QueryCFOP->UpdatesPending();
    // A change of the description alone is a save too.
    if (!pendentes && MemoDes->Text() == descricaoMemorizada_)
        return;
    {
        // An exception leaves this block before Confirmar, so neither statement is confirmed. The
        // remembered description below stays as it was too, and the next attempt still sees the
        // memo as changed and writes it again.
        TEscopoTransacao transacao(this);
        if (pendentes)
            QueryCFOP->ApplyUpdates();
        GravaDescricao();
        transacao.Confirmar();
    }
    descricaoMemorizada_ = MemoDes->Text();
    if (pendentes) {
        // Inside somebody else's transaction the row is saved only when that one commits.
        QPointer<TQuery> query(QueryCFOP);
        // The action can run later than this method, when an outer transaction commits, and the
        // form may be gone by then. It therefore holds a guarded pointer to the query instead of
        // the form.
        TControleTransacao::AposConfirmar([query] {
            if (query)
                query->CommitUpdates();
        });
    }
}

void TFormCFOP::QueryCFOPAfterDelete(TDataSet &dataSet)
{
    AplicaExclusaoCadastro(*DsCFOP, dataSet, [this] { AtualizaControles(); });
}

// ---------------------------------------------------------------- toolbar

void TFormCFOP::tbGravarClick(QObject *)
{
    // A return CFOP whose lookup found nothing is refused, whatever control has the focus.
    if (Editando())
        ValidaCodigoExistente(
            DBEdit7, [this](QObject *s, int tipo, QString &sql) { MontaSQLLookup(s, tipo, sql); });
    // Posted but not written: back to edit with what was typed, to correct it and save again
    // or give it up. The error goes on to the application's handler.
    Cadastro()->Posta();
}

void TFormCFOP::tbExcluirClick(QObject *)
{
    if (!QueryCFOP->Active() || QueryCFOP->IsEmpty())
        return;
    // One row in gt naming this code is enough to refuse, hence the limit of 1. The memo's text
    // serves below as the record's name in the confirmation.
    if (Cadastro()->ExclusaoRejeitada(
            QStringLiteral("select gtcod from gt where gtcfopcod=:0 limit 1"),
            QStringLiteral(
                "Exclusão Rejeitada. C.F.O.P. está sendo utilizado em Grupos de Tributações!")))
        return;
    ConfirmaExcluiRegistro(DsCFOP, MemoDes->Text(), QStringLiteral("o Código Fiscal de Operação"));
}
