// The incoming invoice maintenance on stored entries: the save's checks as a table (totals as
// the screen shows them, the key's rules, dates and the two questions), the exit date's leave
// rule, items neither added, removed nor changed in quantity or product, the calculated PIS and
// COFINS, a key of another live entry, and two stations editing one invoice.
#include "receiving/imports/tests/NotasGravadasTestSupport.h"

#include "documents/core/FisDFeUtil.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "receiving/imports/DMManNFEnt.h"

#include <memory>

namespace notas_teste {
namespace {

// A valid key of the supplier's invoice `numero`, series `serie`.
QString ChaveValida(int numero, int serie)
{
    // The pieces add up to 43 digits: 2 + 4 + 14 + 2 + 3 + 9 + 1 + 8. Series and number are
    // zero-padded to fixed widths, so invoice 901 of series 1 contributes "001" and "000000901";
    // without the padding the later digits would shift.
    const QString corpo = QStringLiteral("35") + QStringLiteral("2612") +
                          QStringLiteral("44555666000100") + QStringLiteral("55") +
                          QStringLiteral("%1").arg(serie, 3, 10, QLatin1Char('0')) +
                          QStringLiteral("%1").arg(numero, 9, 10, QLatin1Char('0')) +
                          QStringLiteral("1") + QStringLiteral("12345678");
    int digito = 0;
    // The check digit is computed over those 43 digits and comes back through the first argument;
    // appended last, it makes the key 44 digits long.
    CalcularDigitoChave(digito, corpo);
    return corpo + QString::number(digito);
}

// Holds the module under edit in dm_. Edita must run before Nf or Chave, which dereference dm_
// with no null test; the table's lambdas reach the same module through the fixture.
class ManNFEntTest : public NotasGravadasTest
{
public:
    // An entry of `operacao` with two items worth 40,00 and 60,00.
    static int Entrada(int operacao, int numero, int diasAtras = 2)
    {
        const int nfcod = Nota(operacao, numero, QStringLiteral("SA"), QStringLiteral("T"),
                               Fornecedor, diasAtras);
        // 40 and 60 are whole line values, not unit prices: with 2 and 5 units the invoice still
        // totals 100, the sum PisECofinsCalculados expects.
        Item(nfcod, 1, ProdutoCaixa, 2, 40);
        Item(nfcod, 2, ProdutoSemLote, 5, 60);
        return nfcod;
    }

    TDMManNFEnt &Edita(int nfcod)
    {
        // The assignment destroys the module of an earlier call, so a reference returned by that
        // call must not be used afterwards.
        dm_ = std::make_unique<TDMManNFEnt>();
        dm_->Carrega(nfcod);
        EXPECT_TRUE(dm_->Alterar());
        return *dm_;
    }

    TField &Nf(const char *c) { return dm_->QueryNF->FieldByName(QString::fromLatin1(c)); }
    TField &Chave() { return dm_->QueryNFe->FieldByName(QStringLiteral("nfechave")); }

