// Anticipation of titles and its reversal: "f_calcular_juros" as a table of cases, the
// movements each kind of title posts, the refusals before and under the document's lock, the
// reversal's amount, register and status, the deletion of an anticipated document, and two
// workstations anticipating one document at once.
#include "core/tests/ValidacaoTestSupport.h"
#include "finance/documents/tests/AntecipacaoTestSupport.h"

#include "core/data/Sessao.h"
#include "finance/documents/ServicoAntecipacao.h"
#include "finance/receivables/DMDoc.h"
#include "platform/db/TMemTable.h"
#include "platform/rtl/Exceptions.h"
#include "testsupport/EstacoesConcorrentes.h"
#include "testsupport/TestDatabase.h"

namespace {

using namespace AntecipacaoTeste;

// The stations wait on this number in EsperaBarreira and the parent test passes the same one to
// RodaEstacoes, so both sides must share it or the stations would not meet at one barrier.
constexpr int BarreiraAntecipacao = 84071;
// The default date is tied to the expected values: a title due 19/04/2026 is exactly 30 days away,
// so interest is simply value times rate, and one due 19/05/2026 is 60 days away. Moving it
// changes nearly all the amounts expected below.
const QDate Antecipacao(2026, 3, 20);

// One entry of the list that Antecipar takes. The card rate defaults to 0, so cheque and bank slip
// cases can leave it out.
TServicoAntecipacao::TDocumentoAntecipacao
LinhaAntecipacao(int doc, double taxa, double taxaCartao = 0, const QDate &data = Antecipacao)
{
    TServicoAntecipacao::TDocumentoAntecipacao d;
    d.Documento = doc;
    d.DataAntecipacao = data;
    d.Taxa = taxa;
    d.TaxaCartao = taxaCartao;
    return d;
}

// Status, doccxmvcod's movement (sigla, value), holder register, rates, anticipation date and
// the launch moment.
QString SituacaoAntecipacao(int doc)
{
    // One string covers the whole state of the document. The left joins keep the row when there is
    // no movement, and the coalesces are needed because a single null would turn the whole
    // concatenation into null; a missing movement or date reads as "-", a missing register or rate
    // as 0.
    return Texto(QStringLiteral(
                     "select d.docsta || ' ' || coalesce(t.tcxmvsigla || m.cxmvtipo || ':' || "
                     "m.cxmvv, '-') || ' ' || coalesce(d.docdonocxcod, 0) || ' ' || "
                     "coalesce(d.doctaxaantecip, 0) || ' ' || coalesce(d.doctaxacartao, 0) || ' ' "
                     "|| coalesce(d.docantecipdt::text, '-') || ' ' || d.docdlan from doc d left "
                     "join cxmv m on m.cxmvcod = d.doccxmvcod left join tcxmv t on t.tcxmvcod = "
                     "m.cxmvtcxmvcod where d.doccod = :0"),
                 Variant(doc));
}

// Anticipations call TServicoAntecipacao directly, while reversals go through TDMDoc with an
// in-memory grid, so a test that uses both also checks that the data module understands what the
// service wrote.
class ServicoAntecipacaoTest : public AntecipacaoTest
{
protected:
    // The reversal grid of TFormEstAnt for the documents, each with its amount.
    void Estorna(const QList<QPair<int, double>> &docs, bool mesmaData,
                 const QDate &data = QDate(2026, 3, 25))
    {
        // The grid and the data module are built anew on each call, so nothing carries over from
        // one reversal to the next but the database.
        TMemTable grade;
        CamposGrade(grade);
        for (const auto &[doc, valor] : docs)
            BaixaTeste::Linha(grade, doc, valor);
        TDMDoc dm;
        // With mesmaData true the reversal takes the date of the anticipation and the date passed
        // here has no effect: the cases that pass true leave the default of 25/03 and still expect
        // 20/03.
        dm.EstornarAntecipacoes(grade, mesmaData, QDateTime(data, QTime(0, 0)));
    }
};

} // namespace

