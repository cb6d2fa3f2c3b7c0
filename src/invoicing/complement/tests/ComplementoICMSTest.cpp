// Complements of ICMS, ICMS-ST and DIFAL: the base items copied, the typed tax values, the save
// of the edited items only (numbered, totalled, numbered by the sequence inside the saving
// transaction), the picker's list and the operation type codes.
#include "invoicing/complement/ComplementoICMS.h"
#include "ComplementoICMSTeste.h"
#include "core/tests/EstacaoTestSupport.h"
#include "invoicing/complement/TipoOperacao.h"
#include "platform/rtl/Exceptions.h"
#include "testsupport/EstacoesConcorrentes.h"

#include <algorithm>
#include <functional>

namespace {

using namespace complemento_teste;

// Samples from the start, middle and end pin the whole order: a code added or dropped before VE
// would move it away from 11. The values 26 and -1 lie just outside the range and give empty text.
TEST(TipoOperacaoTest, CodigosNaOrdem)
{
    const std::vector<std::pair<int, QString>> casos{
        {0, QStringLiteral("BO")},  {4, QStringLiteral("AJ")}, {11, QStringLiteral("VE")},
        {25, QStringLiteral("IC")}, {26, QString()},           {-1, QString()}};
    for (const auto &[valor, codigo] : casos)
        EXPECT_EQ(TipoOperacaoParaTexto(valor), codigo) << valor;
    EXPECT_EQ(TipoOperacaoParaTexto(TTipoOperacao::IC), QStringLiteral("IC"));
}

// Follows one copied item through a series of typed values, each step building on the state the
// previous one left, so the order of the calls matters.
TEST_F(ComplementoICMSTest, CopiaItensETaxaRecalculaSoQuandoAAliquotaMuda)
{
    auto itens = CarregaItensNotaBase(base);
    ASSERT_EQ(itens.size(), 3u);
    EXPECT_EQ(itens[0].Valor(QStringLiteral("nfiprocod")).AsInteger(), ProdA);
    EXPECT_EQ(itens[2].Valor(QStringLiteral("nfiprocod")).AsInteger(), ProdC);
    EXPECT_DOUBLE_EQ(itens[0].Valor(QStringLiteral("nfiqtde")).AsFloat(), 0);
    EXPECT_DOUBLE_EQ(itens[0].Valor(QStringLiteral("nfivl")).AsFloat(), 0);
    EXPECT_DOUBLE_EQ(itens[0].Valor(QStringLiteral("nfialiqicms")).AsFloat(), 18);
    EXPECT_EQ(itens[0].Descricao, QStringLiteral("PRODUTO %1").arg(ProdA));
    EXPECT_FALSE(itens[0].Alterado);

    // A copy by value, since the reference below edits the same element and the original must stay
    // as it was loaded.
    const auto copia = itens[0];
    auto &i = itens[0];
    DigitaValorComplICMS(i, QStringLiteral("nfibcicms"), 1000.0, copia);
    EXPECT_TRUE(i.Valor(QStringLiteral("nfivlicms")).IsNull()); // the base alone computes nothing
    DigitaValorComplICMS(i, QStringLiteral("nfialiqicms"), 18.0, copia); // unchanged rate
    EXPECT_TRUE(i.Valor(QStringLiteral("nfivlicms")).IsNull());
    // The rate goes from 18 to 12, so the tax is computed: 1000 x 12% = 120.
    DigitaValorComplICMS(i, QStringLiteral("nfialiqicms"), 12.0, copia);
    EXPECT_DOUBLE_EQ(i.Valor(QStringLiteral("nfivlicms")).AsFloat(), 120.0);
    // Typing 18 again recomputes, 1000 x 18% = 180, although the copy also holds 18: the new rate
    // is compared with the item's current 12, not with the copy.
    DigitaValorComplICMS(i, QStringLiteral("nfialiqicms"), 18.0, copia);
    EXPECT_DOUBLE_EQ(i.Valor(QStringLiteral("nfivlicms")).AsFloat(), 180.0);
    // A new base leaves the tax alone. It stays 180 and does not become 360, so a tax value is not
    // overwritten behind the clerk's back.
    DigitaValorComplICMS(i, QStringLiteral("nfibcicms"), 2000.0, copia);
    EXPECT_DOUBLE_EQ(i.Valor(QStringLiteral("nfivlicms")).AsFloat(), 180.0);
    DigitaValorComplICMS(i, QStringLiteral("nfibcicmsst"), 333.33, copia);
    // 333.33 x 7% = 23.3331, which is rounded to cents.
    DigitaValorComplICMS(i, QStringLiteral("nfialiqicmsst"), 7.0, copia);
    EXPECT_DOUBLE_EQ(i.Valor(QStringLiteral("nfivlicmsst")).AsFloat(), 23.33);
    EXPECT_TRUE(i.Alterado);
    // other expenses take no part in "edited"
    auto outro = itens[1];
    DigitaValorComplICMS(outro, QStringLiteral("nfivloutrasdesp"), 5.0, itens[1]);
    EXPECT_FALSE(outro.Alterado);
}

// Saves twice on one series, first with ICMS only and then with ICMS-ST, and reads back the
// header, the items and the electronic note's row.
TEST_F(ComplementoICMSTest, GravaSoItensEditadosNumeradosETotalizados)
{
    // Freshly copied items are all unedited, so the save is refused before a number is drawn: the
    // counter stays at 100.
    EXPECT_EQ(MensagemDe([&] { GravaComplementoICMS(Dados(), CarregaItensNotaBase(base), this); }),
              MensagemSemItensComplICMS);
    EXPECT_EQ(Inteiro(QStringLiteral("select elnfnum from el where elempparcod = :0"), Empresa),
              100);

    // ICMS only: value 0
    const auto r = GravaComplementoICMS(Dados(), Editados({0, 2}, 1000), this);
    // The counter holds the last number used, so 100 gives 101.
    EXPECT_EQ(r.Numero, 101);
    EXPECT_EQ(r.Serie, QStringLiteral("1"));
    EXPECT_FALSE(dbvux().InTransaction());
    auto nf = AbreConsultaSQL(
        QStringLiteral("select nfnum, nfvl, nfvlicms, nfbcicms, nfdevolnfcod, nfdevolnum, "
                       "nfdevolserie, nftipoemissao, nfsta, nfmodelo, nfobs, nfespecie from nf "
                       "where nfcod = :0"),
        r.Codigo);
    ASSERT_FALSE(nf->Eof());
    EXPECT_EQ(nf->Fields(0).AsInteger(), 101);
    // The invoice value stays 0 while the tax totals add up: two items with base 1000 and tax 170
    // each give 2000 and 340.
    EXPECT_DOUBLE_EQ(nf->Fields(1).AsFloat(), 0);
    EXPECT_DOUBLE_EQ(nf->Fields(2).AsFloat(), 340);
    EXPECT_DOUBLE_EQ(nf->Fields(3).AsFloat(), 2000);
    // The fields nfdevolnfcod, nfdevolnum and nfdevolserie tie the complement to its base invoice,
    // here number 55 of series 1.
    EXPECT_EQ(nf->Fields(4).AsInteger(), base);
    EXPECT_EQ(nf->Fields(5).AsInteger(), 55);
    EXPECT_EQ(nf->Fields(6).AsString(), QStringLiteral("1"));
    EXPECT_EQ(nf->Fields(7).AsString(), QStringLiteral("P"));
    EXPECT_EQ(nf->Fields(8).AsString(), QStringLiteral("FT"));
    EXPECT_EQ(nf->Fields(9).AsString(), QStringLiteral("55"));
    EXPECT_EQ(nf->Fields(10).AsString(), QStringLiteral("OBS"));
    EXPECT_EQ(nf->Fields(11).AsString(), QStringLiteral("NF"));
    // The unedited middle item is left out and the others are renumbered 1 and 2, without the gap
    // of the base invoice. The cast to float8 drops trailing zeros, so the text reads 170 whatever
    // the column's scale.
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(nfiseq || ':' || nfiprocod || ':' || "
                                   "nfiqtde::float8 || ':' || nfivlicms::float8, ',' order by "
                                   "nfiseq) from nfi where nfinfcod = :0"),
                    r.Codigo),
              QStringLiteral("1:%1:0:170,2:%2:0:170").arg(ProdA).arg(ProdC));
    // The row in nfe shares the invoice's code and repeats its number, series and party.
    EXPECT_EQ(Texto(QStringLiteral("select nfenfnum || '/' || nfenfserie || '/' || nfenfparcod "
                                   "from nfe where nfenfcod = :0"),
                    r.Codigo),
              QStringLiteral("101/1/%1").arg(Cliente));

    // ICMS-ST: the value is the sum of the items' ST
    const auto st = GravaComplementoICMS(Dados(), Editados({1, 2}, 100, 10, 250.5), this);
    EXPECT_EQ(st.Numero, 102);
    // Each item has ST of 250.5 x 10% = 25.05, together 50.10. The ICMS on the base of 100 takes
    // no part in the value.
    EXPECT_DOUBLE_EQ(Numero(QStringLiteral("select nfvl from nf where nfcod = :0"), st.Codigo),
                     50.1);
}

