// The Sintegra file of the fixture month: a golden file per case (finality, nature, direction,
// an empty period), the Part's rules read back from the lines, our validator on every file and on
// hand-broken copies, the failures (no file, the message, no settings stored), the installation's
// special company of record 54, and the statements that do not grow with the notes.
#include "core/tests/ValidacaoTestSupport.h"

#include "fiscal/RegistroTelasFiscal.h"
#include "fiscal/arquivos/ArquivoFiscal.h"
#include "fiscal/arquivos/ConfiguracaoFiscal.h"
#include "fiscal/sintegra/FormSintegra.h"
#include "fiscal/sintegra/GeradorSintegra.h"
#include "fiscal/sintegra/ValidadorSintegra.h"
#include "fiscal/tests/FixtureFiscal.h"
#include "platform/db/StatementTrace.h"
#include "platform/db/TMemTable.h"
#include "platform/db/TQuery.h"
#include "platform/devices/FiscalPrinterFactory.h"
#include "platform/devices/SimulatedFiscalPrinter.h"
#include "platform/rtl/StrUtils.h"
#include "platform/system/Paths.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/ToolBar.h"
#include "pos/SintegraECF.h"
#include "shell/MenuDispatcher.h"
#include "testsupport/SaidaTextoTeste.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>
#include <tuple>

namespace {

QByteArray LeArquivoSintegra(const QString &caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The lines of a file, without their CR LF.
QList<QByteArray> LinhasSintegra(const QByteArray &bytes)
{
    QList<QByteArray> linhas = bytes.split('\n');
    if (!linhas.isEmpty() && linhas.last().isEmpty())
        linhas.removeLast();
    for (QByteArray &l : linhas)
        l.chop(1);
    return linhas;
}

// The lines of record `tipo` of note `numero` (its six digits in the file).
QList<QByteArray> LinhasNota(const QList<QByteArray> &linhas, const char *tipo, const char *numero)
{
    const int posicao = QByteArray(tipo) == "54" ? 21 : 45;
    QList<QByteArray> achadas;
    for (const QByteArray &l : linhas)
        if (l.startsWith(tipo) && l.mid(posicao, 6) == numero)
            achadas.append(l);
    return achadas;
}

std::unique_ptr<QTemporaryDir> PastaProgramaSintegra;

class SintegraTest : public ValidacaoTest
{
protected:
    static void SetUpTestSuite()
    {
        ValidacaoTest::SetUpTestSuite();
        // The installation's settings come from a program folder of the tests' own.
        PastaProgramaSintegra = std::make_unique<QTemporaryDir>();
        qputenv("ORVALEK_HOME", PastaProgramaSintegra->path().toUtf8());
        TFixtureFiscal::Monta();
        TFixtureFiscal::MontaSintegra();
    }

    static void TearDownTestSuite() { PastaProgramaSintegra.reset(); }

    void SetUp() override
    {
        ValidacaoTest::SetUp();
        DefineEmpresaSessao(TFixtureFiscal::Empresa);
        ASSERT_TRUE(pasta_.isValid());
        gerador_.Opcoes.Especie = QStringLiteral("NF");
        gerador_.Opcoes.Pasta = pasta_.path();
    }

    QString Caminho(const QDate &inicio = TFixtureFiscal::InicioMes(),
                    const QDate &fim = TFixtureFiscal::FimMes()) const
    {
        return TGeradorSintegra::CaminhoArquivo(pasta_.path(), inicio, fim);
    }

    // The file of the period, written without window nor messages.
    QByteArray Gera(const QDate &inicio = TFixtureFiscal::InicioMes(),
                    const QDate &fim = TFixtureFiscal::FimMes())
    {
        const QString caminho = gerador_.GeraArquivo(TFixtureFiscal::InicioPeriodo(inicio),
                                                     TFixtureFiscal::FimPeriodo(fim));
        EXPECT_EQ(caminho, Caminho(inicio, fim));
        return LeArquivoSintegra(caminho);
    }

    // The whole run as the screen starts it, answering its one message.
    bool GeraComMensagem(const QString &mensagem, int flag)
    {
        EsperaMensagem(mensagem, flag);
        return gerador_.GeraArquivoSintegra(
            TFixtureFiscal::InicioPeriodo(TFixtureFiscal::InicioMes()),
            TFixtureFiscal::FimPeriodo(TFixtureFiscal::FimMes()));
    }

    TGeradorSintegra gerador_;
    QTemporaryDir pasta_;
};

} // namespace

// One golden file per case of the fixture month (reviewed against the record tables when first
// written); our validator accepts each, iconv decodes each as Windows-1252, and the user's work
// copy is in none.
TEST_F(SintegraTest, GoldensDoMes)
{
    const struct
    {
        const char *caso;
        int finalidade;
        int natureza;
        int direcao;
        QDate inicio;
        QDate fim;
    } casos[] = {
        {"normal", 0, 2, 2, TFixtureFiscal::InicioMes(), TFixtureFiscal::FimMes()},
        {"entradas", 0, 2, 0, TFixtureFiscal::InicioMes(), TFixtureFiscal::FimMes()},
        {"saidas", 0, 2, 1, TFixtureFiscal::InicioMes(), TFixtureFiscal::FimMes()},
        {"interestaduais-st", 0, 0, 2, TFixtureFiscal::InicioMes(), TFixtureFiscal::FimMes()},
        {"interestaduais", 0, 1, 2, TFixtureFiscal::InicioMes(), TFixtureFiscal::FimMes()},
        {"retificacao-total", 1, 2, 2, TFixtureFiscal::InicioMes(), TFixtureFiscal::FimMes()},
        {"retificacao-aditiva", 2, 2, 2, TFixtureFiscal::InicioMes(), TFixtureFiscal::FimMes()},
        {"desfazimento", 3, 2, 2, TFixtureFiscal::InicioMes(), TFixtureFiscal::FimMes()},
        {"periodo-vazio", 0, 2, 2, QDate(2024, 2, 1), QDate(2024, 2, 29)},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.caso);
        gerador_.Opcoes.Finalidade = caso.finalidade;
        gerador_.Opcoes.Natureza = caso.natureza;
        gerador_.Opcoes.Direcao = caso.direcao;
        const QByteArray bytes = Gera(caso.inicio, caso.fim);
        EXPECT_EQ(
            ComparaComGoldenTexto(bytes, ArquivoGoldenTexto(QStringLiteral("src/fiscal/tests"),
                                                            QStringLiteral("sintegra"),
                                                            QString::fromLatin1(caso.caso)))
                .toStdString(),
            "");
        EXPECT_EQ(TValidadorSintegra(caso.inicio, caso.fim).Valida(bytes).toStdString(), "");
        QProcess iconv;
        iconv.start(QStringLiteral("iconv"),
                    {QStringLiteral("-f"), QStringLiteral("WINDOWS-1252"), QStringLiteral("-t"),
                     QStringLiteral("UTF-8"), Caminho(caso.inicio, caso.fim)});
        ASSERT_TRUE(iconv.waitForFinished());
        EXPECT_EQ(iconv.exitCode(), 0);
        EXPECT_EQ(QString::fromUtf8(iconv.readAllStandardOutput()), FromWindows1252(bytes));
        const QList<QByteArray> linhas = LinhasSintegra(bytes);
        EXPECT_TRUE(LinhasNota(linhas, "50", "000000").isEmpty());
        EXPECT_TRUE(LinhasNota(linhas, "54", "000000").isEmpty());
    }
    // The empty period: 10, 11 and 90, whose total "99" is 3.
    const QList<QByteArray> vazio =
        LinhasSintegra(LeArquivoSintegra(Caminho(QDate(2024, 2, 1), QDate(2024, 2, 29))));
    ASSERT_EQ(vazio.size(), 3);
    EXPECT_EQ(vazio[2].mid(110, 10), "9900000003");
}

