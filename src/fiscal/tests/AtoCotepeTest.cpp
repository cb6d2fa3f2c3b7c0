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
#include "platform/db/StatementTrace.h"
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

// The invoice's code of the DF month by its number.
int NotaDF(int numero)
{
    return RetornaValorSQL(QStringLiteral("select nfcod from nf where nfempparcod = :0 and nfnum "
                                          "= :1 and nfcod > 0"),
                           VarArrayOf({Variant(TFixtureFiscal::EmpresaDF), Variant(numero)}))
        .AsInteger();
}

// For blocks A to E, on top of MontaAtoCotepe and without changing block 0: electronic-invoice
// rows (not the import 2003, which blocks 0 and E still take), titles and instalments, the items'
// tax situations, the service note's ISS rates, a CT-e with only a cancellation protocol, and a
// February exit under substitution tax.
void MontaBlocosAtoCotepe()
{
    const int df = TFixtureFiscal::EmpresaDF;
    ExecutaSQL(QStringLiteral("insert into nfe (nfenfcod, nfechave) select nfcod, "
                              "'NFe5324039876543200011055001' || lpad(cast(nfnum as text), 9, "
                              "'0') || '100000001' from nf where nfempparcod = :0 and nfnum <> "
                              "2003"),
               Variant(df));
    // Collection types; the bakery's sale (11) with two titles, a trade bill of two instalments
    // and a cheque; the person's (13) with one title, its instalment of cheque kind first; the
    // RJ sale (12) paid on the day; the cancelled sale (14) still with its title; a payable of
    // the DF supplier's purchase (2002).
    ExecutaSQL(QStringLiteral("insert into tc (tccod, tcdes, tctdoc) values (7401, 'DUPLICATA', "
                              "'DP'), (7402, 'CHEQUE', 'CH'), (7403, 'CARTEIRA', 'DH')"));
    const struct
    {
        int titulo;
        int nota;
        const char *tipo;
        const char *emissao;
        double valor;
    } titulos[] = {
        {7411, 11, "CRC", "2024-03-10", 1419.50}, {7412, 11, "CRC", "2024-03-10", 40},
        {7413, 13, "CRC", "2024-03-14", 65.50},   {7414, 12, "CRV", "2024-03-13", 471.60},
        {7415, 14, "CRC", "2024-03-15", 25},      {7416, 2002, "CPF", "2024-03-06", 300}};
    for (const auto &t : titulos)
        ExecutaSQL(QStringLiteral("insert into cpr (cprempparcod, cprcod, cprtipo, cprparcod, "
                                  "cprdemi, cprvt, cprnfcod) select :0, :1, :2, nfparcod, :3, :4, "
                                  "nfcod from nf where nfcod = :5"),
                   VarArrayOf({Variant(df), Variant(t.titulo), Variant(QLatin1String(t.tipo)),
                               Variant(QLatin1String(t.emissao)), Variant(t.valor),
                               Variant(NotaDF(t.nota))}));
    ExecutaSQL(QStringLiteral(
                   "insert into cprpg (cprpgcprempparcod, cprpgcprcod, cprpgcod, cprpgdvenc, "
                   "cprpgv, cprpgtccod) values (:0, 7411, 2, '2024-05-09', 709.75, 7401), (:0, "
                   "7411, 1, '2024-04-09', 709.75, 7401), (:0, 7412, 1, '2024-04-09', 40, 7402), "
                   "(:0, 7413, 1, '2024-04-13', 32.75, 7402), (:0, 7413, 2, '2024-05-13', 32.75, "
                   "7401), (:0, 7414, 1, '2024-03-13', 471.60, 7403), (:0, 7415, 1, '2024-04-14', "
                   "25, 7401), (:0, 7416, 1, '2024-04-05', 300, null)"),
               Variant(df));
    // Items: the bakery's detergent under substitution at a zero rate with other expenses, its
    // rice with a reduced base; PIS/COFINS on the bakery's and the person's items.
    const int padaria = NotaDF(11);
    ExecutaSQL(QStringLiteral("update nfi set nficstcod = '060', nfivloutrasdesp = 2.5, nfibcicms "
                              "= 0 where nfinfcod = :0 and nficfopcod = 5405"),
               Variant(padaria));
    ExecutaSQL(QStringLiteral("update nfi set nficstcod = '020', nfipercredbcicms = 33.33, "
                              "nfibcicms = 823.04, nficstipicod = '53' where nfinfcod = :0 and "
                              "nfiprocod = :1"),
               VarArrayOf({Variant(padaria), Variant(TFixtureFiscal::ProdutoArroz)}));
    ExecutaSQL(QStringLiteral("update nfi set nficstpiscofinscod = case when nficfopcod = 5405 "
                              "then '04' else '01' end, nfialiqpis = 1.65, nfivlpis = round(nfivl "
                              "* 0.0165, 2), nfialiqcofins = 7.6, nfivlcofins = round(nfivl * "
                              "0.076, 2) where nfinfcod in (:0, :1)"),
               VarArrayOf({Variant(padaria), Variant(NotaDF(13))}));
    // The service note: number, series, dates and totals; its two services at ISS 2 and 5.
    ExecutaSQL(QStringLiteral("update serv set servnfnum = 77, servnfserie = 'A', servdtemi = "
                              "'2024-03-21', servvltotal = 1500, servvldesc = 50 where "
                              "servempparcod = :0"),
               Variant(df));
    ExecutaSQL(QStringLiteral("update servi set servibasecalc = case serviproservcod when 9 then "
                              "1000 else 450 end, servialiqissqn = case serviproservcod when 9 "
                              "then 2 else 5 end, servivlissqn = case serviproservcod when 9 "
                              "then 20 else 22.5 end where serviservempparcod = :0"),
               Variant(df));
    // Transport documents: the freight bill's and the CT-e's fields, and a CT-e whose only
    // protocol is its cancellation's.
    ExecutaSQL(QStringLiteral("insert into cst (cstcod, csttributacao) values ('000', "
                              "'TRIBUTADA INTEGRALMENTE') on conflict do nothing"));
    ExecutaSQL(QStringLiteral("insert into cfop (cfopcod, cfopnat, cfopdes) values (5353, 'S', "
                              "'CFOP 5353') on conflict do nothing"));
    ExecutaSQL(QStringLiteral("update cfrete set cfrete_modelo = '08', cfrete_serie = 'U', "
                              "cfrete_subserie = '1', cfrete_dlan = '2024-03-09', cfrete_frete = "
                              "'1', cfrete_cst = '000', cfrete_cfop = '1353', "
                              "cfrete_comp_totalserv = 180, cfrete_comp_bcicms = 180, "
                              "cfrete_comp_aliqicms = 12, cfrete_comp_vicms = 21.6, "
                              "cfrete_comp_isento = 0, cfrete_comp_outros = 0 where "
                              "cfrete_empparcod = :0"),
               Variant(df));
    ExecutaSQL(QStringLiteral("update cte set ctemodelo = '57', cteserie = '1', ctedtsai = "
                              "ctedtemi, ctevl = 350, cterespseguro = 4, ctecstcod = 0, ctecfopcod "
                              "= 5353, ctebcicms = 350, ctealiqicms = 12, ctevlicms = 42 where "
                              "cteempparcod = :0"),
               Variant(df));
    ExecutaSQL(QStringLiteral(
                   "with c as (insert into cte (cteempparcod, ctenum, ctesta, ctedtemi, ctedtsai, "
                   "ctedestparcod, cteopnfcod, ctemodelo, cteserie, ctevl, cterespseguro) values "
                   "(:0, 7112, 'CA', '2024-03-16', '2024-03-16', :1, :2, '57', '1', 90, 2) "
                   "returning ctecod) insert into ctexml (ctexmlctecod, ctexmlchave, "
                   "ctexml_infprot_nprot, ctexml_infcanc_nprot) select ctecod, 'CHAVE' || ctecod, "
                   "'', '353240000099999' from c"),
               VarArrayOf({Variant(df), Variant(ClienteCTe), Variant(OperacaoCTe)}));
    // February: substitution tax to the RJ client.
    TItemFixtureFiscal st{.Produto = TFixtureFiscal::ProdutoRefrigerante,
                          .Cfop = 6403,
                          .Quantidade = 10,
                          .Valor = 100,
                          .Aliquota = 12,
                          .Base = 100,
                          .ICMS = 12,
                          .BaseST = 140,
                          .ICMSST = 4.8};
    TFixtureFiscal::Nota({.Empresa = df,
                          .Parceiro = TFixtureFiscal::ClienteRJ,
                          .Operacao = TFixtureFiscal::OperacaoVenda,
                          .Numero = 9,
                          .Cadastro = QDateTime(QDate(2024, 2, 20), QTime(10, 0)),
                          .Itens = {st}});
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
        MontaBlocosAtoCotepe();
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

    // The whole file, blocks 0 to 9, through the kit (validated at Close).
    QByteArray GeraArquivo()
    {
        const QString caminho = pasta_.filePath(QStringLiteral("arquivo.txt"));
        TArquivoLivroPipe arquivo(
            caminho, std::make_unique<TValidadorAtoCotepe>(opcoes_.Inicio, opcoes_.Fim));
        TGeradorAtoCotepe(arquivo, opcoes_).GeraArquivo();
        arquivo.Close();
        QFile f(caminho);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // `bytes` equal to the golden of `caso` and accepted by our validator for `blocos`.
    void ConfereGolden(const QByteArray &bytes, const char *caso, const QString &blocos) const
    {
        EXPECT_EQ(
            ComparaComGoldenTexto(bytes, ArquivoGoldenTexto(QStringLiteral("src/fiscal/tests"),
                                                            QStringLiteral("atocotepe"),
                                                            QString::fromLatin1(caso)))
                .toStdString(),
            "");
        EXPECT_EQ(
            TValidadorAtoCotepe(opcoes_.Inicio, opcoes_.Fim, blocos).Valida(bytes).toStdString(),
            "");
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
        ConfereGolden(bytes, caso.caso, QStringLiteral("09"));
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

// The whole file of the month and of an empty period, one golden each (reviewed line by line
// against the record tables when first written); our validator accepts each; block 9 counts the
// file: 9999 its lines, 9990 the lines from 9001, the 9900 of "9900" the 9900 lines.
TEST_F(AtoCotepeTest, GoldensDoArquivo)
{
    const struct
    {
        const char *caso;
        QDate inicio;
        QDate fim;
        const char *outros;
        const char *saldo;
    } casos[] = {
        {"arquivo-mes", TFixtureFiscal::InicioMes(), TFixtureFiscal::FimMes(), "", ""},
        {"arquivo-periodo-vazio", QDate(2024, 1, 1), QDate(2024, 1, 31), "1000", "250,50"},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.caso);
        opcoes_.Inicio = caso.inicio;
        opcoes_.Fim = caso.fim;
        opcoes_.OutrosCreditos = QLatin1String(caso.outros);
        opcoes_.SaldoCredorAnterior = QLatin1String(caso.saldo);
        const QByteArray bytes = GeraArquivo();
        ConfereGolden(bytes, caso.caso, QStringLiteral("0ABCDEH89"));
        const QStringList linhas = Linhas(bytes);
        const int n = int(linhas.size());
        EXPECT_EQ(linhas.last(), QStringLiteral("|9999|%1|").arg(n));
        const int l9001 = int(linhas.indexOf(QStringLiteral("|9001|0|")));
        EXPECT_EQ(linhas[n - 2], QStringLiteral("|9990|%1|").arg(n - l9001));
        EXPECT_EQ(DoRegistro(linhas, QStringLiteral("9900")).filter(QStringLiteral("|9900|9900|")),
                  QStringList(QStringLiteral("|9900|9900|%1|")
                                  .arg(DoRegistro(linhas, QStringLiteral("9900")).size())));
        // Blocks H and 8 always hold three and two lines; E020 and E025 never appear.
        EXPECT_EQ(linhas.filter(QRegularExpression(QStringLiteral("^\\|H..."))).size(), 3);
        EXPECT_EQ(linhas.filter(QRegularExpression(QStringLiteral("^\\|8..."))).size(), 2);
        EXPECT_EQ(DoRegistro(linhas, QStringLiteral("H020")),
                  QStringList(QStringLiteral("|H020|%1|0,00|").arg(DataLivro(caso.fim))));
        EXPECT_TRUE(linhas.contains(QStringLiteral("|8001|1|DF|")));
        EXPECT_TRUE(linhas.filter(QRegularExpression(QStringLiteral("^\\|E02[05]\\|"))).isEmpty());
        // The memo: from 0000's line to 9999's, the four lines of D020 in between.
        EXPECT_EQ(log_.last(), QStringLiteral("REGISTRO 9999: ENCERRAMENTO DO ARQUIVO DIGITAL"));
        EXPECT_TRUE(
            log_.contains(QStringLiteral("(CÓDIGO 11) E MULTIMODAL DE CARGAS (CÓDIGO 26)")));
        log_.clear();
    }
}

// Block C of the month read back: which invoices, a cancelled one, titles with their own
// collection types, instalments, items and their complements.
TEST_F(AtoCotepeTest, RegrasDoBlocoC)
{
    const QStringList linhas = Linhas(GeraArquivo());
    const auto numeroC020 = [](const QString &l) { return CampoDe(l, 8); };
    QStringList notas;
    for (const QString &l : DoRegistro(linhas, QStringLiteral("C020")))
        notas.append(numeroC020(l));
    // Not the import without an electronic-invoice row (yet its supplier is in 0150 and its
    // CFOP in E310), the adjustment, April's or the work copy; the cancelled sale 14 is (by
    // invoice code: it was registered after 15).
    EXPECT_EQ(notas.join(QLatin1Char(',')).toStdString(), "1,2001,2002,2005,11,12,13,15,14");
    EXPECT_EQ(
        DoRegistro(linhas, QStringLiteral("0150")).filter(QStringLiteral("|0000007105|")).size(),
        1);
    EXPECT_EQ(
        DoRegistro(linhas, QStringLiteral("E310")).filter(QStringLiteral("|E310|3102|")).size(), 1);
    // The block in order per invoice: C020, REG2, its titles with their instalments, its items.
    const auto blocoDaNota = [&linhas](const char *numero) {
        QStringList bloco;
        bool dentro = false;
        for (const QString &l : linhas) {
            if (l.startsWith(QStringLiteral("|C020|")) || l.startsWith(QStringLiteral("|C990|")))
                dentro = CampoDe(l, 8) == QLatin1String(numero) &&
                         l.startsWith(QStringLiteral("|C020|"));
            if (dentro)
                bloco.append(l);
        }
        return bloco;
    };
    const auto codigos = [](const QStringList &bloco) {
        QStringList c;
        for (const QString &l : bloco)
            c.append(CampoDe(l, 1));
        return c;
    };
    // The cancelled sale: no participant, "0" indicators, zero amounts, "C" in REG2 field 35;
    // its title and instalment, no item.
    const QStringList cancelada = blocoDaNota("14");
    EXPECT_EQ(codigos(cancelada), (QStringList{"C020", "REG2", "C030", "C035"}));
    EXPECT_EQ(cancelada[0].toStdString(), "|C020|1|0||55|02|1|14|15032024|15032024|7501|0,00|0|"
                                          "0,00|0,00|0||||||||||1|");
    EXPECT_EQ(CampoDe(cancelada[1], 35), QStringLiteral("C"));
    EXPECT_EQ(cancelada[1].count(QLatin1Char('|')), 44); // 43 fields
    // The bakery's sale: two titles, each with its own collection type (the trade bill's "00",
    // the cheque's "01"), instalments by number; four items by CFOP (5102 then 5405).
    const QStringList padaria = blocoDaNota("11");
    EXPECT_EQ(codigos(padaria),
              (QStringList{"C020", "REG2", "C030", "C035", "C035", "C030", "C035", "C300", "REG3",
                           "C300", "REG3", "C300", "REG3", "C300", "REG3"}));
    EXPECT_EQ(padaria[0].section(QLatin1Char('|'), 12, 17),
              QStringLiteral("1419,50|1|0,00|1419,50|0|"));
    EXPECT_EQ(CampoDe(padaria[1], 35), QStringLiteral("P"));
    EXPECT_EQ(CampoDe(padaria[1], 36), QStringLiteral("N"));
    EXPECT_TRUE(CampoDe(padaria[1], 41).startsWith(QStringLiteral("5324039876543200011055001")));
    EXPECT_EQ(padaria[2], QStringLiteral("|C030|0|00|DUPLICATA|7411|2|1419,50|"));
    EXPECT_EQ(padaria[3], QStringLiteral("|C035|1|09042024|709,75|"));
    EXPECT_EQ(padaria[4], QStringLiteral("|C035|2|09052024|709,75|"));
    EXPECT_EQ(padaria[5], QStringLiteral("|C030|0|01|CHEQUE|7412|1|40,00|"));
    QStringList itens;
    for (const QString &l : padaria.filter(QStringLiteral("|C300|")))
        itens.append(CampoDe(l, 2) + QLatin1Char('/') + CampoDe(l, 3).right(4) + QLatin1Char('/') +
                     CampoDe(l, 14));
    EXPECT_EQ(itens, (QStringList{"1/7801/5102", "2/7802/5102", "3/7803/5102", "4/7804/5405"}));
    // Rice: four bales, its unit price to four places, the reduced base (tem_reducao 1, 66,67).
    EXPECT_EQ(padaria[7], QStringLiteral("|C300|1|0000007801|308,6250|4,0000|UN|1234,50|0,00|0|"
                                         "10063021|||020|5102|823,04|18,00|222,21|0,00|0,00|0,00|"
                                         "53|1234,50|0,00|0,00|1||66,67|"));
    // Its REG3 under 'LR': "02", "1", zeros; PIS/COFINS CST 01 on the value.
    EXPECT_EQ(padaria[8], QStringLiteral("|REG3|0,00|0,00|0,00|02|1|||||||||0|0|0|0|0|0|2|||01|"
                                         "1234,50|7,60|93,82|01|1234,50|1,65|20,37|01||1|1|0||||"
                                         "|"));
    // Detergent: CST 060 at a zero rate, base = value plus other expenses; CST 04 pays no ST.
    const QString detergente = padaria[13];
    EXPECT_EQ(CampoDe(detergente, 15), QStringLiteral("62,50"));
    EXPECT_EQ(CampoDe(detergente, 21), QStringLiteral("99"));
    EXPECT_EQ(CampoDe(padaria[14], 25), QStringLiteral("0,00")); // CST 04: no base
    EXPECT_EQ(CampoDe(padaria[14], 34), QStringLiteral("0"));
    // CST 000: the base stored.
    EXPECT_EQ(CampoDe(padaria[9], 15), QStringLiteral("80,00"));
    // The RJ sale paid on the day: "V", its tax substitution "1"; the person's with a term.
    const QStringList rj = blocoDaNota("12");
    EXPECT_EQ(CampoDe(rj[0], 13), QStringLiteral("0"));
    EXPECT_EQ(CampoDe(rj[1], 35), QStringLiteral("V"));
    EXPECT_EQ(CampoDe(rj[1], 36), QStringLiteral("1"));
    EXPECT_EQ(CampoDe(rj[2], 3), QStringLiteral("99")); // "DH": any other kind
    // The person's title: its collection type is that of its first instalment.
    EXPECT_EQ(blocoDaNota("13")[2], QStringLiteral("|C030|0|01|CHEQUE|7413|2|65,50|"));
    // A term purchase: entry indicators, "P", the payable title (ind_emit 1) without a
    // collection type ("99", no description).
    const QStringList compra = blocoDaNota("2002");
    EXPECT_EQ(compra[0].section(QLatin1Char('|'), 2, 4), QStringLiteral("0|1|0000007108"));
    EXPECT_EQ(CampoDe(compra[1], 35), QStringLiteral("P"));
    EXPECT_EQ(compra[2], QStringLiteral("|C030|1|99||7416|1|300,00|"));
}

// REG3 by the company's tax regime: 'LP' leaves fields 5 to 18 empty, 'LR' and 'SN' carry
// "02" and "1"; field 21 the regime ('LR' with CST 03 gives "3" here, "4" in REG4).
TEST_F(AtoCotepeTest, REG3PorRegime)
{
    const struct
    {
        const char *tipo;
        const char *campos5a6;
        const char *regime;
    } casos[] = {{"LP", "|", "1"}, {"LR", "02|1", "2"}, {"SN", "02|1", ""}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.tipo);
        ExecutaSQL(QStringLiteral("update regtrib set regtribtipo = :0 where regtribcod = 7951"),
                   Variant(QLatin1String(c.tipo)));
        const QStringList linhas = Linhas(GeraArquivo());
        const QStringList reg3 = DoRegistro(linhas, QStringLiteral("REG3"));
        ASSERT_FALSE(reg3.isEmpty());
        for (const QString &l : reg3) {
            // The sugar (CST 03 for the company) under 'LR' is "3".
            if (CampoDe(l, 21) == QLatin1String("3"))
                continue;
            EXPECT_EQ(l.section(QLatin1Char('|'), 5, 6), QLatin1String(c.campos5a6))
                << l.toStdString();
            EXPECT_EQ(CampoDe(l, 21), QLatin1String(c.regime)) << l.toStdString();
            EXPECT_EQ(CampoDe(l, 15), QLatin1String(*c.regime == '1' ? "" : "0"));
        }
    }
    ExecutaSQL(QStringLiteral("update regtrib set regtribtipo = 'LR' where regtribcod = 7951"));
    int acucar = 0;
    for (const QString &l : DoRegistro(Linhas(GeraArquivo()), QStringLiteral("REG3")))
        acucar += CampoDe(l, 21) == QLatin1String("3");
    EXPECT_EQ(acucar, 4); // the sugar of invoices 1, 2002, 11 and 13
}

// Blocks A, B and D of the month.
TEST_F(AtoCotepeTest, RegrasDosBlocosABD)
{
    const QStringList linhas = Linhas(GeraArquivo());
    // The service note with ISS at 2 and 5: two lines, each with the note's whole totals.
    EXPECT_EQ(DoRegistro(linhas, QStringLiteral("A020")),
              (QStringList{"|A020|1|0|0000007101|55|00|A|A|77|21032024|9101|3550308|7506|1500,00|"
                           "0|0,00|50,00|1500,00|0,00|0,00|0,00|1000,00|20,00|0,00|0,00||",
                           "|A020|1|0|0000007101|55|00|A|A|77|21032024|9101|3550308|7506|1500,00|"
                           "0|0,00|50,00|1500,00|0,00|0,00|0,00|450,00|22,50|0,00|0,00||"}));
    EXPECT_TRUE(linhas.contains(QStringLiteral("|A001|1|5300108|")));
    EXPECT_TRUE(linhas.contains(QStringLiteral("|A990|4|")));
    // Block B: two lines.
    EXPECT_EQ(linhas.filter(QRegularExpression(QStringLiteral("^\\|B..."))),
              (QStringList{"|B001|1|5300108|", "|B990|2|"}));
    // Block D: the freight bill received, then the CT-e issued with a protocol and the one
    // with only a cancellation protocol ("02"); never the one without protocol.
    EXPECT_EQ(DoRegistro(linhas, QStringLiteral("D020")),
              (QStringList{"|D020|0|1|7110|08|00|U|1|501|08032024|09032024|7507|180,00|0,00|1|"
                           "180,00|000|1353|180,00|12,00|21,60||0,00|0,00|",
                           "|D020|1|0|7111|57|01|1||7111|15032024|15032024|7508|350,00|0,00|0|"
                           "350,00|0|5353|350,00|12,00|42,00||0,00|0,00|",
                           "|D020|1|0|7111|57|02|1||7112|16032024|16032024|7508|90,00|0,00|1|"
                           "90,00|||0,00|0,00|0,00||0,00|0,00|"}));
}

// Block E: the typed values, the empty period, substitution tax by state and its due date.
TEST_F(AtoCotepeTest, ApuracaoDoBlocoE)
{
    const auto e360 = [](const QStringList &linhas) {
        return DoRegistro(linhas, QStringLiteral("E360"))
            .value(0)
            .split(QLatin1Char('|'))
            .mid(2, 21);
    };
    const struct
    {
        const char *caso;
        const char *outros;
        const char *saldo;
        QStringList e340;
        QStringList valores; // E360 01 to 21
    } casos[] = {
        {"sem valores", "", "", {}, QStringList(21, QStringLiteral("0,00"))},
        {"1000 e 250,50",
         "1000",
         "250,50",
         {"|E340|499|1000,00|||0|Outros créditos|499|"},
         {"0,00",    "0,00",   "0,00",    "0,00",    "0,00", "1000,00", "0,00",
          "1000,00", "250,50", "1250,50", "1250,50", "0,00", "0,00",    "0,00",
          "0,00",    "0,00",   "0,00",    "0,00",    "0,00", "0,00",    "0,00"}},
        {"150,75 não é inteiro", "150,75", "abc", {}, {"0,00",   "0,00", "0,00",   "0,00", "0,00",
                                                       "150,75", "0,00", "150,75", "0,00", "150,75",
                                                       "150,75", "0,00", "0,00",   "0,00", "0,00",
                                                       "0,00",   "0,00", "0,00",   "0,00", "0,00",
                                                       "0,00"}},
    };
    opcoes_.Inicio = QDate(2024, 1, 1);
    opcoes_.Fim = QDate(2024, 1, 31);
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        opcoes_.OutrosCreditos = QLatin1String(c.outros);
        opcoes_.SaldoCredorAnterior = QLatin1String(c.saldo);
        const QStringList linhas = Linhas(GeraArquivo());
        EXPECT_TRUE(DoRegistro(linhas, QStringLiteral("E310")).isEmpty());
        EXPECT_TRUE(DoRegistro(linhas, QStringLiteral("E350")).isEmpty());
        EXPECT_EQ(DoRegistro(linhas, QStringLiteral("E340")), c.e340);
        EXPECT_EQ(e360(linhas), c.valores);
    }
    // The month: substitution exits to RJ and SP, one "999" line each, due on 21 April.
    opcoes_.Inicio = TFixtureFiscal::InicioMes();
    opcoes_.Fim = TFixtureFiscal::FimMes();
    opcoes_.OutrosCreditos.clear();
    opcoes_.SaldoCredorAnterior.clear();
    const QStringList mes = Linhas(GeraArquivo());
    EXPECT_EQ(DoRegistro(mes, QStringLiteral("E350")),
              (QStringList{"|E350|999|21,60|21042024|100048|RJ||0|ICMS da substituição "
                           "tributária pelas saídas para o Estado|000|",
                           "|E350|999|9,60|21042024|100048|SP||0|ICMS da substituição "
                           "tributária pelas saídas para o Estado|000|"}));
    const QStringList v = e360(mes);
    // Debits and credits in both 04 and 08: 11 and 12 from the typed values alone (none).
    EXPECT_EQ(v[0], v[6]);
    EXPECT_EQ(v[2], v[4]);
    EXPECT_EQ(v[3], v[7]);
    EXPECT_EQ(v[10], QStringLiteral("0,00"));
    EXPECT_EQ(v[11], QStringLiteral("0,00"));
    EXPECT_EQ(v[20], QStringLiteral("31,20"));
    // A February file generated in May: due on 21 March, whatever the server's date.
    TRelogioServidorFixo maio(QDateTime(QDate(2024, 5, 10), QTime(9, 0)));
    opcoes_.Inicio = QDate(2024, 2, 1);
    opcoes_.Fim = QDate(2024, 2, 29);
    EXPECT_EQ(DoRegistro(Linhas(GeraArquivo()), QStringLiteral("E350")),
              QStringList(QStringLiteral("|E350|999|4,80|21032024|100048|RJ||0|ICMS da "
                                         "substituição tributária pelas saídas para o "
                                         "Estado|000|")));
}

