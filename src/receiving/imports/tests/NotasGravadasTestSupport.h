#pragma once

// Stored invoices for the tests of the maintenance, the batch entry and the reversal of a
// cancellation: a supplier, a client, a carrier, three products (a box of 6 and a unit under
// batch control, one without), their batches, entry operations of each kind and an exit
// operation; builders of invoices and items written straight into the tables.
#include "core/tests/ValidacaoTestSupport.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "receiving/tests/EntradaTestSupport.h"

#include "platform/rtl/Exceptions.h"

#include <QDateTime>

#include <functional>

namespace notas_teste {

constexpr int Fornecedor = 7201, Cliente = 7202, Transportadora = 7203, Usuario = 7204;
constexpr int ProdutoCaixa = 7211, ProdutoUnidade = 7212, ProdutoSemLote = 7213;
// Batches: two of the box product, one of the unit product.
constexpr int LoteA = 7221, LoteB = 7222, LoteUnidade = 7223;
// Entry operations (type, stock status) and the exit operation.
constexpr int OpCompraG = 7231, // "CO", G
    OpCompraC = 7232,           // "CO", C (the key is checked)
    OpEntradaFiscal = 7233,     // "EF", C
    OpDevolucao = 7234,         // "DC", C
    OpAjuste = 7235,            // "AJ", G
    OpImportacao = 7236,        // "IM", G
    OpVenda = 7241;             // exit "VE", G

// What the call ends with: "" when it returns, "<abort>" for a silent abort, else the message of
// the exception it raises.
inline QString Desfecho(const std::function<void()> &f)
{
    try {
        f();
    } catch (const EAbort &) {
        return QStringLiteral("<abort>");
    } catch (const Exception &e) {
        return e.Message();
    }
    return QString();
}

inline double Numero(const QString &sql, const Variant &p = Variant())
{
    return RetornaValorSQL(sql, p).AsFloat();
}

class NotasGravadasTest : public ValidacaoTest
{
protected:
    static void SetUpTestSuite()
    {
        ValidacaoTest::SetUpTestSuite();
        for (const char *sql :
             {"insert into par (parcod, pardes, parcnpjcpf) values (7201, 'FORNECEDOR NOTAS', "
              "'44555666000100'), (7202, 'CLIENTE NOTAS', '11122233344'), (7203, "
              "'TRANSPORTES NOTAS', '44555666000200'), (7204, 'USUARIO NOTAS', '') on "
              "conflict do nothing",
              "insert into tforn (tforcod, tfordes) values ('TR', 'TRANSPORTADORA') on "
              "conflict do nothing",
              "insert into forn (forparcod) values (7201) on conflict do nothing",
              "insert into forn (forparcod, fortforcod) values (7203, 'TR') on conflict do "
              "nothing",
              "insert into cli (cliparcod) values (7202) on conflict do nothing",
              "insert into pro (procod, prodes, proref) values (7211, 'PARAFUSO CAIXA', "
              "'PC-6'), (7212, 'ARRUELA', 'AR-1'), (7213, 'PORCA SEM LOTE', 'PO-1') on "
              "conflict do nothing",
              "insert into lote (lotecod, loteprocod, lotedes, lotepartida, lotedtfab, "
              "lotedtvenc) values (7221, 7211, 'LOTE A', 'P1', '2026-01-01', '2027-01-01'), "
              "(7222, 7211, 'LOTE B', 'P2', '2026-02-01', '2027-02-01'), (7223, 7212, 'LOTE "
              "ARRUELA', 'P3', '2026-03-01', '2027-03-01') on conflict do nothing",
              "insert into topnf (topnfcod, topnfdes) values ('CO', 'COMPRA'), ('EF', "
              "'ENTRADA FISCAL'), ('DC', 'DEVOLUCAO'), ('AJ', 'AJUSTE'), ('IM', "
              "'IMPORTACAO'), ('VE', 'VENDA') on conflict do nothing",
              "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, opnfsit, "
              "opnfesp) values (7231, 'COMPRA G', 'E', 'CO', 'G', 'A', 'NF'), (7232, 'COMPRA "
              "C', 'E', 'CO', 'C', 'A', 'NF'), (7233, 'ENTRADA FISCAL', 'E', 'EF', 'C', 'A', "
              "'NF'), (7234, 'DEVOLUCAO', 'E', 'DC', 'C', 'A', 'NF'), (7235, 'AJUSTE', 'E', "
              "'AJ', 'G', 'A', 'NF'), (7236, 'IMPORTACAO', 'E', 'IM', 'G', 'A', 'NF'), (7241, "
              "'VENDA', 'S', 'VE', 'G', 'A', 'NF') on conflict do nothing"})
            ExecutaSQL(QString::fromLatin1(sql));
        caixa_ = entrada_teste::EmbalagemCaixa(ProdutoCaixa, 6);
        unidade_ = entrada_teste::EmbalagemCaixa(ProdutoUnidade, 1);
        semLote_ = entrada_teste::EmbalagemCaixa(ProdutoSemLote, 1);
    }

