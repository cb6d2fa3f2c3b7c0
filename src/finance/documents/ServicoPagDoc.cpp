/*
 * Settles payables against received cheques as one batch driven by GravaPagamento. It locks and
 * checks both sides, creates the batch row, stores the grid edits and only then asks the database
 * for the two totals, so the amounts compared are the edited ones. That comparison picks the path:
 * RenegociaDocumentosPagar when the payables exceed the cheques, otherwise
 * BaixaDocumentosSelecionados for both sides, with a surplus going to LancaDocumentoDiferenca. The
 * helpers in the unnamed namespace open no transaction and take no lock themselves; they rely on
 * those GravaPagamento holds. The number `lote` ties settled and newly created documents together
 * through doc_pagdoc_id.
 */
#include "finance/documents/ServicoPagDoc.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "finance/documents/ServicoDocumento.h"
#include "finance/receivables/DMDoc.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"

#include <memory>

namespace {

// An edit left empty is written as NULL.
Variant OuNuloPagDoc(const Variant &valor)
{
    return valor.IsEmpty() ? Variant::Null() : valor;
}

// Keeps the order of the list, which matters to callers: the supplier is read from the first
// payable and the account of the new payables from the last one.
QList<int> CodigosLado(const TServicoPagDoc::TLado &lado)
{
    QList<int> codigos;
    for (const auto &d : lado.Documentos)
        codigos << d.Documento;
    return codigos;
}

// The codes as an integer[] parameter ("{12,15,16}").
Variant ListaParametroPagDoc(const QList<int> &codigos)
{
    // An empty list gives "{}", which any() matches to no row, so the statements using it then
    // touch or sum nothing instead of failing.
    QStringList texto;
    for (const int codigo : codigos)
        texto << QString::number(codigo);
    return Variant(u'{' + texto.join(u',') + u'}');
}

// The sum of what the documents pay (docv - docdescb + docjurosb), in cents.
qint64 TotalPagoCentavosPagDoc(const QList<int> &codigos)
{
    // The rounding happens once, on the sum, and the result is a whole number of cents, so the two
    // sides can be compared exactly as integers. A document of 100.00 with discount 5.00 and
    // interest 1.50 counts as 9650. The coalesce calls make a null column, or a sum over no rows,
    // count as 0.
    return qint64(RetornaValorSQL(QStringLiteral("select cast(round(coalesce(sum(coalesce(docv, "
                                                 "0) - coalesce(docdescb, 0) + "
                                                 "coalesce(docjurosb, 0)), 0) * 100) as bigint) "
                                                 "from doc where doccod = any(cast(:0 as "
                                                 "integer[]))"),
                                  ListaParametroPagDoc(codigos))
                      .AsFloat());
}

// The grid's edited columns of each marked document, written before its settlement so that its
// movement posts what the user confirmed.
void GravaEdicoesPagDoc(const TServicoPagDoc::TLado &lado)
{
    for (const auto &d : lado.Documentos)
        ExecutaSQL(
            QStringLiteral("update doc set doctccod = :0, docnum = :1, docbancod = :2, "
                           "docag = :3, doccc = :4, doc_conta_id = :5, doc_notafiscal = "
                           ":6, docdpag = :7, docdescb = :8, docjurosb = :9 where doccod "
                           "= :10"),
            VarArrayOf({OuNuloPagDoc(d.TipoCobranca), OuNuloPagDoc(d.Numero), OuNuloPagDoc(d.Banco),
                        OuNuloPagDoc(d.Agencia), OuNuloPagDoc(d.ContaCorrente),
                        OuNuloPagDoc(d.Conta), OuNuloPagDoc(d.NotaFiscal),
                        d.DataPagamento.isValid() ? Variant(d.DataPagamento) : Variant::Null(),
                        Variant(d.Desconto), Variant(d.Juros), Variant(d.Documento)}));
}

// Called after the settlement of a side; the documents the batch creates receive the same number
// directly in their insert instead.
void MarcaLotePagDoc(const QList<int> &codigos, int lote)
{
    ExecutaSQL(QStringLiteral("update doc set doc_pagdoc_id = :0 where doccod = any(cast(:1 as "
                              "integer[]))"),
               VarArrayOf({Variant(lote), ListaParametroPagDoc(codigos)}));
}

// The instalments of the payables' titles, each as {company, title, instalment}.
QList<Variant> ParcelasTitulosPagDoc(const QList<int> &documentos)
{
    // The group by drops duplicates: an instalment shared by two of the payables comes back once,
    // so each new payable is linked to it once. The column order here is the order in which
    // VinculaParcelasPagDoc inserts the values.
    const std::unique_ptr<TQuery> q = AbreConsultaSQL(
        QStringLiteral("select cdecprpgcprempparcod,cdecprpgcprcod,cdecprpgcod from cde where "
                       "cdedoccod = any(cast(:0 as integer[])) group by "
                       "cdecprpgcprempparcod,cdecprpgcprcod,cdecprpgcod order by 1, 2, 3"),
        ListaParametroPagDoc(documentos));
    QList<Variant> parcelas;
    for (q->First(); !q->Eof(); q->Next())
        parcelas << VarArrayOf({q->Fields(0).Value(), q->Fields(1).Value(), q->Fields(2).Value()});
    return parcelas;
}

// The insert names no columns, so the three key values and the document must stay in the column
// order of table cde. With no instalments in the list nothing is linked.
void VinculaParcelasPagDoc(int documento, const QList<Variant> &parcelas)
{
    for (const Variant &p : parcelas)
        ExecutaSQL(QStringLiteral("insert into cde values (:0,:1,:2,:3)"),
                   VarArrayOf({p[0], p[1], p[2], Variant(documento)}));
}

} // namespace

