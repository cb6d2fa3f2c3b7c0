// Freight bills against PostgreSQL, on the sales fixture's company 1: carrier 400 (CNPJ
// 12345678000195), carrier 401 (the same CNPJ stored with punctuation), operations of type "CT"
// 60 (payables and freight into cost), 61 (payables only) and 62 (neither), entry invoices of
// supplier 400 under operation 90.
#include "core/controls/FrameValorMinMax.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "core/listings/SQLListagem.h"
#include "core/printing/FormExportaArq.h"
#include "core/tests/EstacaoTestSupport.h"
#include "core/tests/FormsTestSupport.h"
#include "core/tests/ImpressaoTestSupport.h"
#include "core/validation/Excecoes.h"
#include "finance/receivables/DMDoc.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "platform/files/Planilha.h"
#include "platform/files/tests/PlanilhaTestSupport.h"
#include "platform/rtl/Exceptions.h"
#include "platform/system/Processes.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/MaskEdit.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Panel.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/ScriptedDialogs.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"
#include "sales/tests/VendasTestSupport.h"
#include "shell/RegistroTelas.h"
#include "testsupport/EstacoesConcorrentes.h"
#include "testsupport/FixtureVendas.h"
#include "testsupport/TestDatabase.h"
#include "testsupport/ValoresLidos.h"
#include "transport/RegistroTelasTransporte.h"
#include "transport/freight_bills/FormCTEBusca.h"
#include "transport/freight_bills/FormConsultaCFrete.h"
#include "transport/freight_bills/FrmCFrete.h"
#include "transport/freight_bills/FrmCFreteXml.h"
#include "transport/freight_bills/ImportacaoCFrete.h"
#include "transport/freight_bills/ServicoCFrete.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <QThread>

#include <gtest/gtest.h>

namespace {

constexpr int EmpresaFrete = TFixtureVendas::Empresa;
constexpr int Transportadora = 400, TransportadoraPontuada = 401, UsuarioFrete = 402;
constexpr int OpRateia = 60, OpSoContas = 61, OpSemContas = 62;
// Barrier number shared by the two-station test and the stations it starts; both sides must use
// the same one to begin together.
constexpr int BarreiraCFrete = 16130;
// Counted from 0, the CNPJ is at positions 6 to 19, the model at 20 and 21, the series at 22 to 24
// and the number at 25 to 33. The key thus agrees with a bill 123, series 1, model 57, of carrier
// 400, and the tests break one part at a time.
const QString ChaveValida = QStringLiteral("35240112345678000195570010000001231000001234");

using teste::Inteiro;

// Adds the freight data to the sales fixture, once for the whole suite. The rows stay for every
// test, so later changes to them have to be undone or reset by the test fixture.
void MontaBase()
{
    TFixtureVendas(dbvux()).Monta();
    // The order matters where rows refer to earlier ones: partners before suppliers, operation
    // types before operations. The last two flags of operations 60 to 62 are the payables and the
    // freight into cost. CST "50" has a fixed, compulsory rate of 1.65, while "70" has an
    // editable, optional one; the checks and the screen tests rely on that contrast.
    for (const char *sql :
         {"insert into conf (confempparcod) values (1) on conflict do nothing",
          "create sequence if not exists seq_cpr1",
          "insert into carteiras (cart_descricao) values ('CARTEIRA')",
          "insert into par (parcod, pardes, parcnpjcpf, parmuncod, parsit) values "
          "(400, 'TRANSPORTADORA', '12345678000195', 3550308, 'A'), "
          "(401, 'TRANSP PONTUADA', '12.345.678/0001-95', 3550308, 'A'), "
          "(402, 'USUARIO', null, 3550308, 'A')",
          "insert into forn (forparcod) values (400), (401)",
          "insert into topnf (topnfcod, topnfdes) values ('CT', 'CONHECIMENTO'), ('CO', "
          "'COMPRA') on conflict do nothing",
          "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, opnfsit, "
          "opnfcpr, opnfcv) values (60, 'FRETE CUSTO', 'E', 'CT', 'G', 'A', 'S', 'S'), "
          "(61, 'FRETE CONTAS', 'E', 'CT', 'G', 'A', 'S', 'N'), (62, 'FRETE SEM CONTAS', "
          "'E', 'CT', 'G', 'A', 'N', 'N'), (90, 'COMPRA', 'E', 'CO', 'G', 'A', 'N', 'N')",
          "insert into cst (cstcod, csttributacao) values ('00', 'TRIBUTADA') on conflict do "
          "nothing",
          "insert into cstpiscofins (cstpiscofinscod, cstpiscofins_descricao, "
          "cstpiscofins_regtribcod, cstpiscofins_nat, cstpiscofins_aliq_pis, "
          "cstpiscofins_aliq_editavel, cstpiscofins_aliq_obrigatoria) values ('50', 'COM "
          "CREDITO', 1, 'E', 1.65, 'N', 'S'), ('70', 'SEM CREDITO', 1, 'E', 0, 'S', 'N')"})
        ExecutaSQL(QString::fromLatin1(sql));
    // The service and the screens work for the session's company and user, so both are set before
    // anything is stored.
    DefineEmpresaSessao(EmpresaFrete);
    Sessao.CodigoUsuario = UsuarioFrete;
}

// One line of an entry invoice. Valor is the value of the whole line, not of a unit, and Qtde
// times Mult gives the units over which freight is spread.
struct TItem
{
    int Produto;
    int Embalagem;
    double Qtde;
    double Mult;
    double Valor;
};

// Inserts an entry invoice with its lines and returns its internal code. Tests look invoices up by
// number too, and nothing is cleaned between tests, so each call needs a number not used elsewhere
// in the suite.
int Nota(int numero, const QList<TItem> &itens, int empresa = EmpresaFrete, const char *sta = "NA")
{
    // The header's goods total is the plain sum of the line values; it is the base for
    // apportioning, and a sum of zero is one of the refused cases.
    double total = 0;
    for (const TItem &i : itens)
        total += i.Valor;
    const int nf =
        Inteiro(QStringLiteral("insert into nf (nfempparcod, nfparcod, nfnum, nfserie, "
                               "nfsta, nfopnfcod, nftipoemissao, nfvlpro) values (:0, "
                               "400, :1, '1', :2, 90, 'T', :3) returning nfcod"),
                VarArrayOf({Variant(empresa), Variant(numero), Variant(sta), Variant(total)}));
    // Lines are numbered from 1 in list order, which lets the tests read results back by nfiseq.
    int seq = 0;
    for (const TItem &i : itens)
        ExecutaSQL(
            QStringLiteral("insert into nfi (nfinfcod, nfiseq, nfiprocod, nfiuvecod, nfiqtde, "
                           "nfiuvemult, nfivl) values (:0, :1, :2, :3, :4, :5, :6)"),
            VarArrayOf({Variant(nf), Variant(++seq), Variant(i.Produto), Variant(i.Embalagem),
                        Variant(i.Qtde), Variant(i.Mult), Variant(i.Valor)}));
    return nf;
}

TParcelaCFrete Parcela(int codigo, double valor)
{
    // The due date moves with the code: instalment 1 falls on 10/02/2027 and instalment 2 on
    // 10/03/2027.
    return {codigo, valor, QDate(2027, 1, 10).addMonths(codigo), TFixtureVendas::TipoCobranca};
}

// Builds an entry bill of 10.00 that passes the checks when it gets an invoice and an instalment.
// Tests then change one column, so a refusal can be traced to that change.
TConhecimentoFrete Conhecimento(int numero, const QList<int> &notas,
                                const QList<TParcelaCFrete> &parcelas, int operacao = OpRateia)
{
    TConhecimentoFrete c;
    // The id 0 stands for a bill not stored yet. Freight "1" is FOB, which demands instalments,
    // and "0" is CIF. The tax values agree with each other: 12 % of a base of 10.00 is 1.20.
    const QList<QPair<const char *, Variant>> colunas = {
        {"cfrete_id", Variant(0)},
        {"cfrete_empparcod", Variant(EmpresaFrete)},
        {"cfrete_tipo", Variant("E")},
        {"cfrete_conhecimento", Variant(numero)},
        {"cfrete_serie", Variant("1")},
        {"cfrete_modelo", Variant("08")},
        {"cfrete_chave", Variant("")},
        {"cfrete_opnfcod", Variant(operacao)},
        {"cfrete_frete", Variant("1")},
        {"cfrete_fornecedor_cod", Variant(Transportadora)},
        {"cfrete_cfop", Variant("1352")},
        {"cfrete_cst", Variant("00")},
        {"cfrete_comp_bcicms", Variant(10.0)},
        {"cfrete_comp_aliqicms", Variant(12.0)},
        {"cfrete_comp_vicms", Variant(1.2)},
        {"cfrete_comp_isento", Variant(0)},
        {"cfrete_comp_outros", Variant(0)},
        {"cfrete_comp_totalserv", Variant(10.0)},
        {"cfrete_cstpiscofinscod", Variant("70")},
        {"cfrete_vl_bc_pis", Variant(0)},
        {"cfrete_aliq_pis", Variant(0)},
        {"cfrete_vl_pis", Variant(0)},
        {"cfrete_vl_bc_cofins", Variant(0)},
        {"cfrete_aliq_cofins", Variant(0)},
        {"cfrete_vl_cofins", Variant(0)},
    };
    for (const auto &[nome, valor] : colunas)
        c.Define(QLatin1String(nome), valor);
    c.Notas = notas;
    c.Parcelas = parcelas;
    return c;
}

// "<payables> <open payables> <instalments by status> <documents by status>" of bill number n.
QString Financeiro(int numero)
{
    // Condenses the financial side into one string. "2 1 X1,X2,E1,E2 EX,EX,LA,LA" reads as two
    // payables with one open, the first with both instalments and documents cancelled. "-" stands
    // for no rows, and a payable without instalments does not count as open. Both lists are
    // ordered by code, so the older rows come first.
    return Texto(
        QStringLiteral(
            "select (select count(*) from cpr where cprdocnum = :0 and cprmodg = 'CT') || ' ' || "
            "(select count(*) from cpr c where cprdocnum = :0 and cprmodg = 'CT' and exists "
            "(select 1 from cprpg where cprpgcprcod = c.cprcod and cprpgcprempparcod = "
            "c.cprempparcod and cprpgsta <> 'X')) || ' ' || (select coalesce(string_agg(cprpgsta "
            "|| cprpgcod, ',' order by cprpgcprcod, cprpgcod), '-') from cprpg join cpr on "
            "cprpgcprcod = cprcod and cprpgcprempparcod = cprempparcod where cprdocnum = :0 and "
            "cprmodg = 'CT') || ' ' || (select coalesce(string_agg(docsta, ',' order by doccod), "
            "'-') from doc where doccod in (select cdedoccod from cde join cpr on cdecprpgcprcod = "
            "cprcod and cdecprpgcprempparcod = cprempparcod where cprdocnum = :0 and cprmodg = "
            "'CT'))"),
        Variant(numero));
}

// The database is connected and filled once for all tests of the suite. Stored bills and invoices
// therefore remain visible to later tests, which is why each test works with numbers of its own.
class CFreteTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        ConectaBancoVendas();
        MontaBase();
    }

    void SetUp() override
    {
        // A test that stopped halfway may have left a transaction open on the shared connection;
        // it is undone before the next one starts.
        if (dbvux().InTransaction())
            dbvux().Rollback();
        // Puts back the setting that the authorisation test switches to 'S' without restoring it.
        // With 'S' left on, stored bills would get no documents and most expectations on them
        // would fail.
        ExecutaSQL(QStringLiteral("update conf set confusaautorizacaocpag = 'N'"));
        DefineEmpresaSessao(EmpresaFrete);
        Sessao.CodigoUsuario = UsuarioFrete;
    }
};

