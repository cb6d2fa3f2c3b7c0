// Text and spreadsheet export of datasets: a real query written out and read back.
#include "core/printing/Exportacao.h"
#include "core/printing/FormExportaArq.h"

#include "core/tests/ImpressaoTestSupport.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TMemTable.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StrUtils.h"
#include "platform/system/Paths.h"
#include "platform/system/Processes.h"
#include "platform/system/Registry.h"
#include "platform/ui/Button.h"
#include "platform/ui/RadioGroup.h"
#include "testsupport/QtPrinters.h"
#include "testsupport/TestDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using TLinhas = QList<QStringList>;

// Reads our text export back: Windows-1252, CR LF line ends, ";" after every value, values
// with separators between double quotes.
TLinhas LeCSV(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "não abriu " << fileName.toStdString();
        return {};
    }
    // Decoding the whole file first lets the loop below compare characters, not Windows-1252
    // bytes.
    const QString texto = FromWindows1252(file.readAll());
    TLinhas linhas;
    QStringList linha;
    QString valor;
    bool aspas = false;
    for (int i = 0; i < texto.size(); ++i) {
        const QChar c = texto[i];
        // Inside quotes, ";" and CR LF are ordinary text, so this state is tested before the
        // separators. That is how "Linha\r\nquebrada" comes back as one value instead of ending
        // the line.
        if (aspas) {
            if (c == QLatin1Char('"')) {
                // A doubled quote stands for one quote in the value, and the extra ++i skips its
                // second half. "Diz ""olá"" à Márcia" is read as Diz "olá" à Márcia; a quote
                // followed by anything else closes the quoted part.
                if (i + 1 < texto.size() && texto[i + 1] == QLatin1Char('"')) {
                    valor += c;
                    ++i;
                } else {
                    aspas = false;
                }
            } else {
                valor += c;
            }
        } else if (c == QLatin1Char('"') && valor.isEmpty()) {
            // A quote opens a quoted value only while the value is still empty. One that appears
            // later in an unquoted value is kept as a character.
            aspas = true;
        } else if (c == QLatin1Char(';')) {
            linha << valor;
            valor.clear();
        } else if (c == QLatin1Char('\r')) {
            EXPECT_TRUE(i + 1 < texto.size() && texto[i + 1] == QLatin1Char('\n'))
                << "linha sem CR LF";
            // A value joins its line at the ";" that follows it, so text still held here means
            // that the last value of the line had no ";" and would be lost.
            EXPECT_TRUE(valor.isEmpty()) << "linha sem ';' final: " << valor.toStdString();
            // Lines are stored only at a CR, so whatever follows the last one is not in the
            // result; the check after the loop reports it. The ++i below steps over the LF.
            linhas << linha;
            linha.clear();
            ++i;
        } else {
            valor += c;
        }
    }
    EXPECT_TRUE(linha.isEmpty() && valor.isEmpty()) << "última linha sem CR LF";
    return linhas;
}

// Turns the rows read from the spreadsheet into the same shape LeCSV gives, so that both can be
// compared with one expected table. Rows shorter than colunas are filled with empty strings: with
// 9 columns, a row of 7 cells gets 2 more. Longer rows are not cut, so an extra cell shows as a
// difference.
TLinhas Linhas(const QJsonArray &rows, int colunas)
{
    TLinhas linhas;
    for (const QJsonValue &r : rows) {
        QStringList linha;
        for (const QJsonValue &c : r.toArray())
            linha << c.toString();
        while (linha.size() < colunas)
            linha << QString();
        linhas << linha;
    }
    return linhas;
}

// Renders one line per row, such as [1|um], for the failure messages.
std::string Mostra(const TLinhas &linhas)
{
    QString texto;
    for (const QStringList &l : linhas)
        texto += QLatin1Char('[') + l.join(QStringLiteral("|")) + QStringLiteral("]\n");
    return texto.toStdString();
}

