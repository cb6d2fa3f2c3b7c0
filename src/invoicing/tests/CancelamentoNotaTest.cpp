/*
 * Exercises the database function f_cancelar_nf by writing invoices, stock, lots and titles
 * through SQL, cancelling, and reading the tables back. The fixture seeds products and lots;
 * VendaFaturada and Documento then build the sale and its title, Cancela or Recusa runs the
 * function, and Titulos condenses the title rows into one comparable string. Tests that skip
 * VendaFaturada create only the invoice and its items, with no earlier stock exit, so cancelling
 * them shifts the balances away from the starting 1000 instead of restoring it.
 */
#include "FaturamentoTestSupport.h"

#include "finance/receivables/DMCPR.h"
#include "platform/rtl/Exceptions.h"

#include <thread>

using namespace faturamento_teste;

namespace {

// Shared by Documento, which inserts the account under this code, and by the reversal through
// TDMCPR, which opens the same account.
constexpr int ContaCancelamento = 501;
// Default reason passed by Cancela; the state history expectation in VendaComLotesEParcelas
// repeats the text literally, so both must change together.
constexpr const char *Motivo = "CLIENTE DESISTIU";

class CancelamentoNotaTest : public FaturamentoTest
{
protected:
    // Packaging codes in the order of the multipliers given to Produto: emb10[0] goes with 1 and
    // emb10[1] with 12. Items must pass the multiplier that matches the code they use.
    std::vector<int> emb10;
    std::vector<int> emb11;

    void SetUp() override
    {
        FaturamentoTest::SetUp();
        emb10 = Produto(10, {1, 12});
        emb11 = Produto(11, {1});
        // Lot 1 holds exactly the 5 units that VendaFaturada takes from it, so the sale empties it
        // and has to draw the other 19 from lot 2.
        Lote(1, 10, QStringLiteral("L1"), QStringLiteral("2030-01-01"), 5);
        Lote(2, 10, QStringLiteral("L2"), QStringLiteral("2031-01-01"), 30);
    }

    // A sale as billing leaves it: 2 boxes of 12 of product 10 (lots 5 + 19) and 5 units of
    // product 11 out of the stock of the operation's status, its state row 'FT'.
    int VendaFaturada(int operacao = Venda, int numero = 101)
    {
        const int nf = Nota(numero, operacao);
        Item(nf, 1, 10, emb10[1], 12, 2);
        Item(nf, 2, 11, emb11[0], 1, 5);
        // The status is read from the operation rather than fixed, so the exits hit the same
        // balances the operation is configured for when a caller passes another operacao.
        const QString status =
            Texto(QStringLiteral("select opnfsta from opnf where opnfcod = :0"), operacao);
        // Quantities go in sale units together with their multiplier: 2 x 12 takes product 10 from
        // 1000 to 976, and 5 x 1 takes product 11 to 995.
        for (const auto &[procod, uve, mult, qtde] :
             {std::tuple{10, emb10[1], 12.0, 2.0}, std::tuple{11, emb11[0], 1.0, 5.0}})
            ExecutaSQL(QStringLiteral("select f_insert_estmv(:0, :1, :2, 'EMB', 'UN', :3, 'S', :4, "
                                      ":5, 'FATURAMENTO', 'FATURAMENTO PEDIDO DE VENDA', :6, :7, "
                                      ":8, :9, 'VENDA')"),
                       VarArrayOf({Empresa, procod, uve, mult, status, qtde, nf, Usuario, Cliente,
                                   operacao}));
        // Lot quantities are in single units (multiplier 1) and must add up to the item: 5 + 19 =
        // 24 = 2 boxes of 12. Each lot needs both its invoice row and its stock exit, otherwise
        // the cancellation would return something that never left.
        for (const auto &[lote, qtde] : {std::pair{1, 5}, std::pair{2, 19}}) {
            ExecutaSQL(QStringLiteral("insert into nfilote (nfilotenfcod, nfilotenfiseq, "
                                      "nfilotelotecod, nfiloteqtde, nfiloteuvemult) values (:0, 1, "
                                      ":1, :2, 1)"),
                       VarArrayOf({nf, lote, qtde}));
            ExecutaSQL(QStringLiteral("select f_insert_estlotemv(:0, 10, null, 'UN', 'UN', 1, :1, "
                                      "'S', 'G', :2, 'FATURAMENTO', 'SAIDA', :3, :4)"),
                       VarArrayOf({Empresa, lote, qtde, nf, Usuario}));
        }
        // Dated an hour back so that the row written by the cancellation sorts after it when the
        // history is read in nfsdhi order.
        ExecutaSQL(QStringLiteral("insert into nfs (nfsnfempparcod, nfsnfparcod, nfsnfnum, "
                                  "nfsnfserie, nfsnfsta, nfsdhi) values (:0, :1, :2, '1', 'FT', "
                                  "now() - interval '1 hour')"),
                   VarArrayOf({Empresa, Cliente, numero}));
        return nf;
    }