// The number is drawn inside the saving transaction, so a later failure must undo the counter
// together with the invoice.
TEST_F(ComplementoICMSTest, FalhaDepoisDoNumeroNaoQueimaONumero)
{
    // A trigger that raises on the insert into nfe makes the save fail at a point where the number
    // has already been drawn.
    ExecutaSQL(QStringLiteral("create or replace function falha_nfe() returns trigger language "
                              "plpgsql as $$ begin raise exception 'falha simulada'; end $$"));
    ExecutaSQL(QStringLiteral("create trigger falha_nfe before insert on nfe for each row "
                              "execute function falha_nfe()"));
    const int notas = Inteiro(QStringLiteral("select count(*) from nf"));
    // Only the presence of a message is checked, since its wording comes from the database.
    EXPECT_NE(MensagemDe([&] { GravaComplementoICMS(Dados(), Editados({0}, 10), this); }),
              QString());
    EXPECT_FALSE(dbvux().InTransaction());
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from nf")), notas);
    EXPECT_EQ(Inteiro(QStringLiteral("select elnfnum from el where elempparcod = :0"), Empresa),
              100);
    ExecutaSQL(QStringLiteral("drop trigger falha_nfe on nfe"));
    // With the trigger gone the same save succeeds and receives 101, the number the failed attempt
    // had drawn.
    EXPECT_EQ(GravaComplementoICMS(Dados(), Editados({0}, 10), this).Numero, 101);

    // no layout: nothing written
    ExecutaSQL(QStringLiteral("delete from eol where eolopnfcod = :0"), ComplSaidaOp);
    // The operation's numbering layout was deleted from eol, so there is no series to number from
    // and the save must stop with a message naming the operation.
    EXPECT_EQ(MensagemDe([&] { GravaComplementoICMS(Dados(), Editados({0}, 10), this); }),
              QStringLiteral("Não foi possível encontrar um layout de numeração de nota para a "
                             "operação: %1")
                  .arg(ComplSaidaOp));
    // The one extra invoice is the 101 saved above; the refusal added none.
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from nf")), notas + 1);
}