TEST(CFreteChave, NumeroSerieECnpjPorPosicao)
{
    // The parts come back as numbers without leading zeros, "000000123" as 123 and "001" as 1,
    // while the CNPJ stays text.
    const TChaveCFrete k = LeChaveCFrete(ChaveValida);
    EXPECT_EQ(k.Numero, 123);
    EXPECT_EQ(k.Serie, 1);
    EXPECT_EQ(k.Cnpj, QStringLiteral("12345678000195"));
    // A key too short to hold the parts gives zeros and an empty CNPJ instead of an error.
    const TChaveCFrete curta = LeChaveCFrete(QStringLiteral("3524"));
    EXPECT_EQ(curta.Numero, 0);
    EXPECT_EQ(curta.Serie, 0);
    EXPECT_TRUE(curta.Cnpj.isEmpty());
}

// The checks before a store, one change of a valid bill per row; the duplicate checks also
// run when a stored bill is altered.
TEST_F(CFreteTest, VerificacoesAntesDeGravar)
{
    const int nf = Nota(7001, {{100, 1001, 10, 1, 100}});
    // Stored with series "2" so that the base bill, number 123 and series "1", is still free. The
    // last case just changes its series to "2" to run into this one.
    TConhecimentoFrete gravado = Conhecimento(123, {nf}, {Parcela(1, 10)});
    gravado.Define(QStringLiteral("cfrete_serie"), Variant("2"));
    TServicoCFrete::Gravar(gravado);

    // One row changes a valid bill and states the outcome: the beginning of the refusal text, the
    // page the screen should open (-1 for none) and whether it counts as an error. geraContas says
    // if the operation creates payables.
    struct Caso
    {
        const char *nome;
        std::function<void(TConhecimentoFrete &)> muda;
        bool geraContas;
        const char *inicio; // empty: passes
        int pagina;
        bool erro;
    };
    // Returns a change that sets one column. The column name is kept as a pointer, which is fine
    // for the string literals used here.
    const auto define = [](const char *coluna, Variant v) {
        return [coluna, v](TConhecimentoFrete &c) { c.Define(QLatin1String(coluna), v); };
    };
    // Sets model, key, series and carrier together, because the key is compared with the other
    // three. The defaults match ChaveValida, so a case passes just the part it wants to differ.
    const auto modelo57 = [](const QString &chave, const char *serie = "1",
                             int fornecedor = Transportadora) {
        return [chave, serie, fornecedor](TConhecimentoFrete &c) {
            c.Define(QStringLiteral("cfrete_modelo"), Variant("57"));
            c.Define(QStringLiteral("cfrete_chave"), Variant(chave));
            c.Define(QStringLiteral("cfrete_serie"), Variant(serie));
            c.Define(QStringLiteral("cfrete_fornecedor_cod"), Variant(fornecedor));
        };
    };
    // Changes the nine digits of the number to 124 while the bill keeps 123; the CNPJ variant
    // below does the same with its fourteen digits.
    QString outroNumero = ChaveValida;
    outroNumero.replace(25, 9, QStringLiteral("000000124"));
    QString outroCnpj = ChaveValida;
    outroCnpj.replace(6, 14, QStringLiteral("99999999000199"));
    // Some rows fix less obvious behaviour. The series is compared as text, so "001" differs from
    // the key's 1. A carrier whose CNPJ is stored with punctuation does not match either. Missing
    // instalments are refused for FOB alone, and not when the operation creates no payables.
    const Caso casos[] = {
        {"modelo 08 sem chave", [](TConhecimentoFrete &) {}, true, "", -1, false},
        {"modelo 07 sem chave", define("cfrete_modelo", Variant("07")), true, "", -1, false},
        {"57 com chave coerente", modelo57(ChaveValida), true, "", -1, false},
        {"57 sem chave", modelo57(QString()), true,
         "Para documentos com modelo 57 é necessário informar a chave do CT-e.", 0, false},
        {"67 sem chave",
         [](TConhecimentoFrete &c) { c.Define(QStringLiteral("cfrete_modelo"), Variant("67")); },
         true, "Para documentos com modelo 67 é necessário informar a chave do CT-e.", 0, false},
        {"57 outro número", modelo57(outroNumero), true,
         "Número de conhecimento na chave diferente", -1, true},
        {"57 série 001", modelo57(ChaveValida, "001"), true,
         "Série do conhecimento na chave diferente da série informada.\r\nSérie na chave  :1\r\n"
         "Série informada :001",
         -1, true},
        {"57 outro CNPJ", modelo57(outroCnpj), true, "CNPJ do fornecedor do conhecimento", -1,
         true},
        {"57 CNPJ pontuado", modelo57(ChaveValida, "1", TransportadoraPontuada), true,
         "CNPJ do fornecedor do conhecimento", -1, true},
        {"sem notas", [](TConhecimentoFrete &c) { c.Notas.clear(); }, true,
         "É necessário informar pelo menos uma nota", 3, false},
        {"CST PIS exige alíquota",
         [](TConhecimentoFrete &c) {
             c.Define(QStringLiteral("cfrete_cstpiscofinscod"), Variant("50"));
             c.Define(QStringLiteral("cfrete_aliq_pis"), Variant::Null());
         },
         true, "A CST PIS: 50 necessita obrigatoriamente de uma alíquota.", -1, false},
        {"tributo vazio", define("cfrete_vl_cofins", Variant::Null()), true,
         "Informe o Valor do COFINS", 1, true},
        {"FOB sem parcelas", [](TConhecimentoFrete &c) { c.Parcelas.clear(); }, true,
         "Este frete é FOB, é necessário lançar financeiro", 4, false},
        {"FOB sem parcelas, operação sem contas", [](TConhecimentoFrete &c) { c.Parcelas.clear(); },
         false, "", -1, false},
        {"CIF sem parcelas",
         [](TConhecimentoFrete &c) {
             c.Parcelas.clear();
             c.Define(QStringLiteral("cfrete_frete"), Variant("0"));
         },
         true, "", -1, false},
        {"número repetido", define("cfrete_serie", Variant("2")), true,
         "Já existe um Conhecimento de Frete com: \r\nConhecimento: 123\r\n       Série: 2\r\n", 0,
         false},
    };
    for (const Caso &caso : casos) {
        // Built anew for each case, so that the changes do not add up.
        TConhecimentoFrete c = Conhecimento(123, {nf}, {Parcela(1, 10)});
        caso.muda(c);
        const auto recusa = TServicoCFrete::Verificar(c, caso.geraContas);
        // An empty beginning marks a bill that must pass. The refusal's text is printed if one
        // appears, since the case name alone would not explain it.
        if (!*caso.inicio) {
            EXPECT_FALSE(recusa.has_value())
                << caso.nome << ": " << (recusa ? recusa->Texto.toStdString() : "");
            continue;
        }
        ASSERT_TRUE(recusa.has_value()) << caso.nome;
        // Compares just the beginning, because some messages go on with the data of the bill in
        // question.
        EXPECT_TRUE(recusa->Texto.startsWith(QString::fromUtf8(caso.inicio)))
            << caso.nome << ": " << recusa->Texto.toStdString();
        EXPECT_EQ(recusa->Pagina, caso.pagina) << caso.nome;
        EXPECT_EQ(recusa->Erro, caso.erro) << caso.nome;
    }

    // Altering another stored bill onto the first one's number is refused too, and the unique
    // key stops a store that skipped the check (another station's).
    const int nf2 = Nota(7002, {{100, 1001, 10, 1, 100}});
    // A second stored bill, 124 of series "2", which is then renumbered to 123 to meet the first.
    // Having an id of its own, it shows that the check covers altered bills and not just new ones.
    TConhecimentoFrete outro = Conhecimento(124, {nf2}, {Parcela(1, 10)});
    outro.Define(QStringLiteral("cfrete_serie"), Variant("2"));
    TServicoCFrete::Gravar(outro);
    outro.Define(QStringLiteral("cfrete_conhecimento"), Variant(123));
    const auto recusa = TServicoCFrete::Verificar(outro, true);
    ASSERT_TRUE(recusa.has_value());
    EXPECT_TRUE(
        recusa->Texto.startsWith(QStringLiteral("Já existe um Conhecimento de Frete com:")));
    try {
        // Goes straight to the store, without the check, to reach the database's unique key. The
        // resulting error is translated into the same opening text as the check's refusal.
        TServicoCFrete::Gravar(outro);
        ADD_FAILURE() << "duplicate stored";
    } catch (const Exception &e) {
        EXPECT_EQ(TextoRecusaBanco(e), QStringLiteral("Já existe um Conhecimento de Frete com:"))
            << e.Message().toStdString();
    }
    // The stored number is still 124: the refused store left the row as it was.
    EXPECT_EQ(Inteiro(QStringLiteral("select cfrete_conhecimento from cfrete where cfrete_id = :0"),
                      Variant(outro.Id())),
              124);
}

// A new bill with two instalments: one payable "CT"/"CPO" with two instalments "E", two
// documents "LA" each with its history row and link; with authorisation "P" and no documents.
TEST_F(CFreteTest, GravacaoGeraContaEDocumentos)
{
    // Two instalments, 6 and 4, add up to the bill's total of 10.
    TConhecimentoFrete c =
        Conhecimento(200, {Nota(7010, {{100, 1001, 10, 1, 100}})}, {Parcela(1, 6), Parcela(2, 4)});
    TServicoCFrete::Gravar(c);
    // Storing a new bill fills in its id on the object passed, which is how later calls on the
    // same object alter it instead of adding another.
    EXPECT_GT(c.Id(), 0);
    EXPECT_EQ(Financeiro(200), QStringLiteral("1 1 E1,E2 LA,LA"));
    // The columns are joined without separators: "CPO", "CT", 10.00, carrier 400 and "-" for a
    // status that is null.
    EXPECT_EQ(Texto(QStringLiteral("select cprtipo || cprmodg || cprvt || cprdevparcod || "
                                   "coalesce(cprsta, '-') from cpr where cprdocnum = 200")),
              QStringLiteral("CPOCT10.00400-"));
    // Two history rows for two documents, both with status "LA".
    EXPECT_EQ(Texto(QStringLiteral(
                  "select count(*) || ' ' || string_agg(distinct docsdocsta, ',') from docs where "
                  "docsdoccod in (select cdedoccod from cde join cpr on cdecprpgcprcod = cprcod "
                  "where cprdocnum = 200)")),
              QStringLiteral("2 LA"));
    // The instalments are also kept with the bill itself, apart from the payable generated from
    // them.
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(cfpgcod || ':' || cfpgv, ',' order by "
                                   "cfpgcod) from cfpg where cfpg_cfrete_id = :0"),
                    Variant(c.Id())),
              QStringLiteral("1:6.00,2:4.00"));

    // From here on payables need authorisation. SetUp of the next test turns the setting off
    // again.
    ExecutaSQL(QStringLiteral("update conf set confusaautorizacaocpag = 'S'"));
    TConhecimentoFrete p =
        Conhecimento(201, {Nota(7011, {{100, 1001, 10, 1, 100}})}, {Parcela(1, 6), Parcela(2, 4)});
    TServicoCFrete::Gravar(p);
    // The payable and its instalments exist and count as open, but the final "-" shows that no
    // document was created.
    EXPECT_EQ(Financeiro(201), QStringLiteral("1 1 P1,P2 -"));
    EXPECT_EQ(Texto(QStringLiteral("select cprsta from cpr where cprdocnum = 201")),
              QStringLiteral("P"));
}

