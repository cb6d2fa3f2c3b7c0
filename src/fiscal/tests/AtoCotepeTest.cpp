// The LFPD-style export: its CFOP groups as a table, block 0 of the DF company's month written
// through the GUI-free writer (goldens per case, our validator on each and on hand-broken
// copies), and the rules of block 0 read back.
#include "core/tests/ValidacaoTestSupport.h"

#include "core/data/ConsultaSQL.h"
#include "fiscal/arquivos/LinhaFiscal.h"
#include "fiscal/book/ArquivoAtoCotepe.h"
#include "fiscal/book/EventosContabil.h"
#include "fiscal/book/LivroPipe.h"
#include "fiscal/book/ValidadorAtoCotepe.h"
#include "fiscal/tests/FixtureFiscal.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Variant.h"
#include "testsupport/SaidaTextoTeste.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace {

// Added to the DF month for this file.
constexpr int Transportadora = 7110; // sender of a freight bill only
constexpr int ClienteCTe = 7111;     // recipient of a protocolled CT-e only
constexpr int ClienteCTeSemProtocolo = 7112;
constexpr int OperacaoServico = 7506; // S, "SR", tax groups 7961 inside / 7963 between states
constexpr int OperacaoFrete = 7507;
constexpr int OperacaoCTe = 7508;
constexpr int ServicoMontagem = 9; // sorts after the products as text
constexpr int ServicoEntrega = 10; // sorts before them

QStringList Linhas(const QByteArray &bytes)
{
    QStringList linhas = FromWindows1252(bytes).split(QStringLiteral("\r\n"));
    if (!linhas.isEmpty() && linhas.last().isEmpty())
        linhas.removeLast();
    return linhas;
}

QStringList DoRegistro(const QStringList &linhas, const QString &codigo)
{
    QStringList achadas;
    for (const QString &l : linhas)
        if (l.startsWith(QLatin1Char('|') + codigo + QLatin1Char('|')))
            achadas.append(l);
    return achadas;
}

// Field `numero` (the code is field 1) of a line.
QString CampoDe(const QString &linha, int numero)
{
    return linha.section(QLatin1Char('|'), numero, numero);
}

