/*
 * Seeds the database rows that the correction letter tests work on and reads the resulting letters
 * back as text. SetUp empties the letter and service tables and puts the lookups in a known state.
 * After that NotaCarta or NotaServicoCarta adds one document per call and returns its code, which
 * a test passes to a screen or to the letter functions. Linhas closes the circle: it flattens the
 * stored rows of a letter into one string, so a single comparison covers their order, codes,
 * values and sentences.
 */
#pragma once

// Invoices and service notes to correct: the client of the invoicing tests with a delivery
// address, a party that is not a client, an own invoice of two items and a billed service
// note of two services; CFOPs and CSTs for the lookups.
#include "../../tests/FaturamentoTestSupport.h"
#include "invoicing/operations/CartaCorrecao.h"

namespace carta_teste {

using namespace faturamento_teste;

class CartaCorrecaoTest : public FaturamentoTest
{
protected:
    static constexpr int OutroParceiro = 7004; // a party that is not a client
    // SetUp and its insert statements write these codes as literals (7701, 7711, 7712, and 7004
    // above), so a change here has to be made there too.
    static constexpr int OperacaoServico = 7701;
    static constexpr int ServicoA = 7711;
    static constexpr int ServicoB = 7712;

    void SetUp() override
    {
        // A transaction left open by an earlier test would swallow the deletes below, and in
        // PostgreSQL a failed one refuses further statements until it is rolled back.
        if (dbvux().InTransaction())
            dbvux().Rollback();
        // Letter rows point to their letter through nfcceinfccecod, so they are deleted first.
        for (const char *sql : {"delete from nfccei", "delete from nfcce"})
            ExecutaSQL(QString::fromLatin1(sql));
        FaturamentoTest::SetUp();
        // These run after the base SetUp because the updates on 7002 need the client's rows to
        // exist. The lookups use "on conflict do nothing", so a row already in the database keeps
        // its own description. The client gets 'RUA CADASTRO' in par but 'RUA 1' in cli, which
        // lets a test tell which of the two addresses a screen has read.
        for (const char *sql : {
                 "delete from servplpg",
                 "delete from servi",
                 "delete from serv",
                 "insert into par (parcod, pardes, parfan, parrua, parbai, parcep, parfone) values "
                 "(7004, 'FORNECEDOR CARTA', 'FORN', 'RUA DO PARCEIRO', 'VILA', '74100000', "
                 "'6233330000') on conflict (parcod) do update set pardes = excluded.pardes, "
                 "parfan = excluded.parfan, parrua = excluded.parrua, parbai = excluded.parbai, "
                 "parcep = excluded.parcep, parfone = excluded.parfone",
                 "update par set pardes = 'CLIENTE FATURAMENTO', parfan = 'CLIENTE FANTASIA', "
                 "parrua = 'RUA CADASTRO' where parcod = 7002",
                 "update cli set cliruaent = 'RUA 1', clibaient = 'CENTRO', clicepent = "
                 "'74000000', clifoneent = '6232320000' where cliparcod = 7002",
                 "insert into cfop (cfopcod, cfopnat, cfopdes) values (5102, 'S', 'VENDA DE "
                 "MERCADORIA'), (5405, 'S', 'VENDA COM ST'), (5933, 'S', 'PRESTACAO DE "
                 "SERVICO'), (6933, 'S', 'PRESTACAO FORA DO ESTADO') on conflict do nothing",
                 "insert into cst (cstcod, csttributacao, cstorigem) values ('00', 'TRIBUTADA "
                 "INTEGRALMENTE', 'NACIONAL'), ('60', 'COBRADO ANTERIORMENTE POR ST', "
                 "'NACIONAL') on conflict do nothing",
                 "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, opnfesp, "
                 "opnfsit) values (7701, 'SERVICO PRESTADO', 'S', 'SE', 'G', 'NF', 'A') on "
                 "conflict do nothing",
                 "insert into proserv (proservcod, proservdes, proservref, proservvl) values "
                 "(7711, 'MANUTENCAO', 'MAN', 60), (7712, 'INSTALACAO', 'INS', 40) on conflict "
                 "do nothing",
             })
            ExecutaSQL(QString::fromLatin1(sql));
    }