// The record 10 codes of the four finalities ("5-Desfazimento" writes 5), of the agreement and of
// the nature (items plus 1).
TEST_F(SintegraTest, CodigosDoRegistro10)
{
    const struct
    {
        int finalidade, convenio, natureza;
        const char *codigos;
    } casos[] = {{0, 0, 2, "131"}, {1, 1, 1, "222"}, {2, 2, 0, "313"}, {3, 0, 2, "135"}};
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.codigos);
        gerador_.Opcoes.Finalidade = caso.finalidade;
        gerador_.Opcoes.Convenio = caso.convenio;
        gerador_.Opcoes.Natureza = caso.natureza;
        EXPECT_EQ(LinhasSintegra(Gera()).first().right(3), QByteArray(caso.codigos));
    }
}

// The rules of the note records, read back from the normal file.
TEST_F(SintegraTest, RegrasDosRegistrosDeNotas)
{
    const QList<QByteArray> linhas = LinhasSintegra(Gera());
    // Record 10 and 90 carry the company's CNPJ digits (stored with punctuation).
    EXPECT_EQ(linhas.first().mid(2, 14), "12345678000195");
    EXPECT_EQ(linhas.last().mid(2, 14), "12345678000195");
    // Two rates under one CFOP: two lines, in reverse order of their first item (12 % came
    // first); the seven-digit number keeps its last six; "ISENTO" for a registration without
    // digits; 'T' for a third party's entry.
    const QList<QByteArray> duasAliquotas = LinhasNota(linhas, "50", "234567");
    ASSERT_EQ(duasAliquotas.size(), 2);
    EXPECT_EQ(duasAliquotas[0].mid(51, 4) + duasAliquotas[0].mid(121, 4), "21021800");
    EXPECT_EQ(duasAliquotas[1].mid(51, 4) + duasAliquotas[1].mid(121, 4), "21021200");
    EXPECT_EQ(duasAliquotas[0].mid(16, 14), "ISENTO        ");
    EXPECT_EQ(duasAliquotas[0].mid(55, 1), "T");
    // A party without a document: fourteen zeros, "ISENTO", and a foreign operation's "EX".
    const QList<QByteArray> estrangeiro = LinhasNota(linhas, "50", "000088");
    ASSERT_EQ(estrangeiro.size(), 1);
    EXPECT_EQ(estrangeiro[0].mid(2, 28), "00000000000000ISENTO        ");
    EXPECT_EQ(estrangeiro[0].mid(38, 2), "EX");
    // A client's return is issued by the company ('P').
    ASSERT_EQ(LinhasNota(linhas, "50", "000501").size(), 1);
    EXPECT_EQ(LinhasNota(linhas, "50", "000501")[0].mid(55, 1), "P");
    // Two items of one CFOP and rate: one line with the summed values; exits add the apportioned
    // expenses to the total and to "other" (200 + 5 + 10 + 80 − 2 = 293; 5 + 10 = 15).
    const QList<QByteArray> somada = LinhasNota(linhas, "50", "001001");
    ASSERT_EQ(somada.size(), 1);
    EXPECT_EQ(somada[0].mid(56, 13), "0000000029300");
    EXPECT_EQ(somada[0].mid(108, 13), "0000000001500");
    // A client without a delivery municipality keeps its notes, at its own municipality's state.
    ASSERT_EQ(LinhasNota(linhas, "50", "001003").size(), 1);
    EXPECT_EQ(LinhasNota(linhas, "50", "001003")[0].mid(38, 2), "MG");
    EXPECT_EQ(LinhasNota(linhas, "54", "001003").size(), 1);
    // Half a cent: the total rounds away from zero, the exit ICMS base to even.
    const QList<QByteArray> meioCentavo = LinhasNota(linhas, "50", "001004");
    ASSERT_EQ(meioCentavo.size(), 1);
    EXPECT_EQ(meioCentavo[0].mid(56, 26), "00000000020010000000002000");
    // A cancelled note: in 50 as 'S', never in 54.
    ASSERT_EQ(LinhasNota(linhas, "50", "001005").size(), 1);
    EXPECT_EQ(LinhasNota(linhas, "50", "001005")[0].right(1), "S");
    EXPECT_TRUE(LinhasNota(linhas, "54", "001005").isEmpty());
    // Items of 54 by their sequence, numbered from 1 (seq 1 was written after seq 2).
    const QList<QByteArray> itens = LinhasNota(linhas, "54", "001001");
    ASSERT_EQ(itens.size(), 2);
    EXPECT_EQ(itens[0].mid(34, 17), "001" + QByteArray("7802          "));
    EXPECT_EQ(itens[1].mid(34, 17), "002" + QByteArray("7801          "));
    // Substitution tax: 53 for the notes that carry it.
    EXPECT_EQ(LinhasNota(linhas, "53", "004321").size(), 1);
    EXPECT_EQ(LinhasNota(linhas, "53", "001002").size(), 1);
    EXPECT_TRUE(LinhasNota(linhas, "53", "001001").isEmpty());
    // Adjustments, notes out of the period and another company's notes are never listed; a note
    // entered at 23:59 on the last day is.
    for (const char *fora : {"009001", "001301", "000001"})
        EXPECT_TRUE(LinhasNota(linhas, "50", fora).isEmpty()) << fora;
    EXPECT_EQ(LinhasNota(linhas, "50", "001300").size(), 1);
}

// Our validator refuses hand-broken copies of a good file, telling where and what.
TEST_F(SintegraTest, ValidadorRecusaCopiasQuebradas)
{
    const QByteArray bom = Gera();
    const qsizetype linha3 = bom.indexOf("\r\n", bom.indexOf("\r\n") + 2) + 2;
    const qsizetype linha90 = bom.lastIndexOf("\r\n", bom.size() - 3) + 2;
    const qsizetype data50 = bom.indexOf("\r\n50") + 2 + 30;
    const qsizetype total54 = linha90 + 62; // type, CNPJ, IE, then the pairs of 50, 51, 53
    ASSERT_EQ(bom.mid(total54 - 2, 2), "54");
    const struct
    {
        const char *caso;
        QByteArray bytes;
        const char *achado;
    } casos[] = {
        {"linha de 125", QByteArray(bom).remove(linha3 + 10, 1),
         "linha 3: 125 posições em vez de 126."},
        {"total de 54", QByteArray(bom).replace(total54, 8, "00000099"),
         "total de \"54\" 00000099 diferente das"},
        {"data fora do periodo", QByteArray(bom).replace(data50, 8, "20240401"),
         "campo \"data\" (posição 31): data 01/04/2024 fora do período de 01/03/2024 a "
         "31/03/2024."},
        {"sem CR", QByteArray(bom).remove(linha3 - 2, 1), "caractere inválido (código 10)"},
        {"numero com letra", QByteArray(bom).replace(data50 + 15, 1, "A"),
         "campo \"número\" (posição 46): não numérico"},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.caso);
        const QString achado =
            TValidadorSintegra(TFixtureFiscal::InicioMes(), TFixtureFiscal::FimMes())
                .Valida(caso.bytes);
        EXPECT_TRUE(achado.contains(QString::fromUtf8(caso.achado))) << achado.toStdString();
    }
    // The cross-checks: lines taken out of the good file (the counts of 90 then differ too,
    // but the missing record is named first).
    const auto sem = [&bom](const std::function<bool(const QByteArray &)> &tirada) {
        QByteArray bytes;
        for (const QByteArray &l : LinhasSintegra(bom))
            if (!tirada(l))
                bytes += l + "\r\n";
        return bytes;
    };
    const struct
    {
        const char *caso;
        QByteArray bytes;
        const char *achado;
    } cruzados[] = {
        {"54 sem 50",
         sem([](const QByteArray &l) { return l.startsWith("50") && l.mid(45, 6) == "001001"; }),
         "(registro 54): nota sem o seu registro 50."},
        {"60I sem 75", sem([](const QByteArray &l) {
             return l.startsWith("75") && l.mid(18, 14).trimmed() == "07803";
         }),
         "produto \"07803\" sem o seu registro 75."},
        {"54 sem 75", sem([](const QByteArray &l) {
             return l.startsWith("75") && l.mid(18, 14).trimmed() == "7804";
         }),
         "produto \"7804\" sem o seu registro 75."},
    };
    for (const auto &caso : cruzados) {
        SCOPED_TRACE(caso.caso);
        const QString achado =
            TValidadorSintegra(TFixtureFiscal::InicioMes(), TFixtureFiscal::FimMes())
                .Valida(caso.bytes);
        EXPECT_TRUE(achado.contains(QString::fromUtf8(caso.achado))) << achado.toStdString();
    }
}