// Block C reads its invoices, titles, instalments and items set by set: a month of 2 invoices
// and one of 20 (each with two items, a title of two instalments) take as many statements.
TEST_F(AtoCotepeTest, ComandosNaoCrescemComAsNotas)
{
    const auto mes = [](int mes, int notas) {
        for (int n = 0; n < notas; ++n) {
            const auto item = [](int produto, int cfop) {
                return TItemFixtureFiscal{.Produto = produto,
                                          .Cfop = cfop,
                                          .Quantidade = 2,
                                          .Valor = 50,
                                          .Aliquota = 18,
                                          .Base = 50,
                                          .ICMS = 9};
            };
            const int nota =
                TFixtureFiscal::Nota({.Empresa = TFixtureFiscal::EmpresaDF,
                                      .Parceiro = TFixtureFiscal::ClienteSP,
                                      .Operacao = TFixtureFiscal::OperacaoVenda,
                                      .Numero = mes * 100 + n,
                                      .Cadastro = QDateTime(QDate(2024, mes, 1 + n), QTime(10, 0)),
                                      .Itens = {item(TFixtureFiscal::ProdutoAcucar, 5102),
                                                item(TFixtureFiscal::ProdutoArroz, 5102)}});
            ExecutaSQL(QStringLiteral("insert into nfe (nfenfcod, nfechave) select nfcod, 'T' || "
                                      "nfcod from nf where nfcod = :0"),
                       Variant(nota));
            ExecutaSQL(QStringLiteral(
                           "with t as (insert into cpr (cprempparcod, cprcod, cprtipo, cprparcod, "
                           "cprdemi, cprvt, cprnfcod) select nfempparcod, 80000 + nfcod, 'CRC', "
                           "nfparcod, nfdtemi, 100, nfcod from nf where nfcod = :0 returning "
                           "cprempparcod, cprcod, cprdemi) insert into cprpg (cprpgcprempparcod, "
                           "cprpgcprcod, cprpgcod, cprpgdvenc, cprpgv, cprpgtccod) select "
                           "cprempparcod, cprcod, p, cast(cprdemi as date) + 30 * p, 50, 7401 "
                           "from t, (values (1), (2)) v(p)"),
                       Variant(nota));
        }
    };
    mes(6, 2);
    mes(7, 20);
    const auto comandos = [this](int mes) {
        opcoes_.Inicio = QDate(2024, mes, 1);
        opcoes_.Fim = opcoes_.Inicio.addMonths(1).addDays(-1);
        int quantos = 0;
        SetStatementTrace(
            [&quantos](const TDatabase &, const QByteArray &, const TPgParams &) { ++quantos; });
        const QStringList linhas = Linhas(GeraArquivo());
        SetStatementTrace({});
        return std::pair{quantos, int(DoRegistro(linhas, QStringLiteral("C035")).size())};
    };
    const auto [dois, parcelasDois] = comandos(6);
    const auto [vinte, parcelasVinte] = comandos(7);
    EXPECT_EQ(parcelasDois, 4);
    EXPECT_EQ(parcelasVinte, 40);
    EXPECT_GT(dois, 10); // the trace saw the run
    EXPECT_EQ(dois, vinte);
}

