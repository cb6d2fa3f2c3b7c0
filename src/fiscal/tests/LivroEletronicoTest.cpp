// The electronic fiscal book of the Federal District company: the value formats and the line
// counter as tables, the goldens of its month (plain, TARE, entries only, an empty period) with
// our validator on each and on hand-broken copies, the rules of block 0 read back, the last day
// of the period, the CFOP question through the scripted responder and the run's log.
#include "core/tests/ValidacaoTestSupport.h"

#include "core/data/ConsultaSQL.h"
#include "fiscal/arquivos/ArquivoFiscal.h"
#include "fiscal/arquivos/LinhaFiscal.h"
#include "fiscal/book/FormLivro_Eletronico.h"
#include "fiscal/book/GeradorLivroEletronico.h"
#include "fiscal/book/LivroPipe.h"
#include "fiscal/book/ValidadorLivroPipe.h"
#include "fiscal/tests/FixtureFiscal.h"
#include "platform/db/StatementTrace.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Variant.h"
#include "platform/system/Registry.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Memo.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ToolBar.h"
#include "testsupport/SaidaTextoTeste.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <memory>

namespace {

QByteArray LeLivro(const QString &caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The lines of a book, decoded, without their CR LF.
QStringList LinhasLivro(const QByteArray &bytes)
{
    QStringList linhas = FromWindows1252(bytes).split(QStringLiteral("\r\n"));
    if (!linhas.isEmpty() && linhas.last().isEmpty())
        linhas.removeLast();
    return linhas;
}

QStringList LinhasDoRegistro(const QStringList &linhas, const QString &codigo)
{
    QStringList achadas;
    for (const QString &l : linhas)
        if (l.startsWith(QLatin1Char('|') + codigo + QLatin1Char('|')))
            achadas.append(l);
    return achadas;
}

// February 2024 of the DF company: CFOPs outside the plain book's lists.
constexpr int CFOPRemessa = 5905;
constexpr int CFOPAjusteInterestadual = 6919;
constexpr int CFOPForaDosLivros = 5929;

void MontaFevereiroDF()
{
    const struct
    {
        int cfop;
        const char *descricao;
    } cfops[] = {
        {CFOPRemessa, "REMESSA PARA DEPOSITO EM ARMAZEM GERAL OU DEPOSITO FECHADO DO PROPRIO"},
        {CFOPAjusteInterestadual, "LANCAMENTO EFETUADO A TITULO DE DEVOLUCAO"},
        {CFOPForaDosLivros, "LANCAMENTO RELATIVO A CUPOM FISCAL"},
    };
    for (const auto &c : cfops)
        ExecutaSQL(QStringLiteral("insert into cfop (cfopcod, cfopnat, cfopdes) values (:0, 'S', "
                                  ":1) on conflict do nothing"),
                   VarArrayOf({Variant(c.cfop), Variant(QString::fromUtf8(c.descricao))}));
    const auto nota = [](int parceiro, int numero, int dia, std::vector<int> cfops) {
        std::vector<TItemFixtureFiscal> itens;
        for (const int cfop : cfops)
            itens.push_back({.Produto = cfop == CFOPAjusteInterestadual
                                            ? TFixtureFiscal::ProdutoRefrigerante
                                            : TFixtureFiscal::ProdutoDetergente,
                             .Cfop = cfop,
                             .Valor = 100,
                             .Aliquota = 18,
                             .Base = 100,
                             .ICMS = 18,
                             .AliquotaTARE = 1});
        TFixtureFiscal::Nota({.Empresa = TFixtureFiscal::EmpresaDF,
                              .Parceiro = parceiro,
                              .Operacao = TFixtureFiscal::OperacaoVenda,
                              .Numero = numero,
                              .Cadastro = QDateTime(QDate(2024, 2, dia), QTime(10, 0)),
                              .Itens = std::move(itens)});
    };
    // The bakery's only items are outside every list; the RJ client has one listed item.
    nota(TFixtureFiscal::PadariaDF, 31, 5, {CFOPRemessa, CFOPForaDosLivros});
    nota(TFixtureFiscal::ClienteRJ, 32, 6, {CFOPAjusteInterestadual, 5102});
}

std::unique_ptr<QTemporaryDir> PastaProgramaLivro;

class LivroEletronicoTest : public ValidacaoTest
{
protected:
    static void SetUpTestSuite()
    {
        ValidacaoTest::SetUpTestSuite();
        PastaProgramaLivro = std::make_unique<QTemporaryDir>();
        qputenv("ORVALEK_HOME", PastaProgramaLivro->path().toUtf8());
        TFixtureFiscal::Monta();
        TFixtureFiscal::MontaLivroDF();
        MontaFevereiroDF();
        MontaCFOPLivroEletronico();
    }

    static void TearDownTestSuite() { PastaProgramaLivro.reset(); }

    void SetUp() override
    {
        ValidacaoTest::SetUp();
        DefineEmpresaSessao(TFixtureFiscal::EmpresaDF);
        ASSERT_TRUE(pasta_.isValid());
        gerador_.Opcoes.Pasta = pasta_.path();
        gerador_.Opcoes.Inicio = TFixtureFiscal::InicioMes();
        gerador_.Opcoes.Fim = TFixtureFiscal::FimMes();
        gerador_.Opcoes.LimpaLog = [this] { log_.clear(); };
        gerador_.Opcoes.Log = [this](const QString &linha) { log_.append(linha); };
    }

    QString Caminho() const
    {
        return TGeradorLivroEletronico::CaminhoArquivo(pasta_.path(), gerador_.Opcoes.Inicio,
                                                       gerador_.Opcoes.Fim);
    }

    QByteArray Gera(bool tare = false)
    {
        EXPECT_TRUE(tare ? gerador_.GeraLivroEletronicoTARE() : gerador_.GeraLivroEletronico());
        return LeLivro(Caminho());
    }

    void Periodo(const QDate &inicio, const QDate &fim)
    {
        gerador_.Opcoes.Inicio = inicio;
        gerador_.Opcoes.Fim = fim;
    }

    TGeradorLivroEletronico gerador_;
    QTemporaryDir pasta_;
    QStringList log_;
};

} // namespace

// The value formats and the field: decimal comma, halves away from zero, padded codes keeping
// longer numbers whole, the document decided by its digits, a "|" or line break blanked.
TEST(LivroPipeTest, FormatosDosCampos)
{
    const struct
    {
        const char *caso;
        QString obtido;
        const char *esperado;
    } casos[] = {
        {"1234.5", ValorLivro(1234.5), "1234,50"},
        {"zero", ValorLivro(0), "0,00"},
        {"0.1 + 0.2", ValorLivro(0.1 + 0.2), "0,30"},
        {"meio centavo", ValorLivro(1.005), "1,01"},
        {"negativo", ValorLivro(-1.005), "-1,01"},
        {"sem milhar", ValorLivro(1234567.891), "1234567,89"},
        {"quantidade", QuantidadeLivro(2.5), "2,500"},
        {"quantidade meia", QuantidadeLivro(0.0005), "0,001"},
        {"data", DataLivro(QDate(2024, 3, 1)), "01032024"},
        {"CEP pontuado", CodigoPreenchido(QStringLiteral("70.000-000"), 8), "70000000"},
        {"CEP vazio", CodigoPreenchido(QString(), 8), "00000000"},
        {"item de 12 dígitos", CodigoPreenchido(QStringLiteral("780123456789"), 10),
         "780123456789"},
        {"item curto", CodigoPreenchido(78017811, 10), "0078017811"},
        {"participante", CodigoParticipante(7101), "00000007101"},
        {"CPF pontuado: CPF", CPFDocumento(QStringLiteral("123.456.789-09")), "12345678909"},
        {"CPF pontuado: CNPJ", CNPJDocumento(QStringLiteral("123.456.789-09")), ""},
        {"CNPJ pontuado: CNPJ", CNPJDocumento(QStringLiteral("12.345.678/0001-95")),
         "12345678000195"},
        {"CNPJ pontuado: CPF", CPFDocumento(QStringLiteral("12.345.678/0001-95")), ""},
        {"sem documento", CNPJDocumento(QStringLiteral("*")) + CPFDocumento(QStringLiteral("*")),
         ""},
        {"campo", Campo(QStringLiteral("PÃO | MEL\r\nLTDA")), "PÃO   MEL  LTDA|"},
        {"campo vazio", Campo(QString()), "|"},
        {"linha", LinhaLivro({QStringLiteral("0001"), QStringLiteral("0")}), "|0001|0|"},
    };
    for (const auto &caso : casos)
        EXPECT_EQ(caso.obtido, QString::fromUtf8(caso.esperado)) << caso.caso;
}

// The counter as a table: codes counted in order, totals by block and of the file, the 9900
// lines in order of first use with the entry of 9900 itself carrying its final count.
TEST(LivroPipeTest, ContadorDeRegistros)
{
    TListaRegistros lista;
    lista.CriaListaRegistros();
    for (const auto &[bloco, registro] :
         std::vector<std::pair<const char *, const char *>>{{"0", "0000"},
                                                            {"0", "0150"},
                                                            {"0", "0175"},
                                                            {"0", "0150"},
                                                            {"0", "0175"},
                                                            {"0", "0990"},
                                                            {"C", "C001"},
                                                            {"C", "C990"},
                                                            {"9", "9001"},
                                                            {"9", "9900"}}) {
        lista.ContaRegistro(QLatin1String(bloco), QLatin1String(registro));
    }
    EXPECT_EQ(lista.TotalBloco(QStringLiteral("0")), 6);
    EXPECT_EQ(lista.TotalBloco(QStringLiteral("C")), 2);
    EXPECT_EQ(lista.TotalBloco(QStringLiteral("E")), 0);
    EXPECT_EQ(lista.TotalRegistros(), 10);
    QStringList linhas;
    lista.GravaRegistros9900(
        [&linhas](const QStringList &campos) { linhas.append(campos.join(QLatin1Char('|'))); });
    EXPECT_EQ(linhas, (QStringList{"9900|0000|1", "9900|0150|2", "9900|0175|2", "9900|0990|1",
                                   "9900|C001|1", "9900|C990|1", "9900|9001|1", "9900|9900|9"}));
    lista.LiberaListaRegistros();
    EXPECT_EQ(lista.TotalRegistros(), 0);
}

// One golden per case of the DF month (reviewed line by line against the record tables when
// first written); our validator accepts each; iconv decodes each as Windows-1252; the counts
// read back: 0990 counts 0000 to itself, 9990 counts 9001 to 9999, 9999 the file's lines.
TEST_F(LivroEletronicoTest, GoldensDoMes)
{
    const struct
    {
        const char *caso;
        bool tare;
        const char *natureza;
        QDate inicio;
        QDate fim;
    } casos[] = {
        {"plano", false, "", TFixtureFiscal::InicioMes(), TFixtureFiscal::FimMes()},
        {"tare", true, "", TFixtureFiscal::InicioMes(), TFixtureFiscal::FimMes()},
        {"entradas", false, "E", TFixtureFiscal::InicioMes(), TFixtureFiscal::FimMes()},
        {"saidas-tare", true, "S", TFixtureFiscal::InicioMes(), TFixtureFiscal::FimMes()},
        {"periodo-vazio", false, "", QDate(2024, 1, 1), QDate(2024, 1, 31)},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.caso);
        Periodo(caso.inicio, caso.fim);
        gerador_.Opcoes.FiltroNatureza = QLatin1String(caso.natureza);
        const QByteArray bytes = Gera(caso.tare);
        EXPECT_EQ(
            ComparaComGoldenTexto(bytes, ArquivoGoldenTexto(QStringLiteral("src/fiscal/tests"),
                                                            QStringLiteral("livro"),
                                                            QString::fromLatin1(caso.caso)))
                .toStdString(),
            "");
        EXPECT_EQ(
            TValidadorLivroEletronico(caso.inicio, caso.fim, caso.tare).Valida(bytes).toStdString(),
            "");
        QProcess iconv;
        iconv.start(QStringLiteral("iconv"),
                    {QStringLiteral("-f"), QStringLiteral("WINDOWS-1252"), QStringLiteral("-t"),
                     QStringLiteral("UTF-8"), Caminho()});
        ASSERT_TRUE(iconv.waitForFinished());
        EXPECT_EQ(iconv.exitCode(), 0);
        const QStringList linhas = LinhasLivro(bytes);
        const int l0990 = int(linhas.indexOf(QRegularExpression(QStringLiteral("^\\|0990\\|.*"))));
        EXPECT_EQ(linhas[l0990], QStringLiteral("|0990|%1|").arg(l0990 + 1));
        const int l9001 = int(linhas.indexOf(QStringLiteral("|9001|0|")));
        EXPECT_EQ(linhas[linhas.size() - 2],
                  QStringLiteral("|9990|%1|").arg(linhas.size() - l9001));
        EXPECT_EQ(linhas.last(), QStringLiteral("|9999|%1|").arg(linhas.size()));
    }
    // The empty period: the fixed records only, and 9900 lines only for the codes written.
    Periodo(QDate(2024, 1, 1), QDate(2024, 1, 31));
    const QStringList vazio = LinhasLivro(LeLivro(Caminho()));
    const QStringList codigos = [&vazio] {
        QStringList c;
        for (const QString &l : vazio)
            c.append(l.section(QLatin1Char('|'), 1, 1));
        return c;
    }();
    EXPECT_EQ(
        codigos.mid(0, 29),
        (QStringList{"0000", "0001", "0005", "0020", "0100", "0125", "0990", "A001", "A990", "B001",
                     "B990", "C001", "C990", "D001", "D990", "E001", "E300", "E360", "E990", "H001",
                     "H020", "H990", "8001", "8990", "9001", "9900", "9900", "9900", "9900"}));
    EXPECT_EQ(LinhasDoRegistro(vazio, QStringLiteral("9900")).size(), 28);
    EXPECT_EQ(vazio.last().toStdString(), "|9999|55|");
}

