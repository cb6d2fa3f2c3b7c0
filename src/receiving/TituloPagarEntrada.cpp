/*
 * Records what a purchase entry owes: a title in cpr, its instalments in cprpg and one document
 * per instalment handed to InsereDocumentoParcela. Both launch routines first draw the codes and
 * the server time in one query, then queue title, instalment and document in that order on a
 * TLoteTitulo. When the caller passes a batch, the returned title code belongs to rows that are
 * written only once the caller executes that batch. TituloOutroDocumento prepares the input of the
 * second routine from a dataset row, leaving the entry's own data to the caller.
 */
#include "receiving/TituloPagarEntrada.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "finance/receivables/ServicoEfetivacao.h"
#include "platform/db/TCommandBatch.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/MathUtils.h"

#include <memory>

namespace {

// Zero means "none" in the input structures, so 0 and null both become SQL null, while 12 stays
// 12. The null test comes first, so AsInteger is not asked of a null.
Variant CodigoOuNulo(const Variant &codigo)
{
    return !codigo.IsNull() && codigo.AsInteger() != 0 ? Variant(codigo.AsInteger())
                                                       : Variant::Null();
}

// Company 3 gives "seq_cpr3". The name is cast to regclass in the query, which fails if that
// company has no such sequence.
QString SequenciaTitulos(int empresa)
{
    return QStringLiteral("seq_cpr") + QString::number(empresa);
}

// The batch the writes go to: the caller's, or one of its own sent when the routine ends.
class TLoteTitulo
{
public:
    explicit TLoteTitulo(TCommandBatch *lote)
        : proprio_(lote ? nullptr : std::make_unique<TCommandBatch>(dbvux()))
        , lote_(lote ? lote : proprio_.get())
    {
    }
    TCommandBatch &operator*() const { return *lote_; }
    TCommandBatch *operator->() const { return lote_; }
    // Has to be called explicitly, because the destructor of this class does not call Execute.
    // With a caller's batch it does nothing, and sending stays with the caller.
    void Conclui()
    {
        if (proprio_)
            proprio_->Execute();
    }

private:
    // Must stay declared before lote_: members are initialised in declaration order, and the
    // constructor takes lote_ from proprio_.get().
    std::unique_ptr<TCommandBatch> proprio_;
    TCommandBatch *lote_;
};

// Takes company, title, instalment number, due date, value and collection type, in that order. :3
// is used twice, so cprpgdvenc and cprpgdvenco start out equal.
const QString InsereParcela = QStringLiteral(
    "insert into cprpg (cprpgcprempparcod, cprpgcprcod, cprpgcod, cprpgdvenc, cprpgv, cprpgsta, "
    "cprpgtccod, cprpg_d_lanc, cprpg_d_competencia, cprpgdvenco) values (:0, :1, :2, :3, :4, "
    "'E', :5, now(), now(), :3)");

} // namespace

