/*
 * Sends, queries, prints and cancels CT-e through the component owned by the service, working from
 * its list of codes or, for a cancellation, from one given code. Sending and authorisation are
 * separate: Enviar only reports the answer, and Consultar must run afterwards to store the
 * protocol that printing and cancellation read from `ctexml`. The component's document list is
 * shared state, filled by Gerar or from a file and emptied between uses. Failures are caught in
 * each operation and become messages; with no handler set, Mensagem raises them again to the
 * caller.
 */
#include "transport/cte/ServicoCTe.h"

#include "transport/cte/DMCTe.h"
#include "transport/cte/DMFisCTe.h"
#include "transport/cte/ServicoCTeCancelamento.h"

#include "documents/core/FisDFeConversao.h"
#include "documents/cte/component/FisCTe.h"
#include "documents/cte/webservices/CTeConsultaInutilizacao.h"
#include "documents/cte/webservices/CTeWebServices.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"

#include <QDir>
#include <QFileInfo>

using namespace fiscte;

namespace {

// Keeps only the digits, in order: "CTe35-20" becomes "3520". Used to compare and name by the bare
// key however it is stored.
QString Digitos(const QString &texto)
{
    QString d;
    for (const QChar c : texto)
        if (c.isDigit())
            d += c;
    return d;
}

} // namespace

// The emission date selects the folder, so it must be the CT-e's own date and not today's. A key
// with or without its "CTe" prefix gives the same file name.
QString TServicoCTe::NomeArquivoXML(const QDateTime &emissao, const QString &chave)
{
    const QString pasta = dmFisCTe_->FisCTe1->Configuracoes().Arquivos().GetPathCTe(emissao);
    return QDir(pasta).filePath(Digitos(chave) + QStringLiteral("-cte.xml"));
}

void TServicoCTe::Enviar()
{
    TFisCTe &cte = *dmFisCTe_->FisCTe1;
    try {
        // Gerar has already reported its own failure, so nothing is added here.
        if (!Gerar())
            return;
        // Gerar leaves out documents whose build failed; this keeps an empty batch from being
        // sent.
        if (cte.Conhecimentos().Count() == 0)
            throw Exception(QStringLiteral("Não foi encontrado nenhum conhecimento"));
        Mensagem(QStringLiteral("Enviando CTe"), tmInformacao);
        cte.EnviarNumLote(1, true, false);
        Mensagem(QStringLiteral("Envio CTe"), tmInformacao);
        // The cast yields null when the reception service is of another type; the details are then
        // skipped and the send still counts.
        if (auto *r = dynamic_cast<TCTeRecepcao *>(cte.WebServices().Recepcao())) {
            Mensagem(QStringLiteral("tpAmb: ") + TipoAmbienteToStr(r->tpAmb), tmInformacao);
            Mensagem(QStringLiteral("verAplic: ") + r->verAplic, tmInformacao);
            Mensagem(QStringLiteral("cStat: ") + QString::number(r->cStat), tmInformacao);
            Mensagem(QStringLiteral("cUF: ") + QString::number(r->cUF), tmInformacao);
            Mensagem(QStringLiteral("xMotivo: ") + r->xMotivo, tmInformacao);
            Mensagem(QStringLiteral("xMsg: ") + r->MensagemServico, tmInformacao);
            Mensagem(QStringLiteral("Recibo: ") + r->GetRecibo(), tmInformacao);
            Mensagem(QStringLiteral("Protocolo: ") + r->Protocolo, tmInformacao);
        }
        // Counts the protocols to report. The separate reception answer is used first and the
        // documents only when it has none, so a protocol present in both places is not counted
        // twice.
        int protocolos = 0;
        if (auto *ret = dynamic_cast<TCTeRetRecepcao *>(cte.WebServices().RetRecepcao()))
            protocolos = ret->Resposta().ProtDFe.Count();
        // A synchronous answer carries its protocol in the document itself.
        if (protocolos == 0)
            for (int i = 0; i < cte.Conhecimentos().Count(); ++i)
                if (!cte.Conhecimentos()[i]->CTe().procCTe.nProt.isEmpty())
                    ++protocolos;
        if (protocolos == 0)
            Mensagem(QStringLiteral("Nenhuma informação de retorno encontrada."), tmInformacao);
        // One message for each protocol counted: two protocols give two lines. Nothing is written
        // to the database here.
        for (int i = 0; i < protocolos; ++i)
            Mensagem(QStringLiteral("Gravando retorno."), tmInformacao);
    } catch (const std::exception &e) {
        Mensagem(MensagemExcecao(e), tmErro);
    }
    // Reached after a send and after a reported failure alike, so the documents do not stay in the
    // component for the next operation.
    cte.Conhecimentos().Clear();
}