// The run as the screen starts it: the folder in the success message and the settings stored;
// each failure shows its text after "Ocorreu erro na geração do arquivo.", delivers nothing
// (an earlier file of that name stays) and stores no setting.
TEST_F(SintegraTest, FalhasNaoDeixamArquivo)
{
    int gravacoes = 0;
    gerador_.GravaConfiguracoes = [&gravacoes] { ++gravacoes; };
    EXPECT_TRUE(GeraComMensagem(QStringLiteral("Arquivo gerado com sucesso em ") + pasta_.path(),
                                MENS_INFORMACAO));
    EXPECT_EQ(gravacoes, 1);
    const QByteArray anterior = LeArquivoSintegra(Caminho());
    ASSERT_FALSE(anterior.isEmpty());

    const QString erro = QStringLiteral("Ocorreu erro na geração do arquivo.\r\n");
    const struct
    {
        const char *caso;
        const char *sql; // run before (and its undo after)
        const char *volta;
        const char *modelo;
        const char *mensagem;
    } casos[] = {
        {"coluna fora da lista",
         "update conf set conf_sint_data_nf_sai = 'nfnum' where confempparcod = 7001",
         "update conf set conf_sint_data_nf_sai = 'nfcadhorario' where confempparcod = 7001", "01",
         "A coluna de data das notas de saída configurada (conf_sint_data_nf_sai) \"nfnum\" não "
         "é uma coluna de data da nota fiscal."},
        {"coluna com SQL",
         "update conf set conf_sint_data_nf_sai = 'nfcadhorario; delete from nf' where "
         "confempparcod = 7001",
         "update conf set conf_sint_data_nf_sai = 'nfcadhorario' where confempparcod = 7001", "01",
         "A coluna de data das notas de saída configurada (conf_sint_data_nf_sai) "
         "\"nfcadhorario; delete from nf\" não é uma coluna de data da nota fiscal."},
        {"modelo", nullptr, nullptr, "A1",
         "O código do modelo da nota fiscal \"A1\" não é um número."},
        {"modelo largo", nullptr, nullptr, "123",
         "Registro 50, campo \"modelo\": o valor 123 não cabe em 2 posições."},
        {"fax largo", "update par set parfax = '(19)993232-1000' where parcod = 7001",
         "update par set parfax = '(19) 3232-1000' where parcod = 7001", "01",
         "Registro 10, campo \"fax\": o valor 199932321000 não cabe em 10 posições."},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.caso);
        if (caso.sql)
            ExecutaSQL(QString::fromUtf8(caso.sql));
        gerador_.Opcoes.Modelo = QString::fromLatin1(caso.modelo);
        EXPECT_FALSE(GeraComMensagem(erro + QString::fromUtf8(caso.mensagem), MENS_ADVERTENCIA));
        if (caso.volta)
            ExecutaSQL(QString::fromUtf8(caso.volta));
        EXPECT_EQ(LeArquivoSintegra(Caminho()), anterior);
    }
    EXPECT_EQ(gravacoes, 1);
    EXPECT_EQ(QDir(pasta_.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

// A database error in the middle of a run (the items of 54 unreadable, after 10 to 53 were
// written) leaves the earlier file as it was.
TEST_F(SintegraTest, ErroDoBancoNoMeioDoArquivo)
{
    const QByteArray anterior = Gera();
    dbvux().StartTransaction();
    ExecutaSQL(QStringLiteral("alter table nfi rename column nficstcod to nficstcod_fora"));
    try {
        Gera();
        ADD_FAILURE() << "no error";
    } catch (const EDatabaseError &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("nficstcod"))) << e.Message().toStdString();
    }
    dbvux().Rollback();
    EXPECT_EQ(LeArquivoSintegra(Caminho()), anterior);
    EXPECT_EQ(QDir(pasta_.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

// The column that dates the exits is taken from our list in any case and with blanks; an entries
// file does not need it.
TEST_F(SintegraTest, ColunaDataSaidaDaLista)
{
    const QByteArray normal = Gera();
    ExecutaSQL(QStringLiteral("update conf set conf_sint_data_nf_sai = ' NFDTSAI ' where "
                              "confempparcod = 7001"));
    EXPECT_EQ(Gera(), normal); // the fixture's exits leave when they are entered
    ExecutaSQL(QStringLiteral("update conf set conf_sint_data_nf_sai = 'nfnum' where "
                              "confempparcod = 7001"));
    gerador_.Opcoes.Direcao = 0;
    EXPECT_NO_THROW(Gera());
    gerador_.Opcoes.Direcao = 1;
    EXPECT_THROW(Gera(), EArquivoFiscal);
    ExecutaSQL(QStringLiteral("update conf set conf_sint_data_nf_sai = 'nfcadhorario' where "
                              "confempparcod = 7001"));
}

// The company the installation names for record 54 (none by default): its exit items carry no
// discount and their value rounded to even; entries and other companies are unchanged.
TEST_F(SintegraTest, EmpresaDoRegistro54SemDesconto)
{
    const QList<QByteArray> normal = LinhasSintegra(Gera());
    {
        QFile ini(ProgramFile(ArquivoConfiguracaoFiscal));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[Sintegra]\nCNPJItensSemDesconto=12.345.678/0001-95\n");
    }
    const QList<QByteArray> especial = LinhasSintegra(Gera());
    QFile::remove(ProgramFile(ArquivoConfiguracaoFiscal));
    // 1001 seq 1: 80 with a discount of 2; 1004: 20.005.
    EXPECT_EQ(LinhasNota(normal, "54", "001001")[0].mid(62, 24), "000000008000000000000200");
    EXPECT_EQ(LinhasNota(especial, "54", "001001")[0].mid(62, 24), "000000008000000000000000");
    EXPECT_EQ(LinhasNota(normal, "54", "001004")[0].mid(62, 12), "000000002001");
    EXPECT_EQ(LinhasNota(especial, "54", "001004")[0].mid(62, 12), "000000002000");
    EXPECT_EQ(LinhasNota(normal, "54", "234567"), LinhasNota(especial, "54", "234567"));
}

// The statements of a run do not grow with the notes: ten more notes of two items, the same
// count.
TEST_F(SintegraTest, ComandosNaoCrescemComAsNotas)
{
    int comandos = 0;
    SetStatementTrace(
        [&comandos](const TDatabase &, const QByteArray &, const TPgParams &) { ++comandos; });
    Gera();
    const int antes = comandos;
    SetStatementTrace({});
    dbvux().StartTransaction();
    for (int i = 0; i < 10; ++i)
        TFixtureFiscal::Nota({.Parceiro = TFixtureFiscal::ClienteRJ,
                              .Operacao = TFixtureFiscal::OperacaoVenda,
                              .Numero = 2000 + i,
                              .Cadastro = QDateTime(QDate(2024, 3, 20), QTime(10, i)),
                              .Itens = {{.Produto = TFixtureFiscal::ProdutoArroz,
                                         .Cfop = 6102,
                                         .Valor = 10,
                                         .Aliquota = 12,
                                         .Base = 10,
                                         .ICMS = 1.2},
                                        {.Produto = TFixtureFiscal::ProdutoRefrigerante,
                                         .Cfop = 6403,
                                         .Valor = 10,
                                         .Aliquota = 12,
                                         .Base = 10,
                                         .ICMS = 1.2,
                                         .BaseST = 14,
                                         .ICMSST = 0.48}}});
    comandos = 0;
    SetStatementTrace(
        [&comandos](const TDatabase &, const QByteArray &, const TPgParams &) { ++comandos; });
    const QList<QByteArray> linhas = LinhasSintegra(Gera());
    SetStatementTrace({});
    dbvux().Rollback();
    EXPECT_EQ(LinhasNota(linhas, "54", "002009").size(), 2);
    EXPECT_EQ(comandos, antes);
}

// The state of a note: a foreign operation's "EX"; an "AC" operation's delivery state; otherwise
// the delivery state, or the party's own when the company invoices at the registered address,
// which also takes the party's own registration (but for "AC" operations).
TEST_F(SintegraTest, UFDaNotaPeloEnderecoDeFaturamento)
{
    dbvux().StartTransaction();
    ExecutaSQL(QStringLiteral(
        "insert into par (parcod, pardes, parcnpjcpf, parierg, parmuncod) values (7108, 'REDE "
        "PAULISTA LTDA', '66777888000186', '777888999000', 3550308)"));
    ExecutaSQL(QStringLiteral("insert into cli (cliparcod, climuncodent, cli_ie_ent) values "
                              "(7108, 3304557, '86.999.888')"));
    ExecutaSQL(QStringLiteral("insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, "
                              "opnfesp, opnforigem) values (7506, 'OUTRA', 'S', 'AC', 'NF', 'N')"));
    for (const int operacao : {TFixtureFiscal::OperacaoVenda, 7506})
        TFixtureFiscal::Nota({.Parceiro = 7108,
                              .Operacao = operacao,
                              .Numero = 3000 + operacao % 10,
                              .Cadastro = QDateTime(QDate(2024, 3, 21), QTime(10, 0)),
                              .Itens = {{.Produto = TFixtureFiscal::ProdutoArroz,
                                         .Cfop = 6102,
                                         .Valor = 10,
                                         .Aliquota = 12,
                                         .Base = 10,
                                         .ICMS = 1.2}}});
    const struct
    {
        bool enderecoCadastro;
        const char *venda; // note 3001: state and registration
        const char *outra; // note 3006 ("AC")
    } casos[] = {{false, "RJ86999888      ", "RJ86999888      "},
                 {true, "SP777888999000  ", "RJ86999888      "}};
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.enderecoCadastro);
        Sessao.FaturarEnderecoCadastro = caso.enderecoCadastro;
        const QList<QByteArray> linhas = LinhasSintegra(Gera());
        for (const auto &[numero, esperado] :
             {std::pair{"003001", caso.venda}, std::pair{"003006", caso.outra}}) {
            const QList<QByteArray> nota = LinhasNota(linhas, "50", numero);
            ASSERT_EQ(nota.size(), 1) << numero;
            EXPECT_EQ(nota[0].mid(38, 2) + nota[0].mid(16, 14), esperado) << numero;
        }
    }
    Sessao.FaturarEnderecoCadastro = false;
    dbvux().Rollback();
}

// Record 60: the company's printers only (the other company's printer of the same day is not
// in), each 60M followed by its own 60A, 60D and 60I (same import, serial and day), in serial and
// day order; "CANC" before "I   " for an excluded and exempt 60A; none for entries only or a
// nature other than 2.
TEST_F(SintegraTest, RegistrosDasImpressorasFiscais)
{
    const QList<QByteArray> linhas = LinhasSintegra(Gera());
    QList<QByteArray> resumo; // record, day, serial and the record's distinguishing field
    for (const QByteArray &l : linhas) {
        if (!l.startsWith("60"))
            continue;
        QByteArray campo;
        switch (l.at(2)) {
        case 'M':
            campo = l.mid(31, 3) + l.mid(48, 6);
            break; // order number, Z counter
        case 'A':
            campo = l.mid(31, 4) + l.mid(35, 12);
            break; // situation, value
        case 'D':
            campo = l.mid(31, 14).trimmed();
            break; // product
        default:
            campo = l.mid(33, 6) + l.mid(94, 4);
            break; // coupon, situation
        }
        resumo.append(l.left(3) + " " + l.mid(3, 8) + " " + l.mid(11, 20).trimmed() + " " + campo);
    }
    const QList<QByteArray> esperado = {
        "60M 20240305 BE0101 001000007",
        "60A 20240305 BE0101 CANC000000003456",
        "60A 20240305 BE0101 I   000000020000",
        "60A 20240305 BE0101 1800000000100000",
        "60D 20240305 BE0101 7801",
        "60I 20240305 BE0101 000013CANC",
        "60I 20240305 BE0101 0000121800",
        "60M 20240306 BE0101 001000008",
        "60M 20240305 BE0202 002000012",
        "60A 20240305 BE0202 1200000000030000",
        "60I 20240305 BE0202 0000411200",
    };
    EXPECT_EQ(resumo, esperado);
    EXPECT_EQ(gerador_.Contador(QStringLiteral("60")), esperado.size());

    const struct
    {
        int natureza, direcao;
        int linhas60;
    } casos[] = {{2, 0, 0}, {1, 2, 0}, {0, 2, 0}, {2, 1, 11}};
    for (const auto &caso : casos) {
        SCOPED_TRACE(testing::Message() << caso.natureza << "/" << caso.direcao);
        gerador_.Opcoes.Natureza = caso.natureza;
        gerador_.Opcoes.Direcao = caso.direcao;
        Gera();
        EXPECT_EQ(gerador_.Contador(QStringLiteral("60")), caso.linhas60);
    }
}

// Record 70: the company's freight bills entered in the period, the other-state carriers only for
// natures 0 and 1, the CFOP's direction for "Entrada" and "Saída"; the carrier's registration
// by the party's rule ("ISENTO" gives blanks, a client its delivery registration), a model that
// is not a number 0.
TEST_F(SintegraTest, RegistroDosConhecimentosDeFrete)
{
    const struct
    {
        int natureza, direcao;
        QList<QByteArray> numeros;
    } casos[] = {
        {2, 2, {"000123", "000077", "000009"}}, {1, 2, {"000123"}}, {0, 2, {"000123"}},
        {2, 0, {"000123", "000077"}},           {2, 1, {"000009"}},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(testing::Message() << caso.natureza << "/" << caso.direcao);
        gerador_.Opcoes.Natureza = caso.natureza;
        gerador_.Opcoes.Direcao = caso.direcao;
        QList<QByteArray> numeros;
        for (const QByteArray &l : LinhasSintegra(Gera()))
            if (l.startsWith("70"))
                numeros.append(l.mid(45, 6));
        EXPECT_EQ(numeros, caso.numeros);
        EXPECT_EQ(gerador_.Contador(QStringLiteral("70")), caso.numeros.size());
    }
    gerador_.Opcoes.Natureza = 2;
    gerador_.Opcoes.Direcao = 2;
    QList<QByteArray> fretes;
    for (const QByteArray &l : LinhasSintegra(Gera()))
        if (l.startsWith("70"))
            fretes.append(l);
    ASSERT_EQ(fretes.size(), 3);
    const QByteArray zeros14(14, '0');
    EXPECT_EQ(fretes[0], QByteArray("70") + "44555666000124" + QByteArray(14, ' ') + "20240308" +
                             "PR" + "08" + "U" + "  " + "000123" + "2353" + "0000000015000" +
                             "00000000015000" + "00000000001800" + zeros14 + zeros14 + "1" + "N");
    EXPECT_EQ(fretes[1].mid(16, 14), "111222333444  ");
    EXPECT_EQ(fretes[2].mid(40, 2), "00");
}

// Record 75: every product the file names, once, with the data of its first adding (notes
// before the printers' rows), from the last added to the first; the tax rule of the product's
// NCM gives rate and reduction, a product without one still has its line; the printers' "07803"
// is another code than the note's "7803"; the other company's printer rows are not in; entries
// only take nothing from the printers.
TEST_F(SintegraTest, ListaDeProdutosDoRegistro75)
{
    const auto produtos = [](const QList<QByteArray> &linhas) {
        QList<QByteArray> codigos;
        for (const QByteArray &l : linhas)
            if (l.startsWith("75"))
                codigos.append(l.mid(18, 14).trimmed());
        return codigos;
    };
    const QList<QByteArray> linhas = LinhasSintegra(Gera());
    const QList<QByteArray> codigos = produtos(linhas);
    EXPECT_EQ(codigos.first(), "07803");
    EXPECT_EQ(codigos.count("7801"), 1);
    EXPECT_EQ(codigos.count("7803"), 1);
    EXPECT_FALSE(codigos.contains("9999"));
    EXPECT_EQ(gerador_.Contador(QStringLiteral("75")), codigos.size());
    for (const QByteArray &l : linhas) {
        if (l.startsWith("75") && l.mid(18, 14).trimmed() == "7801") {
            EXPECT_EQ(l.mid(2, 8 + 8 + 14 + 8 + 53 + 6 + 5 + 4 + 5 + 13).trimmed(),
                      QByteArray("2024030120240331") + "7801          " + "10063021" +
                          QByteArray("ARROZ TIPO 1 5KG").leftJustified(53, ' ') + "UN    " +
                          "00000" + "1800" + "03333" + "0000000000000");
        }
        if (l.startsWith("75") && l.mid(18, 14).trimmed() == "7804") {
            EXPECT_EQ(l.mid(104, 9), "000000000");
        }
    }
    gerador_.Opcoes.Direcao = 0;
    const QList<QByteArray> entradas = produtos(LinhasSintegra(Gera()));
    EXPECT_FALSE(entradas.contains("07803"));
    gerador_.Opcoes.Direcao = 2;
    gerador_.Opcoes.Natureza = 1;
    EXPECT_FALSE(produtos(LinhasSintegra(Gera())).contains("07803"));
}

// Record 74 from the screen's inventory rows (a row edited to quantity 0 left out, the grid's
// filter and row given back), and the closing's products in 75: those of the closing the rows came
// from, not of a newer closing of another company; a product of the closing that a note names
// keeps the note's line.
TEST_F(SintegraTest, InventarioDosRegistros74E75)
{
    dbvux().StartTransaction();
    const auto desfaz = qScopeGuard([] { dbvux().Rollback(); });
    ExecutaSQL(QStringLiteral("insert into pro (procod, prodes, proncm) values (7805, 'FEIJÃO "
                              "CARIOCA 1KG', '07133399'), (7806, 'SAL 1KG', '25010020')"));
    ExecutaSQL(QStringLiteral("insert into uve_base (uvecod, uveprocod, uvetipo, uvedes, uveun, "
                              "uvemult) values (7805, 7805, 'P', 'PC', 'PC', 1), "
                              "(7806, 7806, 'P', 'UN', 'UN', 1)"));
    ExecutaSQL(QStringLiteral("insert into estfech (estfechcod, estfechempparcod, estfechdt) "
                              "values (7971, :0, '2023-12-31'), (7972, :1, '2024-01-31')"),
               VarArrayOf({Variant(TFixtureFiscal::Empresa), Variant(TFixtureFiscal::EmpresaDF)}));
    ExecutaSQL(QStringLiteral("insert into estfechi (estfechiestfechcod, estfechiprocod, "
                              "estfechiqtde) values (7971, 7801, 10), (7971, 7805, 4), "
                              "(7971, 7806, 0.04), (7972, 7806, 9)"));

    TMemTable inventario;
    inventario.AddField(QStringLiteral("procod"), ftInteger);
    inventario.AddField(QStringLiteral("qtde"), ftFloat);
    inventario.AddField(QStringLiteral("VL_ITEM"), ftFloat);
    inventario.AddField(QStringLiteral("munufsigla"), ftString, 2);
    inventario.Open();
    for (const auto &[produto, quantidade, valor] :
         {std::tuple{7801, 10.0, 55.5}, std::tuple{7805, 0.0, 0.0}}) {
        inventario.Append();
        inventario.FieldByName(QStringLiteral("procod")).SetAsInteger(produto);
        inventario.FieldByName(QStringLiteral("qtde")).SetAsFloat(quantidade);
        inventario.FieldByName(QStringLiteral("VL_ITEM")).SetAsFloat(valor);
        inventario.FieldByName(QStringLiteral("munufsigla")).SetAsString(QStringLiteral("SP"));
        inventario.Post();
    }
    inventario.SetRecNo(2);
    gerador_.Opcoes.EnviarInventario = true;
    gerador_.Opcoes.DataInventario = QDate(2023, 12, 31);
    gerador_.Opcoes.FechamentoInventario = 7971;
    gerador_.Opcoes.Inventario = &inventario;
    for (const int direcao : {2, 0}) {
        SCOPED_TRACE(direcao);
        gerador_.Opcoes.Direcao = direcao;
        QList<QByteArray> linhas74;
        QList<QByteArray> produtos75;
        for (const QByteArray &l : LinhasSintegra(Gera())) {
            if (l.startsWith("74"))
                linhas74.append(l);
            else if (l.startsWith("75"))
                produtos75.append(l.mid(18, 14).trimmed() + " " + l.mid(93, 6).trimmed());
        }
        ASSERT_EQ(linhas74.size(), 1);
        EXPECT_EQ(linhas74[0], QByteArray("74") + "20231231" + "7801          " + "0000000010000" +
                                   "0000000005550" + "1" + "00000000000000" + QByteArray(14, ' ') +
                                   "SP" + QByteArray(45, ' '));
        EXPECT_TRUE(produtos75.contains("7805 PC"));
        EXPECT_FALSE(produtos75.contains("7806 UN"));
        EXPECT_EQ(produtos75.count("7801 UN"), 1);
        EXPECT_EQ(inventario.Filter(), QString());
        EXPECT_FALSE(inventario.Filtered());
        EXPECT_EQ(inventario.RecordCount(), 2);
        EXPECT_EQ(inventario.RecNo(), 2);
    }
}

namespace {

// The screen on the fixture month, each test inside a transaction rolled back at its end (the
// settings it stores, the closings it adds), with the fixture the suite above wrote.
class FormSintegraTest : public SintegraTest
{
protected:
    static void SetUpTestSuite() { ValidacaoTest::SetUpTestSuite(); }
    static void TearDownTestSuite() {}

    void SetUp() override
    {
        SintegraTest::SetUp();
        dbvux().StartTransaction();
    }
    void TearDown() override
    {
        if (dbvux().InTransaction())
            dbvux().Rollback();
        SintegraTest::TearDown();
    }

    static TFormSintegra *Abre() { return CreateForm<TFormSintegra>(); }

    // The company's eleven stored settings, as one text.
    static QString Configuracoes()
    {
        return RetornaValorSQL(
                   QStringLiteral("select concat_ws('|', confanosintegra, confconvsintegra, "
                                  "confdirsintegra, confespsintegra, conffinsintegra, "
                                  "confmessintegra, confmodnfdevsintegra, confmodnfsintegra, "
                                  "confnatsintegra, confdtisintegra, confdtfsintegra) from conf "
                                  "where confempparcod = :0"),
                   Variant(TFixtureFiscal::Empresa))
            .AsString();
    }

    // The fixture month in the screen's month mode, species "NF", every operation.
    void PreparaMes(TFormSintegra *f)
    {
        f->ComboMes->SetItemIndex(2);
        f->EditAno->SetText(QStringLiteral("2024"));
        f->EditEspecie->SetText(QStringLiteral("NF"));
        f->ComboConvenio->SetItemIndex(0);
        f->ComboNatureza->SetItemIndex(2);
        f->EditLocal->SetText(pasta_.path());
    }

    // "&Gerar" answering the success message.
    void GeraComSucesso(TFormSintegra *f)
    {
        EsperaMensagem(QStringLiteral("Arquivo gerado com sucesso em ") + pasta_.path(),
                       MENS_INFORMACAO);
        f->tbGerar->click();
        EXPECT_EQ(dialogs.PendingAnswers(), 0);
    }

    static void Fecha(TFormSintegra *f)
    {
        f->Close();
        ProcessaLiberacoes();
    }
};

} // namespace

// Opened by its form key: the defaults of a company that never stored its settings (month mode),
// then the stored settings of a company in free-period mode, each in its control; the inventory
// date is 31 December of the year before the start.
TEST_F(FormSintegraTest, AberturaComAsConfiguracoesDaEmpresa)
{
    RegistrarTelasFiscal();
    TRelogioServidorFixo relogio(QDateTime(QDate(2024, 4, 10), QTime(9, 0)));
    ASSERT_TRUE(AbrirTelaPorMenuForm(QStringLiteral("formsintegra")));
    ASSERT_FALSE(FormSintegra.isNull());
    TFormSintegra *f = FormSintegra;
    EXPECT_EQ(f->PageControl1->ActivePage(), f->TabFiltros);
    EXPECT_EQ(f->GroupBoxSintegra->Caption(), QStringLiteral("Arquivo Sintegra - Validador 5.2.7"));
    EXPECT_EQ(f->TabInventario->Caption(), QStringLiteral("Inventário (Registro 74)"));
    EXPECT_FALSE(f->PeriodoLivre());
    EXPECT_EQ(f->ComboMes->Text(), QStringLiteral("Janeiro"));
    EXPECT_EQ(f->EditAno->Text(), QStringLiteral("1900"));
    EXPECT_EQ(f->ComboDirecao->Text(), QStringLiteral("Entrada / Saída"));
    EXPECT_EQ(f->ComboFinalidade->Text(), QStringLiteral("1-Normal"));
    EXPECT_EQ(f->ComboFinalidade->count(), 4);
    EXPECT_EQ(f->EditCodModeloNF->Text(), QStringLiteral("01"));
    EXPECT_EQ(f->EditCodModeloNFDev->Text(), QStringLiteral("01"));
    EXPECT_EQ(f->ComboConvenio->ItemIndex(), -1);
    EXPECT_EQ(f->ComboNatureza->ItemIndex(), -1);
    EXPECT_FALSE(f->CheckEnviarInventario->Checked());
    EXPECT_EQ(f->DtInventario->Date(), QDate(2023, 12, 31));
    EXPECT_FALSE(f->tbGerar->Enabled());
    EXPECT_TRUE(f->ComboMes->isVisibleTo(f) && f->EditAno->isVisibleTo(f) &&
                f->UpDownAno->isVisibleTo(f));
    EXPECT_FALSE(f->DtInicio->isVisibleTo(f) || f->DtFim->isVisibleTo(f));
    // The up-down keeps the year between 1900 and 9999.
    f->bbAnoMenos->click();
    EXPECT_EQ(f->EditAno->Text(), QStringLiteral("1900"));
    f->EditAno->SetText(QStringLiteral("9998"));
    f->bbAnoMais->click();
    f->bbAnoMais->click();
    EXPECT_EQ(f->EditAno->Text(), QStringLiteral("9999"));
    Fecha(f);
    EXPECT_TRUE(FormSintegra.isNull());

    ExecutaSQL(QStringLiteral("update conf set confanosintegra = 2023, confconvsintegra = 2, "
                              "confdirsintegra = '/tmp/sintegra', confespsintegra = 'NFE', "
                              "conffinsintegra = 3, confmessintegra = 11, confmodnfdevsintegra = "
                              "'1B', confmodnfsintegra = '55', confnatsintegra = 1, "
                              "confdtisintegra = '2022-06-15 08:00', confdtfsintegra = "
                              "'2022-07-20 18:30', confsintegraparcial = 'S' where confempparcod "
                              "= :0"),
               Variant(TFixtureFiscal::Empresa));
    f = Abre();
    EXPECT_TRUE(f->PeriodoLivre());
    EXPECT_EQ(f->EditAno->Text(), QStringLiteral("2023"));
    EXPECT_EQ(f->ComboConvenio->Text(), QStringLiteral("3-Convênio ICMS xx/04"));
    EXPECT_EQ(f->EditLocal->Text(), QStringLiteral("/tmp/sintegra"));
    EXPECT_EQ(f->EditEspecie->Text(), QStringLiteral("NFE"));
    EXPECT_TRUE(f->ComboFinalidade->Text().startsWith(QStringLiteral("5-Desfazimento")));
    EXPECT_EQ(f->ComboMes->Text(), QStringLiteral("Dezembro"));
    EXPECT_EQ(f->EditCodModeloNFDev->Text(), QStringLiteral("1B"));
    EXPECT_EQ(f->EditCodModeloNF->Text(), QStringLiteral("55"));
    EXPECT_EQ(f->ComboNatureza->ItemIndex(), 1);
    EXPECT_EQ(f->DtInicio->DateTime(), QDateTime(QDate(2022, 6, 15), QTime(8, 0)));
    EXPECT_EQ(f->DtFim->DateTime(), QDateTime(QDate(2022, 7, 20), QTime(18, 30)));
    EXPECT_EQ(f->DtInventario->Date(), QDate(2021, 12, 31));
    EXPECT_FALSE(f->ComboMes->isVisibleTo(f) || f->EditAno->isVisibleTo(f) ||
                 f->UpDownAno->isVisibleTo(f));
    EXPECT_TRUE(f->DtInicio->isVisibleTo(f) && f->DtFim->isVisibleTo(f));
    Fecha(f);
}

// Month mode against the server's clock: a month whose last day is today or later is refused, the
// month before is accepted on the first day after its end; free-period mode takes an end on the
// current day. A missing or empty folder is refused. A refusal keeps the screen ready; a run ends
// it.
TEST_F(FormSintegraTest, MesFinalizadoPeloRelogioDoServidor)
{
    const QString mesAberto =
        QStringLiteral("O arquivo somente pode ser gerado para um mês finalizado.");
    const struct
    {
        const char *caso;
        QDateTime agora;
        int mes;            // item of "Mês"
        const char *recusa; // nullptr: the file is written
    } casos[] = {
        {"último dia do mês", QDateTime(QDate(2024, 3, 31), QTime(23, 59)), 2, "mes"},
        {"mês seguinte", QDateTime(QDate(2024, 3, 10), QTime(8, 0)), 3, "mes"},
        {"primeiro dia depois", QDateTime(QDate(2024, 4, 1), QTime(0, 0, 1)), 2, nullptr},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.caso);
        TRelogioServidorFixo relogio(caso.agora);
        TFormSintegra *f = Abre();
        PreparaMes(f);
        f->ComboMes->SetItemIndex(caso.mes);
        f->tbNovo->click();
        ASSERT_TRUE(f->tbGerar->Enabled());
        if (caso.recusa) {
            EsperaMensagem(mesAberto);
            EXPECT_FALSE(f->Gera());
            EXPECT_TRUE(f->tbGerar->Enabled());
            EXPECT_TRUE(QDir(pasta_.path()).entryList(QDir::Files).isEmpty());
        } else {
            GeraComSucesso(f);
            EXPECT_FALSE(f->tbGerar->Enabled());
            EXPECT_TRUE(f->tbNovo->Enabled());
            const QByteArray arquivo = LeArquivoSintegra(Caminho());
            EXPECT_TRUE(arquivo.startsWith("10"));
            EXPECT_EQ(TValidadorSintegra(TFixtureFiscal::InicioMes(), TFixtureFiscal::FimMes())
                          .Valida(arquivo)
                          .toStdString(),
                      "");
        }
        Fecha(f);
    }

    // The folder: empty, then missing.
    TRelogioServidorFixo relogio(QDateTime(QDate(2024, 5, 2), QTime(10, 0)));
    TFormSintegra *f = Abre();
    PreparaMes(f);
    f->tbNovo->click();
    for (const QString &local : {QString(), pasta_.filePath(QStringLiteral("nao-existe"))}) {
        f->EditLocal->SetText(local);
        EsperaMensagem(QStringLiteral("Local Inexistente."));
        EXPECT_FALSE(f->Gera());
        EXPECT_TRUE(f->tbGerar->Enabled());
    }
    Fecha(f);

    // Free period: the end may be the current day.
    ExecutaSQL(QStringLiteral("update conf set confsintegraparcial = 'S' where confempparcod = :0"),
               Variant(TFixtureFiscal::Empresa));
    TRelogioServidorFixo hoje(QDateTime(QDate(2024, 3, 31), QTime(12, 0)));
    f = Abre();
    PreparaMes(f);
    f->DtInicio->SetDateTime(QDateTime(QDate(2024, 3, 1), QTime(0, 0)));
    f->DtFim->SetDateTime(QDateTime(QDate(2024, 3, 31), QTime(23, 59, 59)));
    f->tbNovo->click();
    GeraComSucesso(f);
    EXPECT_TRUE(QFile::exists(Caminho()));
    Fecha(f);
}

