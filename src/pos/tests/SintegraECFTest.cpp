// The fiscal printers' Sintegra records brought into the sint60*/sint75 tables: the line reader
// against PostgreSQL, the import of a chosen file, and the month-by-month import from the
// simulated printer installed as the workstation's printer.
#include "pos/SintegraECF.h"
#include "pos/EventosECF.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "core/tests/FormsTestSupport.h"
#include "platform/devices/FiscalPrinterFactory.h"
#include "platform/devices/SimulatedFiscalPrinter.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/StrUtils.h"
#include "pos/tests/ECFTestSupport.h"
#include "testsupport/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace testes_sintegra_ecf {

// Builds Sintegra text lines by column, imports them and compares the database rows, read back as
// one string per table, with literal expectations. The base fixture empties the tables, points
// ORVALEK_HOME at a temporary folder and queues the answers to the dialogs an import will raise;
// its teardown fails a test that leaves an answer unused or a transaction open. The derived
// fixture adds a simulated printer whose clock follows a test variable, so coupons and Z
// reductions can be dated in past months before the import asks for them. Answers have to be
// queued before the call that shows the dialog.
constexpr int Empresa = 7901;

// Cleanup, the row totals and the file id checks all loop over this list. The id check builds its
// column name as the table name plus "_arqid", so an added table has to follow that naming.
const QString Tabelas[] = {"sint60m", "sint60a", "sint60d", "sint60i", "sint60r", "sint75"};
// Exactly 20 characters, the width the 60M line gives the serial, so it comes back from the table
// with no padding.
const QString Serie = QStringLiteral("SIMULADOR00000000001");
const QString Prosseguir =
    QStringLiteral("Deseja prosseguir com a importação dos dados da Impressora Fiscal?");

// A line of 126 characters with the texts at their 1-based positions.
QString Linha(std::initializer_list<std::pair<int, QString>> campos)
{
    // Starting from 126 blanks leaves any column not given as spaces, which is how the blank-field
    // cases arise.
    QString l(126, QLatin1Char(' '));
    // Each text overwrites as many characters as it has, so the length stays 126 while the texts
    // fit. Overlapping texts would silently overwrite each other in list order.
    for (const auto &[inicio, texto] : campos)
        l.replace(inicio - 1, texto.size(), texto);
    return l;
}

QString L60M(const QString &data, const QString &serie = QStringLiteral("SERIE1"))
{
    // The first text fills columns 1 to 31: 3 of type, 8 of date and 20 of serial. The amounts
    // carry two implied decimals, so 0000000000025050 is read as 250.50.
    return Linha({{1, "60M" + data + serie.leftJustified(20)},
                  {32, "001"
                       "2D"
                       "000001"
                       "000004"
                       "000340"
                       "012"
                       "0000000000025050"},
                  {74, "0000000000100000"}});
}
QString L60A(const QString &situacao, const QString &total)
{
    // The situation has to be padded to 4 characters, as in "I   ", because the total follows it
    // directly; a shorter text would shift the total to the left.
    return Linha(
        {{1, "60A20130305" + QStringLiteral("SERIE1").leftJustified(20)}, {32, situacao + total}});
}
QString L60D(const QString &base, const QString &situacao, const QString &icms)
{
    // The quantity at column 46 has three implied decimals and the value at 59 has two: 2500 gives
    // 2.500 and 10050 gives 100.50. The base takes 16 digits, the situation 4 and the ICMS 13.
    return Linha({{1, "60D20130305SERIE1"},
                  {32, "PRO-1"},
                  {46, "0000000002500"},
                  {59, "0000000000010050"},
                  {75, base},
                  {91, situacao + icms}});
}
QString L60I(const QString &item, const QString &situacao, const QString &base, const QString &icms)
{
    // The item is passed as text of 3 characters so that a test can leave it blank. Base and ICMS
    // are 12 digits wide here, not the 16 and 13 of the 60D line.
    return Linha({{1, "60I20130305SERIE1"},
                  {32, "2D004321" + item + "PRO-1"},
                  {57, "0000000001000"},
                  {70, "0000000000300"},
                  {83, base + situacao + icms}});
}

// Base of both import fixtures. It runs against a real PostgreSQL connection shared by the suite,
// so isolation between tests rests on the deletes in SetUp and not on a rollback.
class SintegraECFTest : public FormsTest
{
protected:
    static void SetUpTestSuite()
    {
        TestDatabase::Conecta(dbvux());
        TControleTransacao::DefinirBanco(&dbvux());
        // The company rows outlive the tests, and the conflict clause lets the suite run again on
        // the same database.
        ExecutaSQL(QStringLiteral("insert into par (parcod, pardes) values (7901, 'MERCEARIA "
                                  "ORVALEK') on conflict do nothing"));
        ExecutaSQL(
            QStringLiteral("insert into emp (empparcod) values (7901) on conflict do nothing"));
    }

