// The invoice cancellation classes against a real database: the validator's checks in order,
// what a cancellation through the manager puts back for each kind of invoice, the orders it
// excludes, its error text, a family derived from the base classes, and two workstations.
#include "FaturamentoPedidoTestSupport.h"

#include "finance/receivables/DMDoc.h"
#include "finance/receivables/ServicoEfetivacao.h"
#include "invoicing/RegistroFaturamento.h"
#include "invoicing/operations/CancelamentoNotaFiscal.h"
#include "platform/db/TCommandBatch.h"
#include "platform/db/TMemTable.h"
#include "sales/FaturaPedidos.h"
#include "sales/ReservaEstoque.h"
#include "sales/RotinasPedido.h"
#include "sales/ServicoEstornoPedido.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

using namespace faturamento_teste;

namespace {

constexpr int Transferencia = 7102;       // exit, type "TF"
constexpr int EntradaCancelamento = 7103; // entry
constexpr int Outra = 7104;               // exit, status "G", moves no stock
constexpr int Filial = 7009;              // the receiving branch (a company and a party)
const QString Titulo = QStringLiteral("Cancelamento de Nota fiscal [v20.10.01.01]");

class CancelamentoNotaFiscalTest : public FaturamentoPedidoTest
{
protected:
    void SetUp() override
    {
        FaturamentoPedidoTest::SetUp();
        RegistrarParesColunasFaturamento();
        for (const char *sql : {
                 "delete from privesp where privespusucod = 7003",
                 "insert into privesp values (7003, 'PERMITIR_CANCELAR_NF')",
                 "insert into par (parcod, pardes, parfan) values (7009, 'FILIAL NORTE', "
                 "'NORTE') on conflict do nothing",
                 "insert into emp (empparcod) values (7009) on conflict do nothing",
                 "update opnf set opnfsta = 'GC', opnfesp = 'NF' where opnfcod = 7101",
                 "update plpg set plpgcondicao = '30;60;90' where plpgcod = 7201",
             })
            ExecutaSQL(QString::fromLatin1(sql));
        Operacao(Transferencia, "S", "GC", "opnftopnfcod = 'TF'");
        Operacao(EntradaCancelamento, "E", "GC");
        Operacao(Outra, "S", "G", "opnf_nao_mov_est = 'S', opnfcpr = 'N'");
        Sessao.Login = QStringLiteral("ANA");
    }

    // What stock holds: the counted and the fiscal quantities, pending stock and each lot.
    static QString Estoques()
    {
        return Texto(QStringLiteral(
                   "select string_agg(concat_ws(':', estprocod, estqtde, estqtdecont, "
                   "coalesce(estqtdepend, 0)), ',' order by estprocod) from est where "
                   "estempparcod = 7001")) +
               QStringLiteral(" | ") +
               Texto(QStringLiteral("select string_agg(estlotelotecod || ':' || estloteqtde, ',' "
                                    "order by estlotelotecod) from estlote"));
    }

    static QString StatusPedidos()
    {
        return Texto(QStringLiteral("select string_agg(pvcod || ':' || pvsta, ',' order by pvcod) "
                                    "from pv"));
    }

    // Validar, then Cancelar, as the screen drives the manager; the error's text, '' when done.
    static QString Cancela(int nf, const QString &motivo = QStringLiteral("CLIENTE DESISTIU"),
                           bool eletronica = false)
    {
        try {
            std::unique_ptr<TGerenteCancelamentoNotaFiscal> g =
                eletronica ? std::make_unique<TGerenteCancelamentoNotaFiscalEletronica>(nf, motivo)
                           : std::make_unique<TGerenteCancelamentoNotaFiscal>(nf, motivo);
            g->Validar();
            EXPECT_TRUE(g->Cancelar());
        } catch (const Exception &e) {
            return e.Message();
        }
        return QString();
    }

    static int NotaDoPedido(int pedido)
    {
        return Inteiro(QStringLiteral("select nfcod from nf where nfpvcod = :0"), pedido);
    }

    // An invoice billed by the server function for a new order of products 10 (by lot) and 11.
    int PedidoFaturado(int pvcod)
    {
        Pedido(pvcod, {{10, emb10[0], 1, 20, 5}, {11, emb11[0], 1, 3, 10}});
        const QString r = Fatura(pvcod);
        EXPECT_GT(r.section(QLatin1Char('|'), 0, 0).toInt(), 0) << r.toStdString();
        return NotaDoPedido(pvcod);
    }

    // An invoice written as the sales data module posts one: its lines of the given orders
    // (nfippcod), stock out under the operation's status; nfpvcod the first order.
    static int NotaManual(int numero, int operacao, const std::vector<int> &pedidos,
                          const std::vector<int> &embalagens)
    {
        const int nf = Nota(numero, operacao);
        if (!pedidos.empty())
            ExecutaSQL(QStringLiteral("update nf set nfpvcod = :0 where nfcod = :1"),
                       VarArrayOf({pedidos.front(), nf}));
        const QString status =
            Texto(QStringLiteral("select opnfsta from opnf where opnfcod = :0"), operacao);
        const bool moveEstoque = Texto(QStringLiteral("select coalesce(opnf_nao_mov_est, 'N') "
                                                      "from opnf where opnfcod = :0"),
                                       operacao) != QLatin1String("S");
        for (size_t i = 0; i < std::max<size_t>(1, pedidos.size()); ++i) {
            const int seq = int(i) + 1;
            Item(nf, seq, 10, embalagens.front(), 1, 2);
            if (i < pedidos.size())
                ExecutaSQL(QStringLiteral("update nfi set nfippcod = :0 where nfinfcod = :1 and "
                                          "nfiseq = :2"),
                           VarArrayOf({pedidos[i], nf, seq}));
            if (moveEstoque)
                ExecutaSQL(QStringLiteral("select f_insert_estmv(7001, 10, :0, 'EMB', 'UN', 1, "
                                          "'S', :1, 2, 'FATURAMENTO', 'SAIDA', :2, 7003, 7002, "
                                          ":3, 'VENDA')"),
                           VarArrayOf({embalagens.front(), status, nf, operacao}));
        }
        ExecutaSQL(QStringLiteral("insert into nfs (nfsnfempparcod, nfsnfparcod, nfsnfnum, "
                                  "nfsnfserie, nfsnfsta, nfsdhi) values (7001, 7002, :0, '1', "
                                  "'FT', now())"),
                   numero);
        return nf;
    }