void MontaAtoCotepe()
{
    const int df = TFixtureFiscal::EmpresaDF;
    // Items: the application of the stock rows, the regime's type and PIS/COFINS codes, costs
    // and the tax groups' rates.
    ExecutaSQL(QStringLiteral("insert into app (appcod, appdes) values (7991, 'REVENDA')"));
    ExecutaSQL(QStringLiteral("update est set estappcod = 7991, estcstpiscofinscod = case when "
                              "estprocod = 7802 then '03' else '01' end, estnatreceita = case "
                              "when estprocod = 7802 then '999' else '' end, estcustocompra = "
                              "case when estprocod = 7801 then 25.5 else 0 end, estcustoreal = "
                              "case when estprocod = 7802 then 4.1 end where estempparcod = :0"),
               Variant(df));
    ExecutaSQL(QStringLiteral("update regtrib set regtribtipo = 'LR' where regtribcod = 7951"));
    ExecutaSQL(QStringLiteral(
        "insert into cstpiscofins (cstpiscofinscod, cstpiscofins_descricao, "
        "cstpiscofins_regtribcod, cstpiscofins_cstdevol) values ('01', 'TRIBUTAVEL', 7951, "
        "'50'), ('03', 'TRIBUTAVEL POR QUANTIDADE', 7951, '70')"));
    ExecutaSQL(QStringLiteral("update gt set gtaliqicms = case gtcod when 7962 then 12 else 18 "
                              "end, gtpercredbc = case gtcod when 7962 then 33.33 else 0 end, "
                              "gtcst = case gtcod when 7961 then '000' when 7962 then '020' else "
                              "'060' end where gtcod between 7961 and 7963"));
    // Countries and the foreign municipality of the foreign supplier.
    ExecutaSQL(QStringLiteral("insert into pais (paiscod, paisdes, paiscodibge) values (7992, "
                              "'ESTADOS UNIDOS', 2496)"));
    ExecutaSQL(QStringLiteral("insert into uf (ufsigla, ufdes) values ('EX', 'EXTERIOR') on "
                              "conflict do nothing"));
    ExecutaSQL(QStringLiteral("insert into mun (muncod, mundes, munufsigla) values (9999999, "
                              "'EXTERIOR', 'EX') on conflict do nothing"));
    ExecutaSQL(QStringLiteral("update par set parpaiscod = 1 where parcod between 7001 and 7109"));
    ExecutaSQL(QStringLiteral("update par set parpaiscod = 7992, parmuncod = 9999999 where "
                              "parcod = :0"),
               Variant(TFixtureFiscal::Estrangeiro));
    // A sender of freight, a CT-e recipient with a protocol and one without.
    ExecutaSQL(
        QStringLiteral(
            "insert into par (parcod, pardes, parcnpjcpf, parierg, parmuncod, parpaiscod, parcep) "
            "select c, d, '88999000000153', '0788899900144', parmuncod, 1, cep from par, (values "
            "(7110, 'TRANSPORTES PLANALTO LTDA', 'SEM CEP'), (7111, 'ARMAZEM DO LAGO LTDA', "
            "'72.000-000'), (7112, 'ARMAZEM SEM PROTOCOLO LTDA', '')) v(c, d, cep) where parcod = "
            ":0"),
        Variant(df));
    ExecutaSQL(QStringLiteral(
        "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfesp, opnforigem, opnfsta, "
        "opnfgtcode, opnfgtcodi, opnfpis_cst) values (7506, 'PRESTACAO DE SERVICO', 'S', 'SR', "
        "'NF', 'N', 'GC', 7961, 7963, '03'), (7507, 'FRETE SOBRE COMPRAS', 'E', 'CO', 'NF', 'N', "
        "'GC', null, null, null), (7508, 'CONHECIMENTO DE TRANSPORTE', 'S', 'SR', 'NF', 'N', "
        "'GC', null, null, null)"));
    ExecutaSQL(QStringLiteral("insert into cfrete (cfrete_empparcod, cfrete_conhecimento, "
                              "cfrete_demi, cfrete_remetente_cod, cfrete_opnfcod) values (:0, "
                              "501, '2024-03-08', :1, :2)"),
               VarArrayOf({Variant(df), Variant(Transportadora), Variant(OperacaoFrete)}));
    for (const auto &[destino, protocolo] :
         {std::pair{ClienteCTe, "353240000012345"}, std::pair{ClienteCTeSemProtocolo, ""}})
        ExecutaSQL(
            QStringLiteral("with c as (insert into cte (cteempparcod, ctenum, ctesta, ctedtemi, "
                           "ctedestparcod, cteopnfcod) values (:0, :1, 'FT', '2024-03-15', :1, :2) "
                           "returning ctecod) insert into ctexml (ctexmlctecod, ctexmlchave, "
                           "ctexml_infprot_nprot) select ctecod, 'CHAVE' || ctecod, :3 from c"),
            VarArrayOf({Variant(df), Variant(destino), Variant(OperacaoCTe),
                        Variant(QString::fromLatin1(protocolo))}));
    // A service note to the SP client (between states: the operation's group 7963).
    ExecutaSQL(QStringLiteral("insert into proserv (proservcod, proservdes, proservun, "
                              "proservncm) values (9, 'MONTAGEM DE GONDOLAS', 'SV', ''), (10, "
                              "'ENTREGA PROGRAMADA', 'SV', '')"));
    ExecutaSQL(
        QStringLiteral(
            "with s as (insert into serv (servempparcod, servcliparcod, servopnfcod, servsta, "
            "servcadhorario) values (:0, :1, :2, 'FT', '2024-03-21 15:00') returning servcod) "
            "insert "
            "into servi (serviservempparcod, serviservcod, serviproservcod) select :0, servcod, p "
            "from s, (values (9), (10)) v(p)"),
        VarArrayOf({Variant(df), Variant(TFixtureFiscal::ClienteSP), Variant(OperacaoServico)}));
}

std::unique_ptr<QTemporaryDir> PastaProgramaAtoCotepe;