    void SetUp() override
    {
        FormsTest::SetUp();
        DefineEmpresaSessao(Empresa);
        // Earlier rows would change the counts and could also make a month look already imported,
        // which raises the overwrite question or skips the month.
        for (const QString &t : Tabelas)
            ExecutaSQL(QStringLiteral("delete from ") + t);
        // The old value has to be read before the next line replaces it, since TearDown restores
        // it from here.
        homeAnterior = qgetenv("ORVALEK_HOME");
        qputenv("ORVALEK_HOME", home.path().toUtf8());
    }

    void TearDown() override
    {
        // Drops the installed printer while the fixture still exists. The printer's clock captures
        // the fixture, and its folder is a member removed with it.
        SetWorkstationFiscalPrinter(nullptr);
        qputenv("ORVALEK_HOME", homeAnterior);
        // An answer still queued means that an expected dialog never appeared, so this check also
        // proves the messages queued by each test.
        EXPECT_EQ(dialogs.PendingAnswers(), 0);
        EXPECT_FALSE(dbvux().InTransaction());
        FormsTest::TearDown();
    }

    QString Arquivo(const QString &nome, const QStringList &linhas)
    {
        return ArquivoLinhasECF(pasta, nome, linhas);
    }

    static int Linhas(const QString &tabela, const QString &condicao = QStringLiteral("true"))
    {
        return ContaLinhasTabela(tabela, condicao);
    }

    static int TodasAsLinhas()
    {
        int total = 0;
        for (const QString &t : Tabelas)
            total += Linhas(t);
        return total;
    }

    static QString Texto(const QString &sql) { return RetornaValorSQL(sql).AsString(); }

    static int UltimoArquivo()
    {
        // Reads the sequence's last value without advancing it. A sequence is not rolled back with
        // a transaction, so tests compare ids with each other and never with fixed numbers.
        return RetornaValorSQL(QStringLiteral("select last_value from seq_sint_ecf_arqid"))
            .AsInteger();
    }

    QTemporaryDir home;
    QTemporaryDir pasta;
    QByteArray homeAnterior;
};

