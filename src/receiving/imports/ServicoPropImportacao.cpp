/*
 * Carries what was typed in the three cached datasets of an import proposal (header, items and
 * expenses) to the database, and marks a proposal as deleted. Saving goes from the top down: the
 * header is posted, its keys are copied to the detail rows, then the caches are written and the
 * costs computed in one transaction. Deleting works directly on the stored rows by the header's
 * key and then opens that header again. The datasets are shared with the data module, whose scroll
 * handler is called at the end of both operations.
 */
#include "receiving/imports/ServicoPropImportacao.h"

#include "core/data/AtualizacoesCache.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Variant.h"
#include "receiving/DadosEntrada.h"
#include "receiving/imports/DMPropImportacao.h"
#include "sales/ParecerDesconto.h"

#include <algorithm>
#include <set>
#include <vector>

TServicoPropImportacao::TServicoPropImportacao(const QString &titulo, TDMPropImportacao *dm)
    : titulo_(titulo), dm_(dm)
{
}

void TServicoPropImportacao::Inserir()
{
    // A screen that opens on no proposal has the header closed.
    if (!dm_->QPI->Active())
        entrada::AbreComParametros(dm_->QPI, {Variant(0)});
    dm_->QPI->Insert();
}

void TServicoPropImportacao::Alterar()
{
    dm_->QPI->Edit();
}

// Changes the item cache without writing to the database, which waits for the save. The header's
// values are copied as they stand, so the header must be complete before this runs.
void TServicoPropImportacao::CompletaItens()
{
    TQuery *pi = dm_->QPI;
    TQuery *itens = dm_->QPII;
    for (itens->First(); !itens->Eof(); itens->Next()) {
        itens->Edit();
        for (const auto &[item, cabecalho] : {std::pair{"piipicod", "picod"},
                                              {"piipiempparcod", "piempparcod"},
                                              {"piipiparcod", "piparcod"}})
            itens->FieldByName(QString::fromLatin1(item))
                .SetValue(pi->FieldByName(QString::fromLatin1(cabecalho)).Value());
        itens->Post();
    }
}

void TServicoPropImportacao::CompletaDespesas()
{
    TQuery *pi = dm_->QPI;
    TQuery *despesas = dm_->QPIOD;
    const int proposta = pi->FieldByName(QStringLiteral("picod")).AsInteger();
    // The greatest code may be in the table or in the cache, so both are read: 4 stored and 6
    // cached make the next number 7.
    int proxima = RetornaValorSQL(QStringLiteral("select coalesce(max(piodcod),0) from piod where "
                                                 "piodpicod = :0"),
                                  proposta)
                      .AsInteger();
    for (despesas->First(); !despesas->Eof(); despesas->Next())
        proxima = std::max(proxima, despesas->FieldByName(QStringLiteral("piodcod")).AsInteger());
    ++proxima;
    int posicao = 0;
    for (despesas->First(); !despesas->Eof(); despesas->Next()) {
        ++posicao;
        despesas->Edit();
        despesas->FieldByName(QStringLiteral("piodpicod")).SetAsInteger(proposta);
        despesas->FieldByName(QStringLiteral("piodpiempparcod"))
            .SetValue(pi->FieldByName(QStringLiteral("piempparcod")).Value());
        TField &codigo = despesas->FieldByName(QStringLiteral("piodcod"));
        if (codigo.AsInteger() <= 0) {
            // With 4 as the greatest code, two new rows receive 5 and 6. A row with a positive
            // code keeps it, so saving again does not renumber the expenses.
            const int novo = std::max(posicao, proxima);
            codigo.SetAsInteger(novo);
            proxima = novo + 1;
        }
        despesas->Post();
    }
}

void TServicoPropImportacao::Gravar()
{
    TQuery *pi = dm_->QPI;
    VerificaCamposObrigatorios(*dm_->DsPI);
    // A header that is not being inserted or edited has nothing to post; its items and expenses
    // are still completed and saved.
    if (pi->State() == dsInsert || pi->State() == dsEdit)
        pi->Post();
    CompletaItens();
    CompletaDespesas();
    {
        TEscopoTransacao transacao(this);
        // The header goes first, so that its row is there when the items and expenses that carry
        // its key are written.
        for (TQuery *q : {dm_->QPI, dm_->QPII, dm_->QPIOD})
            q->ApplyUpdates();
        // The costs belong to the save: a failure here leaves nothing of it.
        ExecutaSQL(QStringLiteral("select f_calcular_custo_pii(:0)"),
                   pi->FieldByName(QStringLiteral("picod")).AsInteger());
        // The caches are marked as saved after the commit. Doing it earlier would lose the pending
        // changes if the cost calculation or the commit failed.
        TControleTransacao::AposConfirmar([dm = dm_] {
            for (TQuery *q : {dm->QPI, dm->QPII, dm->QPIOD})
                q->CommitUpdates();
        });
        transacao.Confirmar();
    }
    dm_->QPIAfterScroll();
}

void TServicoPropImportacao::Excluir()
{
    TQuery *pi = dm_->QPI;
    const int proposta = pi->FieldByName(QStringLiteral("picod")).AsInteger();
    try {
        // A set, possibly empty: a proposal without stored items skips the stock recalculation
        // below but still becomes "EX".
        std::set<int> produtos;
        {
            auto q = AbreConsultaSQL(
                QStringLiteral("select distinct piiprocod from pii where piipicod = :0"), proposta);
            for (; !q->Eof(); q->Next())
                produtos.insert(q->Fields(0).AsInteger());
        }
        TEscopoTransacao transacao(this);
        ExecutaSQL(QStringLiteral("update pi set pista = 'EX' where picod = :0 and piempparcod "
                                  "= :1"),
                   VarArrayOf({proposta, Sessao.CodigoEmpresa}));
        // Only the proposal's products: the rest of the company's stock is not this deletion's.
        if (!produtos.empty())
            ExecutaSQL(QStringLiteral("select f_tratar_bloqueada(:0, cast(:1 as integer[]))"),
                       VarArrayOf({Sessao.CodigoEmpresa,
                                   ListaInteirosSQL({produtos.begin(), produtos.end()})}));
        transacao.Confirmar();
        // The proposal read again with its status; items and expenses with it. By its code:
        // a proposal saved since the header was opened is not among the rows of that opening.
        pi->Close();
        entrada::AbreComParametros(pi, {proposta});
        dm_->QPIAfterScroll();
    } catch (const EAbort &) {
        // Caught ahead of the general handler, so an abort goes on to the caller instead of being
        // shown as a warning.
        throw;
    } catch (const Exception &e) {
        MostraMensagem(e.Message(), MENS_ADVERTENCIA);
    }
}
