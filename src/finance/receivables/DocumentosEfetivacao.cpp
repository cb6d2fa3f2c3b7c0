/*
 * Turns the document rows a cashier typed into stored documents that pay a list of instalments.
 * The rows are copied into memory first; then client credit, instalments and invoice credit are
 * locked and checked before the first document is written. Two lambdas keep state between rows:
 * regrasDe caches the collection type rules, and lanca the cash movement type. A refusal is an
 * exception and can also come in the middle of the writing, so the caller's transaction has to
 * undo what was done.
 */
#include "finance/receivables/DocumentosEfetivacao.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "finance/receivables/CreditoCliente.h"
#include "finance/receivables/DMCxmv.h"
#include "finance/receivables/DMDoc.h"
#include "finance/receivables/ServicoEfetivacao.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

using TLinha = QHash<QString, Variant>;

// The columns a typed document row gives to its doc row, when the dataset has them.
const char *const ColunasDigitadas[] = {"doctipo",
                                        "docdvenc",
                                        "docv",
                                        "doclanccredcli",
                                        "docbaicredcli",
                                        "docdesc",
                                        "doctccod",
                                        "docnum",
                                        "docbancod",
                                        "docag",
                                        "doccc",
                                        "docdlan",
                                        "docdevparcod",
                                        "docjuros",
                                        "docrcaparcod",
                                        "docnn",
                                        "docdescb",
                                        "docjurosb",
                                        "doc_d_competencia",
                                        "doc_cart_codigo",
                                        "doc_conta_id",
                                        "doc_notafiscal",
                                        "doc_arq_remessa",
                                        "doc_cc_id",
                                        "docdemi",
                                        "doctroco",
                                        "docobs",
                                        "docparc"};

// References to other tables: 0 means none, stored NULL.
const char *const Referencias[] = {"docbancod",       "docdevparcod", "docrcaparcod",
                                   "doc_cart_codigo", "doc_conta_id", "doc_cc_id"};

// Amounts are compared as whole cents because sums of doubles carry tiny errors: 0.1 + 0.2 gives
// 0.30000000000000004, yet both it and 0.3 become 30 here.
qint64 Centavos(double valor)
{
    return std::llround(valor * 100.0);
}

// A null or empty value counts as 0, so callers just test for > 0. The name must be in lower case,
// as the rows are keyed that way.
double Valor(const TLinha &l, const char *nome)
{
    const Variant v = l.value(QString::fromLatin1(nome));
    return v.IsNull() || v.IsEmpty() ? 0.0 : v.AsFloat();
}

// Wider than a null test: a text of blanks alone is empty too, so it gives way to a default
// instead of being stored.
bool Vazio(const Variant &v)
{
    return v.IsNull() || v.IsEmpty() || v.AsString().trimmed().isEmpty();
}

// A collection type's rules, read once per run.
struct TRegrasCobranca
{
    // The defaults are what a code without a tc row gets: status "LA" and no cash credit.
    bool Baixa = false;
    bool Cancela = false;
    bool LancaCaixa = false;
    QString TipoDocumento;
};

} // namespace