// Gives each test its own temporary folder and an open connection to the test database. GoogleTest
// builds a new fixture for every test, so files written by one are not seen by another.
class ExportacaoTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pasta.isValid());
        // The connection string has to be in place before Open uses it.
        db.SetConnectionString(TestDatabase::ConnectionString());
        db.Open();
    }

    QString Arquivo(const QString &nome) const { return pasta.filePath(nome); }

    // A real query with the values exports trip over: accents, ";" and quotes inside a text,
    // a line break, decimals, dates, times and NULLs of every kind.
    void AbreConsulta(TQuery &q)
    {
        q.SetDatabase(&db);
        // Row 1 has a value in every column, row 2 is NULL from the date on, and row 3 holds the
        // borderline values: midnight, a leap day, a negative integer and an empty text. The value
        // -0.125 has three decimals, so the export must round it. The order by keeps the rows in
        // the order the expected table lists them.
        q.SQL().SetText(QStringLiteral(
            "select * from (values "
            "(1, 'Açúcar cristal; 5kg'::varchar(60), 1234.5::numeric(12,2), "
            " date '2026-12-10', timestamp '2026-12-10 16:30:05', time '07:05:09', "
            " 42::integer, 'Diz \"olá\" à Márcia'::text, true), "
            "(2, E'Linha\\r\\nquebrada', -0.125::numeric(12,3), null, null, null, null, "
            " null, null), "
            "(3, 'Pão de queijo', 0.5::numeric(12,2), date '2024-02-29', "
            " timestamp '2024-02-29 00:00:00', time '23:59:59', -7, '', false)"
            ") as t(id, descricao, valor, data, momento, hora, qtde, obs, ativo) order by id"));
        q.Open();
        // Only these two fields get a label; the others are expected under their field names. The
        // ";" in the second label makes the header line need quotes too.
        q.FieldByName(QStringLiteral("descricao")).SetDisplayLabel(QStringLiteral("Descrição"));
        q.FieldByName(QStringLiteral("valor")).SetDisplayLabel(QStringLiteral("Valor; R$"));
    }

    // What both exports must give for AbreConsulta. Dates are month first (2026-12-10 becomes
    // 12/10/2026) and decimals have a comma and two places (-0.125 becomes -0,13). NULLs become
    // fixed texts: 01/01/1500 for a date, the same with 00:00 and no seconds for a timestamp, 0
    // for an integer or boolean. A NULL text and an empty one both come out empty, so the file
    // does not tell them apart.
    const TLinhas esperado = {
        {"id", "Descrição", "Valor; R$", "data", "momento", "hora", "qtde", "obs", "ativo"},
        {"1", "Açúcar cristal; 5kg", "1234,50", "12/10/2026", "12/10/2026 16:30:05", "07:05:09",
         "42", "Diz \"olá\" à Márcia", "True"},
        {"2", "Linha\r\nquebrada", "-0,13", "01/01/1500", "01/01/1500 00:00", "00:00:00", "0", "",
         "0"},
        {"3", "Pão de queijo", "0,50", "02/29/2024", "02/29/2024 00:00:00", "23:59:59", "-7", "",
         "False"},
    };

    QTemporaryDir pasta;
    TDatabase db;
};

// Writes the same query as text and then as a spreadsheet, without closing it in between. The text
// export leaves the cursor on record 3, so the spreadsheet has all the rows only if its export
// goes back to the first record itself.
TEST_F(ExportacaoTest, TextoEPlanilhaDeUmaConsultaVoltamIguais)
{
    TQuery q;
    AbreConsulta(q);

    const QString txt = Arquivo(QStringLiteral("consulta.txt"));
    ExportaArquivoTexto(q, txt);
    EXPECT_EQ(q.RecNo(), 3) << "o dataset fica no último registro";
    const TLinhas csv = LeCSV(txt);
    EXPECT_EQ(csv, esperado) << Mostra(csv);

    // The line with ";" inside a value keeps one column per field.
    QFile bruto(txt);
    ASSERT_TRUE(bruto.open(QIODevice::ReadOnly));
    const QByteArray bytes = bruto.readAll();
    // LeCSV removes the quotes, so only the raw bytes show which values were quoted and that
    // accents take one byte each: E7 and E3 are ç and ã in Windows-1252.
    EXPECT_TRUE(bytes.startsWith("id;Descri\xE7\xE3o;\"Valor; R$\";data;"))
        << bytes.left(40).toStdString();
    // The literal is split after \xFA because a hexadecimal escape takes every hex digit that
    // follows, and the "ca" of "car" would be read as part of it.
    EXPECT_TRUE(bytes.contains("\r\n1;\"A\xE7\xFA"
                               "car cristal; 5kg\";1234,50;12/10/2026;"));

    const QString xlsx = Arquivo(QStringLiteral("consulta.xlsx"));
    GravaPlanilhaExportacao(q, xlsx);
    const QJsonObject planilha = LeXLSX(xlsx);
    EXPECT_EQ(planilha.value(QStringLiteral("sheets")).toArray(),
              QJsonArray{QStringLiteral("Teste")});
    // Text cells keep 1234,50 and 12/10/2026 exactly as formatted, which is what allows the
    // comparison with the text file below.
    EXPECT_TRUE(planilha.value(QStringLiteral("texto")).toBool()) << "toda célula recebe texto";
    const TLinhas celulas = Linhas(planilha.value(QStringLiteral("rows")).toArray(), 9);
    // The spreadsheet is compared with what the text file gave, so the two exports cannot drift
    // apart. Row 2, column 1 (row 0 being the header) is the one expected difference.
    TLinhas esperadoPlanilha = csv;
    esperadoPlanilha[2][1] = QStringLiteral("Linha\nquebrada"); // a cell breaks lines with LF alone
    EXPECT_EQ(celulas, esperadoPlanilha) << Mostra(celulas);
    // The name with ".~" and the process id is that of a working file, which must not remain
    // beside the finished spreadsheet.
    EXPECT_FALSE(
        QFileInfo::exists(xlsx + QStringLiteral(".~%1").arg(QCoreApplication::applicationPid())));
}