// An entry complement carries the supplier's own number and series, so nothing is drawn and the
// number must be checked against the stored notes instead.
TEST_F(ComplementoICMSTest, EntradaGuardaNumeroDigitadoERecusaNotaRepetida)
{
    const int compra = Nota(900, Compra);
    // The purchase becomes a note issued by the other party, as a supplier's invoice is.
    ExecutaSQL(QStringLiteral("update nf set nftipoemissao = 'T' where nfcod = :0"), compra);
    Item(compra, 1, ProdA, emb[0], 1, 4);
    auto d = Dados(ComplEntradaOp);
    d.NotaBase = compra;
    d.Numero = 4711;
    d.Serie = QStringLiteral("2");
    auto itens = CarregaItensNotaBase(compra);
    const auto copia = itens;
    // A DIFAL value alone is enough for the item to count as edited and be saved.
    DigitaValorComplICMS(itens[0], QStringLiteral("nfidifalvlicmsdest"), 12.5, copia[0]);
    const auto r = GravaComplementoICMS(d, itens, this);
    EXPECT_EQ(r.Numero, 4711);
    // Issue type and series are joined in one text: T for the other party's issue, then the typed
    // series 2.
    EXPECT_EQ(
        Texto(QStringLiteral("select nftipoemissao || nfserie from nf where nfcod = :0"), r.Codigo),
        QStringLiteral("T2"));
    EXPECT_DOUBLE_EQ(
        Numero(QStringLiteral("select nfidifalvlicmsdest from nfi where nfinfcod = :0"), r.Codigo),
        12.5);
    const int antes = Inteiro(QStringLiteral("select count(*) from nf"));
    // The same data a second time: number 4711 of this supplier is now stored, so the save is
    // refused and the invoice count does not move.
    EXPECT_EQ(MensagemDe([&] { GravaComplementoICMS(d, itens, this); }),
              QStringLiteral("! NOTA: 4711 JÁ CADASTRADA NA BASE DE DADOS."));
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from nf")), antes);
}

