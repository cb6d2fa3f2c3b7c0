// The Sorvani environment screen: the LFPD-style run driven from the screen (its checks, the
// CFOP question, the options shared with the electronic book screen, a forced failure), the
// cash statement request, and the financial export (its lines read back whole, the validation
// memo, the company of each title, the failures) with our validator on hand-broken copies.
#include "core/tests/ValidacaoTestSupport.h"

#include "core/data/ConsultaSQL.h"
#include "fiscal/book/ExportacaoFinanceira.h"
#include "fiscal/book/FormAmbienteSorvani.h"
#include "fiscal/book/FormLivro_Eletronico.h"
#include "fiscal/book/ValidadorAtoCotepe.h"
#include "fiscal/book/ValidadorExportacao.h"
#include "fiscal/tests/AmbientesTestSupport.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Variant.h"
#include "platform/system/Paths.h"
#include "platform/system/Registry.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Memo.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ProgressBar.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/ToolBar.h"
#include "testsupport/VisualizadorTeste.h"

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QTemporaryDir>

#include <memory>

namespace {

constexpr int ParceiroAvulso = 7690; // neither client nor supplier

// Titles, documents and cash movements of both companies for the financial export:
//   7631 (Empresa, the SP client, March 5): instalment 1 with documents 7641 (settled; its
//        movements 7651 and 7652 in the general register) and 7643 (not settled), instalment 2
//        with document 7642 (settled; a movement in a register without an account, one not
//        settled, and 7654 in the general register); an observation of two lines
//   7632 (Empresa, the "ISENTO" supplier, its fixed-width accounting code), no documents
//   7633 (Empresa, a party neither client nor supplier, an account without accounting code,
//        no entry date), on the period's last day at 23:00
//   7634 (status 'L') and 7635 (1 April): never exported
//   7636 (EmpresaDF, the SP client) with document 7645 and its movement 7657
void MontaExportacao()
{
    const int sp = TFixtureFiscal::Empresa, df = TFixtureFiscal::EmpresaDF;
    const Variant empresas = VarArrayOf({Variant(sp), Variant(df)});
    ExecutaSQL(QStringLiteral("insert into conta (conta_id, conta_descricao, conta_tipo, "
                              "conta_conta_contabil) values (7601, 'VENDAS DE MERCADORIAS', 'R', "
                              "'3.1.01'), (7602, 'DESPESAS DIVERSAS', 'D', null)"));
    ExecutaSQL(QStringLiteral("insert into cx (cxcod, cxempparcod, cxdes, cx_conta_contabil) "
                              "values (7621, :0, 'CAIXA GERAL', '1.1.01'), (7622, :0, 'CAIXA SEM "
                              "CONTA', null), (7623, :1, 'CAIXA DF', '1.1.09')"),
               empresas);
    ExecutaSQL(QStringLiteral("update cli set clicodcont = '1.1.2.01', clicodhistcont = 12 "
                              "where cliparcod = :0"),
               Variant(TFixtureFiscal::ClienteSP));
    ExecutaSQL(QStringLiteral("insert into forn (forparcod, forcodcont, forcodhistcont) values "
                              "(:0, '2.1.01', 30) on conflict (forparcod) do update set "
                              "forcodcont = excluded.forcodcont, forcodhistcont = "
                              "excluded.forcodhistcont"),
               Variant(TFixtureFiscal::FornecedorIsento));
    ExecutaSQL(QStringLiteral("insert into par (parcod, pardes) values (:0, 'PARCEIRO AVULSO')"),
               Variant(ParceiroAvulso));
    ExecutaSQL(
        QStringLiteral(
            "insert into cpr (cprempparcod, cprcod, cprsta, cprparcod, cprdocnum, cprdemi, "
            "cprdlan, cprvt, cprobs, cpr_conta_id) values (:0, 7631, 'A', 7101, 1001, "
            "'2024-03-05 10:00', '2024-03-05', 200, E'PRIMEIRA LINHA\\r\\n\\r\\nSEGUNDA LINHA', "
            "7601), (:0, 7632, 'A', 7106, 1234567, '2024-03-04', '2024-03-06', 1500.5, null, "
            "7601), (:0, 7633, 'A', 7690, null, '2024-03-31 23:00', null, 10, null, 7602), (:0, "
            "7634, 'L', 7101, 1002, '2024-03-07', '2024-03-07', 50, null, 7601), (:0, 7635, 'A', "
            "7101, 1003, '2024-04-01', '2024-04-01', 60, null, 7601), (:1, 7636, 'A', 7101, 11, "
            "'2024-03-10', '2024-03-10', 80, null, 7601)"),
        empresas);
    ExecutaSQL(QStringLiteral("insert into cprpg (cprpgcprempparcod, cprpgcprcod, cprpgcod, "
                              "cprpgv) values (:0, 7631, 1, 100), (:0, 7631, 2, 100), (:1, 7636, "
                              "1, 80)"),
               empresas);
    ExecutaSQL(
        QStringLiteral(
            "insert into doc (doccod, docempparcod, docsta, docdevparcod, doc_notafiscal, "
            "doc_conta_id, docdemi, docv, docdescb, docjurosb, docobs) values (7641, :0, 'BA', "
            "7101, '1001', 7601, '2024-03-05', 100, null, null, null), (7642, :0, 'BA', 7101, "
            "'1001', 7601, '2024-03-05', 100, 2, 1.5, E'PAGO\\nEM DINHEIRO'), (7643, :0, 'LA', "
            "7101, '1001', 7601, '2024-03-05', 100, null, null, null), (7645, :1, 'BA', 7101, "
            "'11', 7601, '2024-03-10', 80, null, null, null)"),
        empresas);
    ExecutaSQL(QStringLiteral("insert into cde (cdecprpgcprempparcod, cdecprpgcprcod, "
                              "cdecprpgcod, cdedoccod) values (:0, 7631, 1, 7641), (:0, 7631, 1, "
                              "7643), (:0, 7631, 2, 7642), (:1, 7636, 1, 7645)"),
               empresas);
    ExecutaSQL(QStringLiteral(
                   "insert into cxmv (cxmvcod, cxmvempparcod, cxmvcxcod, cxmvdoccod, cxmvsta, "
                   "cxmvtipo, cxmvv, cxmv_d_conc, cxmvdlanc, cxmvnumdoc, cxmv_conta_id, "
                   "cxmvobs) values (7651, :0, 7621, 7641, 'B', 'C', 100, '2024-04-05', "
                   "'2024-04-05', '1001', 7601, 'RECEBIDO'), (7652, :0, 7621, 7641, 'B', 'C', 1, "
                   "'2024-04-06', '2024-04-06', '1001', 7601, null), (7653, :0, 7622, 7642, 'B', "
                   "'C', 99.5, '2024-05-05', '2024-05-05', '1001', 7601, null), (7650, :0, 7621, "
                   "7642, 'A', 'C', 99.5, '2024-05-05', '2024-05-05', '1001', 7601, null), "
                   "(7654, :0, 7621, 7642, 'B', 'C', 99.5, '2024-05-05', '2024-05-05', '1001', "
                   "7601, E'DUAS\\r\\nLINHAS'), (7657, :1, 7623, 7645, 'B', 'C', 80, "
                   "'2024-03-10', '2024-03-10', '11', 7601, null)"),
               empresas);
}

QStringList LinhasArquivo(const QByteArray &bytes)
{
    QStringList linhas = FromWindows1252(bytes).split(QStringLiteral("\r\n"));
    if (!linhas.isEmpty() && linhas.last().isEmpty())
        linhas.removeLast();
    return linhas;
}

QStringList LinhasMemo(TMemo *memo)
{
    QStringList linhas;
    for (int i = 0; i < memo->Lines().Count(); ++i)
        linhas << memo->Lines()[i];
    return linhas;
}

std::string Junta(const QStringList &linhas)
{
    return linhas.join(QLatin1Char('\n')).toStdString();
}

std::unique_ptr<QTemporaryDir> PastaProgramaSorvani;

class AmbienteSorvaniTest : public ValidacaoTest
{
protected:
    static void SetUpTestSuite()
    {
        ValidacaoTest::SetUpTestSuite();
        PastaProgramaSorvani = std::make_unique<QTemporaryDir>();
        qputenv("ORVALEK_HOME", PastaProgramaSorvani->path().toUtf8());
        MontaMesesAmbientes();
        MontaExportacao();
    }
    static void TearDownTestSuite() { PastaProgramaSorvani.reset(); }