    std::unique_ptr<TDMManNFEnt> dm_;
};

// Each case stores a fresh invoice, edits it, queues the answers and saves; then both the message
// and what the database kept are compared.
TEST_F(ManNFEntTest, ConferenciasDaGravacao)
{
    struct Caso
    {
        const char *nome;
        int operacao;
        std::function<void(ManNFEntTest &)> edita;
        std::vector<int> respostas; // the questions' answers, in order
        QString desfecho;           // "" saved
        // An initializer of {} gives a null string and skips the look at the stored key; "" is
        // empty but not null, so the empty key case is still checked.
        QString chaveGravada;       // the stored key when saved (nullptr: not looked at)
    };
    const auto chave = [](const QString &c) {
        return [c](ManNFEntTest &t) { t.Chave().SetAsString(c); };
    };
    // Both arguments count days back from today, at midnight. A negative one lies ahead: dias(2,
    // -1) leaves tomorrow, while an exit of 0 is today at 00:00 and so not later than now.
    const auto dias = [](int emissao, int saida) {
        return [emissao, saida](ManNFEntTest &t) {
            const QDate hoje = QDate::currentDate();
            t.Nf("nfdtemi").SetAsDateTime(QDateTime(hoje.addDays(-emissao), QTime(0, 0)));
            t.Nf("nfdtsai").SetAsDateTime(QDateTime(hoje.addDays(-saida), QTime(0, 0)));
        };
    };
    const QString chave901 = ChaveValida(901, 1);
    const std::vector<Caso> casos = {
        {"totais que arredondam iguais passam",
         OpCompraG,
         [](ManNFEntTest &t) {
             t.Nf("nfbcicms").SetAsFloat(100.001);
             t.Nf("nfvlicms").SetAsFloat(10.004);
         },
         {},
         "",
         {}},
        {"10,004 contra 10,006 recusa",
         OpCompraG,
         [](ManNFEntTest &t) {
             // The items add up to 4.003 + 6.003 = 10.006, shown as 10,01, against a header of
             // 10.004, shown as 10,00. The raw difference is only 0.002, but the comparison works
             // on the rounded figures.
             ExecutaSQL(QStringLiteral("update nfi set nfivlicms = case nfiseq when 1 then 4.003 "
                                       "else 6.003 end where nfinfcod = :0"),
                        t.dm_->CodigoNota());
             // The items were changed directly in the database, so the module must load them and
             // enter editing again before the header is set; a load after that would discard the
             // 10.004.
             t.dm_->Carrega(t.dm_->CodigoNota());
             t.dm_->Alterar();
             t.Nf("nfvlicms").SetAsFloat(10.004);
         },
         {},
         "Campo :Vl ICMS. Valor do cabeçalho difere do somatório dos ítens.\r\nVl. Cab. "
         ":10,00\r\nVl. Itens:10,01\r\n",
         {}},
        {"desconto sem rótulo mostra a coluna",
         OpCompraG,
         [](ManNFEntTest &t) { t.Nf("nfvldesc").SetAsFloat(1); },
         {},
         "Campo :nfvldesc. Valor do cabeçalho difere do somatório dos ítens.\r\nVl. Cab. "
         ":1,00\r\nVl. Itens:0,00\r\n",
         {}},
        {"modelo 01 grava sem conferir a chave",
         OpCompraC,
         [](ManNFEntTest &t) {
             t.dm_->Modelo = QStringLiteral("01 - Formulário");
             t.Chave().SetAsString(QStringLiteral("123"));
         },
         {},
         "",
         "123"},
        {"operação G grava sem conferir a chave",
         OpCompraG,
         chave(QStringLiteral("123")),
         {},
         "",
         "123"},
        {"chave vazia aceita no modelo 55", OpCompraC, chave(QString()), {}, "", ""},
        {"chave com pontos gravada em dígitos",
         OpCompraC,
         chave(chave901.left(10) + QStringLiteral(".") + chave901.mid(10, 20) +
               QStringLiteral(" ") + chave901.mid(30)),
         {},
         "",
         chave901},
        {"chave com mais de 55 caracteres",
         OpCompraC,
         chave(QString(56, QLatin1Char('1'))),
         {},
         "Informe a chave da nota fiscal.",
         {}},
        {"chave de dígito errado",
         OpCompraC,
         chave(chave901.left(43) + QString::number((chave901.right(1).toInt() + 1) % 10)),
         {},
         "Chave Inválida.",
         {}},
        {"número da chave diferente",
         OpCompraC,
         chave(ChaveValida(902, 1)),
         {},
         "Número de Nota na chave diferente do número de nota informado.\r\nNúmero da Nota na "
         "chave  :902\r\nNúmero da Nota informado :901",
         {}},
        {"série da chave diferente",
         OpCompraC,
         chave(ChaveValida(901, 7)),
         {},
         "Série da Nota na chave diferente da série informada.\r\nSérie na chave  :7\r\nSérie "
         "informada :1",
         {}},
        {"saída antes da emissão",
         OpCompraG,
         dias(2, 3),
         {},
         "Data de emissão não pode ser posterior à data de saída.",
         {}},
        {"saída depois de agora",
         OpCompraG,
         dias(2, -1),
         {},
         "A data de saída não pode ser posterior à data atual.",
         {}},
        {"7 dias passam sem pergunta", OpCompraG, dias(7, 0), {}, "", {}},
        {"8 dias: pergunta, sim grava", OpCompraG, dias(8, 0), {mrYes}, "", {}},
        {"10 dias: pergunta, não recusa", OpCompraG, dias(10, 0), {mrNo}, "<abort>", {}},
        {"11 dias: a pergunta mais forte, sim grava", OpCompraG, dias(11, 0), {mrYes}, "", {}},
        {"11 dias: não recusa", OpCompraG, dias(11, 0), {mrNo}, "<abort>", {}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // every case on invoice 901, the previous one cancelled
        ExecutaSQL(QStringLiteral("update nf set nfsta = 'EX' where nfempparcod = 5001"));
        // Created after the cancelling update, which would otherwise mark this entry EX too.
        const int nfcod = Entrada(c.operacao, 901);
        Edita(nfcod);
        c.edita(*this);
        // The answers must be waiting before Gravar runs, because the questions come up inside it.
        for (int r : c.respostas)
            dialogs.AnswerForm(QStringLiteral("TFormMens"), TModalResult(r));
        const QString desfecho = Desfecho([&] { dm_->Gravar(this, QStringLiteral("OBS")); });
        EXPECT_EQ(desfecho, c.desfecho);
        // An answer still pending means that the expected question never appeared, for example if
        // the 8-day case were saved silently.
        EXPECT_EQ(dialogs.PendingAnswers(), 0);
        const QString obs = RetornaValorSQL(QStringLiteral("select coalesce(nfobs, '') from nf "
                                                           "where nfcod = :0"),
                                            nfcod)
                                .AsString();
        // The note text goes in with the same save, so a refused case must leave it empty. A null
        // QString compares equal to the '' that coalesce returns.
        EXPECT_EQ(obs, desfecho.isEmpty() ? QStringLiteral("OBS") : QString());
        if (desfecho.isEmpty() && !c.chaveGravada.isNull()) {
            EXPECT_EQ(RetornaValorSQL(QStringLiteral("select coalesce(max(nfechave), '') from "
                                                     "nfe where nfenfcod = :0"),
                                      nfcod)
                          .AsString(),
                      c.chaveGravada);
        }
        if (dm_->Editando())
            dm_->Cancela();
    }
}

// ConfereSaida returns its text, so the rule is tested without a save. The registration date
// limits the exit for OpCompraG but not for OpEntradaFiscal; the issue date limits both.
TEST_F(ManNFEntTest, SaidaDepoisDoCadastroSoEmEntradaFiscal)
{
    for (const auto &[operacao, esperado] :
         {std::pair{OpCompraG, QStringLiteral("A data de saída não pode ser posterior à data de "
                                              "cadastro.")},
          {OpEntradaFiscal, QString()}}) {
        TDMManNFEnt &dm = Edita(Entrada(operacao, 950 + operacao % 10));
        // Registration moves back three days, behind the exit date the entry was stored with, and
        // that alone triggers the first message.
        Nf("nfcadhorario").SetAsDateTime(QDateTime(QDate::currentDate().addDays(-3), QTime(0, 0)));
        EXPECT_EQ(dm.ConfereSaida(), esperado);
        // Exit and registration now fall on the same day, which satisfies the registration rule
        // and leaves only the issue date, two days ago, to object.
        Nf("nfdtsai").SetAsDateTime(QDateTime(QDate::currentDate().addDays(-3), QTime(0, 0)));
        EXPECT_EQ(dm.ConfereSaida(),
                  QStringLiteral("A data de saída não pode ser anterior à data de emissão."));
    }
}

TEST_F(ManNFEntTest, ItensNaoMudamQuantidadeProdutoNemNumero)
{
    const int nfcod = Entrada(OpCompraG, 960);
    TDMManNFEnt &dm = Edita(nfcod);
    TQuery &itens = *dm.QueryNFI;
    EXPECT_ANY_THROW(itens.Append());
    EXPECT_ANY_THROW(itens.Delete());
    for (const char *c : {"nfiqtde", "nfiprocod", "nfiuvecod"})
        EXPECT_ANY_THROW(itens.FieldByName(QString::fromLatin1(c)).SetAsFloat(1)) << c;
    // "S" or "N" only for the invoice's ICMS credit
    itens.Edit();
    EsperaMensagem(QStringLiteral("Valor inválido para o campo. Informe \"S\" ou \"N\"!"));
    EXPECT_ANY_THROW(itens.FieldByName(QStringLiteral("nfiaprovcredicms")).SetAsString("X"));
    itens.FieldByName(QStringLiteral("nfiaprovcredicms")).SetAsString(QStringLiteral("N"));
    itens.FieldByName(QStringLiteral("nficstcod")).SetAsString(QStringLiteral("060"));
    dm.Gravar(this, QString());
    EXPECT_EQ(Numero(QStringLiteral("select count(*) from nfi where nfinfcod = :0"), nfcod), 2);
    // One string covers three columns: 'N', '060' and the untouched quantity 2 give "N0602".
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select nfiaprovcredicms || nficstcod || nfiqtde "
                                             "from nfi where nfinfcod = :0 and nfiseq = 1"),
                              nfcod)
                  .AsString(),
              QStringLiteral("N0602"));
}

