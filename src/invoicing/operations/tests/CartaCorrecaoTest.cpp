// Correction letters without the screen: the corrections a letter collects (as one table),
// what a save applies and records, numbering per document, the service note's differences,
// a failed save undone whole and two stations saving letters of one invoice at once.
#include "CartaCorrecaoTestSupport.h"

#include <chrono>
#include <thread>

using namespace carta_teste;

namespace {

// Stored state as the screen would hold it before anything is typed: `Atual` is filled and `Novo`
// stays blank, so the result as it stands yields a letter without rows. Each test then sets only
// the new values it wants corrected.
TDadosCarta DadosNota(int nfcod)
{
    TDadosCarta d;
    d.Codigo = nfcod;
    d.Atual = {QStringLiteral("RUA 1"),
               QStringLiteral("CENTRO"),
               QStringLiteral("74000000"),
               QStringLiteral("6232320000"),
               QStringLiteral("C"),
               QStringLiteral("CLIENTE FATURAMENTO"),
               QStringLiteral("CLIENTE FANTASIA"),
               QStringLiteral("OBS ORIGINAL")};
    // Order of the values: product, package (`Embalagem`), current CFOP, new CFOP, current CST,
    // new CST. The package is 0 here, yet the item update filters on it, so a test that corrects
    // an item must first fill it from `emb10` or `emb11`.
    d.Itens = {{10, 0, 5102, 0, QStringLiteral("60"), QString()},
               {11, 0, 5102, 0, QStringLiteral("00"), QString()}};
    return d;
}

} // namespace