    void SetUp() override
    {
        ValidacaoTest::SetUp();
        DefineEmpresaSessao(TFixtureFiscal::EmpresaDF);
        ASSERT_TRUE(pasta_.isValid());
        TRegistry::SetStoreFileName(pasta_.filePath(QStringLiteral("registry.ini")));
        for (const QString &f : QDir(ProgramFolder()).entryList(QDir::Files))
            QFile::remove(QDir(ProgramFolder()).filePath(f));
    }
    void TearDown() override
    {
        TRegistry::SetStoreFileName(QString());
        ValidacaoTest::TearDown();
    }

    static TFormAmbienteSorvani *Abre() { return CreateForm<TFormAmbienteSorvani>(); }
    template <typename T> static void Fecha(T *f)
    {
        QPointer<T> tela(f);
        f->tbSair->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(tela.isNull());
    }

    // The screen on March 2024 into the test's folder.
    TFormAmbienteSorvani *AbreMes()
    {
        TFormAmbienteSorvani *f = Abre();
        f->Dtinicio->SetDate(TFixtureFiscal::InicioMes());
        f->Dtfim->SetDate(TFixtureFiscal::FimMes());
        f->EditLocal->SetText(pasta_.path());
        return f;
    }
    QString ArquivoMes() const
    {
        return pasta_.filePath(QStringLiteral("SORVANI_01032024_31032024.txt"));
    }