// The settings are stored only after a run that wrote its file: a failed run (a model that is no
// number) leaves conf as it was; a successful one stores the eleven columns, a year that is no
// number as 0, and neither the direction nor the inventory options.
TEST_F(FormSintegraTest, ConfiguracoesSoDepoisDeArquivoGerado)
{
    TRelogioServidorFixo relogio(QDateTime(QDate(2024, 4, 2), QTime(9, 0)));
    const QString antes = Configuracoes();
    TFormSintegra *f = Abre();
    PreparaMes(f);
    f->EditCodModeloNF->SetText(QStringLiteral("A1"));
    f->tbNovo->click();
    EsperaMensagem(QStringLiteral("Ocorreu erro na geração do arquivo.\r\nO código do modelo da "
                                  "nota fiscal \"A1\" não é um número."));
    EXPECT_FALSE(f->Gera());
    EXPECT_FALSE(f->tbGerar->Enabled());
    EXPECT_EQ(Configuracoes(), antes);

    f->EditCodModeloNF->SetText(QStringLiteral("01"));
    f->EditCodModeloNFDev->SetText(QStringLiteral("1B"));
    f->ComboFinalidade->SetItemIndex(1);
    f->ComboDirecao->SetItemIndex(1);
    f->DtInicio->SetDateTime(QDateTime(QDate(2024, 2, 3), QTime(4, 5, 6)));
    f->DtFim->SetDateTime(QDateTime(QDate(2024, 2, 4), QTime(7, 8, 9)));
    f->tbNovo->click();
    GeraComSucesso(f);
    EXPECT_EQ(Configuracoes(), QStringLiteral("2024|0|") + pasta_.path() +
                                   QStringLiteral("|NF|1|2|1B|01|2|2024-02-03 04:05:06|"
                                                  "2024-02-04 07:08:09"));
    Fecha(f);
    f = Abre();
    EXPECT_EQ(f->ComboDirecao->ItemIndex(), 2);
    Fecha(f);

    // In free-period mode the hidden year is stored as typed: text that is no number gives 0.
    ExecutaSQL(QStringLiteral("update conf set confsintegraparcial = 'S' where confempparcod = :0"),
               Variant(TFixtureFiscal::Empresa));
    f = Abre();
    f->EditAno->SetText(QStringLiteral("20x4"));
    f->DtInicio->SetDateTime(QDateTime(QDate(2024, 3, 1), QTime(0, 0)));
    f->DtFim->SetDateTime(QDateTime(QDate(2024, 3, 31), QTime(23, 59)));
    f->tbNovo->click();
    GeraComSucesso(f);
    EXPECT_TRUE(Configuracoes().startsWith(QStringLiteral("0|0|")));
    Fecha(f);
}

