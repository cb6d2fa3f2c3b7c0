// The batch of a payment with customers' cheques: both sides settled with their cash, a surplus
// posted as a new receivable of the company, a shortfall renegotiating the payables, and the
// batch refused whole when a document changed since the search (another workstation, or two at
// once).
#include "finance/documents/tests/PagDocTestSupport.h"

#include "finance/documents/ServicoPagDoc.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "testsupport/EstacoesConcorrentes.h"
#include "testsupport/TestDatabase.h"

namespace {

using namespace PagDocTeste;

constexpr int BarreiraPagDoc = 84601;

class ServicoPagDocTest : public PagDocTest
{
protected:
    // The movements by code: sigla and nature, value, register, document ("-" for none).
    static QString Movimentos()
    {
        return Texto(QStringLiteral(
            "select coalesce(string_agg(t.tcxmvsigla || m.cxmvtipo || ':' || m.cxmvv || ':' || "
            "m.cxmvcxcod || ':' || coalesce(m.cxmvdoccod::text, '-'), ',' order by m.cxmvcod), "
            "'-') from cxmv m join tcxmv t on t.tcxmvcod = m.cxmvtcxmvcod"));
    }

    // The documents the batch created, by code: kind, value, status, party, instalment links.
    static QString Novos(int depoisDe)
    {
        return Texto(
            QStringLiteral("select coalesce(string_agg(doctipo || ':' || docv || ':' || docsta || "
                           "':' || docdevparcod || ':' || (select count(*) from cde where "
                           "cdedoccod = doccod), ',' order by doccod), '-') from doc where doccod "
                           "> :0"),
            Variant(depoisDe));
    }

    static QString Situacao(int doc)
    {
        return Texto(QStringLiteral("select docsta || ':' || coalesce(doc_pagdoc_id::text, '-') "
                                    "from doc where doccod = :0"),
                     Variant(doc));
    }
};

} // namespace

// Equal totals: every document "BA" in the batch, one "BP" debit per payable into the payables'
// register and one "BR" credit per cheque into the cheques' register, no new document; a cheque
// that was anticipated before posts nothing; grouped cheques post one credit.
TEST_F(ServicoPagDocTest, TotaisIguaisBaixamOsDoisLados)
{
    struct Caso
    {
        const char *statusCheque2;
        bool agrupa;
        const char *movimentosCheques; // %1, %2: the cheques
    };
    for (const Caso &c : {
             Caso{"LA", false, "BRC:700.00:7402:%1,BRC:300.00:7402:%2"},
             Caso{"AN", false, "BRC:700.00:7402:%1"},
             Caso{"LA", true, "BRC:1000.00:7402:-"},
         }) {
        SCOPED_TRACE(std::string(c.statusCheque2) + (c.agrupa ? " agrupa" : ""));
        LimpaPagDoc();
        const int p1 = Pagar(600);
        const int p2 = Pagar(400);
        const int c1 = Cheque(700);
        const int c2 = Cheque(300, c.statusCheque2);
        TServicoPagDoc::TPagamento pagamento = Pagamento({p1, p2}, {c1, c2});
        pagamento.Receber.Agrupa = c.agrupa;
        const int lote = TServicoPagDoc::GravaPagamento(pagamento);
        for (const int d : {p1, p2, c1, c2})
            EXPECT_EQ(Situacao(d), QStringLiteral("BA:%1").arg(lote));
        EXPECT_EQ(Movimentos(),
                  QStringLiteral("BPD:600.00:7401:%1,BPD:400.00:7401:%2,").arg(p1).arg(p2) +
                      QString::fromLatin1(c.movimentosCheques)
                          .replace(QStringLiteral("%1"), QString::number(c1))
                          .replace(QStringLiteral("%2"), QString::number(c2)));
        EXPECT_EQ(Novos(c2), QStringLiteral("-"));
        EXPECT_EQ(Texto("select pagdoc_parcod || ':' || pagdoc_usuparcod from pagdoc where "
                        "pagdoc_id = :0",
                        Variant(lote)),
                  QStringLiteral("5460:5401"));
        EXPECT_FALSE(dbvux().InTransaction());
    }
}