// Storing unchanged writes no payable; a changed instalment, or a CIF bill gaining one,
// replaces the payable: exactly one stays open.
TEST_F(CFreteTest, ContaSubstituidaSoQuandoMuda)
{
    TConhecimentoFrete c =
        Conhecimento(210, {Nota(7020, {{100, 1001, 10, 1, 100}})}, {Parcela(1, 6), Parcela(2, 4)});
    TServicoCFrete::Gravar(c);
    // Same object, nothing changed: the codes and counts below must equal those of a single store.
    TServicoCFrete::Gravar(c);
    EXPECT_EQ(Financeiro(210), QStringLiteral("1 1 E1,E2 LA,LA"));
    // Raises the second instalment from 4 to 5. The old payable is kept as cancelled, with
    // instalments "X" and documents "EX", and a new one takes its place, hence two payables with
    // one open.
    c.Parcelas[1].Valor = 5;
    TServicoCFrete::Gravar(c);
    EXPECT_EQ(Financeiro(210), QStringLiteral("2 1 X1,X2,E1,E2 EX,EX,LA,LA"));

    // A CIF bill may have no instalments. It still gets a payable, but one without instalments or
    // documents, so the number of open payables is 0.
    TConhecimentoFrete cif = Conhecimento(211, {Nota(7021, {{100, 1001, 10, 1, 100}})}, {});
    cif.Define(QStringLiteral("cfrete_frete"), Variant("0"));
    TServicoCFrete::Gravar(cif);
    EXPECT_EQ(Financeiro(211), QStringLiteral("1 0 - -"));
    // The total stays at one payable after the first instalment is added: the empty one is not
    // left beside the new one.
    cif.Parcelas = {Parcela(1, 10)};
    TServicoCFrete::Gravar(cif);
    EXPECT_EQ(Financeiro(211), QStringLiteral("1 1 E1 LA"));
}

// 10.00 over three items of 100: 0.333333 each, 3.33333 per item; the unit freight by
// quantity times multiplier; removing the invoice zeroes its items; an operation without
// freight into cost links without apportioning.
TEST_F(CFreteTest, RateioPorItemEEstorno)
{
    // Clears what earlier tests left in the stock rows, so that the unit freights read below come
    // from this store.
    ExecutaSQL(QStringLiteral("update est set estvlfreteultentr = 0 where estempparcod = 1"));
    // Three lines of equal value but of 10, 5 and 0 units, which separates the share by value from
    // the freight per unit.
    const int nf =
        Nota(7030, {{100, 1001, 10, 1, 100}, {101, 1011, 5, 1, 100}, {102, 1021, 0, 1, 100}});
    TConhecimentoFrete c = Conhecimento(220, {nf}, {Parcela(1, 10)});
    TServicoCFrete::Gravar(c);
    // Each line holds 100 of 300, a share rounded to 0.333333, and 0.333333 x 10.00 = 3.33333. The
    // rounding of the share is why the three do not add up to exactly 10.
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(nfivlfreteconhecfrete::text, ',' order by "
                                   "nfiseq) from nfi where nfinfcod = :0"),
                    Variant(nf)),
              QStringLiteral("3.333330,3.333330,3.333330"));
    // The line's freight over its units: 3.33333 / 10 = 0.333333 and 3.33333 / 5 = 0.666666. The
    // line without quantity gives 0 instead of a division by zero.
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(estvlfreteultentr::text, ',' order by "
                                   "estprocod) from est where estempparcod = 1 and estprocod in "
                                   "(100, 101, 102)")),
              QStringLiteral("0.333333,0.666666,0.000000"));
    EXPECT_EQ(
        Inteiro(QStringLiteral("select nfconhecfretecod from nf where nfcod = :0"), Variant(nf)),
        c.Id());
    // The line was worth 100, so a cost above that shows the freight was added to it.
    EXPECT_GT(RetornaValorSQL(QStringLiteral("select nficustocompra from nfi where nfinfcod = :0 "
                                             "and nfiseq = 1"),
                              Variant(nf))
                  .AsFloat(),
              100);

    const int outra = Nota(7031, {{100, 1001, 1, 1, 50}});
    // Replaces the invoice list and stores the same bill again. The invoice that left must be
    // unlinked and its lines' freight taken back.
    c.Notas = {outra};
    TServicoCFrete::Gravar(c);
    EXPECT_EQ(Texto(QStringLiteral("select coalesce(nfconhecfretecod::text, 'livre') || ' ' || "
                                   "(select string_agg(nfivlfreteconhecfrete::text, ',') from nfi "
                                   "where nfinfcod = nfcod) from nf where nfcod = :0"),
                    Variant(nf)),
              QStringLiteral("livre 0.000000,0.000000,0.000000"));
    // The only line of the only invoice takes the whole 10.00, although its value is 50: the share
    // is 50 / 50 = 1.
    EXPECT_EQ(
        Texto(QStringLiteral("select nfivlfreteconhecfrete::text from nfi where nfinfcod = :0"),
              Variant(outra)),
        QStringLiteral("10.000000"));

    // Operation 61 creates payables but puts no freight into cost. The invoice keeps its link to
    // the bill, and the 10.00 apportioned before goes back to 0.
    c.Define(QStringLiteral("cfrete_opnfcod"), Variant(OpSoContas));
    TServicoCFrete::Gravar(c);
    EXPECT_EQ(Texto(QStringLiteral("select nfconhecfretecod || ' ' || (select "
                                   "nfivlfreteconhecfrete from nfi where nfinfcod = nfcod) from nf "
                                   "where nfcod = :0"),
                    Variant(outra)),
              QString::number(c.Id()) + QStringLiteral(" 0.000000"));
}

// One product on two lines of an invoice: each line is costed by its own values.
TEST_F(CFreteTest, MesmoProdutoEmDuasLinhasCustaCadaLinha)
{
    // The same product on two lines, 10 units for 100 and one box of 12 for 200. A lookup by
    // product alone could not tell the two apart.
    const int nf = Nota(7040, {{100, 1001, 10, 1, 100}, {100, 1003, 1, 12, 200}});
    TConhecimentoFrete c = Conhecimento(230, {nf}, {Parcela(1, 30)});
    // A total of 30 makes the expected shares 10 and 20, up to the rounding of the factors.
    c.Define(QStringLiteral("cfrete_comp_totalserv"), Variant(30.0));
    TServicoCFrete::Gravar(c);
    const std::unique_ptr<TQuery> q = AbreConsultaSQL(
        QStringLiteral("select nfivlfreteconhecfrete, nficustocompra from nfi where nfinfcod = :0 "
                       "order by nfiseq"),
        Variant(nf));
    EXPECT_DOUBLE_EQ(q->Fields(0).AsFloat(), 9.99999); // 0.333333 x 30
    const double primeira = q->Fields(1).AsFloat();
    q->Next();
    EXPECT_DOUBLE_EQ(q->Fields(0).AsFloat(), 20.00001); // 0.666667 x 30
    // The line costs are 100 + 10 = 110 and 200 + 20 = 220, so the second is twice the first. The
    // tolerance covers the last digits of the rounded shares.
    EXPECT_NEAR(q->Fields(1).AsFloat(), 2 * primeira, 0.001);
    EXPECT_NEAR(primeira, 110, 0.001);
}

// A failure anywhere rolls the whole store back: a goods total of zero, an invoice another
// bill holds, a cancelled invoice or one of another company.
TEST_F(CFreteTest, FalhaDesfazTudo)
{
    // One invoice that could be taken, followed by invoices with one obstacle each: goods worth
    // zero, status "EX" and another company.
    const int livre = Nota(7050, {{100, 1001, 1, 1, 10}});
    const int zero = Nota(7051, {{100, 1001, 1, 1, 0}});
    const int cancelada = Nota(7052, {{100, 1001, 1, 1, 10}}, EmpresaFrete, "EX");
    const int outraEmpresa = Nota(7053, {{100, 1001, 1, 1, 10}}, TFixtureVendas::Empresa2);
    // Owns invoice 7054, which makes it unavailable to the bill tried below.
    TConhecimentoFrete dona =
        Conhecimento(240, {Nota(7054, {{100, 1001, 1, 1, 10}})}, {Parcela(1, 10)});
    TServicoCFrete::Gravar(dona);
    // The second case puts the free invoice before the one already taken. The store may have dealt
    // with the first by the time it refuses the second, so it must undo that as well.
    const struct
    {
        QList<int> notas;
        QString texto;
    } casos[] = {
        {{zero}, TServicoCFrete::TextoTotalMercadoriasZero()},
        {{livre, dona.Notas[0]},
         QStringLiteral("A Nota Fiscal 7054 não está disponível para este Conhecimento de Frete.")},
        {{cancelada},
         QStringLiteral("A Nota Fiscal 7052 não está disponível para este Conhecimento de Frete.")},
        {{outraEmpresa},
         QStringLiteral("A Nota Fiscal 7053 não está disponível para este Conhecimento de Frete.")},
    };
    for (const auto &caso : casos) {
        TConhecimentoFrete c = Conhecimento(241, caso.notas, {Parcela(1, 10)});
        try {
            TServicoCFrete::Gravar(c);
            ADD_FAILURE() << caso.texto.toStdString();
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), caso.texto);
        }
        // The transaction is closed after the refusal, so the next statement runs on a usable
        // connection.
        EXPECT_FALSE(dbvux().InTransaction());
        // Three zeros: no bill 241, no payable with its number, and neither 7050 nor 7051 linked
        // to a bill.
        EXPECT_EQ(Texto(QStringLiteral("select (select count(*) from cfrete where "
                                       "cfrete_conhecimento = 241) || ' ' || (select count(*) "
                                       "from cpr where cprdocnum = 241) || ' ' || (select "
                                       "count(*) from nf where nfconhecfretecod is not null and "
                                       "nfnum in (7050, 7051))")),
                  QStringLiteral("0 0 0"));
    }
}