// The base invoice's state is checked when saving, not only when it is picked. The refusal leaves
// the counter at 100.
TEST_F(ComplementoICMSTest, BaseCanceladaERecusada)
{
    ExecutaSQL(QStringLiteral("update nf set nfsta = 'EX' where nfcod = :0"), base);
    EXPECT_EQ(MensagemDe([&] { GravaComplementoICMS(Dados(), Editados({0}, 10), this); }),
              QStringLiteral("A nota fiscal a complementar foi cancelada."));
    EXPECT_EQ(Inteiro(QStringLiteral("select elnfnum from el where elempparcod = :0"), Empresa),
              100);
}

// Adds notes around the base invoice 55, most of them breaking one condition of the picker, then
// lists them with different filters. Each expected text fixes both which notes appear and their
// order.
TEST_F(ComplementoICMSTest, ListaDoSeletor)
{
    ExecutaSQL(QStringLiteral("insert into par (parcod, pardes) values (:0, 'OUTRA') on conflict "
                              "do nothing"),
               OutraEmpresa);
    ExecutaSQL(QStringLiteral("insert into emp (empparcod) values (:0) on conflict do nothing"),
               OutraEmpresa);
    // newest first: later entry times on top
    ExecutaSQL(QStringLiteral("update nf set nfcadhorario = '2026-01-01' where nfcod = :0"), base);
    // Creates a note and sets its issue type and entry time. The time is passed as text, hence the
    // cast in the statement.
    const auto nota = [](int numero, int operacao, const char *status, const char *emissao,
                         const char *lancamento) {
        const int cod = Nota(numero, operacao, status);
        ExecutaSQL(
            QStringLiteral("update nf set nftipoemissao = :0, nfcadhorario = "
                           "cast(:1 as timestamp) where nfcod = :2"),
            VarArrayOf({QString::fromLatin1(emissao), QString::fromLatin1(lancamento), cod}));
        return cod;
    };
    nota(56, Venda, "FT", "P", "2026-03-01");
    nota(57, Venda, "FT", "T", "2026-02-01");        // third party
    nota(58, Venda, "EX", "P", "2026-02-01");        // cancelled
    nota(59, Venda, "NA", "P", "2026-02-01");        // awaiting update
    nota(60, Ajuste, "FT", "P", "2026-02-01");       // adjustment
    nota(61, ComplSaidaOp, "FT", "P", "2026-02-01"); // a complement
    nota(62, Compra, "FT", "T", "2026-02-01");       // entry
    // Note 56 would meet the other conditions of the first list, so its absence there shows that
    // the company filter works.
    ExecutaSQL(QStringLiteral("update nf set nfempparcod = :0 where nfnum = 56"), OutraEmpresa);
    // The latest entry time of all, so 63 must lead the lists of sales.
    nota(63, Venda, "FT", "P", "2026-04-01");
    // A row with a negative code and number 0 but otherwise an ordinary sale of this company; no
    // list may show it.
    ExecutaSQL(QStringLiteral("insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfopnfcod, "
                              "nfsta, nftipoemissao) values (-7, :0, :1, 0, :2, 'FT', 'P')"),
               VarArrayOf({Empresa, Cliente, Venda}));

    // Joins the numbers in the order the query returns them, so a wrong sort fails as clearly as a
    // wrong filter.
    const auto numeros = [](std::unique_ptr<TQuery> q) {
        QStringList n;
        for (; !q->Eof(); q->Next())
            n << q->FieldByName(QStringLiteral("nfnum")).AsString();
        return n.join(QLatin1Char(','));
    };
    // Own issue only: 57 drops out because the other party issued it.
    EXPECT_EQ(numeros(AbreNotasComplICMS(ComplSaida, true, QStringLiteral("GC"), Empresa)),
              QStringLiteral("63,55"));
    // Without the own-issue filter 57 comes in, between 63 and 55 by its entry time.
    EXPECT_EQ(numeros(AbreNotasComplICMS(ComplSaida, false, QStringLiteral("GC"), Empresa)),
              QStringLiteral("63,57,55"));
    // The sales answer to status GC and not to G, so the same direction gives an empty list; the
    // purchase 62 below does answer to G.
    EXPECT_EQ(numeros(AbreNotasComplICMS(ComplSaida, false, QStringLiteral("G"), Empresa)),
              QString());
    EXPECT_EQ(numeros(AbreNotasComplICMS(ComplEntrada, false, QStringLiteral("G"), Empresa)),
              QStringLiteral("62"));
    // a status text is a value, never SQL
    EXPECT_EQ(
        numeros(AbreNotasComplICMS(ComplSaida, false, QStringLiteral("GC' or ''='"), Empresa)),
        QString());

    // what is still free to return counts the stored complements and returns of the invoice
    auto itens = AbreItensNotaComplICMS(base);
    ASSERT_FALSE(itens->Eof());
    EXPECT_DOUBLE_EQ(itens->FieldByName(QStringLiteral("qtde_disp_devol")).AsFloat(), 10);
}