// Both Parts' edge cases, one file: the conversions, the flags, the ICMS completion, the
// trimmed texts of 75 and the lines skipped.
TEST_F(SintegraECFTest, LinhasDoArquivoNasTabelas)
{
    // Sixteen lines go in and twelve rows are expected. The last two 60D lines differ only in the
    // ICMS given, so they separate a completed value from a kept one.
    const QString arquivo =
        Arquivo(QStringLiteral("sintegra.txt"),
                {"10" + QString(124, ' '), "11" + QString(124, ' '), L60M("20130305"),
                 L60A("CANC", "000000002650"), L60A("I   ", "000000001000"),
                 L60A("1700", "000000000500"), L60D("0000000000010000", "1800", "0000000000000"),
                 L60D("0000000000010000", "F   ", "0000000000000"),
                 L60D("0000000000001005", "1700", "0000000000000"),
                 L60D("0000000000001005", "1700", "0000000000099"), // a value given is kept
                 L60I("001", "CANC", "000000000000", "000000000000"),
                 L60I("002", "1700", "000000001005", "000000000000"), QString(),
                 Linha({{1, "60R032013PRO-1"},
                        {24, "0000000002500"},
                        {37, "0000000000010050"},
                        {53, "0000000000010050F   "}}),
                 Linha({{1, "752013030120130331"},
                        {19, "  ABC"},
                        {33, "12345678"},
                        {41, " ARROZ  TIPO 1 "},
                        {94, "  KG  "
                             "00500"
                             "1800"
                             "00000"
                             "0000000012345"}}),
                 "90" + QString(124, ' ')});
    // Stops the test on failure, because the id read next would then belong to some other import.
    ASSERT_TRUE(LeArquivoSintegraECF(arquivo));
    const int id = UltimoArquivo();

    // Each query folds its table into one string, ordered by row id where there are several rows,
    // so file order is checked too. For the completed ICMS, a base of 10.05 at 17 % is 1.7085 and
    // 1.70 is expected; rounding would give 1.71.
    const struct
    {
        const char *nome;
        QString consulta;
        QString esperado;
    } casos[] = {
        {"60M",
         "select concat_ws(';', sint60m_tip, sint60m_subtip, sint60m_dtemi, '[' || "
         "sint60m_numserie || ']', sint60m_numordem, sint60m_modelodocfiscal, "
         "sint60m_contadoridia, sint60m_contadorfdia, sint60m_contadorz, "
         "sint60m_contadorreinicio, sint60m_valorvendabruta, sint60m_totalgeral) from sint60m",
         "60;M;2013-03-05;[SERIE1              ];1;2D;1;4;340;12;250.50;1000.00"},
        {"60A: CANC excluído com 12,00; I isento; 1700",
         "select string_agg(concat_ws('/', sint60a_staliq, sint60a_totalparcial, "
         "sint60a_excluido || sint60a_isento), ';' order by sint60a_id) from sint60a",
         "12.00/26.50/SN;12.00/10.00/NS;17.00/5.00/NN"},
        {"60D: ICMS completado (18 %, F com 12,00, cortado a 1,70), informado mantido",
         "select string_agg(concat_ws('/', btrim(sint60d_codpro), sint60d_qtde, sint60d_valor, "
         "sint60d_bcicms, sint60d_staliq, sint60d_vicms), ';' order by sint60d_id) from sint60d",
         "PRO-1/2.500/100.50/100.00/18.00/18.00;PRO-1/2.500/100.50/100.00/12.00/12.00;"
         "PRO-1/2.500/100.50/10.05/17.00/1.70;PRO-1/2.500/100.50/10.05/17.00/0.99"},
        {"60I: CANC excluído com 12,00, sem base nada completado",
         "select string_agg(concat_ws('/', sint60i_modelodocfiscal, sint60i_numordem, "
         "sint60i_numitem, sint60i_qtde, sint60i_valor, sint60i_bcicms, sint60i_staliq, "
         "sint60i_vicms, sint60i_excluido), ';' order by sint60i_id) from sint60i",
         "2D/4321/1/1.000/3.00/0.00/12.00/0.00/S;2D/4321/2/1.000/3.00/10.05/17.00/1.70/N"},
        {"60R",
         "select concat_ws('/', sint60r_tip, sint60r_subtip, sint60r_mes, sint60r_ano, "
         "sint60r_qtde, sint60r_valor, sint60r_bcicms, sint60r_staliq) from sint60r",
         "60/R/3/2013/2.500/100.50/100.50/12.00"},
        {"75: código e unidade aparados, descrição com os brancos",
         "select concat_ws('/', sint75_tip, sint75_dti, sint75_dtf, '[' || sint75_codpro || "
         "']', sint75_codncm, '[' || sint75_desc || ']', '[' || sint75_un || ']', "
         "sint75_aliqipi, sint75_aliqicms, sint75_percredbcicms, sint75_bcicmsst) from sint75",
         "75/2013-03-01/2013-03-31/[ABC]/12345678/[ ARROZ  TIPO 1 " + QString(38, ' ') +
             "]/[KG]/5.00/18.00/0.00/123.45"},
    };
    for (const auto &c : casos)
        EXPECT_EQ(Texto(c.consulta), c.esperado) << c.nome;
    // Types 10, 11, 90 and the blank line skipped; every row under the file's one id.
    for (const QString &t : Tabelas)
        EXPECT_EQ(Linhas(t, t + "_arqid <> " + QString::number(id)), 0) << t.toStdString();
    // The terms are the rows of 60M, 60A, 60D, 60I, 60R and 75, in that order.
    EXPECT_EQ(TodasAsLinhas(), 1 + 3 + 4 + 2 + 1 + 1);
}

// A line that cannot be read stops the file and leaves none of its rows, also after batches
// were sent; the error's own text names the line. An empty file takes no id and is imported.
TEST_F(SintegraECFTest, FalhaNaoDeixaNadaDoArquivo)
{
    const struct
    {
        const char *nome;
        int antes; // good lines before the bad one
        QString linhaRuim;
        QString erro;
    } casos[] = {
        {"item em branco", 2, L60I("   ", "1700", "000000001005", "000000000000"),
         "Linha 3, registro 60I: o campo sint60i_numitem (\"   \") não é um número inteiro."},
        {"data impossível após lotes enviados", 2500, L60M("20130230"),
         "Linha 2501, registro 60M: o campo sint60m_dtemi (\"20130230\") não é uma data "
         "(aaaammdd)."},
        {"contador com letras", 1, L60M("20130305").replace(36, 6, "00A001"),
         "Linha 2, registro 60M: o campo sint60m_contadoridia (\"00A001\") não é um número "
         "inteiro."},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        QStringList linhas;
        // The good lines are 60I while the bad one may be 60M, so rows already sent to a different
        // table must disappear as well.
        for (int i = 0; i < c.antes; ++i)
            linhas << L60I("001", "1700", "000000001005", "000000000000");
        // A valid line follows the bad one. If reading went on past the error, its row would show
        // up in the total.
        linhas << c.linhaRuim << L60M("20130306");
        // One answer is queued for two calls: LeArquivoSintegraECF shows the error, while
        // CarregaArquivoSintegraECF is expected to return false without a dialog.
        RespondeMensagem(dialogs, c.erro, mrOk);
        EXPECT_FALSE(LeArquivoSintegraECF(Arquivo(QStringLiteral("ruim.txt"), linhas)));
        EXPECT_EQ(TodasAsLinhas(), 0);
        EXPECT_FALSE(CarregaArquivoSintegraECF(Arquivo(QStringLiteral("ruim.txt"), linhas)));
        EXPECT_EQ(TodasAsLinhas(), 0);
    }

    // Taken after the failing files, whose attempts may have used ids, so the comparison below
    // covers the empty file alone.
    const int antes = UltimoArquivo();
    RespondeMensagemContendo(dialogs, Prosseguir, mrYes);
    RespondeMensagem(dialogs, QStringLiteral("Arquivo importado com sucesso."), mrOk);
    ImportarArquivoSintegraECF(3, 2013, Arquivo(QStringLiteral("vazio.txt"), {}),
                               QStringLiteral("SERIE1"));
    EXPECT_EQ(UltimoArquivo(), antes);
    EXPECT_EQ(TodasAsLinhas(), 0);
}