// Deletion: refused while a document is settled; else the payable and its documents are
// cancelled and the invoices freed, and a document of another origin with the bill's number
// stays as it was.
TEST_F(CFreteTest, ExclusaoRecusadaComBaixaELiberaNotas)
{
    const int nf = Nota(7060, {{100, 1001, 10, 1, 100}});
    TConhecimentoFrete c = Conhecimento(250, {nf}, {Parcela(1, 6), Parcela(2, 4)});
    TServicoCFrete::Gravar(c);
    // A document with the same number, 250, but without a link in cde to the bill's payable.
    // Cancelling by number instead of by link would catch it.
    const int alheio = Inteiro(QStringLiteral(
        "insert into doc (docempparcod, doccod, doctipo, docsta, docnum, docv) values (1, "
        "nextval('seq_doc'), 'CPF', 'LA', '250', 1) returning doccod"));
    // The first document of the bill, found through the link table rather than by its number.
    const int primeiro = Inteiro(QStringLiteral("select min(cdedoccod) from cde join cpr on "
                                                "cdecprpgcprcod = cprcod where cprdocnum = 250"));
    // Marks one of the two documents as settled. From then on the bill's financial side is not
    // fully open, which blocks both deletion and changes of instalments.
    ExecutaSQL(QStringLiteral("update doc set docsta = 'BA' where doccod = :0"), Variant(primeiro));
    EXPECT_FALSE(TServicoCFrete::FinanceiroEmAberto(EmpresaFrete, Variant(250), Variant("1"),
                                                    Variant(Transportadora)));
    try {
        TServicoCFrete::Excluir(c.Id());
        ADD_FAILURE() << "deleted with a settled document";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), TServicoCFrete::TextoExclusaoRejeitada());
    }
    // A changed instalment would replace the payable and cancel its documents, so the store is
    // refused as well.
    c.Parcelas[0].Valor = 7;
    EXPECT_THROW(TServicoCFrete::Gravar(c), Exception);
    // After both refusals the payable is as before, and just the status set by hand differs.
    EXPECT_EQ(Financeiro(250), QStringLiteral("1 1 E1,E2 BA,LA"));

    // With the document open again, the same deletion goes through.
    ExecutaSQL(QStringLiteral("update doc set docsta = 'LA' where doccod = :0"), Variant(primeiro));
    TServicoCFrete::Excluir(c.Id());
    // The payable and its documents stay in the database as cancelled; they are not removed.
    EXPECT_EQ(Financeiro(250), QStringLiteral("1 0 X1,X2 EX,EX"));
    // The bill and its instalments are gone, invoice 7060 is free again, and the unrelated
    // document keeps status "LA".
    EXPECT_EQ(Texto(QStringLiteral("select (select count(*) from cfrete where cfrete_id = :0) || ' "
                                   "' || (select count(*) from cfpg where cfpg_cfrete_id = :0) || "
                                   "' ' || coalesce((select nfconhecfretecod::text from nf where "
                                   "nfnum = 7060), 'livre') || ' ' || (select docsta from doc "
                                   "where doccod = :1)"),
                    VarArrayOf({Variant(c.Id()), Variant(alheio)})),
              QStringLiteral("0 0 livre LA"));
}

// A workstation of the two-station test: "BAIXA" settles document ORVALEK_ESTACAO_DOC under
// the documents' lock and holds it a moment; "GRAVA" stores bill ORVALEK_ESTACAO_CFRETE with a
// changed instalment once the other holds the lock.
TEST(CFreteEstacao, Estacao)
{
    // No database name means the test was started in a normal run and not by the test below, so it
    // is skipped.
    const QByteArray banco = estacoes_teste::BancoEstacao();
    if (banco.isEmpty())
        GTEST_SKIP() << "a workstation of the concurrency test, run by it";
    estacoes_teste::ConectaEstacao(banco);
    // This process does not go through the CFreteTest fixture, so it sets up connection and
    // session by itself.
    DefineEmpresaSessao(EmpresaFrete);
    Sessao.CodigoUsuario = UsuarioFrete;
    QString resultado = QStringLiteral("OK");
    try {
        // Both stations wait here, so that the pauses below count from nearly the same moment.
        estacoes_teste::EsperaBarreira(dbvux(), BarreiraCFrete);
        if (qgetenv("ORVALEK_ESTACAO_PAPEL") == "BAIXA") {
            const int doc = qgetenv("ORVALEK_ESTACAO_DOC").toInt();
            TEscopoTransacao t;
            // Locks the document and reads its status under that lock, before anything is changed.
            const auto situacao = TDMDoc::TravaDocumentos({doc});
            if (situacao.value(doc).Status != QLatin1String("LA"))
                throw Exception(QStringLiteral("documento não está aberto"));
            // Holds the lock for 1.5 seconds. The other station starts its store after 0.5
            // seconds, so it runs into the lock with about a second to spare and sees the settled
            // status once it is released.
            QThread::msleep(1500);
            ExecutaSQL(QStringLiteral("update doc set docsta = 'BA', docdbai = now() where "
                                      "doccod = :0"),
                       Variant(doc));
            t.Confirmar();
        } else {
            QThread::msleep(500);
            const int id = qgetenv("ORVALEK_ESTACAO_CFRETE").toInt();
            // The bill rebuilt from its number and invoice, with the first instalment at 7 instead
            // of the stored 6. The id set below makes it an alteration of the stored bill.
            TConhecimentoFrete c = Conhecimento(260, {qgetenv("ORVALEK_ESTACAO_NF").toInt()},
                                                {Parcela(1, 7), Parcela(2, 4)});
            c.Define(QStringLiteral("cfrete_id"), Variant(id));
            TServicoCFrete::Gravar(c);
        }
    } catch (const Exception &e) {
        // A refusal is an expected outcome here: its text goes back as the result, and the
        // starting test decides if it is the right one.
        resultado = e.Message();
    }
    estacoes_teste::InformaResultado(resultado);
}

// One station settles a document of the bill while the other stores a changed instalment:
// the store is refused, and nothing is doubled, cancelled or reversed.
TEST_F(CFreteTest, DuasEstacoesBaixaEGravacao)
{
    const int nf = Nota(7070, {{100, 1001, 10, 1, 100}});
    TConhecimentoFrete c = Conhecimento(260, {nf}, {Parcela(1, 6), Parcela(2, 4)});
    TServicoCFrete::Gravar(c);
    // The document of the first instalment; the settling station gets its code through the
    // environment.
    const int doc = Inteiro(QStringLiteral("select min(cdedoccod) from cde join cpr on "
                                           "cdecprpgcprcod = cprcod where cprdocnum = 260"));
    // Starts two processes on the station test, each with its role and the codes it needs. The
    // results come back in the order of this list.
    const QStringList resultados = estacoes_teste::RodaEstacoes(
        QStringLiteral("CFreteEstacao.Estacao"), BarreiraCFrete,
        {{{QStringLiteral("ORVALEK_ESTACAO_PAPEL"), QStringLiteral("BAIXA")},
          {QStringLiteral("ORVALEK_ESTACAO_DOC"), QString::number(doc)}},
         {{QStringLiteral("ORVALEK_ESTACAO_PAPEL"), QStringLiteral("GRAVA")},
          {QStringLiteral("ORVALEK_ESTACAO_CFRETE"), QString::number(c.Id())},
          {QStringLiteral("ORVALEK_ESTACAO_NF"), QString::number(nf)}}});
    ASSERT_EQ(resultados.size(), 2);
    EXPECT_EQ(resultados[0], QStringLiteral("OK"));
    // The storing station waited for the lock and then found the document settled. Had it used a
    // status read before the lock, it could have cancelled a paid document.
    EXPECT_EQ(resultados[1], TServicoCFrete::TextoFinanceiroBaixado());
    // One payable, still open, with its original instalments and one settled document.
    EXPECT_EQ(Financeiro(260), QStringLiteral("1 1 E1,E2 BA,LA"));
    // The bill's own instalments still read 6 and 4: the refused change to 7 left no trace.
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(cfpgv::text, ',' order by cfpgcod) from cfpg "
                                   "where cfpg_cfrete_id = :0"),
                    Variant(c.Id())),
              QStringLiteral("6.00,4.00"));
}