TEST_F(ManNFEntTest, PisECofinsCalculados)
{
    const int nfcod = Entrada(OpCompraG, 970);
    // by the rate over the base, or the quantity base times the unit value
    ExecutaSQL(QStringLiteral("update nfi set nfialiqpis = 1.65, nfibcpis = 200, nfialiqcofins = "
                              "7.6, nfibccofins = 0, nfibcqtcofins = 10, nfivlpautacofins = 0.5 "
                              "where nfinfcod = :0 and nfiseq = 1"),
               nfcod);
    TDMManNFEnt dm;
    dm.Carrega(nfcod);
    // PIS is 200 × 1.65 / 100 = 3.30. COFINS has a rate of 7.6 but a zero base, so the quantity
    // applies: 10 × 0.5 = 5. These reads rely on the query standing on item 1 after the load.
    EXPECT_DOUBLE_EQ(dm.QueryNFI->FieldByName(QStringLiteral("vlpis")).AsFloat(), 3.3);
    EXPECT_DOUBLE_EQ(dm.QueryNFI->FieldByName(QStringLiteral("vlcofins")).AsFloat(), 5);
    EXPECT_EQ(dm.QueryNFI->FieldByName(QStringLiteral("estaprovcredicms")).AsString(),
              QStringLiteral("S"));
    EXPECT_DOUBLE_EQ(dm.TotaisItens().ValorProduto, 100);
}