// The two states: Novo locks what it depends on and enables Gerar; Esc then asks, No keeps the
// state, Yes goes back; Esc with Gerar disabled closes the screen.
TEST_F(FormSintegraTest, EstadosEEsc)
{
    TFormSintegra *f = Abre();
    f->show();
    QList<QWidget *> travados = {
        f->tbNovo,       f->tbSair,          f->DtInicio, f->DtFim, f->CheckEnviarInventario,
        f->DtInventario, f->ComboFinalidade, f->bbLocal};
    QList<QWidget *> livres = {f->ComboMes,      f->EditAno,         f->EditEspecie,
                               f->ComboDirecao,  f->EditCodModeloNF, f->EditCodModeloNFDev,
                               f->ComboConvenio, f->ComboNatureza};
    const auto estado = [&](bool pronto) {
        EXPECT_EQ(f->tbGerar->Enabled(), pronto);
        for (QWidget *w : travados)
            EXPECT_EQ(w->isEnabled(), !pronto) << w->objectName().toStdString();
        for (QWidget *w : livres)
            EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
        EXPECT_EQ(f->EditLocal->Color(), pronto ? clBtnFace : clInfoBk);
    };
    estado(false);
    f->tbNovo->click();
    estado(true);
    EsperaMensagem(QStringLiteral("Deseja realmente desistir da operação?"), MENS_CONFIRMACAO,
                   mrNo);
    QTest::keyClick(f, Qt::Key_Escape);
    estado(true);
    EsperaMensagem(QStringLiteral("Deseja realmente desistir da operação?"), MENS_CONFIRMACAO,
                   mrYes);
    QTest::keyClick(f, Qt::Key_Escape);
    estado(false);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    QPointer<TFormSintegra> tela(f);
    QTest::keyClick(f, Qt::Key_Escape);
    ProcessaLiberacoes();
    EXPECT_TRUE(tela.isNull());
}