// The import of a chosen file: the missing file before any question; the earlier import of the
// month found by its serial without the file's blanks; declining changes nothing; the overwrite
// replaces only the file id found, and a failing file keeps it.
TEST_F(SintegraECFTest, ImportacaoDeArquivoEscolhido)
{
    // Only the end of the message is given, because the path before it lies in a temporary folder.
    // No confirmation is queued, which is what proves that the file is looked for first.
    RespondeMensagem(dialogs,
                     QStringLiteral("\" não existe.\r\nVerifique se o arquivo foi gerado "
                                    "corretamente e tente novamente."),
                     mrOk);
    ImportarArquivoSintegraECF(3, 2013, pasta.filePath(QStringLiteral("nenhum.txt")),
                               QStringLiteral("SERIE1"));

    const QString marco = Arquivo(QStringLiteral("marco.txt"), {L60M("20130305")});
    const QString outra = Arquivo(QStringLiteral("outra.txt"), {L60M("20130305", "SERIE2")});
    // Both files cover March 2013. No overwrite answer is queued for the second one, so SERIE1's
    // rows must not count as an earlier import of SERIE2.
    for (const auto &[a, serie] : {std::pair{marco, "SERIE1"}, std::pair{outra, "SERIE2"}}) {
        RespondeMensagemContendo(dialogs, Prosseguir, mrYes);
        RespondeMensagem(dialogs, QStringLiteral("Arquivo importado com sucesso."), mrOk);
        ImportarArquivoSintegraECF(3, 2013, a, QString::fromLatin1(serie));
    }
    // Pairs each serial with its file id, giving for example SERIE1#8;SERIE2#9. Comparing this
    // text later detects a changed id even when the row count is the same.
    const QString consulta = QStringLiteral(
        "select string_agg(btrim(sint60m_numserie) || '#' || sint60m_arqid, ';' order by "
        "sint60m_id) from sint60m");
    const QString inicial = Texto(consulta);
    ASSERT_EQ(Linhas("sint60m"), 2);

    // The dates come from the month and year passed to the import, 3 and 2013, as the first and
    // last day of that month.
    const QString sobrescrever =
        QStringLiteral("Já existem dados referentes ao período de: 01/03/2013 até "
                       "31/03/2013\r\nTem certeza que deseja sobrescrevê-los?");
    // Declined at either question: nothing changes.
    RespondeMensagemContendo(dialogs, Prosseguir, mrNo);
    ImportarArquivoSintegraECF(3, 2013, marco, QStringLiteral("SERIE1"));
    RespondeMensagemContendo(dialogs, Prosseguir, mrYes);
    RespondeMensagem(dialogs, sobrescrever, mrNo);
    // The serial is passed with blanks around it, and the overwrite question must still appear.
    ImportarArquivoSintegraECF(3, 2013, marco, QStringLiteral("  SERIE1 "));
    EXPECT_EQ(Texto(consulta), inicial);

    // A failing file after the overwrite was confirmed keeps the earlier import.
    const QString ruim = Arquivo(QStringLiteral("ruim.txt"), {L60M("20130399")});
    RespondeMensagemContendo(dialogs, Prosseguir, mrYes);
    RespondeMensagem(dialogs, sobrescrever, mrYes);
    RespondeMensagemContendo(dialogs, QStringLiteral("sint60m_dtemi"));
    ImportarArquivoSintegraECF(3, 2013, ruim, QStringLiteral("SERIE1"));
    EXPECT_EQ(Texto(consulta), inicial);

    // Confirmed: SERIE1's file replaced by a new id, SERIE2's kept.
    RespondeMensagemContendo(dialogs, Prosseguir, mrYes);
    RespondeMensagem(dialogs, sobrescrever, mrYes);
    RespondeMensagem(dialogs, QStringLiteral("Arquivo importado com sucesso."), mrOk);
    ImportarArquivoSintegraECF(3, 2013, marco, QStringLiteral("SERIE1"));
    EXPECT_EQ(Linhas("sint60m"), 2);
    // Takes the second pair of the earlier text and the part after its "#", so SERIE2#9 yields 9:
    // the other serial must keep the very id it had.
    EXPECT_EQ(Linhas("sint60m", "btrim(sint60m_numserie) = 'SERIE2' and sint60m_arqid = " +
                                    inicial.section(';', 1).section('#', 1)),
              1);
    // The last value of the sequence is the id of the import just made, so SERIE1's row has to
    // come from it.
    EXPECT_EQ(Linhas("sint60m", "btrim(sint60m_numserie) = 'SERIE1' and sint60m_arqid = " +
                                    QString::number(UltimoArquivo())),
              1);
}