// Days from the anticipation date to the due date (0 when already due), compound and simple
// interest at a monthly rate, a month of 30 days, in cents.
TEST_F(ServicoAntecipacaoTest, FuncaoCalcularJuros)
{
    struct Caso
    {
        double valor;
        double taxa;
        const char *antecipacao;
        const char *vencimento;
        const char *tipo;
        const char *esperado; // days:interest
    };
    // Two months of 2 % on 1000 tell the kinds apart: compound gives 1000 x (1.02 x 1.02 - 1) =
    // 40.40, simple gives 1000 x 0.02 x 2 = 40.00. At 30 days both give 20.00. For 15 days at 1 %
    // on 100 the compound value is 0.4988, rounded to 0.50. The last case shows that a lower-case
    // type is accepted.
    const Caso casos[] = {
        {1000, 2, "2026-03-01", "2026-03-31", "C", "30:20.00"},
        {1000, 2, "2026-03-01", "2026-03-31", "S", "30:20.00"},
        {1000, 2, "2026-03-01", "2026-04-30", "C", "60:40.40"},
        {1000, 2, "2026-03-01", "2026-04-30", "S", "60:40.00"},
        {1000, 2, "2026-03-31", "2026-03-01", "C", "0:0.00"},
        {1000, 2, "2026-03-31", "2026-03-01", "S", "0:0.00"},
        {1000, 0, "2026-03-01", "2026-04-30", "C", "60:0.00"},
        {100, 1, "2026-03-01", "2026-03-16", "C", "15:0.50"},
        {100, 1, "2026-03-01", "2026-03-16", "s", "15:0.50"},
    };
    for (const Caso &c : casos) {
        // The casts fix the argument types, since the values are bound as doubles and text. Days
        // and interest are compared as text, so the two decimals of the result are checked along
        // with its value.
        const QString r = Texto(
            QStringLiteral("select fcalcjurosnumdias || ':' || fcalcjurosvljuros from "
                           "f_calcular_juros(cast(:0 as numeric),cast(:1 as numeric),DATE(:2),"
                           "DATE(:3),CAST(:4 as TEXT))"),
            VarArrayOf({Variant(c.valor), Variant(c.taxa),
                        Variant(QString::fromLatin1(c.antecipacao)),
                        Variant(QString::fromLatin1(c.vencimento)),
                        Variant(QString::fromLatin1(c.tipo))}));
        // All cases fail on this same line, so the inputs are printed to tell which one it was.
        EXPECT_EQ(r, QString::fromLatin1(c.esperado))
            << c.valor << " " << c.taxa << " " << c.antecipacao << " " << c.vencimento << " "
            << c.tipo;
    }
    // An unknown interest type must raise an error in the database; a result of 0 would let a
    // wrong type pass as an anticipation without interest.
    EXPECT_THROW(Texto(QStringLiteral("select fcalcjurosvljuros from f_calcular_juros(100, 1, "
                                      "current_date, current_date + 30, 'X')")),
                 Exception);
}

// A card title of 100,00 at a 2,5 % fee with 1,00 of interest: the credit of its value, the
// interest and fee debits on their accounts, doccxmvcod on the credit, the launch moment kept,
// the history rows and the register's net value.
TEST_F(ServicoAntecipacaoTest, CartaoComJurosETaxa)
{
    const int doc = Titulo(100, TipoCartao, QDate(2026, 4, 19));
    // The last argument chooses compound interest; false is simple. Over 30 days, 1 % of 100 gives
    // 1.00 of interest, and the card fee is 2.5 % of the value whatever the term, 2.50.
    TServicoAntecipacao::Antecipar({LinhaAntecipacao(doc, 1, 2.5)}, CaixaBanco,
                                   TServicoAntecipacao::Cartao, false);
    // An entry reads as the movement type's code followed by C or D, then value, account, register
    // and date: "ANCRC" is type ANCR as a credit. The credit goes to account 844, the interest to
    // 846 and the card fee to 847.
    EXPECT_EQ(MovimentosAntecipacao(doc),
              QStringLiteral("ANCRC:100.00:844:7402:2026-03-20,ANCRD:1.00:846:7402:2026-03-20,"
                             "ANCRD:2.50:847:7402:2026-03-20"));
    // The launch moment has a time other than midnight, so an update that kept the date but
    // dropped the time would show here.
    EXPECT_EQ(SituacaoAntecipacao(doc),
              QStringLiteral("AN ANCRC:100.00 7402 1.0000 2.50 2026-03-20 00:00:00 "
                             "2026-03-01 14:35:20"));
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(docsdocsta, ',' order by docsd) from docs "
                                   "where docsdoccod = :0"),
                    Variant(doc)),
              QStringLiteral("LA,AN"));
    // The distinct makes this a check on all three movements: if one had another text or another
    // person code, a second item would appear in the list.
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(distinct s.cxmvsobs || ':' || "
                                   "s.cxmvsparcod, ',') from cxmvs s join cxmv m on m.cxmvcod = "
                                   "s.cxmvscxmvcod where m.cxmvdoccod = :0"),
                    Variant(doc)),
              QStringLiteral("Movimento referente a Antecipação de Títulos.:5401"));
    // 100.00 of credit less 1.00 of interest and 2.50 of fee leaves 96.50.
    EXPECT_EQ(
        Texto(QStringLiteral("select round(sum(case when cxmvtipo = 'C' then cxmvv else -cxmvv "
                             "end), 2)::text from cxmv where cxmvdoccod = :0"),
              Variant(doc)),
        QStringLiteral("96.50"));
    // The conditions are counted together, so a single user or date field left unfilled gives 0.
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from doc where doccod = :0 and "
                                     "docantecipusuparcod = 5401 and docdonousuparcod = 5401 and "
                                     "docfunparcod = 5401 and docdonodt is not null"),
                      Variant(doc)),
              1);
}

