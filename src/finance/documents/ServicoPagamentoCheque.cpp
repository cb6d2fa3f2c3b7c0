/*
 * Pays a group of payables with one company cheque and can take that payment back. Pagar issues
 * the cheque, then locks and checks the documents, spreads the interest over them and marks them
 * "AC" with the cheque's number and bank data. Those copied columns are the only link between a
 * document and its cheque: SQLDocumentosDoCheque finds the documents by comparing them, and
 * Cancelar relies on that query when it is given no list. Cancelar also undoes the interest from
 * docjuros and takes the earlier status from the history table docs, so what Pagar writes and what
 * Cancelar reads must change together.
 */
#include "finance/documents/ServicoPagamentoCheque.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "finance/cash/EmissaoCheque.h"
#include "finance/documents/ServicoDocumento.h"
#include "finance/receivables/DMDoc.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"

#include <QtMath>

#include <memory>

namespace {

// A locked document that must hold `aceito` (an open status when empty) and not be settled.
void VerificaDocumentoCheque(const QHash<int, TDMDoc::TSituacaoDocumento> &situacao, int codigo,
                             const QString &aceito, const QString &numero = QString())
{
    // Applies only when `aceito` is empty, as in Pagar; Cancelar instead demands exactly "AC".
    static const QStringList fechados = {QStringLiteral("RN"), QStringLiteral("BA"),
                                         QStringLiteral("EX"), QStringLiteral("AC")};
    // A code absent from the hash yields a default entry, so the contains() test below is what
    // refuses a document that no longer exists. A null `numero` skips the number comparison;
    // otherwise the stored number is trimmed first, and the caller passes its own already trimmed.
    const TDMDoc::TSituacaoDocumento atual = situacao.value(codigo);
    const bool valido =
        situacao.contains(codigo) && !atual.Baixado &&
        (aceito.isEmpty() ? !fechados.contains(atual.Status) : atual.Status == aceito) &&
        (numero.isNull() || atual.Numero.trimmed() == numero);
    if (!valido)
        throw Exception(
            QStringLiteral("O Documento: ") +
            (atual.Numero.trimmed().isEmpty() ? QString::number(codigo) : atual.Numero.trimmed()) +
            QStringLiteral(" está com a situação ") + atual.Status +
            QStringLiteral(" e não pode ser baixado."));
}

} // namespace

// For three values of 100.00 and interest of 10.00, the 1000 cents become 333, 333 and 334, given
// back as 3.33, 3.33 and 3.34. The result has one share per value in the same order, and an empty
// list gives an empty result.
QList<double> TServicoPagamentoCheque::RateiaJuros(const QList<double> &valores, double juros)
{
    QList<double> partes;
    double total = 0;
    for (const double v : valores)
        total += v;
    const qint64 centavos = qRound64(juros * 100);
    qint64 distribuidos = 0;
    for (qsizetype i = 0; i < valores.size(); ++i) {
        qint64 parte = 0;
        // The last document takes whatever is left, which absorbs the rounding of the others. When
        // the values sum to zero no proportion exists, so the earlier shares are 0 and the last
        // one carries all the interest.
        if (i == valores.size() - 1)
            parte = centavos - distribuidos;
        else if (total != 0)
            parte = qRound64(double(centavos) * valores[i] / total);
        distribuidos += parte;
        partes << double(parte) / 100;
    }
    return partes;
}