// Block 0 read back from the plain and TARE books of the month.
TEST_F(LivroEletronicoTest, RegrasDoBloco0)
{
    const QStringList plano = LinhasLivro(Gera());
    // The company: its CNPJ digits, the IBGE code of Brasília in 0000, A001 and B001.
    EXPECT_EQ(plano[0], QStringLiteral("|0000|LFPD|002||00|01032024|31032024|0|0|ATACADO CERRADO "
                                       "LTDA|98765432000110|||DF|0745612300154|5300108||0|"));
    EXPECT_EQ(LinhasDoRegistro(plano, QStringLiteral("A001")),
              QStringList{QStringLiteral("|A001|1|5300108|")});
    // Participants of booked notes only, by code, their code in 11 digits: the cancelled
    // note's party, the work copy's and the adjustment's alone are not there.
    QStringList participantes;
    for (const QString &l : LinhasDoRegistro(plano, QStringLiteral("0150")))
        participantes.append(l.section(QLatin1Char('|'), 2, 2));
    EXPECT_EQ(participantes,
              (QStringList{"00000007101", "00000007102", "00000007104", "00000007105",
                           "00000007106", "00000007108", "00000007109"}));
    const struct
    {
        const char *codigo;
        const char *r0150;
        const char *r0175;
    } casos[] = {
        // A CPF stored punctuated goes as a CPF.
        {"00000007104", "|0150|00000007104|JOSÉ DA SILVA|01058||12345678909|||SP|||3550308|||",
         "|0175|00000000|||||00000000||||"},
        // Without a document nor a municipality: both documents, state and IBGE code empty.
        {"00000007105", "|0150|00000007105|GLOBAL FOODS TRADING CO|01058|||||||||||",
         "|0175|00000000|||||00000000||||"},
        // "|" and the line break of a name are blanks; no CEP gives zeros.
        {"00000007109",
         "|0150|00000007109|PADARIA PÃO   MEL LTDA|01058|77888999000187||||DF|0755566600122||"
         "5300108|||",
         "|0175|00000000|||||00000000||||"},
        // A punctuated CEP gives its digits.
        {"00000007108",
         "|0150|00000007108|DISTRIBUIDORA CANDANGA LTDA|01058|66777888000106||||DF|"
         "0711122200133||5300108|||",
         "|0175|70000000|SIA TRECHO 3|||SIA|00000000||(61) 3301-0000||"},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.codigo);
        const int i = int(plano.indexOf(QRegularExpression(
            QStringLiteral("^\\|0150\\|") + QLatin1String(caso.codigo) + QStringLiteral("\\|.*"))));
        ASSERT_GE(i, 0);
        EXPECT_EQ(plano[i].toStdString(), caso.r0150);
        EXPECT_EQ(plano[i + 1].toStdString(), caso.r0175);
    }
    // Observation codes only above 0: no plain exit under substitution tax inside the state,
    // none interstate outside it.
    QStringList observacoes;
    for (const QString &l : LinhasDoRegistro(plano, QStringLiteral("0450")))
        observacoes.append(l.section(QLatin1Char('|'), 2, 2));
    EXPECT_EQ(observacoes, (QStringList{"000", "003", "300", "301"}));

    // TARE: rice in its two packagings is two items, product and packaging joined.
    const QStringList tare = LinhasLivro(Gera(true));
    const QStringList itens = LinhasDoRegistro(tare, QStringLiteral("0200"));
    ASSERT_GE(itens.size(), 2);
    EXPECT_EQ(itens[0], QStringLiteral("|0200|0078017801|ARROZ TIPO 1 5KG TIO JOAO UN|10||"));
    EXPECT_EQ(itens[1], QStringLiteral("|0200|0078017811|ARROZ TIPO 1 5KG TIO JOAO FD 6X5KG|10||"));
    observacoes.clear();
    for (const QString &l : LinhasDoRegistro(tare, QStringLiteral("0450")))
        observacoes.append(l.section(QLatin1Char('|'), 2, 2));
    EXPECT_EQ(observacoes, (QStringList{"000", "001", "003", "102", "299", "300", "301", "599"}));
}