    static void PedidoFaturadoManual(int pvcod)
    {
        ExecutaSQL(QStringLiteral("insert into pv (pvempparcod, pvcod, pvsta, pvsit, pvopnfcod, "
                                  "pvcliparcod) values (7001, :0, 'FT', 'APROVADO', 7101, 7002)"),
                   pvcod);
    }
};

} // namespace

// The checks in order, each family over one table: the status first (even without the right),
// the right, a transfer's entry at the receiving branch, active returns; the electronic family
// checks the protocols only where the operation issues NF-e for the company.
TEST_F(CancelamentoNotaFiscalTest, Validador)
{
    const QString semDireito = QStringLiteral("Você não possui permissão para cancelar notas "
                                              "fiscais.");
    const QString transferencia = QStringLiteral(
        "Para inutilizar/cancelar uma nota de saida de transferencia, é necessário primeiramente "
        "cancelar a nota de entrada por transferência entre filiais.\r\nNúmero  : 301\r\nSérie   "
        ": 1\r\nEmpresa : NORTE");
    const QString naoEnviada = QStringLiteral(
        "Essa nota não foi enviada para a receita. \r\nPara cancelar essa nota é necessário "
        "primeiramente enviar e cancelar na receita.");
    const QString naoCancelada = QStringLiteral(
        "Essa nota não foi cancelada nem inutilizada na receita. \r\nPara cancelar essa nota é "
        "necessário primeiramente cancelar ou inutilizar na receita.");
    // The entry of a transfer at the branch: the exit's number and series, the branch's company,
    // the exit's company as its party.
    const auto entrada = [](const char *status) {
        ExecutaSQL(QStringLiteral("insert into nf (nfempparcod, nfparcod, nfnum, nfserie, "
                                  "nfopnfcod, nfsta, nfdtemi, nftipoemissao) values (7009, 7001, "
                                  "301, '1', :0, :1, now(), 'T')"),
                   VarArrayOf({EntradaCancelamento, QString::fromLatin1(status)}));
    };
    const auto devolucao = [](int nf, const char *status) {
        ExecutaSQL(QStringLiteral("insert into nf (nfempparcod, nfparcod, nfnum, nfserie, "
                                  "nfopnfcod, nfsta, nfdtemi, nfdevolnfcod) values (7001, 7002, "
                                  "555, '2', :0, :1, now(), :2)"),
                   VarArrayOf({EntradaCancelamento, QString::fromLatin1(status), nf}));
    };
    const auto protocolos = [](int nf, const char *aut, const char *canc, const char *inut,
                               const char *deneg) {
        ExecutaSQL(QStringLiteral("insert into nfe (nfenfcod, nfe_infprot_nprot, "
                                  "nfe_infcanc_nprot, nfe_infinut_nprot, nfe_infdeneg_nprot) "
                                  "values (:0, nullif(:1, ''), nullif(:2, ''), nullif(:3, ''), "
                                  "nullif(:4, '')) on conflict (nfenfcod) do update set "
                                  "nfe_infprot_nprot = excluded.nfe_infprot_nprot, "
                                  "nfe_infcanc_nprot = excluded.nfe_infcanc_nprot, "
                                  "nfe_infinut_nprot = excluded.nfe_infinut_nprot, "
                                  "nfe_infdeneg_nprot = excluded.nfe_infdeneg_nprot"),
                   VarArrayOf({nf, QString::fromLatin1(aut), QString::fromLatin1(canc),
                               QString::fromLatin1(inut), QString::fromLatin1(deneg)}));
    };
    // A transfer to the branch (its party).
    const auto saidaTransferencia = [] {
        const int nf = Nota(301, Transferencia);
        ExecutaSQL(QStringLiteral("update nf set nfparcod = 7009 where nfcod = :0"), nf);
        return nf;
    };
    const auto nfe = [](bool usa) {
        ExecutaSQL(QStringLiteral("update conf set conf_usa_nfe = :0 where confempparcod = 7001"),
                   QString::fromLatin1(usa ? "S" : "N"));
    };
    // A coupon sale of the company issuing NF-e, under an operation of the given status.
    const auto cupom = [&](const char *status) {
        nfe(true);
        Operacao(7105, "S", status, "opnfesp = 'CF'");
        return Nota(301, 7105);
    };
    struct Caso
    {
        const char *nome;
        bool eletronica;
        std::function<int()> prepara; // the invoice
        QString esperada;             // '' passes
    };
    const std::vector<Caso> casos = {
        {"cancelada, sem direito", false,
         [] {
             ExecutaSQL(QStringLiteral("delete from privesp"));
             return Nota(301, Venda, "EX");
         },
         QStringLiteral("Esta nota fical já está cancelada")},
        {"sem direito", false,
         [] {
             ExecutaSQL(QStringLiteral("delete from privesp"));
             return Nota(301);
         },
         semDireito},
        {"transferência, entrada ativa", false,
         [&] {
             entrada("NA");
             return saidaTransferencia();
         },
         transferencia},
        {"transferência, entrada cancelada", false,
         [&] {
             entrada("EX");
             return saidaTransferencia();
         },
         QString()},
        {"transferência sem entrada", false, [&] { return saidaTransferencia(); }, QString()},
        {"entrada de outro tipo não conta", false,
         [&] {
             entrada("NA");
             return Nota(301);
         },
         QString()},
        {"devolução ativa", false,
         [&] {
             const int nf = Nota(301);
             devolucao(nf, "FT");
             return nf;
         },
         QStringLiteral("Para inutilizar/cancelar uma nota, é necessário primeiramente cancelar "
                        "quaisquer notas de devolução.\r\nNúmero  : 555\r\nSérie   : 2")},
        {"devolução cancelada", false,
         [&] {
             const int nf = Nota(301);
             devolucao(nf, "EX");
             return nf;
         },
         QString()},
        {"NF-e na base: nada conferido", false,
         [&] {
             nfe(true);
             return Nota(301);
         },
         QString()},
        {"eletrônica, operação G", true,
         [&] {
             nfe(true);
             Operacao(7105, "S", "G");
             return Nota(301, 7105);
         },
         QString()},
        {"eletrônica, cupom do ECF", true,
         [&] {
             const int nf = cupom("GC");
             ExecutaSQL(QStringLiteral("update nf set nf_numserieecf = 'BE0123' where nfcod = :0"),
                        nf);
             return nf;
         },
         QString()},
        // A coupon sale without a fiscal printer went out as an NFC-e: the same rule as an NF-e.
        {"eletrônica, NFC-e nada enviado", true, [&] { return cupom("GC"); }, naoEnviada},
        {"eletrônica, NFC-e só autorizada", true,
         [&] {
             const int nf = cupom("GC");
             protocolos(nf, "135240000000001", "", "", "");
             return nf;
         },
         naoCancelada},
        {"eletrônica, NFC-e autorizada e cancelada", true,
         [&] {
             const int nf = cupom("GC");
             protocolos(nf, "135240000000001", "135240000000002", "", "");
             return nf;
         },
         QString()},
        {"eletrônica, NFC-e de operação G", true, [&] { return cupom("G"); }, QString()},
        {"eletrônica, empresa sem NF-e", true, [] { return Nota(301); }, QString()},
        {"eletrônica, nada enviado", true,
         [&] {
             nfe(true);
             return Nota(301);
         },
         naoEnviada},
        {"eletrônica, só autorizada", true,
         [&] {
             nfe(true);
             const int nf = Nota(301);
             protocolos(nf, "152240000000001", "", "", "");
             return nf;
         },
         naoCancelada},
        {"eletrônica, autorizada e cancelada", true,
         [&] {
             nfe(true);
             const int nf = Nota(301);
             protocolos(nf, "152240000000001", "152240000000002", "", "");
             return nf;
         },
         QString()},
        {"eletrônica, inutilizada", true,
         [&] {
             nfe(true);
             const int nf = Nota(301);
             protocolos(nf, "", "", "152240000000003", "");
             return nf;
         },
         QString()},
        {"eletrônica, denegada", true,
         [&] {
             nfe(true);
             const int nf = Nota(301);
             protocolos(nf, "", "", "", "152240000000004");
             return nf;
         },
         QString()},
        {"eletrônica cancelada vem antes dos protocolos", true,
         [&] {
             nfe(true);
             return Nota(301, Venda, "EX");
         },
         QStringLiteral("Esta nota fical já está cancelada")},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        for (const char *sql : {"delete from nfe", "delete from nf", "delete from privesp",
                                "insert into privesp values (7003, 'PERMITIR_CANCELAR_NF')",
                                "update conf set conf_usa_nfe = 'N' where confempparcod = 7001"})
            ExecutaSQL(QString::fromLatin1(sql));
        const int nf = caso.prepara();
        std::unique_ptr<TValidadorCancelamentoNotaFiscal> v =
            caso.eletronica
                ? std::make_unique<TValidadorCancelamentoNotaFiscalEletronica>(nf, Empresa)
                : std::make_unique<TValidadorCancelamentoNotaFiscal>(nf, Empresa);
        QString obtida;
        try {
            v->Validar();
        } catch (const Exception &e) {
            obtida = e.Message();
        }
        EXPECT_EQ(obtida, caso.esperada);
        // The manager of the same family says the same, writing nothing.
        std::unique_ptr<TGerenteCancelamentoNotaFiscal> g =
            caso.eletronica
                ? std::make_unique<TGerenteCancelamentoNotaFiscalEletronica>(nf, QString())
                : std::make_unique<TGerenteCancelamentoNotaFiscal>(nf, QString());
        obtida.clear();
        try {
            g->Validar();
        } catch (const Exception &e) {
            obtida = e.Message();
        }
        EXPECT_EQ(obtida, caso.esperada);
    }
}