QList<int> GravaDocumentosEfetivacao(const TEfetivacaoDocumentos &e, TDataSet &documentos)
{
    if (e.Parcelas.isEmpty())
        throw Exception(QStringLiteral("Selecione pelo menos uma parcela para efetivar"));
    // The typed rows, read once.
    QList<TLinha> linhas;
    documentos.DisableControls();
    try {
        for (documentos.First(); !documentos.Eof(); documentos.Next()) {
            TLinha l;
            for (int i = 0; i < documentos.FieldCount(); ++i) {
                const TField &f = documentos.Fields(i);
                // Keys are lowered so that the names used below find the column whatever case the
                // dataset reports, for example DOCV under "docv".
                l.insert(f.FieldName().toLower(), f.Value());
            }
            linhas << l;
        }
    } catch (...) {
        documentos.EnableControls();
        throw;
    }
    documentos.EnableControls();

    QHash<int, TRegrasCobranca> regras;
    // Reads tc once per code and caches a code that has no row as well. The result is a copy, so a
    // later insert that rehashes the table cannot invalidate what a caller holds.
    const auto regrasDe = [&regras](const TLinha &l) {
        const int tc = l.value(QStringLiteral("doctccod")).AsInteger();
        auto it = regras.constFind(tc);
        if (it != regras.cend())
            return *it;
        const std::unique_ptr<TQuery> q = AbreConsultaSQL(
            QStringLiteral("select tccod,tcbaidoc,tccancdoc,tclancx,tctdoc from tc where tccod=:0"),
            Variant(tc));
        TRegrasCobranca r;
        if (!q->IsEmpty()) {
            r.Baixa = q->Fields(1).AsString().trimmed() == QLatin1String("S");
            r.Cancela = q->Fields(2).AsString().trimmed() == QLatin1String("S");
            r.LancaCaixa = q->Fields(3).AsString().trimmed() == QLatin1String("S");
            r.TipoDocumento = q->Fields(4).AsString().trimmed();
        }
        regras.insert(tc, r);
        return r;
    };

    // 1. The clients whose credit moves, locked in code order; a use above the balance is
    //    refused before anything is written.
    QHash<int, double> usado;
    QList<int> clientes;
    for (const TLinha &l : linhas) {
        const int cliente = l.value(QStringLiteral("docdevparcod")).AsInteger();
        if (Valor(l, "doclanccredcli") > 0 || Valor(l, "docbaicredcli") > 0)
            clientes << cliente;
        // Uses are added per client, because two rows can draw on the same credit: with a balance
        // of 100.00, uses of 60.00 and 50.00 would pass one by one but total 110.00 and are
        // refused. Credit given in the same run does not raise the balance compared here.
        if (Valor(l, "docbaicredcli") > 0)
            usado[cliente] += Valor(l, "docbaicredcli");
    }
    const QHash<int, double> saldos = TravaCreditoClientes(clientes);
    for (auto it = usado.cbegin(); it != usado.cend(); ++it)
        if (saldos.contains(it.key()) && Centavos(it.value()) > Centavos(saldos.value(it.key())))
            throw Exception(QStringLiteral("Crédito insuficiente para esse cliente."));

    // 2. The instalments in code order, locked and read again: each must still be open.
    QList<TParcelaPaga> ordem = e.Parcelas;
    // Two runs that share instalments take the locks in the same sequence, so one waits for the
    // other instead of both deadlocking. A copy is sorted because the first item of e.Parcelas, in
    // the caller's order, gives the title below.
    std::sort(ordem.begin(), ordem.end(), [](const TParcelaPaga &a, const TParcelaPaga &b) {
        return std::tie(a.Empresa, a.Conta, a.Parcela) < std::tie(b.Empresa, b.Conta, b.Parcela);
    });
    for (const TParcelaPaga &p : ordem) {
        // The row stays locked after the read, so another run that wants this instalment waits
        // here until the transaction ends. If this run commits, the other finds the "E" set in
        // step 5 and is refused.
        const QString status =
            RetornaValorSQL(QStringLiteral("select cprpgsta from cprpg where cprpgcprempparcod = "
                                           ":0 and cprpgcprcod = :1 and cprpgcod = :2 for update"),
                            VarArrayOf({Variant(p.Empresa), Variant(p.Conta), Variant(p.Parcela)}))
                .AsString()
                .trimmed();
        const QString rotulo = QStringLiteral("A parcela ") + QString::number(p.Parcela) +
                               QStringLiteral(" da conta ") + QString::number(p.Conta);
        if (status == QLatin1String("X"))
            throw Exception(rotulo + QStringLiteral(" está cancelada."));
        if (status != QLatin1String("A"))
            throw Exception(rotulo + QStringLiteral(" já foi efetivada."));
    }

    // The title of the first instalment.
    const TParcelaPaga &primeira = e.Parcelas.first();
    // Stays open through the document loop, which takes defaults from fields 3 to 5. Fields are
    // read by position, so a new column belongs at the end of the select list. The coalesce turns
    // a title without invoice into invoice 0.
    const std::unique_ptr<TQuery> titulo = AbreConsultaSQL(
        QStringLiteral("select cpr_conta_id, cpr_cc_id, coalesce(cprnfcod, 0), cprtipo, "
                       "cprdevparcod, cprpgbolimpresso from cpr join cprpg on cprpgcprcod = "
                       "cprcod and cprpgcprempparcod = cprempparcod where cprempparcod = :0 and "
                       "cprcod = :1 and cprpgcod = :2"),
        VarArrayOf(
            {Variant(primeira.Empresa), Variant(primeira.Conta), Variant(primeira.Parcela)}));
    const Variant contaTitulo = titulo->Fields(0).Value();
    const Variant centroCusto = titulo->Fields(1).Value();

    // 3. The invoice whose return credit the "DC" documents lower.
    double devolucao = 0;
    for (const TLinha &l : linhas)
        if (regrasDe(l).TipoDocumento == QLatin1String("DC"))
            devolucao += Valor(l, "docv");
    const int nota = titulo->Fields(2).AsInteger();
    // Without BaixaCreditoDevolucao the "DC" rows are neither checked against the invoice nor
    // deducted from it; the same flag guards the deduction in step 5.
    const bool baixaDevolucao = e.BaixaCreditoDevolucao && Centavos(devolucao) > 0;
    if (baixaDevolucao) {
        // Without an invoice the credit is 0.00 and the run is refused. With a credit of 100.00
        // and "DC" rows of 60.00 and 50.00, 11000 cents exceed 10000 and the message shows the
        // 100.00 available.
        const double credito =
            nota > 0 ? RetornaValorSQL(QStringLiteral("select coalesce(nfvlcreddevol, 0) from nf "
                                                      "where nfcod = :0 for update"),
                                       Variant(nota))
                           .AsFloat()
                     : 0.0;
        if (Centavos(devolucao) > Centavos(credito))
            throw Exception(
                QStringLiteral("Crédito de devolução insuficiente para essa nota.\r\nValor Dev.:") +
                FormatFloat(QStringLiteral("#,##0.00"), credito));
    }

    Variant contaTroco;
    int tipoMovimento = 0;
    // Posts one cash movement for a document and returns its code. The "EF" type is looked up at
    // the first movement, so a run without cash skips that lookup. Company and cost centre come
    // from the first instalment's title; direction, amount and account are the caller's choice.
    const auto lanca = [&](int documento, const TLinha &l, const QString &tipo, double valor,
                           const Variant &conta) {
        if (tipoMovimento <= 0)
            tipoMovimento = TDMDoc::TipoMovimentoPelaSigla(QStringLiteral("EF"));
        TDMCxmv::TNovoMovimento m;
        m.Empresa = primeira.Empresa;
        m.Caixa = e.Caixa;
        m.TipoMovimento = tipoMovimento;
        m.Tipo = tipo;
        m.Status = QStringLiteral("B");
        m.Valor = valor;
        m.NumeroDocumento = Vazio(l.value(QStringLiteral("docnum")))
                                ? QString()
                                : l.value(QStringLiteral("docnum")).AsString();
        m.DataConciliacao = e.Data;
        m.DataLancamento = e.Data;
        m.Conta = conta.AsInteger();
        m.CentroCusto = centroCusto;
        m.Documento = Variant(documento);
        m.ObservacaoHistorico = QStringLiteral("Movimento referente a Efetivacao de Titulo.");
        return TDMCxmv::Lanca(m);
    };

    // 4. The documents.
    const Variant agora(e.Data);
    const Variant usuario(Sessao.CodigoUsuario);
    const Variant caixa = e.Caixa > 0 ? Variant(e.Caixa) : Variant::Null();
    QList<int> codigos;
    for (const TLinha &l : linhas) {
        const TRegrasCobranca r = regrasDe(l);
        // Cancela is tested before Baixa: a type with both flags gives "EX", so baixado is false,
        // the payment dates stay NULL and no "C" movement is posted.
        const QString status = r.Cancela ? QStringLiteral("EX")
                               : r.Baixa ? QStringLiteral("BA")
                                         : QStringLiteral("LA");
        const bool baixado = status == QLatin1String("BA");
        TDocumentoParcela d;
        d.Empresa = primeira.Empresa;
        d.Conta = primeira.Conta;
        d.Parcela = primeira.Parcela;
        // Drawn before the insert because the links, history, credit entries and movements need
        // the code. A sequence does not go back on rollback, so a refused run can leave gaps in
        // the numbering.
        d.Documento = RetornaValorSQL(QStringLiteral("select nextval('seq_doc')")).AsInteger();
        d.DataHistorico = agora;
        TLinha valores;
        for (const char *coluna : ColunasDigitadas) {
            const QString nome = QString::fromLatin1(coluna);
            if (l.contains(nome) && !Vazio(l.value(nome)))
                valores.insert(nome, l.value(nome));
        }
        // Must run before the defaults: a docdevparcod of 0 is removed here and then replaced by
        // the title's partner. A doc_cart_codigo of 0 has no default and stays out of the column
        // list.
        for (const char *coluna : Referencias) {
            const QString nome = QString::fromLatin1(coluna);
            if (valores.contains(nome) && valores.value(nome).AsInteger() <= 0)
                valores.remove(nome);
        }
        // What a row leaves empty comes from the title.
        if (!valores.contains(QStringLiteral("doctipo")))
            valores.insert(QStringLiteral("doctipo"), titulo->Fields(3).Value());
        if (!valores.contains(QStringLiteral("docdevparcod")))
            valores.insert(QStringLiteral("docdevparcod"), titulo->Fields(4).Value());
        if (!valores.contains(QStringLiteral("docdlan")))
            valores.insert(QStringLiteral("docdlan"), agora);
        for (auto it = valores.cbegin(); it != valores.cend(); ++it)
            d.Colunas.append({it.key(), it.value()});
        // None of these names may also be in ColunasDigitadas, or d.Colunas would hold the column
        // twice. The due date goes to both docdvenc and docdvenco.
        const QList<QPair<QString, Variant>> daRodada = {
            {QStringLiteral("docsta"), Variant(status)},
            {QStringLiteral("docdsta"), agora},
            {QStringLiteral("docdvenco"), valores.value(QStringLiteral("docdvenc"))},
            {QStringLiteral("docdpag"), baixado ? agora : Variant::Null()},
            {QStringLiteral("docdbai"), baixado ? agora : Variant::Null()},
            {QStringLiteral("docfunparcod"), usuario},
            {QStringLiteral("doc_cx_ef"), Variant(e.Caixa)},
            {QStringLiteral("docefetcxcod"), caixa},
            {QStringLiteral("docdonocxcod"), caixa},
            {QStringLiteral("docefetusuparcod"), usuario},
            {QStringLiteral("docdonousuparcod"), usuario},
            {QStringLiteral("docefetdt"), agora},
            {QStringLiteral("docdonodt"), agora},
            {QStringLiteral("doccarcod"),
             e.Carregamento > 0 ? Variant(e.Carregamento) : Variant::Null()},
            {QStringLiteral("docbolimpresso"), titulo->Fields(5).Value()}};
        d.Colunas += daRodada;
        InsereDocumentoParcela(d);
        // The first instalment already travels in d, so the links start at the second. Paying 3
        // instalments with 2 documents adds 2 rows per document here, 4 in total.
        for (const TParcelaPaga &p : e.Parcelas.mid(1))
            ExecutaSQL(QStringLiteral("insert into cde (cdecprpgcprempparcod,cdecprpgcprcod,"
                                      "cdecprpgcod,cdedoccod) values (:0,:1,:2,:3)"),
                       VarArrayOf({Variant(p.Empresa), Variant(p.Conta), Variant(p.Parcela),
                                   Variant(d.Documento)}));
        if (status != QLatin1String("LA"))
            ExecutaSQL(QStringLiteral("insert into docs (docsdocempparcod,docsdoccod,docsdocsta,"
                                      "docsd,docsfunparcod) values (:0,:1,:2,:3,:4)"),
                       VarArrayOf({Variant(d.Empresa), Variant(d.Documento), Variant(status), agora,
                                   usuario}));
        // Client credit given and used.
        const int cliente = valores.value(QStringLiteral("docdevparcod")).AsInteger();
        const QString texto = QStringLiteral("LANÇAMENTO EFETUADO NA EFETIVAÇÃO");
        if (Valor(l, "doclanccredcli") > 0)
            LancaCreditoCliente(cliente, QStringLiteral("C"), Valor(l, "doclanccredcli"), texto,
                                Variant(d.Documento), e.Data);
        if (Valor(l, "docbaicredcli") > 0)
            LancaCreditoCliente(cliente, QStringLiteral("D"), Valor(l, "docbaicredcli"), texto,
                                Variant(d.Documento), e.Data);
        // Cash: the change handed back, then the settled document's credit.
        int movimento = 0;
        if (Valor(l, "doctroco") > 0) {
            // The change account is read at the first row with change and kept for the rest. Its
            // refusal can come after documents were written, so it counts on the rollback.
            if (Vazio(contaTroco)) {
                contaTroco = RetornaValorSQL(
                    QStringLiteral("select confcontatroco from conf where confempparcod = :0"),
                    Variant(primeira.Empresa));
                if (contaTroco.AsInteger() <= 0)
                    throw Exception(QStringLiteral("Informe a conta de troco na configuração da "
                                                   "empresa."));
            }
            movimento =
                lanca(d.Documento, l, QStringLiteral("D"), Valor(l, "doctroco"), contaTroco);
        }
        // The credit is the full docv and the change its own debit: docv 120.00 with doctroco
        // 20.00 posts D 20.00 and C 120.00, a net 100.00. When both are posted, movimento ends
        // with the credit's code, and doccxmvcod points to that one.
        if (baixado && r.LancaCaixa)
            movimento =
                lanca(d.Documento, l, QStringLiteral("C"), Valor(l, "docv"),
                      e.MovimentoNaContaDoTitulo ? contaTitulo
                                                 : valores.value(QStringLiteral("doc_conta_id")));
        if (movimento > 0)
            ExecutaSQL(QStringLiteral("update doc set doccxmvcod =:0  where doccod =:1 and "
                                      "docempparcod =:2"),
                       VarArrayOf({Variant(movimento), Variant(d.Documento), Variant(d.Empresa)}));
        codigos << d.Documento;
    }

    // 5. The instalments paid, and their origin.
    for (const TParcelaPaga &p : e.Parcelas) {
        ExecutaSQL(QStringLiteral("update cprpg set cprpgsta='E' where cprpgcprempparcod=:0 and "
                                  "cprpgcprcod=:1 and cprpgcod=:2"),
                   VarArrayOf({Variant(p.Empresa), Variant(p.Conta), Variant(p.Parcela)}));
        // Follows the instalment's own update, so the call finds it already "E". With several
        // instalments of one account, the last call is the first to find them all changed.
        if (e.TipoOrigem >= 0)
            TServicoMarcarComoEfetivada::MarcarSeTodasEfetivadas(e.TipoOrigem, p.Conta, p.Empresa,
                                                                 e.Data);
    }
    // The database subtracts from the row locked in step 3, so the deduction starts from the
    // credit that was checked. The invoice code is above 0 here, since step 3 refuses a return
    // amount without an invoice.
    if (baixaDevolucao)
        ExecutaSQL(QStringLiteral("update nf set nfvlcreddevol = nfvlcreddevol - :0 where nfcod "
                                  "= :1"),
                   VarArrayOf({Variant(devolucao), Variant(nota)}));
    return codigos;
}