// The ten texts of the company for the printer's report.
TEST(TextosEmpresaSintegraECFTest, CortadosEPreparados)
{
    // Thirteen inputs become ten texts: SP has no place in the result, and the area code and
    // telephone are joined as digits, (19) and 3232-4545 giving 1932324545. The street is cut at
    // 34 characters and the district at 15.
    const QStringList textos = TextosEmpresaSintegraECF(
        {"  MERCEARIA ORVALEK COMERCIO DE ALIMENTOS LTDA", "RUA DAS FLORES DO CAMPO VERDE NUMERO",
         "00123", "SALA 2", "CENTRO HISTORICO DA CIDADE", "CAMPINAS", "SP", "13.010-000", "(19)",
         "3232-4545", "", "abc", "JOAO"});
    EXPECT_EQ(textos,
              QStringList({"MERCEARIA ORVALEK COMERCIO DE ALI",
                           "RUA DAS FLORES DO CAMPO VERDE NUME", "123", "SALA 2", "CENTRO HISTORIC",
                           "CAMPINAS", "13010000", "1932324545", "0", "JOAO"}));
    // Numeric texts without digits become "0", as with S/N and the empty postal code, while plain
    // texts stay empty. The joined telephone has 16 digits here and only the last 12 remain.
    EXPECT_EQ(TextosEmpresaSintegraECF(
                  {"", "", "S/N", "", "", "", "", "", "0055", "119876543210", "", "", ""})
                  .mid(2, 8),
              QStringList({"0", "", "", "", "0", "119876543210", "0", ""}));
}

// The simulated printer of a test folder as the workstation's printer, with months of sales.
class ImportacaoPendenteTest : public SintegraECFTest
{
protected:
    // Records the months the library was asked for; fails the month `falha` with a bad line.
    class Impressora : public SimulatedFiscalPrinter
    {
    public:
        using SimulatedFiscalPrinter::SimulatedFiscalPrinter;

        int ArquivoMFD(const QDate &inicio, const QDate &fim, const QString &arquivo,
                       FinalidadeArquivoMFD finalidade, const QString &cfop) override
        {
            // Recorded before either failure is applied, so a refused month still counts as asked
            // for.
            Meses << inicio.toString(QStringLiteral("MM/yyyy"));
            // Refuses before the base class writes anything, which exercises the failure to
            // generate the file. Zero matches no month and turns the switch off.
            if (Recusa == inicio.month())
                return RetornoECF::ErroExecucao;
            const int r =
                SimulatedFiscalPrinter::ArquivoMFD(inicio, fim, arquivo, finalidade, cfop);
            // Lets the real file be written and then appends a 60I line with a blank item number.
            // The printer still reports its own result, so the failure appears only when the file
            // is read.
            if (Falha == inicio.month()) {
                QFile f(arquivo);
                f.open(QIODevice::Append);
                // The file object goes out of scope right after this write, which flushes and
                // closes it before the import opens the file.
                f.write(ToWindows1252(L60I("   ", "1700", "000000001005", "000000000000")));
            }
            return r;
        }

        QStringList Meses;
        int Falha = 0;
        int Recusa = 0;
    };

    void SetUp() override
    {
        // The base setup comes first because it clears the tables and sets the home folder before
        // a printer is installed.
        SintegraECFTest::SetUp();
        Instala();
    }

    void Instala(const QString &serie = QString())
    {
        auto p = std::make_unique<Impressora>(pastaEcf.path());
        // Kept as a plain pointer because ownership moves to the workstation setting below. It
        // stays valid only until another printer, or none, is installed.
        ecf = p.get();
        // The clock is read at each call, so changing agora moves the printer in time without
        // reinstalling it.
        ecf->Relogio = [this] { return agora; };
        if (!serie.isEmpty())
            ecf->SetNumeroSerie(serie);
        // A failed ASSERT in a helper leaves only the helper; the calling test goes on.
        ASSERT_EQ(ecf->AbrePorta(), RetornoECF::Ok);
        SetWorkstationFiscalPrinter(std::move(p));
    }