// With no instalments the title is still written, with a total of 0 and neither instalments nor
// documents, since generate_series(1, 0) yields no codes.
int LancaTituloPagarEntrada(const TTituloPagarEntrada &t, TCommandBatch *destino)
{
    double total = 0;
    for (const auto &p : t.Parcelas)
        total += p.Valor;
    // The title's code, one document code per instalment and the server's moment, in one read.
    auto chaves = AbreConsultaSQL(
        QStringLiteral("select nextval(cast(:0 as regclass)), array(select nextval('seq_doc') "
                       "from generate_series(1, cast(:1 as integer)) order by 1)::text, now()"),
        VarArrayOf({SequenciaTitulos(t.Empresa), int(t.Parcelas.size())}));
    const int titulo = chaves->Fields(0).AsInteger();
    // The array arrives as text: "{501,502,503}" loses its braces and splits into three codes,
    // ascending, so instalment n takes the one at index n - 1.
    const QStringList documentos =
        chaves->Fields(1).AsString().mid(1).chopped(1).split(QLatin1Char(','), Qt::SkipEmptyParts);
    // In PostgreSQL now() is the start of the transaction, so this equals the now() of
    // InsereParcela as long as both run in the same transaction.
    const Variant competencia = chaves->Fields(2).Value();
    TLoteTitulo lote(destino);
    const Variant emissao(QDateTime(t.Emissao, QTime(0, 0)));
    // The supplier (:5) fills both cprparcod and cprdevparcod, and the invoice number goes in
    // twice, as a number (:6) and as text (:13). The total is rounded to two places here because
    // adding doubles such as 33.33 + 33.33 + 33.34 can leave a binary residue.
    lote->Add(QStringLiteral("insert into cpr (cprempparcod, cprcod, cprtipo, cpr_conta_id, "
                             "cpr_cc_id, cprmodg, cprparcod, cprdocnum, cprdocserie, cprprev, "
                             "cprdemi, cprdlan, cprvt, cprobs, cprfunparcod, cprdevparcod, "
                             "cpr_cart_codigo, cpr_notafiscal, cprnfcod) values (:0, :1, "
                             ":2, :3, :4, 'NF', :5, :6, :7, 'N', :8, :9, :10, :11, :12, :5, 1, "
                             ":13, :14)"),
              VarArrayOf({t.Empresa, titulo, t.Tipo, CodigoOuNulo(t.Conta),
                          CodigoOuNulo(t.CentroCusto), t.Fornecedor, t.Numero, t.Serie, emissao,
                          Variant(t.Lancamento), RoundTo(total, -2), t.ObservacaoTitulo, t.Usuario,
                          QString::number(t.Numero), t.Nota}));
    // The same n numbers the instalment, picks its document code and ends doc_notafiscal: the
    // second instalment of invoice 4521 gives "4521-2".
    int n = 1;
    for (const auto &p : t.Parcelas) {
        const Variant vencimento(QDateTime(p.Vencimento, QTime(0, 0)));
        lote->Add(InsereParcela,
                  VarArrayOf({t.Empresa, titulo, n, vencimento, p.Valor, p.Cobranca}));
        TDocumentoParcela doc;
        doc.Empresa = t.Empresa;
        doc.Conta = titulo;
        doc.Parcela = n;
        doc.Documento = documentos.value(n - 1).toInt();
        doc.DataHistorico = t.Horario;
        doc.Colunas = {{QStringLiteral("doctipo"), Variant(t.Tipo)},
                       {QStringLiteral("docsta"), Variant("LA")},
                       {QStringLiteral("docdsta"), t.Horario},
                       {QStringLiteral("docfunparcod"), t.Usuario},
                       {QStringLiteral("docdlan"), t.Horario},
                       {QStringLiteral("docdemi"), emissao},
                       {QStringLiteral("docdvenc"), vencimento},
                       {QStringLiteral("docdvenco"), vencimento},
                       {QStringLiteral("docv"), p.Valor},
                       {QStringLiteral("doctccod"), p.Cobranca},
                       {QStringLiteral("docdesc"), 0},
                       {QStringLiteral("docjuros"), 0},
                       {QStringLiteral("docdevparcod"), t.Fornecedor},
                       {QStringLiteral("docobs"), t.ObservacaoDocumento},
                       {QStringLiteral("doc_d_competencia"), competencia},
                       {QStringLiteral("doc_cart_codigo"), 1},
                       {QStringLiteral("doc_conta_id"), CodigoOuNulo(t.Conta)},
                       {QStringLiteral("doc_notafiscal"),
                        QString::number(t.Numero) + QStringLiteral("-") + QString::number(n)}};
        // Without the flag doc_cc_id is left out of the column list altogether, rather than passed
        // as null.
        if (t.CentroCustoDocumentos)
            doc.Colunas.append({QStringLiteral("doc_cc_id"), CodigoOuNulo(t.CentroCusto)});
        InsereDocumentoParcela(doc, &*lote);
        ++n;
    }
    lote.Conclui();
    return titulo;
}

// Reads the dataset's current row, so the caller positions it first. Empresa, Usuario, Nota,
// NumeroNota, Lancamento and Horario are not set here and must be filled before
// LancaTituloOutroDocumento.
TTituloOutroDocumento TituloOutroDocumento(const TDataSet &outros)
{
    const auto od = [&outros](const char *nome) {
        return outros.FieldByName(QString::fromLatin1(nome)).Value();
    };
    TTituloOutroDocumento t;
    t.Operacao = od("nfodopnfcod");
    t.Fornecedor = od("nfodforparcod");
    t.Numero = od("nfodnum");
    t.Serie = od("nfodserie");
    t.Emissao = od("nfoddemi");
    t.Vencimento = od("nfoddvenc");
    t.Valor = od("nfodvc");
    t.Cobranca = od("nfodtccod");
    t.EmissaoDocumento = t.Emissao;
    // The only optional column: FindField gives null when it is absent, and Observacao then keeps
    // its default.
    if (const TField *obs = outros.FindField(QStringLiteral("nfodobs")))
        t.Observacao = obs->Value();
    return t;
}

