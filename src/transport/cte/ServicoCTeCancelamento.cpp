/*
 * Cancels one CT-e in two stages: first at the tax authority, when the CT-e has a number and its
 * operation is fiscal, then in the local database. Cancelar drives both and chooses between the
 * cancellation event and the voiding of the number. The authority's answer is stored in `ctexml`
 * before the local transaction begins, so a retry after a local failure finds it and does not ask
 * again. VerificarSistema runs twice: without locks to refuse early, then under locks inside the
 * transaction. Cancelar, Inutilizar, CancelarNaReceita and CancelarNoSistema each open their own
 * TDMCTe, so rows are read again rather than handed on.
 */
#include "transport/cte/ServicoCTeCancelamento.h"

#include "transport/cte/DMCTe.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/text/Texto.h"
#include "documents/cte/component/FisCTe.h"
#include "documents/cte/webservices/CTeConsultaInutilizacao.h"
#include "documents/cte/webservices/CTeEventoServicos.h"
#include "documents/cte/webservices/CTeWebServices.h"
#include "finance/receivables/DMCPR.h"
#include "finance/receivables/DMDoc.h"
#include "finance/receivables/StatusDocumento.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "sales_queries/TipoOpnf.h"

using namespace fiscte;

namespace {

// The CT-e's receivable account: code (0 when none) and company.
struct TContaCTe
{
    int Codigo = 0;
    int Empresa = 0;
};

// Looks the account up by the CT-e's code and takes the first row found. Without a row the
// defaults stay, and callers test Codigo > 0 before they use the pair.
TContaCTe ContaDoCTe(int ctecod)
{
    TContaCTe conta;
    auto q =
        AbreConsultaSQL(QStringLiteral("select cprcod,cprempparcod from cpr where cprctecod = :0"),
                        Variant(ctecod));
    if (!q->IsEmpty()) {
        conta.Codigo = q->FieldByName(QStringLiteral("cprcod")).AsInteger();
        conta.Empresa = q->FieldByName(QStringLiteral("cprempparcod")).AsInteger();
    }
    return conta;
}

// The issuing company's CNPJ or CPF, as stored.
QString DocumentoEmitente(int ctecod)
{
    return RetornaValorSQL(QStringLiteral("select parcnpjcpf from par join cte on "
                                          "cteempparcod = parcod where ctecod =:0 "),
                           Variant(ctecod))
        .AsString();
}

// One answer of the tax authority recorded in the CT-e's `ctexml` row (made when missing):
// protocol, moment as "dd/MM/yyyy hh:mm" and reason in the columns of `grupo` ("infinut",
// "infcanc").
void GravaRespostaCTeXML(TQuery &xml, int ctecod, const QString &grupo, const QString &protocolo,
                         const QDateTime &momento, const QString &motivo)
{
    // The group picks the columns: "infcanc" gives "ctexml_infcanc_nprot", the same column
    // Cancelar later tests to see whether the authority has already answered. Renaming a prefix
    // here would break that test.
    const QString prefixo = QStringLiteral("ctexml_") + grupo;
    try {
        // The CT-e's code is set only on a new row; an existing row is edited in place, so its key
        // and the other group's columns survive.
        if (xml.IsEmpty()) {
            xml.Append();
            xml.FieldByName(QStringLiteral("ctexmlctecod")).SetAsInteger(ctecod);
        } else {
            xml.Edit();
        }
        xml.FieldByName(prefixo + QStringLiteral("_nprot")).SetAsString(protocolo);
        xml.FieldByName(prefixo + QStringLiteral("_dhrecbto"))
            .SetAsString(momento.toString(QStringLiteral("dd/MM/yyyy hh:mm")));
        // The reason is cut to its first 254 characters, so a long answer from the authority
        // cannot make the write fail after the step has already been accepted there.
        xml.FieldByName(prefixo + QStringLiteral("_msg")).SetAsString(motivo.left(254));
        xml.Post();
        xml.ApplyUpdates();
        xml.CommitUpdates();
    } catch (...) {
        // Drops the pending edit so the dataset is not left holding a half-written answer, then
        // lets the caller see the failure.
        xml.CancelUpdates();
        throw;
    }
}

// Tells whether an answer is already recorded in a column. A value made only of spaces counts as
// empty.
bool Preenchido(TQuery &xml, const char *coluna)
{
    return !xml.FieldByName(QString::fromLatin1(coluna)).AsString().trimmed().isEmpty();
}

const QString TextoJaCancelado = QStringLiteral("Esse CTe já foi cancelado");
// Shared by the locked and the unlocked check, so the user reads the same refusal whichever of
// them finds the settled title.
const QString TextoTitulosBaixados =
    QStringLiteral("Essa nota possui títulos que já foram baixados e/ou antecipados.");

} // namespace

