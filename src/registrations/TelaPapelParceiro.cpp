/*
 * Runs the editing cycle of screens that show a party row beside a role row: entering edit,
 * cancelling, deleting the role and saving both. The save is a chain: GravaParceiroComPapel posts
 * the party, whose before-post work is PreparaGravacaoParceiro; that posts the role row through a
 * callback and gives a new party its code. A single transaction then writes the party, the role
 * and the screen's details. Until it commits, both rows count as unsaved, so that a failed save
 * can be tried again.
 */
#include "registrations/TelaPapelParceiro.h"
#include "registrations/CodigoParceiro.h"

#include "core/controls/CompCtrl.h"
#include "core/controls/FiltrosTecla.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/EstadoGravacao.h"
#include "core/data/MontaSQLGravacao.h"
#include "core/forms/ControladorCadastro.h"
#include "core/forms/FormBase.h"
#include "core/forms/RotinasCadastro.h"
#include "core/listings/CriadorLookup.h"
#include "core/listings/EstadoLookup.h"
#include "core/system/Arquivos.h"
#include "core/text/Texto.h"
#include "core/validation/Documentos.h"
#include "core/validation/Excecoes.h"
#include "core/validation/ValidacaoParceiro.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/DBEdit.h"

namespace {

const QString CampoDocumento = QStringLiteral("parcnpjcpf");
const QLatin1String DocumentoZeros("00000000000000");

} // namespace

bool EditandoOuInserindo(const TDataSet *d)
{
    return d && (d->State() == dsEdit || d->State() == dsInsert);
}

void CancelaEdicao(TDataSet *d)
{
    if (EditandoOuInserindo(d))
        d->Cancel();
}

void AposCancelarPapel(TTelaCadastro *tela, TDataSet &papel, TDataSet *parceiro)
{
    tela->Cadastro()->AposCancelar(papel);
    CancelaEdicao(parceiro);
}

void LigaDocumentoParceiro(QObject *tela, TQuery *parceiro, TDataSource *fonteParceiro,
                           TDataSet *papel, TDBEdit *editDocumento, bool aceitaZeros,
                           std::function<void()> aoMudarEstado)
{
    parceiro->FieldByName(CampoDocumento).OnChange = {
        tela, [fonteParceiro, papel, aceitaZeros](TField &f) {
            const QString documento = f.AsString();
            if (!f.IsNull() && !documento.isEmpty() && documento != QLatin1String("*") &&
                !(aceitaZeros && documento == DocumentoZeros))
                ValidaCNPJCPFParceiro(fonteParceiro, papel);
        }};
    fonteParceiro->OnStateChange = {
        tela, [parceiro, editDocumento, aceitaZeros, aoMudarEstado](QObject *) {
            TField &documento = parceiro->FieldByName(CampoDocumento);
            // Worked out when the state changes, not at each key. An edit therefore starts from
            // the stored document: a valid one is locked, an invalid one can still be corrected,
            // and during an insert nothing is locked.
            const bool somenteLeitura = parceiro->State() == dsEdit &&
                                        (ValidaCPFCNPJ(documento.AsString(), u'A') ||
                                         (aceitaZeros && documento.AsString() == DocumentoZeros));
            documento.SetReadOnly(somenteLeitura);
            editDocumento->SetReadOnly(somenteLeitura);
            if (aoMudarEstado)
                aoMudarEstado();
        }};
}

void LigaLinksParceiro(QObject *tela, TDBEdit *email, TDBEdit *www)
{
    // The text is read at the double click, so an address typed but not yet saved is the one used.
    email->OnDblClick = {
        tela, [email](QObject *) { AbreLinkExterno(email->Text(), QStringLiteral("E")); }};
    if (www)
        www->OnDblClick = {tela,
                           [www](QObject *) { AbreLinkExterno(www->Text(), QStringLiteral("H")); }};
}

bool PreparaGravacaoParceiro(TDataSet &parceiro, TDataSource *fonteParceiro,
                             const std::function<void()> &postaPapel)
{
    const bool inserindo = parceiro.State() == dsInsert || parceiro.UpdateStatus() == usInserted;
    TField &documento = parceiro.FieldByName(CampoDocumento);
    // For example, "12.345.678/0001-95" becomes "12345678000195". The "*" is left out because the
    // reduction would remove it and leave the document empty.
    if (inserindo && documento.AsString() != QLatin1String("*"))
        documento.SetAsString(ExtraiAlfanumericosMaiusculos(documento.AsString()));
    TField &dua = parceiro.FieldByName(QStringLiteral("pardua"));
    dua.SetAsDateTime(DataHoraServidor());
    // Copies the value just set in pardua instead of asking the server again, so both dates of a
    // new party are equal.
    if (inserindo)
        parceiro.FieldByName(QStringLiteral("pardcad")).SetValue(dua.Value());
    MontaComandosGravacao(fonteParceiro, QStringLiteral("par"), Variant(QStringLiteral("parcod")));
    if (postaPapel)
        postaPapel();
    // Comes after the role row's post: if that post throws, no code is drawn. It also means the
    // role row is posted without the new code, which GravaParceiroComPapel fills in later.
    if (inserindo)
        CodigoRegistroAtual = GaranteCodigoParceiro(parceiro.FieldByName(QStringLiteral("parcod")));
    return inserindo;
}