// The entry screen: a bill typed with an invoice and two instalments is stored through the
// service; once a document is settled the numbered fields and instalments are read-only.
TEST_F(CFreteTest, TelaGravaEBloqueiaAposBaixa)
{
    TScriptedDialogs dialogs;
    const int nf = Nota(7080, {{100, 1001, 10, 1, 100}});
    RegistrarTelasTransporte();
    // Opens the screen through its registered menu action, so the registration is exercised along
    // with the screen.
    AcaoItemMenuClassico(QStringLiteral("fincfrete_ent"))();
    ASSERT_TRUE(FrmCFrete);
    TFrmCFrete &f = *FrmCFrete;
    f.resize(980, 640);
    // Grants the three privileges, so that the toolbar's state depends on the bill alone.
    f.Cadastro()->DefinePrivilegios(true, true, true);
    f.tbNovo->Click();
    // The toolbar and the status bar follow the bill's state.
    EXPECT_TRUE(f.tbGravar->Enabled());
    EXPECT_FALSE(f.tbNovo->Enabled());
    EXPECT_EQ(f.StatusBar1->Panels()[1].Text(), QStringLiteral("Incluindo"));
    // Takes the column values from the helper used for the service tests. The id is left out
    // because storing assigns it, and the model because it is chosen in the combo box below.
    const TConhecimentoFrete modelo = Conhecimento(270, {}, {});
    for (const auto &[nome, valor] : modelo.Colunas)
        if (nome != QLatin1String("cfrete_id") && nome != QLatin1String("cfrete_modelo"))
            f.QCFrete->FieldByName(nome).SetValue(valor);
    f.QCFrete->FieldByName(QStringLiteral("cfrete_destinatario_cod")).SetAsInteger(UsuarioFrete);
    f.QCFrete->FieldByName(QStringLiteral("cfrete_remetente_cod")).SetAsInteger(Transportadora);
    f.QCFrete->FieldByName(QStringLiteral("cfrete_demi"))
        .SetAsDateTime(QDateTime(QDate(2026, 12, 1), QTime()));
    f.ComboModelo->SetItemIndex(1); // "08"
    f.AtualizarEdicao();
    // Types the invoice's key, number, series and partner, and adds it as the screen's button
    // would.
    f.EditNFNum->SetText(QStringLiteral("7080"));
    f.EditNFSerie->SetText(QStringLiteral("1"));
    f.EditNFParceiro->SetText(QString::number(Transportadora));
    f.EditNFParceiroDes->SetText(QStringLiteral("TRANSPORTADORA"));
    f.IncluirNota();
    // Two instalments of 5 add up to the bill's 10.00, due on 10/01/2027 and 10/02/2027.
    for (int i = 1; i <= 2; ++i) {
        f.EditParcela->SetText(QString::number(i));
        f.EditTipoCobranca->SetText(QString::number(TFixtureVendas::TipoCobranca));
        f.EditValor->SetText(QStringLiteral("5"));
        f.EditVencimento->SetText(QStringLiteral("10/0%1/2027").arg(i));
        f.IncluirParcela();
    }
    // A refusal would have opened a dialog, so an empty list means that the invoice and both
    // instalments were accepted.
    EXPECT_TRUE(dialogs.Shown().isEmpty()) << dialogs.Shown().join(u'|').toStdString();
    // The derived taxes, each on entering its edit, rounded to cents.
    const auto define = [&f](const char *campo, double v) {
        f.QCFrete->FieldByName(QLatin1String(campo)).SetAsFloat(v);
    };
    // Values that need rounding: 10.01 x 1.65 % = 0.165165 becomes 0.17, 10.01 x 7.6 % = 0.76076
    // becomes 0.76 and 10.01 x 12 % = 1.2012 becomes 1.20.
    define("cfrete_vl_bc_pis", 10.01);
    define("cfrete_aliq_pis", 1.65);
    define("cfrete_vl_bc_cofins", 10.01);
    define("cfrete_aliq_cofins", 7.6);
    define("cfrete_comp_bcicms", 10.01);
    define("cfrete_comp_aliqicms", 12);
    // An implausible value, put in to see when it is replaced. It survives the call for the issue
    // date's edit and gives way to 0.76 in the call for its own edit.
    define("cfrete_vl_cofins", 99);
    f.CalculaTributos(f.findChild<TDBEdit *>(QStringLiteral("EditDemi")));
    EXPECT_DOUBLE_EQ(f.QCFrete->FieldByName(QStringLiteral("cfrete_vl_pis")).AsFloat(), 0.17);
    EXPECT_DOUBLE_EQ(f.QCFrete->FieldByName(QStringLiteral("cfrete_vl_cofins")).AsFloat(), 99);
    EXPECT_DOUBLE_EQ(f.QCFrete->FieldByName(QStringLiteral("cfrete_comp_vicms")).AsFloat(), 1.2);
    f.CalculaTributos(f.findChild<TDBEdit *>(QStringLiteral("EditVlCofins")));
    f.CalculaTributos(f.findChild<TDBEdit *>(QStringLiteral("EditVlIcms")));
    EXPECT_DOUBLE_EQ(f.QCFrete->FieldByName(QStringLiteral("cfrete_vl_cofins")).AsFloat(), 0.76);
    EXPECT_DOUBLE_EQ(f.QCFrete->FieldByName(QStringLiteral("cfrete_comp_vicms")).AsFloat(), 1.2);
    f.tbGravarClick(f.tbGravar);
    // Still no dialog: the checks passed and the store was not refused.
    EXPECT_TRUE(dialogs.Shown().isEmpty()) << dialogs.Shown().join(u'|').toStdString();
    // The screen's dataset now carries the id of the stored bill, and the status bar has returned
    // to consulting.
    const int id = f.QCFrete->FieldByName(QStringLiteral("cfrete_id")).AsInteger();
    ASSERT_GT(id, 0);
    EXPECT_EQ(f.StatusBar1->Panels()[1].Text(), QStringLiteral("Consultando"));
    EXPECT_TRUE(f.tbAlterar->Enabled());
    // The stored bill's parties with their data, the recipient's city its own.
    const auto descricao = [&f](const char *nome) {
        return f.findChild<TEdit *>(QLatin1String(nome))->Text();
    };
    EXPECT_EQ(descricao("DesEditFornecedor"), QStringLiteral("TRANSPORTADORA"));
    EXPECT_EQ(descricao("DesEditFornecedorCnpj"), QStringLiteral("12345678000195"));
    // Compared with the city table instead of a fixed text, since the name comes from the
    // fixture's data.
    EXPECT_EQ(descricao("DesEditFornecedorCidade"),
              Texto(QStringLiteral("select mundes from mun where muncod = 3550308")));
    EXPECT_EQ(descricao("DesEditFornecedorUf"), QStringLiteral("SP"));
    EXPECT_EQ(descricao("DesEditDestinatario"), QStringLiteral("USUARIO"));
    EXPECT_EQ(descricao("DesEditRemetenteCnpj"), QStringLiteral("12345678000195"));
    EXPECT_EQ(descricao("DesEditOpnfCod"), QStringLiteral("FRETE CUSTO"));
    // Shows a page and saves its picture next to the test program. Pending events are processed
    // first, so that the page is laid out and painted.
    const auto pagina = [&f](int indice, const char *arquivo) {
        f.PageControl1()->SetActivePageIndex(indice);
        QCoreApplication::processEvents();
        EXPECT_TRUE(f.grab().save(
            QDir(QCoreApplication::applicationDirPath()).filePath(QLatin1String(arquivo))));
    };
    pagina(0, "FrmCFrete_Cadastro.png");
    pagina(1, "FrmCFrete_Tributacao.png");
    pagina(4, "FrmCFrete_Financeiro.png");
    EXPECT_EQ(Financeiro(270), QStringLiteral("1 1 E1,E2 LA,LA"));
    EXPECT_EQ(
        Inteiro(QStringLiteral("select nfconhecfretecod from nf where nfcod = :0"), Variant(nf)),
        id);
    // The lists hold what was typed, one invoice and two instalments, after the screen went back
    // to the stored bill.
    EXPECT_EQ(f.QueryNF->RecordCount(), 1);
    EXPECT_EQ(f.QCFpg->RecordCount(), 2);

    // Settles the first document behind the screen's back, so that the next click has to look at
    // the current status.
    ExecutaSQL(QStringLiteral("update doc set docsta = 'BA' where doccod = (select min(cdedoccod) "
                              "from cde join cpr on cdecprpgcprcod = cprcod where cprdocnum = "
                              "270)"));
    f.tbAlterar->Click();
    EXPECT_TRUE(f.EditConhecimento->ReadOnly());
    EXPECT_TRUE(f.EditValorTotal->ReadOnly());
    EXPECT_FALSE(f.EditParcela->isEnabled());
    // The answer is queued first, because the message opens during the call.
    dialogs.AnswerForm(QStringLiteral("TFormMens"), mrOk);
    f.tbExcluirClick(f.tbExcluir);
    EXPECT_EQ(dialogs.LastShown().trimmed(), TServicoCFrete::TextoExclusaoRejeitada());
    // Leaves edit mode before the screen is destroyed. The next test then opens a new screen and
    // does not inherit this bill.
    f.QCFrete->Cancel();
    delete FrmCFrete.data();
}

// The panels: a listed instalment or invoice typed again asks to alter or remove it; only the
// company's free, live invoices are offered.
TEST_F(CFreteTest, TelaPerguntaRepetidosEOfereceNotasLivres)
{
    TScriptedDialogs dialogs;
    // Four invoices that differ in one trait each: 7090 free, 7091 with status "EX", 7092 of
    // another company and 7093 already in bill 280.
    const int livre = Nota(7090, {{100, 1001, 1, 1, 10}});
    Nota(7091, {{100, 1001, 1, 1, 10}}, EmpresaFrete, "EX");
    Nota(7092, {{100, 1001, 1, 1, 10}}, TFixtureVendas::Empresa2);
    TConhecimentoFrete outro =
        Conhecimento(280, {Nota(7093, {{100, 1001, 1, 1, 10}})}, {Parcela(1, 10)});
    TServicoCFrete::Gravar(outro);
    // Removes a screen an interrupted test may have left, since this one must open in its exit
    // variant.
    delete FrmCFrete.data();
    RegistrarTelasTransporte();
    AcaoItemMenuClassico(QStringLiteral("fincfrete_sai"))();
    ASSERT_TRUE(FrmCFrete);
    TFrmCFrete &f = *FrmCFrete;
    EXPECT_TRUE(f.Saida);
    EXPECT_EQ(f.windowTitle(), QStringLiteral("CONHECIMENTO DE FRETE - Saída"));
    QString sql;
    // Asks the screen for the lookup query of the invoice number and runs it for each number. Just
    // 7090 may be found.
    f.RetornaSQL(f.EditNFNum, 1, sql);
    for (const int numero : {7090, 7091, 7092, 7093})
        EXPECT_EQ(ExisteRegistroSQL(sql, Variant(numero)), numero == 7090) << numero;

    f.tbNovo->Click();
    f.QCFrete->FieldByName(QStringLiteral("cfrete_opnfcod")).SetAsInteger(OpRateia);
    f.AtualizarEdicao();
    // Instalments of 4 and 8, so that the value loaded later tells which one was picked.
    for (int i = 1; i <= 2; ++i) {
        f.EditParcela->SetText(QString::number(i));
        f.EditTipoCobranca->SetText(QString::number(TFixtureVendas::TipoCobranca));
        f.EditValor->SetText(QString::number(4 * i));
        f.EditVencimento->SetText(QStringLiteral("10/0%1/2027").arg(i));
        f.IncluirParcela();
    }
    // "Yes" means alter. The typed "02" is recognised as instalment 2, and its value 8 and due
    // date are loaded into the edits.
    dialogs.AnswerForm(QStringLiteral("TFormMens"), mrYes);
    f.EditParcela->SetText(QStringLiteral("02"));
    f.EditParcelaExit();
    EXPECT_EQ(f.EditValor->Text(), QStringLiteral("8"));
    EXPECT_EQ(f.EditVencimento->Text(), QStringLiteral("10/02/2027"));
    // "No" to altering leads to a second question, about removal, answered "yes". Instalment 1
    // goes and one remains.
    dialogs.AnswerForm(QStringLiteral("TFormMens"), mrNo)
        .AnswerForm(QStringLiteral("TFormMens"), mrYes);
    f.EditParcela->SetText(QStringLiteral("1"));
    f.EditParcelaExit();
    EXPECT_EQ(f.QCFpg->RecordCount(), 1);

    f.EditNFNum->SetText(QStringLiteral("7090"));
    f.EditNFSerie->SetText(QStringLiteral("1"));
    f.EditNFParceiro->SetText(QString::number(Transportadora));
    f.IncluirNota();
    EXPECT_EQ(f.QueryNF->RecordCount(), 1);
    // The same pair of answers for the invoice: not altered but removed, which empties the list.
    dialogs.AnswerForm(QStringLiteral("TFormMens"), mrNo)
        .AnswerForm(QStringLiteral("TFormMens"), mrYes);
    f.EditNFNum->SetText(QStringLiteral("7090"));
    f.EditNFSerie->SetText(QStringLiteral("1"));
    f.EditNFParceiro->SetText(QString::number(Transportadora));
    f.VerificarNotaExistente();
    EXPECT_EQ(f.QueryNF->RecordCount(), 0);
    // Every queued answer was used, so each of the expected questions was really asked.
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    // An invoice the bill cannot take (cancelled, of another company, in another bill) is
    // refused, never added as an invoice of code 0.
    for (const int numero : {7091, 7092, 7093, 7099}) {
        dialogs.AnswerForm(QStringLiteral("TFormMens"), mrOk);
        f.EditNFNum->SetText(QString::number(numero));
        f.EditNFSerie->SetText(QStringLiteral("1"));
        f.EditNFParceiro->SetText(QString::number(Transportadora));
        f.IncluirNota();
        EXPECT_EQ(dialogs.LastShown().trimmed(),
                  QStringLiteral("Nota Fiscal não disponível para este Conhecimento de Frete."))
            << numero;
        EXPECT_EQ(f.QueryNF->RecordCount(), 0) << numero;
    }
    // The invoice was added and removed on the screen alone, so in the database it is still free.
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from nf where nfcod = :0 and "
                                     "nfconhecfretecod is null"),
                      Variant(livre)),
              1);
    f.QCFrete->Cancel();
    delete FrmCFrete.data();
}

