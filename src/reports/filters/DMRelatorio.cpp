/*
 * Keeps a report row and its menu row in step through two cached-update queries whose events are
 * wired in the constructor. Scrolling or opening the report reads its menu row, editing it opens
 * the menu row for editing, and posting it fills in the key and then posts the menu row. Nothing
 * reaches the database at a post: Gravar applies both caches in one transaction, while a deletion
 * is written at once by the delete handlers. The order of the two tables matters throughout,
 * because the menu row carries the report's code.
 */
#include "reports/filters/DMRelatorio.h"

#include "core/data/AtualizacoesCache.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/forms/RotinasCadastro.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"

namespace {

// True while the row has changes still to be posted or cancelled; Post and Cancel below are
// guarded with it.
bool Editando(const TDataSet &d)
{
    return d.State() == dsEdit || d.State() == dsInsert;
}

} // namespace

TDMRelatorio::TDMRelatorio(QObject *owner) : QObject(owner)
{
    // Any number of screens may hold one.
    setObjectName(QString());

    QRelatorio = new TQuery(&dbvux(), this);
    QRelatorio->setObjectName(QStringLiteral("QRelatorio"));
    QRelatorio->SQL().Add(QStringLiteral("select *"));
    QRelatorio->SQL().Add(QStringLiteral("from relatorio"));
    QRelatorio->SQL().Add(QStringLiteral("where relatoriocod = :0"));
    QRelatorio->AddField(QStringLiteral("relatoriocod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Código"));
    QRelatorio->AddField(QStringLiteral("relatoriodes"), ftString, 100)
        .SetDisplayLabel(QStringLiteral("Nome"))
        .SetRequired(true);
    QRelatorio->AddField(QStringLiteral("relatorioarqjasper"), ftString, 254)
        .SetDisplayLabel(QStringLiteral("Arquivo Jasper"))
        .SetRequired(true);
    QRelatorio->AddField(QStringLiteral("relatorioxml"), ftMemo);
    QRelatorio->SetCachedUpdates(true);

    UsRelatorio = new TUpdateSQL(this);
    UsRelatorio->setObjectName(QStringLiteral("UsRelatorio"));
    // The statement leaves out relatorioxml although the query reads it, so saving the other
    // fields cannot put an old definition back over a newer one. The OLD_ parameter finds the row
    // by the key it had when read.
    UsRelatorio->ModifySQL().SetText(QStringLiteral(
        "update relatorio set relatoriocod = :relatoriocod, relatoriodes = :relatoriodes, "
        "relatorioarqjasper = :relatorioarqjasper where relatoriocod = :OLD_relatoriocod"));
    UsRelatorio->InsertSQL().SetText(
        QStringLiteral("insert into relatorio (relatoriocod, relatoriodes, relatorioarqjasper) "
                       "values (:relatoriocod, :relatoriodes, :relatorioarqjasper)"));
    UsRelatorio->DeleteSQL().SetText(
        QStringLiteral("delete from relatorio where relatoriocod = :OLD_relatoriocod"));
    QRelatorio->SetUpdateObject(UsRelatorio);
    DsRelatorio = CriaFonteCadastro(this, QStringLiteral("DsRelatorio"), QRelatorio);

    QMenuRel = new TQuery(&dbvux(), this);
    QMenuRel->setObjectName(QStringLiteral("QMenuRel"));
    QMenuRel->SQL().Add(QStringLiteral("select *"));
    QMenuRel->SQL().Add(QStringLiteral("from menurel"));
    QMenuRel->SQL().Add(QStringLiteral("where menurelatoriocod = :0"));
    QMenuRel->AddField(QStringLiteral("menucod"), ftInteger);
    QMenuRel->AddField(QStringLiteral("menudes"), ftString, 100);
    QMenuRel->AddField(QStringLiteral("menugrupo"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Menu Pai"));
    QMenuRel->AddField(QStringLiteral("menuatalho"), ftString, 20);
    QMenuRel->AddField(QStringLiteral("menuform"), ftString, 20);
    QMenuRel->AddField(QStringLiteral("menuativo"), ftString, 1);
    QMenuRel->AddField(QStringLiteral("menu_secreto"), ftString, 1);
    QMenuRel->AddField(QStringLiteral("menurelatoriocod"), ftInteger);
    QMenuRel->AddField(QStringLiteral("menugrupo_chave"), ftInteger);
    QMenuRel->SetCachedUpdates(true);

    UsMenuRel = new TUpdateSQL(this);
    UsMenuRel->setObjectName(QStringLiteral("UsMenuRel"));
    // Field menugrupo_chave is read by the query but is in neither the update nor the insert, so a
    // value set in it is not stored.
    UsMenuRel->ModifySQL().SetText(QStringLiteral(
        "update menurel set menucod = :menucod, menudes = :menudes, menugrupo = :menugrupo, "
        "menuatalho = :menuatalho, menuform = :menuform, menuativo = :menuativo, "
        "menu_secreto = :menu_secreto, menurelatoriocod = :menurelatoriocod "
        "where menucod = :OLD_menucod"));
    UsMenuRel->InsertSQL().SetText(QStringLiteral(
        "insert into menurel (menucod, menudes, menugrupo, menuatalho, menuform, menuativo, "
        "menu_secreto, menurelatoriocod) values (:menucod, :menudes, :menugrupo, :menuatalho, "
        ":menuform, :menuativo, :menu_secreto, :menurelatoriocod)"));
    UsMenuRel->DeleteSQL().SetText(
        QStringLiteral("delete from menurel where menucod = :OLD_menucod"));
    QMenuRel->SetUpdateObject(UsMenuRel);
    DsMenuRel = CriaFonteCadastro(this, QStringLiteral("DsMenuRel"), QMenuRel);

    QRelatorio->OnNewRecord = {this, [this](TDataSet &d) { QRelatorioNewRecord(d); }};
    QRelatorio->AfterScroll = {this, [this](TDataSet &d) { QRelatorioAfterScroll(d); }};
    // An open without a row scrolls nowhere: the (empty) menu row is read all the same.
    QRelatorio->AfterOpen = {this, [this](TDataSet &d) { QRelatorioAfterScroll(d); }};
    QRelatorio->AfterEdit = {this, [this](TDataSet &d) { QRelatorioAfterEdit(d); }};
    QRelatorio->BeforePost = {this, [this](TDataSet &d) { QRelatorioBeforePost(d); }};
    QRelatorio->AfterDelete = {this, [this](TDataSet &d) { QRelatorioAfterDelete(d); }};
    QMenuRel->OnNewRecord = {this, [this](TDataSet &d) { QMenuRelNewRecord(d); }};
    QMenuRel->BeforePost = {this, [this](TDataSet &d) { QMenuRelBeforePost(d); }};
    QMenuRel->AfterDelete = {this, [this](TDataSet &d) { QMenuRelAfterDelete(d); }};
}

TDMRelatorio::~TDMRelatorio() = default;

void TDMRelatorio::AbreMenuRel()
{
    // The query is closed and opened again because a new parameter value takes effect only at the
    // next Open. With no current report the code is 0, the same placeholder new rows carry until
    // they are posted.
    QMenuRel->Close();
    QMenuRel->Params()[0].SetValue(
        QRelatorio->Active() && !QRelatorio->IsEmpty()
            ? QRelatorio->FieldByName(QStringLiteral("relatoriocod")).Value()
            : Variant(0));
    QMenuRel->Open();
}

void TDMRelatorio::QRelatorioNewRecord(TDataSet &dataSet)
{
    dataSet.FieldByName(QStringLiteral("relatoriocod")).SetAsInteger(0);
}

void TDMRelatorio::QRelatorioAfterScroll(TDataSet &)
{
    // A new report row has no menu row to read: the one inserted beside it stays.
    if (QRelatorio->State() != dsInsert)
        AbreMenuRel();
}

void TDMRelatorio::QRelatorioAfterEdit(TDataSet &)
{
    // When the menu row is already being edited or inserted it is left alone, so what was entered
    // there is kept.
    if (!Editando(*QMenuRel))
        QMenuRel->Edit(); // a report without a menu row gets one
}

void TDMRelatorio::QRelatorioBeforePost(TDataSet &dataSet)
{
    // Both checks come before the code is drawn, so a row refused here uses up no sequence number.
    VerificaCamposObrigatorios(*DsRelatorio);
    VerificaCamposObrigatorios(*DsMenuRel);
    // Replaces the placeholder 0 from QRelatorioNewRecord; an edited report keeps its code.
    if (dataSet.State() == dsInsert)
        dataSet.FieldByName(QStringLiteral("relatoriocod"))
            .SetValue(
                RetornaValorSQL(QStringLiteral("select nextval ('relatorio_relatoriocod_seq')")));
    // Must follow the assignment of the code: QMenuRelBeforePost copies relatoriocod from the
    // report, and posting the menu row earlier would link it to report 0.
    if (Editando(*QMenuRel))
        QMenuRel->Post();
}

void TDMRelatorio::QMenuRelNewRecord(TDataSet &dataSet)
{
    dataSet.FieldByName(QStringLiteral("menucod")).SetAsInteger(0);
}

void TDMRelatorio::QMenuRelBeforePost(TDataSet &dataSet)
{
    // Read from the report's current row, so QRelatorio must stand on the report this menu row
    // belongs to.
    const TField &codigo = QRelatorio->FieldByName(QStringLiteral("relatoriocod"));
    dataSet.FieldByName(QStringLiteral("menurelatoriocod")).SetValue(codigo.Value());
    if (dataSet.State() == dsInsert)
        dataSet.FieldByName(QStringLiteral("menucod"))
            .SetValue(RetornaValorSQL(QStringLiteral("select nextval ('menurel_menucod_seq')")));
    // Report 12 gives "rel12". TDMXMLRelatorio takes this value as the base name of the definition
    // file, so a change to the pattern also changes which file an export writes.
    dataSet.FieldByName(QStringLiteral("menuform"))
        .SetAsString(QStringLiteral("rel") + codigo.AsString());
    // Copied at every post, so renaming the report renames its menu entry and a text set directly
    // in menudes is overwritten.
    dataSet.FieldByName(QStringLiteral("menudes"))
        .SetAsString(QRelatorio->FieldByName(QStringLiteral("relatoriodes")).AsString());
    dataSet.FieldByName(QStringLiteral("menuatalho")).SetAsString(QString());
    dataSet.FieldByName(QStringLiteral("menuativo")).SetAsString(QStringLiteral("S"));
    dataSet.FieldByName(QStringLiteral("menu_secreto")).SetAsString(QStringLiteral("N"));
}

void TDMRelatorio::Gravar(const std::function<void()> &naTransacao)
{
    // Posting the report fires QRelatorioBeforePost, which posts the menu row as well.
    if (Editando(*QRelatorio))
        QRelatorio->Post();
    // Still needed for a menu row edited while the report itself is not, since no report post
    // carries it along then.
    if (Editando(*QMenuRel))
        QMenuRel->Post();
    {
        // The report goes first because the menu row's foreign key refers to it. The callback runs
        // after both, so a new report's row already exists when the callback updates it. An
        // exception leaves the block before Confirmar, and the scope then rolls everything back.
        TEscopoTransacao transacao(this);
        QRelatorio->ApplyUpdates();
        QMenuRel->ApplyUpdates();
        if (naTransacao)
            naTransacao();
        transacao.Confirmar();
    }
    // The caches are cleared only once the transaction is confirmed; clearing them earlier would
    // lose the pending changes if the commit failed, and a second attempt would have nothing to
    // write.
    QRelatorio->CommitUpdates();
    QMenuRel->CommitUpdates();
}

// Relies on QMenuRel still standing on the deleted report's menu row; if it had been read again
// for another report, that report's menu row would be deleted instead.
void TDMRelatorio::QRelatorioAfterDelete(TDataSet &)
{
    // The menu row and the report go together: the menu row first, as its key refers to the
    // report; a report without a menu row goes alone.
    excluindoRelatorio_ = true;
    try {
        // An open edit is dropped first. If it was an insert never posted, the dataset is empty
        // afterwards and the deletion below is skipped.
        if (Editando(*QMenuRel))
            QMenuRel->Cancel();
        // This fires QMenuRelAfterDelete, which would write the deletion in a transaction of its
        // own; excluindoRelatorio_ holds it back so both rows go in the one below.
        if (QMenuRel->Active() && !QMenuRel->IsEmpty())
            QMenuRel->Delete();
        {
            TEscopoTransacao transacao(this);
            // The reverse of the order in Gravar: while the menu row exists, its foreign key
            // stands in the way of deleting the report.
            QMenuRel->ApplyUpdates();
            QRelatorio->ApplyUpdates();
            transacao.Confirmar();
        }
        QMenuRel->CommitUpdates();
        QRelatorio->CommitUpdates();
        excluindoRelatorio_ = false;
    } catch (...) {
        // Reset on this path too, or later deletions of a menu row alone would never be written.
        excluindoRelatorio_ = false;
        // Cancelling the cached deletions brings the rows back on screen, matching the database
        // after the rollback; the same exception then goes on to the caller.
        if (QMenuRel->UpdatesPending())
            QMenuRel->CancelUpdates();
        if (QRelatorio->UpdatesPending())
            QRelatorio->CancelUpdates();
        throw;
    }
}

void TDMRelatorio::QMenuRelAfterDelete(TDataSet &dataSet)
{
    if (excluindoRelatorio_)
        return; // written with the report's deletion
    try {
        // A menu row deleted on its own is written immediately, without waiting for Gravar.
        AplicaAtualizacoesTransacao(*DsMenuRel);
    } catch (...) {
        if (dataSet.UpdatesPending())
            dataSet.CancelUpdates();
        throw;
    }
}