// Each code has its own try block, so one failing CT-e is reported and the loop goes on with the
// next.
void TServicoCTe::Consultar()
{
    TFisCTe &cte = *dmFisCTe_->FisCTe1;
    for (const QString &codigo : lista_) {
        QString chave;
        try {
            dmCTe_->Abrir(codigo.toInt());
            TQuery &xml = *dmCTe_->QCTeXML;
            chave = Digitos(xml.FieldByName(QStringLiteral("ctexmlchave")).AsString());
            Mensagem(QStringLiteral("Consultando CTe chave: ") + chave, tmInformacao);
            bool respondeu = false;
            try {
                respondeu = cte.Consultar(chave);
            } catch (const std::exception &) {
                // An exception does not settle the matter: the authority's status may already be
                // filled in, so the decision is left to cStat below.
                respondeu = false;
            }
            TCTeConsulta &c = cte.WebServices().Consulta();
            // Only a call that failed and left status 0 counts as no answer. A failed call with
            // another status goes on, and its reason is shown.
            if (!respondeu && c.cStat == 0) {
                Mensagem(QStringLiteral("Não foi possível realizar a Consulta:") + chave, tmErro);
                continue;
            }
            // All three conditions guard the write: authorised, with a protocol, and with an
            // existing `ctexml` row. Otherwise the stored data stays untouched and only the reason
            // is reported.
            if (c.cStat == 100 && !c.Protocolo.trimmed().isEmpty() && !xml.IsEmpty()) {
                xml.Edit();
                xml.FieldByName(QStringLiteral("ctexml_infprot_nprot")).SetAsString(c.Protocolo);
                xml.FieldByName(QStringLiteral("ctexml_infprot_dhrecbto"))
                    .SetAsString(c.DhRecbto.toString(QStringLiteral("dd/MM/yyyy hh:mm")));
                xml.FieldByName(QStringLiteral("ctexml_infprot_msg")).SetAsString(c.xMotivo);
                xml.FieldByName(QStringLiteral("ctexml_infprot_cstat"))
                    .SetAsString(QString::number(c.cStat));
                xml.Post();
                xml.ApplyUpdates();
                xml.CommitUpdates();
            }
            Mensagem(c.xMotivo, tmInformacao);
        } catch (const std::exception &e) {
            // The data module is reused for the next code, so a pending edit must be dropped
            // first.
            dmCTe_->QCTeXML->CancelUpdates();
            Mensagem(MensagemExcecao(e), tmErro);
        }
    }
}

// The try block surrounds the whole loop, unlike in Consultar, so a missing file ends the printing
// of the remaining CT-e.
void TServicoCTe::Imprimir()
{
    TFisCTe &cte = *dmFisCTe_->FisCTe1;
    Mensagem(QStringLiteral("Iniciando Impressão"), tmInformacao);
    try {
        for (const QString &codigo : lista_) {
            dmCTe_->Abrir(codigo.toInt());
            TQuery &xml = *dmCTe_->QCTeXML;
            // Emptied for each CT-e so that index 0 below is the document just loaded, not the
            // previous one.
            cte.Conhecimentos().Clear();
            const QString arquivo =
                NomeArquivoXML(dmCTe_->QCTe->FieldByName(QStringLiteral("ctedtemi")).AsDateTime(),
                               xml.FieldByName(QStringLiteral("ctexmlchave")).AsString());
            if (!QFileInfo::exists(arquivo))
                throw Exception(QStringLiteral("Arquivo não encontrado: ") + arquivo);
            cte.Conhecimentos().LoadFromFile(arquivo);
            if (cte.Conhecimentos().Count() == 0)
                throw Exception(QStringLiteral("Arquivo não encontrado: ") + arquivo);
            Conhecimento &doc = *cte.Conhecimentos()[0];
            // The protocol stored by Consultar replaces whatever the file carried, since the file
            // may have been written before the authorisation was known.
            doc.CTe().procCTe.nProt =
                xml.FieldByName(QStringLiteral("ctexml_infprot_nprot")).AsString();
            const QString cstat =
                xml.FieldByName(QStringLiteral("ctexml_infprot_cstat")).AsString();
            // With a blank column the status loaded from the file is kept, rather than being
            // overwritten by 0.
            if (!cstat.trimmed().isEmpty())
                doc.CTe().procCTe.cStat = cstat.trimmed().toInt();
            Mensagem(QStringLiteral("Imprimindo CTe:") + doc.NomeArquivo, tmInformacao);
            doc.ImprimirDACTE();
        }
    } catch (const std::exception &e) {
        Mensagem(MensagemExcecao(e), tmErro);
    }
}

void TServicoCTe::Cancelar(int ctecod, const QString &justificativa)
{
    try {
        TServicoCTeCancelamento cancelamento;
        // Progress goes straight to this service's messages. Capturing `this` is sound because the
        // cancellation object lives only within this block.
        cancelamento.OnMensagem = [this](const QString &texto, int tipo) { Mensagem(texto, tipo); };
        cancelamento.Cancelar(*dmFisCTe_->FisCTe1, ctecod, justificativa);
        // Reached only when no step raised, so success is not announced after a refusal.
        Mensagem(QStringLiteral("CTe cancelado com sucesso"), tmSucesso);
    } catch (const std::exception &e) {
        Mensagem(MensagemExcecao(e), tmErro);
    }
}
