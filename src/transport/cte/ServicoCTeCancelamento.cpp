#include "transport/cte/ServicoCTeCancelamento.h"

#include "transport/cte/DMCTe.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "documents/cte/component/FisCTe.h"
#include "documents/cte/webservices/CTeConsultaInutilizacao.h"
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

const QString TextoJaCancelado = QStringLiteral("Esse CTe já foi cancelado");
const QString TextoTitulosBaixados =
    QStringLiteral("Essa nota possui títulos que já foram baixados e/ou antecipados.");

} // namespace

void TServicoCTeCancelamento::Mensagem(const QString &texto, int tipo)
{
    if (OnMensagem)
        OnMensagem(texto, tipo);
    else if (tipo == 1)
        throw Exception(texto);
}

void TServicoCTeCancelamento::VerificarSistema(int ctecod, bool travar)
{
    const QString status =
        RetornaValorSQL(QStringLiteral("select ctesta from cte where ctecod =:0 ") +
                            (travar ? QStringLiteral("for update") : QString()),
                        Variant(ctecod))
            .AsString();
    if (status == QStringLiteral("EX"))
        throw Exception(TextoJaCancelado);
    const TContaCTe conta = ContaDoCTe(ctecod);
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
        QList<int> documentos;
        for (q->First(); !q->Eof(); q->Next())
            documentos << q->FieldByName(QStringLiteral("doccod")).AsInteger();
        const auto situacao = TDMDoc::TravaDocumentos(documentos);
        for (const auto &s : situacao)
            if (DocStaBaixado(s.Status))
                throw Exception(TextoTitulosBaixados);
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
    const bool numerado = dm.PossuiNumero();
    const bool enviado = dm.FoiEnviado();
    Mensagem(numerado ? QStringLiteral("Gerou Numeração") : QStringLiteral("NÃO Gerou Numeração"));
    Mensagem(enviado ? QStringLiteral("Enviada p/ Receita")
                     : QStringLiteral("NÃO Enviada p/ Receita"));
    RegistroOpnf opnf;
    CarregaRegistroOpnf(dm.QCTe->FieldByName(QStringLiteral("cteopnfcod")).AsInteger(), opnf);
    const bool fiscal = opnf.Status != QStringLiteral("G") && opnf.Especie == QStringLiteral("CT");
    Mensagem(fiscal ? QStringLiteral("Contábil") : QStringLiteral("Gerencial"));

    const bool receita = numerado && fiscal;
    if (receita)
        Mensagem(enviado ? QStringLiteral("Validando para cancelamento na receita")
                         : QStringLiteral("Validando para inutilização"));
    Mensagem(QStringLiteral("Validando para cancelamento no sistema"));
    VerificarSistema(ctecod, false);

    if (receita) {
        if (enviado)
            Mensagem(QStringLiteral("Cancelando na receita"));
        else if (dm.QCTeXML->FieldByName(QStringLiteral("ctexml_infinut_nprot"))
                     .AsString()
                     .trimmed()
                     .isEmpty())
            Inutilizar(componente, ctecod, justificativa);
        // A voiding already recorded (a retried cancellation) goes straight to the system.
    }
    CancelarNoSistema(ctecod);
}

void TServicoCTeCancelamento::Inutilizar(TFisCTe &componente, int ctecod,
                                         const QString &justificativa)
{
    TDMCTe dm;
    dm.Abrir(ctecod);
    TCTeInutilizacao &inut = componente.WebServices().Inutilizacao();
    inut.Clear();
    inut.CNPJ = RetornaValorSQL(QStringLiteral("select parcnpjcpf from par join cte on "
                                               "cteempparcod = parcod where ctecod =:0 "),
                                Variant(ctecod))
                    .AsString();
    inut.SetJustificativa(justificativa);
    inut.Ano = DataHoraServidor().date().year();
    inut.Modelo = dm.QCTe->FieldByName(QStringLiteral("ctemodelo")).AsString().toInt();
    inut.Serie = dm.QCTe->FieldByName(QStringLiteral("cteserie")).AsString().toInt();
    inut.NumeroInicial = dm.QCTe->FieldByName(QStringLiteral("ctenum")).AsInteger();
    inut.NumeroFinal = inut.NumeroInicial;
    const bool ok = inut.Executar();
    if (!ok || inut.cStat != 102)
        throw Exception(inut.MensagemServico.isEmpty() ? inut.xMotivo : inut.MensagemServico);

    TQuery &xml = *dm.QCTeXML;
    try {
        if (xml.IsEmpty()) {
            xml.Append();
            xml.FieldByName(QStringLiteral("ctexmlctecod")).SetAsInteger(ctecod);
        } else {
            xml.Edit();
        }
        xml.FieldByName(QStringLiteral("ctexml_infinut_nprot")).SetAsString(inut.Protocolo);
        xml.FieldByName(QStringLiteral("ctexml_infinut_dhrecbto"))
            .SetAsString(inut.dhRecbto.toString(QStringLiteral("dd/MM/yyyy hh:mm")));
        xml.FieldByName(QStringLiteral("ctexml_infinut_msg")).SetAsString(inut.xMotivo);
        xml.Post();
        xml.ApplyUpdates();
        xml.CommitUpdates();
    } catch (...) {
        xml.CancelUpdates();
        throw;
    }
    Mensagem(QStringLiteral("Inutilizando na receita"));
}

void TServicoCTeCancelamento::CancelarNoSistema(int ctecod)
{
    TControleTransacao::Iniciar(this);
    TDMCTe dm;
    try {
        // The CT-e's row, then the account's instalments and documents; both checks again
        // under the locks, so a second station or a settlement made meanwhile is refused.
        VerificarSistema(ctecod, true);
        dm.Abrir(ctecod);
        dm.QCTe->Edit();
        dm.QCTe->FieldByName(QStringLiteral("ctesta")).SetAsString(QStringLiteral("EX"));
        dm.QCTe->Post();
        dm.QCTe->ApplyUpdates();
        Mensagem(QStringLiteral("Cancelando no Sistema"));
        const TContaCTe conta = ContaDoCTe(ctecod);
        Mensagem(QStringLiteral("CPR: ") + QString::number(conta.Codigo));
        if (conta.Codigo > 0) {
            TDMCPR cpr;
            cpr.Abrir(VarArrayOf({Variant(conta.Codigo), Variant(conta.Empresa)}));
            cpr.CancelarConta();
            Mensagem(QStringLiteral("Cancelando Contas"));
        }
        TControleTransacao::Confirmar(this);
        dm.QCTe->CommitUpdates();
        Mensagem(QStringLiteral("Finalizando"));
    } catch (...) {
        TControleTransacao::Cancelar(this);
        dm.QCTe->CancelUpdates();
        throw;
    }
}