    void SetUp() override
    {
        ValidacaoTest::SetUp();
        Sessao.CodigoUsuario = Usuario;
        Limpa();
        ExecutaSQL(QStringLiteral(
            "insert into est (estempparcod, estprocod, estqtde, estqtdecont, estusacontrolelote, "
            "estaprovcredicms) values (5001, 7211, 600, 600, 'S', 'S'), (5001, 7212, 100, 100, "
            "'S', 'N'), (5001, 7213, 100, 100, 'N', 'S')"));
    }

    void TearDown() override
    {
        Limpa();
        ValidacaoTest::TearDown();
    }

    static void Limpa()
    {
        for (const char *sql :
             {"delete from nfs where nfsnfempparcod = 5001",
              "delete from nfilote where nfilotenfcod in (select nfcod from nf where nfempparcod "
              "= 5001)",
              "delete from estlotemv where estlotemvempparcod = 5001",
              "delete from estlotependmv where estlotependmvempparcod = 5001",
              "delete from estlote where estloteempparcod = 5001",
              "update lote set ltestoque = 0 where lotecod between 7221 and 7223",
              "delete from estmv where estmvempparcod = 5001 and estmvprocod between 7211 and "
              "7213",
              "delete from est where estempparcod = 5001 and estprocod between 7211 and 7213"})
            ExecutaSQL(QString::fromLatin1(sql));
        entrada_teste::LimpaEntradasEmpresa();
    }

    // The packaging of a product of the fixture.
    static int Embalagem(int produto)
    {
        return produto == ProdutoCaixa ? caixa_ : produto == ProdutoUnidade ? unidade_ : semLote_;
    }
    static double Multiplo(int produto) { return produto == ProdutoCaixa ? 6 : 1; }

    // An invoice of `operacao` with `parceiro`, status `status`, issued by `emissao` ("T" third
    // parties), emitted `diasAtras` days ago and left the same day, registered today; its code.
    static int Nota(int operacao, int numero, const QString &status = QStringLiteral("NA"),
                    const QString &emissao = QStringLiteral("T"), int parceiro = Fornecedor,
                    int diasAtras = 2)
    {
        return RetornaValorSQL(
                   QStringLiteral("insert into nf (nfempparcod, nfparcod, nfnum, nfserie, "
                                  "nfopnfcod, nfsta, nftipoemissao, nfdtemi, nfdtsai, "
                                  "nfcadhorario, nfmodelo, nfespecie, nfvlpro, nfvl, nfbcicms, "
                                  "nfvlicms, nfbcicmsst, nfvlicmsst, nfvlfrete, nfvlseguro, "
                                  "nfvldesc, nfvlipi, nfvlisento) values (5001, :0, :1, '1', "
                                  ":2, :3, :4, current_date - cast(:5 as integer), current_date "
                                  "- cast(:5 as integer), localtimestamp, '55', 'NF', 0, 0, 0, 0, "
                                  "0, 0, 0, 0, 0, 0, 0) returning nfcod"),
                   VarArrayOf({parceiro, numero, operacao, status, emissao, diasAtras}))
            .AsInteger();
    }

    // An item of `qtde` packagings of `produto` worth `valor` (ICMS base = value, 10 %); the
    // header's totals grow with it.
    static void Item(int nfcod, int seq, int produto, double qtde, double valor)
    {
        ExecutaSQL(
            QStringLiteral("insert into nfi (nfinfcod, nfiseq, nfinfempparcod, "
                           "nfinfparcod, nfinfnum, nfinfserie, nfiprocod, nfiuvecod, "
                           "nfiuvedes, nfiuveun, nfiuvemult, nfiqtde, nfivl, nfibcicms, "
                           "nfivlicms, nfiaprovcredicms, nfiqtdedevolpend) select nfcod, "
                           ":0, nfempparcod, nfparcod, nfnum, nfserie, :1, :2, :3, :4, :5, "
                           ":6, cast(:7 as numeric), :7, :7 / 10, 'S', 0 from nf where nfcod = :8"),
            VarArrayOf(
                {seq, produto, Embalagem(produto),
                 produto == ProdutoCaixa ? QStringLiteral("CAIXA 6") : QStringLiteral("UNIDADE"),
                 produto == ProdutoCaixa ? QStringLiteral("CX") : QStringLiteral("UN"),
                 Multiplo(produto), qtde, valor, nfcod}));
        ExecutaSQL(QStringLiteral("update nf set nfvlpro = nfvlpro + cast(:0 as numeric), nfvl = "
                                  "nfvl + :0, nfbcicms = nfbcicms + :0, nfvlicms = nfvlicms + :0 / "
                                  "10 where nfcod = :1"),
                   VarArrayOf({valor, nfcod}));
    }