// The steps below send only kind 0 through here, so without a handler progress is dropped while
// failures still travel as exceptions.
void TServicoCTeCancelamento::Mensagem(const QString &texto, int tipo)
{
    if (OnMensagem)
        OnMensagem(texto, tipo);
    else if (tipo == 1)
        throw Exception(texto);
}

// Refuses a CT-e whose status is already "EX" or whose account has a settled document. With
// `travar` it must run inside a transaction, because the row locks last only until that
// transaction ends.
void TServicoCTeCancelamento::VerificarSistema(int ctecod, bool travar)
{
    // With `travar` the select also locks the CT-e's row. A second station waits here and then
    // reads the status the first one committed, so it gets "EX" and is refused.
    const QString status =
        RetornaValorSQL(QStringLiteral("select ctesta from cte where ctecod =:0 ") +
                            (travar ? QStringLiteral("for update") : QString()),
                        Variant(ctecod))
            .AsString();
    if (status == QStringLiteral("EX"))
        throw Exception(TextoJaCancelado);
    const TContaCTe conta = ContaDoCTe(ctecod);
    // No receivable account means there are no titles to check; the status test alone decides.
    if (conta.Codigo <= 0)
        return;
    if (travar) {
        // The account's documents of its company, locked with their titles' instalments in the
        // program's order, then read again.
        auto q = AbreConsultaSQL(
            QStringLiteral("select distinct doc.doccod from cde join doc on doc.doccod = "
                           "cde.cdedoccod and doc.docempparcod = cde.cdecprpgcprempparcod "
                           "where cde.cdecprpgcprcod = :0 and cde.cdecprpgcprempparcod = :1 "
                           "order by doc.doccod"),
            VarArrayOf({Variant(conta.Codigo), Variant(conta.Empresa)}));
        // Filled in the query's doccod order, without duplicates thanks to the distinct.
        QList<int> documentos;
        for (q->First(); !q->Eof(); q->Next())
            documentos << q->FieldByName(QStringLiteral("doccod")).AsInteger();
        // The statuses come from the locking call rather than from the query above, so a
        // settlement made between the two is still noticed.
        const auto situacao = TDMDoc::TravaDocumentos(documentos);
        for (const auto &s : situacao)
            if (DocStaBaixado(s.Status))
                throw Exception(TextoTitulosBaixados);
        // The locked branch has already decided; the query below is the unlocked form of the same
        // rule. Both must agree on which statuses count as settled: DocStaBaixado here,
        // RetornaDocStaBaixados there.
        return;
    }
    if (ExisteRegistroSQL(
            QStringLiteral("select 1 from cde join doc on doc.doccod = cde.cdedoccod and "
                           "doc.docempparcod = cde.cdecprpgcprempparcod where "
                           "cde.cdecprpgcprcod = :0 and cde.cdecprpgcprempparcod = :1 and "
                           "doc.docsta in ") +
                RetornaDocStaBaixados(),
            VarArrayOf({Variant(conta.Codigo), Variant(conta.Empresa)})))
        throw Exception(TextoTitulosBaixados);
}