    // Its title: instalment 1 with a launched document (history LA), instalment 2 already
    // cancelled before.
    static int Documento()
    {
        // The account is tied to the sale by client, number 101 and series '1', the values of
        // VendaFaturada's default invoice; no invoice code is stored here. A sale created with
        // another numero would not share them.
        ExecutaSQL(QStringLiteral("insert into cpr (cprempparcod, cprcod, cprtipo, cprparcod, "
                                  "cprdocnum, cprdocserie) values (:0, :1, 'CRC', :2, 101, '1')"),
                   VarArrayOf({Empresa, ContaCancelamento, Cliente}));
        // Instalment 2 starts as 'X' and gets no document, so it shows whether cancelling or
        // reversing touches rows that were cancelled beforehand.
        ExecutaSQL(QStringLiteral("insert into cprpg (cprpgcprempparcod, cprpgcprcod, cprpgcod, "
                                  "cprpgv, cprpgsta) values (:0, :1, 1, 50, 'E'), (:0, :1, 2, 50, "
                                  "'X')"),
                   VarArrayOf({Empresa, ContaCancelamento}));
        const int doc = Inteiro(QStringLiteral("insert into doc (docempparcod, doctipo, docsta, "
                                               "docv) values (:0, 'CRC', 'LA', 50) returning "
                                               "doccod"),
                                Empresa);
        ExecutaSQL(QStringLiteral("insert into docs values (:0, :1, 'LA', now() - interval '1 "
                                  "hour', :2)"),
                   VarArrayOf({Empresa, doc, Usuario}));
        ExecutaSQL(QStringLiteral("insert into cde values (:0, :1, 1, :2)"),
                   VarArrayOf({Empresa, ContaCancelamento, doc}));
        return doc;
    }

    // Gives one entry per instalment as code:state:mark:document state:document mark. concat_ws
    // skips nulls, so each nullable column is coalesced to '-' to keep the positions fixed; the
    // left joins keep instalments without a document. There is no account filter, so a test must
    // have only one title in the table.
    static QString Titulos()
    {
        return Texto(QStringLiteral(
            "select string_agg(concat_ws(':', cprpgcod, cprpgsta, coalesce(cprpgcancconta, '-'), "
            "coalesce(docsta, '-'), coalesce(doccancconta, '-')), ',' order by cprpgcod) from "
            "cprpg left join cde on cdecprpgcprcod = cprpgcprcod and cdecprpgcod = cprpgcod left "
            "join doc on doccod = cdedoccod"));
    }

    // For cancellations expected to succeed: a database error is not caught here and fails the
    // test.
    static void Cancela(int nf, const char *motivo = Motivo)
    {
        ExecutaSQL(QStringLiteral("select * from f_cancelar_nf(:0, :1, :2)"),
                   VarArrayOf({nf, Usuario, QString::fromLatin1(motivo)}));
    }

