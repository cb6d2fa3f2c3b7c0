/*
 * Turns the instalments of a stored payable title into documents, deletes such a title and
 * converts its approval status to and from text. The document paths share one select,
 * SQLParcelasPagar, and one writer, GeraDocumentoLinha, which works on the query's current row.
 * AprovaParcelaPagar locks the instalment and checks it is still pending, then has
 * GeraDocumentoParcelaPagar write the document and marks the instalment. The public writers that
 * generate documents open a TEscopoTransacao and confirm it last, so an exception on the way
 * leaves the work unconfirmed.
 */
#include "finance/cash/TituloPagar.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "finance/receivables/ParcelasTitulo.h"
#include "finance/receivables/ServicoEfetivacao.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "shell/ModeloPrivAcaoUsuario.h"

#include <memory>

QString SituacaoCPRParaTexto(TSituacaoCPR situacao)
{
    // Any value other than sitPendente is written as approved, matching the fallback in
    // TextoParaSituacaoCPR.
    return situacao == sitPendente ? QStringLiteral("P") : QStringLiteral("A");
}

TSituacaoCPR TextoParaSituacaoCPR(const QString &texto)
{
    // Blanks and case are ignored, so " p " reads as pending, while "PE" or an empty text falls to
    // approved.
    return texto.trimmed().compare(QStringLiteral("P"), Qt::CaseInsensitive) == 0 ? sitPendente
                                                                                  : sitAprovado;
}

TAutorizacaoCPag TAutorizacaoCPag::Le()
{
    // The result is a snapshot: a later change to the configuration or the privileges shows only
    // after another call.
    TAutorizacaoCPag a;
    // Only a capital "S", once blanks are trimmed, switches authorisation on; "s" or "N" leaves it
    // off.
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
    // What is particular to payables is just these arguments: the statuses that refuse and the
    // text raised. The locking and deleting are done in ExcluiTituloDigitado, shared with the
    // receivables side.
    ExcluiTituloDigitado(conta, empresa, {QStringLiteral("BA"), QStringLiteral("AC")},
                         TextoRecusaExclusaoPagar(), QString());
}

namespace {

// The title's and its instalments' columns a payable document takes.
const QString SQLParcelasPagar = QStringLiteral(
    "select c.cprtipo, c.cprdlan, c.cprparcod, c.cprobs, c.cpr_cart_codigo, c.cprdocnum, "
    "c.cpr_conta_id, c.cprdemi, c.cpr_cc_id, c.cprrcaparcod, c.cprprovisionado, p.cprpgcod, "
    "p.cprpgdvenc, p.cprpgv, p.cprpgtccod, p.cprpgdescv, p.cprpgmoradiav, p.cprpgdvenco, "
    "p.cprpg_d_competencia, p.cprpgparc from cpr c join cprpg p on p.cprpgcprcod = c.cprcod and "
    "p.cprpgcprempparcod = c.cprempparcod where c.cprcod = :0 and c.cprempparcod = :1");

// The document of the instalment at the query's row, due `vencimento` on the account
// `contaContabil`: the row, its history and link, the split pointed at it, "f_tratar_cpr".
int GeraDocumentoLinha(TQuery &q, int conta, int empresa, const Variant &vencimento,
                       const Variant &contaContabil)
{
    // Holds the query by reference, so it reads whichever row is current; the query must not move
    // while a document is being built. Values pass as Variants, which lets a null column reach the
    // document as null.
    const auto campo = [&q](const char *nome) {
        return q.FieldByName(QString::fromLatin1(nome)).Value();
    };
    // A null number is kept null instead of being converted to text; the same value then fills
    // both docnum and doc_notafiscal.
    const Variant numero =
        campo("cprdocnum").IsNull() ? Variant::Null() : Variant(campo("cprdocnum").AsString());
    TDocumentoParcela doc;
    doc.Empresa = empresa;
    doc.Conta = conta;
    doc.Parcela = campo("cprpgcod").AsInteger();
    // The code is drawn before the insert because the split update and f_tratar_cpr below need it
    // too. A sequence does not roll back, so a refused call leaves a gap in the codes.
    doc.Documento = RetornaValorSQL(QStringLiteral("select nextval('seq_doc')")).AsInteger();
    doc.DataHistorico = campo("cprdlan");
    // Two values come from the parameters and not from the row: docdvenc and doc_conta_id. An
    // instalment due on the 10th and approved for the 15th gets docdvenc on the 15th, while
    // docdvenco still copies cprpgdvenco. The status and launch dates are the title's launch date
    // even when the document is made days later, and docfunparcod is the user logged in now.
    doc.Colunas = {{QStringLiteral("doctipo"), campo("cprtipo")},
                   {QStringLiteral("docsta"), Variant("LA")},
                   {QStringLiteral("docdsta"), campo("cprdlan")},
                   {QStringLiteral("docfunparcod"), Variant(Sessao.CodigoUsuario)},
                   {QStringLiteral("docdlan"), campo("cprdlan")},
                   {QStringLiteral("docdvenc"), vencimento},
                   {QStringLiteral("docv"), campo("cprpgv")},
                   {QStringLiteral("doctccod"), campo("cprpgtccod")},
                   {QStringLiteral("docdesc"), campo("cprpgdescv")},
                   {QStringLiteral("docjuros"), campo("cprpgmoradiav")},
                   {QStringLiteral("docdevparcod"), campo("cprparcod")},
                   {QStringLiteral("docobs"), campo("cprobs")},
                   {QStringLiteral("docdvenco"), campo("cprpgdvenco")},
                   {QStringLiteral("doc_d_competencia"), campo("cprpg_d_competencia")},
                   {QStringLiteral("doc_cart_codigo"), campo("cpr_cart_codigo")},
                   {QStringLiteral("doc_notafiscal"), numero},
                   {QStringLiteral("docnum"), numero},
                   {QStringLiteral("doc_conta_id"), contaContabil},
                   {QStringLiteral("docdemi"), campo("cprdemi")},
                   {QStringLiteral("doc_cc_id"), campo("cpr_cc_id")},
                   {QStringLiteral("docrcaparcod"), campo("cprrcaparcod")},
                   {QStringLiteral("docparc"), campo("cprpgparc")},
                   {QStringLiteral("docprovisionado"), campo("cprprovisionado")}};
    // Must come first: the two statements below refer to the document by its code.
    InsereDocumentoParcela(doc);
    // Filters by title and not by instalment, so each new document takes over the whole split.
    // With documents 101, 102 and 103 made in turn, the rows end on 103; approving one instalment
    // later moves them again.
    ExecutaSQL(QStringLiteral("update rateio_conta set rc_doccod = :0 where rc_cprcod = :1 and "
                              "rc_cprempparcod = :2"),
               VarArrayOf({Variant(doc.Documento), Variant(conta), Variant(empresa)}));
    // Runs once the document and its split are in place. Its result is not read; what matters is
    // that an error raised inside it stops the call before the scope is confirmed.
    ExecutaSQL(QStringLiteral("select * from f_tratar_cpr(:0)"), Variant(doc.Documento));
    return doc.Documento;
}

} // namespace