// Which debits each case posts: a rate of 0, a card type without fee, a cheque of a type that
// carries a card rate, a document already due, a bank slip compounded.
TEST_F(ServicoAntecipacaoTest, DebitosPorCaso)
{
    // tipoTitulo is the kind the service is told to anticipate, tipoCobranca the charge type
    // stored on the document. They are separate inputs, and the debits depend on the kind as well
    // as on the rates.
    struct Caso
    {
        const char *nome;
        int tipoTitulo;
        int tipoCobranca;
        double taxa;
        double taxaCartao;
        QDate vencimento;
        QString esperado;
    };
    // On 200.00, a 2.5 % fee is 5.00 and 3 % for 30 days is 6.00. A debit that would be zero is
    // not posted at all: the title due on 10/03 has no days left on 20/03 and gets the credit
    // alone. A card rate is ignored for a cheque. The slip over 60 days gives 200 x (1.02 x 1.02 -
    // 1) = 8.08, where simple interest would give 8.00.
    const QList<Caso> casos = {
        {"taxa zero", TServicoAntecipacao::Cartao, TipoCartao, 0, 2.5, QDate(2026, 4, 19),
         QStringLiteral("ANCRC:200.00:844:7402:2026-03-20,ANCRD:5.00:847:7402:2026-03-20")},
        {"cartao sem taxa", TServicoAntecipacao::Cartao, TipoCartaoSemTaxa, 3, 0,
         QDate(2026, 4, 19),
         QStringLiteral("ANCRC:200.00:844:7402:2026-03-20,ANCRD:6.00:846:7402:2026-03-20")},
        {"nenhum", TServicoAntecipacao::Cheque, TipoCheque, 0, 3, QDate(2026, 4, 19),
         QStringLiteral("ANCHC:200.00:844:7402:2026-03-20")},
        {"cheque com taxa de cartao", TServicoAntecipacao::Cheque, TipoCheque, 3, 3,
         QDate(2026, 4, 19),
         QStringLiteral("ANCHC:200.00:844:7402:2026-03-20,ANCHD:6.00:846:7402:2026-03-20")},
        {"vencido", TServicoAntecipacao::Boleto, TipoBoleto, 3, 0, QDate(2026, 3, 10),
         QStringLiteral("ANBOC:200.00:844:7402:2026-03-20")},
        {"boleto composto 60 dias", TServicoAntecipacao::Boleto, TipoBoleto, 2, 0,
         QDate(2026, 5, 19),
         QStringLiteral("ANBOC:200.00:844:7402:2026-03-20,ANBOD:8.08:846:7402:2026-03-20")},
    };
    // The documents pile up in the database across the cases; this is harmless because the checks
    // select by document code.
    for (const Caso &c : casos) {
        const int doc = Titulo(200, c.tipoCobranca, c.vencimento);
        // The case name is also an input: "composto" in it turns on compound interest, so renaming
        // the last case would change its debit from 8.08 to 8.00.
        TServicoAntecipacao::Antecipar(
            {LinhaAntecipacao(doc, c.taxa, c.taxaCartao)}, CaixaBanco, c.tipoTitulo,
            QString::fromLatin1(c.nome).contains(QStringLiteral("composto")));
        EXPECT_EQ(MovimentosAntecipacao(doc), c.esperado) << c.nome;
        // doccxmvcod is the credit, whatever follows it.
        EXPECT_EQ(Texto(QStringLiteral("select m.cxmvtipo || m.cxmvv from doc d join cxmv m on "
                                       "m.cxmvcod = d.doccxmvcod where d.doccod = :0"),
                        Variant(doc)),
                  QStringLiteral("C200.00"))
            << c.nome;
    }
}