// One workstation of the concurrency test (a child process): saves ORVALEK_ESTACAO_VEZES
// complements of the first item of invoice ORVALEK_ESTACAO_BASE, every fourth one refused after
// its number was drawn (its items name a user that does not exist), and prints the numbers
// saved and the refusals counted; with ORVALEK_ESTACAO_NUMERO it saves one entry complement of
// that supplier number instead and prints the number or the refusal.
TEST(ComplementoICMSEstacao, Estacao)
{
    // In an ordinary test run no database name is handed over, and the test skips itself.
    const QByteArray banco = estacoes_teste::BancoEstacao();
    if (banco.isEmpty())
        GTEST_SKIP() << "a workstation of the concurrency test, run by it";
    estacoes_teste::ConectaEstacao(banco);
    // This process does not run the fixture's setup, so it must choose the session's company
    // itself.
    DefineEmpresaSessao(DadosFaturamento::Empresa);
    // An unset variable reads as 0, and each 0 selects a mode: no supplier number means own issue,
    // no repeat count means a single save.
    const int vezes = qgetenv("ORVALEK_ESTACAO_VEZES").toInt();
    const int numero = qgetenv("ORVALEK_ESTACAO_NUMERO").toInt();
    TDadosComplICMS d;
    d.Direcao = numero > 0 ? ComplEntrada : ComplSaida;
    d.Empresa = DadosFaturamento::Empresa;
    d.Operacao = numero > 0 ? ComplEntradaOp : ComplSaidaOp;
    d.Parceiro = DadosFaturamento::Cliente;
    d.NotaBase = qgetenv("ORVALEK_ESTACAO_BASE").toInt();
    d.Numero = numero;
    d.Serie = QStringLiteral("1");
    auto itens = CarregaItensNotaBase(d.NotaBase);
    const auto copia = itens;
    // One typed base marks the item as edited; without it every save would be refused for having
    // no items.
    DigitaValorComplICMS(itens[0], QStringLiteral("nfibcicms"), 10.0, copia[0]);
    QStringList resultado;
    int recusas = 0;
    // Connection and items are ready before the barrier, so the stations start saving together and
    // really compete for the numbers.
    estacoes_teste::EsperaBarreira(dbvux(), BarreiraComplICMS);
    // A repeat count of 0 still saves once, which is the case of the supplier's number.
    for (int n = 1; n <= std::max(vezes, 1); ++n) {
        // With 20 rounds the missing user comes at 4, 8, 12, 16 and 20: 5 refusals and 15 saves. A
        // single save always uses the real user.
        d.Usuario = (vezes > 0 && n % 4 == 0) ? UsuarioInexistente : DadosFaturamento::Usuario;
        try {
            resultado << QString::number(GravaComplementoICMS(d, itens, nullptr).Numero);
        } catch (const Exception &e) {
            // The refusal's text is reported only for the single save; in the long run only the
            // count matters, and the text would mix with the numbers.
            if (vezes == 0)
                resultado << e.Message();
            ++recusas;
        }
    }
    // One line per station: the numbers saved, then R and the refusals, for example "4711 R0".
    estacoes_teste::InformaResultado(resultado.join(QLatin1Char(' ')) + QStringLiteral(" R") +
                                     QString::number(recusas));
}