class AtoCotepeTest : public ValidacaoTest
{
protected:
    static void SetUpTestSuite()
    {
        ValidacaoTest::SetUpTestSuite();
        PastaProgramaAtoCotepe = std::make_unique<QTemporaryDir>();
        qputenv("ORVALEK_HOME", PastaProgramaAtoCotepe->path().toUtf8());
        TFixtureFiscal::Monta();
        TFixtureFiscal::MontaLivroDF();
        MontaAtoCotepe();
    }

    static void TearDownTestSuite() { PastaProgramaAtoCotepe.reset(); }

    void SetUp() override
    {
        ValidacaoTest::SetUp();
        DefineEmpresaSessao(TFixtureFiscal::EmpresaDF);
        ASSERT_TRUE(pasta_.isValid());
        opcoes_.Inicio = TFixtureFiscal::InicioMes();
        opcoes_.Fim = TFixtureFiscal::FimMes();
        opcoes_.Log = [this](const QString &linha) { log_.append(linha); };
    }

    // Block 0 and block 9 of the run, through the kit (validated at Close).
    QByteArray Gera()
    {
        const QString caminho = pasta_.filePath(QStringLiteral("ato.txt"));
        TArquivoLivroPipe arquivo(caminho, std::make_unique<TValidadorAtoCotepe>(
                                               opcoes_.Inicio, opcoes_.Fim, QStringLiteral("09")));
        TGeradorAtoCotepe(arquivo, opcoes_).GeraBloco0();
        arquivo.GravaBloco9();
        arquivo.Close();
        QFile f(caminho);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    TOpcoesAtoCotepe opcoes_;
    QTemporaryDir pasta_;
    QStringList log_;
};

} // namespace

// The groups as a table: their sizes, where 5403 and 5401 fall, the whole list's parentheses.
TEST(EventosContabilTest, GruposDeCFOP)
{
    const auto conta = [](const QString &grupo) {
        return int(grupo.split(QLatin1Char(',')).size());
    };
    const struct
    {
        const char *grupo;
        QString lista;
        int codigos;
    } grupos[] = {
        {"entradas internas", CFOPsEntradasInternas(), 114},
        {"entradas interestaduais", CFOPsEntradasInterestaduais(), 106},
        {"entradas do exterior", CFOPsEntradasExterior(), 32},
        {"entradas", CFOPsEntradas(), 114 + 106 + 32},
        {"saídas internas", CFOPsSaidasInternas(), 117},
        {"saídas interestaduais", CFOPsSaidasInterestaduais(), 97},
        {"saídas", CFOPsSaidas(), 117 + 97},
        {"ST interna", CFOPSTSaidaInterna(), 1},
        {"ST interestadual", CFOPSTSaidaInterestadual(), 1},
        {"ST", CFOPsST(), 2},
    };
    for (const auto &g : grupos) {
        EXPECT_EQ(conta(g.lista), g.codigos) << g.grupo;
        EXPECT_FALSE(g.lista.contains(QLatin1Char(' '))) << g.grupo;
        const QStringList codigos = g.lista.split(QLatin1Char(','));
        EXPECT_EQ(codigos.contains(QStringLiteral("5403")),
                  QLatin1String(g.grupo) == QLatin1String("ST interna") ||
                      QLatin1String(g.grupo) == QLatin1String("ST"))
            << g.grupo;
        EXPECT_FALSE(codigos.contains(QStringLiteral("5401"))) << g.grupo;
    }
    EXPECT_EQ(CFOPsEntradasExterior().count(QStringLiteral("3206")), 2);
    EXPECT_EQ(CFOPsST(), QStringLiteral("6403,5403"));
    const QString todos = CFOPsAtoCotepe();
    EXPECT_TRUE(todos.startsWith(QStringLiteral(" (1000,1100,")));
    EXPECT_TRUE(todos.endsWith(QStringLiteral(",6949) ")));
    EXPECT_TRUE(todos.contains(QStringLiteral(",3949,6403,5403,5000,")));
    EXPECT_FALSE(todos.contains(QStringLiteral("5401")));
    EXPECT_EQ(ArrayCFOPEventos(todos), QLatin1Char('{') + CFOPsEntradas() +
                                           QStringLiteral(",6403,5403,") + CFOPsSaidas() +
                                           QLatin1Char('}'));
}