// Covers the two routines that talk to the user: both announce the file they wrote, but only the
// spreadsheet is opened afterwards.
TEST_F(ExportacaoTest, MensagensEAberturaDaPlanilha)
{
    TQuery q;
    AbreConsulta(q);
    QList<QUrl> abertos;
    // The replacement records the address and answers true, so no program opens during the test.
    // The previous opener is kept to be put back at the end.
    const TUrlOpener anterior = SetUrlOpener([&](const QUrl &url) {
        abertos << url;
        return true;
    });

    {
        TDialogosTeste dialogos;
        const QString txt = Arquivo(QStringLiteral("a.txt"));
        // The expected message is registered before the export, because the dialog comes up while
        // the export is still running.
        dialogos.Mensagem(QStringLiteral("Exportação Concluída!\r\nArquivo gerado: ") + txt);
        ExportaDataSetCSV(q, txt);
        // Four lines: the header and the three rows of the query.
        EXPECT_EQ(LeCSV(txt).size(), 4);

        const QString xlsx = Arquivo(QStringLiteral("a.xlsx"));
        dialogos.Mensagem(QStringLiteral("Exportação Concluída!\r\nArquivo gerado: ") + xlsx);
        ExportaDataSetExcel(q, xlsx);
        // Still one address after two exports, so the text export opened nothing.
        ASSERT_EQ(abertos.size(), 1);
        EXPECT_EQ(abertos[0], QUrl::fromLocalFile(xlsx));
        EXPECT_EQ(dialogos.Records().size(), 2);
    }
    SetUrlOpener(anterior);
}