// Two stations save 20 own-issue complements each on one series, one in four refused after its
// number was drawn: 30 complements with consecutive numbers, no gap. Then the same supplier
// complement saved at two stations at once: one stored, the other refused by its number.
TEST_F(ComplementoICMSTest, DuasEstacoesNumeramSemBuracoENaoRepetemNotaDoFornecedor)
{
    // Removes any party holding this code, so the saves that name it as user are bound to fail.
    ExecutaSQL(QStringLiteral("delete from par where parcod = :0"), UsuarioInexistente);
    // All three variables are passed each time, with 0 for the mode that is not wanted.
    const auto ambiente = [this](int vezes, int numero) {
        return QMap<QString, QString>{
            {QStringLiteral("ORVALEK_ESTACAO_BASE"), QString::number(base)},
            {QStringLiteral("ORVALEK_ESTACAO_VEZES"), QString::number(vezes)},
            {QStringLiteral("ORVALEK_ESTACAO_NUMERO"), QString::number(numero)}};
    };
    QStringList r =
        estacoes_teste::RodaEstacoes(QStringLiteral("ComplementoICMSEstacao.Estacao"),
                                     BarreiraComplICMS, {ambiente(20, 0), ambiente(20, 0)});
    ASSERT_EQ(r.size(), 2);
    QList<int> numeros;
    for (const QString &linha : r) {
        // Each station must refuse exactly its 5 planned saves; a higher count would mean that the
        // competition itself made a save fail.
        EXPECT_TRUE(linha.endsWith(QStringLiteral(" R5"))) << linha.toStdString();
        for (const QString &n : linha.split(QLatin1Char(' ')))
            if (!n.startsWith(QLatin1Char('R')))
                numeros << n.toInt();
    }
    // How the two stations interleave is open, so only the sorted union of their numbers can be
    // compared.
    std::sort(numeros.begin(), numeros.end());
    ASSERT_EQ(numeros.size(), 30);
    // 2 x 15 saves must give exactly 101 to 130; a repeated or skipped number would shift every
    // later position.
    for (int i = 0; i < numeros.size(); ++i)
        EXPECT_EQ(numeros[i], 101 + i);
    // The counter ends at 130 and not 140: the 10 refused saves gave their numbers back.
    EXPECT_EQ(Inteiro(QStringLiteral("select elnfnum from el where elempparcod = :0"), Empresa),
              130);

    r = estacoes_teste::RodaEstacoes(QStringLiteral("ComplementoICMSEstacao.Estacao"),
                                     BarreiraComplICMS, {ambiente(0, 4711), ambiente(0, 4711)});
    // Either station may win. Sorting puts the refusal first, since "!" comes before "4".
    r.sort();
    ASSERT_EQ(r.size(), 2);
    EXPECT_EQ(r[0], QStringLiteral("! NOTA: 4711") + MensagemNotaCadastradaComplICMS +
                        QStringLiteral(" R1"));
    EXPECT_EQ(r[1], QStringLiteral("4711 R0"));
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from nf where nfnum = 4711")), 1);
}