// Cheques above the payables: the surplus of 200,00 becomes a "CRO" of the company, open, or
// settled at once with its credit into the difference's register when its type says so.
TEST_F(ServicoPagDocTest, SobraViraDocumentoAReceber)
{
    struct Caso
    {
        int tipo;
        const char *novo;
        const char *movimentoNovo;
    };
    for (const Caso &c : {
             Caso{TipoLancaCaixa, "CRO:200.00:LA:5001:0", ""},
             Caso{TipoDeposito, "CRO:200.00:BA:5001:0", ",BRC:200.00:7402:%1"},
         }) {
        SCOPED_TRACE(c.tipo);
        LimpaPagDoc();
        const int p = Pagar(1000);
        const int c1 = Cheque(1200);
        const int lote = TServicoPagDoc::GravaPagamento(Pagamento({p}, {c1}, c.tipo));
        EXPECT_EQ(Novos(c1), QString::fromLatin1(c.novo));
        const int novo = Inteiro("select max(doccod) from doc");
        EXPECT_EQ(Texto("select docobs || ':' || doc_pagdoc_id || ':' || docdvenc::date from doc "
                        "where doccod = :0",
                        Variant(novo)),
                  TServicoPagDoc::ObservacaoDiferenca() +
                      QStringLiteral(":%1:2026-05-01").arg(lote));
        EXPECT_EQ(Movimentos(),
                  QStringLiteral("BPD:1000.00:7401:%1,BRC:1200.00:7402:%2").arg(p).arg(c1) +
                      QString::fromLatin1(c.movimentoNovo)
                          .replace(QStringLiteral("%1"), QString::number(novo)));
    }
}

// Cheques of 300,00 and 400,00 against a payable of 1.000,00: the payable renegotiated, one
// settled "CPF" per cheque with its debit into the payables' register, one open "CPF" of 300,00,
// each new one linked to the payable's instalment; the cheques settled. A discount typed on a
// cheque lowers what it pays and raises the remainder.
TEST_F(ServicoPagDocTest, FaltaRenegociaOsDocumentosAPagar)
{
    const int p = Pagar(1000);
    const int c1 = Cheque(300);
    const int c2 = Cheque(400);
    const int lote = TServicoPagDoc::GravaPagamento(Pagamento({p}, {c1, c2}));
    EXPECT_EQ(Texto("select docsta || ':' || coalesce(doc_pagdoc_id::text, '-') || ':' || (select "
                    "count(*) from docs where docsdoccod = doccod and docsdocsta = 'RN') from doc "
                    "where doccod = :0",
                    Variant(p)),
              QStringLiteral("RN:-:1"));
    EXPECT_EQ(Novos(c2), QStringLiteral("CPF:300.00:BA:5460:1,CPF:400.00:BA:5460:1,"
                                        "CPF:300.00:LA:5460:1"));
    EXPECT_EQ(Inteiro("select count(*) from doc where doccod > :0 and doc_pagdoc_id = :1",
                      VarArrayOf({Variant(c2), Variant(lote)})),
              3);
    EXPECT_EQ(Situacao(c1), QStringLiteral("BA:%1").arg(lote));
    EXPECT_EQ(Situacao(c2), QStringLiteral("BA:%1").arg(lote));
    EXPECT_EQ(Movimentos(), QStringLiteral("BPD:300.00:7401:%1,BPD:400.00:7401:%2,"
                                           "BRC:300.00:7402:%3,BRC:400.00:7402:%4")
                                .arg(c2 + 1)
                                .arg(c2 + 2)
                                .arg(c1)
                                .arg(c2));

    LimpaPagDoc();
    const int p2 = Pagar(100);
    const int c3 = Cheque(50);
    TServicoPagDoc::TPagamento pagamento = Pagamento({p2}, {c3});
    pagamento.Receber.Documentos[0].Desconto = 0.10;
    TServicoPagDoc::GravaPagamento(pagamento);
    EXPECT_EQ(Texto("select docv || ':' || docsta from doc where doccod > :0 and docsta = 'LA'",
                    Variant(c3)),
              QStringLiteral("50.10:LA"));
}

