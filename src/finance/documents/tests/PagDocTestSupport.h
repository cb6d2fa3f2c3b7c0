#pragma once

// Rows of the payment with customers' cheques: a supplier (5460) with payables carrying title
// instalments, cheques of a client, the collection types of a difference (8403 settles at once
// and posts to cash), on the settlement fixture's registers and movement types.
#include "core/tests/ValidacaoTestSupport.h"
#include "finance/receivables/tests/BaixaTestSupport.h"

#include "core/data/Sessao.h"
#include "finance/documents/ServicoPagDoc.h"
#include "platform/db/TQuery.h"

#include <memory>

namespace PagDocTeste {

using namespace BaixaTeste;

constexpr int Fornecedor = 5460;
constexpr int Cliente = 5461;
constexpr int TipoChequePagDoc = 8460; // "CH", posts to cash
constexpr int TipoDeposito = 8403;     // settles at once and posts to cash

inline void CadastrosPagDoc()
{
    Cadastros();
    for (const char *sql : {
             "insert into par (parcod, pardes, parcnpjcpf) values (5460, 'FORNECEDOR PAPEL', "
             "'11444777000161'), (5461, 'CLIENTE LOJA', '39053344705') on conflict do nothing",
             "insert into forn (forparcod) values (5460) on conflict do nothing",
             "insert into cli (cliparcod) values (5461) on conflict do nothing",
             "insert into tc (tccod, tcdes, tcbaidoc, tclancx, tctdoc) values (8403, 'DEPOSITO', "
             "'S', 'S', 'DP'), (8460, 'CHEQUE', 'N', 'S', 'CH') on conflict do nothing",
         })
        ExecutaSQL(QString::fromLatin1(sql));
}

// A payable of the supplier with its own title and instalment, due `vencimento`.
inline int Pagar(double valor, const QDate &vencimento = QDate(2026, 4, 10))
{
    const int doc = Documento("LA", valor, TipoLancaCaixa, {}, "CPF");
    ExecutaSQL(QStringLiteral("update doc set docdevparcod = 5460, docdpag = null, docdvenc = :0, "
                              "docdlan = '2026-03-01', docnum = 'P' || doccod where doccod = :1"),
               VarArrayOf({Variant(QDateTime(vencimento, QTime(0, 0))), Variant(doc)}));
    const int titulo = doc; // one title per payable
    ExecutaSQL(QStringLiteral("insert into cpr (cprempparcod, cprcod, cprtipo, cprparcod, "
                              "cprdevparcod, cprvt) values (5001, :0, 'CPF', 5460, 5460, :1)"),
               VarArrayOf({Variant(titulo), Variant(valor)}));
    ExecutaSQL(QStringLiteral("insert into cprpg (cprpgcprempparcod, cprpgcprcod, cprpgcod, "
                              "cprpgv, cprpgsta) values (5001, :0, 1, :1, 'E')"),
               VarArrayOf({Variant(titulo), Variant(valor)}));
    ExecutaSQL(QStringLiteral("insert into cde values (5001, :0, 1, :1)"),
               VarArrayOf({Variant(titulo), Variant(doc)}));
    return doc;
}

// A client's cheque, open.
inline int Cheque(double valor, const char *status = "LA", int tipo = TipoChequePagDoc)
{
    const int doc = Documento(status, valor, tipo, {}, "CRC");
    ExecutaSQL(QStringLiteral("update doc set docdevparcod = 5461, docdpag = null, docdvenc = "
                              "'2026-04-05', docdlan = '2026-03-02' where doccod = :0"),
               Variant(doc));
    return doc;
}

// A marked row as the screen hands it over: the stored columns, paid on 2026-03-20.
inline TServicoPagDoc::TDocumentoPago Pago(int doc, double desconto = 0, double juros = 0)
{
    const std::unique_ptr<TQuery> linha =
        AbreConsultaSQL(QStringLiteral("select * from doc where doccod = :0"), Variant(doc));
    TServicoPagDoc::TDocumentoPago d = TServicoPagDoc::DocumentoDaLinha(*linha);
    d.DataPagamento = QDateTime(QDate(2026, 3, 20), QTime(0, 0));
    d.Desconto = desconto;
    d.Juros = juros;
    return d;
}

// Payables to register 7401, cheques to 7402; a difference of collection type `tipoDiferenca`
// on account 844 into register 7402.
inline TServicoPagDoc::TPagamento Pagamento(const QList<int> &pagar, const QList<int> &cheques,
                                            int tipoDiferenca = TipoLancaCaixa)
{
    TServicoPagDoc::TPagamento p;
    for (const int d : pagar)
        p.Pagar.Documentos << Pago(d);
    for (const int d : cheques)
        p.Receber.Documentos << Pago(d);
    p.Pagar.Caixa = CaixaLoja;
    p.Receber.Caixa = CaixaBanco;
    p.Diferenca.TipoCobranca = Variant(tipoDiferenca);
    p.Diferenca.Conta = Variant(844);
    p.Diferenca.Caixa = CaixaBanco;
    p.Diferenca.Vencimento = Variant(QDateTime(QDate(2026, 5, 1), QTime(0, 0)));
    return p;
}

inline void LimpaPagDoc()
{
    Limpa();
    for (const char *sql : {"delete from cprpg where cprpgcprempparcod = 5001",
                            "delete from cpr where cprempparcod = 5001", "delete from pagdoc"})
        ExecutaSQL(QString::fromLatin1(sql));
}

// The fixture of the payment's tests: the rows above, a clean slate before each test.
class PagDocTest : public ValidacaoTest
{
protected:
    static void SetUpTestSuite()
    {
        ValidacaoTest::SetUpTestSuite();
        CadastrosPagDoc();
    }

    void SetUp() override
    {
        ValidacaoTest::SetUp();
        Sessao.CodigoUsuario = Usuario;
        LimpaPagDoc();
    }
};

} // namespace PagDocTeste