    // The financial export of March 2024 for `empresa`, GUI-free; the file's lines.
    QStringList Exporta(int empresa, QStringList *validacao = nullptr)
    {
        TOpcoesExportacao o;
        o.Inicio = TFixtureFiscal::InicioMes();
        o.Fim = TFixtureFiscal::FimMes();
        o.Empresa = empresa;
        o.Pasta = pasta_.path();
        o.Validacao = [validacao](const QString &l) {
            if (validacao)
                *validacao << l;
        };
        const QString caminho = TExportacaoFinanceira(o).Exporta();
        const QByteArray bytes = LeArquivoAmbiente(caminho);
        EXPECT_EQ(TValidadorExportacao().Valida(bytes).toStdString(), "");
        return LinhasArquivo(bytes);
    }

    QTemporaryDir pasta_;
};

// --- the financial export ----------------------------------------------------------------------

// Every line of the company's month read back whole: a title with two settled documents and an
// unsettled one (title, document, movement, document, movement: 1 to 5), the first movement of
// a document only, movements of a register without account and not settled left out, the
// observations on one line, the supplier's fixed-width code without its padding, a party neither
// client nor supplier (empty credit account, history "0"), a title without entry date; the
// validation memo.
TEST_F(AmbienteSorvaniTest, ExportacaoFinanceiraDaEmpresa)
{
    QStringList validacao;
    EXPECT_EQ(Exporta(TFixtureFiscal::Empresa, &validacao),
              QStringList({
                  "||||3.1.01|1.1.2.01|12|N|N|NFe: 1001 Conta:VENDAS DE MERCADORIAS|050324|200,00|"
                  "PRIMEIRA LINHA SEGUNDA LINHA|N|1|",
                  "||||1.1.2.01||12|N|N|NFe: 1001 Conta:VENDAS DE MERCADORIAS|050324|100,00||N|2|",
                  "|||||1.1.01|12|N|N|NFe: 1001 Conta:VENDAS DE MERCADORIAS|050424|100,00|"
                  "RECEBIDO|N|3|",
                  "||||1.1.2.01||12|N|N|NFe: 1001 Conta:VENDAS DE MERCADORIAS|050324|99,50|PAGO "
                  "EM DINHEIRO|N|4|",
                  "|||||1.1.01|12|N|N|NFe: 1001 Conta:VENDAS DE MERCADORIAS|050524|99,50|DUAS "
                  "LINHAS|N|5|",
                  "||||3.1.01|2.1.01|30|N|N|NFe: 1234567 Conta:VENDAS DE "
                  "MERCADORIAS|060324|1500,50||N|6|",
                  "||||||0|N|N|NFe:  Conta:DESPESAS DIVERSAS||10,00||N|7|",
              }));
    EXPECT_EQ(validacao,
              QStringList({"** Validação", "", "** Conta Debito",
                           "*** Parceiro 7690 sem conta de débito cadastrada", "",
                           "** Conta Credito", "*** Parceiro 7690 sem conta de credito cadastrada",
                           "", "** Fim das validações"}));
}

// Company 0: every company's titles, each with its own company's documents and movements.
TEST_F(AmbienteSorvaniTest, ExportacaoFinanceiraDeTodasAsEmpresas)
{
    const QStringList linhas = Exporta(0);
    ASSERT_EQ(linhas.size(), 10);
    EXPECT_EQ(linhas.mid(7), QStringList({"||||3.1.01|1.1.2.01|12|N|N|NFe: 11 Conta:VENDAS DE "
                                          "MERCADORIAS|100324|80,00||N|8|",
                                          "||||1.1.2.01||12|N|N|NFe: 11 Conta:VENDAS DE "
                                          "MERCADORIAS|100324|80,00||N|9|",
                                          "|||||1.1.09|12|N|N|NFe: 11 Conta:VENDAS DE "
                                          "MERCADORIAS|100324|80,00||N|10|"}));
    EXPECT_EQ(Exporta(TFixtureFiscal::EmpresaDF).size(), 3);
}

// From the tab: the validation memo, the progress bar, the file in the program folder and the
// message; an empty period writes and says nothing and leaves the memo; a database failure
// shows its message, keeps the memo's lines and leaves the earlier file as it was.
TEST_F(AmbienteSorvaniTest, ExportacaoPelaTela)
{
    TFormAmbienteSorvani *f = Abre();
    f->dtExpDe->SetDate(TFixtureFiscal::InicioMes());
    f->dtExpAte->SetDate(TFixtureFiscal::FimMes());
    f->EditEmp->SetText(QString::number(TFixtureFiscal::Empresa));
    EXPECT_FALSE(f->ProgressBarExporta->isVisible());
    EsperaMensagem(QStringLiteral("Arquivo exportado com sucesso em: ") +
                       QDir::toNativeSeparators(ProgramFolder()),
                   MENS_INFORMACAO);
    f->bbGerar->click();
    const QString caminho = TExportacaoFinanceira::CaminhoArquivo(
        ProgramFolder(), TFixtureFiscal::InicioMes(), TFixtureFiscal::FimMes());
    EXPECT_EQ(LinhasArquivo(LeArquivoAmbiente(caminho)).size(), 7);
    EXPECT_EQ(f->ProgressBarExporta->Max(), 3);
    EXPECT_EQ(f->ProgressBarExporta->Position(), 3);
    EXPECT_EQ(LinhasMemo(f->Memo2).first(), QStringLiteral("** Validação"));
    const QStringList memo = LinhasMemo(f->Memo2);

    const int mensagens = dialogs.Records().size();
    f->dtExpDe->SetDate(QDate(2023, 1, 1));
    f->dtExpAte->SetDate(QDate(2023, 1, 31));
    f->bbGerar->click();
    EXPECT_EQ(dialogs.Records().size(), mensagens);
    EXPECT_EQ(Junta(LinhasMemo(f->Memo2)), Junta(memo));
    EXPECT_FALSE(QFile::exists(TExportacaoFinanceira::CaminhoArquivo(
        ProgramFolder(), QDate(2023, 1, 1), QDate(2023, 1, 31))));

    GravaArquivoAmbiente(caminho, "anterior\r\n");
    f->dtExpDe->SetDate(TFixtureFiscal::InicioMes());
    f->dtExpAte->SetDate(TFixtureFiscal::FimMes());
    ExecutaSQL(QStringLiteral("alter view sd.vw_cpr rename to vw_cpr_fora"));
    dialogs.AnswerForm(QStringLiteral("TFormMens"), [](TForm &mens) {
        EXPECT_TRUE(mens.DialogText().contains(QLatin1String("vw_cpr")))
            << mens.DialogText().toStdString();
        EXPECT_EQ(mens.Caption(), QStringLiteral("Mensagem de Advertência"));
        return mrOk;
    });
    f->EditEmp->SetText(QString());
    f->bbGerar->click();
    ExecutaSQL(QStringLiteral("alter view sd.vw_cpr_fora rename to vw_cpr"));
    EXPECT_EQ(LeArquivoAmbiente(caminho), QByteArray("anterior\r\n"));
    EXPECT_EQ(LinhasMemo(f->Memo2).last(), QStringLiteral("** Fim das validações"));
    Fecha(f);
}

// Our validator on hand-broken copies of a good file.
TEST_F(AmbienteSorvaniTest, ValidadorRecusaCopiasQuebradas)
{
    const QByteArray bom = "||||3.1.01|1.1.2.01|12|N|N|NFe: 1 Conta:X|050324|200,00|OBS|N|1|\r\n"
                           "|||||1.1.01||N|N|NFe: 1 Conta:X||-0,50||N|2|\r\n";
    EXPECT_EQ(TValidadorExportacao().Valida(bom).toStdString(), "");
    const struct
    {
        const char *de;
        const char *para;
        const char *achado;
    } casos[] = {
        {"|N|2|", "|N|3|", "linha 2, campo 14"},
        {"|OBS|", "|O|BS|", "linha 1: 15 campos"},
        {"|050324|", "|310224|", "linha 1, campo 10"},
        {"|050324|", "|05032024|", "linha 1, campo 10"},
        {"|200,00|", "|200.00|", "linha 1, campo 11"},
        {"|N|N|NFe: 1 Conta:X||", "|S|N|NFe: 1 Conta:X||", "linha 2, campo 7"},
        {"OBS", "O\nBS", "linha 1: a linha não termina"},
        {"|12|", "|1A|", "linha 1, campo 6"},
        {"||||3.1.01", "|x|||3.1.01", "linha 1, campo 1"},
    };
    for (const auto &c : casos) {
        QByteArray ruim = bom;
        ruim.replace(c.de, c.para);
        EXPECT_TRUE(TValidadorExportacao().Valida(ruim).startsWith(QString::fromUtf8(c.achado)))
            << c.para << ": " << TValidadorExportacao().Valida(ruim).toStdString();
    }
}

// --- the LFPD-style run from the screen ----------------------------------------------------------

// The checks before a run: the end before the start, a folder that does not exist.
TEST_F(AmbienteSorvaniTest, ConferenciasAntesDeGerar)
{
    TFormAmbienteSorvani *f = AbreMes();
    f->Dtfim->SetDate(QDate(2024, 2, 29));
    EsperaMensagem(QStringLiteral("A data inicial deve ser anterior ou igual a data final."));
    f->tbGerar->click();
    f->Dtfim->SetDate(TFixtureFiscal::FimMes());
    const QString ausente = pasta_.filePath(QStringLiteral("nao-existe"));
    f->EditLocal->SetText(ausente);
    EsperaMensagem(QStringLiteral("Local Inexistente.\r\n\"") + ausente + QStringLiteral("\""));
    f->tbGerar->click();
    EXPECT_EQ(dialogs.Records().size(), 2);
    EXPECT_TRUE(f->Memo1->Lines().Text().isEmpty());
    EXPECT_FALSE(QFile::exists(ArquivoMes()));
    Fecha(f);
}

// The CFOP question: No writes nothing and leaves the memo; Yes writes the whole file, which
// our validator accepts, with the memo's first and last lines; the screen's choices reach the
// writer (purpose, the operation-type groups).
TEST_F(AmbienteSorvaniTest, PerguntaDosCFOPsEGeracao)
{
    ExecutaSQL(QStringLiteral("insert into cfop (cfopcod, cfopnat, cfopdes) values (7949, 'S', "
                              "'LANCAMENTO EFETUADO A TITULO DE BAIXA DE ESTOQUE DECORRENTE DE "
                              "PERDA') on conflict (cfopcod) do update set cfopdes = "
                              "excluded.cfopdes"));
    const int nota = TFixtureFiscal::Nota(
        {.Empresa = TFixtureFiscal::EmpresaDF,
         .Parceiro = TFixtureFiscal::ClienteSP,
         .Operacao = TFixtureFiscal::OperacaoVenda,
         .Numero = 7700,
         .Cadastro = QDateTime(QDate(2024, 3, 22), QTime(9, 0)),
         .Itens = {{.Produto = TFixtureFiscal::ProdutoArroz, .Cfop = 7949, .Valor = 10}}});
    TFormAmbienteSorvani *f = AbreMes();
    f->Memo1->Lines().Add(QStringLiteral("anterior"));
    const QString tracos(103, QLatin1Char('-'));
    dialogs.AnswerForm(QStringLiteral("TFormMens"), [&tracos](TForm &mens) {
        EXPECT_TRUE(mens.DialogText().endsWith(
            QStringLiteral("CFOPs não cadastrados para ATO_COTEPE:\r\n") + tracos +
            QStringLiteral("\r\n7949 :: LANCAMENTO EFETUADO A TITULO DE BAIXA DE "
                           "ESTOQUE D...\r\n") +
            tracos + QStringLiteral("\r\nDeseja gerar mesmo assim?")))
            << mens.DialogText().toStdString();
        return mrNo;
    });
    f->tbGerar->click();
    EXPECT_EQ(Junta(LinhasMemo(f->Memo1)), "anterior");
    EXPECT_FALSE(QFile::exists(ArquivoMes()));

    f->ComboFinalidade->SetItemIndex(1);
    f->CheckCompras->SetChecked(false);
    EsperaMensagem(QStringLiteral("Deseja gerar mesmo assim?"), MENS_CONFIRMACAO, mrYes);
    f->tbGerar->click();
    const QByteArray bytes = LeArquivoAmbiente(ArquivoMes());
    EXPECT_EQ(TValidadorAtoCotepe(TFixtureFiscal::InicioMes(), TFixtureFiscal::FimMes())
                  .Valida(bytes)
                  .toStdString(),
              "");
    const QStringList linhas = LinhasArquivo(bytes);
    ASSERT_FALSE(linhas.isEmpty());
    EXPECT_TRUE(linhas.first().startsWith(QLatin1String("|0000|LFPD|")));
    EXPECT_EQ(linhas.first().section(QLatin1Char('|'), 5, 5), QStringLiteral("01"));
    // Without "Compras" the purchases' participants are gone: the "ISENTO" supplier's entry.
    EXPECT_FALSE(bytes.contains("44555666000124"));
    const QStringList memo = LinhasMemo(f->Memo1);
    EXPECT_EQ(memo.first(), QStringLiteral("Exportando ATO COTEPE ADAPTADO para Sorvani no "
                                           "período 01/03/2024 a 31/03/2024..."));
    EXPECT_EQ(memo.mid(memo.size() - 2), QStringList({"ok!", "Arquivo gerado com sucesso."}));
    Fecha(f);
    ExecutaSQL(QStringLiteral("delete from nfi where nfinfcod = :0"), Variant(nota));
    ExecutaSQL(QStringLiteral("delete from nf where nfcod = :0"), Variant(nota));
}

// A database failure during the run: its message, the memo's lines kept without the success
// lines, no new file and the earlier file of that name as it was.
TEST_F(AmbienteSorvaniTest, FalhaNaGeracaoPreservaArquivoAnterior)
{
    GravaArquivoAmbiente(ArquivoMes(), "anterior\r\n");
    TFormAmbienteSorvani *f = AbreMes();
    ExecutaSQL(QStringLiteral("alter table cfrete rename to cfrete_fora"));
    dialogs.AnswerForm(QStringLiteral("TFormMens"), [](TForm &mens) {
        EXPECT_TRUE(mens.DialogText().contains(QLatin1String("cfrete")))
            << mens.DialogText().toStdString();
        EXPECT_EQ(mens.Caption(), QStringLiteral("Mensagem de Advertência"));
        return mrOk;
    });
    f->tbGerar->click();
    ExecutaSQL(QStringLiteral("alter table cfrete_fora rename to cfrete"));
    EXPECT_EQ(LeArquivoAmbiente(ArquivoMes()), QByteArray("anterior\r\n"));
    const QStringList memo = LinhasMemo(f->Memo1);
    ASSERT_GT(memo.size(), 1);
    EXPECT_TRUE(memo.first().startsWith(QLatin1String("Exportando ATO COTEPE ADAPTADO")));
    EXPECT_FALSE(memo.contains(QStringLiteral("ok!")));
    EXPECT_FALSE(memo.contains(QStringLiteral("Arquivo gerado com sucesso.")));
    EXPECT_EQ(QDir(pasta_.path()).entryList({QStringLiteral("SORVANI_*")}, QDir::Files).size(), 1);
    Fecha(f);
}

// The options shared with the electronic book screen: the screen closed last wins; the nature
// starts at "Todas" at every opening; the defaults of a first use.
TEST_F(AmbienteSorvaniTest, OpcoesCompartilhadasComOLivroEletronico)
{
    TFormAmbienteSorvani *f = Abre();
    EXPECT_EQ(f->EditEspecie->Text(), QStringLiteral("NF"));
    EXPECT_EQ(f->EditCodModeloNF->Text(), QStringLiteral("55"));
    EXPECT_EQ(f->Dtinicio->Date(), DataHoraServidor().date());
    EXPECT_FALSE(f->CheckVendas->isEnabled());
    EXPECT_FALSE(f->EditCodModeloNFDev->isVisibleTo(f));
    f->Dtinicio->SetDate(QDate(2024, 3, 1));
    f->Dtfim->SetDate(QDate(2024, 3, 31));
    f->ComboFinalidade->SetItemIndex(1);
    f->EditCodModeloNF->SetText(QStringLiteral("01"));
    f->EditLocal->SetText(pasta_.path());
    f->cbOpnfNat->SetItemIndex(1);
    f->cbOpnfNatChange(f->cbOpnfNat);
    EXPECT_EQ(f->FiltroNatureza, QStringLiteral("E"));
    Fecha(f);

    TFormLivro_Eletronico *livro = CreateForm<TFormLivro_Eletronico>();
    EXPECT_EQ(livro->Dtinicio->Date(), QDate(2024, 3, 1));
    EXPECT_EQ(livro->ComboFinalidade->ItemIndex(), 1);
    EXPECT_EQ(livro->EditCodModeloNF->Text(), QStringLiteral("01"));
    EXPECT_EQ(livro->EditLocal->Text(), pasta_.path());
    livro->Dtfim->SetDate(QDate(2024, 4, 30));
    livro->EditEspecie->SetText(QStringLiteral("NFE"));
    Fecha(livro);

    f = Abre();
    EXPECT_EQ(f->Dtinicio->Date(), QDate(2024, 3, 1));
    EXPECT_EQ(f->Dtfim->Date(), QDate(2024, 4, 30));
    EXPECT_EQ(f->dtExpDe->Date(), QDate(2024, 3, 1));
    EXPECT_EQ(f->dtExpAte->Date(), QDate(2024, 4, 30));
    EXPECT_EQ(f->EditEspecie->Text(), QStringLiteral("NFE"));
    EXPECT_EQ(f->cbOpnfNat->ItemIndex(), 0);
    EXPECT_TRUE(f->FiltroNatureza.isEmpty());
    EXPECT_TRUE(f->Edit06->Text().isEmpty());
    Fecha(f);
}

// The cash statement request: the report, the period's dates, the company and the format (the
// viewer's; PDF and XLS wait for the viewer, which the stand-in cannot run); the screen's four
// tabs pictured.
TEST_F(AmbienteSorvaniTest, ExtratoDeCaixaEPaginas)
{
    TVisualizadorTeste visualizador({QStringLiteral("ov_extrato_caixa_sorvani")});
    TFormAmbienteSorvani *f = Abre();
    f->Dti->SetDate(QDate(2024, 3, 1));
    f->Dtf->SetDate(QDate(2024, 3, 31));
    f->rgFormato->SetItemIndex(0);
    f->bbImprimir->click();
    ASSERT_EQ(visualizador.Iniciados.size(), 1);
    const QStringList comando = visualizador.Iniciados.first();
    EXPECT_TRUE(comando.join(QLatin1Char(' ')).contains(QLatin1String("ov_extrato_caixa_sorvani")));
    EXPECT_TRUE(comando.contains(QStringLiteral("VIS")));
    for (const char *p : {"P_DTDE=2024-03-01", "P_DTATE=2024-03-31", "P_EMP=7002"})
        EXPECT_TRUE(comando.contains(QString::fromLatin1(p))) << p;

    f->show();
    const QDir saida(QCoreApplication::applicationDirPath());
    for (TTabSheet *aba : {f->TabLivro, f->TabApuracao, f->TabExportacao, f->TabRelatorios}) {
        f->PageControl1->SetActivePage(aba);
        QApplication::processEvents();
        EXPECT_TRUE(f->grab().save(
            saida.filePath(QStringLiteral("FormAmbienteSorvani-%1.png").arg(aba->objectName()))));
    }
    Fecha(f);
}

} // namespace