// An order billed by the server function (lots, three instalments effectivated with their
// documents): cancelled through the manager, stock and lots are back, the instalments "X", the
// documents "EX", the order "EX", the reason kept; nothing is left reserved.
TEST_F(CancelamentoNotaFiscalTest, PedidoFaturadoPeloServidor)
{
    ExecutaSQL(QStringLiteral("update est set estusacontrolelote = 'S' where estprocod = 10"));
    Lote(1, 10, QStringLiteral("L1"), QStringLiteral("2030-01-01"), 5);
    Lote(2, 10, QStringLiteral("L2"), QStringLiteral("2031-01-01"), 30);
    const QString antes = Estoques();
    const int nf = PedidoFaturado(801);
    ASSERT_GT(nf, 0);
    ASSERT_NE(Estoques(), antes);
    ASSERT_EQ(Inteiro(QStringLiteral("select count(*) from nfilote where nfilotenfcod = :0"), nf),
              2);
    ASSERT_EQ(Texto(QStringLiteral("select string_agg(cprpgsta, '' order by cprpgcod) from "
                                   "cprpg")),
              QStringLiteral("EEE"));
    const QString motivo = Titulo + QStringLiteral(" - CLIENTE DESISTIU");

    EXPECT_EQ(Cancela(nf, motivo), QString());
    EXPECT_EQ(Estoques(), antes);
    EXPECT_EQ(Numero(QStringLiteral("select sum(estqtderes) from est")), 0);
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(cprpgsta, '' order by cprpgcod) from "
                                   "cprpg")),
              QStringLiteral("XXX"));
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(distinct docsta, ',') from doc")),
              QStringLiteral("EX"));
    EXPECT_EQ(Texto(QStringLiteral("select nfsta from nf where nfcod = :0"), nf),
              QStringLiteral("EX"));
    EXPECT_EQ(StatusPedidos(), QStringLiteral("801:EX"));
    EXPECT_EQ(Texto(QStringLiteral("select pvacao from pv where pvcod = 801")),
              QStringLiteral("EXCLUSAO DE PEDIDO - "));
    EXPECT_EQ(Texto(QStringLiteral("select nfsobs from nfs where nfsnfsta = 'EX'")), motivo);
    // A second time: refused, nothing moves again.
    EXPECT_EQ(Cancela(nf), QStringLiteral("Esta nota fical já está cancelada"));
    EXPECT_EQ(Estoques(), antes);
}