TEST_F(ManNFEntTest, ChaveDeOutraEntradaVivaRecusada)
{
    const int outra = Entrada(OpCompraC, 980);
    // The key carries number 981 but is stored on invoice 980. When 981 uses it, the number check
    // passes and only the duplicate check can refuse.
    ExecutaSQL(QStringLiteral("insert into nfe (nfenfcod, nfenfempparcod, nfechave) values (:0, "
                              "5001, :1)"),
               VarArrayOf({outra, ChaveValida(981, 1)}));
    const int nfcod = Entrada(OpCompraC, 981);
    Edita(nfcod);
    Chave().SetAsString(ChaveValida(981, 1));
    EXPECT_EQ(Desfecho([&] { dm_->Gravar(this, QStringLiteral("X")); }),
              QStringLiteral("Nota Fiscal já cadastrada."));
    // the other entry cancelled, the key is free
    ExecutaSQL(QStringLiteral("update nf set nfsta = 'EX' where nfcod = :0"), outra);
    // The same edit is saved again with no new Alterar and no new key, so the refusal must have
    // kept both the editing state and the typed key.
    EXPECT_EQ(Desfecho([&] { dm_->Gravar(this, QStringLiteral("X")); }), QString());
}

TEST_F(ManNFEntTest, DuasEstacoesASegundaRecusada)
{
    const int nfcod = Entrada(OpCompraG, 990);
    TDMManNFEnt &primeira = Edita(nfcod);
    TDMManNFEnt segunda;
    // Both modules load the invoice before either saves, so they start from the same row. primeira
    // is the fixture's dm_, segunda a separate module.
    segunda.Carrega(nfcod);
    ASSERT_TRUE(segunda.Alterar());
    primeira.QueryNF->FieldByName(QStringLiteral("nfvol")).SetAsFloat(3);
    segunda.QueryNF->FieldByName(QStringLiteral("nfvol")).SetAsFloat(4);
    primeira.Gravar(this, QStringLiteral("PRIMEIRA"));
    // The row no longer matches what the second module loaded, so its save is refused instead of
    // overwriting the first one.
    EXPECT_EQ(Desfecho([&] { segunda.Gravar(&segunda, QStringLiteral("SEGUNDA")); }),
              TUpdateSQL::RecordChangedMessage());
    EXPECT_EQ(
        RetornaValorSQL(QStringLiteral("select nfvol || nfobs from nf where nfcod = :0"), nfcod)
            .AsString(),
        QStringLiteral("3PRIMEIRA"));
}

} // namespace
} // namespace notas_teste