// Checks the text of each field type directly, without a file: the first record is left entirely
// NULL and the second has a value in every field.
TEST(FormataCampoExportacao, TiposEValoresNulos)
{
    TMemTable t;
    t.AddField(QStringLiteral("s"), ftString, 10);
    t.AddField(QStringLiteral("i"), ftInteger);
    t.AddField(QStringLiteral("g"), ftLargeint);
    t.AddField(QStringLiteral("b"), ftBoolean);
    t.AddField(QStringLiteral("f"), ftFloat);
    t.AddField(QStringLiteral("c"), ftCurrency);
    t.AddField(QStringLiteral("d"), ftDate);
    t.AddField(QStringLiteral("h"), ftTime);
    t.AddField(QStringLiteral("dh"), ftDateTime);
    t.AddField(QStringLiteral("m"), ftMemo);
    t.Open();
    t.Append();
    t.Post();
    t.Append();
    t.FieldByName(QStringLiteral("s")).SetAsString(QStringLiteral("ação"));
    t.FieldByName(QStringLiteral("i")).SetAsInteger(-15);
    // This is 2^53 + 1, which a double cannot hold: a conversion through floating point would give
    // 9007199254740992.
    t.FieldByName(QStringLiteral("g")).SetAsLargeInt(9007199254740993LL);
    t.FieldByName(QStringLiteral("b")).SetAsBoolean(true);
    t.FieldByName(QStringLiteral("f")).SetAsFloat(1234.5);
    // Half a cent must come out as 0,01, not 0,00.
    t.FieldByName(QStringLiteral("c")).SetAsFloat(0.005);
    t.FieldByName(QStringLiteral("d")).SetAsDate(QDate(2026, 12, 10));
    t.FieldByName(QStringLiteral("h")).SetValue(Variant(QTime(16, 30, 5)));
    t.FieldByName(QStringLiteral("dh"))
        .SetAsDateTime(MakeDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)));
    t.FieldByName(QStringLiteral("m")).SetAsString(QStringLiteral("linha 1\nlinha 2"));
    t.Post();

    // Both lists follow the order of the AddField calls, since the loops match them by index; a
    // new field needs an entry in each. A NULL decimal is 0.00 with a point, while a filled one
    // has a comma.
    const QStringList nulos = {
        "", "0", "0", "0", "0.00", "0.00", "01/01/1500", "00:00:00", "01/01/1500 00:00", ""};
    const QStringList valores = {"ação",
                                 "-15",
                                 "9007199254740993",
                                 "True",
                                 "1234,50",
                                 "0,01",
                                 "12/10/2026",
                                 "16:30:05",
                                 "01/02/2026 03:04:05",
                                 "linha 1\nlinha 2"};
    t.First();
    for (int i = 0; i < t.FieldCount(); ++i)
        EXPECT_EQ(FormataCampoExportacao(t.Fields(i)), nulos[i])
            << t.Fields(i).FieldName().toStdString();
    t.Next();
    for (int i = 0; i < t.FieldCount(); ++i)
        EXPECT_EQ(FormataCampoExportacao(t.Fields(i)), valores[i])
            << t.Fields(i).FieldName().toStdString();
}

// An in-memory table filled from code and name pairs. Only cod has a label, so exported headers
// read "Código" and "nome". The cursor ends on the last row appended, not on the first.
struct TabelaItens
{
    TMemTable t;
    explicit TabelaItens(const QList<std::pair<int, QString>> &linhas)
    {
        t.AddField(QStringLiteral("cod"), ftInteger).SetDisplayLabel(QStringLiteral("Código"));
        t.AddField(QStringLiteral("nome"), ftString, 30);
        t.Open();
        for (const auto &[cod, nome] : linhas) {
            t.Append();
            t.FieldByName(QStringLiteral("cod")).SetAsInteger(cod);
            t.FieldByName(QStringLiteral("nome")).SetAsString(nome);
            t.Post();
        }
    }
};

TEST(ExportaArquivoTexto, DatasetVazioEdicaoPendenteEArquivoInacessivel)
{
    QTemporaryDir pasta;
    TabelaItens vazio({});
    const QString txt = pasta.filePath(QStringLiteral("vazio.txt"));
    ExportaArquivoTexto(vazio.t, txt);
    // Without rows the file is still written, with the header alone.
    EXPECT_EQ(LeCSV(txt), TLinhas({{"Código", "nome"}}));

    // A pending edit is posted before the rows are written.
    TabelaItens itens({{1, "um"}, {2, "dois"}});
    itens.t.First();
    itens.t.Edit();
    itens.t.FieldByName(QStringLiteral("nome")).SetAsString(QStringLiteral("UM"));
    ExportaArquivoTexto(itens.t, txt);
    EXPECT_EQ(itens.t.State(), dsBrowse);
    // The same path is used again, and finding only these three lines shows that the export
    // replaces the old file instead of adding to it.
    EXPECT_EQ(LeCSV(txt), TLinhas({{"Código", "nome"}, {"1", "UM"}, {"2", "dois"}}));

    // A folder that does not exist: an error naming the file, and no file left behind.
    const QString ruim = pasta.filePath(QStringLiteral("nao/existe.txt"));
    try {
        ExportaArquivoTexto(itens.t, ruim);
        ADD_FAILURE() << "devia falhar";
    } catch (const EInOutError &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("existe.txt"))) << e.what();
    }
    EXPECT_THROW(GravaPlanilhaExportacao(itens.t, pasta.filePath(QStringLiteral("nao/p.xlsx"))),
                 EInOutError);
    // The only file left is the one from the successful exports, so neither failure left a partial
    // or working file in the folder.
    EXPECT_EQ(QDir(pasta.path()).entryList(QDir::Files), QStringList({"vazio.txt"}));
}