// Every tag in the collection order with its update, kind, record code and sentence; the
// conditions that leave a value out (same value, empty, CST equal as a number).
TEST(CorrecoesCarta, CadaCorrecaoComSuaAtualizacaoTipoCodigoEFrase)
{
    struct Caso
    {
        TDocumentoCarta Documento;
        bool Cliente;
        QStringList Esperado; // tag|kind|code|update|parameters|sentence
    };
    // Every value is distinct (R1/R2, B1/B2 and so on), so a field wired to the wrong column or
    // sentence shows up as a mismatch in the compared text.
    TDadosCarta d;
    d.Codigo = 50;
    d.Atual = {"R1", "B1", "C1", "F1", "C", "RZ1", "FT1", "O1"};
    d.Novo = {"R2", "B2", "C2", "F2", "F", "RZ2", "FT2", "O2"};
    // Two ways of leaving a CFOP uncorrected are covered: a new CFOP of 0 (item 11) and one equal
    // to the current (item 12). The three items therefore give just two corrections, CFOP of 10
    // and CST of 11.
    d.Itens = {{10, 3, 5102, 5405, "60", "060"}, // CFOP only: "060" is "60"
               {11, 4, 5102, 0, "00", "10"},     // CST only
               {12, 5, 5102, 5102, "00", ""}};   // nothing
    // Flattens a correction into one comparable string. The parameters are joined in binding
    // order, so the new value must come first and the key after it, matching :0, :1 and so on in
    // the update.
    const auto linha = [](const TCorrecaoCarta &c) {
        QStringList p;
        for (int i = 0; i < c.Parametros.ArrayLength(); ++i)
            p << c.Parametros[i].AsString();
        return c.Item + '|' + c.ItemDes + '|' + QString::number(c.ItemCod) + '|' + c.SQL + '|' +
               p.join(',') + '|' + c.Descricao;
    };
    // Expected rows for an invoice whose party is a client. Their positions matter, because the
    // two lists below are derived from this one by index. Code 7 is the party passed to the
    // collection and 50 the invoice; item rows carry the product as record code but need invoice,
    // product and package in the update key.
    const QStringList nota = {
        "ENDERECO_DESTINATARIO|cliente|7|update cli set cliruaent = :0 where cliparcod = :1|R2,7|"
        "No campo Endereço do destinatário, onde se lê: R1 leia-se: R2",
        "BAIRRO_DESTINATARIO|cliente|7|update cli set clibaient = :0 where cliparcod = :1|B2,7|"
        "No campo Bairro do destinatário, onde se lê: B1 leia-se: B2",
        "CEP_DESTINATARIO|cliente|7|update cli set clicepent = :0 where cliparcod = :1|C2,7|"
        "No campo CEP do destinatário, onde se lê: C1 leia-se: C2",
        "FONE_DESTINATARIO|cliente|7|update cli set clifoneent = :0 where cliparcod = :1|F2,7|"
        "No campo Fone do destinatário, onde se lê: F1 leia-se: F2",
        "TIPO_FRETE|nf|50|update nf set nftipofrete = :0 where nfcod = :1|F,50|"
        "No campo Tipo de Frete, onde se lê: C leia-se: F",
        "RAZAO|cliente|7|update par set pardes = :0 where parcod = :1|RZ2,7|"
        "No campo Razão Social, onde se lê: RZ1 leia-se: RZ2",
        "FANTASIA|cliente|7|update par set parfan = :0 where parcod = :1|FT2,7|"
        "No campo Fantasia, onde se lê: FT1 leia-se: FT2",
        "OBS|nf|50|update nf set nfobs = :0 where nfcod = :1|O2,50|"
        "No campo observação, onde se lê: O1 leia-se: O2",
        "CFOP|nfi|10|update nfi set nficfopcod = :0 where nfinfcod = :1 and nfiprocod = :2 and "
        "nfiuvecod = :3|5405,50,10,3|Produto:10. No campo CFOP, onde se lê: 5102 leia-se: 5405",
        "CST_ICMS|nfi|11|update nfi set nficstcod = :0 where nfinfcod = :1 and nfiprocod = :2 "
        "and nfiuvecod = :3|10,50,11,4|Produto:11. No campo CST ICMS, onde se lê: 00 leia-se: "
        "10"};
    // For a party that is not a client only the four address updates move from `cli` to `par`. The
    // recorded kind remains "cliente" and the code 7, while name and trade name were already
    // written to `par` in both cases.
    QStringList parceiro = nota;
    for (int i = 0; i < 4; ++i) {
        static const char *const colunas[][2] = {{"cliruaent", "parrua"},
                                                 {"clibaient", "parbai"},
                                                 {"clicepent", "parcep"},
                                                 {"clifoneent", "parfone"}};
        parceiro[i].replace(QStringLiteral("update cli set %1 = :0 where cliparcod")
                                .arg(QLatin1String(colunas[i][0])),
                            QStringLiteral("update par set %1 = :0 where parcod")
                                .arg(QLatin1String(colunas[i][1])));
    }
    // Keeps positions 0 to 8, which drops CST_ICMS: the new CST "10" of item 11 is still in the
    // data, but a service note must produce no correction from it.
    QStringList servico = nota.mid(0, 9);
    // The freight is stored as a digit in `serv`, so F is bound as "1", while the sentence keeps
    // the letters. The kind stays "nf" even though the update addresses the service note.
    servico[4] = "TIPO_FRETE|nf|50|update serv set servtipofrete = :0 where servcod = :1|1,50|"
                 "No campo Tipo de Frete, onde se lê: C leia-se: F";
    servico[7] = "OBS|serv|50|update serv set servobs = :0 where servcod = :1|O2,50|"
                 "No campo observação, onde se lê: O1 leia-se: O2";
    // A service item is found by note and service alone, so there is no package parameter:
    // 5405,50,10 against 5405,50,10,3 on an invoice.
    servico[8] = "CFOP|servi|10|update servi set servicfopcod = :0 where serviservcod = :1 and "
                 "serviproservcod = :2|5405,50,10|Serviço:10. No campo CFOP, onde se lê: 5102 "
                 "leia-se: 5405";
    for (const Caso &caso :
         {Caso{TDocumentoCarta::Nota, true, nota}, Caso{TDocumentoCarta::Nota, false, parceiro},
          Caso{TDocumentoCarta::Servico, true, servico}}) {
        d.Documento = caso.Documento;
        QStringList obtido;
        for (const TCorrecaoCarta &c : ColetaCorrecoesCarta(d, 7, caso.Cliente))
            obtido << linha(c);
        EXPECT_EQ(obtido, caso.Esperado);
    }

    // Nothing typed, the same values, blanks: no correction; a freight chosen always is one.
    TDadosCarta igual = d;
    // The loop above left `d` as a service note in its last case, so the document type has to be
    // set back.
    igual.Documento = TDocumentoCarta::Nota;
    igual.Novo = igual.Atual;
    // Freight must be cleared after copying `Atual`, since a filled freight is a correction even
    // when it equals the current one. The other fields can keep the same value.
    igual.Novo.Frete.clear();
    // Two blanks differ from the current "R1", so only treating them as empty keeps this from
    // becoming a correction.
    igual.Novo.Endereco = QStringLiteral("  ");
    igual.Itens = {{10, 3, 5102, 5102, "60", "060"}};
    EXPECT_TRUE(ColetaCorrecoesCarta(igual, 7, true).empty());
    igual.Novo.Frete = QStringLiteral("C");
    const auto frete = ColetaCorrecoesCarta(igual, 7, true);
    // Stops the test here if the size is wrong, as the next line reads the first element.
    ASSERT_EQ(frete.size(), 1u);
    EXPECT_EQ(frete[0].Descricao,
              QStringLiteral("No campo Tipo de Frete, onde se lê: C leia-se: C"));

    // The same code reads differently by document: "0" is FOB on an invoice but CIF on a service
    // note, where "1" is FOB. The letter "C" is CIF on both.
    EXPECT_EQ(TextoFreteCarta(TDocumentoCarta::Nota, "C"), "CIF");
    EXPECT_EQ(TextoFreteCarta(TDocumentoCarta::Nota, "0"), "FOB");
    EXPECT_EQ(TextoFreteCarta(TDocumentoCarta::Servico, "0"), "CIF");
    EXPECT_EQ(TextoFreteCarta(TDocumentoCarta::Servico, "C"), "CIF");
    EXPECT_EQ(TextoFreteCarta(TDocumentoCarta::Servico, "1"), "FOB");
}