QList<int> GeraDocumentosTituloPagar(int conta, int empresa)
{
    const Variant chave = VarArrayOf({Variant(conta), Variant(empresa)});
    TEscopoTransacao transacao(&chave);
    // The coalesce keeps instalments whose status is null: "null not in (...)" is not true in SQL
    // and would drop them silently. The ordering decides which document the split rows end on.
    const std::unique_ptr<TQuery> q = AbreConsultaSQL(
        SQLParcelasPagar +
            QStringLiteral(" and coalesce(p.cprpgsta, '') not in ('D','X') order by p.cprpgcod"),
        chave);
    QList<int> documentos;
    // The due date and the account are the stored ones here, unlike in an approval, where the user
    // supplies them. A title with no eligible instalment yields an empty list and no error.
    for (q->First(); !q->Eof(); q->Next())
        documentos << GeraDocumentoLinha(*q, conta, empresa,
                                         q->FieldByName(QStringLiteral("cprpgdvenc")).Value(),
                                         q->FieldByName(QStringLiteral("cpr_conta_id")).Value());
    // Confirmed only after the last instalment, so a refusal on the third also undoes the first
    // two.
    transacao.Confirmar();
    return documentos;
}

int GeraDocumentoParcelaPagar(int conta, int empresa, int parcela, const Variant &vencimento,
                              const Variant &contaContabil)
{
    // Title before company, because the shared select binds :0 to cprcod and :1 to cprempparcod;
    // the instalment is added as :2.
    const Variant chave = VarArrayOf({Variant(conta), Variant(empresa), Variant(parcela)});
    TEscopoTransacao transacao(&chave);
    // The instalment's status is not filtered here, so the caller must have decided that it may
    // receive a document; AprovaParcelaPagar does so under its lock.
    const std::unique_ptr<TQuery> q =
        AbreConsultaSQL(SQLParcelasPagar + QStringLiteral(" and p.cprpgcod = :2"), chave);
    // Also reached when the title itself is missing, since the select joins both tables. Nothing
    // has been written at this point.
    if (q->IsEmpty())
        throw Exception(QStringLiteral("Parcela não encontrada: ") + QString::number(parcela));
    const int documento = GeraDocumentoLinha(*q, conta, empresa, vencimento, contaContabil);
    transacao.Confirmar();
    return documento;
}

int AprovaParcelaPagar(int conta, int empresa, int parcela, const Variant &vencimento,
                       const Variant &contaContabil)
{
    // Company before title, the reverse of GeraDocumentoParcelaPagar. This key serves the two
    // statements of this method only; swapping its first two values would look up another title.
    const Variant chave = VarArrayOf({Variant(empresa), Variant(conta), Variant(parcela)});
    TEscopoTransacao transacao(&chave);
    // The instalment's row lock first (instalments before documents), then its status and its
    // title's, read again under it.
    const Variant situacao = RetornaValorSQL(
        QStringLiteral("select p.cprpgsta, c.cprsta from cprpg p join cpr c on c.cprcod = "
                       "p.cprpgcprcod and c.cprempparcod = p.cprpgcprempparcod where "
                       "p.cprpgcprempparcod = :0 and p.cprpgcprcod = :1 and p.cprpgcod = :2 for "
                       "update of p"),
        chave);
    // The array test comes first because a missing instalment gives no pair of columns to index.
    // When two users approve the same instalment, the second waits on the row lock, then reads 'E'
    // and gets 0, so no second document is made.
    if (!VarIsArray(situacao) || situacao[0].AsString().trimmed() != QStringLiteral("P") ||
        situacao[1].AsString().trimmed() != QStringLiteral("P"))
        return 0;
    // The inner call opens a scope of its own, which joins the transaction already open here; the
    // row lock therefore holds until the outer confirmation.
    const int documento =
        GeraDocumentoParcelaPagar(conta, empresa, parcela, vencimento, contaContabil);
    // Leaving 'P' is what makes a repeated approval return 0. The title's cprsta is not touched,
    // so its other pending instalments still pass the test above.
    ExecutaSQL(QStringLiteral("update cprpg set cprpgsta = 'E' where cprpgcprempparcod = :0 and "
                              "cprpgcprcod = :1 and cprpgcod = :2"),
               chave);
    transacao.Confirmar();
    return documento;
}