// The screen's keyboard and focus: an empty tax value is named on its own edit of page
// "Tributação"; Enter in the due date adds the instalment and leaves the focus on its number; a
// PIS rate the CST fixes is passed over; leaving the invoice panel clears it.
TEST_F(CFreteTest, TelaTributosVazioEFoco)
{
    TScriptedDialogs dialogs;
    const int nf = Nota(7095, {{100, 1001, 1, 1, 10}});
    RegistrarTelasTransporte();
    AcaoItemMenuClassico(QStringLiteral("fincfrete_ent"))();
    ASSERT_TRUE(FrmCFrete);
    TFrmCFrete &f = *FrmCFrete;
    f.Cadastro()->DefinePrivilegios(true, true, true);
    // Focus is checked in this test, and Qt gives keyboard focus just to a widget in a shown,
    // active window.
    MostraAtivo(f);
    f.tbNovo->Click();
    const TConhecimentoFrete modelo = Conhecimento(290, {}, {});
    for (const auto &[nome, valor] : modelo.Colunas)
        if (nome != QLatin1String("cfrete_id") && nome != QLatin1String("cfrete_modelo"))
            f.QCFrete->FieldByName(nome).SetValue(valor);
    f.ComboModelo->SetItemIndex(1);
    f.AtualizarEdicao();
    // Puts the invoice straight into the list, without the panel, so that the missing tax is the
    // one thing left to refuse.
    f.QueryNF->Append();
    f.QueryNF->FieldByName(QStringLiteral("nfcod")).SetAsInteger(nf);
    f.QueryNF->Post();
    // A cleared field is null, which the check treats as missing; a typed 0 would be accepted.
    f.QCFrete->FieldByName(QStringLiteral("cfrete_vl_bc_cofins")).Clear();
    dialogs.AnswerForm(QStringLiteral("TFormMens"), mrOk);
    f.tbGravarClick(f.tbGravar);
    EXPECT_EQ(dialogs.LastShown().trimmed(), QStringLiteral("Informe Base de Cálculo do COFINS"));
    // The message alone is not enough: the screen also opens the page of the empty field and puts
    // the focus on its edit.
    EXPECT_EQ(f.PageControl1()->ActivePageIndex(), 1);
    EXPECT_EQ(QApplication::focusWidget(), f.findChild<QWidget *>(QStringLiteral("EditBcCofins")));
    // The bill is still being inserted, so what was typed is kept for a second attempt.
    EXPECT_EQ(f.QCFrete->State(), dsInsert);

    f.PageControl1()->SetActivePageIndex(4);
    f.EditParcela->SetText(QStringLiteral("1"));
    f.EditTipoCobranca->SetText(QString::number(TFixtureVendas::TipoCobranca));
    f.EditValor->SetText(QStringLiteral("10"));
    // The focus goes to the due date first, since the simulated Enter acts on the focused widget.
    f.EditVencimento->SetFocus();
    f.EditVencimento->SetText(QStringLiteral("10/01/2027"));
    Tecla(Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(f.QCFpg->RecordCount(), 1);
    // Back on the instalment number, ready for the next one to be typed.
    EXPECT_EQ(QApplication::focusWidget(), f.EditParcela);

    // CST "50" fixes the rate: chosen, the rate is read-only and entering it moves on.
    f.PageControl1()->SetActivePageIndex(1);
    f.QCFrete->FieldByName(QStringLiteral("cfrete_cstpiscofinscod"))
        .SetAsString(QStringLiteral("50"));
    // Loads the rate registered for the chosen CST. "50" is registered with 1.65 and as not
    // editable.
    f.CarregarAliquotaCST();
    EXPECT_DOUBLE_EQ(f.QCFrete->FieldByName(QStringLiteral("cfrete_aliq_pis")).AsFloat(), 1.65);
    EXPECT_TRUE(f.EditAliqPis->ReadOnly());
    f.EditAliqPis->SetFocus();
    // Focus given to the fixed rate moves on to the PIS value instead of resting on a field that
    // cannot be changed.
    EXPECT_EQ(QApplication::focusWidget(), f.findChild<QWidget *>(QStringLiteral("EditVlPis")));
    // A CST the company's regime does not list fixes nothing: the rate stays as it was, typed.
    f.QCFrete->FieldByName(QStringLiteral("cfrete_cstpiscofinscod"))
        .SetAsString(QStringLiteral("98"));
    // "98" is not registered in the test data. The rate stays at 1.65, but it can be edited again,
    // so a lock left by the previous CST does not persist.
    f.CarregarAliquotaCST();
    EXPECT_DOUBLE_EQ(f.QCFrete->FieldByName(QStringLiteral("cfrete_aliq_pis")).AsFloat(), 1.65);
    EXPECT_FALSE(f.EditAliqPis->ReadOnly());

    f.PageControl1()->SetActivePageIndex(3);
    MostraAtivo(f);
    f.EditNFNum->SetFocus();
    // A precondition: the panel is cleared on losing the focus, so the focus must have been inside
    // it.
    ASSERT_EQ(QApplication::focusWidget(), f.EditNFNum);
    f.EditNFNum->SetText(QStringLiteral("123"));
    f.EditNFSerie->SetText(QStringLiteral("1"));
    // Moving to the grid leaves the panel, and a half-typed invoice is discarded.
    f.DBGridNF->SetFocus();
    EXPECT_TRUE(f.EditNFNum->Text().isEmpty());
    EXPECT_TRUE(f.EditNFSerie->Text().isEmpty());
    f.QCFrete->Cancel();
    delete FrmCFrete.data();
}

// The search of "Buscar": entry bills only, every filter bound, the typed pattern on the
// carrier's column with the filters kept; choosing a row loads the bill into the screen.
TEST_F(CFreteTest, BuscaFiltraEDigitacaoNaColuna)
{
    TScriptedDialogs dialogs;
    ExecutaSQL(QStringLiteral("insert into par (parcod, pardes, parcnpjcpf, parmuncod, parsit) "
                              "values (403, 'TRANSP SUL LTDA', '11222333000181', 3550308, 'A') on "
                              "conflict do nothing"));
    ExecutaSQL(QStringLiteral("insert into forn (forparcod) values (403) on conflict do nothing"));
    // Stores a bill through the service with the traits the search filters on, and returns its id.
    // The launch date is given in days before today, because the search opens with a range
    // relative to the current date.
    const auto grava = [](int numero, QList<int> notas, int fornecedor, const char *tipo,
                          double total, int diasAtras) {
        TConhecimentoFrete c = Conhecimento(numero, notas, {Parcela(1, total)});
        c.Define(QStringLiteral("cfrete_fornecedor_cod"), Variant(fornecedor));
        c.Define(QStringLiteral("cfrete_tipo"), Variant(tipo));
        c.Define(QStringLiteral("cfrete_comp_totalserv"), Variant(total));
        c.Define(QStringLiteral("cfrete_dlan"), Variant(QDate::currentDate().addDays(-diasAtras)));
        TServicoCFrete::Gravar(c);
        return c.Id();
    };
    const int a = grava(301, {Nota(7101, {{100, 1001, 1, 1, 10}})}, Transportadora, "E", 12.5, 1);
    // Bill b differs from a in every filtered trait, has two invoices and was launched 30 days
    // ago, outside the initial range.
    const int b =
        grava(302, {Nota(7102, {{100, 1001, 1, 1, 10}}), Nota(7103, {{100, 1001, 1, 1, 10}})}, 403,
              "E", 1234.56, 30);
    // An exit bill with the carrier and total of b. It would show up in b's cases if the search
    // did not limit itself to entry bills.
    const int saida = grava(303, {Nota(7104, {{100, 1001, 1, 1, 10}})}, 403, "S", 1234.56, 1);

    TFormCTEBusca t;
    // Lists the ids in the order shown, so that the sorting is compared along with the content.
    const auto ids = [&t] {
        QStringList r;
        for (t.QueryLoc->First(); !t.QueryLoc->Eof(); t.QueryLoc->Next())
            r << t.QueryLoc->FieldByName(QStringLiteral("cfrete_id")).AsString();
        return r.join(u',');
    };
    // The initial range covers the last seven days, which takes in a, from yesterday, and leaves b
    // out.
    EXPECT_EQ(t.DTP1->Date(), t.DTP2->Date().addDays(-7));
    t.Selecionar();
    EXPECT_TRUE(ids().contains(QString::number(a)));
    EXPECT_FALSE(ids().contains(QString::number(b))) << "launched 30 days ago";
    t.CheckQData->SetChecked(true);
    t.Selecionar();
    // With any date allowed, the list equals all entry bills in the database, the highest id
    // first. The expectation is queried because earlier tests left bills of their own.
    EXPECT_EQ(ids(), Texto(QStringLiteral("select string_agg(cfrete_id::text, ',' order by "
                                          "cfrete_id desc) from cfrete where cfrete_tipo = 'E'")));
    EXPECT_FALSE(ids().split(u',').contains(QString::number(saida)));
    struct Caso
    {
        TEdit *Edit;
        QString Texto;
        QString Esperado;
    };
    // 7104 exists but belongs to the exit bill. The texts with a quote must find nothing and raise
    // no SQL error. The value has to match in full: 1.234,5 does not find 1234.56.
    const QList<Caso> casos{
        {t.EditNota, QStringLiteral("7103"), QString::number(b)},
        {t.EditNota, QStringLiteral("7104"), QString()},
        {t.EditNota, QStringLiteral("7'1"), QString()},
        {t.EditValor, QStringLiteral("1.234,56"), QString::number(b)},
        {t.EditValor, QStringLiteral("1.234,5"), QString()},
        {t.EditCTe, QStringLiteral("301"), QString::number(a)},
        {t.EditCTe, QStringLiteral("30'1"), QString()},
        {t.EditPar, QStringLiteral("403"), QString::number(b)},
    };
    for (const Caso &c : casos) {
        c.Edit->SetText(c.Texto);
        t.Selecionar();
        EXPECT_EQ(ids(), c.Esperado) << c.Texto.toStdString();
        // Emptied so that the next case filters by its own field alone.
        c.Edit->Clear();
    }

    // Typing on the carrier's column narrows by it, the filters kept, newest first.
    const auto digita = [&t](const QString &texto) {
        // Feeds the text key by key, as the grid receives it. Each key goes in as a variable of
        // its own, not as the loop's copy.
        for (QChar c : texto) {
            QChar tecla = c;
            t.DBGridBKeyPress(t.DBGridB, tecla);
        }
    };
    t.Selecionar();
    // Column 4 is the carrier's; the typed text applies to the selected column.
    t.DBGridB->SetSelectedIndex(4);
    digita(QStringLiteral("transp sul"));
    // The text is put in capitals, and spaces become "%", so the words may have other text between
    // them. "TRANSPORTADORA" has no "SUL" after it and does not match.
    EXPECT_EQ(t.QueryLoc->Params()[0].AsString(), QStringLiteral("%TRANSP%SUL%"));
    EXPECT_EQ(ids(), QString::number(b));
    // The list stays newest first whatever the program-wide descending flag holds.
    EXPECT_FALSE(OrdemDecrescenteBusca);
    EXPECT_TRUE(
        t.QueryLoc->SQL().Text().trimmed().endsWith(QStringLiteral("DESC"), Qt::CaseInsensitive))
        << t.QueryLoc->SQL().Text().toStdString();
    t.resize(1000, 520);
    SalvaImagem(t, QStringLiteral("FormCTEBusca.png"));
    // The value filter finds a; typing b's carrier on top of it must then find nothing. That shows
    // that typing adds to the filters instead of replacing them.
    t.EditValor->SetText(QStringLiteral("12,50"));
    t.Selecionar();
    EXPECT_EQ(ids(), QString::number(a));
    digita(QStringLiteral("transp sul"));
    EXPECT_EQ(ids(), QString());
    t.EditValor->Clear();
    EXPECT_EQ(t.StatusBar1->Panels()[0].Text(), QStringLiteral("Busca por FORNECEDOR:"));
    t.Selecionar();
    // Quotes typed on the column are treated as text too: no bill matches and no error is raised.
    digita(QStringLiteral("\"'"));
    EXPECT_EQ(ids(), QString());

    // Choosing loads the bill into the screen; a search closed without choice changes nothing.
    RegistrarTelasTransporte();
    AcaoItemMenuClassico(QStringLiteral("fincfrete_ent"))();
    ASSERT_TRUE(FrmCFrete);
    // Connects the search to the screen's dataset, through which the chosen bill is loaded.
    t.QCFrete = FrmCFrete->QCFrete;
    t.EditCTe->SetText(QStringLiteral("302"));
    t.Selecionar();
    // A double click accepts the current row. Bill 302 is the one listed, and its two invoices
    // come along with it.
    t.DBGridBDblClick(t.DBGridB);
    EXPECT_EQ(t.ModalResult(), mrOk);
    EXPECT_EQ(FrmCFrete->QCFrete->FieldByName(QStringLiteral("cfrete_id")).AsInteger(), b);
    EXPECT_EQ(FrmCFrete->QueryNF->RecordCount(), 2);
    // The search opened by the button is cancelled, and the screen must still show the bill chosen
    // before.
    dialogs.AnswerForm(QStringLiteral("FormCTEBusca"), mrCancel);
    FrmCFrete->tbBuscar->Click();
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    EXPECT_EQ(FrmCFrete->QCFrete->FieldByName(QStringLiteral("cfrete_id")).AsInteger(), b);
    delete FrmCFrete.data();
}

// The query screen: both kinds and every company, a bill without sender listed with the
// sender's columns empty; number, series, value range, carrier, order and direction; the export
// read back.
TEST_F(CFreteTest, ConsultaFiltraOrdenaEExporta)
{
    TDialogosTeste dialogs;
    // Inserts directly instead of through the service, which gives free choice of company, kind,
    // launch date and a missing sender. Operation 62 creates no payables.
    const auto insere = [](int empresa, const char *tipo, int numero, const char *serie,
                           Variant remetente, double valorNotas, int diasAtras) {
        return Inteiro(
            QStringLiteral(
                "insert into cfrete (cfrete_empparcod, cfrete_tipo, cfrete_conhecimento, "
                "cfrete_serie, cfrete_fornecedor_cod, cfrete_remetente_cod, "
                "cfrete_opnfcod, cfrete_valornotas, cfrete_dlan, cfrete_demi) values "
                "(:0, :1, :2, :3, 400, :4, 62, :5, current_date - cast(:6 as integer), "
                "current_date - cast(:6 as integer)) returning cfrete_id"),
            VarArrayOf({Variant(empresa), Variant(tipo), Variant(numero), Variant(serie), remetente,
                        Variant(valorNotas), Variant(diasAtras)}));
    };
    // Three bills launched 403, 402 and 401 days ago, far from the dates of the other tests. Their
    // invoice values of 100, 300 and 200 make the order by value differ from the order by date.
    const int entrada = insere(EmpresaFrete, "E", 9001, "1", Variant(UsuarioFrete), 100, 403);
    const int saida = insere(EmpresaFrete, "S", 9002, "1", Variant(UsuarioFrete), 300, 402);
    const int importado =
        insere(TFixtureVendas::Empresa2, "E", 9003, "U", Variant::Null(), 200, 401);
    // Just the first bill gets an instalment and an invoice, so the detail lists can be seen
    // following the current row.
    ExecutaSQL(QStringLiteral("insert into cfpg (cfpg_cfrete_id, cfpgcod, cfpgv, cfpgdvenc, "
                              "cfpgtccod) values (:0, 1, 100, current_date, :1)"),
               VarArrayOf({Variant(entrada), Variant(TFixtureVendas::TipoCobranca)}));
    ExecutaSQL(QStringLiteral("update nf set nfconhecfretecod = :0 where nfcod = :1"),
               VarArrayOf({Variant(entrada), Variant(Nota(7201, {{100, 1001, 1, 1, 10}}))}));

    RegistrarTelasTransporte();
    const TAberturaTela abre = AberturaTela(QStringLiteral("formconsultacfrete"));
    ASSERT_TRUE(abre);
    abre();
    ASSERT_TRUE(FormConsultaCFrete);
    TFormConsultaCFrete &f = *FormConsultaCFrete;
    EXPECT_EQ(f.PanelTitulo->Caption(),
              QStringLiteral("CONSULTAR CONHECIMENTO DE FRETE [v15.07.27.01]"));
    // Walks the list and returns to the first row, so that the details checked afterwards belong
    // to the first bill.
    const auto ids = [&f] {
        QStringList r;
        for (f.QCFrete->First(); !f.QCFrete->Eof(); f.QCFrete->Next())
            r << f.QCFrete->FieldByName(QStringLiteral("cfrete_id")).AsString();
        f.QCFrete->First();
        return r.join(u',');
    };
    const auto lista = [](QList<int> v) {
        QStringList r;
        for (int i : v)
            r << QString::number(i);
        return r.join(u',');
    };
    // Launched 401 to 403 days ago: the three bills, oldest launch first.
    f.DTP1->SetDate(QDate::currentDate().addDays(-403));
    // The range ends exactly on the oldest and the newest launch, so both limits must be included.
    f.DTP2->SetDate(QDate::currentDate().addDays(-401));
    f.FrameValor->cbFlag->SetItemIndex(0);
    f.tbSelecionar->Click();
    EXPECT_EQ(f.PageControl1->ActivePage(), f.TabResultado);
    EXPECT_EQ(ids(), lista({entrada, saida, importado}));
    EXPECT_EQ(f.QNF->RecordCount(), 1);
    EXPECT_EQ(f.QCFPg->RecordCount(), 1);
    // The last bill has no sender. It must still be listed, with the sender's name empty, and its
    // invoice list is empty as well.
    f.QCFrete->Last();
    EXPECT_TRUE(f.QCFrete->FieldByName(QStringLiteral("r_pardes")).AsString().isEmpty());
    EXPECT_EQ(f.QNF->RecordCount(), 0);

    struct Caso
    {
        std::function<void()> Define;
        QString Esperado;
    };
    // One change per case. Order 3 gives the bills by invoice value, 100, 200, 300. The range from
    // 150 to 300 includes its upper limit. The sender filter leaves out the bill without one.
    const QList<Caso> casos{
        {[&f] { f.CheckCrescente->SetChecked(false); }, lista({importado, saida, entrada})},
        {[&f] { f.cbOrdem->SetItemIndex(3); }, lista({entrada, importado, saida})},
        {[&f] { f.EditNumero->SetText(QStringLiteral("9002")); }, lista({saida})},
        {[&f] { f.EditNumero->SetText(QStringLiteral("90'02")); }, QString()},
        {[&f] { f.EditSerie->SetText(QStringLiteral("U")); }, lista({importado})},
        {[&f] {
             f.FrameValor->cbFlag->SetItemIndex(2);
             f.FrameValor->cbFlagChange(f.FrameValor->cbFlag);
             f.FrameValor->EditVlIni->SetText(QStringLiteral("150"));
             f.FrameValor->EditVlFim->SetText(QStringLiteral("300"));
         },
         lista({saida, importado})},
        {[&f] { f.EditForn->SetText(QString::number(TransportadoraPontuada)); }, QString()},
        {[&f] { f.EditRem->SetText(QString::number(UsuarioFrete)); }, lista({entrada, saida})},
    };
    for (const Caso &c : casos) {
        // Returns to the initial order and clears the edits before each case. The kind of value
        // range chosen in one case stays on, but with both limits empty it restricts nothing: the
        // last case still lists the bill of 100.
        f.cbOrdem->SetItemIndex(0);
        f.CheckCrescente->SetChecked(true);
        for (TEdit *e : {f.EditNumero, f.EditSerie, f.EditForn, f.EditRem, f.FrameValor->EditVlIni,
                         f.FrameValor->EditVlFim})
            e->Clear();
        c.Define();
        f.tbSelecionar->Click();
        EXPECT_EQ(ids(), c.Esperado);
    }
    f.PageControl1->SetActivePage(f.TabResultado);
    SalvaImagem(f, QStringLiteral("FormConsultaCFrete.png"));

    // The export of the list to the desktop, read back.
    QTemporaryDir casa;
    // The export writes to the desktop under HOME, so HOME points to a temporary folder for the
    // duration of the click.
    ASSERT_TRUE(casa.isValid());
    const QByteArray home = qgetenv("HOME");
    qputenv("HOME", casa.path().toUtf8());
    // Replaces the function that opens files, so that no program is started; the previous one is
    // kept and put back after the export.
    const auto abridor = SetUrlOpener([](const QUrl &) { return true; });
    // Drives the export form while it is open: picks the first format and presses its button.
    dialogs.AnswerForm(QStringLiteral("TFormExportaArq"), [](TForm &form) {
        auto &e = dynamic_cast<TFormExportaArq &>(form);
        e.RadioGroup1->SetItemIndex(0);
        e.bbSelAb->Click();
        return mrNone;
    });
    dialogs.Mensagem(QStringLiteral("Arquivo gerado: "));
    f.ToolButton5->Click();
    SetUrlOpener(abridor);
    qputenv("HOME", home);
    const QDir desktop(casa.filePath(QStringLiteral("Desktop")));
    const QStringList arquivos = desktop.entryList(QDir::Files);
    ASSERT_EQ(arquivos.size(), 1);
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^Consulta de conhecimento de frete \\d{2}-\\d{2}-\\d{4} "
                                          "\\d{6}\\.xlsx$"))
            .match(arquivos.first())
            .hasMatch())
        << arquivos.first().toStdString();
    const QJsonArray linhas =
        LeXLSX(desktop.filePath(arquivos.first())).value(QStringLiteral("rows")).toArray();
    // A heading and two bills, not three: the list still has the sender filter of the last case,
    // which leaves 9001 and 9002.
    ASSERT_EQ(linhas.size(), 3);
    EXPECT_EQ(linhas[0].toArray()[1].toString(), QStringLiteral("Número"));
    EXPECT_EQ(linhas[1].toArray()[1].toString(), QStringLiteral("9001"));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);

    // No bill launched in the range has number 1, so the list is empty and the export is refused
    // with a message.
    f.EditNumero->SetText(QStringLiteral("1"));
    f.tbSelecionar->Click();
    dialogs.Mensagem(QStringLiteral("Não há o que ser Exportado!"));
    f.ToolButton5->Click();
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    delete FormConsultaCFrete.data();
}