// A note registered at 23:59 on the last day is in; one at 00:00:30 of the next day is out.
TEST_F(LivroEletronicoTest, UltimoDiaDoPeriodo)
{
    Periodo(QDate(2024, 3, 31), QDate(2024, 3, 31));
    const QStringList ultimo = LinhasDoRegistro(LinhasLivro(Gera()), QStringLiteral("0150"));
    ASSERT_EQ(ultimo.size(), 1);
    EXPECT_TRUE(ultimo[0].startsWith(QStringLiteral("|0150|00000007108|")));
    Periodo(QDate(2024, 4, 1), QDate(2024, 4, 1));
    const QStringList seguinte = LinhasDoRegistro(LinhasLivro(Gera()), QStringLiteral("0150"));
    ASSERT_EQ(seguinte.size(), 1);
    EXPECT_TRUE(seguinte[0].startsWith(QStringLiteral("|0150|00000007106|")));
}

// Our validator on hand-broken copies of the plain golden: each finding names what broke.
TEST_F(LivroEletronicoTest, ValidadorRecusaCopiasQuebradas)
{
    const QByteArray bom = Gera();
    ASSERT_EQ(TValidadorLivroEletronico(TFixtureFiscal::InicioMes(), TFixtureFiscal::FimMes())
                  .Valida(bom)
                  .toStdString(),
              "");
    const auto troca = [&bom](const QByteArray &de, const QByteArray &para) {
        QByteArray copia = bom;
        const qsizetype i = copia.indexOf(de);
        EXPECT_GE(i, 0) << de.toStdString();
        return copia.replace(i, de.size(), para);
    };
    const QByteArray linha0990 =
        bom.mid(bom.indexOf("|0990|"),
                bom.indexOf("\r\n", bom.indexOf("|0990|")) - bom.indexOf("|0990|") + 2);
    const struct
    {
        const char *caso;
        QByteArray bytes;
        const char *achado;
    } casos[] = {
        {"0990 errado", troca(linha0990, "|0990|99|\r\n"), "0990 informa 99 linhas"},
        {"9900 ausente", troca("|9900|0020|1|\r\n", ""), "os 9900 listam"},
        {"campo a mais", troca("|0020|DF001||", "|0020|DF001|||"),
         "registro 0020 com 4 campos, esperados 3"},
        {"sem CR", troca("|0001|0|\r\n", "|0001|0|\n"), "linha 2: não termina com CR LF"},
        {"valor com ponto", troca("|0,00|", "|0.00|"), "campo \"valor\" inválido"},
        {"data invalida", troca("|H020|31032024|", "|H020|32032024|"),
         "campo \"data do inventário\" inválido"},
        {"9999 errado", troca(bom.mid(bom.lastIndexOf("|9999|")), "|9999|1|\r\n"),
         "9999 informa 1 linhas"},
        {"sem pipe final", troca("|0001|0|", "|0001|0"), "não começa e termina"},
        {"participante fora do 0150", troca("|C020|1|0|00000007102|", "|C020|1|0|00000007999|"),
         "participante 00000007999 do documento 12 ausente do 0150"},
        {"item fora do 0200", troca("|C300|1|0000007803|45,000|", "|C300|1|0000009999|45,000|"),
         "item 0000009999 ausente do 0200"},
        {"parciais somam outro valor", troca("|E025|5405|60,00|", "|E025|5405|61,00|"),
         "E025 do lançamento 11 somam 1420,50 no campo 12, o E020 informa 1419,50"},
        {"totais por CFOP", troca("|E310|5405|60,00|", "|E310|5405|61,00|"),
         "E310 soma 4927,20 de valor contábil, os E020 somam 4926,20"},
        {"apuração 04", troca("|E360|260,37|0,00|0,00|260,37|", "|E360|260,37|0,00|0,00|260,38|"),
         "E360: 04 difere de 01 + 02 + 03"},
        {"apuração 11", troca("|403,20|142,83|", "|403,20|142,84|"),
         "E360: 11 e 12 não são o saldo entre 10 e 04"},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.caso);
        const QString achado =
            TValidadorLivroEletronico(TFixtureFiscal::InicioMes(), TFixtureFiscal::FimMes())
                .Valida(caso.bytes);
        EXPECT_TRUE(achado.contains(QString::fromUtf8(caso.achado))) << achado.toStdString();
    }
}