// Order matters: input checks, then the unlocked system check, then the authority, and the local
// database last. What the authority accepts cannot be rolled back here, so whatever can be refused
// beforehand is refused first.
void TServicoCTeCancelamento::Cancelar(TFisCTe &componente, int ctecod,
                                       const QString &justificativa)
{
    if (ctecod <= 0)
        throw Exception(QStringLiteral("Informe o CT-e"));
    if (justificativa.trimmed().isEmpty())
        throw Exception(QStringLiteral("Informe a Justificativa de Cancelamento"));

    TDMCTe dm;
    dm.Abrir(ctecod);
    if (dm.QCTe->IsEmpty())
        throw Exception(QStringLiteral("CT-e não encontrado: ") + QString::number(ctecod));
    // Both flags are read once and decide the route. Numbered and sent leads to the event,
    // numbered but not sent to voiding, and not numbered straight to the system step.
    const bool numerado = dm.PossuiNumero();
    const bool enviado = dm.FoiEnviado();
    Mensagem(numerado ? QStringLiteral("Gerou Numeração") : QStringLiteral("NÃO Gerou Numeração"));
    Mensagem(enviado ? QStringLiteral("Enviada p/ Receita")
                     : QStringLiteral("NÃO Enviada p/ Receita"));
    RegistroOpnf opnf;
    CarregaRegistroOpnf(dm.QCTe->FieldByName(QStringLiteral("cteopnfcod")).AsInteger(), opnf);
    // Both conditions are needed: an operation of species "CT" with status "G" is still
    // managerial, and the authority is not contacted for it.
    const bool fiscal = opnf.Status != QStringLiteral("G") && opnf.Especie == QStringLiteral("CT");
    Mensagem(fiscal ? QStringLiteral("Contábil") : QStringLiteral("Gerencial"));

    const bool receita = numerado && fiscal;
    if (receita)
        Mensagem(enviado ? QStringLiteral("Validando para cancelamento na receita")
                         : QStringLiteral("Validando para inutilização"));
    Mensagem(QStringLiteral("Validando para cancelamento no sistema"));
    // An early refusal without locks, made before anything is sent. It is not final, since the
    // data may change while the authority answers; CancelarNoSistema repeats it.
    VerificarSistema(ctecod, false);

    if (receita) {
        // An answer already recorded (a cancellation retried after a failed system step) is not
        // asked for again: the CT-e goes straight to the system.
        TQuery &xml = *dm.QCTeXML;
        if (enviado) {
            Mensagem(QStringLiteral("Cancelando na receita"));
            if (!Preenchido(xml, "ctexml_infcanc_nprot"))
                CancelarNaReceita(componente, ctecod, justificativa);
        } else if (!Preenchido(xml, "ctexml_infinut_nprot")) {
            Inutilizar(componente, ctecod, justificativa);
        }
    }
    // Runs on every route that gets this far. A refusal by the authority raises inside the steps
    // above, so the CT-e is not marked cancelled locally in that case.
    CancelarNoSistema(ctecod);
}

// Voids the CT-e's single number at the authority and records the answer. It raises unless the
// service both ran and returned status 102, so returning normally means the number is void.
void TServicoCTeCancelamento::Inutilizar(fiscte::TFisCTe &componente, int ctecod,
                                         const QString &justificativa)
{
    // From layout 4.00 the authorities no longer void numbers: refused before the service's
    // address is looked up (the table of such an installation has none).
    if (componente.Configuracoes().Geral().VersaoDF() > TVersaoCTe::ve300)
        throw Exception(QStringLiteral(
            "A partir da versão 4.00 o serviço de Inutilizadação foi descontinuado."));
    TDMCTe dm;
    dm.Abrir(ctecod);
    TCTeInutilizacao &inut = componente.WebServices().Inutilizacao();
    // The request object belongs to the component and is reused between calls; clearing it removes
    // the values and answer of an earlier voiding.
    inut.Clear();
    inut.CNPJ = DocumentoEmitente(ctecod);
    inut.SetJustificativa(justificativa);
    // The year comes from the server's clock, so it does not depend on the station's date.
    inut.Ano = DataHoraServidor().date().year();
    inut.Modelo = dm.QCTe->FieldByName(QStringLiteral("ctemodelo")).AsString().toInt();
    inut.Serie = dm.QCTe->FieldByName(QStringLiteral("cteserie")).AsString().toInt();
    inut.NumeroInicial = dm.QCTe->FieldByName(QStringLiteral("ctenum")).AsInteger();
    // The range holds one number: for ctenum 57 both ends are 57, so no neighbouring CT-e is
    // touched.
    inut.NumeroFinal = inut.NumeroInicial;
    const bool ok = inut.Executar();
    if (!ok || inut.cStat != 102)
        throw Exception(inut.MensagemServico.isEmpty() ? inut.xMotivo : inut.MensagemServico);
    // Stored before the system transaction starts, so a rollback there leaves it in place and the
    // retry skips the voiding.
    GravaRespostaCTeXML(*dm.QCTeXML, ctecod, QStringLiteral("infinut"), inut.Protocolo,
                        inut.dhRecbto, inut.xMotivo);
    Mensagem(QStringLiteral("Inutilizando na receita"));
}