// One side settled with its cash (one movement per document or one for the group) and tagged
// with the batch.
void TServicoPagDoc::BaixaDocumentosSelecionados(const TLado &lado, int lote)
{
    // The confirmed date, discount and interest travel with each document, next to the same values
    // GravaEdicoesPagDoc has already stored. StatusAbertos() is passed on as the list of accepted
    // statuses, the same list GravaPagamento checked under the lock.
    QList<TServicoDocumento::TBaixa> baixas;
    for (const auto &d : lado.Documentos)
        baixas << TServicoDocumento::TBaixa{d.Documento, d.DataPagamento, d.Desconto, d.Juros};
    TServicoDocumento::BaixarDocumentos(baixas, lado.Caixa, lado.Agrupa,
                                        TServicoPagDoc::StatusAbertos());
    MarcaLotePagDoc(CodigosLado(lado), lote);
}

// A new document of the batch ("LA", its history row); settled at once when its collection type
// says so, into the difference's register.
int TServicoPagDoc::LancaDocumentoDiferenca(const TDiferenca &dif, int parte, double valor,
                                            const QString &tipo, int lote, const QDateTime &momento)
{
    // The code is drawn from the sequence before the insert because the history row, the automatic
    // settlement and the caller all need it.
    const int novo = RetornaValorSQL(QStringLiteral("select nextval('seq_doc')")).AsInteger();
    const QDateTime agora = DataHoraServidor();
    // The parameter :10 fills both docdsta and docdlan, so status and launch carry the same
    // moment. Empty edits and a bank code below 1 are stored as NULL.
    ExecutaSQL(QStringLiteral("insert into doc (docdevparcod, doccod, docempparcod, docfunparcod, "
                              "doctccod, doc_conta_id, doc_cc_id, docv, doctipo, docobs, docsta, "
                              "docdsta, docdlan, docdvenc, doc_pagdoc_id, docnum, docag, doccc, "
                              "docbancod) values (:0, :1, :2, :3, :4, :5, :6, :7, :8, :9, 'LA', "
                              ":10, :10, :11, :12, :13, :14, :15, :16)"),
               VarArrayOf({Variant(parte), Variant(novo), Variant(Sessao.CodigoEmpresa),
                           Variant(Sessao.CodigoUsuario), OuNuloPagDoc(dif.TipoCobranca),
                           OuNuloPagDoc(dif.Conta), OuNuloPagDoc(dif.CentroCusto), Variant(valor),
                           Variant(tipo), Variant(TServicoPagDoc::ObservacaoDiferenca()),
                           Variant(agora), OuNuloPagDoc(dif.Vencimento), Variant(lote),
                           Variant(dif.Numero), Variant(dif.Agencia), Variant(dif.ContaCorrente),
                           dif.Banco >= 1 ? Variant(dif.Banco) : Variant::Null()}));
    // The history row gets the same moment as docdsta. It is registered before BaixaAutomatica
    // runs, while the document still has the status "LA" from the insert.
    TServicoDocumento::RegistraHistoricoDocumento(novo, agora);
    TServicoDocumento::BaixaAutomatica(novo, dif.Caixa, momento);
    return novo;
}