// The CFOP question of February (CFOPs outside the plain book's lists): No writes nothing; Yes
// writes the book without those items in the records chosen by CFOP (the party whose items are
// all outside stays in 0150); the TARE book asks about the same lists and takes 5905 and 6919.
TEST_F(LivroEletronicoTest, ConferenciaDeCFOP)
{
    Periodo(QDate(2024, 2, 1), QDate(2024, 2, 29));
    const QString tracos = QString(103, QLatin1Char('-'));
    const QString pergunta =
        QStringLiteral("CFOPs não cadastrados para Livro Eletrônico:\r\n") + tracos +
        QStringLiteral("\r\n5905 :: REMESSA PARA DEPOSITO EM ARMAZEM GERAL OU DEPOSITO...\r\n"
                       "5929 :: LANCAMENTO RELATIVO A CUPOM FISCAL\r\n"
                       "6919 :: LANCAMENTO EFETUADO A TITULO DE DEVOLUCAO\r\n") +
        tracos + QStringLiteral("\r\nDeseja gerar mesmo assim?");
    EsperaMensagem(pergunta, MENS_CONFIRMACAO, mrNo);
    EXPECT_FALSE(gerador_.GeraLivroEletronico());
    EXPECT_FALSE(QFile::exists(Caminho()));
    EXPECT_TRUE(log_.isEmpty());

    EsperaMensagem(pergunta, MENS_CONFIRMACAO, mrYes);
    const QStringList plano = LinhasLivro(Gera());
    EXPECT_EQ(LinhasDoRegistro(plano, QStringLiteral("0150")).size(), 2);
    EXPECT_EQ(LinhasDoRegistro(plano, QStringLiteral("0200")),
              QStringList{QStringLiteral("|0200|0000007804|DETERGENTE 500ML|10||")});
    EXPECT_EQ(LinhasDoRegistro(plano, QStringLiteral("0400")),
              QStringList{QStringLiteral("|0400|7501|VENDA|")});

    EsperaMensagem(pergunta, MENS_CONFIRMACAO, mrYes);
    const QStringList tare = LinhasLivro(Gera(true));
    EXPECT_EQ(LinhasDoRegistro(tare, QStringLiteral("0200")),
              (QStringList{QStringLiteral("|0200|0078037803|REFRIGERANTE 2L GUARANA UN|22||"),
                           QStringLiteral("|0200|0078047804|DETERGENTE 500ML LIMPEZA UN|10||")}));
    // The 5905 remittance is a TARE exit; 5929 is in no list, so the bakery is out.
    EXPECT_EQ(LinhasDoRegistro(tare, QStringLiteral("0150")).size(), 2);
}

// The log of a run: cleared, the period, each record kind's title once in file order, then
// "ok!" and the success line.
TEST_F(LivroEletronicoTest, LogDaExecucao)
{
    log_ = QStringList{QStringLiteral("linha anterior")};
    Gera();
    EXPECT_EQ(log_,
              (QStringList{
                  "Gerando livro Eletrônico no período 01/03/2024 a 31/03/2024...",
                  "REGISTRO 0000: ABERTURA DO ARQUIVO DIGITAL E IDENTIFICACAO DO CONTRIBUINTE",
                  "REGISTRO 0001: ABERTURA DO BLOCO 0",
                  "REGISTRO 0005: DADOS COMPLEMENTARES DO CONTRIBUINTE",
                  "REGISTRO 0020: BENEFICIO FISCAL",
                  "REGISTRO 0100: DADOS DO CONTABILISTA",
                  "REGISTRO 0125: DADOS DO TECNICO/EMPRESA",
                  "REGISTRO 0150: TABELA DE CADASTRO DO PARTICIPANTE",
                  "REGISTRO 0175: ENDERECO POR PARTICIPANTE",
                  "REGISTRO 0200: TABELA DE IDENTIFICACAO DO ITEM",
                  "REGISTRO 0400: TABELA DE NATUREZA DA OPERACAO",
                  "REGISTRO 0450: TABELA DE INFORMAÇÃO COMPLEMENTAR/OBSERVAÇÃO",
                  "REGISTRO 0990: ENCERRAMENTO DO BLOCO 0",
                  "REGISTRO A001: ABERTURA DO BLOCO A",
                  "REGISTRO A990: ENCERRAMENTO DO BLOCO A",
                  "REGISTRO B001: ABERTURA DO BLOCO B",
                  "REGISTRO B990: ENCERRAMENTO DO BLOCO B",
                  "REGISTRO C001: ABERTURA DO BLOCO C",
                  "REGISTRO C020: DOCUMENTO - NOTA FISCAL (CODIGO 01) E NOTA FISCAL DE PRODUTOR "
                  "(CODIGO 04)",
                  "REGISTRO C300: ITENS DO DOCUMENTO",
                  "REGISTRO C990: ENCERRAMENTO DO BLOCO C",
                  "REGISTRO D001: ABERTURA DO BLOCO D",
                  "REGISTRO D990: ENCERRAMENTO DO BLOCO D",
                  "REGISTRO E001: ABERTURA DO BLOCO E",
                  "REGISTRO E020: LANCAMENTO - NOTA FISCAL (CODIGO 01) E NOTA FISCAL DE PRODUTOR "
                  "(CODIGO 04)",
                  "REGISTRO E025: VALORES PARCIAIS DO LANCAMENTO",
                  "REGISTRO E300: PERIODO DA APURACAO DO ICMS",
                  "REGISTRO E310: CONSOLIDAÇÃO DOS VALORES DO ICMS POR CFOP",
                  "REGISTRO E340: AJUSTES DA APURAÇÃO DO ICMS",
                  "REGISTRO E350: OBRIGAÇÕES DO ICMS A RECOLHER",
                  "REGISTRO E360: APURAÇÃO DO ICMS",
                  "REGISTRO E990: ENCERRAMENTO DO BLOCO E",
                  "REGISTRO H001: ABERTURA DO BLOCO H",
                  "REGISTRO H020: TOTAIS DO INVENTÁRIO",
                  "REGISTRO H990: ENCERRAMENTO DO BLOCO H",
                  "REGISTRO 8001: ABERTURA DO BLOCO 8 - REGISTROS DO DISTRITO FEDERAL",
                  "REGISTRO 8990: ENCERRAMENTO DO BLOCO 8",
                  "REGISTRO 9001: ABERTURA DO BLOCO 9",
                  "REGISTRO 9900: REGISTROS DO ARQUIVO",
                  "REGISTRO 9990: ENCERRAMENTO DO BLOCO 9",
                  "REGISTRO 9999: ENCERRAMENTO DO ARQUIVO DIGITAL",
                  "ok!",
                  "Arquivo gerado com sucesso.",
              }));
}