// The configuration each kind needs, in the screen's order; a document changed by another
// station since it was listed refuses the whole run; a closed register too.
TEST_F(ServicoAntecipacaoTest, Recusas)
{
    struct Caso
    {
        const char *preparo;
        int tipoTitulo;
        QString mensagem;
    };
    // Each preparation removes one setting and leaves the others in place, so the message
    // identifies the check that refused. The document is a card title in all five cases; the
    // message follows the kind passed to the service.
    const QList<Caso> casos = {
        {"update confconta set confcontaanteciptittaxa = null", TServicoAntecipacao::Cheque,
         QStringLiteral("Para essa operação é necessário cadastrar conta de taxa para antecipação "
                        "de título.")},
        {"delete from tcxmv where tcxmvsigla = 'ANCH'", TServicoAntecipacao::Cheque,
         QStringLiteral("Para essa operação é necessário cadastrar tipo de movimentação de caixa "
                        "\"ANCH\" para antecipação de Cheque.")},
        {"delete from tcxmv where tcxmvsigla = 'ANBO'", TServicoAntecipacao::Boleto,
         QStringLiteral("Para essa operação é necessário cadastrar tipo de movimentação de caixa "
                        "\"ANBO\" para antecipação de Boleto.")},
        {"update confconta set confcontataxacartao = null", TServicoAntecipacao::Cartao,
         QStringLiteral("Para essa operação é necessário cadastrar conta de taxa de operação para "
                        "antecipação de cartão.")},
        {"delete from tcxmv where tcxmvsigla = 'ANCR'", TServicoAntecipacao::Cartao,
         QStringLiteral("Para essa operação é necessário cadastrar tipo de movimentação de caixa "
                        "\"ANCR\" para antecipação de Cartão.")},
    };
    for (const Caso &c : casos) {
        // The base data is put back before each case, or the setting removed by the previous one
        // would still be missing and its refusal would come first.
        LimpaAntecipacao();
        ExecutaSQL(QString::fromLatin1(c.preparo));
        const int doc = Titulo(50, TipoCartao, QDate(2026, 4, 19));
        try {
            TServicoAntecipacao::Antecipar({LinhaAntecipacao(doc, 1, 2.5)}, CaixaBanco,
                                           c.tipoTitulo, true);
            // Reached when nothing was refused. A try block is used in place of EXPECT_THROW
            // because the text of the message matters too.
            ADD_FAILURE() << c.preparo;
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), c.mensagem) << c.preparo;
        }
        // The configuration is checked before anything is posted, so a refusal leaves no cash
        // movement.
        EXPECT_EQ(Inteiro("select count(*) from cxmv"), 0) << c.preparo;
    }

    LimpaAntecipacao();
    const int primeiro = Titulo(50, TipoCheque, QDate(2026, 4, 19));
    const int antecipado = Titulo(60, TipoCheque, QDate(2026, 4, 19));
    const int baixado = Titulo(70, TipoCheque, QDate(2026, 4, 19));
    ExecutaSQL(QStringLiteral("update doc set docsta = 'AN' where doccod = :0"),
               Variant(antecipado));
    ExecutaSQL(QStringLiteral("update doc set docdbai = '2026-03-18' where doccod = :0"),
               Variant(baixado));
    // The second document still has status LA: a filled docdbai is enough to refuse it, and the
    // message then quotes a status that looks normal.
    const QList<QPair<int, QString>> recusas = {{antecipado, QStringLiteral("AN")},
                                                {baixado, QStringLiteral("LA")}};
    for (const auto &[doc, status] : recusas) {
        try {
            // The valid document comes first in the list, so the refusal of the second must also
            // leave the first untouched, which is checked after the last refusal.
            TServicoAntecipacao::Antecipar(
                {LinhaAntecipacao(primeiro, 1), LinhaAntecipacao(doc, 1)}, CaixaBanco,
                TServicoAntecipacao::Cheque, true);
            ADD_FAILURE();
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), QStringLiteral("O Documento: N%1 está com a situação %2 e não "
                                                  "pode ser antecipado.")
                                       .arg(doc)
                                       .arg(status));
        }
    }
    // The register closed on the anticipation date.
    try {
        // The date of the anticipation decides, not today's: 10/03 falls in the closed period of
        // this register, although the document itself could be anticipated.
        TServicoAntecipacao::Antecipar({LinhaAntecipacao(primeiro, 1, 0, QDate(2026, 3, 10))},
                                       CaixaLoja, TServicoAntecipacao::Cheque, true);
        ADD_FAILURE();
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Data de Lançamento não permitida. Caixa fechado."));
    }
    // Covers the three refusals above together: none may leave a movement, not even for the valid
    // document.
    EXPECT_EQ(Inteiro("select count(*) from cxmv"), 0);
    // "LA0" means the status is unchanged and doccxmvcod is still null.
    EXPECT_EQ(Texto(QStringLiteral("select docsta || coalesce(doccxmvcod, 0) from doc where "
                                   "doccod = :0"),
                    Variant(primeiro)),
              QStringLiteral("LA0"));
    // A refusal must end its transaction, or the following statements on this shared connection
    // would run inside it.
    EXPECT_FALSE(dbvux().InTransaction());
}