// The first instalment of a billed order effectivated into a cash register with a collection
// type that settles and posts its money: the cancellation refuses while the money stands in the
// register (nothing changes); once finance reverses the settlement, the cancellation goes
// through and the register's balance, stock and titles are what they were before the invoice.
TEST_F(CancelamentoNotaFiscalTest, PrimeiraParcelaEfetivadaNoCaixa)
{
    constexpr int CaixaLoja = 7451;
    constexpr int Dinheiro = 7461;
    for (const char *sql : {
             "update conf set confefetivarauto = 'N' where confempparcod = 7001",
             "insert into cx (cxcod, cxempparcod, cxdes, cxsta) values (7451, 7001, 'CAIXA "
             "LOJA', 'A') on conflict do nothing",
             "insert into tc (tccod, tcdes, tcbaidoc, tccancdoc, tclancx) values (7461, "
             "'DINHEIRO', 'S', 'N', 'S') on conflict do nothing",
             "insert into tcxmv (tcxmvdes, tcxmvsigla) select 'EFETIVACAO', 'EF' where not "
             "exists (select 1 from tcxmv where tcxmvsigla = 'EF')",
             "insert into tcxmv (tcxmvdes, tcxmvsigla) select 'ESTORNO', 'EL' where not exists "
             "(select 1 from tcxmv where tcxmvsigla = 'EL')",
             "insert into conta (conta_id, conta_descricao, conta_tipo) values (7471, 'ESTORNO "
             "BAIXA', 'S'), (7472, 'ESTORNO BAIXA', 'E') on conflict do nothing",
         })
        ExecutaSQL(QString::fromLatin1(sql));
    const auto saldo = [] {
        return Numero(QStringLiteral("select coalesce(sum(case cxmvtipo when 'C' then cxmvv "
                                     "when 'D' then -cxmvv end), 0) from cxmv where cxmvcxcod = "
                                     "7451 and cxmvsta is distinct from 'X'"));
    };
    const double saldoAntes = saldo();
    const QString estoqueAntes = Estoques();
    const int nf = PedidoFaturado(861);
    ASSERT_GT(nf, 0);
    ASSERT_EQ(Texto(QStringLiteral("select string_agg(cprpgsta, '' order by cprpgcod) from "
                                   "cprpg")),
              QStringLiteral("AAA"));
    const int conta = Inteiro(QStringLiteral("select cprcod from cpr where cprnfcod = :0"), nf);
    const double primeira = Numero(QStringLiteral("select cprpgv from cprpg where cprpgcprcod = "
                                                  ":0 and cprpgcod = 1"),
                                   conta);

    // Effectivated into the register as finance's effectivation does it.
    TMemTable parcelas;
    parcelas.AddField(QStringLiteral("check"), ftString, 1);
    parcelas.AddField(QStringLiteral("cprpgcprempparcod"), ftInteger, 0);
    parcelas.AddField(QStringLiteral("cprpgcprcod"), ftInteger, 0);
    parcelas.AddField(QStringLiteral("cprpgcod"), ftInteger, 0);
    parcelas.AddField(QStringLiteral("cprpgtccod"), ftInteger, 0);
    parcelas.Open();
    parcelas.Append();
    parcelas.FieldByName(QStringLiteral("check")).SetAsString(QStringLiteral("X"));
    parcelas.FieldByName(QStringLiteral("cprpgcprempparcod")).SetAsInteger(Empresa);
    parcelas.FieldByName(QStringLiteral("cprpgcprcod")).SetAsInteger(conta);
    parcelas.FieldByName(QStringLiteral("cprpgcod")).SetAsInteger(1);
    parcelas.FieldByName(QStringLiteral("cprpgtccod")).SetAsInteger(Dinheiro);
    parcelas.Post();
    TServicoEfetivacaoComContas(0).EfetivarPorTipoCobranca(CaixaLoja, 0, parcelas);
    const int doc = Inteiro(QStringLiteral("select cdedoccod from cde where cdecprpgcprcod = :0 "
                                           "and cdecprpgcod = 1"),
                            conta);
    ASSERT_EQ(Texto(QStringLiteral("select docsta from doc where doccod = :0"), doc),
              QStringLiteral("BA"));
    ASSERT_NEAR(saldo(), saldoAntes + primeira, 0.005);
    const QString estoqueFaturado = Estoques();

    // The money stands in the register: refused with the function's text, nothing moves.
    const QString motivo = Titulo + QStringLiteral(" - CLIENTE DESISTIU");
    const QString recusa = Cancela(nf, motivo);
    EXPECT_TRUE(recusa.startsWith(QStringLiteral("Erro ao cancelar Nota Fiscal Código: %1\r\n"
                                                 "O documento %2 da nota já foi baixado")
                                      .arg(nf)
                                      .arg(doc)))
        << recusa.toStdString();
    EXPECT_EQ(Texto(QStringLiteral("select nfsta from nf where nfcod = :0"), nf),
              QStringLiteral("FT"));
    EXPECT_EQ(Estoques(), estoqueFaturado);
    EXPECT_NEAR(saldo(), saldoAntes + primeira, 0.005);
    EXPECT_EQ(StatusPedidos(), QStringLiteral("861:FT"));

    // Finance reverses the settlement (its money back out of the register); then it cancels.
    TMemTable documentos;
    documentos.AddField(QStringLiteral("doccod"), ftInteger);
    documentos.AddField(QStringLiteral("docempparcod"), ftInteger);
    documentos.AddField(QStringLiteral("docsta"), ftString, 2);
    documentos.AddField(QStringLiteral("docv"), ftFloat);
    documentos.AddField(QStringLiteral("valor_pag"), ftFloat);
    documentos.AddField(QStringLiteral("docdescb"), ftFloat);
    documentos.AddField(QStringLiteral("docjurosb"), ftFloat);
    documentos.AddField(QStringLiteral("docdpag"), ftDateTime);
    documentos.AddField(QStringLiteral("doctccod"), ftInteger);
    documentos.AddField(QStringLiteral("dtconciliacao"), ftDateTime);
    documentos.Open();
    documentos.Append();
    documentos.FieldByName(QStringLiteral("doccod")).SetAsInteger(doc);
    documentos.FieldByName(QStringLiteral("docempparcod")).SetAsInteger(Empresa);
    documentos.FieldByName(QStringLiteral("docsta")).SetAsString(QStringLiteral("BA"));
    documentos.FieldByName(QStringLiteral("docv")).SetAsFloat(primeira);
    documentos.FieldByName(QStringLiteral("valor_pag")).SetAsFloat(primeira);
    documentos.FieldByName(QStringLiteral("docdescb")).SetAsFloat(0);
    documentos.FieldByName(QStringLiteral("docjurosb")).SetAsFloat(0);
    documentos.FieldByName(QStringLiteral("docdpag")).SetAsDateTime(QDateTime::currentDateTime());
    documentos.FieldByName(QStringLiteral("doctccod")).SetAsInteger(Dinheiro);
    documentos.FieldByName(QStringLiteral("dtconciliacao"))
        .SetAsDateTime(QDateTime::currentDateTime());
    documentos.Post();
    TDMDoc dm;
    ASSERT_TRUE(dm.EstornarBaixas(documentos, QStringLiteral("RECEBER")));
    EXPECT_NEAR(saldo(), saldoAntes, 0.005);

    EXPECT_EQ(Cancela(nf, motivo), QString());
    EXPECT_NEAR(saldo(), saldoAntes, 0.005);
    EXPECT_EQ(Estoques(), estoqueAntes);
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(cprpgsta, '' order by cprpgcod) from "
                                   "cprpg where cprpgcprcod = :0"),
                    conta),
              QStringLiteral("XXX"));
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(distinct docsta, ',') from doc join cde on "
                                   "cdedoccod = doccod where cdecprpgcprcod = :0"),
                    conta),
              QStringLiteral("EX"));
    EXPECT_EQ(StatusPedidos(), QStringLiteral("861:EX"));
    EXPECT_EQ(Texto(QStringLiteral("select nfsobs from nfs where nfsnfsta = 'EX'")), motivo);
}