// Sends one cancellation event and judges it by the event's own status, not by whether the service
// call succeeded. Needs the access key in `ctexml`.
void TServicoCTeCancelamento::CancelarNaReceita(fiscte::TFisCTe &componente, int ctecod,
                                                const QString &justificativa)
{
    TDMCTe dm;
    dm.Abrir(ctecod);
    TQuery &xml = *dm.QCTeXML;
    // Separators or a prefix in the stored key are dropped before the length test; a missing key
    // gives an empty text and is refused too.
    const QString chave = SomenteNumeros(xml.FieldByName(QStringLiteral("ctexmlchave")).AsString());
    if (chave.size() != 44)
        throw Exception(QStringLiteral("CT-e sem chave de acesso: não pode ser cancelado na "
                                       "receita."));

    // The event's justification holds 15 to 255 characters: refused here in plain words rather
    // than by the schema's validation.
    const QString motivo = justificativa.trimmed();
    // Measured after trimming: a text of 12 letters padded with 5 spaces counts 12 and is refused,
    // while exactly 15 and exactly 255 pass.
    if (motivo.size() < 15 || motivo.size() > 255)
        throw Exception(QStringLiteral("A Justificativa de Cancelamento deve ter entre 15 e 255 "
                                       "caracteres."));

    // The cancellation event: the authorisation's protocol and the justification.
    TEventoCTe &eventos = componente.EventoCTe();
    // The event list is shared through the component. Without clearing, an earlier event would go
    // out again, and index 0 below would no longer be this one.
    eventos.Evento->Clear();
    TInfEvento &inf = eventos.Evento->New()->InfEvento;
    inf.CNPJ = SomenteNumeros(DocumentoEmitente(ctecod));
    inf.chCTe = chave;
    inf.dhEvento = QDateTime::currentDateTime();
    inf.tpEvento = TTipoEventoDFe::tevCancelamento;
    inf.nSeqEvento = 1;
    // This is the authorisation's protocol, in the column TServicoCTe::Consultar fills on status
    // 100.
    inf.detEvento.nProt =
        xml.FieldByName(QStringLiteral("ctexml_infprot_nprot")).AsString().trimmed();
    inf.detEvento.xJust = motivo;

    TCTeEnvEvento &servico = componente.WebServices().EnvEvento();
    servico.IdLote = ctecod;
    const bool executou = servico.Executar();
    const TRetInfEvento &ret = eventos.Evento->GetItem(0)->RetInfEvento;
    if (ret.cStat != 135 && ret.cStat != 136) {
        // Rejected (or not answered): nothing is recorded and the CT-e stays as it was.
        const int cStat = ret.cStat != 0 ? ret.cStat : servico.cStat;
        QString razao = ret.cStat != 0 ? ret.xMotivo : servico.xMotivo;
        if (razao.isEmpty())
            razao = servico.MensagemServico;
        throw Exception(QStringLiteral("Cancelamento recusado pela receita: ") +
                        QString::number(cStat) + QStringLiteral(" - ") + razao);
    }
    // Registered: recorded even when the processed event could not be saved, since the
    // authority already holds the cancellation.
    GravaRespostaCTeXML(xml, ctecod, QStringLiteral("infcanc"), ret.nProt, ret.dhRegEvento,
                        ret.xMotivo);
    Mensagem(QStringLiteral("Protocolo de cancelamento: ") + ret.nProt);
    // Only reported, not raised: the cancellation is registered and recorded, so the system step
    // must still follow.
    if (!executou && !servico.MensagemServico.isEmpty())
        Mensagem(QStringLiteral("Evento não gravado: ") + servico.MensagemServico);
}

// Marks the CT-e "EX" and cancels its account in one transaction: either both take effect or
// neither does.
void TServicoCTeCancelamento::CancelarNoSistema(int ctecod)
{
    TControleTransacao::Iniciar(this);
    TDMCTe dm;
    try {
        // The CT-e's row, then the account's instalments and documents; both checks again
        // under the locks, so a second station or a settlement made meanwhile is refused.
        VerificarSistema(ctecod, true);
        // Opened only after the row is locked, so the edit starts from the current data and not
        // from values read before another station's change.
        dm.Abrir(ctecod);
        dm.QCTe->Edit();
        dm.QCTe->FieldByName(QStringLiteral("ctesta")).SetAsString(QStringLiteral("EX"));
        dm.QCTe->Post();
        dm.QCTe->ApplyUpdates();
        Mensagem(QStringLiteral("Cancelando no Sistema"));
        const TContaCTe conta = ContaDoCTe(ctecod);
        Mensagem(QStringLiteral("CPR: ") + QString::number(conta.Codigo));
        // Without an account the message above reads "CPR: 0" and only the CT-e itself is changed.
        if (conta.Codigo > 0) {
            TDMCPR cpr;
            cpr.Abrir(VarArrayOf({Variant(conta.Codigo), Variant(conta.Empresa)}));
            cpr.CancelarConta();
            Mensagem(QStringLiteral("Cancelando Contas"));
        }
        // The applied change becomes permanent here; only afterwards is the dataset's cached copy
        // settled with CommitUpdates. On failure CancelUpdates discards that copy together with
        // the rollback.
        TControleTransacao::Confirmar(this);
        dm.QCTe->CommitUpdates();
        Mensagem(QStringLiteral("Finalizando"));
    } catch (...) {
        TControleTransacao::Cancelar(this);
        dm.QCTe->CancelUpdates();
        throw;
    }
}