TEST_F(CartaCorrecaoTest, GravaCorrecoesENumeraCartasDaNota)
{
    const int nf = NotaCarta(501);
    TDadosCarta d = DadosNota(nf);
    d.Novo.Endereco = QStringLiteral("RUA 2");
    d.Novo.Razao = QStringLiteral("CLIENTE NOVO NOME");
    d.Novo.Obs = QStringLiteral("OBS CORRIGIDA");
    d.Itens[0].CfopNovo = 5405;
    d.Itens[0].CstNovo = QStringLiteral("060"); // the same situation: no correction
    d.Itens[1].CstNovo = QStringLiteral("60");
    // The packages complete the key of the item updates; without them the corrections would not
    // reach the rows of `nfi` checked further down.
    d.Itens[0].Embalagem = emb10[0];
    d.Itens[1].Embalagem = emb11[0];
    const TCartaGravada primeira = GravaCartaCorrecao(d, Usuario);
    EXPECT_EQ(primeira.Sequencia, 1);
    // Street, company name, observation, CFOP of item 10 and CST of item 11 make five; the "060"
    // typed over "60" adds none.
    EXPECT_EQ(primeira.Itens, 5);
    EXPECT_EQ(Linhas(primeira.Codigo),
              QStringLiteral("1|ENDERECO_DESTINATARIO|cliente|%1|RUA 1|RUA 2|No campo Endereço do "
                             "destinatário, onde se lê: RUA 1 leia-se: RUA 2\n"
                             "2|RAZAO|cliente|%1|CLIENTE FATURAMENTO|CLIENTE NOVO NOME|No campo "
                             "Razão Social, onde se lê: CLIENTE FATURAMENTO leia-se: CLIENTE NOVO "
                             "NOME\n"
                             "3|OBS|nf|%2|OBS ORIGINAL|OBS CORRIGIDA|No campo observação, onde se "
                             "lê: OBS ORIGINAL leia-se: OBS CORRIGIDA\n"
                             "4|CFOP|nfi|10|5102|5405|Produto:10. No campo CFOP, onde se lê: 5102 "
                             "leia-se: 5405\n"
                             "5|CST_ICMS|nfi|11|00|60|Produto:11. No campo CST ICMS, onde se lê: "
                             "00 leia-se: 60")
                  .arg(Cliente)
                  .arg(nf));
    // Applied to the stored data: the client's delivery address, the party, header, items.
    EXPECT_EQ(Texto(QStringLiteral("select cliruaent || '|' || pardes || '|' || parrua from cli "
                                   "join par on parcod = cliparcod where cliparcod = :0"),
                    Cliente),
              QStringLiteral("RUA 2|CLIENTE NOVO NOME|RUA CADASTRO"));
    // Freight was not chosen, so it must still be C. Item 10 changes only its CFOP and item 11
    // only its `nficstcod`, from 00 to 60.
    EXPECT_EQ(Texto(QStringLiteral("select nfobs || '|' || nftipofrete || '|' || string_agg("
                                   "nfiprocod || ':' || nficfopcod || ':' || nficstcod || ':' || "
                                   "nfigtcst, ',' order by nfiprocod) from nf join nfi on "
                                   "nfinfcod = nfcod where nfcod = :0 group by nfobs, "
                                   "nftipofrete"),
                    nf),
              QStringLiteral("OBS CORRIGIDA|C|10:5405:60:60,11:5102:60:60"));
    // An invoice letter leaves the service note column null. The time is only tested for presence,
    // because its value changes with each run.
    EXPECT_EQ(Texto(QStringLiteral("select nfccenfcod || '|' || nfccecadusuparcod || '|' || "
                                   "(nfcceservcod is null) || '|' || (nfccecadhorario is not "
                                   "null) from nfcce where nfccecod = :0"),
                    primeira.Codigo),
              QStringLiteral("%1|%2|true|true").arg(nf).arg(Usuario));

    // The second letter is number 2; nothing changed and no freight: a letter without rows.
    TDadosCarta vazia = DadosNota(nf);
    const TCartaGravada segunda = GravaCartaCorrecao(vazia, Usuario);
    EXPECT_EQ(segunda.Sequencia, 2);
    EXPECT_EQ(segunda.Itens, 0);
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from nfccei where nfcceinfccecod = :0"),
                      segunda.Codigo),
              0);
    // The function returns the letter's code, not its sequence number, and 0 for a document
    // without letters, such as the invoice created in the next line.
    EXPECT_EQ(UltimaCartaCorrecao(TDocumentoCarta::Nota, nf), segunda.Codigo);
    EXPECT_EQ(UltimaCartaCorrecao(TDocumentoCarta::Nota, NotaCarta(502)), 0);
}