void ReabreParceiro(TQuery *parceiro, const Variant &codigo)
{
    // Closing the query would lose what the user is typing.
    if (EditandoOuInserindo(parceiro))
        return;
    parceiro->Close();
    parceiro->Params()[0].SetValue(codigo);
    parceiro->Open();
    if (parceiro->IsEmpty())
        parceiro->AfterScroll(*parceiro);
}

bool AlteraParceiroEPapel(TQuery *parceiro, TDataSet *papel)
{
    if (!papel->Active() || papel->IsEmpty())
        return false;
    parceiro->Edit();
    if (!EditandoOuInserindo(papel))
        papel->Edit();
    return true;
}

void ExcluiPapelParceiro(TTelaCadastro *tela, TQuery *parceiro)
{
    TControladorCadastro *cadastro = tela->Cadastro();
    const TDataSet *papel = cadastro->DataSet();
    if (!papel->Active() || papel->IsEmpty() || papel->State() != dsBrowse)
        return;
    const TConfiguracaoCadastro &c = cadastro->Configuracao();
    for (const TVerificacaoExclusao &v : c.VerificacoesExclusao)
        if (cadastro->ExclusaoRejeitada(v.SQL, v.Mensagem))
            return;
    // Only the role row's source is passed for deletion; the party supplies its name for the
    // question and is not deleted here.
    ExcluiComConfirmacao(cadastro->Fonte(),
                         parceiro->FieldByName(QStringLiteral("pardes")).AsString(),
                         c.ObjetoExclusao);
}

// Returns nothing, and the exceptions caught below are not passed on, so a caller learns of
// success only through AposGravar, which runs after the commit and the reread.
void GravaParceiroComPapel(TFormBase *tela, const TGravacaoParceiro &g)
{
    TQuery *par = g.Parceiro;
    TQuery *papel = g.Papel;
    try {
        if (!EditandoOuInserindo(par) && !EditandoOuInserindo(papel))
            return;
        // The focused edit has not been left yet, so its exit lookup has not run on what was last
        // typed; its code is checked here.
        ValidaCodigoExistente(tela->ActiveControl(), g.SQLLookup);
        if (g.AntesDeGravar && !g.AntesDeGravar())
            return;

        // A party whose earlier save was refused is still new: its rows never reached the
        // database.
        const bool novo = par->State() == dsInsert || par->UpdateStatus() == usInserted;
        // The party goes into edit even when only the role row was changed, because the role row
        // is posted from the party's before-post.
        if (!EditandoOuInserindo(par))
            par->Edit();
        par->Post();
        try {
            TEscopoTransacao transacao(tela);
            par->ApplyUpdates();
            const qint64 codigo = par->FieldByName(QStringLiteral("parcod")).AsLargeInt();
            if (novo) {
                // The role row was posted before the party's code was known, so it is edited and
                // posted again to receive it, before its own ApplyUpdates.
                papel->Edit();
                papel->FieldByName(g.CampoCodigoPapel).SetAsLargeInt(codigo);
                papel->Post();
                if (g.PapelNovo)
                    g.PapelNovo(codigo);
            }
            // The role row may have no change of its own when only the party was edited.
            if (papel->UpdatesPending())
                papel->ApplyUpdates();
            if (g.GravaDetalhes)
                g.GravaDetalhes(codigo);
            transacao.Confirmar();
        } catch (...) {
            // Nothing reached the database: both rows go back to edit with what was typed.
            VoltaEdicaoAposFalha(par);
            // A role row whose Post was refused can still be in edit; it is then left as it is.
            if (!EditandoOuInserindo(papel))
                VoltaEdicaoAposFalha(papel);
            throw;
        }
        // Done only after the commit: these calls drop the record of pending changes, and dropping
        // it earlier would leave a failed save with nothing to write on the next try.
        par->CommitUpdates();
        papel->CommitUpdates();
        if (g.ConfirmaDetalhes)
            g.ConfirmaDetalhes();
        // The code must be read before Close, since the row is gone afterwards; for a new role the
        // query's parameter does not hold it yet.
        const qint64 codigo = papel->FieldByName(g.CampoCodigoPapel).AsLargeInt();
        papel->Close();
        papel->Params()[0].SetAsLargeInt(codigo);
        papel->Open();
        if (g.AposGravar)
            g.AposGravar();
    } catch (const EAbort &) {
    } catch (const TExcecaoDataSet &e) {
        MostraExcecaoDataSet(e, g.Paginas);
    } catch (const Exception &e) {
        MostraTextoExcecao(e);
    }
}

void FiltraTeclaDocumentoParceiro(QChar &key)
{
    // The key comes by reference and the filter may change it, so "*" must skip the filter
    // altogether.
    if (key != u'*')
        FiltraTeclaCodigoAlfanumerico(key);
}

void LookupSoEmEdicao(QObject *tela, TCustomEdit *codigo, TCriadorLookup *lookup, TDataSet *papel)
{
    codigo->OnExit = {tela, [lookup, papel](QObject *sender) {
                          if (EditandoOuInserindo(papel)) {
                              lookup->EditExit(sender);
                              return;
                          }
                          RestauraCorControle(sender);
                          // EditExit does not run on this path, so the flag is set here; otherwise
                          // it would keep the value left by an earlier lookup.
                          LookupConcluido = true;
                      }};
}