// One golden per case (reviewed line by line against the record tables when first written);
// our validator accepts each; 0990 counts 0000 to itself, REG4 and REG5 included.
TEST_F(AtoCotepeTest, GoldensDoBloco0)
{
    const struct
    {
        const char *caso;
        const char *natureza;
        bool soVendas;
        QDate inicio;
        QDate fim;
    } casos[] = {
        {"mes", "", false, TFixtureFiscal::InicioMes(), TFixtureFiscal::FimMes()},
        {"vendas", "", true, TFixtureFiscal::InicioMes(), TFixtureFiscal::FimMes()},
        {"entradas", "E", false, TFixtureFiscal::InicioMes(), TFixtureFiscal::FimMes()},
        {"periodo-vazio", "", false, QDate(2024, 1, 1), QDate(2024, 1, 31)},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.caso);
        opcoes_.Inicio = caso.inicio;
        opcoes_.Fim = caso.fim;
        opcoes_.FiltroNatureza = QLatin1String(caso.natureza);
        opcoes_.TiposOperacao = {};
        if (caso.soVendas)
            opcoes_.TiposOperacao = {
                .Vendas = true, .Compras = false, .OutrasSaidas = false, .OutrasEntradas = false};
        const QByteArray bytes = Gera();
        EXPECT_EQ(
            ComparaComGoldenTexto(bytes, ArquivoGoldenTexto(QStringLiteral("src/fiscal/tests"),
                                                            QStringLiteral("atocotepe"),
                                                            QString::fromLatin1(caso.caso)))
                .toStdString(),
            "");
        EXPECT_EQ(TValidadorAtoCotepe(caso.inicio, caso.fim, QStringLiteral("09"))
                      .Valida(bytes)
                      .toStdString(),
                  "");
        const QStringList linhas = Linhas(bytes);
        const int l0990 = int(linhas.indexOf(QRegularExpression(QStringLiteral("^\\|0990\\|.*"))));
        EXPECT_EQ(linhas.value(l0990), QStringLiteral("|0990|%1|").arg(l0990 + 1));
    }
    // The empty period: the fixed records only.
    opcoes_.Inicio = QDate(2024, 1, 1);
    opcoes_.Fim = QDate(2024, 1, 31);
    opcoes_.FiltroNatureza.clear();
    const QStringList vazio = Linhas(Gera());
    QStringList codigos;
    for (const QString &l : vazio)
        codigos.append(CampoDe(l, 1));
    EXPECT_EQ(codigos.mid(0, 6), (QStringList{"0000", "0001", "0005", "0100", "0125", "0990"}));
    EXPECT_EQ(vazio[5], QStringLiteral("|0990|6|"));
}