// "Enviar Inventário": Novo reads the newest closing of the inventory day of the company (another
// company's and another day's closings not), the footer counts its products and sums their
// values; an edit moves the total by the row's change; a row edited to 0 stays on the grid but
// not in record 74. Without a closing: an empty grid, 0 and an empty total. PNGs of both tabs.
TEST_F(FormSintegraTest, InventarioNaGradeENoArquivo)
{
    TRelogioServidorFixo relogio(QDateTime(QDate(2024, 4, 2), QTime(9, 0)));
    ExecutaSQL(QStringLiteral("insert into est (estempparcod, estprocod) select :0, procod from "
                              "pro where procod between 7801 and 7804 on conflict do nothing"),
               Variant(TFixtureFiscal::Empresa));
    ExecutaSQL(QStringLiteral("insert into estfech (estfechcod, estfechempparcod, estfechdt) "
                              "values (7981, :0, '2023-12-31'), (7982, :0, '2023-12-31'), "
                              "(7983, :0, '2023-12-30'), (7984, :1, '2023-12-31')"),
               VarArrayOf({Variant(TFixtureFiscal::Empresa), Variant(TFixtureFiscal::EmpresaDF)}));
    ExecutaSQL(QStringLiteral(
        "insert into estfechi (estfechiestfechcod, estfechiprocod, estfechiqtde, "
        "estfechicustocompra) values (7981, 7801, 99, 1), (7982, 7801, 10.04, 5.555), "
        "(7982, 7802, 3, 2.5), (7982, 7803, 0, 9), (7982, 7804, 2, 1.25), (7983, 7802, 7, 1), "
        "(7984, 7801, 5, 1)"));
    TFormSintegra *f = Abre();
    PreparaMes(f);
    f->CheckEnviarInventario->SetChecked(true);
    f->tbNovo->click();
    EXPECT_EQ(f->FechamentoInventario(), 7982);
    TQuery &q = *f->QueryInventario;
    ASSERT_TRUE(q.Active());
    QStringList linhas;
    for (q.First(); !q.Eof(); q.Next())
        linhas << q.FieldByName(QStringLiteral("procod")).AsString() + QLatin1Char(' ') +
                      q.FieldByName(QStringLiteral("qtde")).AsString() + QLatin1Char(' ') +
                      q.FieldByName(QStringLiteral("VL_ITEM")).DisplayText();
    EXPECT_EQ(linhas, (QStringList{"7801 10 55,60", "7802 3 7,50", "7804 2 2,50"}));
    EXPECT_EQ(f->LabelQtdeProdutos->Caption(), QStringLiteral("3"));
    EXPECT_EQ(f->LabelValorTotal->Caption(), QStringLiteral("65,60"));

    // The running total: 7802 at 3 × 2,50 becomes 4 × 2,50; then 7804 goes to 0.
    ASSERT_TRUE(q.Locate(QStringLiteral("procod"), Variant(7802)));
    q.Edit();
    q.FieldByName(QStringLiteral("qtde")).SetAsFloat(4);
    q.Post();
    EXPECT_EQ(f->LabelValorTotal->Caption(), QStringLiteral("68,10"));
    ASSERT_TRUE(q.Locate(QStringLiteral("procod"), Variant(7804)));
    q.Edit();
    q.FieldByName(QStringLiteral("qtde")).SetAsFloat(0);
    q.Post();
    EXPECT_EQ(f->LabelValorTotal->Caption(), QStringLiteral("65,60"));
    EXPECT_EQ(f->LabelQtdeProdutos->Caption(), QStringLiteral("3"));

    f->show();
    const QDir saida(QCoreApplication::applicationDirPath());
    for (TTabSheet *aba : {f->TabFiltros, f->TabInventario}) {
        f->PageControl1->SetActivePage(aba);
        QApplication::processEvents();
        EXPECT_TRUE(QFile::exists(
            SalvaImagem(*f, QStringLiteral("FormSintegra-%1.png").arg(aba->objectName()))));
    }
    GeraComSucesso(f);
    QStringList registros74;
    for (const QByteArray &l : LinhasSintegra(LeArquivoSintegra(Caminho())))
        if (l.startsWith("74"))
            registros74 << QString::fromLatin1(l.mid(2, 8) + ' ' + l.mid(10, 14).trimmed() + ' ' +
                                               l.mid(24, 13) + ' ' + l.mid(37, 13));
    EXPECT_EQ(registros74, (QStringList{"20231231 7801 0000000010000 0000000005560",
                                        "20231231 7802 0000000004000 0000000001000"}));
    EXPECT_EQ(q.RecordCount(), 3);
    EXPECT_FALSE(q.Filtered());
    Fecha(f);

    // No closing on the day.
    f = Abre();
    f->CheckEnviarInventario->SetChecked(true);
    f->DtInventario->SetDate(QDate(2023, 11, 30));
    f->tbNovo->click();
    EXPECT_EQ(f->FechamentoInventario(), 0);
    EXPECT_TRUE(f->QueryInventario->Active());
    EXPECT_EQ(f->QueryInventario->RecordCount(), 0);
    EXPECT_EQ(f->LabelQtdeProdutos->Caption(), QStringLiteral("0"));
    EXPECT_EQ(f->LabelValorTotal->Caption(), QString());
    Fecha(f);
}