    // A coupon of the items on the printer's clock.
    void VendeCupom(const QDateTime &quando, const QList<std::pair<const char *, double>> &itens,
                    bool cancela = false)
    {
        // Set before the coupon opens so that all its commands carry this date.
        agora = quando;
        ASSERT_EQ(ecf->AbreCupom(), RetornoECF::Ok);
        double total = 0;
        for (const auto &[codigo, valor] : itens) {
            // Code "20" is sold under FF and the others at 18 %. The quantity is always 1, so the
            // sum of the values is the exact payment due.
            ASSERT_EQ(ecf->VendeItem(codigo, QStringLiteral("PRODUTO ") + codigo,
                                     QLatin1String(codigo) == QLatin1String("20")
                                         ? QStringLiteral("FF")
                                         : QStringLiteral("18,00"),
                                     1, valor),
                      RetornoECF::Ok);
            total += valor;
        }
        ASSERT_EQ(ecf->SubtotalizaCupom(), RetornoECF::Ok);
        ASSERT_EQ(ecf->EfetuaPagamento("01", total), RetornoECF::Ok);
        ASSERT_EQ(ecf->FechaCupom(), RetornoECF::Ok);
        // The coupon is cancelled after it is closed, so it has already used a number and its
        // items still reach the Sintegra file, marked as cancelled.
        if (cancela) {
            ASSERT_EQ(ecf->CancelaCupom(), RetornoECF::Ok);
        }
    }

    void Reducao() { ASSERT_EQ(ecf->ReducaoZ(), RetornoECF::Ok); }

    // One coupon and its Z reduction on the 10th of each month of 2024 given.
    void VendeMeses(std::initializer_list<int> meses)
    {
        for (const int m : meses) {
            // The value follows the month, 10.00 for January and 50.00 for May, so the months
            // differ in their amounts.
            VendeCupom(MakeDateTime(QDate(2024, m, 10), QTime(10, 0)), {{"10", 10.00 * m}});
            Reducao();
        }
    }

    QString Importa(const QDate &mes, const QString &serie = Serie)
    {
        // The import writes its outcome through a reference. This starting text shows when it
        // wrote nothing, which an empty string could not.
        QString resultado = QStringLiteral("(inalterado)");
        ImportaSintegraECFPendente(serie, resultado, mes);
        return resultado;
    }

    QString MesesImportados() const
    {
        // Ids are shown relative to the smallest one because the sequence is not reset between
        // tests: 01#0;02#1 means two months in two consecutive files.
        return Texto("select string_agg(to_char(sint60m_dtemi, 'MM') || '#' || "
                     "(sint60m_arqid - (select min(sint60m_arqid) from sint60m)), ';' order by "
                     "sint60m_dtemi) from sint60m");
    }

    QTemporaryDir pastaEcf;
    Impressora *ecf = nullptr;
    QDateTime agora;
};