// "CIF" on a "C" invoice is recorded as C → C; a party that is not a client has its own
// address corrected, and an "F" invoice corrected to CIF stores "C".
TEST_F(CartaCorrecaoTest, FreteEEnderecoDeParceiroQueNaoEhCliente)
{
    const int nf = NotaCarta(511);
    TDadosCarta d = DadosNota(nf);
    d.Novo.Frete = QStringLiteral("C");
    const TCartaGravada c = GravaCartaCorrecao(d, Usuario);
    EXPECT_EQ(Linhas(c.Codigo), QStringLiteral("1|TIPO_FRETE|nf|%1|C|C|No campo Tipo de Frete, "
                                               "onde se lê: C leia-se: C")
                                    .arg(nf));

    const int outra = NotaCarta(512, OutroParceiro, "F");
    TDadosCarta p = DadosNota(outra);
    // `DadosNota` fills in C as the current freight, so it is replaced to agree with the invoice
    // just created with F.
    p.Atual.Frete = QStringLiteral("F");
    p.Novo.Frete = QStringLiteral("C");
    p.Novo.Endereco = QStringLiteral("RUA NOVA DO PARCEIRO");
    p.Novo.Fone = QStringLiteral("6244440000");
    GravaCartaCorrecao(p, Usuario);
    EXPECT_EQ(Texto(QStringLiteral("select parrua || '|' || parfone from par where parcod = :0"),
                    OutroParceiro),
              QStringLiteral("RUA NOVA DO PARCEIRO|6244440000"));
    EXPECT_EQ(Texto(QStringLiteral("select nftipofrete from nf where nfcod = :0"), outra), "C");
    // The client's delivery address must be untouched: the correction of the other party may not
    // spill over into `cli`.
    EXPECT_EQ(Texto(QStringLiteral("select cliruaent from cli where cliparcod = :0"), Cliente),
              QStringLiteral("RUA 1"));
}