int TServicoPagamentoCheque::Pagar(const TPagamento &p)
{
    TEscopoTransacao transacao(&p);
    // Looked up before the cheque is issued; with several types of kind 'CH' the one with the
    // lowest code is used.
    const Variant tipoCheque =
        RetornaValorSQL(QStringLiteral("select tccod from tc where tctdoc='CH' order by tccod "
                                       "limit 1"));
    if (tipoCheque.AsInteger() <= 0)
        throw Exception(QStringLiteral("Não existe um tipo de cobrança de cheque cadastrado."));
    TEmissaoCheque emissao;
    emissao.Caixa = p.Caixa;
    emissao.Numero = p.Numero;
    emissao.Valor = p.Valor;
    emissao.Agencia = p.Agencia;
    emissao.Conta = p.Conta;
    emissao.Emitente = p.Emitente;
    emissao.Nominal = Variant(p.Nominal);
    emissao.Juros = Variant(p.Juros);
    // The cheque is issued before the documents are checked, so a refusal below must leave by
    // exception, before Confirmar(), for the cheque to be undone with the rest.
    const int cheque = EmiteChequeCaixa(emissao);
    const int banco = BancoDoCaixa(p.Caixa);

    QList<int> codigos;
    QList<double> valores;
    for (const TDocumento &d : p.Documentos) {
        codigos << d.Codigo;
        valores << d.Valor;
    }
    // The checks use the state read under the lock, not the list on the screen, which may be
    // older. The list's values serve only as weights for the interest.
    const auto situacao = TDMDoc::TravaDocumentos(codigos);
    for (const int codigo : codigos)
        VerificaDocumentoCheque(situacao, codigo, QString());
    const QList<double> partes = RateiaJuros(valores, p.Juros);
    const QDateTime agora = DataHoraServidor();
    for (qsizetype i = 0; i < codigos.size(); ++i) {
        // The parameter :6 is used twice: the share is added to docv and also kept in docjuros,
        // which lets Cancelar subtract it again. A document of 100.00 with a share of 3.33 becomes
        // 103.33 and later returns to 100.00. A bank code of 0 or less is stored as NULL.
        ExecutaSQL(QStringLiteral("update doc set docsta='AC',docdsta = :0, docnum=:1, "
                                  "doctccod=:2, docbancod=:3, docag=:4, doccc=:5, docv=docv + "
                                  ":6,docjuros=:6 where doccod=:7"),
                   VarArrayOf({Variant(agora), Variant(p.Numero), tipoCheque,
                               banco > 0 ? Variant(banco) : Variant::Null(), Variant(p.Agencia),
                               Variant(p.Conta), Variant(partes[i]), Variant(codigos[i])}));
        TServicoDocumento::RegistraHistoricoDocumento(codigos[i], agora);
    }
    transacao.Confirmar();
    return cheque;
}

// The text ends inside its where clause, so further conditions can be appended with "and",
// followed by an order by. The inner joins leave out documents without a matching party or
// collection type.
QString TServicoPagamentoCheque::SQLSelecao()
{
    return QStringLiteral(
        "select distinct(doccod),cast('' as char(1)) as check, docempparcod,doctipo,docsta, "
        "docdvenc,doctccod, tcdes ,docv,docdesc,docjuros, docnum,docbancod,docag,doccc,"
        "docdevparcod,docdlan,docdsta,docfunparcod, docrcaparcod,docdescb,docjurosb,"
        "doc_cart_codigo,doc_d_competencia,doc_notafiscal, pardes, docobs from doc join par on "
        "docdevparcod=parcod join tc on doctccod=tccod where doctipo in ('CPF','CPO') and "
        "docdbai is null and docsta not in ('RN','BA','EX','AC')");
}

// Bank, branch and account are compared with "is not distinct from", so a NULL on both sides
// counts as equal; the number uses plain equality, so a NULL number matches nothing.
QString TServicoPagamentoCheque::SQLDocumentosDoCheque(bool pagos)
{
    return QStringLiteral(
               "select distinct(doccod),cast('X' as char(1)) as check,docempparcod,doctipo,docsta,"
               "docdvenc,doctccod,tcdes,docv,docdesc,docjuros,docnum,docbancod,docag,doccc,"
               "docdevparcod,"
               "docdlan,docdsta,docfunparcod,docrcaparcod,docdescb,docjurosb,doc_cart_codigo,"
               "doc_d_competencia,pardes,doc_notafiscal,docobs from doc join par on "
               "docdevparcod=parcod "
               "join tc on doctccod=tccod and tctdoc='CH' join cheque on cheq_id=:0 and "
               "docnum=cheq_numero and docbancod is not distinct from cheq_ban_id and docag is not "
               "distinct from cheq_agencia and doccc is not distinct from cheq_ccorr where doctipo "
               "in "
               "('CPF','CPO') and ") +
           (pagos ? QStringLiteral("docsta='AC'") : QStringLiteral("docsta not in ('RN','EX')")) +
           QStringLiteral(" order by doccod");
}