// Coupons of a month through the printer's commands, its Sintegra file, the tables: one 60M per
// Z reduction, one 60I per item, a 75 per product, the 60A and 60D of the days.
TEST_F(ImportacaoPendenteTest, MesDaImpressoraNasTabelas)
{
    // Expected counters for the first day: coupons 1 and 2, the cancellation 3 and the Z reduction
    // 4, so the next day starts at 5. Gross sales are 20.00 + 5.00 + 7.00 = 32.00, cancelled
    // coupon included.
    VendeCupom(MakeDateTime(QDate(2024, 3, 5), QTime(10, 0)), {{"10", 20.00}, {"20", 5.00}});
    VendeCupom(MakeDateTime(QDate(2024, 3, 5), QTime(11, 0)), {{"10", 7.00}}, true);
    Reducao();
    VendeCupom(MakeDateTime(QDate(2024, 3, 6), QTime(9, 0)), {{"30", 12.50}});
    Reducao();

    EXPECT_EQ(Importa(QDate(2024, 3, 1)),
              QStringLiteral("T;ECF = SIMULADOR00000000001 - Importado Corretamente"));
    // The generated file stays in the home folder after a successful import.
    EXPECT_TRUE(QFile::exists(QDir(home.path()).filePath(QStringLiteral("SINTECF.TXT"))));
    EXPECT_EQ(ecf->Meses, QStringList({"03/2024"}));
    EXPECT_EQ(Texto("select string_agg(concat_ws('/', sint60m_dtemi, sint60m_numserie, "
                    "sint60m_contadoridia, sint60m_contadorfdia, sint60m_contadorz, "
                    "sint60m_valorvendabruta), ';' order by sint60m_dtemi) from sint60m"),
              QStringLiteral("2024-03-05/SIMULADOR00000000001/1/4/1/32.00;"
                             "2024-03-06/SIMULADOR00000000001/5/6/2/12.50"));
    // At 18 % the item of 20.00 owes 3.60 and that of 12.50 owes 2.25. The FF and the cancelled
    // items get the rate 12.00 but no tax.
    EXPECT_EQ(Texto("select string_agg(concat_ws('/', sint60i_dtemi, sint60i_numordem, "
                    "sint60i_numitem, btrim(sint60i_codpro), sint60i_valor, sint60i_staliq, "
                    "sint60i_vicms, sint60i_excluido), ';' order by sint60i_numordem, "
                    "sint60i_numitem) from sint60i"),
              QStringLiteral("2024-03-05/1/1/10/20.00/18.00/3.60/N;"
                             "2024-03-05/1/2/20/5.00/12.00/0.00/N;"
                             "2024-03-05/2/1/10/7.00/12.00/0.00/S;"
                             "2024-03-06/5/1/30/12.50/18.00/2.25/N"));
    // The FF product has a rate of 0.00 here, although its 60I and 60A rows show 12.00.
    EXPECT_EQ(Texto("select string_agg(concat_ws('/', sint75_codpro, btrim(sint75_desc), "
                    "sint75_un, sint75_aliqicms, sint75_dti, sint75_dtf), ';' order by "
                    "sint75_codpro) from sint75"),
              QStringLiteral("10/PRODUTO 10/UN/18.00/2024-03-01/2024-03-31;"
                             "20/PRODUTO 20/UN/0.00/2024-03-01/2024-03-31;"
                             "30/PRODUTO 30/UN/18.00/2024-03-01/2024-03-31"));
    // FF and cancelled sales share the rate 12.00, so the excluded flag is what tells the 5.00
    // from the 7.00.
    EXPECT_EQ(Texto("select string_agg(concat_ws('/', sint60a_dtemi, sint60a_staliq, "
                    "sint60a_totalparcial, sint60a_excluido || sint60a_isento), ';' order by "
                    "sint60a_dtemi, sint60a_staliq, sint60a_excluido) from sint60a"),
              QStringLiteral("2024-03-05/12.00/5.00/NN;2024-03-05/12.00/7.00/SN;"
                             "2024-03-05/18.00/20.00/NN;2024-03-06/18.00/12.50/NN"));
    // Product 10 shows 20.00 for the day and not 27.00: the cancelled sale stays out of the daily
    // totals.
    EXPECT_EQ(Texto("select string_agg(concat_ws('/', sint60d_dtemi, btrim(sint60d_codpro), "
                    "sint60d_valor, sint60d_vicms), ';' order by sint60d_dtemi, sint60d_codpro) "
                    "from sint60d"),
              QStringLiteral("2024-03-05/10/20.00/3.60;2024-03-05/20/5.00/0.00;"
                             "2024-03-06/30/12.50/2.25"));
    EXPECT_EQ(Linhas("sint60r"), 3);
    EXPECT_EQ(Texto("select count(distinct sint60m_arqid) from sint60m"), QStringLiteral("1"));
}