// Each master row is written with its own header, followed by the header and rows of its detail.
// The export takes the detail rows as they stand after moving the master, so the link between the
// two datasets has to be set up by the caller.
TEST(ExportaMestreDetalheCSV, CadaMestreSeguidoDosSeusDetalhes)
{
    TabelaItens mestre({{1, "Pedido A"}, {2, "Pedido B"}});
    TMemTable itens;
    itens.AddField(QStringLiteral("ped"), ftInteger);
    itens.AddField(QStringLiteral("produto"), ftString, 20)
        .SetDisplayLabel(QStringLiteral("Produto"));
    itens.Open();
    for (const auto &[ped, produto] :
         QList<std::pair<int, QString>>{{1, "café"}, {1, "açúcar; fino"}, {2, "sal"}}) {
        itens.Append();
        itens.FieldByName(QStringLiteral("ped")).SetAsInteger(ped);
        itens.FieldByName(QStringLiteral("produto")).SetAsString(produto);
        itens.Post();
    }
    // The detail follows the master through its AfterScroll, as the screens do.
    mestre.t.AfterScroll = [&](TDataSet &m) {
        // The filter comes from the master's current code: "ped = 1" leaves café and açúcar; fino,
        // and "ped = 2" leaves only sal.
        itens.SetFilter(QStringLiteral("ped = ") + m.FieldByName(QStringLiteral("cod")).AsString());
        itens.SetFiltered(true);
    };
    QTemporaryDir pasta;
    const QString txt = pasta.filePath(QStringLiteral("md.txt"));
    ExportaMestreDetalheCSV(mestre.t, {&itens}, txt);
    EXPECT_EQ(LeCSV(txt), TLinhas({{"Código", "nome"},
                                   {"1", "Pedido A"},
                                   {"ped", "Produto"},
                                   {"1", "café"},
                                   {"1", "açúcar; fino"},
                                   {"Código", "nome"},
                                   {"2", "Pedido B"},
                                   {"ped", "Produto"},
                                   {"2", "sal"}}));
}