// The reversal: the credit's register and date, the amount given (the credit's unless
// changed), never the interest debit; the earlier status; no credit left: the status only.
TEST_F(ServicoAntecipacaoTest, EstornoPorCaso)
{
    // A cheque at 3 % simple interest for 30 days, so 200.00 gives a credit of 200.00 and an
    // interest debit of 6.00. Cheques have no card fee, which leaves one debit to tell apart from
    // the credit.
    const auto antecipa = [](double valor, int caixa = CaixaBanco,
                             const QDate &data = Antecipacao) {
        const int doc = Titulo(valor, TipoCheque, QDate(2026, 4, 19));
        TServicoAntecipacao::Antecipar({LinhaAntecipacao(doc, 3, 0, data)}, caixa,
                                       TServicoAntecipacao::Cheque, false);
        return doc;
    };
    // Movement type 9403 selects the reversals among the document's movements. string_agg over no
    // rows gives null, so "-" means that nothing was reversed.
    const auto estornos = [](int doc) {
        return Texto(QStringLiteral("select coalesce(string_agg(m.cxmvtipo || ':' || m.cxmvv || "
                                    "':' || m.cxmv_conta_id || ':' || m.cxmvcxcod || ':' || "
                                    "m.cxmv_d_conc || ':' || m.cxmvobs, ',' order by m.cxmvcod), "
                                    "'-') from cxmv m where m.cxmvdoccod = :0 and "
                                    "m.cxmvtcxmvcod = 9403"),
                     Variant(doc));
    };
    const auto status = [](int doc) {
        return Texto(QStringLiteral("select docsta from doc where doccod = :0"), Variant(doc));
    };

    // The whole credit, dated as the anticipation; the interest debit (6,00) stays.
    const int inteiro = antecipa(200);
    Estorna({{inteiro, 200}}, true);
    // The reversal of a credit is a debit in the same register, but on account 843 and not on the
    // 844 of the anticipation.
    EXPECT_EQ(estornos(inteiro),
              QStringLiteral("D:200.00:843:7402:2026-03-20:Movimento lançado referente a estorno"));
    EXPECT_EQ(status(inteiro), QStringLiteral("LA"));
    // Counting exactly one shows that the interest debit was neither cancelled nor posted again.
    EXPECT_EQ(MovimentosAntecipacao(inteiro).count(QStringLiteral("ANCHD:6.00")), 1);

    // A partial amount, on the chosen date.
    const int parcial = antecipa(200);
    Estorna({{parcial, 150.5}}, false, QDate(2026, 3, 25));
    EXPECT_EQ(estornos(parcial),
              QStringLiteral("D:150.50:843:7402:2026-03-25:Movimento lançado referente a estorno"));
    // The status goes back even though 49.50 of the 200.00 credit was not reversed.
    EXPECT_EQ(status(parcial), QStringLiteral("LA"));

    // Only the interest debit left live: no cash, the status back.
    const int semCredito = antecipa(200);
    // Status X takes the credit out of the live movements while the document stays anticipated and
    // still points to it.
    ExecutaSQL(QStringLiteral("update cxmv set cxmvsta = 'X' where cxmvdoccod = :0 and cxmvtipo "
                              "= 'C'"),
               Variant(semCredito));
    // The grid still asks for 200.00, but with no live credit the amount is not used.
    Estorna({{semCredito, 200}}, true);
    EXPECT_EQ(estornos(semCredito), QStringLiteral("-"));
    EXPECT_EQ(status(semCredito), QStringLiteral("LA"));

    // The history gives the status before the anticipation; none gives "LA".
    const int protestado = antecipa(80);
    // The added history row is dated 01/03, before the anticipation of 20/03, so the reversal has
    // a status other than the default to return to.
    ExecutaSQL(QStringLiteral("insert into docs values (5001, :0, 'PT', '2026-03-01 09:00', "
                              "5401)"),
               Variant(protestado));
    const int semHistorico = antecipa(90);
    ExecutaSQL(QStringLiteral("delete from docs where docsdoccod = :0"), Variant(semHistorico));
    // Both documents go in one run, so each must get its own earlier status and not that of its
    // neighbour.
    Estorna({{protestado, 80}, {semHistorico, 90}}, true);
    EXPECT_EQ(status(protestado), QStringLiteral("PT"));
    EXPECT_EQ(status(semHistorico), QStringLiteral("LA"));

    // An amount of 0 is refused.
    const int zero = antecipa(30);
    EXPECT_THROW(Estorna({{zero, 0}}, true), Exception);
    // The refusal also leaves the document anticipated, so it can be reversed later with a valid
    // amount.
    EXPECT_EQ(status(zero), QStringLiteral("AN"));
}