// The supplier's note lines on the copied items: regime rules, CST 41 (a later taxed line of
// the same product keeps the exempt value), lines of one product adding up, a product the base
// invoice lacks refused.
TEST_F(ComplementoICMSTest, ItensDoXMLDoFornecedor)
{
    TLinhaXMLComplICMS a;
    a.Produto = ProdA;
    a.Embalagem = emb[0];
    a.CST = QStringLiteral("00");
    a.pICMS = 12;
    a.vBC = 100;
    a.vICMS = 12;
    a.pICMSST = 18;
    a.vBCST = 50;
    a.vICMSST = 9;
    a.vIPI = 1.5;
    // The exempt line shares the taxes of the first line, but has its own product, a value of 70
    // and an ST rate of 0.
    auto isento = a;
    isento.Produto = ProdB;
    isento.Embalagem = emb[1];
    isento.CST = QStringLiteral("41");
    isento.vProd = 70;
    isento.pICMSST = 0;

    // The same product as the exempt line, but taxed and placed after it in the import.
    auto tributado = isento;
    tributado.CST = QStringLiteral("00");

    auto itens = CarregaItensNotaBase(base);
    // The first line goes in twice, with the exempt line between, so adding up must work by
    // product and not by neighbouring lines.
    ImportaItensXML(itens, {a, isento, a, tributado}, false);
    const auto &i = itens[0];
    // Values add up over the two equal lines: base 100 + 100, ICMS 12 + 12, ST 9 + 9, IPI 1.5 +
    // 1.5. The rate is not added and stays 12.
    EXPECT_DOUBLE_EQ(i.Valor(QStringLiteral("nfibcicms")).AsFloat(), 200);
    EXPECT_DOUBLE_EQ(i.Valor(QStringLiteral("nfivlicms")).AsFloat(), 24);
    EXPECT_DOUBLE_EQ(i.Valor(QStringLiteral("nfialiqicms")).AsFloat(), 12);
    EXPECT_DOUBLE_EQ(i.Valor(QStringLiteral("nfivlicmsst")).AsFloat(), 18);
    EXPECT_DOUBLE_EQ(i.Valor(QStringLiteral("nfivlipi")).AsFloat(), 3);
    EXPECT_DOUBLE_EQ(i.Valor(QStringLiteral("nfivlisento")).AsFloat(), 0);
    // The 70 comes from the CST 41 line; the taxed line after it neither adds another 70 nor
    // clears it.
    EXPECT_DOUBLE_EQ(itens[1].Valor(QStringLiteral("nfivlisento")).AsFloat(), 70);
    // With an ST rate of 0 the ST value is not written, although the line carries 9.
    EXPECT_TRUE(itens[1].Valor(QStringLiteral("nfivlicmsst")).IsNull());
    // Only the items that the file touched become edited; the third one would be left out when
    // saving.
    EXPECT_TRUE(i.Alterado && itens[1].Alterado && !itens[2].Alterado);

    auto sn = a;
    sn.CSOSN = 101;
    sn.pCredSN = 2.5;
    sn.vCredICMSSN = 4;
    auto simples = CarregaItensNotaBase(base);
    // Under the Simples regime the line's CSOSN and credit are taken, while its ICMS rate of 12
    // and its tax are not: the item keeps the copied 18 and a null tax.
    ImportaItensXML(simples, {sn}, true);
    EXPECT_EQ(simples[0].Valor(QStringLiteral("nficsosncod")).AsInteger(), 101);
    EXPECT_DOUBLE_EQ(simples[0].Valor(QStringLiteral("nfivlcredicmssn")).AsFloat(), 4);
    EXPECT_DOUBLE_EQ(simples[0].Valor(QStringLiteral("nfialiqicms")).AsFloat(), 18); // as copied
    EXPECT_TRUE(simples[0].Valor(QStringLiteral("nfivlicms")).IsNull());

    auto fora = a;
    fora.Produto = 999;
    fora.CodigoFornecedor = QStringLiteral("X-9");
    auto nada = CarregaItensNotaBase(base);
    // A product that the base invoice lacks raises, and the message names the supplier's code
    // because the clerk knows no other for it.
    EXPECT_EQ(MensagemDe([&] { ImportaItensXML(nada, {fora}, false); }),
              QStringLiteral("NAO CADASTRADO - X-9"));
}

