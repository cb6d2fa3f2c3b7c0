/*
 * Keeps a query, its update object and its data source working together on one table, taking the
 * table, key and sequence names from the SQL a descendant designed. DataModuleCreate must run
 * before Abrir, since Abrir and AbrirComFiltro rebuild the query from the text it saves. A new row
 * gets its defaults in QNewRecord and its key in QBeforePost, then waits as a cached update.
 * Gravar posts and applies it, details included, in one transaction, and the cache is marked as
 * saved only after the commit.
 */
#include "core/data/DataModuleBase.h"

#include "core/data/AtualizacoesCache.h"
#include "core/data/Conexao.h"
#include "core/data/ControleTransacao.h"
#include "core/data/ModeloBase.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"

#include <QPointer>

#include <utility>

namespace {

// Same length as the text, so positions found in it hold in the original.
QString SemAcentos(const QString &texto)
{
    QString resultado = texto;
    for (QChar &c : resultado) {
        // Decomposition turns "ã" into "a" plus a combining tilde; keeping only the first unit
        // drops the mark, so "não" becomes "nao".
        const QString decomposto = QString(c).normalized(QString::NormalizationForm_D);
        if (!decomposto.isEmpty())
            c = decomposto.at(0);
    }
    return resultado;
}

} // namespace

TDataModuleBase::TDataModuleBase(QObject *parent)
    : QObject(parent)
    , q_(new TQuery(&dbvux(), this))
    , us_(new TUpdateSQL(this))
    , ds_(new TDataSource(this))
{
    q_->SetCachedUpdates(true);
    q_->SetUpdateObject(us_);
    ds_->SetDataSet(q_);
    ds_->SetAutoEdit(false);

    // The handlers test observador_ when they fire, not now, so an observer may be attached,
    // replaced or removed at any time.
    ds_->OnStateChange = {this, [this](QObject *sender) {
                              if (observador_)
                                  observador_->EstadoMudou(sender);
                          }};
    q_->AfterCancel = {this, [this](TDataSet &d) {
                           if (observador_)
                               observador_->AposCancelar(d);
                       }};
    q_->AfterEdit = {this, [this](TDataSet &d) {
                         if (observador_)
                             observador_->AposEditar(d);
                     }};
    q_->AfterDelete = {this, [this](TDataSet &d) {
                           if (observador_)
                               observador_->AposExcluir(d);
                       }};
    q_->AfterScroll = {this, [this](TDataSet &d) { QAfterScroll(d); }};
    q_->BeforeDelete = {this, [this](TDataSet &d) {
                            if (observador_)
                                observador_->AntesExcluir(d);
                        }};
    // In a Gravar that posts, the observer hears AposGravar twice: here, still inside the
    // transaction, and again once the transaction block has ended.
    q_->AfterPost = {this, [this](TDataSet &d) {
                         if (observador_)
                             observador_->AposGravar(d);
                     }};
    q_->BeforePost = {this, [this](TDataSet &d) { QBeforePost(d); }};
    q_->OnNewRecord = {this, [this](TDataSet &d) { QNewRecord(d); }};
}

TDataModuleBase::~TDataModuleBase()
{
    // An event raised while the module is being torn down then reaches no observer.
    observador_ = nullptr;
}

void TDataModuleBase::DataModuleCreate()
{
    setObjectName(QString()); // any number of instances may exist at once

    const QString insercao = us_->InsertSQL().Text();
    const int into = insercao.indexOf(QStringLiteral("into"), 0, Qt::CaseInsensitive);
    if (into >= 0) {
        // In "insert into caixa (codigo)", "into" is at 7 and the parenthesis at 18, so the 7
        // characters from 11 are trimmed to "caixa". Without a parenthesis the rest of the text is
        // taken.
        const int inicio = into + 4;
        const int parenteses = insercao.indexOf(QLatin1Char('('), inicio);
        nomeTabela_ = insercao.mid(inicio, parenteses < 0 ? -1 : parenteses - inicio).trimmed();
    }

    QList<Variant> chaves;
    const QString alteracao = us_->ModifySQL().Text();
    const QString marca = QStringLiteral(":OLD_");
    // Each name runs to the first character that is not a letter, digit or underscore: "codigo =
    // :OLD_codigo and item = :OLD_item" gives "codigo" and "item". The mark is matched in upper
    // case only.
    for (int pos = alteracao.indexOf(marca); pos >= 0; pos = alteracao.indexOf(marca, pos)) {
        pos += marca.length();
        int fim = pos;
        while (fim < alteracao.length() &&
               (alteracao.at(fim).isLetterOrNumber() || alteracao.at(fim) == QLatin1Char('_')))
            ++fim;
        chaves << Variant(alteracao.mid(pos, fim - pos));
        pos = fim;
    }
    nomesChave_ = VarArrayOf(chaves);

    nomeSequencia_ = QStringLiteral("seq_") + nomeTabela_;
    // With no fields the name stays empty, and QBeforePost and QNewRecord then leave the key
    // alone.
    if (q_->FieldCount() > 0)
        campoChave_ = q_->Fields(0).FieldName();
    if (q_->FieldCount() > 1)
        campoDescricao_ = q_->Fields(1).FieldName();
    sqlListagem_ = QStringLiteral("select ") + campoChave_ + QStringLiteral(",") + campoDescricao_ +
                   QStringLiteral(" from ") + nomeTabela_ + QStringLiteral(" order by ") +
                   campoDescricao_;
    sqlPesquisa_ = QStringLiteral("select ") + campoChave_ + QStringLiteral(",") + campoDescricao_ +
                   QStringLiteral(" ") + QStringLiteral("from ") + nomeTabela_ +
                   QStringLiteral(" ") + QStringLiteral("where ") + campoDescricao_ +
                   QStringLiteral(" like :0 ") + QStringLiteral("order by ") + campoDescricao_;
    // Saved unfiltered, so that one AbrirComFiltro never builds on the condition of the one
    // before.
    sqlProjetado_ = q_->SQL().Text();
}

