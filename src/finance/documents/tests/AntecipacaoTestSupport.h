#pragma once

// Rows shared by the anticipation tests: on top of the settlement's company, registers and
// movement types, the collection types of each kind of title (a cheque type carrying a card
// rate, a bank slip, a card at 2,5 % and a card without fee), the anticipation's movement types
// and accounts, and documents due on a given day.
#include "core/tests/ValidacaoTestSupport.h"
#include "finance/receivables/tests/BaixaTestSupport.h"

#include "core/data/Sessao.h"

namespace AntecipacaoTeste {

using namespace BaixaTeste;

constexpr int TipoCheque = 8411; // tctdoc "CH", carries a card rate of 3 %
constexpr int TipoBoleto = 8412;
constexpr int TipoCartao = 8413; // 2,5 %
constexpr int TipoCartaoSemTaxa = 8414;
constexpr int ContaJuros = 846;
constexpr int ContaTaxaCartao = 847;
constexpr int ContaEstorno = 843; // the company's confcontaestornoantecip (BaixaTeste::Limpa)
constexpr int TipoANCH = 9407;
constexpr int TipoANBO = 9408;
constexpr int TipoANCR = 9409;

inline void CadastrosAntecipacao()
{
    Cadastros();
    ExecutaSQL(QStringLiteral(
        "insert into tc (tccod, tcdes, tctdoc, tclancx, tctaxacartao) values (8411, 'CHEQUE', "
        "'CH', 'S', 3), (8412, 'BOLETO', 'BO', 'S', 0), (8413, 'CARTAO CREDITO', 'POSC', 'S', "
        "2.5), (8414, 'CARTAO DEBITO', 'TEFD', 'S', 0) on conflict do nothing"));
    ExecutaSQL(QStringLiteral("insert into par (parcod, pardes) values (5421, 'CLIENTE ANTECIPA') "
                              "on conflict do nothing"));
}

// Before each test: the settlement's rows (BaixaTeste::Limpa) plus the three movement types, the
// interest and card-fee accounts and the installation's confconta row.
inline void LimpaAntecipacao()
{
    ExecutaSQL(QStringLiteral("delete from confconta"));
    Limpa();
    ExecutaSQL(QStringLiteral("insert into tcxmv (tcxmvcod, tcxmvdes, tcxmvsigla) values (9407, "
                              "'ANTECIPACAO DE CHEQUE', 'ANCH'), (9408, 'ANTECIPACAO DE BOLETO', "
                              "'ANBO'), (9409, 'ANTECIPACAO DE CARTAO', 'ANCR')"));
    ExecutaSQL(QStringLiteral("insert into conta (conta_id, conta_descricao, conta_tipo) values "
                              "(846, 'TAXA ANTECIPACAO', 'S'), (847, 'TAXA CARTAO', 'S')"));
    ExecutaSQL(QStringLiteral("insert into confconta (confcontacod, confcontaanteciptittaxa, "
                              "confcontataxacartao) values (1, 846, 847)"));
}

// An open receivable of `valor` of the collection type, launched on 2026-03-01 at 14:35:20 and
// due on `vencimento`, of the client 5421, with its "LA" history row.
inline int Titulo(double valor, int tipoCobranca, const QDate &vencimento)
{
    const int doc = Documento("LA", valor, tipoCobranca, {"LA"});
    ExecutaSQL(QStringLiteral("update doc set docdlan = '2026-03-01 14:35:20', docdvenc = :0, "
                              "docdpag = null, docdevparcod = 5421, doc_notafiscal = 'NF' || "
                              "doccod where doccod = :1"),
               VarArrayOf({Variant(QDateTime(vencimento, QTime(0, 0))), Variant(doc)}));
    return doc;
}

// The movements of a document by code: sigla, nature, value, account, register, value date.
inline QString MovimentosAntecipacao(int doc)
{
    return Texto(
        QStringLiteral("select coalesce(string_agg(t.tcxmvsigla || m.cxmvtipo || ':' || m.cxmvv || "
                       "':' || coalesce(m.cxmv_conta_id, 0) || ':' || m.cxmvcxcod || ':' || "
                       "m.cxmv_d_conc, ',' order by m.cxmvcod), '-') from cxmv m join tcxmv t on "
                       "t.tcxmvcod = m.cxmvtcxmvcod where m.cxmvdoccod = :0"),
        Variant(doc));
}

// The fixture of the anticipation tests: the rows above once, a clean slate before each test.
class AntecipacaoTest : public ValidacaoTest
{
protected:
    static void SetUpTestSuite()
    {
        ValidacaoTest::SetUpTestSuite();
        CadastrosAntecipacao();
    }

    void SetUp() override
    {
        ValidacaoTest::SetUp();
        Sessao.CodigoUsuario = Usuario;
        LimpaAntecipacao();
    }
};

} // namespace AntecipacaoTeste