// A correction the database refuses (a CFOP not registered) undoes the corrections made
// before it and records no letter; the refusal reaches the caller.
TEST_F(CartaCorrecaoTest, FalhaDesfazTodasAsCorrecoesComACarta)
{
    const int nf = NotaCarta(521);
    TDadosCarta d = DadosNota(nf);
    d.Novo.Endereco = QStringLiteral("RUA QUE NAO FICA");
    d.Novo.Obs = QStringLiteral("OBS QUE NAO FICA");
    // The package makes the update hit the item's row. An update that matched no row would give
    // the database nothing to refuse, and the failure under test would not happen.
    d.Itens[0].Embalagem = emb10[0];
    // Items are collected after the address and the observation, so both of those updates have
    // already run when this CFOP is refused, and there is something to undo.
    d.Itens[0].CfopNovo = 9999;
    EXPECT_FALSE(MensagemDe([&] { GravaCartaCorrecao(d, Usuario); }).isEmpty());
    EXPECT_FALSE(dbvux().InTransaction());
    EXPECT_EQ(Texto(QStringLiteral("select cliruaent from cli where cliparcod = :0"), Cliente),
              QStringLiteral("RUA 1"));
    EXPECT_EQ(Texto(QStringLiteral("select nfobs from nf where nfcod = :0"), nf),
              QStringLiteral("OBS ORIGINAL"));
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from nfcce")), 0);
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from nfccei")), 0);
    // The next letter is still number 1.
    d.Itens[0].CfopNovo = 5405;
    // The same data with a registered CFOP now saves, and the failed attempt has used up no
    // number.
    EXPECT_EQ(GravaCartaCorrecao(d, Usuario).Sequencia, 1);
}