// "Mesma da Antecipação" with the register closed after the anticipation date is refused even
// though today is open; the whole run stays anticipated.
TEST_F(ServicoAntecipacaoTest, EstornoNaDataDaAntecipacaoComCaixaFechado)
{
    const int aberto = Titulo(100, TipoCheque, QDate(2026, 4, 19));
    const int doc = Titulo(100, TipoCheque, QDate(2026, 4, 19));
    // The two dates fall on either side of the closing set below: 20/03 for the first document and
    // 16/03 for the second.
    TServicoAntecipacao::Antecipar(
        {LinhaAntecipacao(aberto, 1), LinhaAntecipacao(doc, 1, 0, QDate(2026, 3, 16))}, CaixaLoja,
        TServicoAntecipacao::Cheque, false);
    // The closing must come after the anticipations, since with the register closed on 18/03 the
    // one dated 16/03 would itself be refused.
    ExecutaSQL(QStringLiteral("update cxf set cxfdfech = '2026-03-18' where cxfcxcod = 7401"));
    try {
        // The document that could be reversed comes first, so the refusal of the second has to
        // undo or prevent its reversal as well.
        Estorna({{aberto, 100}, {doc, 100}}, true);
        ADD_FAILURE();
    } catch (const Exception &e) {
        // The message shows the date of this document's anticipation, 16/03, and not the default
        // date that Estorna passes along.
        EXPECT_EQ(e.Message(), QStringLiteral("Estorno para o documento: NF%1 não permitido. \r\n"
                                              "Caixa 7401 - LOJA está fechado \r\n"
                                              "Dt. p/ Estorno: 16/03/2026")
                                   .arg(doc));
    }
    EXPECT_EQ(Inteiro("select count(*) from cxmv where cxmvtcxmvcod = 9403"), 0);
    // Both documents are read together, so a first document already back to LA would show as a run
    // applied in part.
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(docsta, ',') from doc where doccod in (:0, "
                                   ":1)"),
                    VarArrayOf({Variant(aberto), Variant(doc)})),
              QStringLiteral("AN,AN"));
    // The chosen date, after the closing, is accepted.
    Estorna({{aberto, 100}, {doc, 100}}, false, QDate(2026, 3, 25));
    // The same two documents now go through, one reversal for each, which also shows that the
    // refused run left nothing behind to block them.
    EXPECT_EQ(Inteiro("select count(*) from cxmv where cxmvtcxmvcod = 9403"), 2);
}