// Block 0 of the month read back: the header, the participants' union and their fields, the
// items with REG4 and REG5, the natures, the observations, the memo.
TEST_F(AtoCotepeTest, RegrasDoBloco0)
{
    const QStringList linhas = Linhas(Gera());
    EXPECT_EQ(linhas.first(), QStringLiteral("|0000|LFPD|003|002|00|01032024|31032024|0|0|ATACADO "
                                             "CERRADO LTDA|98765432000110|||DF|0745612300154|"
                                             "5300108|||N|"));
    // Participants: invoices, the freight bill's sender, the protocolled CT-e's recipient, the
    // service note's client; not the CT-e without protocol, the cancelled invoice's party, the
    // adjustment's or the work copy's.
    QStringList participantes;
    for (const QString &l : DoRegistro(linhas, QStringLiteral("0150")))
        participantes.append(CampoDe(l, 2));
    EXPECT_EQ(participantes,
              (QStringList{"0000007101", "0000007102", "0000007104", "0000007105", "0000007106",
                           "0000007108", "0000007109", "0000007110", "0000007111"}));
    const auto par = [&linhas](const char *codigo) {
        const int i = int(linhas.indexOf(
            QRegularExpression(QStringLiteral("^\\|0150\\|%1\\|.*").arg(QLatin1String(codigo)))));
        return std::pair{linhas.value(i), linhas.value(i + 1)};
    };
    // The foreign supplier: its country, no state, municipality 0, no document.
    const auto [estrangeiro, estrangeiro175] = par("0000007105");
    EXPECT_EQ(estrangeiro, QStringLiteral("|0150|0000007105|GLOBAL FOODS TRADING CO|02496||||||"
                                          "||0000000|||"));
    EXPECT_EQ(CampoDe(estrangeiro175, 11), QStringLiteral("EXTERIOR"));
    EXPECT_EQ(CampoDe(estrangeiro175, 13), QStringLiteral("0"));
    // A CEP without digits; a CPF stored punctuated (field 6, not a CNPJ); the "|" name.
    EXPECT_EQ(CampoDe(par("0000007110").second, 2), QStringLiteral("00000000"));
    const auto [pessoa, pessoa175] = par("0000007104");
    EXPECT_EQ(CampoDe(pessoa, 5), QString());
    EXPECT_EQ(CampoDe(pessoa, 6), QStringLiteral("12345678909"));
    EXPECT_EQ(CampoDe(par("0000007106").second, 13), QStringLiteral("0")); // "ISENTO"
    EXPECT_EQ(CampoDe(par("0000007108").second, 13), QStringLiteral("1"));
    EXPECT_EQ(CampoDe(par("0000007109").first, 3), QStringLiteral("PADARIA PÃO   MEL LTDA"));
    // Items: codes as text (10 before the products, 9 after), each 0200 with REG4 and REG5.
    QStringList itens;
    for (const QString &l : DoRegistro(linhas, QStringLiteral("0200")))
        itens.append(CampoDe(l, 2));
    EXPECT_EQ(itens, (QStringList{"0000000010", "0000007801", "0000007802", "0000007803",
                                  "0000007804", "0000000009"}));
    const int acucar =
        int(linhas.indexOf(QRegularExpression(QStringLiteral("^\\|0200\\|0000007802\\|.*"))));
    const QString reg4 = linhas.value(acucar + 1);
    EXPECT_EQ(reg4.count(QLatin1Char('|')), 60);       // 59 fields
    EXPECT_EQ(CampoDe(reg4, 48), QStringLiteral("4")); // 'LR' with CST 03
    EXPECT_EQ(CampoDe(reg4, 49), QStringLiteral("4"));
    EXPECT_EQ(CampoDe(reg4, 3), QStringLiteral("4,10"));
    EXPECT_EQ(CampoDe(reg4, 52), QStringLiteral("70"));
    EXPECT_EQ(linhas.value(acucar + 2), QStringLiteral("|REG5|DF|0|18,00|"));
    const int arroz =
        int(linhas.indexOf(QRegularExpression(QStringLiteral("^\\|0200\\|0000007801\\|.*"))));
    EXPECT_EQ(CampoDe(linhas.value(arroz + 1), 3), QStringLiteral("25,50"));
    EXPECT_EQ(CampoDe(linhas.value(arroz + 1), 16), QStringLiteral("33,33"));
    EXPECT_EQ(CampoDe(linhas.value(arroz + 1), 48), QStringLiteral("2"));
    // Services: the group between states (SP client), '98' and the operation's CST.
    const QString servico = linhas.value(
        int(linhas.indexOf(QStringLiteral("|0200|0000000009|MONTAGEM DE GONDOLAS|||"))) + 1);
    EXPECT_EQ(CampoDe(servico, 14), QStringLiteral("060"));
    EXPECT_EQ(CampoDe(servico, 48), QStringLiteral("4"));
    EXPECT_EQ(CampoDe(servico, 52), QStringLiteral("98"));
    // Natures: invoices, freight bill, CT-e, service note, by code.
    QStringList naturezas;
    for (const QString &l : DoRegistro(linhas, QStringLiteral("0400")))
        naturezas.append(CampoDe(l, 2));
    EXPECT_EQ(naturezas, (QStringList{"7501", "7502", "7504", "7506", "7507", "7508"}));
    // Observations by code, only sums above zero, never 102.
    QStringList observacoes;
    for (const QString &l : DoRegistro(linhas, QStringLiteral("0450")))
        observacoes.append(CampoDe(l, 2));
    EXPECT_EQ(observacoes, (QStringList{"000", "003", "299", "300", "301", "599"}));
    EXPECT_EQ(log_.first(), QStringLiteral("REGISTRO 0000: ABERTURA DO ARQUIVO DIGITAL E "
                                           "IDENTIFICACAO DO CONTRIBUINTE"));
    EXPECT_EQ(log_.last(), QStringLiteral("REGISTRO 0990: ENCERRAMENTO DO BLOCO 0"));
    EXPECT_EQ(log_.size(), 11);
}