    // Returns the database's message when the cancellation is refused and "cancelada" when it goes
    // through. It is not a dry run: on success the invoice really is cancelled, without a reason.
    // Exceptions other than EDatabaseError propagate.
    static QString Recusa(int nf)
    {
        try {
            ExecutaSQL(QStringLiteral("select * from f_cancelar_nf(:0, :1)"),
                       VarArrayOf({nf, Usuario}));
        } catch (const EDatabaseError &e) {
            return e.Message();
        }
        return QStringLiteral("cancelada");
    }
};

} // namespace

// A sale with lots and a title: stock and lots back where they were, instalments and documents
// cancelled and marked (one already cancelled left alone), the invoice 'EX' with the reason in
// its state history; undoing the account's cancellation restores the title.
TEST_F(CancelamentoNotaTest, VendaComLotesEParcelas)
{
    const int nf = VendaFaturada();
    const int doc = Documento();
    // The sale must have moved the balances first, or the restored values below would prove
    // nothing: 1000 - 24 = 976, and lot 2 goes from 30 - 19 to 11.
    EXPECT_EQ(Estoque(10), 976);
    EXPECT_EQ(EstoqueLote(2), 11);
    Cancela(nf);
    for (int procod : {10, 11}) {
        EXPECT_EQ(Estoque(procod), 1000) << procod;
        EXPECT_EQ(Estoque(procod, "estqtdecont"), 1000) << procod;
    }
    EXPECT_EQ(EstoqueLote(1), 5);
    EXPECT_EQ(EstoqueLote(2), 30);
    // Each product gets one entry ('E') against the sale's exit, with the quantity in sale units,
    // hence 2 for product 10 and not 24. Comparing estmvdoccod with the invoice inside the query
    // yields 't' and keeps the generated code out of the expected text.
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(concat_ws(':', estmvprocod, estmvnatcod, "
                                   "estmvesp, estmvqtde, estmvdoccod = :0, estmvparcod, "
                                   "estmvopnfcod), ',' order by estmvcod) from estmv where "
                                   "estmvhistorico = 'CANCELAMENTO DE NOTAFISCAL'"),
                    nf),
              QStringLiteral("10:E:GC:2:t:7002:7101,11:E:GC:5:t:7002:7101"));
    EXPECT_EQ(Texto(QStringLiteral("select nfsta from nf where nfcod = :0"), nf),
              QStringLiteral("EX"));
    // The 'FT' row was inserted without nfsdhf and must now have it filled, while the new 'EX' row
    // leaves it null as the current state.
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(concat_ws(':', nfsnfsta, nfsdhf is null, "
                                   "coalesce(nfsobs, '-'), coalesce(nfsparcod, 0)), ',' order by "
                                   "nfsdhi) from nfs")),
              QStringLiteral("FT:f:-:0,EX:t:CLIENTE DESISTIU:7003"));
    // Only instalment 1 and its document carry the mark 'S'. Instalment 2 is also 'X' but
    // unmarked, which is how the two can be told apart when the cancellation is undone.
    EXPECT_EQ(Titulos(), QStringLiteral("1:X:S:EX:S,2:X:-:-:-"));
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(docsdocsta, ',' order by docsd) from docs "
                                   "where docsdoccod = :0"),
                    doc),
              QStringLiteral("LA,EX"));
    {
        // Abrir takes the account before the company, the reverse of the inserts above. The block
        // destroys the data module before the title is read again.
        TDMCPR dm;
        dm.Abrir(VarArrayOf({ContaCancelamento, Empresa}));
        dm.EstornarCancelamentoConta();
    }
    // Instalment 1 returns to 'E' and its document to 'LA', both marks cleared; instalment 2 stays
    // 'X' because this cancellation did not cause it.
    EXPECT_EQ(Titulos(), QStringLiteral("1:E:-:LA:-,2:X:-:-:-"));
}

