/*
 * Wires a cached dataset so that a post or delete is written to the database at once, and gives
 * simple table screens a common base form. LigaEventosTabelaSimples installs the dataset handlers,
 * which prepare the SQL, check the key, draw sequence numbers and write the change, with optional
 * extra work in the same transaction. The handlers find the screen through a callback that may
 * return none, so the dataset also works without an open form. On the form's side, Configura must
 * run before the toolbar can be refreshed.
 */
#include "registrations/FormTabelaSimples.h"

#include "core/controls/UtilTela.h"
#include "core/data/AtualizacoesCache.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/MontaSQLGravacao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormMens.h"
#include "core/forms/PrivilegiosTela.h"
#include "core/forms/RegistroForms.h"
#include "core/forms/RotinasCadastro.h"
#include "core/listings/EstadoLookup.h"
#include "core/listings/Listagens.h"
#include "core/printing/Listagem.h"
#include "core/system/Ajuda.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/db/TTransactionScope.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Keys.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Panel.h"
#include "platform/ui/ToolBar.h"

#include <QVBoxLayout>

#include <memory>

namespace {

// Accepts both an empty callback and one that returns null, so data events may fire with no screen
// open.
void AtualizaTela(const TTelaTabelaSimples &tela)
{
    if (TFormTabelaSimples *form = tela ? tela() : nullptr)
        form->AtualizaToolbar();
}

// The cached change of the dataset written in a transaction of its own together with the
// screen's work (`antes` ahead of the rows, `depois` after them), then the cache cleared.
void GravaComTrabalhoTela(TDataSet &dados, const std::function<void()> &antes,
                          const std::function<void()> &depois)
{
    // A dataset that is not a TQuery, or has no database set, falls back to dbvux().
    auto *query = qobject_cast<TQuery *>(&dados);
    TDatabase &banco = query && query->Database() ? *query->Database() : dbvux();
    // Refuses an open transaction: never ours to end.
    TTransactionScope transacao(banco, TTransactionScope::tmNew);
    if (antes)
        antes();
    dados.ApplyUpdates();
    if (depois)
        depois();
    // The cache is cleared only after the commit. If a step above throws, the change is still
    // pending and the caller can cancel it.
    transacao.Commit();
    dados.CommitUpdates();
}

} // namespace