// The item expressions the document and entry records share: the other expenses shared by the
// goods value (none when the goods total is 0, where the division would stop the run), empty
// amounts as 0, and the credit an entry does not take.
TEST_F(LivroEletronicoTest, ValoresDoItem)
{
    const int semProdutos =
        TFixtureFiscal::Nota({.Empresa = TFixtureFiscal::EmpresaDF,
                              .Parceiro = TFixtureFiscal::FornecedorDF,
                              .Operacao = TFixtureFiscal::OperacaoCompra,
                              .Numero = 4141,
                              .Cadastro = QDateTime(QDate(2023, 12, 5), QTime(10, 0)),
                              .Itens = {{.Produto = TFixtureFiscal::ProdutoArroz,
                                         .Cfop = 1102,
                                         .Valor = 0,
                                         .ICMS = 7,
                                         .Frete = 4,
                                         .DespesasRateadas = 3}}});
    ExecutaSQL(QStringLiteral("update nfi set nfiaprovcredicms = 'N' where nfinfcod = :0"),
               Variant(semProdutos));
    const int comDespesas =
        TFixtureFiscal::Nota({.Empresa = TFixtureFiscal::EmpresaDF,
                              .Parceiro = TFixtureFiscal::ClienteSP,
                              .Operacao = TFixtureFiscal::OperacaoVenda,
                              .Numero = 42,
                              .Cadastro = QDateTime(QDate(2023, 12, 6), QTime(10, 0)),
                              .Itens = {{.Produto = TFixtureFiscal::ProdutoArroz,
                                         .Cfop = 5102,
                                         .Valor = 200,
                                         .ICMS = 36.005,
                                         .Frete = 10,
                                         .DespesasRateadas = 5},
                                        {.Produto = TFixtureFiscal::ProdutoAcucar,
                                         .Cfop = 5102,
                                         .Valor = 80,
                                         .ICMS = 14.4,
                                         .IPI = 8,
                                         .Desconto = 2,
                                         .ICMSST = 1.5}}});
    ExecutaSQL(QStringLiteral("update nfi set nfivlseguro = null where nfinfcod = :0"),
               Variant(comDespesas));
    const struct
    {
        const char *caso;
        int nota;
        int sequencia;
        const char *valor;
        const char *icms;
    } casos[] = {
        // 200 + 200 × 5 ÷ 280 + 10
        {"parte das despesas", comDespesas, 1, "213.57", "36.01"},
        // 80 − 2 + 1.5 + 8 + 80 × 5 ÷ 280
        {"desconto, ST e IPI", comDespesas, 2, "88.93", "14.40"},
        {"total de produtos zero", semProdutos, 1, "4.00", "0"},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.caso);
        const Variant linha = RetornaValorSQL(
            QStringLiteral("select cast(") + TGeradorLivroEletronico::ValorContabilItemSQL() +
                QStringLiteral(" as text), cast(") +
                TGeradorLivroEletronico::ICMSCreditadoItemSQL() +
                QStringLiteral(" as text) from nf join opnf on opnf.opnfcod = nf.nfopnfcod join "
                               "nfi on nfi.nfinfcod = nf.nfcod where nf.nfcod = :0 and "
                               "nfi.nfiseq = :1"),
            VarArrayOf({Variant(caso.nota), Variant(caso.sequencia)}));
        EXPECT_EQ(linha[0].AsString().toStdString(), caso.valor);
        EXPECT_EQ(linha[1].AsString().toStdString(), caso.icms);
    }
}

// A TARE item whose product and packaging codes joined outgrow an integer keeps all its digits
// (0200's ten-digit field widens) and the run goes on.
TEST_F(LivroEletronicoTest, CodigoDoItemTareLongo)
{
    ExecutaSQL(QStringLiteral("insert into uve_base (uvecod, uveprocod, uvetipo, uvedes, uveun, "
                              "uvemult) values (987654321, :0, 'A', 'CX 10X5KG', 'CX', 10)"),
               Variant(TFixtureFiscal::ProdutoArroz));
    TFixtureFiscal::Nota({.Empresa = TFixtureFiscal::EmpresaDF,
                          .Parceiro = TFixtureFiscal::ClienteSP,
                          .Operacao = TFixtureFiscal::OperacaoVenda,
                          .Numero = 51,
                          .Cadastro = QDateTime(QDate(2023, 11, 7), QTime(10, 0)),
                          .Itens = {{.Produto = TFixtureFiscal::ProdutoArroz,
                                     .Cfop = 5102,
                                     .Valor = 50,
                                     .Embalagem = 987654321}}});
    Periodo(QDate(2023, 11, 1), QDate(2023, 11, 30));
    EXPECT_EQ(LinhasDoRegistro(LinhasLivro(Gera(true)), QStringLiteral("0200")),
              QStringList{
                  QStringLiteral("|0200|7801987654321|ARROZ TIPO 1 5KG TIO JOAO CX 10X5KG|10||")});
}

// The nature filter is a bound value: anything but '', "E" or "S" stops the run before the
// question and the file.
TEST_F(LivroEletronicoTest, FiltroDeNaturezaInvalido)
{
    gerador_.Opcoes.FiltroNatureza = QStringLiteral(" and opnfnat = 'E' ");
    EXPECT_THROW(gerador_.GeraLivroEletronico(), EArquivoFiscal);
    EXPECT_FALSE(QFile::exists(Caminho()));
}

namespace {

// The C020 line of invoice `numero` and the C300 lines that follow it.
QStringList DocumentoC(const QStringList &linhas, const QString &numero)
{
    QStringList achadas;
    for (const QString &l : linhas) {
        const bool documento = l.startsWith(QLatin1String("|C020|"));
        if (achadas.isEmpty()) {
            if (documento && l.section(QLatin1Char('|'), 8, 8) == numero)
                achadas.append(l);
        } else if (l.startsWith(QLatin1String("|C300|"))) {
            achadas.append(l);
        } else {
            break;
        }
    }
    return achadas;
}

QStringList CamposDasLinhas(const QStringList &linhas, int campo)
{
    QStringList campos;
    for (const QString &l : linhas)
        campos.append(l.section(QLatin1Char('|'), campo, campo));
    return campos;
}

} // namespace