// The filters: only "Vendas" ticked, and the nature "Entradas".
TEST_F(AtoCotepeTest, FiltrosDasNotas)
{
    const auto participantes = [](const QStringList &linhas) {
        QStringList p;
        for (const QString &l : DoRegistro(linhas, QStringLiteral("0150")))
            p.append(CampoDe(l, 2).right(4));
        return p;
    };
    opcoes_.TiposOperacao = {
        .Vendas = true, .Compras = false, .OutrasSaidas = false, .OutrasEntradas = false};
    EXPECT_EQ(opcoes_.TiposOperacao.Codigos(), (QStringList{"VE", "VI", "VV"}));
    // The suppliers leave; the freight, CT-e and service parties stay.
    EXPECT_EQ(participantes(Linhas(Gera())),
              (QStringList{"7101", "7102", "7104", "7109", "7110", "7111"}));
    opcoes_.TiposOperacao = {};
    opcoes_.FiltroNatureza = QStringLiteral("E");
    const QStringList entradas = Linhas(Gera());
    EXPECT_EQ(participantes(entradas),
              (QStringList{"7101", "7105", "7106", "7108", "7110", "7111"}));
    QStringList observacoes;
    for (const QString &l : DoRegistro(entradas, QStringLiteral("0450")))
        observacoes.append(CampoDe(l, 2));
    EXPECT_EQ(observacoes, (QStringList{"299", "300", "301"}));
    opcoes_.FiltroNatureza = QStringLiteral("' or 1=1 --");
    EXPECT_THROW(Gera(), EArquivoFiscal);
}

// Our validator on hand-broken copies of the month's golden.
TEST_F(AtoCotepeTest, ValidadorRecusaCopiasQuebradas)
{
    const QByteArray bom = Gera();
    const QDate inicio = opcoes_.Inicio;
    const QDate fim = opcoes_.Fim;
    const auto valida = [&](const QByteArray &bytes) {
        return TValidadorAtoCotepe(inicio, fim, QStringLiteral("09")).Valida(bytes);
    };
    ASSERT_EQ(valida(bom).toStdString(), "");
    const QStringList linhas = Linhas(bom);
    const auto junta = [](const QStringList &l) {
        return ToWindows1252(l.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    };
    const int reg4 = int(linhas.indexOf(QRegularExpression(QStringLiteral("^\\|REG4\\|.*"))));
    const int l0990 = int(linhas.indexOf(QRegularExpression(QStringLiteral("^\\|0990\\|.*"))));
    const struct
    {
        const char *caso;
        std::function<void(QStringList &)> quebra;
        const char *achado;
    } casos[] = {
        {"REG4 com 58 campos",
         [&](QStringList &l) {
             l[reg4].chop(1);
             l[reg4] = l[reg4].left(l[reg4].lastIndexOf(QLatin1Char('|')) + 1);
         },
         "registro REG4 com 58 campos"},
        {"0990 sem contar um REG5",
         [&](QStringList &l) { l[l0990] = QStringLiteral("|0990|%1|").arg(l0990); },
         "0990 informa"},
        {"REG5 sem REG4", [&](QStringList &l) { l.removeAt(reg4); }, "sem"},
    };
    for (const auto &c : casos) {
        QStringList quebrada = linhas;
        c.quebra(quebrada);
        EXPECT_TRUE(valida(junta(quebrada)).contains(QLatin1String(c.achado)))
            << c.caso << ": " << valida(junta(quebrada)).toStdString();
    }
}