void TDataModuleBase::Abrir(const Variant &params)
{
    q_->Close();
    q_->SQL().SetText(sqlProjetado_);
    AbrirComParametros(params);
}

void TDataModuleBase::AbrirComFiltro(const QString &condicao, const Variant &params)
{
    q_->Close();
    // The position is found in the unaccented copy but cuts the original. Everything from the
    // designed "where" on is dropped, a trailing "order by" included, so the condition must bring
    // its own.
    const int where = SemAcentos(sqlProjetado_).indexOf(QStringLiteral("where"));
    q_->SQL().SetText(sqlProjetado_.left(where < 0 ? sqlProjetado_.length() : where) +
                      QStringLiteral(" where ") + condicao);
    AbrirComParametros(params);
}

void TDataModuleBase::AbrirComParametros(const Variant &params)
{
    if (q_->Active())
        q_->Close();
    q_->Params().SetValues(params);
    q_->Open();
}

void TDataModuleBase::Incluir()
{
    if (!q_->Active())
        q_->Open();
    q_->Insert();
}

void TDataModuleBase::Alterar()
{
    if (q_->State() != dsEdit && q_->State() != dsInsert)
        q_->Edit();
}

bool TDataModuleBase::ValidarObrigatorios()
{
    mensagens_ = MensagensCamposObrigatorios(*q_);
    return mensagens_.isEmpty();
}

bool TDataModuleBase::Gravar(bool disparaAfterScroll)
{
    // Checked before the transaction begins, so a missing field leaves the row in edit and the
    // database untouched; Mensagens() then tells what is missing.
    if (!ValidarObrigatorios())
        return false;
    {
        // What the post's handlers write (status histories, columns kept apart) belongs to the
        // same save: it is committed with the row or not at all.
        TEscopoTransacao transacao(this);
        // Posting comes first because it is what turns the edit into a pending update, which the
        // next test looks for.
        if (q_->State() == dsEdit || q_->State() == dsInsert)
            q_->Post();
        if (q_->UpdatesPending())
            AplicaAtualizacoes();
        transacao.Confirmar();
    }
    // When a caller's transaction was joined, the row is not yet committed at this point and may
    // still be rolled back.
    if (observador_)
        observador_->AposGravar(*q_);
    if (disparaAfterScroll && q_->AfterScroll)
        q_->AfterScroll(*q_);
    return true;
}

void TDataModuleBase::AplicaAtualizacoes()
{
    {
        // Under Gravar a transaction is already open, so this scope joins it and its Confirmar
        // does nothing; called alone, it begins and commits its own.
        TEscopoTransacao transacao(this);
        q_->ApplyUpdates();
        GravaDetalhes();
        transacao.Confirmar();
    }
    // Inside somebody else's transaction the rows are saved only when that one commits.
    QPointer<TQuery> query(q_);
    // Called alone, this runs at once; under Gravar it waits for the outer commit. A rollback
    // discards it, so the updates stay pending. The QPointer covers a query destroyed in the
    // meantime.
    TControleTransacao::AposConfirmar([query] {
        if (query)
            query->CommitUpdates();
    });
}

void TDataModuleBase::QAfterScroll(TDataSet &dataSet)
{
    if (observador_)
        observador_->AposRolar(dataSet);
}

void TDataModuleBase::GravaDetalhes() {}

void TDataModuleBase::QBeforePost(TDataSet &dataSet)
{
    // The observer goes first, so values it fills in are there for the required-field check.
    if (observador_)
        observador_->AntesGravar(dataSet);
    VerificaCamposObrigatorios(*ds_);
    if (dataSet.State() == dsInsert && !campoChave_.isEmpty()) {
        TField &chave = dataSet.FieldByName(campoChave_);
        // Zero means not yet numbered: a key of 0 takes the next sequence value, while one already
        // set to 57 is kept. An insert cancelled before its post uses up no number.
        if (chave.AsFloat() == 0)
            chave.SetValue(ProximoValorSequencia(nomeSequencia_));
    }
}

void TDataModuleBase::QNewRecord(TDataSet &dataSet)
{
    for (int i = 0; i < dataSet.FieldCount(); ++i) {
        TField &campo = dataSet.Fields(i);
        switch (campo.DataType()) {
        case ftSmallint:
        case ftInteger:
        case ftLargeint:
        case ftFloat:
        case ftCurrency:
            campo.SetValue(Variant(0));
            break;
        default:
            break;
        }
    }
    // Must follow the loop above, which has just set these columns to 0.
    for (const QString &nome : std::as_const(referenciasOpcionais_))
        dataSet.FieldByName(nome).Clear();
    if (!campoDescricao_.isEmpty())
        dataSet.FieldByName(campoDescricao_).SetValue(Variant(QString()));
    // This zero is what QBeforePost recognises as a key still to be assigned.
    if (!campoChave_.isEmpty())
        dataSet.FieldByName(campoChave_).SetValue(Variant(0));
}