// Three orders billed in one run of FaturaPedidos: each invoice cancelled through the manager
// gives its stock back and excludes its order; none stays "FT".
TEST_F(CancelamentoNotaFiscalTest, PedidosFaturadosNoPrograma)
{
    ExecutaSQL(QStringLiteral("update opnf set opnfcpr = 'N' where opnfcod = 7101"));
    for (int pv : {811, 812, 813})
        Pedido(pv, {{10, emb10[0], 1, double(pv - 800), 5}, {12, emb12[0], 1, 2, 7}});
    const QString antes = Estoques();
    ASSERT_TRUE(FaturaPedidos(0, Empresa, 0, 0, 0, QStringLiteral("pvcod in (811,812,813)"),
                              QStringLiteral("balcao_pv"), false));
    ASSERT_EQ(StatusPedidos(), QStringLiteral("811:FT,812:FT,813:FT"));
    ASSERT_NE(Estoques(), antes);
    const auto notas = AbreConsultaSQL(QStringLiteral("select nfcod from nf order by nfcod"));
    for (; !notas->Eof(); notas->Next())
        EXPECT_EQ(Cancela(notas->Fields(0).AsInteger()), QString());
    EXPECT_EQ(Estoques(), antes);
    EXPECT_EQ(StatusPedidos(), QStringLiteral("811:EX,812:EX,813:EX"));
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from nf where nfsta <> 'EX'")), 0);
}

// Lots billed by the program's billing (FaturaPedidos, the invoice post) leave the company's lot
// stock through the lot movement and cancelling gives them back: each lot's stock in the company
// (estlote) and over the companies (lote.ltestoque, the branch's part included) back where it
// started, with one movement row for each way.
TEST_F(CancelamentoNotaFiscalTest, LotesFaturadosNoProgramaVoltamNoCancelamento)
{
    ExecutaSQL(QStringLiteral("update opnf set opnfcpr = 'N' where opnfcod = 7101"));
    ExecutaSQL(QStringLiteral("insert into est (estempparcod, estprocod, estqtde) values (7009, "
                              "10, 0) on conflict do nothing"));
    struct Entrada
    {
        int empresa, lote;
        double qtde;
    };
    ExecutaSQL(QStringLiteral("insert into lote (lotecod, loteprocod, lotedes, lotedtvenc) values "
                              "(1, 10, 'L1', '2030-01-01'), (2, 10, 'L2', '2031-01-01')"));
    for (const Entrada &e : {Entrada{7001, 1, 5}, Entrada{7009, 1, 2}, Entrada{7001, 2, 30}})
        ExecutaSQL(QStringLiteral("select f_insert_estlotemv(:0, 10, null, 'UN', 'UN', 1, :1, "
                                  "'E', 'G', :2, 'TESTE', 'ENTRADA DE LOTE', null, 7003)"),
                   VarArrayOf({e.empresa, e.lote, e.qtde}));
    // lot: stock in the company : over the companies
    const QString saldos = QStringLiteral(
        "select string_agg(lotecod || ':' || coalesce(estloteqtde, 0) || ':' || ltestoque, ',' "
        "order by lotecod) from lote left join estlote on estlotelotecod = lotecod and "
        "estloteempparcod = 7001");
    // the stock rows (the lots' part of Estoques lists two companies' rows of a lot in no order)
    const auto estoque = [] { return Estoques().section(QStringLiteral(" | "), 0, 0); };
    const QString antes = estoque();
    ASSERT_EQ(Texto(saldos), QStringLiteral("1:5:7,2:30:30"));
    Pedido(831, {{10, emb10[0], 1, 8, 5}});
    Pedido(832, {{10, emb10[0], 1, 4, 5}});
    ASSERT_TRUE(FaturaPedidos(0, Empresa, 0, 0, 0, QStringLiteral("pvcod in (831,832)"),
                              QStringLiteral("balcao_pv"), false));
    // Billed 832 first: 4 of L1 (first to expire); then 831: the 1 left of L1 and 7 of L2. The
    // branch keeps its 2.
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(nfippcod || ':' || nfilotelotecod || ':' "
                                   "|| nfiloteqtde, ',' order by nfippcod, nfilotelotecod) from "
                                   "nfilote join nfi on nfinfcod = nfilotenfcod and nfiseq = "
                                   "nfilotenfiseq")),
              QStringLiteral("831:1:1,831:2:7,832:1:4"));
    EXPECT_EQ(Texto(saldos), QStringLiteral("1:0:2,2:23:23"));

    const auto notas = AbreConsultaSQL(QStringLiteral("select nfcod from nf order by nfcod"));
    for (; !notas->Eof(); notas->Next())
        EXPECT_EQ(Cancela(notas->Fields(0).AsInteger()), QString());
    EXPECT_EQ(Texto(saldos), QStringLiteral("1:5:7,2:30:30"));
    EXPECT_EQ(estoque(), antes);
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(estlotemvnatcod || estlotemvqtde, ',' order "
                                   "by estlotemvcod) from estlotemv where estlotemvdoccod is not "
                                   "null")),
              QStringLiteral("S4,S1,S7,E4,E1,E7"));
}