// What each kind of invoice moved comes back, and nothing else: an operation that moves no
// stock, the pending stock of an exit that handles damaged goods, and a client return with
// damaged and reprocessing quantities and a damaged lot quantity.
TEST_F(CancelamentoNotaTest, DevolveOQueCadaTipoMovimentou)
{
    Operacao(7120, "S", "G", "opnf_nao_mov_est = 'S'");
    const int semEstoque = Nota(201, 7120);
    Item(semEstoque, 1, 10, emb10[1], 12, 2);
    Cancela(semEstoque);
    EXPECT_EQ(Estoque(10), 1000);
    // Counts the whole table, so this check has to come before the other two invoices write their
    // movements.
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from estmv")), 0);

    Operacao(7121, "S", "G", "opnfestpend = 'S'");
    const int avaria = Nota(202, 7121);
    Item(avaria, 1, 10, emb10[1], 12, 2);
    // A non-zero start shows that the 24 units are added and not assigned: 30 + 24 = 54. The main
    // balance rises to 1024 as well, while estqtdecont stays at 1000 for this operation created
    // with "G".
    ExecutaSQL(QStringLiteral("update est set estqtdepend = 30 where estprocod = 10"));
    Cancela(avaria);
    EXPECT_EQ(Estoque(10), 1024);
    EXPECT_EQ(Estoque(10, "estqtdecont"), 1000);
    EXPECT_EQ(Estoque(10, "estqtdepend"), 54);

    Operacao(7122, "E", "GC", "opnfestpend = 'S'");
    const int devolucao = Nota(203, 7122);
    Item(devolucao, 1, 10, emb10[1], 12, 2);
    // One box damaged and one for reprocessing, 12 units each. Cancelling this entry subtracts:
    // 1024 - 24 = 1000 in stock, 1000 - 24 = 976 in estqtdecont, 54 - 12 = 42 pending and 12 - 12
    // = 0 in reprocessing.
    ExecutaSQL(QStringLiteral("update nfi set nfiqtdedevolpend = 1, nfiqtdedevolreprocesso = 1 "
                              "where nfinfcod = :0"),
               devolucao);
    // Lot quantities are single units: 30 - 24 leaves 6 in lot 2, and the damaged 12 use up the 12
    // seeded in estloteqtdepend below.
    ExecutaSQL(QStringLiteral("insert into nfilote (nfilotenfcod, nfilotenfiseq, nfilotelotecod, "
                              "nfiloteqtde, nfiloteuvemult, nfiloteqtdedevolpend) values (:0, 1, "
                              "2, 24, 1, 12)"),
               devolucao);
    ExecutaSQL(QStringLiteral("update est set estqtdereprocesso = 12 where estprocod = 10"));
    ExecutaSQL(QStringLiteral("update estlote set estloteqtdepend = 12 where estlotelotecod = 2"));
    Cancela(devolucao);
    EXPECT_EQ(Estoque(10), 1000);
    EXPECT_EQ(Estoque(10, "estqtdecont"), 976);
    EXPECT_EQ(Estoque(10, "estqtdepend"), 42);
    EXPECT_EQ(Estoque(10, "estqtdereprocesso"), 0);
    EXPECT_EQ(EstoqueLote(2), 6);
    EXPECT_EQ(EstoqueLote(2, "estloteqtdepend"), 0);
}

// A future-sale delivery gives the delivered quantities back to the client's stock.
TEST_F(CancelamentoNotaTest, EntregaFuturaVoltaAoEstoqueDoCliente)
{
    const int venda = Nota(301);
    const int entrega = Nota(302);
    ExecutaSQL(QStringLiteral("update nf set nfvendfutnfcod = :0 where nfcod = :1"),
               VarArrayOf({venda, entrega}));
    Item(entrega, 1, 10, emb10[1], 12, 2);
    Item(entrega, 2, 11, emb11[0], 1, 5);
    // Only product 10 has a client row, so both paths are covered: 3 + 2 = 5 boxes on the existing
    // row, and a new row with 5 for product 11. Client stock is kept in sale units, while the
    // company's own stock still rises by 24 single units.
    ExecutaSQL(QStringLiteral("insert into estcli (estcliparcod, estcliprocod, estcliuvessegcod, "
                              "estcliest) values (:0, 10, :1, 3)"),
               VarArrayOf({Cliente, emb10[1]}));
    Cancela(entrega);
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(estcliprocod || ':' || estcliest, ',' order "
                                   "by estcliprocod) from estcli where estcliparcod = :0"),
                    Cliente),
              QStringLiteral("10:5,11:5"));
    EXPECT_EQ(Estoque(10), 1024);
}