// The checks of a supplier's note: stored note, unknown supplier, other recipient, and the
// products found only in the base invoice.
TEST_F(ComplementoICMSTest, ValidacoesDoXMLDoFornecedor)
{
    constexpr int Fornecedor = 7021;
    const QString cnpj = QStringLiteral("12345678000199");
    ExecutaSQL(QStringLiteral("insert into par (parcod, pardes, parcnpjcpf) values (:0, "
                              "'FORNECEDOR XML', :1) on conflict (parcod) do update set "
                              "parcnpjcpf = excluded.parcnpjcpf"),
               VarArrayOf({Fornecedor, cnpj}));
    // A party counts as a supplier only through its row in forn.
    ExecutaSQL(QStringLiteral("insert into forn (forparcod) values (:0) on conflict do nothing"),
               Fornecedor);
    ExecutaSQL(QStringLiteral("update par set parcnpjcpf = '11222333000181' where parcod = :0"),
               Empresa);
    // The document comes with punctuation and is stored as bare digits; the two must still match.
    EXPECT_EQ(ValidaEmitenteXML(QStringLiteral("12.345.678/0001-99"), QStringLiteral("F"), 321,
                                QStringLiteral("1")),
              Fornecedor);
    EXPECT_EQ(MensagemDe([&] {
                  ValidaEmitenteXML(QStringLiteral("99887766000155"), QStringLiteral("OUTRO"), 321,
                                    QStringLiteral("1"));
              }),
              QStringLiteral("! Fornecedor: 99887766000155 - OUTRO não encontrado."));
    const int nota = Nota(321);
    ExecutaSQL(QStringLiteral("update nf set nfparcod = :0 where nfcod = :1"),
               VarArrayOf({Fornecedor, nota}));
    // The same supplier and number are already stored, so the note is refused.
    EXPECT_EQ(
        MensagemDe([&] { ValidaEmitenteXML(cnpj, QStringLiteral("F"), 321, QStringLiteral("1")); }),
        QStringLiteral("! NOTA: 321 JÁ CADASTRADA NA BASE DE DADOS."));
    // A cancelled note does not block its number, so the same file may come in again.
    ExecutaSQL(QStringLiteral("update nf set nfsta = 'EX' where nfcod = :0"), nota);
    EXPECT_EQ(ValidaEmitenteXML(cnpj, QStringLiteral("F"), 321, QStringLiteral("1")), Fornecedor);

    // The matching recipient passes by not raising; there is no result to compare.
    ValidaDestinatarioXML(QStringLiteral("11222333000181"), QStringLiteral("NOS"), Empresa);
    EXPECT_EQ(MensagemDe([&] {
                  ValidaDestinatarioXML(QStringLiteral("55666777000100"), QStringLiteral("ELES"),
                                        Empresa);
              }),
              QStringLiteral("Este XML não está destinada à esta empresa.\r\nDestinatário no "
                             "XML:55666777000100 - ELES\r\nEmpresa Logada :    11222333000181 - "
                             "EMPRESA FATURAMENTO"));

    // Only the packagings of the first and third products are released for entry, which leaves B-1
    // unusable below despite its supplier code.
    ExecutaSQL(QStringLiteral("update uve_base set uvedispentr = 'S' where uvecod in (:0, :1)"),
               VarArrayOf({emb[0], emb[2]}));
    ExecutaSQL(QStringLiteral("delete from fpe where fpeforparcod = :0"), Fornecedor);
    // Ties the supplier's codes to our products for this company; an XML line is resolved through
    // these rows.
    ExecutaSQL(QStringLiteral("insert into fpe (fpeempparcod, fpeforparcod, fpeprocod, "
                              "fpecodproforn) values (:0, :1, :2, 'A-1'), (:0, :1, :3, 'B-1'), "
                              "(:0, :1, :4, 'C-1')"),
               VarArrayOf({Empresa, Fornecedor, ProdA, ProdB, ProdC}));
    const std::vector<std::pair<QString, int>> casos{
        {QStringLiteral(" A-1 "), ProdA}, // trimmed
        {QStringLiteral("B-1"), 0},       // packaging not available for entry
        {QStringLiteral("C-1"), ProdC},
        {QStringLiteral("Z-9"), 0}};
    for (const auto &[codigo, produto] : casos)
        EXPECT_EQ(ProdutoXMLComplICMS(codigo, Fornecedor, Empresa, base).first, produto)
            << codigo.toStdString();
    // A-1 is a known code, but note 321 was given no items here, so as a base invoice it yields no
    // product.
    EXPECT_EQ(ProdutoXMLComplICMS(QStringLiteral("A-1"), Fornecedor, Empresa, nota).first, 0);
}

// Pins the exact text, including the doubled spaces before "Serie" and "De" and the date with day
// first.
TEST(ObservacaoComplICMSTest, Linha)
{
    EXPECT_EQ(ObservacaoComplICMS(55, QStringLiteral("1"), QDate(2026, 3, 4)),
              QStringLiteral("Nota de Complemento de ICMS referente à Nota: 55  Serie:1  De: "
                             "04/03/2026"));
}

} // namespace