// A service note: "OBS" of kind "serv", "TIPO_FRETE" of kind "nf" storing "0"/"1", the CFOP
// of a service; its letters numbered apart from the invoice's; a cancelled note refused.
TEST_F(CartaCorrecaoTest, NotaDeServicoTemSuasDiferencasENumeracaoPropria)
{
    const int nf = NotaCarta(531);
    // Gives the invoice its letter number 1 first, so the 1 expected for the service note below
    // proves that the two are counted apart.
    GravaCartaCorrecao(DadosNota(nf), Usuario);
    const int serv = NotaServicoCarta(41);
    TDadosCarta d;
    d.Documento = TDocumentoCarta::Servico;
    d.Codigo = serv;
    d.Atual.Frete = QStringLiteral("C");
    d.Atual.Obs = QStringLiteral("OBS SERVICO");
    d.Novo.Frete = QStringLiteral("F");
    d.Novo.Obs = QStringLiteral("OBS SERVICO CORRIGIDA");
    // Only the first service gets a new CFOP; the 0 of the second leaves its 5933 as it is.
    d.Itens = {{ServicoA, 0, 5933, 6933, {}, {}}, {ServicoB, 0, 5933, 0, {}, {}}};
    const TCartaGravada c = GravaCartaCorrecao(d, Usuario);
    EXPECT_EQ(c.Sequencia, 1);
    EXPECT_EQ(Linhas(c.Codigo),
              QStringLiteral("1|TIPO_FRETE|nf|%1|C|F|No campo Tipo de Frete, onde se lê: C "
                             "leia-se: F\n"
                             "2|OBS|serv|%1|OBS SERVICO|OBS SERVICO CORRIGIDA|No campo "
                             "observação, onde se lê: OBS SERVICO leia-se: OBS SERVICO "
                             "CORRIGIDA\n"
                             "3|CFOP|servi|%2|5933|6933|Serviço:%2. No campo CFOP, onde se lê: "
                             "5933 leia-se: 6933")
                  .arg(serv)
                  .arg(ServicoA));
    EXPECT_EQ(Texto(QStringLiteral("select servtipofrete || '|' || servobs || '|' || "
                                   "string_agg(servicfopcod::text, ',' order by "
                                   "serviproservcod) from serv join servi on serviservcod = "
                                   "servcod where servcod = :0 group by servtipofrete, servobs"),
                    serv),
              QStringLiteral("1|OBS SERVICO CORRIGIDA|6933,5933"));
    // In SQL a null operand makes the whole concatenation null, so the empty invoice code is
    // turned into "-" to keep the rest comparable.
    EXPECT_EQ(Texto(QStringLiteral("select coalesce(nfccenfcod::text, '-') || '|' || "
                                   "nfcceservcod from nfcce where nfccecod = :0"),
                    c.Codigo),
              QStringLiteral("-|%1").arg(serv));

    // Starts from the F saved by the previous letter and goes back to C, which must be stored as
    // "0". With observation and items cleared, freight is the only correction.
    d.Atual.Frete = QStringLiteral("F");
    d.Novo.Frete = QStringLiteral("C");
    d.Novo.Obs.clear();
    d.Itens.clear();
    EXPECT_EQ(GravaCartaCorrecao(d, Usuario).Sequencia, 2);
    EXPECT_EQ(Texto(QStringLiteral("select servtipofrete from serv where servcod = :0"), serv),
              "0");
    // The invoice goes from 1 to 2 although the service note had two letters saved in between.
    EXPECT_EQ(GravaCartaCorrecao(DadosNota(nf), Usuario).Sequencia, 2);

    d.Codigo = NotaServicoCarta(42, "EX");
    EXPECT_EQ(MensagemDe([&] { GravaCartaCorrecao(d, Usuario); }),
              QStringLiteral("Nota de serviço não encontrada ou cancelada."));
    EXPECT_EQ(
        Inteiro(QStringLiteral("select count(*) from nfcce where nfcceservcod = :0"), d.Codigo), 0);
}

// Two stations: the first saves its letter inside a transaction still open; the second's
// save waits on the locked rows and, once the first commits, counts its letter: 1 and 2.
TEST_F(CartaCorrecaoTest, DuasEstacoesNumeramCartasDaMesmaNotaEmSequencia)
{
    const int nf = NotaCarta(541);
    TDadosCarta d = DadosNota(nf);
    d.Novo.Obs = QStringLiteral("PRIMEIRA");
    auto outra = OutraConexao(30000);
    outra->StartTransaction();
    const TCartaGravada primeira = GravaCartaCorrecao(d, Usuario, *outra);
    // Confirms that the save left the caller's transaction open. Had it committed, the second save
    // would find no lock and the test would prove nothing about waiting.
    ASSERT_TRUE(outra->InTransaction());
    // The commit comes from another thread because the main one will be blocked inside the second
    // save. Were that save not to wait, it would not see the uncommitted letter and would also
    // take number 1.
    std::thread confirma([&outra] {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        outra->Commit();
    });
    d.Atual.Obs = QStringLiteral("PRIMEIRA");
    d.Novo.Obs = QStringLiteral("SEGUNDA");
    TCartaGravada segunda;
    // Capturing the error as text keeps an exception from skipping the join below; destroying a
    // thread that is still joinable ends the whole program.
    const QString erro = MensagemDe([&] { segunda = GravaCartaCorrecao(d, Usuario); });
    confirma.join();
    EXPECT_TRUE(erro.isEmpty()) << erro.toStdString();
    EXPECT_EQ(primeira.Sequencia, 1);
    EXPECT_EQ(segunda.Sequencia, 2);
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(nfcceseq::text, ',' order by nfcceseq) "
                                   "from nfcce where nfccenfcod = :0"),
                    nf),
              QStringLiteral("1,2"));
    // The second save writes after the first has committed, so its text is the one that remains.
    EXPECT_EQ(Texto(QStringLiteral("select nfobs from nf where nfcod = :0"), nf), "SEGUNDA");
}