// The spreadsheet import, from workbooks written by openpyxl and xlwt: dates of use from the
// launch month's first working day (a Saturday the 1st gives Monday, a holiday the day after),
// the recipient by CPF or by a CNPJ that lost its leading zero, rate 0 as exempt, CIF and FOB in
// the bill screen's codes, CFOP by the carrier's state.
TEST_F(CFreteTest, ImportacaoDePlanilha)
{
    ExecutaSQL(QStringLiteral(
        "insert into tforn (tforcod, tfordes) values ('SE', 'SERVICOS') on conflict do nothing"));
    // Carrier 404 is in another state than the company. Recipient 405 has a CPF, and 406 has a
    // CNPJ that starts with zero, the digit a numeric cell loses.
    ExecutaSQL(
        QStringLiteral(
            "insert into par (parcod, pardes, parcnpjcpf, parmuncod, parsit) values (404, 'TRANSP "
            "RIO', '22333444000155', :0, 'A'), (405, 'DESTINO CPF', '12345678909', :1, 'A'), (406, "
            "'DESTINO CNPJ', '01234567000189', :1, 'A') on conflict do nothing"),
        VarArrayOf({Variant(TFixtureVendas::MunicipioRJ), Variant(TFixtureVendas::MunicipioSP)}));
    ExecutaSQL(QStringLiteral("insert into forn (forparcod, fortforcod) values (404, 'SE') on "
                              "conflict do nothing"));
    ExecutaSQL(QStringLiteral("update forn set fortforcod = 'SE' where forparcod = 400"));
    // Builds a row of 24 cells from pairs of column and value, with columns counted from 1 as in a
    // spreadsheet. The first cell is filled because a row without it is passed over, as the
    // screen's test shows.
    const auto linha = [](QList<QPair<int, QJsonValue>> celulas) {
        QJsonArray r;
        for (int i = 0; i < 24; ++i)
            r.append(QJsonValue());
        r[0] = QStringLiteral("x");
        for (const auto &[coluna, valor] : celulas)
            r[coluna - 1] = valor;
        return r;
    };
    const QJsonArray cabecalho{QStringLiteral("Filial")};
    // The heading is row 1, so the bills are in rows 2 and 3. The first has its date as text and a
    // CPF as text; the second has a date cell and the CNPJ as a number of 13 digits.
    const QJsonArray linhas{
        cabecalho,
        linha({{4, 5001},
               {5, QStringLiteral("25/07/2026")},
               {9, QStringLiteral("12345678909")},
               {15, QStringLiteral("CIF")},
               {20, 100},
               {22, 100},
               {23, 12},
               {24, 12}}),
        linha({{4, 5002},
               {5, QJsonObject{{QStringLiteral("data"), QStringLiteral("2026-08-10")}}},
               {9, 1234567000189.0},
               {15, QStringLiteral("FOB")},
               {20, 50.5},
               {22, 50.5},
               {23, 0},
               {24, 9}}),
    };
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    // Series "u" is stored as "U", and the launch date of 15/08/2026 determines the month whose
    // first working day is used.
    TParametrosImportacaoCFrete p;
    p.Fornecedor = Transportadora;
    p.Serie = QStringLiteral("u");
    p.Lancamento = QDate(2026, 8, 15);
    const QString colunas = QStringLiteral(
        "cfrete_conhecimento || ' ' || cfrete_serie || ' ' || cfrete_modelo || ' ' || "
        "cfrete_destinatario_cod || ' ' || cfrete_demi || ' ' || cfrete_dlan || ' ' || "
        "cfrete_frete || ' ' || cfrete_cfop || ' ' || cfrete_comp_bcicms || ' ' || "
        "cfrete_comp_aliqicms || ' ' || cfrete_comp_vicms || ' ' || cfrete_comp_isento || ' ' || "
        "cfrete_comp_totalserv || ' ' || cfrete_situacao || ' ' || cfrete_tipo || ' ' || "
        "cfrete_empparcod");
    // Reads both bills of a carrier as one string, so that a single comparison covers all the
    // columns.
    const auto importados = [&colunas](int fornecedor) {
        return Texto(QStringLiteral("select string_agg(") + colunas +
                         QStringLiteral(", '|' order by cfrete_conhecimento) from cfrete where "
                                        "cfrete_fornecedor_cod = :0 and cfrete_conhecimento in "
                                        "(5001, 5002)"),
                     Variant(fornecedor));
    };
    for (const char *extensao : {".xlsx", ".xls"}) {
        SCOPED_TRACE(extensao);
        const QString arquivo = pasta.filePath(QStringLiteral("cte") + QLatin1String(extensao));
        EscrevePlanilha(arquivo, linhas);
        // Removes the bills of the previous format; otherwise the second import would be refused
        // as a repetition.
        ExecutaSQL(QStringLiteral("delete from cfrete where cfrete_conhecimento in (5001, 5002)"));
        EXPECT_EQ(TImportacaoCFrete::Importar(TPlanilha::Abre(arquivo), p), 2);
        // 5001 was issued in July, so its use starts on Monday 03/08, as 1 August 2026 is a
        // Saturday. 5002 was issued on 10/08 and keeps that date. With rate 0 the whole 50.50 goes
        // to the exempt value, and base and tax become 0 although the sheet has a 9.
        EXPECT_EQ(importados(Transportadora),
                  QStringLiteral("5001 U 08 405 2026-07-25 2026-08-03 0 1352 100.00 12.0000 12.00 "
                                 "0.00 100.00 N E 1|5002 U 08 406 2026-08-10 2026-08-10 1 1352 "
                                 "0.00 0.0000 0.00 50.50 50.50 N E 1"));
    }
    // Imported again: the stored bill is named by its row, nothing written.
    try {
        // The bills of the last pass are still stored, so the first data row is refused.
        TImportacaoCFrete::Importar(TPlanilha::Abre(pasta.filePath(QStringLiteral("cte.xlsx"))), p);
        ADD_FAILURE() << "imported twice";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Linha 2: já existe um Conhecimento de Frete 5001 "
                                              "série U deste fornecedor."));
    }
    // A carrier of another state.
    p.Fornecedor = 404;
    // The same numbers and series are accepted here, because repetition is judged per carrier. The
    // CFOP changes from 1352 to 2352 with the carrier's state.
    TImportacaoCFrete::Importar(TPlanilha::Abre(pasta.filePath(QStringLiteral("cte.xlsx"))), p);
    EXPECT_TRUE(importados(404).contains(QStringLiteral(" 2352 ")))
        << importados(404).toStdString();
    // A holiday on the Monday moves the first day of use on.
    ExecutaSQL(QStringLiteral("insert into feriados (fer_desc, fer_fixo, fer_dia, fer_mes, "
                              "fer_ano) values ('TESTE', 'S', '3', '8', '2026')"));
    // With Monday the 3rd a holiday, Tuesday the 4th is the first working day; the day within the
    // month passed in does not matter.
    EXPECT_EQ(TImportacaoCFrete::PrimeiroDiaUtil(QDate(2026, 8, 20)), QDate(2026, 8, 4));
    // Taken out again because the rows outlive the test and would shift the dates of later
    // imports.
    ExecutaSQL(QStringLiteral("delete from feriados where fer_desc = 'TESTE'"));
}

