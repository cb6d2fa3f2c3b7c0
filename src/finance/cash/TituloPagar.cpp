#include "finance/cash/TituloPagar.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "finance/receivables/ParcelasTitulo.h"
#include "finance/receivables/ServicoEfetivacao.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "shell/ModeloPrivAcaoUsuario.h"

#include <memory>

QString SituacaoCPRParaTexto(TSituacaoCPR situacao)
{
    return situacao == sitPendente ? QStringLiteral("P") : QStringLiteral("A");
}

TSituacaoCPR TextoParaSituacaoCPR(const QString &texto)
{
    return texto.trimmed().compare(QStringLiteral("P"), Qt::CaseInsensitive) == 0 ? sitPendente
                                                                                  : sitAprovado;
}

TAutorizacaoCPag TAutorizacaoCPag::Le()
{
    TAutorizacaoCPag a;
    a.UsaAutorizacao = RetornaValorSQL(QStringLiteral("select confusaautorizacaocpag from conf "
                                                      "where confempparcod = :0"),
                                       Variant(Sessao.CodigoEmpresa))
                           .AsString()
                           .trimmed() == QStringLiteral("S");
    a.PodeLancarPendente = ModeloPrivAcaoUsuario::PermitirLancarContasAPagarPendente();
    a.PodeAutorizar = ModeloPrivAcaoUsuario::PermitirAutorizarContasAPagarPendente();
    return a;
}

QString TextoRecusaExclusaoPagar()
{
    return QStringLiteral("Esse Conta a pagar possui parcelas que já foram baixadas.\r\nPrimeiro, "
                          "deve-se estornar a baixa destas parcelas!");
}

void ExcluiTituloPagar(int conta, int empresa)
{
    ExcluiTituloDigitado(conta, empresa, {QStringLiteral("BA"), QStringLiteral("AC")},
                         TextoRecusaExclusaoPagar(), QString());
}

QList<int> GeraDocumentosTituloPagar(int conta, int empresa)
{
    const Variant chave = VarArrayOf({Variant(conta), Variant(empresa)});
    TEscopoTransacao transacao(&chave);
    const std::unique_ptr<TQuery> q = AbreConsultaSQL(
        QStringLiteral("select c.cprtipo, c.cprdlan, c.cprparcod, c.cprobs, c.cpr_cart_codigo, "
                       "c.cprdocnum, c.cpr_conta_id, c.cprdemi, c.cpr_cc_id, c.cprrcaparcod, "
                       "c.cprprovisionado, p.cprpgcod, p.cprpgdvenc, p.cprpgv, p.cprpgtccod, "
                       "p.cprpgdescv, p.cprpgmoradiav, p.cprpgdvenco, p.cprpg_d_competencia, "
                       "p.cprpgparc from cpr c join cprpg p on p.cprpgcprcod = c.cprcod and "
                       "p.cprpgcprempparcod = c.cprempparcod where c.cprcod = :0 and "
                       "c.cprempparcod = :1 and coalesce(p.cprpgsta, '') not in ('D','X') order "
                       "by p.cprpgcod"),
        chave);
    QList<int> documentos;
    for (q->First(); !q->Eof(); q->Next()) {
        const auto campo = [&q](const char *nome) {
            return q->FieldByName(QString::fromLatin1(nome)).Value();
        };
        TDocumentoParcela doc = DocumentoParcelaTitulo(empresa, conta, campo, campo);
        doc.Colunas.append({QStringLiteral("docprovisionado"), campo("cprprovisionado")});
        InsereDocumentoParcela(doc);
        ExecutaSQL(QStringLiteral("update rateio_conta set rc_doccod = :0 where rc_cprcod = :1 "
                                  "and rc_cprempparcod = :2"),
                   VarArrayOf({Variant(doc.Documento), Variant(conta), Variant(empresa)}));
        ExecutaSQL(QStringLiteral("select * from f_tratar_cpr(:0)"), Variant(doc.Documento));
        documentos << doc.Documento;
    }
    transacao.Confirmar();
    return documentos;
}