// An invoice billing three orders (nfpvcod and its lines' orders) excludes all three, each
// offered for re-use; an other outgoing invoice whose operation moves no stock, a return and a
// future-sale delivery exclude no order, whatever their nfpvcod holds.
TEST_F(CancelamentoNotaFiscalTest, SoOsPedidosQueANotaFatura)
{
    for (int pv : {821, 822, 823, 824})
        PedidoFaturadoManual(pv);
    const QString antes = Estoques();
    const int tres = NotaManual(401, Venda, {821, 822, 823}, emb10);
    {
        TGerenteCancelamentoNotaFiscal g(tres, QStringLiteral("TRES PEDIDOS"));
        EXPECT_EQ(g.Pedidos(), (std::vector<int>{821, 822, 823}));
        EXPECT_EQ(g.CodigoPedido(), 821);
        g.Validar();
        EXPECT_TRUE(g.Cancelar());
        for (int pv : {821, 822, 823})
            EXPECT_TRUE(g.PodeReaproveitar(pv)) << pv;
        EXPECT_FALSE(g.PodeReaproveitar(824));
    }
    EXPECT_EQ(Estoques(), antes);
    EXPECT_EQ(StatusPedidos(), QStringLiteral("821:EX,822:EX,823:EX,824:FT"));

    // No stock moved, no order: only the invoice.
    const int outra = NotaManual(402, Outra, {}, emb10);
    ASSERT_EQ(Estoques(), antes);
    {
        TGerenteCancelamentoNotaFiscal g(outra, QStringLiteral("OUTRA"));
        EXPECT_TRUE(g.Pedidos().empty());
        EXPECT_FALSE(g.PodeReaproveitar());
        g.Validar();
        EXPECT_TRUE(g.Cancelar());
    }
    EXPECT_EQ(Estoques(), antes);
    EXPECT_EQ(Texto(QStringLiteral("select nfsta from nf where nfcod = :0"), outra),
              QStringLiteral("EX"));

    // A return of order 824's invoice and a future-sale delivery of it: 824 stays "FT".
    const int venda = NotaManual(403, Venda, {824}, emb10);
    const int devolucao = NotaManual(404, EntradaCancelamento, {824}, emb10);
    ExecutaSQL(QStringLiteral("update nf set nfdevolnfcod = :0 where nfcod = :1"),
               VarArrayOf({venda, devolucao}));
    const int entrega = NotaManual(405, Outra, {824}, emb10);
    ExecutaSQL(QStringLiteral("update nf set nfvendfutnfcod = :0 where nfcod = :1"),
               VarArrayOf({venda, entrega}));
    for (int nf : {devolucao, entrega}) {
        TGerenteCancelamentoNotaFiscal g(nf, QStringLiteral("SEM PEDIDO"));
        EXPECT_TRUE(g.Pedidos().empty());
        EXPECT_FALSE(g.PodeReaproveitar());
        g.Validar();
        EXPECT_TRUE(g.Cancelar());
    }
    EXPECT_EQ(StatusPedidos(), QStringLiteral("821:EX,822:EX,823:EX,824:FT"));
}

// An invoice of an order still holding its reservation (status "AA") and of a billed one: both
// excluded, the first's reservation released, the billed one (which holds none) left without
// the reservation's guard; the manager's transaction costs at most four round trips (its
// beginning, the locks with the reads, the work, the commit).
TEST_F(CancelamentoNotaFiscalTest, PedidoComReservaEPedidoFaturado)
{
    Pedido(861, {{10, emb10[0], 1, 4, 5}});
    PedidoFaturadoManual(862);
    const QString reservado = QStringLiteral("select estqtderes from est where estempparcod = "
                                             "7001 and estprocod = 10");
    ASSERT_EQ(Numero(reservado), 4);
    const QString antes = Estoques();
    const int nf = NotaManual(601, Venda, {861, 862}, emb10);
    TGerenteCancelamentoNotaFiscal g(nf, QStringLiteral("RESERVA"));
    EXPECT_EQ(g.Pedidos(), (std::vector<int>{861, 862}));
    g.Validar();
    const quint64 idas = dbvux().RoundTrips();
    EXPECT_TRUE(g.Cancelar());
    EXPECT_LE(dbvux().RoundTrips() - idas, 4u);
    EXPECT_EQ(Estoques(), antes);
    EXPECT_EQ(Numero(reservado), 0);
    EXPECT_EQ(StatusPedidos(), QStringLiteral("861:EX,862:EX"));
    EXPECT_EQ(Texto(QStringLiteral("select nfsta from nf where nfcod = :0"), nf),
              QStringLiteral("EX"));
}