// Refusals, nothing written: an invoice already cancelled, a settled document.
TEST_F(CancelamentoNotaTest, Recusas)
{
    const int nf = VendaFaturada();
    const int doc = Documento();
    ExecutaSQL(QStringLiteral("update doc set docsta = 'BA' where doccod = :0"), doc);
    EXPECT_EQ(Recusa(nf), QStringLiteral("O documento %1 da nota já foi baixado, antecipado ou "
                                         "está em custódia: estorne-o antes de cancelar a nota.")
                              .arg(doc));
    EXPECT_EQ(Estoque(10), 976);
    EXPECT_EQ(Texto(QStringLiteral("select nfsta from nf where nfcod = :0"), nf),
              QStringLiteral("FT"));
    // Putting the document back to 'LA' lets the same invoice be cancelled, which shows that the
    // refusal came from the document's state alone. The next Recusa does cancel, and the one after
    // it meets the cancelled invoice.
    ExecutaSQL(QStringLiteral("update doc set docsta = 'LA' where doccod = :0"), doc);
    EXPECT_EQ(Recusa(nf), QStringLiteral("cancelada"));
    EXPECT_EQ(Recusa(nf), QStringLiteral("Esta nota fical já está cancelada"));
    EXPECT_EQ(Estoque(10), 1000);
}

// Two workstations cancelling one invoice at once: the second waits for the first and is
// refused; stock, lots and titles move once.
TEST_F(CancelamentoNotaTest, DuasEstacoesCancelamUmaVez)
{
    const int nf = VendaFaturada();
    Documento();
    // The sale and title are written before the transaction opens, so only the cancellation is
    // pending, along with its locks, when the second connection tries.
    dbvux().StartTransaction();
    Cancela(nf);
    QString segunda;
    // Uses its own connection, since a second call on the first would run inside the same
    // transaction. Every Exception is caught because one escaping a std::thread terminates the
    // process. segunda is read only after join, so it needs no lock.
    std::thread estacao([nf, &segunda] {
        try {
            auto db = OutraConexao();
            Valor(*db, QStringLiteral("select * from f_cancelar_nf(:0, :1)"),
                  VarArrayOf({nf, Usuario}));
            segunda = QStringLiteral("cancelada");
        } catch (const Exception &e) {
            segunda = e.Message();
        }
    });
    // Gives the second call time to reach the invoice and block before the commit; with an earlier
    // commit it would merely find a finished cancellation.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    dbvux().Commit();
    estacao.join();
    EXPECT_EQ(segunda.section(QLatin1Char('\n'), 0, 0),
              QStringLiteral("Esta nota fical já está cancelada"));
    EXPECT_EQ(Estoque(10), 1000);
    EXPECT_EQ(EstoqueLote(2), 30);
    // One entry per product; a cancellation applied twice would leave 4.
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from estmv where estmvhistorico = "
                                     "'CANCELAMENTO DE NOTAFISCAL'")),
              2);
    EXPECT_EQ(Titulos(), QStringLiteral("1:X:S:EX:S,2:X:-:-:-"));
}