// Deleting an anticipated document reverses its credit, not the interest debit it points past.
TEST_F(ServicoAntecipacaoTest, ExclusaoEstornaOCredito)
{
    // The anticipation posts a credit of 120.00, 3.60 of interest and 3.00 of card fee, three
    // different amounts, so the value of the reversal tells which movement it came from.
    const int doc = Titulo(120, TipoCartao, QDate(2026, 4, 19));
    TServicoAntecipacao::Antecipar({LinhaAntecipacao(doc, 3, 2.5)}, CaixaBanco,
                                   TServicoAntecipacao::Cartao, false);
    TDMDoc dm;
    // The document is opened by its code and company before the deletion, which works on the open
    // document.
    dm.Abrir(VarArrayOf({Variant(doc), Variant(5001)}));
    ASSERT_TRUE(dm.ExcluirDocumento());
    // The list needs no order because one row is expected; reversing a debit as well would add a
    // second item.
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(m.cxmvtipo || ':' || m.cxmvv || ':' || "
                                   "m.cxmvcxcod, ',') from cxmv m where m.cxmvdoccod = :0 and "
                                   "m.cxmvtcxmvcod = 9403"),
                    Variant(doc)),
              QStringLiteral("D:120.00:7402"));
    // Deletion keeps the row and marks it EX, so the document can still be read here.
    EXPECT_EQ(Texto(QStringLiteral("select docsta from doc where doccod = :0"), Variant(doc)),
              QStringLiteral("EX"));
}

// A workstation of the concurrency test: on ORVALEK_ESTACAO_BANCO it waits at the barrier, then
// anticipates ORVALEK_ESTACAO_DOC and prints "OK" or the refusal.
TEST(ServicoAntecipacaoEstacao, Estacao)
{
    // In an ordinary run of the suite the variable is empty and this test skips itself; it does
    // its work in the processes started by RodaEstacoes.
    const QByteArray banco = estacoes_teste::BancoEstacao();
    if (banco.isEmpty())
        GTEST_SKIP() << "a workstation of the concurrency test, run by it";
    // This is a plain TEST without the fixture, so it makes its own connection. It connects before
    // the barrier so that the time taken to connect does not separate the two stations.
    ConectaEstacaoTeste(banco, Usuario);
    const int doc = qgetenv("ORVALEK_ESTACAO_DOC").toInt();
    QString resultado = QStringLiteral("OK");
    try {
        estacoes_teste::EsperaBarreira(dbvux(), BarreiraAntecipacao);
        TServicoAntecipacao::Antecipar({LinhaAntecipacao(doc, 3, 2.5)}, CaixaBanco,
                                       TServicoAntecipacao::Cartao, false);
    } catch (const Exception &e) {
        // A refusal is an expected outcome for one of the stations, so its text becomes the result
        // and does not fail the process.
        resultado = e.Message();
    }
    estacoes_teste::InformaResultado(resultado);
}

// Two workstations anticipating one document: one anticipation, one set of movements.
TEST_F(ServicoAntecipacaoTest, DuasEstacoesNoMesmoDocumento)
{
    const int doc = Titulo(100, TipoCartao, QDate(2026, 4, 19));
    // Both stations receive this same map, which is what makes them compete for one document.
    const QMap<QString, QString> ambiente{
        {QStringLiteral("ORVALEK_ESTACAO_DOC"), QString::number(doc)}};
    // The name must match the TEST above exactly, as it selects what the started processes run.
    QStringList resultados =
        estacoes_teste::RodaEstacoes(QStringLiteral("ServicoAntecipacaoEstacao.Estacao"),
                                     BarreiraAntecipacao, {ambiente, ambiente});
    // Which station wins is not fixed. Sorting puts the refusal first, because in "O Documento" a
    // space follows the O and sorts before the K of "OK".
    resultados.sort();
    ASSERT_EQ(resultados.size(), 2);
    // The losing station quotes AN, the status written by the winner, so it read the document
    // again after waiting and not as it was when both started.
    EXPECT_EQ(resultados[0], QStringLiteral("O Documento: N%1 está com a situação AN e não pode "
                                            "ser antecipado.")
                                 .arg(doc));
    EXPECT_EQ(resultados[1], QStringLiteral("OK"));
    // 3 % for 30 days and the 2.5 % fee on 100.00 appear once; a second anticipation would double
    // the list to six entries.
    EXPECT_EQ(MovimentosAntecipacao(doc),
              QStringLiteral("ANCRC:100.00:844:7402:2026-03-20,ANCRD:3.00:846:7402:2026-03-20,"
                             "ANCRD:2.50:847:7402:2026-03-20"));
    // The history is checked apart from the cash movements, since a losing station could leave a
    // status row without posting any cash.
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from docs where docsdoccod = :0 and "
                                     "docsdocsta = 'AN'"),
                      Variant(doc)),
              1);
}