// Case P > R: the payables become "RN"; each cheque becomes a payable of the supplier settled at
// once (with its "BP" debit into the payables' register when its type posts to cash); the rest
// becomes an open payable; every new payable is linked to the instalments the old ones carried.
void TServicoPagDoc::RenegociaDocumentosPagar(const TPagamento &p, int lote, int fornecedor,
                                              double resto, const QDateTime &momento)
{
    // With payables of 1000.00 and cheques of 300.00 and 500.00, this creates two payables settled
    // at once for 300.00 and 500.00 and one of 200.00 for the rest. The net values of the new
    // payables thus add up to the total of the old ones.
    const QList<int> pagar = CodigosLado(p.Pagar);
    for (const int codigo : pagar) {
        // One moment per document, used both for docdsta and for its history row so that the two
        // agree.
        const QDateTime agora = DataHoraServidor();
        ExecutaSQL(QStringLiteral("update doc set docsta = 'RN', docdsta = :0, docfunparcod = :1 "
                                  "where doccod = :2"),
                   VarArrayOf({Variant(agora), Variant(Sessao.CodigoUsuario), Variant(codigo)}));
        TServicoDocumento::RegistraHistoricoDocumento(codigo, agora);
    }
    const QList<Variant> parcelas = ParcelasTitulosPagDoc(pagar);
    // All the new cheque payables take the account of the last payable in the list. It is read
    // from the table after GravaEdicoesPagDoc, so an account changed in the grid is the one found.
    const Variant conta = RetornaValorSQL(
        QStringLiteral("select doc_conta_id from doc where doccod = :0"), Variant(pagar.last()));
    for (const auto &cheque : p.Receber.Documentos) {
        const int novo = RetornaValorSQL(QStringLiteral("select nextval('seq_doc')")).AsInteger();
        const QDateTime c = DataHoraServidor();
        // Collection type, value, discount and interest are copied from the cheque's stored row,
        // so this too depends on the edits having been written first. The parameter :6 makes
        // status, launch and due moment the same.
        ExecutaSQL(QStringLiteral("insert into doc (docdevparcod, doccod, docempparcod, "
                                  "docfunparcod, doctccod, docv, docdescb, docjurosb, "
                                  "doc_conta_id, doctipo, docobs, docsta, docdsta, docdlan, "
                                  "docdvenc, doc_pagdoc_id) select :0, :1, :2, :3, doctccod, "
                                  "docv, docdescb, docjurosb, :4, 'CPF', :5, 'LA', :6, :6, :6, "
                                  ":7 from doc where doccod = :8"),
                   VarArrayOf({Variant(fornecedor), Variant(novo), Variant(Sessao.CodigoEmpresa),
                               Variant(Sessao.CodigoUsuario), conta,
                               Variant(TServicoPagDoc::ObservacaoDiferenca()), Variant(c),
                               Variant(lote), Variant(cheque.Documento)}));
        TServicoDocumento::RegistraHistoricoDocumento(novo, c);
        // The payable is inserted as "LA" and moved to "BA" in a second statement, with a history
        // call after each, so both steps are registered under the same moment `c`.
        ExecutaSQL(QStringLiteral("update doc set docdbai = :0,docsta = :1,docdsta = :2, docdpag "
                                  "= :3,docfunparcod = :4  where doccod =:5 "),
                   VarArrayOf({Variant(c), Variant(QStringLiteral("BA")), Variant(c), Variant(c),
                               Variant(Sessao.CodigoUsuario), Variant(novo)}));
        TServicoDocumento::RegistraHistoricoDocumento(novo, c);
        TServicoDocumento::LancaMovimentoCaixaDocumento({novo}, p.Pagar.Caixa, c, false,
                                                        QStringLiteral("LA"));
        VinculaParcelasPagDoc(novo, parcelas);
    }
    // The code returned by LancaDocumentoDiferenca goes straight into the linking, so the payable
    // for the rest carries the same instalments as the cheque payables.
    VinculaParcelasPagDoc(LancaDocumentoDiferenca(p.Diferenca, fornecedor, resto,
                                                  QStringLiteral("CPF"), lote, momento),
                          parcelas);
}

// Reads the row the dataset is currently on and does not move it.
TServicoPagDoc::TDocumentoPago TServicoPagDoc::DocumentoDaLinha(TDataSet &linha)
{
    // The editable columns are taken as raw Variants rather than converted, so a column without a
    // value is not turned into a zero or an empty text on its way back to the table.
    const auto v = [&linha](const char *campo) {
        return linha.FieldByName(QString::fromLatin1(campo)).Value();
    };
    TDocumentoPago d;
    d.Documento = linha.FieldByName(QStringLiteral("doccod")).AsInteger();
    d.DataPagamento = linha.FieldByName(QStringLiteral("docdpag")).AsDateTime();
    d.Desconto = linha.FieldByName(QStringLiteral("docdescb")).AsFloat();
    d.Juros = linha.FieldByName(QStringLiteral("docjurosb")).AsFloat();
    d.TipoCobranca = v("doctccod");
    d.Numero = v("docnum");
    d.Banco = v("docbancod");
    d.Agencia = v("docag");
    d.ContaCorrente = v("doccc");
    d.Conta = v("doc_conta_id");
    d.NotaFiscal = v("doc_notafiscal");
    return d;
}

