#pragma once
// Rows shared by the returned-cheque tests: the client, the reason that allows re-presentation,
// the cheque collection types ("CH" posting to cash, "CH" not posting, "CHDV") and movement
// types, and cheques of the client with the live credit their settlement posted.
#include "finance/receivables/tests/BaixaTestSupport.h"

#include "finance/receivables/DMCxmv.h"

namespace DevolucaoTeste {

using namespace BaixaTeste;

constexpr int TipoChequeDev = 8411;       // "CH" that posts to cash
constexpr int TipoChequeDevPre = 8412;    // "CH" that does not
constexpr int TipoChequeDevolvido = 8413; // "CHDV"
constexpr int ClienteDev = 5411;
constexpr int MotivoDev = 8411;
constexpr int BarreiraDevolucao = 84111;

inline const QDateTime DataDevolucaoTeste(QDate(2026, 3, 25), QTime(0, 0));

inline void CadastrosDevolucao()
{
    Cadastros();
    ExecutaSQL(QStringLiteral("insert into par (parcod, pardes) values (5411, 'CLIENTE DEV') on "
                              "conflict do nothing"));
    ExecutaSQL(QStringLiteral("insert into cli (cliparcod) values (5411) on conflict do nothing"));
    ExecutaSQL(QStringLiteral("insert into tdvch (tdvchcod, tdvchdes, tdvchsigla) values (8411, "
                              "'ALINEA 11', 'DR') on conflict do nothing"));
}

inline void LimpaDevolucao()
{
    Limpa();
    ExecutaSQL(QStringLiteral("delete from tc where tccod in (8411, 8412, 8413)"));
    ExecutaSQL(QStringLiteral("insert into tc (tccod, tcdes, tctdoc, tclancx) values (8411, "
                              "'CHEQUE', 'CH', 'S'), (8412, 'CHEQUE PRE', 'CH', 'N'), (8413, "
                              "'CHEQUE DEVOLVIDO', 'CHDV', 'N')"));
    ExecutaSQL(QStringLiteral("insert into tcxmv (tcxmvcod, tcxmvdes, tcxmvsigla) values (9411, "
                              "'CHEQUE DEVOLVIDO', 'CHDV'), (9412, 'CUSTODIA', 'CR'), (9413, "
                              "'ANTECIPACAO', 'ANCH')"));
    ExecutaSQL(QStringLiteral("update cli set clibloq = 'N', clibloqobs = null where cliparcod "
                              "= 5411"));
}

// A cheque of the client in `status`; with `sigla` a live credit of `valor` (+ interest) on
// `caixa` kept in doccxmvcod.
inline int ChequeDevolucao(const char *status, double valor, int tipo, const char *sigla, int caixa,
                           double juros = 0)
{
    const int doc = Documento(status, valor, tipo);
    ExecutaSQL(QStringLiteral("update doc set docdevparcod = 5411, docjurosb = :0, docdbai = "
                              "docdpag where doccod = :1"),
               VarArrayOf({Variant(juros), Variant(doc)}));
    if (sigla) {
        TDMCxmv::TNovoMovimento m;
        m.Empresa = 5001;
        m.Caixa = caixa;
        m.TipoMovimento = Inteiro(QStringLiteral("select tcxmvcod from tcxmv where tcxmvsigla = "
                                                 ":0"),
                                  Variant(QString::fromLatin1(sigla)));
        m.Tipo = QStringLiteral("C");
        m.Status = QStringLiteral("B");
        m.Valor = valor + juros;
        m.DataConciliacao = QDateTime(QDate(2026, 3, 20), QTime(10, 0));
        m.DataLancamento = m.DataConciliacao;
        m.Conta = 844;
        m.Documento = Variant(doc);
        m.TipoCobranca = Variant(tipo);
        const int mov = TDMCxmv::Lanca(m);
        ExecutaSQL(QStringLiteral("update doc set doccxmvcod = :0 where doccod = :1"),
                   VarArrayOf({Variant(mov), Variant(doc)}));
    }
    return doc;
}

// The "CHDV" debits: value and register, or "-".
inline QString DebitosDevolucao()
{
    return Texto(QStringLiteral(
        "select coalesce(string_agg(m.cxmvtipo || ':' || m.cxmvv || ':' || m.cxmvcxcod || ':' || "
        "m.cxmv_d_conc::date, ',' order by m.cxmvcod), '-') from cxmv m join tcxmv t on "
        "t.tcxmvcod = m.cxmvtcxmvcod where t.tcxmvsigla = 'CHDV'"));
}

// Status, type, payment/settlement dates, return date, "LA" history rows, holder.
inline QString SituacaoDevolucao(int doc)
{
    return Texto(
        QStringLiteral("select docsta || ' ' || doctccod || ' ' || coalesce(docdpag::text, '-') || "
                       "' ' || coalesce(docdbai::text, '-') || ' ' || coalesce(doccheqdevdt::date::"
                       "text, '-') || ' ' || (select count(*) from docs where docsdoccod = doccod "
                       "and docsdocsta = 'LA') || ' ' || coalesce(docdonocxcod, 0) from doc where "
                       "doccod = :0"),
        Variant(doc));
}

inline QString BloqueioCliente()
{
    return Texto(QStringLiteral("select coalesce(clibloq, '-') || ' ' || coalesce(clibloqobs, "
                                "'-') from cli where cliparcod = 5411"));
}

} // namespace DevolucaoTeste