// Operacao must match a row of opnf, because the codes come from the same select as the account
// and cost centre, and no row means no codes.
int LancaTituloOutroDocumento(const TTituloOutroDocumento &od, TCommandBatch *destino)
{
    // The account and cost centre of the document's operation, the title's and the document's
    // codes and the server's moment, in one read.
    auto chaves = AbreConsultaSQL(
        QStringLiteral("select opnf_conta_id, opnf_cc_id, nextval(cast(:0 as regclass)), "
                       "nextval('seq_doc'), now() from opnf where opnfcod = :1"),
        VarArrayOf({SequenciaTitulos(od.Empresa), od.Operacao}));
    const Variant conta = CodigoOuNulo(chaves->Fields(0).Value());
    const Variant centro = CodigoOuNulo(chaves->Fields(1).Value());
    const int titulo = chaves->Fields(2).AsInteger();
    TLoteTitulo lote(destino);
    // Here cprdocnum and cprdocserie identify the other document, while cpr_notafiscal and
    // cprnfcod point to the entry's invoice. The value goes in as it came, since the single
    // instalment below carries the same one.
    lote->Add(
        QStringLiteral("insert into cpr (cprempparcod, cprcod, cprtipo, cpr_conta_id, cprmodg, "
                       "cprparcod, cprdocnum, cprdocserie, cprprev, cprdemi, cprdlan, cprvt, "
                       "cprobs, cprfunparcod, cprdevparcod, cpr_cart_codigo, cpr_notafiscal, "
                       "cpr_cc_id, cprnfcod, cprsta) values (:0, :1, 'CPF', :2, 'OD', :3, :4, :5, "
                       "'N', :6, :7, :8, :9, :10, :3, 1, :11, :12, :13, 'A')"),
        VarArrayOf({od.Empresa, titulo, conta, od.Fornecedor, od.Numero, od.Serie, od.Emissao,
                    od.Lancamento, od.Valor,
                    QStringLiteral("Referente a despesas de entrada de Mercadorias"), od.Usuario,
                    od.NumeroNota, centro, od.Nota}));
    // Always issued: the authorisation of payables concerns the entry's own title only.
    lote->Add(InsereParcela,
              VarArrayOf({od.Empresa, titulo, 1, od.Vencimento, od.Valor, od.Cobranca}));
    TDocumentoParcela doc;
    doc.Empresa = od.Empresa;
    doc.Conta = titulo;
    doc.Parcela = 1;
    doc.Documento = chaves->Fields(3).AsInteger();
    doc.DataHistorico = od.Horario;
    doc.Colunas = {{QStringLiteral("doctipo"), Variant("CPF")},
                   {QStringLiteral("docsta"), Variant("LA")},
                   {QStringLiteral("docdsta"), od.Horario},
                   {QStringLiteral("docfunparcod"), od.Usuario},
                   {QStringLiteral("docdlan"), od.Horario},
                   {QStringLiteral("docdemi"), od.EmissaoDocumento},
                   {QStringLiteral("docdvenc"), od.Vencimento},
                   {QStringLiteral("docdvenco"), od.Vencimento},
                   {QStringLiteral("docv"), od.Valor},
                   {QStringLiteral("doctccod"), od.Cobranca},
                   {QStringLiteral("docdesc"), 0},
                   {QStringLiteral("docjuros"), 0},
                   {QStringLiteral("docdevparcod"), od.Fornecedor},
                   {QStringLiteral("docobs"), od.Observacao},
                   {QStringLiteral("doc_d_competencia"), chaves->Fields(4).Value()},
                   {QStringLiteral("doc_cart_codigo"), 1},
                   {QStringLiteral("doc_conta_id"), conta},
                   {QStringLiteral("doc_cc_id"), centro},
                   {QStringLiteral("doc_notafiscal"), od.NumeroNota + QStringLiteral("-1")}};
    InsereDocumentoParcela(doc, &*lote);
    lote.Conclui();
    return titulo;
}