// Derived from the statuses DMDoc accepts for settlement, less "DR" and "DD", so a status added
// there is accepted here as well.
QStringList TServicoPagDoc::StatusAbertos()
{
    QStringList status = TDMDoc::StatusBaixaveis();
    status.removeAll(QStringLiteral("DR"));
    status.removeAll(QStringLiteral("DD"));
    return status;
}

QString TServicoPagDoc::ObservacaoDiferenca()
{
    return QStringLiteral(
        "DOCUMENTO LANÇADO REFERENTE A DIFERENÇA DE PAGAMETO COM CHEQUES DE TERCEIROS");
}

int TServicoPagDoc::GravaPagamento(const TPagamento &p)
{
    TEscopoTransacao transacao(&p);
    // Taken once at the start and handed down to the automatic settlement of the difference
    // document; the other rows take their own moments later.
    const QDateTime momento = DataHoraServidor();
    const QList<int> pagar = CodigosLado(p.Pagar);
    const QList<int> receber = CodigosLado(p.Receber);
    if (pagar.isEmpty())
        throw Exception(QStringLiteral("Selecione ao menos um documento a Pagar."));
    if (receber.isEmpty())
        throw Exception(QStringLiteral("Selecione ao menos um documento a Receber."));
    // Both lists locked together, in the program's order, and read again: a document settled,
    // renegotiated, deleted or returned since the search refuses the whole batch.
    const auto situacao = TDMDoc::TravaDocumentos(pagar + receber);
    // A settled document whose status is something other than "BA" is refused here with its status
    // in the message. The remaining cases go to VerificaSituacaoBaixa, which works on the same
    // locked reading.
    for (const int codigo : pagar + receber) {
        const TDMDoc::TSituacaoDocumento atual = situacao.value(codigo);
        if (atual.Baixado && atual.Status != QStringLiteral("BA"))
            throw Exception(QStringLiteral("O Documento: ") +
                            (atual.Numero.isEmpty() ? QString::number(codigo) : atual.Numero) +
                            QStringLiteral(" está com a situação ") + atual.Status +
                            QStringLiteral(" e não pode ser baixado."));
        TDMDoc::VerificaSituacaoBaixa(situacao, codigo, StatusAbertos());
    }
    // Drawn only after the checks, so a refused document uses up no batch number. A failure
    // further on still leaves a gap, since a sequence is not rolled back.
    const int lote = RetornaValorSQL(QStringLiteral("Select nextval('seq_pagdoc')")).AsInteger();
    // The first payable decides the supplier of the whole batch, both for the pagdoc row and for
    // the payables a renegotiation creates.
    const int fornecedor =
        RetornaValorSQL(QStringLiteral("select docdevparcod from doc where doccod = :0"),
                        Variant(pagar.first()))
            .AsInteger();
    ExecutaSQL(QStringLiteral("insert into pagdoc values (:0,:1,:2,:3)"),
               VarArrayOf({Variant(lote), Variant(fornecedor), Variant(DataHoraServidor()),
                           Variant(Sessao.CodigoUsuario)}));
    // Both sides must be written before the totals below, which are computed from the table and
    // not from the values in `p`.
    GravaEdicoesPagDoc(p.Pagar);
    GravaEdicoesPagDoc(p.Receber);
    const qint64 totalPagar = TotalPagoCentavosPagDoc(pagar);
    const qint64 totalReceber = TotalPagoCentavosPagDoc(receber);
    // The comparison is in cents and only the difference goes back to currency: 100000 against
    // 80000 leaves 20000, passed on as 200.00. In this branch only the cheques are settled as a
    // side, because the payables have been replaced.
    if (totalPagar > totalReceber) {
        RenegociaDocumentosPagar(p, lote, fornecedor, double(totalPagar - totalReceber) / 100.0,
                                 momento);
        BaixaDocumentosSelecionados(p.Receber, lote);
    } else {
        BaixaDocumentosSelecionados(p.Pagar, lote);
        BaixaDocumentosSelecionados(p.Receber, lote);
        // Equal totals create no difference document. A surplus is posted with the company itself
        // as the party, not the supplier.
        if (totalPagar < totalReceber)
            LancaDocumentoDiferenca(p.Diferenca, Sessao.CodigoEmpresa,
                                    double(totalReceber - totalPagar) / 100.0,
                                    QStringLiteral("CRO"), lote, momento);
    }
    transacao.Confirmar();
    return lote;
}