// With the Java exporter in the program folder, the spreadsheet choice of the export dialog
// writes the ";" text file and hands it to the exporter; without Java it says so.
TEST(TFormExportaArq, ExportadorJavaRecebeOArquivoTexto)
{
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    // The environment, the registry store and the program starter are shared by the whole process,
    // so the test redirects all three here and sets them again at the end.
    const QByteArray home = qgetenv("ORVALEK_HOME");
    qputenv("ORVALEK_HOME", pasta.filePath(QStringLiteral("orvalek")).toUtf8());
    TRegistry::SetStoreFileName(pasta.filePath(QStringLiteral("registro.ini")));
    QList<QStringList> iniciados;
    const TProgramStarter anterior =
        SetProgramStarter([&](const QString &p, const QStringList &a, const QString &) {
            // Records the program followed by its arguments and reports success without starting
            // anything.
            iniciados << (QStringList{p} + a);
            return true;
        });
    // Writes the path of the Java program to the redirected registry. ASSERT_TRUE needs a function
    // returning void, and its failure leaves only this lambda, not the test.
    const auto opcaoJava = [](const QString &java) {
        TRegistry r;
        ASSERT_TRUE(r.OpenKey(QStringLiteral("\\Software\\Orvalek\\Relatorios"), true));
        r.WriteString(QStringLiteral("Java"), java);
    };
    const QString java = pasta.filePath(QStringLiteral("java"));
    for (const QString &nome : {java, ProgramFile(QStringLiteral("exportarexcel.jar"))}) {
        QFile f(nome);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n");
        f.close();
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    }

    TMemTable itens;
    itens.AddField(QStringLiteral("cod"), ftInteger);
    itens.AddField(QStringLiteral("nome"), ftString, 20);
    itens.Open();
    itens.Append();
    itens.Fields(0).SetAsInteger(7);
    itens.Fields(1).SetAsString(QStringLiteral("Feijão"));
    itens.Post();
    // The base name has no extension; the export adds .txt or .xlsx according to the choice made.
    const QString base = pasta.filePath(QStringLiteral("Consulta de Pedidos 10-12-2026 163005"));
    const auto planilha = [](TDialogosTeste &dialogos) {
        dialogos.AnswerForm(QStringLiteral("TFormExportaArq"), [](TForm &form) {
            // The cast is to a reference, so a form of another class throws std::bad_cast instead
            // of giving a null pointer.
            dynamic_cast<TFormExportaArq &>(form).bbSelAb->Click(); // the first choice
            return mrNone;
        });
    };

    {
        opcaoJava(java);
        TDialogosTeste dialogos;
        planilha(dialogos);
        EXPECT_TRUE(ExportaParaArquivo(itens, base));
        EXPECT_EQ(dialogos.Records().size(), 1) << "nenhuma mensagem além do diálogo";
        EXPECT_EQ(LeCSV(base + QStringLiteral(".txt")),
                  TLinhas({{"cod", "nome"}, {"7", "Feijão"}}));
        // The export itself writes no spreadsheet on this path; it leaves the conversion to the
        // exporter, which the recorder did not run.
        EXPECT_FALSE(QFileInfo::exists(base + QStringLiteral(".xlsx")));
        ASSERT_EQ(iniciados.size(), 1);
        EXPECT_EQ(iniciados[0], QStringList({java, QStringLiteral("-jar"),
                                             ProgramFile(QStringLiteral("exportarexcel.jar")),
                                             base + QStringLiteral(".txt")}));
    }
    {
        // The exporter file is still in place, so the missing Java program is the only thing that
        // changes from the block above.
        opcaoJava(pasta.filePath(QStringLiteral("nao-existe/java")));
        TDialogosTeste dialogos;
        planilha(dialogos);
        dialogos.Mensagem(QStringLiteral("O Java não foi encontrado neste computador"));
        ExportaParaArquivo(itens, base);
        // The count is still the one from the first block: nothing was started without Java.
        EXPECT_EQ(iniciados.size(), 1);
        EXPECT_EQ(dialogos.PendingAnswers(), 0);
    }

    SetProgramStarter(anterior);
    TRegistry::SetStoreFileName(QString());
    // qgetenv gives a null array for a variable that was not set, and in that case it is removed
    // again rather than left defined as empty.
    if (home.isNull())
        qunsetenv("ORVALEK_HOME");
    else
        qputenv("ORVALEK_HOME", home);
}

// The export dialog says whether it wrote: "Sair" and an empty dataset write nothing.
TEST(TFormExportaArq, DizSeGravouOArquivo)
{
    QTemporaryDir pasta;
    const QString base = pasta.filePath(QStringLiteral("Saida"));
    TMemTable itens;
    itens.AddField(QStringLiteral("cod"), ftInteger);
    itens.Open();
    {
        TDialogosTeste dialogos;
        // No answer for the form is queued here: an empty dataset is refused with this message
        // before any choice is made.
        dialogos.Mensagem(QStringLiteral("Não há o que ser Exportado!"));
        EXPECT_FALSE(ExportaParaArquivo(itens, base));
        EXPECT_EQ(dialogos.PendingAnswers(), 0);
    }
    itens.Append();
    itens.Fields(0).SetAsInteger(7);
    itens.Post();
    TDialogosTeste dialogos;
    dialogos.AnswerForm(QStringLiteral("TFormExportaArq"), [](TForm &form) {
        dynamic_cast<TFormExportaArq &>(form).BitBtn1->Click();
        return mrNone;
    });
    EXPECT_FALSE(ExportaParaArquivo(itens, base));
    EXPECT_TRUE(QDir(pasta.path()).isEmpty());
    dialogos.AnswerForm(QStringLiteral("TFormExportaArq"), [](TForm &form) {
        auto &e = dynamic_cast<TFormExportaArq &>(form);
        // The choice has to be selected before the click, which acts on the current one. Index 1
        // is the text file, as the .txt checked below shows.
        e.RadioGroup1->SetItemIndex(1);
        e.bbSelAb->Click();
        return mrNone;
    });
    dialogos.Mensagem(QStringLiteral("Arquivo gerado: "));
    EXPECT_TRUE(ExportaParaArquivo(itens, base));
    EXPECT_TRUE(QFileInfo::exists(base + QStringLiteral(".txt")));
    EXPECT_EQ(dialogos.PendingAnswers(), 0);
}

} // namespace