// Block C read back: which invoices each book lists, a cancelled invoice, the items' lines and
// their numbering, the rule by NCM of the plain book and the TARE book's added fields.
TEST_F(LivroEletronicoTest, RegrasDoBlocoC)
{
    const QStringList plano = LinhasLivro(Gera());
    // Plain: only the invoices of a sales order with a plan (the exits 11 to 14), by
    // company + participant + number + series.
    EXPECT_EQ(CamposDasLinhas(LinhasDoRegistro(plano, QStringLiteral("C020")), 8),
              (QStringList{"12", "13", "14", "11"}));
    // The cancelled one: identification kept, the rest zero, no items.
    EXPECT_EQ(DocumentoC(plano, QStringLiteral("14")),
              QStringList{QStringLiteral("|C020|0|0||55|02|1|14|15032024|15032024|7501|0,00|0|"
                                         "0,00|0,00|0|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00||")});
    // The bakery's invoice: a term (pagamento 1), CIF freight, no discount; the detergent has
    // no rule whose origin is its destination, so no line, though its 60,00 is in the totals;
    // the rice in bales: 1234,50 for 4 bales of 6 units, 51,4375 a unit.
    const QStringList padaria = DocumentoC(plano, QStringLiteral("11"));
    ASSERT_EQ(padaria.size(), 4);
    EXPECT_EQ(padaria[0], QStringLiteral("|C020|1|0|00000007109|55|00|1|11|10032024|10032024|7501|"
                                         "1419,50|1|0,00|1419,50|0|0,00|0,00|0,00|1419,50|244,71|"
                                         "0,00|0,00|0,00||"));
    EXPECT_EQ(padaria[1], QStringLiteral("|C300|1|0000007801|51,438|4,000|FD|1234,50|0,00|0||||000|"
                                         "5102|1234,50|18,00|222,21|0,00|0,00|0,00||1234,50|0,00|"
                                         "0,00|"));
    EXPECT_EQ(CamposDasLinhas(padaria.mid(1), 3),
              (QStringList{"0000007801", "0000007802", "0000007803"}));
    // Line numbers start again per invoice; the person's discount of 1,50; paid at once → 0.
    const QStringList pessoa = DocumentoC(plano, QStringLiteral("13"));
    EXPECT_EQ(CamposDasLinhas(padaria.mid(1), 2), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(CamposDasLinhas(pessoa.mid(1), 2), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(pessoa[0].section(QLatin1Char('|'), 14, 14), QStringLiteral("1,50"));
    EXPECT_EQ(DocumentoC(plano, QStringLiteral("12"))[0].section(QLatin1Char('|'), 13, 13),
              QStringLiteral("0"));

    const QStringList tare = LinhasLivro(Gera(true));
    EXPECT_EQ(LinhasDoRegistro(tare, QStringLiteral("C005")),
              (QStringList{"|C005|DF|C020|26|1|", "|C005|DF|C300|25|3|"}));
    // Every invoice of the period with an item of the TARE lists: the entries and the exit
    // without an order too; the participant as stored.
    const QStringList documentosTare = LinhasDoRegistro(tare, QStringLiteral("C020"));
    EXPECT_EQ(documentosTare.size(), 9);
    EXPECT_TRUE(documentosTare.contains(
        QStringLiteral("|C020|0|1|7108|55|00|1|2002|06032024|06032024|7502|300,00|1|0,00|300,00|"
                       "1|0,00|0,00|0,00|300,00|54,00|0,00|0,00|0,00||1|")));
    // The item code of 0200 (product and packaging), the detergent listed, the item class and
    // the group's base reduction.
    const QStringList padariaTare = DocumentoC(tare, QStringLiteral("11"));
    EXPECT_EQ(CamposDasLinhas(padariaTare.mid(1), 3),
              (QStringList{"0078017811", "0078027802", "0078037803", "0078047804"}));
    EXPECT_TRUE(padariaTare[1].endsWith(QLatin1String("|1|1|33,33|")));
}

// The statements of a run, plain and TARE, do not grow with the invoices: ten more (exits of a
// sales order with a plan, two items with their rules, and entries) are read by the same
// statements, though blocks C and E list them.
TEST_F(LivroEletronicoTest, ComandosNaoCrescemComAsNotas)
{
    int comandos = 0;
    const auto conta = [&comandos](const TDatabase &, const QByteArray &, const TPgParams &) {
        ++comandos;
    };
    const auto gera = [&](bool tare) {
        comandos = 0;
        SetStatementTrace(conta);
        const QStringList linhas = LinhasLivro(Gera(tare));
        SetStatementTrace({});
        return std::pair{comandos, linhas};
    };
    const auto registros = [](const QStringList &linhas, const char *codigo) {
        return LinhasDoRegistro(linhas, QLatin1String(codigo)).size();
    };
    const auto [plano, linhasPlano] = gera(false);
    const auto [tare, linhasTare] = gera(true);
    dbvux().StartTransaction();
    for (int i = 0; i < 10; ++i) {
        const bool saida = i % 2 == 0;
        const auto item = [](int produto, int cfop) {
            return TItemFixtureFiscal{.Produto = produto,
                                      .Cfop = cfop,
                                      .Valor = 100,
                                      .Aliquota = 18,
                                      .Base = 100,
                                      .ICMS = 18,
                                      .AliquotaTARE = 2};
        };
        TFixtureFiscal::Nota(
            {.Empresa = TFixtureFiscal::EmpresaDF,
             .Parceiro = saida ? TFixtureFiscal::PadariaDF : TFixtureFiscal::FornecedorDF,
             .Operacao = saida ? TFixtureFiscal::OperacaoVenda : TFixtureFiscal::OperacaoCompra,
             .Numero = 3000 + i,
             .Cadastro = QDateTime(QDate(2024, 3, 20), QTime(10, i)),
             .PedidoVenda = saida ? 7981 : 0,
             .Itens = {item(TFixtureFiscal::ProdutoArroz, saida ? 5102 : 1102),
                       item(TFixtureFiscal::ProdutoAcucar, saida ? 5102 : 1102)}});
    }
    const auto [planoDepois, linhasPlanoDepois] = gera(false);
    const auto [tareDepois, linhasTareDepois] = gera(true);
    dbvux().Rollback();
    EXPECT_EQ(planoDepois, plano);
    EXPECT_EQ(tareDepois, tare);
    // The plain book lists the five exits of an order in C, the ten in E; TARE all in both.
    EXPECT_EQ(registros(linhasPlanoDepois, "C020"), registros(linhasPlano, "C020") + 5);
    EXPECT_EQ(registros(linhasPlanoDepois, "C300"), registros(linhasPlano, "C300") + 10);
    EXPECT_EQ(registros(linhasPlanoDepois, "E020"), registros(linhasPlano, "E020") + 10);
    EXPECT_EQ(registros(linhasTareDepois, "C020"), registros(linhasTare, "C020") + 10);
    EXPECT_EQ(registros(linhasTareDepois, "E020"), registros(linhasTare, "E020") + 10);
}

// The settlement of both books as a table: hand-made sums through the formulas, and the written
// line of a run for the typed amounts (other credits as a whole number also in "499", as a
// decimal only in value 06).
TEST_F(LivroEletronicoTest, ApuracaoDoICMS)
{
    const struct
    {
        const char *caso;
        bool tare;
        TSomasApuracao somas;
        double outros;
        double saldo;
        std::vector<std::pair<int, double>> esperados; // value → amount
    } casos[] = {
        {"plano, débito",
         false,
         {100, 7, 30, 5, 6},
         10,
         20,
         {{1, 100},
          {2, 0},
          {3, 0},
          {4, 100},
          {5, 30},
          {6, 10},
          {7, 0},
          {8, 40},
          {9, 20},
          {10, 60},
          {11, 0},
          {12, 40},
          {13, 0},
          {14, 40},
          {16, 5},
          {21, 6}}},
        {"plano, créditos acima",
         false,
         {100, 0, 90, 0, 0},
         15,
         0,
         {{4, 100}, {8, 105}, {10, 105}, {11, 5}, {12, 0}, {14, 0}}},
        {"plano, empate", false, {100, 0, 60, 0, 0}, 40, 0, {{10, 100}, {11, 0}, {12, 0}, {14, 0}}},
        {"TARE",
         true,
         {100, 7, 30, 5, 6},
         2,
         1,
         {{1, 100},
          {2, 7},
          {3, 30},
          {4, 137},
          {5, 30},
          {6, 2},
          {7, 100},
          {8, 132},
          {9, 1},
          {10, 133},
          {11, 0},
          {12, 4},
          {14, 4},
          {16, 5},
          {21, 6}}},
        {"TARE, créditos acima",
         true,
         {100, 7, 30, 0, 0},
         10,
         0,
         {{4, 137}, {10, 140}, {11, 3}, {12, 0}, {14, 0}}},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.caso);
        const TApuracaoICMS a =
            TGeradorLivroEletronico::Apuracao(caso.tare, caso.somas, caso.outros, caso.saldo);
        for (const auto &[valor, esperado] : caso.esperados)
            EXPECT_DOUBLE_EQ(a.Valores[valor], esperado) << "valor " << valor;
    }

    // The month: 260,37 of exits against 403,20 of entries in the plain book.
    const struct
    {
        const char *outros;
        const char *saldo;
        QStringList ajuste499;
        const char *e360;
    } digitados[] = {
        {"1500",
         "",
         {"|E340|499|1500,00|||0|Outros créditos|499|"},
         "|E360|260,37|0,00|0,00|260,37|403,20|1500,00|0,00|1903,20|0,00|1903,20|1642,83|0,00|"},
        {"1500,50",
         "10,25",
         {},
         "|E360|260,37|0,00|0,00|260,37|403,20|1500,50|0,00|1903,70|10,25|1913,95|1653,58|0,00|"},
        {"abc",
         "",
         {},
         "|E360|260,37|0,00|0,00|260,37|403,20|0,00|0,00|403,20|0,00|403,20|142,83|"},
    };
    for (const auto &d : digitados) {
        SCOPED_TRACE(d.outros);
        gerador_.Opcoes.OutrosCreditos = QLatin1String(d.outros);
        gerador_.Opcoes.SaldoCredorAnterior = QLatin1String(d.saldo);
        const QStringList linhas = LinhasLivro(Gera());
        QStringList ajuste499;
        for (const QString &l : LinhasDoRegistro(linhas, QStringLiteral("E340")))
            if (l.startsWith(QLatin1String("|E340|499|")))
                ajuste499.append(l);
        EXPECT_EQ(ajuste499, d.ajuste499);
        EXPECT_TRUE(LinhasDoRegistro(linhas, QStringLiteral("E360"))
                        .value(0)
                        .startsWith(QString::fromUtf8(d.e360)))
            << LinhasDoRegistro(linhas, QStringLiteral("E360")).value(0).toStdString();
    }
    // Entries only: every exit sum is 0.
    gerador_.Opcoes.OutrosCreditos.clear();
    gerador_.Opcoes.SaldoCredorAnterior.clear();
    gerador_.Opcoes.FiltroNatureza = QStringLiteral("E");
    const QStringList entradas = LinhasLivro(Gera());
    EXPECT_TRUE(LinhasDoRegistro(entradas, QStringLiteral("E360"))
                    .value(0)
                    .startsWith(QLatin1String("|E360|0,00|0,00|0,00|0,00|403,20|")));
    EXPECT_TRUE(LinhasDoRegistro(entradas, QStringLiteral("E350")).isEmpty());
}

// The obligations fall due on the 21st of the month after the period, whenever the book is
// generated; the TARE book splits them by the participant's state.
TEST_F(LivroEletronicoTest, VencimentoDasObrigacoes)
{
    // February 2023: one exit with substitution tax to Rio de Janeiro.
    TFixtureFiscal::Nota({.Empresa = TFixtureFiscal::EmpresaDF,
                          .Parceiro = TFixtureFiscal::ClienteRJ,
                          .Operacao = TFixtureFiscal::OperacaoVenda,
                          .Numero = 6101,
                          .Cadastro = QDateTime(QDate(2023, 2, 10), QTime(10, 0)),
                          .Itens = {{.Produto = TFixtureFiscal::ProdutoRefrigerante,
                                     .Cfop = 6403,
                                     .Valor = 100,
                                     .BaseST = 140,
                                     .ICMSST = 5}}});
    Periodo(QDate(2023, 2, 1), QDate(2023, 2, 28));
    for (const QDateTime &hoje :
         {QDateTime(QDate(2023, 3, 3), QTime(9, 0)), QDateTime(QDate(2023, 5, 5), QTime(9, 0))}) {
        SCOPED_TRACE(hoje.toString(Qt::ISODate).toStdString());
        const TRelogioServidorFixo relogio(hoje);
        EXPECT_EQ(LinhasDoRegistro(LinhasLivro(Gera()), QStringLiteral("E350")),
                  QStringList{QStringLiteral("|E350|999|5,00|21032023|100048|||0|ICMS da "
                                             "substituição tributária pelas saídas para o "
                                             "Estado|000|")});
    }
    Periodo(TFixtureFiscal::InicioMes(), TFixtureFiscal::FimMes());
    QStringList estados;
    for (const QString &l : LinhasDoRegistro(LinhasLivro(Gera(true)), QStringLiteral("E350")))
        estados.append(l.section(QLatin1Char('|'), 2, 2) + QLatin1Char(' ') +
                       l.section(QLatin1Char('|'), 6, 6));
    EXPECT_EQ(estados, (QStringList{"999 RJ", "999 SP"}));
}

namespace {

// The screen on a registry file of its own, on the month the book's suite wrote (the database
// lives as long as the test program).
class FormLivroEletronicoTest : public LivroEletronicoTest
{
protected:
    static void SetUpTestSuite() { ValidacaoTest::SetUpTestSuite(); }
    static void TearDownTestSuite() {}

    void SetUp() override
    {
        LivroEletronicoTest::SetUp();
        ASSERT_TRUE(registro_.isValid());
        TRegistry::SetStoreFileName(registro_.filePath(QStringLiteral("registry.ini")));
    }
    void TearDown() override
    {
        TRegistry::SetStoreFileName(QString());
        LivroEletronicoTest::TearDown();
    }

    static TFormLivro_Eletronico *Abre() { return CreateForm<TFormLivro_Eletronico>(); }
    // Closed as the user closes it ("&Sair"): freed, its options written.
    static void Fecha(TFormLivro_Eletronico *f)
    {
        QPointer<TFormLivro_Eletronico> tela(f);
        f->tbSair->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(tela.isNull());
    }

    QTemporaryDir registro_;
};

} // namespace

// The checks before a run: a start after the end (by day), an empty or missing folder; the
// same day with different times goes on.
TEST_F(FormLivroEletronicoTest, ConferenciasAntesDeGerar)
{
    TFormLivro_Eletronico *f = Abre();
    f->Dtinicio->SetDateTime(QDateTime(QDate(2024, 3, 2), QTime(8, 0)));
    f->Dtfim->SetDateTime(QDateTime(QDate(2024, 3, 1), QTime(23, 0)));
    f->EditLocal->SetText(pasta_.path());
    EsperaMensagem(QStringLiteral("A data inicial deve ser anterior ou igual a data final."));
    EXPECT_FALSE(f->Gera());
    f->Dtfim->SetDateTime(QDateTime(QDate(2024, 3, 31), QTime(0, 0)));
    for (const QString &local : {QString(), pasta_.filePath(QStringLiteral("nao-existe"))}) {
        f->EditLocal->SetText(local);
        EsperaMensagem(QStringLiteral("Local Inexistente."));
        EXPECT_FALSE(f->Gera());
    }
    EXPECT_TRUE(QDir(pasta_.path()).entryList(QDir::Files).isEmpty());
    // The same day, the start at a later hour than the end.
    f->Dtinicio->SetDateTime(QDateTime(QDate(2024, 3, 31), QTime(18, 0)));
    f->EditLocal->SetText(pasta_.path());
    EXPECT_TRUE(f->Gera());
    EXPECT_TRUE(QFile::exists(TGeradorLivroEletronico::CaminhoArquivo(
        pasta_.path(), QDate(2024, 3, 31), QDate(2024, 3, 31))));
    Fecha(f);
}

// A registry that cannot be opened (its store a folder): the screen opens on the defaults and
// closes saving nothing, without an error.
TEST_F(FormLivroEletronicoTest, RegistroInacessivel)
{
    const QString loja = registro_.filePath(QStringLiteral("loja"));
    ASSERT_TRUE(QDir().mkpath(loja));
    TRegistry::SetStoreFileName(loja);
    TFormLivro_Eletronico *f = Abre();
    EXPECT_EQ(f->Dtinicio->Date(), DataHoraServidor().date());
    EXPECT_EQ(f->Dtfim->Date(), f->Dtinicio->Date());
    EXPECT_EQ(f->ComboFinalidade->ItemIndex(), 0);
    EXPECT_EQ(f->EditCodModeloNF->Text(), QStringLiteral("01"));
    EXPECT_EQ(f->EditCodModeloNFDev->Text(), QStringLiteral("01"));
    EXPECT_TRUE(f->EditLocal->Text().isEmpty());
    f->EditLocal->SetText(pasta_.path());
    f->ComboFinalidade->SetItemIndex(1);
    Fecha(f);
    EXPECT_TRUE(QDir(loja).isEmpty());
    f = Abre();
    EXPECT_TRUE(f->EditLocal->Text().isEmpty());
    EXPECT_EQ(f->ComboFinalidade->ItemIndex(), 0);
    Fecha(f);
}

// The options kept between uses: dates, purpose, species, models and folder come back; the TARE
// box, the nature and the settlement amounts start anew. "&Gerar" writes the book and its log.
TEST_F(FormLivroEletronicoTest, OpcoesGuardadasEGeracao)
{
    {
        TFormLivro_Eletronico *f = Abre();
        EXPECT_EQ(f->EditCodModeloNF->Text(), QStringLiteral("01"));
        EXPECT_EQ(f->Dtfim->Date(), f->Dtinicio->Date());
        f->Dtinicio->SetDateTime(QDateTime(QDate(2024, 3, 1), QTime(7, 30)));
        f->Dtfim->SetDateTime(QDateTime(QDate(2024, 3, 31), QTime(19, 0)));
        f->ComboFinalidade->SetItemIndex(1);
        f->EditEspecie->SetText(QStringLiteral("NF"));
        f->EditCodModeloNF->SetText(QStringLiteral("55"));
        f->EditCodModeloNFDev->SetText(QStringLiteral("1B"));
        f->EditLocal->SetText(pasta_.path());
        f->CBTare->SetChecked(true);
        f->cbOpnfNat->SetItemIndex(1);
        f->cbOpnfNatChange(f->cbOpnfNat);
        f->Edit06->SetText(QStringLiteral("1500"));
        f->Edit09->SetText(QStringLiteral("10"));
        EXPECT_EQ(f->FiltroNatureza, QStringLiteral("E"));
        Fecha(f);
    }
    TFormLivro_Eletronico *f = Abre();
    EXPECT_EQ(f->Dtinicio->DateTime(), QDateTime(QDate(2024, 3, 1), QTime(7, 30)));
    EXPECT_EQ(f->Dtfim->DateTime(), QDateTime(QDate(2024, 3, 31), QTime(19, 0)));
    EXPECT_EQ(f->ComboFinalidade->ItemIndex(), 1);
    EXPECT_EQ(f->EditEspecie->Text(), QStringLiteral("NF"));
    EXPECT_EQ(f->EditCodModeloNF->Text(), QStringLiteral("55"));
    EXPECT_EQ(f->EditCodModeloNFDev->Text(), QStringLiteral("1B"));
    EXPECT_EQ(f->EditLocal->Text(), pasta_.path());
    EXPECT_FALSE(f->CBTare->Checked());
    EXPECT_EQ(f->cbOpnfNat->ItemIndex(), 0);
    EXPECT_EQ(f->FiltroNatureza, QString());
    EXPECT_TRUE(f->Edit06->Text().isEmpty());
    EXPECT_TRUE(f->Edit09->Text().isEmpty());

    // "&Gerar": the plain book of both natures, purpose "01", the typed other credits.
    f->Edit06->SetText(QStringLiteral("1500"));
    f->show();
    f->tbGerar->click();
    const QStringList linhas = LinhasLivro(LeLivro(Caminho()));
    ASSERT_FALSE(linhas.isEmpty());
    EXPECT_EQ(linhas[0].section(QLatin1Char('|'), 5, 5), QStringLiteral("01"));
    EXPECT_EQ(LinhasDoRegistro(linhas, QStringLiteral("C005")).size(), 0);
    EXPECT_EQ(LinhasDoRegistro(linhas, QStringLiteral("C020")).size(), 4);
    EXPECT_TRUE(LinhasDoRegistro(linhas, QStringLiteral("E340"))
                    .join(QString())
                    .contains(QLatin1String("|E340|499|1500,00|")));
    const QStringList log = f->Memo1->Lines().Text().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_FALSE(log.isEmpty());
    EXPECT_EQ(log.first().trimmed(),
              QStringLiteral("Gerando livro Eletrônico no período 01/03/2024 a 31/03/2024..."));
    EXPECT_EQ(log.last().trimmed(), QStringLiteral("Arquivo gerado com sucesso."));
    const QDir saida(QCoreApplication::applicationDirPath());
    for (TTabSheet *aba : {f->TabLivro, f->TabApuracao}) {
        f->PageControl1->SetActivePage(aba);
        QApplication::processEvents();
        EXPECT_TRUE(f->grab().save(
            saida.filePath(QStringLiteral("FormLivro_Eletronico-%1.png").arg(aba->objectName()))));
    }
    Fecha(f);
}