    // An own invoice of `parceiro` (freight "C", observation "OBS ORIGINAL") with products 10
    // (CFOP 5102, CST "60") and 11 (5102, "00"); its code.
    int NotaCarta(int numero, int parceiro = Cliente, const char *frete = "C")
    {
        // The products are created on the first call in a test and shared by later ones. The
        // vectors belong to the fixture object, so product 10 must not exist before that first
        // call, or emb10[0] would index an empty vector.
        if (!ExisteRegistroSQL(QStringLiteral("select 1 from pro where procod = 10"))) {
            emb10 = Produto(10, {1});
            emb11 = Produto(11, {1});
        }
        // Issue and exit share one date, so a save raises no exit-date question unless the test
        // moves nfdtsai.
        const int nf = Inteiro(
            QStringLiteral("insert into nf (nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, "
                           "nfsta, nfdtemi, nfdtsai, nfcadhorario, nftipoemissao, nftipofrete, "
                           "nfobs, nfvl) values (:0, :1, :2, '1', :3, 'FT', date '2026-12-01', "
                           "date '2026-12-01', now(), 'P', :4, 'OBS ORIGINAL', 300) returning "
                           "nfcod"),
            VarArrayOf({Empresa, parceiro, numero, Venda, QString::fromLatin1(frete)}));
        Item(nf, 1, 10, emb10[0], 1, 2, 100);
        Item(nf, 2, 11, emb11[0], 1, 1, 200);
        // The two items get the same CFOP but different CSTs, so a CST corrected on one can be
        // told from the other's.
        ExecutaSQL(QStringLiteral("update nfi set nficfopcod = 5102, nficstcod = case nfiprocod "
                                  "when 10 then '60' else '00' end where nfinfcod = :0"),
                   nf);
        return nf;
    }

    // A service note of the client in `status` ("FT" billed), freight "0", with services A
    // and B (CFOP 5933); its code.
    int NotaServicoCarta(int numero, const char *status = "FT")
    {
        // servtipofrete is not listed, so the note takes the column's default. The total of 100
        // matches the services below, 60 + 40.
        const int serv = Inteiro(
            QStringLiteral("insert into serv (servempparcod, servsta, servcliparcod, "
                           "servopnfcod, servnfnum, servnfserie, servobs, servvltotal, "
                           "servcadhorario) values (:0, :1, :2, :3, :4, '1', 'OBS "
                           "SERVICO', 100, now()) returning servcod"),
            VarArrayOf({Empresa, QString::fromLatin1(status), Cliente, OperacaoServico, numero}));
        // Both rows reuse :0 and :1 for the company and the note; :2 and :3 are the two services.
        ExecutaSQL(QStringLiteral("insert into servi (serviservempparcod, serviservcod, "
                                  "serviproservcod, serviqtde, servivltotal, servicfopcod) values "
                                  "(:0, :1, :2, 1, 60, 5933), (:0, :1, :3, 2, 40, 5933)"),
                   VarArrayOf({Empresa, serv, ServicoA, ServicoB}));
        return serv;
    }

    // Tag, kind, record code, old and new value and sentence of the letter's rows, in order.
    static QString Linhas(int nfccecod)
    {
        // In SQL a null operand makes the whole concatenation null, and string_agg skips nulls.
        // Without coalesce, a row with no old or new value would vanish from the result instead of
        // showing an empty column.
        return Texto(QStringLiteral("select string_agg(nfcceiseq || '|' || nfcceiitem || '|' || "
                                    "nfcceiitemdes || '|' || nfcceiitemcod || '|' || "
                                    "coalesce(nfcceivaloranterior, '') || '|' || "
                                    "coalesce(nfcceivaloratual, '') || '|' || nfcceidescricao, "
                                    "E'\\n' order by nfcceiseq) from nfccei where nfcceinfccecod "
                                    "= :0"),
                     nfccecod);
    }

    // Filled by NotaCarta with what Produto returns for products 10 and 11; the first element goes
    // into the invoice items.
    std::vector<int> emb10, emb11;
};

} // namespace carta_teste