// As a user: coupons sold on the simulated fiscal printer of the workstation (registered to the
// company), its month imported into the printer tables, then the screen's Novo and Gerar over the
// fixture month: one whole file, accepted by our validator, with the printer's days in record 60
// and its products in record 75 beside the invoices' records.
TEST_F(FormSintegraTest, PontaAPontaComCuponsDoSimulador)
{
    TRelogioServidorFixo relogio(QDateTime(QDate(2024, 4, 3), QTime(8, 0)));
    const QString serie = QStringLiteral("SIMULADOR00000000001");
    ExecutaSQL(QStringLiteral("insert into maq_ecf (maq_ecf_id, maq_ecf_mod, maq_ecf_fab, "
                              "maq_ecf_cx, maq_empparcod) values (nextval('seq_maq_ecf'), "
                              "'MP-4000', :0, '3', :1)"),
               VarArrayOf({Variant(serie), Variant(TFixtureFiscal::Empresa)}));
    QTemporaryDir pastaEcf;
    QTemporaryDir casa;
    const QByteArray casaAnterior = qgetenv("ORVALEK_HOME");
    qputenv("ORVALEK_HOME", casa.path().toUtf8());
    const auto volta = qScopeGuard([&] {
        SetWorkstationFiscalPrinter(nullptr);
        qputenv("ORVALEK_HOME", casaAnterior);
    });
    auto impressora = std::make_unique<SimulatedFiscalPrinter>(pastaEcf.path());
    SimulatedFiscalPrinter *ecf = impressora.get();
    QDateTime agora;
    ecf->Relogio = [&agora] { return agora; };
    ASSERT_EQ(ecf->AbrePorta(), RetornoECF::Ok);
    SetWorkstationFiscalPrinter(std::move(impressora));
    const auto vende = [&](const QDateTime &quando,
                           const QList<std::tuple<const char *, const char *, double>> &itens,
                           bool cancela) {
        agora = quando;
        ASSERT_EQ(ecf->AbreCupom(), RetornoECF::Ok);
        double total = 0;
        for (const auto &[codigo, aliquota, valor] : itens) {
            ASSERT_EQ(ecf->VendeItem(QString::fromLatin1(codigo),
                                     QStringLiteral("PRODUTO ") + QLatin1String(codigo),
                                     QString::fromLatin1(aliquota), 1, valor),
                      RetornoECF::Ok);
            total += valor;
        }
        ASSERT_EQ(ecf->SubtotalizaCupom(), RetornoECF::Ok);
        ASSERT_EQ(ecf->EfetuaPagamento(QStringLiteral("01"), total), RetornoECF::Ok);
        ASSERT_EQ(ecf->FechaCupom(), RetornoECF::Ok);
        if (cancela) {
            ASSERT_EQ(ecf->CancelaCupom(), RetornoECF::Ok);
        }
    };
    vende(QDateTime(QDate(2024, 3, 11), QTime(10, 0)),
          {{"901", "18,00", 20.00}, {"902", "FF", 5.00}}, false);
    vende(QDateTime(QDate(2024, 3, 11), QTime(11, 0)), {{"901", "18,00", 7.00}}, true);
    ASSERT_EQ(ecf->ReducaoZ(), RetornoECF::Ok);
    vende(QDateTime(QDate(2024, 3, 12), QTime(9, 0)), {{"903", "18,00", 12.50}}, false);
    ASSERT_EQ(ecf->ReducaoZ(), RetornoECF::Ok);
    QString resultado;
    ImportaSintegraECFPendente(serie, resultado, QDate(2024, 3, 1));
    ASSERT_EQ(resultado,
              QStringLiteral("T;ECF = ") + serie + QStringLiteral(" - Importado Corretamente"));

    TFormSintegra *f = Abre();
    PreparaMes(f);
    f->tbNovo->click();
    GeraComSucesso(f);
    const QByteArray arquivo = LeArquivoSintegra(Caminho());
    EXPECT_EQ(TValidadorSintegra(TFixtureFiscal::InicioMes(), TFixtureFiscal::FimMes())
                  .Valida(arquivo)
                  .toStdString(),
              "");
    const QList<QByteArray> linhas = LinhasSintegra(arquivo);
    QStringList dias;
    QStringList produtos;
    for (const QByteArray &l : linhas) {
        if (l.startsWith("60M") && l.mid(11, 20).trimmed() == serie.toLatin1())
            dias << QString::fromLatin1(l.mid(3, 8));
        else if (l.startsWith("75"))
            produtos << QString::fromLatin1(l.mid(18, 14).trimmed());
    }
    EXPECT_EQ(dias, (QStringList{"20240311", "20240312"}));
    for (const char *codigo : {"901", "902", "903"})
        EXPECT_TRUE(produtos.contains(QLatin1String(codigo))) << codigo;
    for (const char *tipo : {"10", "11", "50", "54", "60A", "60D", "60I", "70", "75", "90"})
        EXPECT_TRUE(std::any_of(linhas.cbegin(), linhas.cend(), [tipo](const QByteArray &l) {
            return l.startsWith(tipo);
        })) << tipo;
    Fecha(f);
}