QList<int> TServicoPagamentoCheque::DocumentosDoCheque(int cheque)
{
    const std::unique_ptr<TQuery> q = AbreConsultaSQL(SQLDocumentosDoCheque(), Variant(cheque));
    QList<int> codigos;
    for (q->First(); !q->Eof(); q->Next())
        codigos << q->FieldByName(QStringLiteral("doccod")).AsInteger();
    return codigos;
}

void TServicoPagamentoCheque::Cancelar(int cheque, const QList<int> &documentos)
{
    TEscopoTransacao transacao(&cheque);
    // Locks the cheque row for the rest of the transaction. The coalesce turns a NULL number into
    // a value, so an unset optional can only mean that the row is gone.
    const std::optional<Variant> numero = RetornaLinhaSQL(
        QStringLiteral("select coalesce(cheq_numero, '') from cheque where cheq_id=:0 for update"),
        Variant(cheque));
    if (!numero)
        throw Exception(QStringLiteral("Cheque não encontrado."));
    // Must run before the delete below, because the query joins the cheque row. A list given by
    // the caller is not filtered here; the check that follows refuses codes that are not "AC" with
    // this cheque's number.
    const QList<int> codigos = documentos.isEmpty() ? DocumentosDoCheque(cheque) : documentos;
    const auto situacao = TDMDoc::TravaDocumentos(codigos);
    for (const int codigo : codigos)
        VerificaDocumentoCheque(situacao, codigo, QStringLiteral("AC"),
                                numero->AsString().trimmed());
    ExecutaSQL(QStringLiteral("Delete from cheque where cheq_id=:0"), Variant(cheque));
    for (const int codigo : codigos) {
        // The latest status before the payment, "LA" at the launch moment when there is none.
        const std::unique_ptr<TQuery> anterior = AbreConsultaSQL(
            QStringLiteral("Select docsdocsta,docsd from docs where docsdoccod=:0 and "
                           "docsdocsta <> 'AC' order by docsd desc limit 1"),
            Variant(codigo));
        const bool temAnterior = !anterior->IsEmpty();
        // Status and moment come from the same history row. With "LA" at 10:00 and "AC" at 11:00,
        // the document goes back to "LA" at 10:00. The flag :1 chooses between that moment and
        // docdlan, and the coalesce supplies "LA" when no earlier row exists.
        ExecutaSQL(
            QStringLiteral("update doc set docsta=coalesce(:0, 'LA'), docdsta=case when :1 then "
                           "cast(:2 as timestamp) else docdlan end, docnum = null, "
                           "docbancod=null, docag=null, doccc=null, docv=docv - "
                           "coalesce(docjuros, 0), docjuros=0 where doccod=:3"),
            VarArrayOf({temAnterior ? anterior->FieldByName(QStringLiteral("docsdocsta")).Value()
                                    : Variant::Null(),
                        Variant(temAnterior),
                        temAnterior ? anterior->FieldByName(QStringLiteral("docsd")).Value()
                                    : Variant::Null(),
                        Variant(codigo)}));
        // ExcluiHistoricoAC
        ExecutaSQL(QStringLiteral("delete from docs where docsdocsta in ('AC') and "
                                  "docsdoccod =:0"),
                   Variant(codigo));
    }
    transacao.Confirmar();
}