void LigaEventosTabelaSimples(QObject *dono, TQuery *dados, TDataSource *fonte,
                              const TTabelaSimples &tabela, TTelaTabelaSimples tela)
{
    dados->OnNewRecord = {dono, [tabela](TDataSet &d) {
                              // Zero marks a key still to be numbered; BeforePost swaps it for the
                              // next sequence value.
                              if (!tabela.Sequencia.isEmpty())
                                  d.FieldByName(tabela.Chave).SetAsInteger(0);
                              FocaCampoCodigo(d.FindField(tabela.PrimeiroCampo));
                          }};
    dados->BeforePost = {
        dono, [fonte, tabela](TDataSet &d) {
            Variant chaves(tabela.Chave);
            if (!tabela.ChavesGravacao.isEmpty()) {
                QList<Variant> nomes;
                for (const QString &nome : tabela.ChavesGravacao)
                    nomes << Variant(nome);
                chaves = VarArrayOf(nomes);
            }
            MontaSQLGravacao(fonte, tabela.Tabela, chaves);
            // A row whose first write failed is still marked usInserted while being edited again,
            // so the state alone would miss it.
            const bool inserindo = d.State() == dsInsert || d.UpdateStatus() == usInserted;
            TField &chave = d.FieldByName(tabela.Chave);
            // Queries only when the key is new or changed. With key 5 left as 5 the select would
            // find the row itself; changed from 5 to 7, it looks for a 7 already there.
            if (!tabela.MensagemChaveRepetida.isEmpty() &&
                (inserindo || !SameFieldValue(chave.Value(), chave.OldValue())) &&
                ExisteRegistroSQL(QStringLiteral("select 1 from ") + tabela.Tabela +
                                      QStringLiteral(" where ") + tabela.Chave +
                                      QStringLiteral(" = :0"),
                                  chave.Value())) {
                MostraMensagem(tabela.MensagemChaveRepetida, MENS_ADVERTENCIA);
                // Abort raises a silent exception that stops the post, so the row stays in edit
                // for another key.
                Abort();
            }
            // A key typed by hand is not 0 and is kept; no sequence number is drawn for it.
            if (inserindo && !tabela.Sequencia.isEmpty() && chave.AsInteger() == 0)
                chave.SetValue(RetornaValorSQL(QStringLiteral("select nextval ('") +
                                               tabela.Sequencia + QStringLiteral("')")));
        }};
    dados->AfterPost = {dono, [fonte, tabela](TDataSet &d) {
                            if (!tabela.AoGravar) {
                                AplicaAtualizacoesPendentes(*fonte, true);
                                return;
                            }
                            // The work is written even when the row's columns did not change.
                            const bool nova = d.UpdatesPending() && d.UpdateStatus() == usInserted;
                            // The new-row flag is read before this call because a successful write
                            // clears the pending status.
                            GravaComTrabalhoTela(d, {},
                                                 [&d, &tabela, nova] { tabela.AoGravar(d, nova); });
                            // A post moves to no other row, so the scroll handler is run by hand
                            // to refresh what depends on it.
                            if (d.AfterScroll)
                                d.AfterScroll(d);
                        }};
    // The deleted row's values, kept for the work written with its delete.
    auto excluida = std::make_shared<QHash<QString, Variant>>();
    if (tabela.AoExcluir) {
        // The handler already set is chained ahead of this one, so a check it makes can still stop
        // the delete.
        const TDataSetNotifyEvent antes = dados->BeforeDelete;
        dados->BeforeDelete = {dono, [antes, excluida](TDataSet &d) {
                                   if (antes)
                                       antes(d);
                                   excluida->clear();
                                   for (int i = 0; i < d.FieldCount(); ++i)
                                       excluida->insert(d.Fields(i).FieldName(),
                                                        d.Fields(i).Value());
                               }};
    }
    dados->AfterDelete = {dono, [fonte, tela, tabela, excluida](TDataSet &d) {
                              if (!tabela.AoExcluir) {
                                  AplicaExclusaoCadastro(*fonte, d, [tela] { AtualizaTela(tela); });
                                  return;
                              }
                              try {
                                  // The work runs ahead of the row's own delete and gets the
                                  // values copied in BeforeDelete, since the dataset no longer
                                  // stands on the deleted row.
                                  GravaComTrabalhoTela(
                                      d, [&tabela, excluida] { tabela.AoExcluir(*excluida); }, {});
                              } catch (...) {
                                  // Not deleted in the database: the row comes back.
                                  if (d.UpdatesPending())
                                      d.CancelUpdates();
                                  AtualizaTela(tela);
                                  throw;
                              }
                              AtualizaTela(tela);
                          }};
    dados->AfterCancel = {dono, [tela](TDataSet &d) {
                              // Every post is written at once: what is still pending after a cancel
                              // is a row whose write failed, which never reached the database.
                              if (d.UpdatesPending())
                                  d.CancelUpdates();
                              AtualizaTela(tela);
                          }};
    dados->AfterScroll = {dono, [tela](TDataSet &d) {
                              if (TFormTabelaSimples *form = tela ? tela() : nullptr)
                                  MostraCodigoPainel(form, &d);
                          }};
    fonte->OnStateChange = {dono, [tela](QObject *) { AtualizaTela(tela); }};
}

// Returns the first open form working on this source, or null; closed entries and other kinds of
// form are skipped.
TFormTabelaSimples *TelaAbertaSobre(const TDataSource *fonte)
{
    for (const TipoForm &aberto : ListaFormsAbertos) {
        auto *tela = qobject_cast<TFormTabelaSimples *>(aberto.form.data());
        if (aberto.aberto && tela && tela->Fonte() == fonte)
            return tela;
    }
    return nullptr;
}

TFormTabelaSimples::TFormTabelaSimples(QWidget *parent) : TFormBase(parent) {}

TFormTabelaSimples::~TFormTabelaSimples() = default;

// The configuration is a copy, so the source and the two flags are overridden here whatever the
// caller put in them.
void TFormTabelaSimples::Configura(TQuery *dados, TDataSource *fonte, TConfiguracao configuracao)
{
    dados_ = dados;
    // The dataset's events (LigaEventosTabelaSimples) keep the toolbar and the code bar.
    configuracao.Fonte = fonte;
    configuracao.LigaEstado = false;
    configuracao.LigaCodigo = false;
    new TControladorCadastro(this, configuracao);
}

// The page control and its layout are made on the first call; later calls just add a tab.
TTabSheet *TFormTabelaSimples::CriaPagina(const QString &caption)
{
    if (!paginas_) {
        paginas_ = new TPageControl(Cliente());
        paginas_->setObjectName(QStringLiteral("PageControl1"));
        auto *layout = new QVBoxLayout(Cliente());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(paginas_);
    }
    return paginas_->AddPage(caption);
}

void TFormTabelaSimples::FormShow(QObject *sender)
{
    TFormBase::FormShow(sender);
    AtualizaToolbar();
}

// Does nothing until Configura has created the controller, so an early event has no effect.
void TFormTabelaSimples::AtualizaToolbar()
{
    if (Cadastro())
        Cadastro()->AtualizaToolbar();
}