// A day of mixed work on three products: orders saved, one altered while typed, billed by the
// server function and by the program, an invoice cancelled, an order deleted, one reversed and
// a deleted one brought back. After each step the kept reservation of every product equals a
// full recount over every line the company ever had (the recount below reads all of them, not
// only the open ones the server functions read), the company's recount finds nothing to change,
// and every line carries its order's state.
TEST_F(CancelamentoNotaFiscalTest, ReservaIgualARecontagemAposUmDiaMisto)
{
    ExecutaSQL(QStringLiteral("update opnf set opnfcpr = 'N' where opnfcod = 7101"));
    const auto confere = [](const char *passo) {
        SCOPED_TRACE(passo);
        EXPECT_EQ(Texto(QStringLiteral(
                      "select string_agg(procod || ':' || guardada || '/' || contada, ',' order "
                      "by procod) from (select e.estprocod as procod, coalesce(e.estqtderes, 0) as "
                      "guardada, coalesce(sum(case when p.pvsit = 'DIGITANDO' then case when "
                      "coalesce(p.pvsta, '') not in ('EX', 'FT') then coalesce(i.pviqtderes, 0) "
                      "else 0 end when p.pvsta in ('AA', 'AB', 'MP', 'MT', 'FN') and "
                      "coalesce(o.opnfsta, '') <> 'C' then coalesce(i.pviqtdeate, 0) else 0 end * "
                      "coalesce(i.pviuvemult, 1)), 0) as contada from est e left join pvi i on "
                      "i.pvipvempparcod = e.estempparcod and i.pviprocod = e.estprocod left join "
                      "pv p on p.pvempparcod = i.pvipvempparcod and p.pvcod = i.pvipvcod left "
                      "join opnf o on o.opnfcod = p.pvopnfcod where e.estempparcod = 7001 group by "
                      "e.estprocod, e.estqtderes) r where guardada <> contada")),
                  QString());
        EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from pvi join pv on pvempparcod = "
                                         "pvipvempparcod and pvcod = pvipvcod where pvipvaberto = "
                                         "(coalesce(pvsta, '') in ('FT', 'EX'))")),
                  0);
        TEscopoTransacao recontagem(nullptr);
        EXPECT_EQ(Inteiro(QStringLiteral("select f_tratar_reserva(7001)")), 0);
    };
    Pedido(921, {{10, emb10[0], 1, 4, 5}, {11, emb11[0], 1, 3, 10}});
    Pedido(922, {{10, emb10[1], 12, 1, 50}, {12, emb12[0], 1, 5, 7}});
    Pedido(923, {{11, emb11[0], 1, 6, 10}, {12, emb12[0], 1, 2, 7}});
    Pedido(924, {{10, emb10[0], 1, 2, 5}});
    Pedido(925, {{12, emb12[0], 1, 1, 7}});
    confere("gravados");

    // 922 altered: put into typing (its lines keep what they held), quantities changed and
    // saved again with the kept reservation moved by the order's change, as the saves do.
    IniciaDigitacaoPedido(922, Empresa);
    {
        TEscopoTransacao transacao(nullptr);
        TCommandBatch lote(dbvux());
        AdicionaGuardaReservaPedido(lote, Empresa, 922);
        lote.Add(QStringLiteral("update pvi set pviqtde = 3, pviqtdeate = 3 where pvipvcod = 922 "
                                "and pviseq = 1"));
        lote.Add(QStringLiteral("update pvi set pviqtde = 2, pviqtdeate = 2 where pvipvcod = 922 "
                                "and pviseq = 2"));
        lote.Add(QStringLiteral("update pv set pvsit = 'APROVADO' where pvcod = 922"));
        AdicionaAjusteReservaPedido(lote, Empresa, 922);
        lote.Execute();
        transacao.Confirmar();
    }
    confere("alterado");

    // 921 billed by the server function, 923 by the program; 921's invoice cancelled.
    ASSERT_GT(Fatura(921).section(QLatin1Char('|'), 0, 0).toInt(), 0);
    confere("faturado pelo servidor");
    ASSERT_TRUE(FaturaPedidos(0, Empresa, 0, 0, 0, QStringLiteral("pvcod in (923)"),
                              QStringLiteral("balcao_pv"), false));
    confere("faturado pelo programa");
    EXPECT_EQ(Cancela(NotaDoPedido(921)), QString());
    confere("nota cancelada");

    // 924 deleted, 925 reversed to a quotation, then 924 brought back with its products
    // recounted, as a writer that recounts does.
    ExcluirPedidoVenda(924, Empresa, 0, QString());
    confere("excluído");
    EstornaPedidoVenda(925, Empresa);
    confere("estornado");
    {
        TEscopoTransacao transacao(nullptr);
        ExecutaSQL(QStringLiteral("update pv set pvsta = 'AB' where pvcod = 924"));
        ExecutaSQL(QStringLiteral("select f_tratar_reserva(7001, array[10])"));
        transacao.Confirmar();
    }
    confere("recuperado");
    EXPECT_EQ(StatusPedidos(), QStringLiteral("921:EX,922:AA,923:FT,924:AB,925:AP"));
    EXPECT_GT(Numero(QStringLiteral("select sum(estqtderes) from est where estempparcod = 7001")),
              0);
}

// "f_cancelar_nf" refusing invoice 57 (a settled document of its title): the text carries the
// invoice's code, and the invoice, its order and stock stay as they were; inside a transaction
// the caller holds, the manager neither commits nor rolls back.
TEST_F(CancelamentoNotaFiscalTest, ErroDaFuncaoETransacaoDoChamador)
{
    PedidoFaturadoManual(831);
    ExecutaSQL(QStringLiteral("insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, "
                              "nfopnfcod, nfsta, nfdtemi, nfpvcod) values (57, 7001, 7002, 457, "
                              "'1', 7101, 'FT', now(), 831)"));
    Item(57, 1, 10, emb10[0], 1, 2);
    ExecutaSQL(QStringLiteral("insert into cpr (cprempparcod, cprcod, cprtipo, cprparcod, "
                              "cprdocnum, cprdocserie, cprnfcod) values (7001, 901, 'CRC', 7002, "
                              "457, '1', 57)"));
    ExecutaSQL(QStringLiteral("insert into cprpg (cprpgcprempparcod, cprpgcprcod, cprpgcod, "
                              "cprpgv, cprpgsta) values (7001, 901, 1, 50, 'E')"));
    const int doc = Inteiro(QStringLiteral("insert into doc (docempparcod, doctipo, docsta, docv) "
                                           "values (7001, 'CRC', 'BA', 50) returning doccod"));
    ExecutaSQL(QStringLiteral("insert into cde values (7001, 901, 1, :0)"), doc);
    const QString antes = Estoques();

    EXPECT_EQ(Cancela(57), QStringLiteral("Erro ao cancelar Nota Fiscal Código: 57\r\nO "
                                          "documento %1 da nota já foi baixado, antecipado ou "
                                          "está em custódia: estorne-o antes de cancelar a nota.")
                               .arg(doc));
    EXPECT_FALSE(dbvux().InTransaction());
    EXPECT_EQ(Texto(QStringLiteral("select nfsta from nf where nfcod = 57")), QStringLiteral("FT"));
    EXPECT_EQ(StatusPedidos(), QStringLiteral("831:FT"));
    EXPECT_EQ(Estoques(), antes);

    // The document reversed, inside the caller's transaction: cancelled there, undone by the
    // caller's rollback.
    ExecutaSQL(QStringLiteral("update doc set docsta = 'LA'"));
    int dono = 0;
    TControleTransacao::Iniciar(&dono);
    EXPECT_EQ(Cancela(57), QString());
    EXPECT_TRUE(dbvux().InTransaction());
    EXPECT_EQ(StatusPedidos(), QStringLiteral("831:EX"));
    TControleTransacao::Cancelar(&dono);
    EXPECT_EQ(Texto(QStringLiteral("select nfsta from nf where nfcod = 57")), QStringLiteral("FT"));
    EXPECT_EQ(StatusPedidos(), QStringLiteral("831:FT"));
}