// The import screen: its refusals, the question before anything is written, success; a row that
// cannot be imported is named and nothing is kept; a damaged workbook is refused.
TEST_F(CFreteTest, TelaImportacao)
{
    TDialogosTeste dialogs;
    ExecutaSQL(QStringLiteral(
        "insert into tforn (tforcod, tfordes) values ('SE', 'SERVICOS') on conflict do nothing"));
    ExecutaSQL(QStringLiteral("update forn set fortforcod = 'SE' where forparcod = 400"));
    ExecutaSQL(QStringLiteral(
        "insert into par (parcod, pardes, parcnpjcpf, parmuncod, parsit) values (405, 'DESTINO "
        "CPF', '12345678909', 3550308, 'A') on conflict do nothing"));
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    // Here the cells are addressed from 0, so index 3 is the sheet's column 4. Just the cells that
    // differ from empty are set.
    const auto linha = [](int numero, const char *documento) {
        QJsonArray r;
        for (int i = 0; i < 24; ++i)
            r.append(QJsonValue());
        r[0] = QStringLiteral("x");
        r[3] = numero;
        r[4] = QStringLiteral("10/08/2026");
        r[8] = QLatin1String(documento);
        r[14] = QStringLiteral("CIF");
        r[19] = 10;
        return r;
    };
    QJsonArray linhas{QJsonArray{QStringLiteral("Filial")}};
    // Five rows that can be imported, in sheet rows 2 to 6, come before the faulty one in row 7.
    // If they were stored one by one, they would remain after the refusal.
    for (int n = 6001; n <= 6005; ++n)
        linhas.append(linha(n, "12345678909"));
    linhas.append(linha(6006, "98765432100"));
    const QString comErro = pasta.filePath(QStringLiteral("erro.xlsx"));
    EscrevePlanilha(comErro, linhas);
    const QString vazia = pasta.filePath(QStringLiteral("vazia.xls"));
    // The data row's first cell is empty, so the row is passed over. The import succeeds with
    // nothing to store, even though the row holds a number.
    EscrevePlanilha(
        vazia, QJsonArray{QJsonArray{QStringLiteral("Filial")}, QJsonArray{QJsonValue(), 7001}});
    const QString danificada = pasta.filePath(QStringLiteral("danificada.xlsx"));
    {
        // Starts like a ZIP container, which an xlsx file is, and goes on with filler, so the
        // damage shows on reading and not by the file's name. The block closes the file before it
        // is used.
        QFile f(danificada);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("PK\x03\x04", 4) + QByteArray(200, 'x'));
    }

    RegistrarTelasTransporte();
    AcaoItemMenuClassico(QStringLiteral("utilimportacfrete"))();
    ASSERT_TRUE(FrmCFreteXml);
    TFrmCFreteXml &f = *FrmCFreteXml;
    EXPECT_EQ(f.EditSerie->Text(), QStringLiteral("U"));
    EXPECT_EQ(f.EditModelo->Text(), QStringLiteral("08"));
    // The refusals come in turn: first the missing carrier, then, once it is filled in, the
    // missing file.
    dialogs.Mensagem(QStringLiteral("Selecione um Fornecedor."));
    f.tbGravar->Click();
    f.EditForn->SetText(QString::number(Transportadora));
    dialogs.Mensagem(QStringLiteral("Selecione o arquivo a ser importado."));
    f.tbGravar->Click();
    f.DTPLancamento->SetDate(QDate(2026, 8, 15));
    // Covers all numbers used in the test's workbooks, including the 7001 of the row that is
    // passed over.
    const auto conta = [] {
        return Inteiro(QStringLiteral("select count(*) from cfrete where cfrete_conhecimento "
                                      "between 6001 and 7001"));
    };
    // A file with the dialogs it must cause, in order. The faulty row is reported after the
    // question is answered with "yes", while the damaged workbook is refused without any question.
    const struct
    {
        QString Arquivo;
        QList<QPair<QString, TModalResult>> Dialogos;
    } casos[] = {
        {comErro,
         {{QStringLiteral("Tem certeza que deseja importar conhecimentos da data de 15/08/2026"),
           mrYes},
          {QStringLiteral("Linha 7: Destinatário não cadastrado: 98765432100"), mrOk}}},
        {comErro,
         {{QStringLiteral("Tem certeza que deseja importar conhecimentos da data de"), mrNo}}},
        {danificada, {{QStringLiteral("Planilha danificada"), mrOk}}},
        {vazia,
         {{QStringLiteral("Tem certeza"), mrYes},
          {QStringLiteral("Importação realizada com sucesso"), mrOk}}},
    };
    for (const auto &caso : casos) {
        for (const auto &[texto, resposta] : caso.Dialogos)
            dialogs.Pergunta(texto, resposta);
        f.EditLocal->SetText(caso.Arquivo);
        f.tbGravar->Click();
        // No dialog left over means that all the expected ones appeared.
        EXPECT_EQ(dialogs.PendingAnswers(), 0) << caso.Arquivo.toStdString();
        // Nothing is stored in any of the four cases: after the error, after "no", with the
        // damaged file, and with the workbook that has no row to import.
        EXPECT_EQ(conta(), 0) << caso.Arquivo.toStdString();
    }
    SalvaImagem(f, QStringLiteral("FrmCFreteXml.png"));
    delete FrmCFreteXml.data();
}

} // namespace