    // (Order 7251, title 7261.) A sale of 2 boxes of 6 (batches A 1 box, B 1 box) and 5 units as
    // billing left it (stock and batches out), optionally of the order and with a title of one
    // instalment and document; its code.
    static int Venda(int numero, bool comPedido, bool comTitulo)
    {
        const int nfcod = Nota(OpVenda, numero, QStringLiteral("FT"), QStringLiteral("P"), Cliente);
        Item(nfcod, 1, ProdutoCaixa, 2, 100);
        Item(nfcod, 2, ProdutoSemLote, 5, 50);
        if (comPedido)
            ExecutaSQL(QStringLiteral("update nf set nfpvcod = 7251 where nfcod = :0"), nfcod);
        ExecutaSQL(QStringLiteral("select f_insert_estmv(5001, nfiprocod, nfiuvecod, nfiuvedes, "
                                  "nfiuveun, nfiuvemult::numeric, 'S', 'G', nfiqtde::numeric, "
                                  "'FATURAMENTO', 'FATURAMENTO', nfinfnum, 7204, 7202, 7241, "
                                  "'VENDA') from nfi where nfinfcod = :0 order by nfiseq"),
                   nfcod);
        for (int lote : {LoteA, LoteB}) {
            ExecutaSQL(QStringLiteral("select f_insert_estlotemv(5001, 7211, :0, 'CAIXA 6', 'CX', "
                                      "6, :1, 'E', 'G', 5, 'COMPRA', 'COMPRA', 1, 7204)"),
                       VarArrayOf({Embalagem(ProdutoCaixa), lote}));
            ExecutaSQL(QStringLiteral("insert into nfilote (nfilotenfcod, nfilotenfiseq, "
                                      "nfilotelotecod, nfiloteprocod, nfiloteuvecod, "
                                      "nfiloteuvedes, nfiloteuveun, nfiloteuvemult, nfiloteqtde) "
                                      "values (:0, 1, :1, 7211, :2, 'CAIXA 6', 'CX', 6, 1)"),
                       VarArrayOf({nfcod, lote, Embalagem(ProdutoCaixa)}));
        }
        ExecutaSQL(QStringLiteral("select f_insert_estlotemv(5001, nfiloteprocod, nfiloteuvecod, "
                                  "nfiloteuvedes, nfiloteuveun, 6, nfilotelotecod, 'S', 'G', "
                                  "nfiloteqtde::numeric, 'FATURAMENTO', 'SAIDA', 1, 7204) from "
                                  "nfilote where nfilotenfcod = :0"),
                   nfcod);
        if (comTitulo) {
            ExecutaSQL(QStringLiteral("insert into cpr (cprempparcod, cprcod, cprtipo, cprparcod, "
                                      "cprnfcod, cprdocnum, cprdocserie) values (5001, 7261, "
                                      "'CRC', 7202, :0, :1, '1')"),
                       VarArrayOf({nfcod, numero}));
            ExecutaSQL(QStringLiteral("insert into cprpg (cprpgcprempparcod, cprpgcprcod, "
                                      "cprpgcod, cprpgv, cprpgsta) values (5001, 7261, 1, 150, "
                                      "'E')"));
            const int doc = RetornaValorSQL(QStringLiteral("insert into doc (docempparcod, "
                                                           "doctipo, docsta, docv) values (5001, "
                                                           "'CRC', 'LA', 150) returning doccod"))
                                .AsInteger();
            ExecutaSQL(QStringLiteral("insert into docs values (5001, :0, 'LA', now() - interval "
                                      "'1 hour', 7204)"),
                       doc);
            ExecutaSQL(QStringLiteral("insert into cde values (5001, 7261, 1, :0)"), doc);
        }
        return nfcod;
    }

    // The cancellation as the program does it: the invoice cancelled by the server, its order
    // excluded.
    static void Cancela(int nfcod)
    {
        ExecutaSQL(QStringLiteral("select f_cancelar_nf(:0, 7204, 'TESTE')"), nfcod);
        ExecutaSQL(QStringLiteral("update pv set pvsta = 'EX' where pvcod = (select nfpvcod from "
                                  "nf where nfcod = :0)"),
                   nfcod);
    }

    static inline int caixa_ = 0, unidade_ = 0, semLote_ = 0;
};

} // namespace notas_teste