namespace {

// A family derived from the base classes, as the counter's coupon cancellation derives its own:
// its validator refuses the invoices it is told to, on top of the base checks.
int NotaBloqueadaCupom = 0;

class TValidadorCupomTeste : public TValidadorCancelamentoNotaFiscal
{
public:
    using TValidadorCancelamentoNotaFiscal::TValidadorCancelamentoNotaFiscal;
    void Validar() override
    {
        TValidadorCancelamentoNotaFiscal::Validar();
        if (Nota() == NotaBloqueadaCupom)
            throw Exception(QStringLiteral("CUPOM JÁ ENVIADO AO FISCO"));
    }
};

class TCancelamentoCupomTeste : public TCancelamentoNotaFiscal
{
public:
    using TCancelamentoNotaFiscal::TCancelamentoNotaFiscal;
    std::unique_ptr<TValidadorCancelamentoNotaFiscal> CriarValidador(int nota, int empresa) override
    {
        return std::make_unique<TValidadorCupomTeste>(nota, empresa);
    }
};

class TGerenteCupomTeste : public TGerenteCancelamentoNotaFiscal
{
public:
    using TGerenteCancelamentoNotaFiscal::TGerenteCancelamentoNotaFiscal;
    std::unique_ptr<TCancelamentoNotaFiscal>
    CriarCancelamento(int nota, int empresa, bool usaControleLote, const QString &motivo) override
    {
        return std::make_unique<TCancelamentoCupomTeste>(nota, usaControleLote, motivo, empresa);
    }
};

} // namespace

// The derived family works through the three factories: its cancellation and validator are the
// ones made, the reason and the company's lot control reach the cancellation, its refusal is
// wrapped like the base's, and the base work is done for the invoices it lets through.
TEST_F(CancelamentoNotaFiscalTest, FamiliaDerivada)
{
    ExecutaSQL(QStringLiteral("update conf set conf_usa_controledelote = 'S' where confempparcod "
                              "= 7001"));
    PedidoFaturadoManual(841);
    PedidoFaturadoManual(842);
    const int bloqueada = NotaManual(501, Venda, {841}, emb10);
    const int livre = NotaManual(502, Venda, {842}, emb10);
    NotaBloqueadaCupom = bloqueada;
    {
        TGerenteCupomTeste g(bloqueada, QStringLiteral("CUPOM"));
        ASSERT_EQ(g.Cancelamentos().size(), 1u);
        auto *c = dynamic_cast<TCancelamentoCupomTeste *>(g.Cancelamentos().front().get());
        ASSERT_NE(c, nullptr);
        EXPECT_NE(dynamic_cast<TValidadorCupomTeste *>(&c->Validador()), nullptr);
        EXPECT_EQ(c->Motivo(), QStringLiteral("CUPOM"));
        EXPECT_TRUE(c->UsaControleLote());
        EXPECT_EQ(c->Empresa(), Empresa);
        EXPECT_THROW(g.Validar(), Exception);
        try {
            g.Cancelar();
            ADD_FAILURE() << "cancelou";
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Erro ao cancelar Nota Fiscal Código: %1\r\n"
                                                  "CUPOM JÁ ENVIADO AO FISCO")
                                       .arg(bloqueada));
        }
    }
    {
        TGerenteCupomTeste g(livre, QStringLiteral("CUPOM"));
        g.Validar();
        EXPECT_TRUE(g.Cancelar());
    }
    EXPECT_EQ(StatusPedidos(), QStringLiteral("841:FT,842:EX"));
    NotaBloqueadaCupom = 0;
}

// Two workstations cancelling one invoice: the second waits for the first, finds it cancelled
// and says so; stock comes back once.
TEST_F(CancelamentoNotaFiscalTest, DuasEstacoesCancelandoAMesmaNota)
{
    const QString antes = Estoques();
    const int nf = PedidoFaturado(851);
    std::atomic<bool> travou{false};
    std::string erro;
    std::thread outra([&] {
        try {
            auto db = OutraConexao();
            db->StartTransaction();
            db->Execute(QStringLiteral("select 1 from pv where pvempparcod = 7001 and pvcod = 851 "
                                       "for update"));
            Valor(*db, QStringLiteral("select f_cancelar_nf(:0, 7003, 'OUTRA ESTACAO')"), nf);
            travou = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            db->Commit();
        } catch (const Exception &e) {
            erro = e.Message().toStdString();
            travou = true;
        }
    });
    while (!travou)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const QString resultado = Cancela(nf);
    outra.join();
    EXPECT_EQ(erro, std::string());
    EXPECT_EQ(resultado, QStringLiteral("Erro ao cancelar Nota Fiscal Código: %1\r\nEsta nota "
                                        "fical já está cancelada")
                             .arg(nf));
    EXPECT_EQ(Estoques(), antes);
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from nfs where nfsnfsta = 'EX'")), 1);
}

// A cancellation and a billing run sharing the client and the products: the billing holds the
// order and the client when the cancellation starts and takes the stock rows afterwards; the
// cancellation waits at the client, before any stock row, so both finish.
TEST_F(CancelamentoNotaFiscalTest, CancelamentoEFaturamentoAoMesmoTempo)
{
    const int nf = PedidoFaturado(861);
    Pedido(862, {{10, emb10[0], 1, 4, 5}, {11, emb11[0], 1, 1, 10}});
    std::atomic<bool> travou{false};
    std::string erro;
    std::thread faturamento([&] {
        try {
            auto db = OutraConexao(60000);
            db->StartTransaction();
            db->Execute(QStringLiteral("select 1 from pv where pvempparcod = 7001 and pvcod in "
                                       "(861, 862) and pvsta in ('AA', 'MP', 'FN') order by pvcod "
                                       "for update"));
            db->Execute(QStringLiteral("select 1 from cli where cliparcod = 7002 for update"));
            travou = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            db->Execute(QStringLiteral("select 1 from est where estempparcod = 7001 and estprocod "
                                       "in (10, 11) order by estprocod for update"));
            const QString r = Fatura(862, *db);
            if (r.section(QLatin1Char('|'), 0, 0).toInt() <= 0)
                erro = r.toStdString();
            db->Commit();
        } catch (const Exception &e) {
            erro = e.Message().toStdString();
            travou = true;
        }
    });
    while (!travou)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const QString resultado = Cancela(nf);
    faturamento.join();
    EXPECT_EQ(erro, std::string());
    EXPECT_EQ(resultado, QString());
    EXPECT_EQ(StatusPedidos(), QStringLiteral("861:EX,862:FT"));
}