// The pending months: refused for the current month; from the month after the last imported,
// in order, one file id each; already imported; the printer's serial on its first 15
// characters; a failed month leaves nothing and the next call resumes there.
TEST_F(ImportacaoPendenteTest, MesesPendentesEmOrdem)
{
    // Uses the server's date, so the current month is refused whenever the test runs.
    const QDate hoje = DataHoraServidor().date();
    EXPECT_EQ(Importa(hoje), QStringLiteral("F;A importação ocorre somente para mês finalizado!"));
    // The refusal comes before the printer is asked for anything.
    EXPECT_TRUE(ecf->Meses.isEmpty());

    VendeMeses({1, 2, 3, 4, 5});
    EXPECT_EQ(Importa(QDate(2024, 1, 1)), // a serial without rows starts at the chosen month
              QStringLiteral("T;ECF = SIMULADOR00000000001 - Importado Corretamente"));
    EXPECT_EQ(ecf->Meses, QStringList({"01/2024"}));
    ecf->Meses.clear();
    // April is requested with only January imported, so February and March come first. February
    // succeeds, March fails and April is never asked for.
    ecf->Falha = 3;
    EXPECT_EQ(Importa(QDate(2024, 4, 1)),
              QStringLiteral("F;ECF = SIMULADOR00000000001 - Problema na Importação do arquivo!"));
    EXPECT_EQ(ecf->Meses, QStringList({"02/2024", "03/2024"}));
    // February survives the failure of March, so each month is kept on its own and not as part of
    // the whole run.
    EXPECT_EQ(MesesImportados(), QStringLiteral("01#0;02#1"));

    ecf->Meses.clear();
    ecf->Falha = 0;
    EXPECT_EQ(Importa(QDate(2024, 4, 1)),
              QStringLiteral("T;ECF = SIMULADOR00000000001 - Importado Corretamente"));
    EXPECT_EQ(ecf->Meses, QStringList({"03/2024", "04/2024"}));
    EXPECT_EQ(Linhas("sint60m", "sint60m_dtemi >= '2024-03-01'"), 2);
    // January to April give one file id each, including March, imported on the second attempt.
    EXPECT_EQ(Texto("select count(distinct sint60m_arqid) from sint60m"), QStringLiteral("4"));

    ecf->Meses.clear();
    // The leading blank does not hide the earlier import, yet the outcome repeats the serial as it
    // was passed, hence the two spaces after the equals sign.
    EXPECT_EQ(Importa(QDate(2024, 3, 1), QStringLiteral(" SIMULADOR00000000001")),
              QStringLiteral("T;ECF =  SIMULADOR00000000001 - Movimento Já importado!"));
    ecf->Recusa = 5;
    // Two dialogs in this order: the printer's own error, then the message about the report.
    dialogs.Answer(mrOk, QStringLiteral("Erro de Execução na Função. Verifique!"));
    RespondeMensagem(dialogs, QStringLiteral("Ocorreu um erro na geração do relatório sintegra."),
                     mrOk);
    EXPECT_EQ(Importa(QDate(2024, 5, 1)),
              QStringLiteral("F;ECF = SIMULADOR00000000001 - Problema geração do arquivo!"));
    // The list was cleared before the March call, so May alone also shows that an already imported
    // month does not reach the printer.
    EXPECT_EQ(ecf->Meses, QStringList({"05/2024"}));
}

// Which registered serial the connected printer answers for: the first 15 characters.
TEST_F(ImportacaoPendenteTest, SerieDaImpressoraConectada)
{
    // The first registered serial has 18 characters and matches on its first 15. The second has
    // 14, one short of the printer's, and a shorter prefix is not enough.
    const struct
    {
        const char *impressora;
        const char *registrada;
        const char *marca;
        const char *resultado; // after "ECF = " and the registered serial
    } casos[] = {
        {"ECF123456789012", "ECF123456789012XYZ", "T;", " - Importado Corretamente"},
        {"ECF123456789012", "ECF12345678901", "F;", " - Não instalado nesta máquina!"},
        {"OUTRA0000000001", "SIMULADOR00000000001", "F;", " - Não instalado nesta máquina!"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.registrada);
        QTemporaryDir outraPasta;
        auto p = std::make_unique<Impressora>(outraPasta.path());
        ecf = p.get();
        ecf->Relogio = [this] { return agora; };
        ecf->SetNumeroSerie(QString::fromLatin1(c.impressora));
        ASSERT_EQ(ecf->AbrePorta(), RetornoECF::Ok);
        // Installing this printer replaces the one set up by the fixture, so ecf had to be pointed
        // at the new one first.
        SetWorkstationFiscalPrinter(std::move(p));
        VendeMeses({2});
        EXPECT_EQ(Importa(QDate(2024, 2, 1), QString::fromLatin1(c.registrada)),
                  QString::fromLatin1(c.marca) + "ECF = " + c.registrada +
                      QString::fromUtf8(c.resultado));
        // Rows left by one case could make February look imported to the next, so the tables are
        // emptied inside the loop.
        for (const QString &t : Tabelas)
            ExecutaSQL(QStringLiteral("delete from ") + t);
        // The printer has to go before outraPasta, which is removed at the end of each pass. From
        // here ecf is unusable until Instala sets it again.
        SetWorkstationFiscalPrinter(nullptr);
    }
    // A printer that cannot give its serial leaves the result as it was, after its message.
    Instala();
    // Switched off only after Instala has opened the port, since that step requires success.
    ecf->SetDesligada(true);
    dialogs.Answer(mrOk, QStringLiteral("Impressora Desligada ou Desconectada"));
    EXPECT_EQ(Importa(QDate(2024, 2, 1)), QStringLiteral("(inalterado)"));
    // So does a workstation that names no printer, after saying so.
    SetWorkstationFiscalPrinter(nullptr);
    // The message is recognised by the name of the settings file it mentions.
    RespondeMensagemContendo(dialogs, QStringLiteral("ecf.ini"));
    EXPECT_EQ(Importa(QDate(2024, 2, 1)), QStringLiteral("(inalterado)"));
}

} // namespace testes_sintegra_ecf