// Our validator on hand-broken copies of the month's whole file: the complements of block C,
// REG3's variant, a four-place quantity, and a block's count.
TEST_F(AtoCotepeTest, ValidadorRecusaBlocosQuebrados)
{
    const QByteArray bom = GeraArquivo();
    const auto valida = [this](const QByteArray &bytes) {
        return TValidadorAtoCotepe(opcoes_.Inicio, opcoes_.Fim).Valida(bytes);
    };
    ASSERT_EQ(valida(bom).toStdString(), "");
    const QStringList linhas = Linhas(bom);
    const auto junta = [](const QStringList &l) {
        return ToWindows1252(l.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    };
    const auto primeira = [&linhas](const char *codigo) {
        return int(linhas.indexOf(
            QRegularExpression(QStringLiteral("^\\|%1\\|.*").arg(QLatin1String(codigo)))));
    };
    const int reg2 = primeira("REG2");
    const int c300 = primeira("C300");
    const int c990 = primeira("C990");
    const struct
    {
        const char *caso;
        std::function<void(QStringList &)> quebra;
        const char *achado;
    } casos[] = {
        {"C020 sem REG2", [&](QStringList &l) { l.removeAt(reg2); }, "C020 sem o seu REG2"},
        {"C300 sem REG3", [&](QStringList &l) { l.removeAt(c300 + 1); }, "C300 sem o seu REG3"},
        {"REG3 do regime 1 com \"02\"",
         [&](QStringList &l) {
             QStringList campos = l[c300 + 1].split(QLatin1Char('|'));
             campos[21] = QStringLiteral("1");
             l[c300 + 1] = campos.join(QLatin1Char('|'));
         },
         "REG3 do regime \"1\", campo 5"},
        {"quantidade com três casas",
         [&](QStringList &l) {
             QStringList campos = l[c300].split(QLatin1Char('|'));
             campos[5].chop(1);
             l[c300] = campos.join(QLatin1Char('|'));
         },
         "registro C300, campo \"quantidade\""},
        {"C990 sem contar um REG3",
         [&](QStringList &l) {
             l[c990] = QStringLiteral("|C990|%1|").arg(CampoDe(l[c990], 2).toInt() - 1);
         },
         "C990 informa"},
    };
    for (const auto &c : casos) {
        QStringList quebrada = linhas;
        c.quebra(quebrada);
        EXPECT_TRUE(valida(junta(quebrada)).contains(QLatin1String(c.achado)))
            << c.caso << ": " << valida(junta(quebrada)).toStdString();
    }
}