// An own-issue NF-e is cancelled in the database only once the tax authority has voided,
// denied or cancelled it, and so is an NFC-e (a coupon sale without a fiscal printer's serial);
// invoices of operations that issue no NF-e, coupons a fiscal printer documented and invoices
// issued by a third party need no protocol.
TEST_F(CancelamentoNotaTest, NFeSoDepoisDaReceita)
{
    ExecutaSQL(QStringLiteral("update conf set conf_usa_nfe = 'S' where confempparcod = :0"),
               Empresa);
    Operacao(7130, "S", "G");
    constexpr int Cupom = 7131;
    Operacao(Cupom, "S", "GC", "opnfesp = 'CF'");
    const QString naoEnviada = QStringLiteral("Essa nota não foi enviada para a receita. \r\nPara "
                                              "cancelar essa nota é necessário primeiramente "
                                              "enviar e cancelar na receita.");
    const QString naoCancelada = QStringLiteral(
        "Essa nota não foi cancelada nem inutilizada na receita. \r\nPara cancelar essa nota é "
        "necessário primeiramente cancelar ou inutilizar na receita.");
    // One row of the table below: how the invoice is issued, which protocols it has, and the exact
    // text Recusa must return.
    struct Caso
    {
        int operacao;
        const char *emissao;
        const char *protocolos; // columns of the nfe row set to a protocol, '' for no row
        QString resultado;
        const char *ecf = ""; // the fiscal printer's serial of a coupon
    };
    // Authorisation alone is not enough, and a voided number passes without one. The last two
    // coupon rows without a protocol differ from each other only by the printer's serial or the
    // lack of it, which turns the refusal into a cancellation.
    const Caso casos[] = {
        {Venda, "P", "", naoEnviada},
        {Venda, "P", "nfe_infprot_nprot", naoCancelada},
        {Venda, "P", "nfe_infprot_nprot, nfe_infcanc_nprot", QStringLiteral("cancelada")},
        {Venda, "P", "nfe_infinut_nprot", QStringLiteral("cancelada")},
        {Venda, "P", "nfe_infprot_nprot, nfe_infdeneg_nprot", QStringLiteral("cancelada")},
        {Venda, "T", "", QStringLiteral("cancelada")},
        {7130, "P", "", QStringLiteral("cancelada")},
        {Cupom, "P", "", naoEnviada},
        {Cupom, "P", "nfe_infprot_nprot", naoCancelada},
        {Cupom, "P", "nfe_infprot_nprot, nfe_infcanc_nprot", QStringLiteral("cancelada")},
        {Cupom, "P", "", QStringLiteral("cancelada"), "BE0123"},
    };
    int numero = 400;
    for (const Caso &c : casos) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3")
                         .arg(c.operacao)
                         .arg(QString::fromLatin1(c.emissao), QString::fromLatin1(c.protocolos))
                         .toStdString());
        const int nf = Nota(++numero, c.operacao);
        // nullif stores null for an empty serial, so coupons without a fiscal printer have no
        // value instead of an empty string.
        ExecutaSQL(QStringLiteral("update nf set nftipoemissao = :0, nf_numserieecf = "
                                  "nullif(:1, '') where nfcod = :2"),
                   VarArrayOf({QString::fromLatin1(c.emissao), QString::fromLatin1(c.ecf), nf}));
        // An empty list creates no nfe row at all, which is the "not sent" case.
        if (*c.protocolos) {
            ExecutaSQL(QStringLiteral("insert into nfe (nfenfcod) values (:0)"), nf);
            // Column names cannot be bound as parameters, so they are joined into the statement;
            // trimmed drops the blank after each comma.
            for (const QString &coluna : QString::fromLatin1(c.protocolos).split(QLatin1Char(',')))
                ExecutaSQL(QStringLiteral("update nfe set ") + coluna.trimmed() +
                               QStringLiteral(" = '135240000000001' where nfenfcod = :0"),
                           nf);
        }
        EXPECT_EQ(Recusa(nf), c.resultado);
        // A refused invoice must still be 'FT', so the message is checked together with the
        // absence of a state change.
        EXPECT_EQ(Texto(QStringLiteral("select nfsta from nf where nfcod = :0"), nf),
                  QString::fromLatin1(c.resultado == QLatin1String("cancelada") ? "EX" : "FT"));
    }
}