// A cheque settled on another workstation after the search, or a payable already renegotiated:
// the batch refused by the document's number, nothing of it written, no batch row.
TEST_F(ServicoPagDocTest, DocumentoAlteradoPorOutraEstacaoRecusaOLote)
{
    struct Caso
    {
        const char *alteracao;
        bool noCheque;
        const char *erro;
    };
    for (const Caso &c : {
             Caso{"docsta = 'BA', docdbai = now()", true,
                  "O Documento: N%1 já foi baixado "
                  "anteriormente"},
             Caso{"docsta = 'RN'", false,
                  "O Documento: P%1 está com a situação RN e não pode "
                  "ser baixado."},
             Caso{"docsta = 'DR'", true,
                  "O Documento: N%1 está com a situação DR e não pode "
                  "ser baixado."},
             Caso{"docdbai = now()", true,
                  "O Documento: N%1 está com a situação LA e não pode "
                  "ser baixado."},
         }) {
        SCOPED_TRACE(c.alteracao);
        LimpaPagDoc();
        const int p = Pagar(100);
        const int ch = Cheque(100);
        const int alvo = c.noCheque ? ch : p;
        TQuery outra(&TestDatabase::OutraEstacao());
        outra.SQL().SetText(QStringLiteral("update doc set %1 where doccod = %2")
                                .arg(QString::fromLatin1(c.alteracao))
                                .arg(alvo));
        outra.ExecSQL();
        try {
            TServicoPagDoc::GravaPagamento(Pagamento({p}, {ch}));
            ADD_FAILURE() << "gravou";
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(c.erro).arg(alvo));
        }
        EXPECT_EQ(Inteiro("select count(*) from pagdoc"), 0);
        EXPECT_EQ(Movimentos(), QStringLiteral("-"));
        EXPECT_EQ(Inteiro("select count(*) from docs"), 0);
        EXPECT_EQ(Texto("select docsta from doc where doccod = :0", Variant(c.noCheque ? p : ch)),
                  QStringLiteral("LA"));
        EXPECT_FALSE(dbvux().InTransaction());
    }
}

// One workstation of the concurrency test below: pays its own payable with the shared cheque.
TEST(ServicoPagDocEstacao, Estacao)
{
    const QByteArray banco = estacoes_teste::BancoEstacao();
    if (banco.isEmpty())
        GTEST_SKIP() << "a workstation of the concurrency test, run by it";
    ConectaEstacaoTeste(banco, Usuario);
    QString resultado = QStringLiteral("OK");
    try {
        const TServicoPagDoc::TPagamento pagamento =
            Pagamento({qgetenv("ORVALEK_ESTACAO_PAGAR").toInt()},
                      {qgetenv("ORVALEK_ESTACAO_CHEQUE").toInt()});
        estacoes_teste::EsperaBarreira(dbvux(), BarreiraPagDoc);
        TServicoPagDoc::GravaPagamento(pagamento);
    } catch (const Exception &e) {
        resultado = e.Message();
    }
    estacoes_teste::InformaResultado(resultado);
}

// Two workstations paying their own payables with the same cheque at once: one batch, the other
// refused by the cheque's number with nothing written.
TEST_F(ServicoPagDocTest, DuasEstacoesComOMesmoCheque)
{
    const int p1 = Pagar(100);
    const int p2 = Pagar(100);
    const int ch = Cheque(100);
    const auto estacao = [ch](int pagar) {
        return QMap<QString, QString>{
            {QStringLiteral("ORVALEK_ESTACAO_PAGAR"), QString::number(pagar)},
            {QStringLiteral("ORVALEK_ESTACAO_CHEQUE"), QString::number(ch)}};
    };
    QStringList resultados = estacoes_teste::RodaEstacoes(
        QStringLiteral("ServicoPagDocEstacao.Estacao"), BarreiraPagDoc, {estacao(p1), estacao(p2)});
    resultados.sort();
    ASSERT_EQ(resultados.size(), 2);
    EXPECT_EQ(resultados[0],
              QStringLiteral("O Documento: N%1 já foi baixado anteriormente").arg(ch));
    EXPECT_EQ(resultados[1], QStringLiteral("OK"));
    EXPECT_EQ(Inteiro("select count(*) from pagdoc"), 1);
    EXPECT_EQ(Inteiro("select count(*) from doc where docsta = 'BA'"), 2);
    EXPECT_EQ(Inteiro("select count(*) from cxmv"), 2);
}
