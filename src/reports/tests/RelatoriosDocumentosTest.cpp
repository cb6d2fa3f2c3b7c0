// The documents the screens print through the report kit: each request, as its screen sends it,
// drawn to a PDF on the desktop and read back; the workbook of the same request; the refusal of a
// request whose title, client or occurrence does not exist.
#include "core/tests/ValidacaoTestSupport.h"

#include "core/data/Sessao.h"
#include "core/printing/RelatorioJasper.h"
#include "core/printing/RelatorioPrograma.h"
#include "platform/rtl/Exceptions.h"
#include "reports/RelatoriosDocumentos.h"
#include "testsupport/PdfProbe.h"
#include "testsupport/PlanilhaLida.h"
#include "testsupport/SaidaTextoTeste.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>

namespace {

constexpr int Cliente = 9301;
constexpr int Vendedor = 9302;
constexpr int Motorista = 9340;

// The tests share one set of rows, written once for the suite, and each works through Pdf(), which
// goes by way of the viewer's request, or Relatorio(), which goes to the registered report
// directly. The expected texts repeat those rows' values, so changing a row means changing the
// counts and sums of the tests that print it.
class RelatoriosDocumentosTest : public ValidacaoTest
{
protected:
    // GoogleTest calls this once, before the first test of the class. It hides the base class's
    // method of the same name, so the base set-up runs only because it is called here.
    static void SetUpTestSuite()
    {
        // Must come first: the first statement below updates the row of company 5001 instead of
        // inserting it, and would change nothing if the row were not there yet.
        ValidacaoTest::SetUpTestSuite();
        // Statements run in list order, and the rows others point to come first: parties before
        // the client, book and route before the location, the account before its instalments,
        // vehicle and driver before the occurrence. Adjacent literals join into one statement and
        // the comma after a literal ends it, so a lost comma would glue two statements together.
        // Only the bank row allows for one already present.
        for (const char *sql : {
                 // The company receives in São Paulo; the client pays in Rio de Janeiro.
                 "update par set parrua = 'AV DAS NACOES', parnro = '100', parbai = 'CENTRO', "
                 "parmuncod = 3550308, parcep = '01000-000' where parcod = 5001",
                 "insert into par (parcod, pardes, parfan, parcnpjcpf, parierg, parrua, parnro, "
                 "parbai, parmuncod, parcep, pardddfone, parfone, paremail, parsit, "
                 "parcontricms) values (9301, 'MERCADO BOA VISTA LTDA', 'BOA VISTA', "
                 "'11444777000161', '123456789', 'RUA DO COMERCIO', '45', 'JARDIM', 3304557, "
                 "'20000-000', '21', '33334444', 'compras@boavista.com.br', 'A', 'S'), (9302, "
                 "'JOSE VENDEDOR', 'JOSE', '', null, null, null, null, null, null, null, null, "
                 "null, 'A', null), (9340, 'CARLOS MOTORISTA', 'CARLOS', '', null, null, null, "
                 "null, null, null, null, null, null, 'A', null)",
                 "insert into prac (praccod, pracdes) values (9301, 'PRACA DOC')",
                 "insert into rota (rotacod, rotades) values (9301, 'ROTA DOC')",
                 "insert into lp (lpcod, lpdes, lpuf, lpempparcod) values (9301, 'LIVRO DOC', "
                 "'RJ', 5001)",
                 "insert into loc (loccod, locdes, loclpcod, locmuncod, locpraccod, locrotacod) "
                 "values (9301, 'ZONA NORTE', 9301, 3304557, 9301, 9301)",
                 "insert into rca (rcaparcod) values (9302)",
                 "insert into cli (cliparcod, clista, cliruacob, clinrocob, clibaicob, "
                 "climuncodcob, clicepcob, cliruaent, clibaient, climuncodent, cliloccod, "
                 "clircaparcod, clilim, clicontato, cliobs) values (9301, 'M', 'RUA DA "
                 "COBRANCA', '7', 'CENTRO', 3304557, '20010-000', 'ESTRADA DA ENTREGA', 'PORTO', "
                 "3304557, 9301, 9302, 5000, 'MARIA COMPRAS', 'PAGA SEMPRE EM DIA')",
                 "insert into clisoc (clisoccliparcod, clisoccpf, clisocdes, clisocdnasc) values "
                 "(9301, '52998224725', 'ANA SOCIA', '1980-06-15')",
                 "insert into clir (clircliparcod, clircod, clircontato, clirfone, clirlocal) "
                 "values (9301, 1, 'FORNECEDOR XYZ', '1133335555', 'SAO PAULO')",
                 "insert into ban (bancod, bandes) values (9399, 'BANCO DOC') on conflict do "
                 "nothing",
                 "insert into cliban (clibanid, clibancliparcod, clibanbancod, clibanag, "
                 "clibancc, clibancontato) values (nextval('seq_cliban'), 9301, 9399, '1234', "
                 "'98765-0', 'GERENTE PAULO')",
                 "insert into tc (tccod, tcdes, tctdoc) values (9303, 'PROMISSORIA DOC', 'NP')",
                 // An account with two open instalments and a settled one; an open document.
                 "insert into cpr (cprempparcod, cprcod, cprtipo, cprparcod, cprdevparcod, "
                 "cprrcaparcod, cprdocnum, cpr_notafiscal, cprdemi) values (5001, 9310, 'CRC', "
                 "9301, 9301, 9302, '9310', '4410', '2026-03-01')",
                 "insert into cprpg (cprpgcprempparcod, cprpgcprcod, cprpgcod, cprpgv, "
                 "cprpgtccod, cprpgsta, cprpgdvenc, cprpgparc) values (5001, 9310, 1, 150, 9303, "
                 "'A', '2026-04-10', '1/3'), (5001, 9310, 2, 200, 9303, 'A', '2026-05-10', "
                 "'2/3'), (5001, 9310, 3, 999, 9303, 'B', '2026-06-10', '3/3')",
                 "insert into doc (doccod, docempparcod, doctipo, docsta, docdevparcod, "
                 "docrcaparcod, doctccod, doc_notafiscal, docparc, docdlan, docdvenc, docv) "
                 "values (9320, 5001, 'CRC', 'LA', 9301, 9302, 9303, '777', '1', '2026-03-01', "
                 "'2027-01-15', 1234.56)",
                 // Two protested titles of the client at one office, one not protested.
                 "insert into carteiras (cart_codigo, cart_descricao) values (9301, 'CARTEIRA "
                 "PROTESTO')",
                 "insert into doc (doccod, docempparcod, doctipo, docsta, docdevparcod, "
                 "doctccod, docnum, doc_notafiscal, docparc, docdemi, docdlan, docdvenc, docv, "
                 "docprotestodt, doc_valor_protesto, doc_orgao_protesto, doc_cart_codigo) values "
                 "(9330, 5001, 'CRC', 'LA', 9301, 9303, 'NP-9330', '880', '1', '2026-09-01', "
                 "'2026-09-01', '2026-10-01', 300, '2026-12-01 10:00', 310.5, '2O TABELIONATO "
                 "DE PROTESTO', 9301), (9331, 5001, 'CRC', 'LA', 9301, 9303, 'NP-9331', '881', "
                 "'', '2026-09-05', '2026-09-05', '2026-10-05', 100, '2026-12-02 11:00', 105.25, "
                 "'2O TABELIONATO DE PROTESTO', 9301), (9332, 5001, 'CRC', 'LA', 9301, 9303, "
                 "'NP-9332', '882', '', '2026-09-05', '2026-09-05', '2026-10-05', 70, null, "
                 "null, null, null)",
                 // A gate occurrence.
                 "insert into mot (motparcod) values (9340)",
                 "insert into vei (veicod, veides, veiplaca, veiufplaca) values (9341, "
                 "'CAMINHAO BAU', 'ABC1D23', 'SP')",
                 "insert into servicoportaria (servportcod, servportdes, servportvl) values "
                 "(9342, 'PESAGEM AVULSA', 45)",
                 "insert into portariaocorr (portocorrcod, portocorrempparcod, portocorrdes, "
                 "portocorrsta, portocorrveicod, portocorrmotparcod, portocorrservportcod, "
                 "portocorrservportvl, portocorrobs, portocorrcadhorario, portocorrcadusuparcod) "
                 "values (9343, 5001, 'RETIRADA DE PALETES', 'A', 9341, 9340, 9342, 45, 'PORTAO "
                 "DOIS', '2026-12-10 08:30', 9302)",
             })
            ExecutaSQL(QString::fromUtf8(sql));
        // Has to run before any test body, because Relatorio() finds a report by its name among
        // the registered ones.
        RegistrarRelatoriosDocumentos();
    }

    // The request drawn by the kit into the desktop folder; the PDF's path.
    QString Pdf(const QString &relatorio, const QStringList &parametros)
    {
        TRelatorioVisualizador pedido(relatorio);
        // Splits at the first equals sign: "P_CODIGO=0,9310" gives the name P_CODIGO and the value
        // "0,9310". The second call takes everything from there to the end, so a value with
        // another equals sign stays whole, and "P_STA=" gives an empty value.
        for (const QString &p : parametros)
            pedido.AdicionarParametro(p.section(QLatin1Char('='), 0, 0),
                                      p.section(QLatin1Char('='), 1));
        // Announced before Gerar runs, since the message is shown while the report is being
        // generated.
        EsperaMensagem(QStringLiteral("Arquivo gerado com sucesso na sua Área de trabalho."),
                       MENS_INFORMACAO);
        // EXPECT and not ASSERT, because a GoogleTest ASSERT returns without a value and cannot be
        // used in a method that returns a QString. A failure here is recorded and the method still
        // goes on to return a path.
        EXPECT_TRUE(pedido.Gerar(frPDF)) << relatorio.toStdString();
        const QString arquivo = UltimoArquivoRelatorioPrograma();
        // Ties the returned path to this test's own desktop folder, so that a file written
        // anywhere else does not pass as the result.
        EXPECT_TRUE(arquivo.startsWith(desktop_.Pasta())) << arquivo.toStdString();
        return arquivo;
    }

    // Reaches the registered report itself, past the viewer's request, so that a refusal arrives
    // as an exception the test can examine and not as a message to the user.
    static const TRelatorioPrograma &Relatorio(const QString &nome)
    {
        const auto r = RelatorioJasperRegistrado(nome);
        EXPECT_TRUE(r) << nome.toStdString();
        return *r;
    }

    TAreaDeTrabalhoTeste desktop_;
    // The notes and the letter print the day they are drawn; the expected "17 de dezembro de 2026"
    // is this date and must change together with it.
    TRelogioServidorFixo relogio_{QDateTime(QDate(2026, 12, 17), QTime(16, 0))};
};

// Counts a text wherever it stands, also inside a longer one. On the two-copy occurrence "CARLOS
// MOTORISTA" alone would be found both after "9340 - " and after "Motorista: ", so the expected
// texts carry such a prefix to tell one place from the other.
int Vezes(const QString &texto, const QString &trecho)
{
    return int(texto.count(trecho));
}

} // namespace

// Each document as its screen requests it: the PDF's text holds the fixture's values (amounts,
// amounts and dates in words, names, addresses, dates), as many times as the document carries
// them, on A4 pages; nothing goes to the outside viewer.
TEST_F(RelatoriosDocumentosTest, DocumentosComOsDadosDoPedido)
{
    struct Caso
    {
        const char *Relatorio;
        QStringList Parametros;
        int Paginas;
        // A text and how many times the document shows it.
        QList<QPair<const char *, int>> Trechos;
        // Texts that would show up if the report let in a row the request does not cover, such as
        // the settled instalment of 999 or the title 9332.
        QStringList Ausentes;
    };
    // Each code list starts with a 0 that stands for no title; a list of 0 alone is refused
    // further down. P_STA tells how a code is read: A as an account with instalments, E as a
    // document. The letter's totals come from titles 9330 and 9331: 300 + 100 = 400,00 of value
    // and 310,50 + 105,25 = 415,75 to protest. Notes and letter carry the collection address, RUA
    // DA COBRANCA, while the client's sheet shows the main one as well.
    const Caso casos[] = {
        // The open instalments of the account marked, in due-date order; the settled one is
        // not a note.
        {"ov_promissoria",
         {"P_CODIGO=0,9310", "P_STA=A"},
         1,
         {{"NOTA PROMISSÓRIA Nº", 2},
          {"4410-1/3", 1},
          {"4410-2/3", 1},
          {"R$ 150,00", 1},
          {"R$ 200,00", 1},
          {"cento e cinquenta reais", 1},
          {"duzentos reais", 1},
          {"dez de abril de dois mil vinte e seis", 1},
          {"Vencimento: 10/04/2026", 1},
          {"EMPRESA TESTE", 2},
          {"11.222.333/0001-81", 2},
          {"MERCADO BOA VISTA LTDA", 2},
          {"11.444.777/0001-61", 2},
          {"RUA DA COBRANCA", 2},
          {"9302 - JOSE", 2},
          {"17 de dezembro de 2026", 2}},
         {"999,00", "3/3"}},
        // The instalments the screen marked: only the second one of the account.
        {"ov_promissoria",
         {"P_CODIGO=0,9310", "P_STA=A", "P_PARCELA=0,2"},
         1,
         {{"NOTA PROMISSÓRIA Nº", 1}, {"4410-2/3", 1}, {"R$ 200,00", 1}},
         {"150,00", "1/3", "999,00"}},
        // A document ("Efetivados"): cents in words.
        {"ov_promissoria",
         {"P_CODIGO=0,9320", "P_STA=E"},
         1,
         {{"R$ 1.234,56", 1},
          {"um mil duzentos e trinta e quatro reais e cinquenta e seis centavos", 1},
          {"quinze de janeiro de dois mil vinte e sete", 1},
          {"777-1", 1}},
         {"150,00"}},
        // One letter for the client's two titles at the office: each title, and the totals.
        {"ov_carta_protesto",
         {"P_DOCCOD=0,9331,9330"},
         1,
         {{"2O TABELIONATO DE PROTESTO", 1},
          {"Ref.: Protesto de títulos", 1},
          {"9301 - MERCADO BOA VISTA LTDA", 1},
          {"11.444.777/0001-61", 1},
          {"RUA DA COBRANCA, 7 - CENTRO", 1},
          {"NP-9330", 1},
          {"880-1", 1},
          {"NP-9331", 1},
          {"310,50", 1},
          {"105,25", 1},
          {"01/12/2026", 1},
          {"CARTEIRA PROTESTO", 2},
          {"400,00", 1},
          {"415,75", 1},
          {"EMPRESA TESTE", 2},
          {"17 de dezembro de 2026", 1}},
         {"NP-9332"}},
        // The client's registration sheet with its sub-registers.
        {"ov_ficha_cliente",
         {"P_PARCOD=9301"},
         1,
         {{"FICHA CADASTRAL DE CLIENTE", 1},
          {"00009301", 1},
          {"MERCADO BOA VISTA LTDA", 1},
          {"11.444.777/0001-61", 1},
          {"RUA DO COMERCIO, 45 - JARDIM", 1},
          {"(21) 33334444", 1},
          {"RUA DA COBRANCA, 7 - CENTRO", 1},
          {"ESTRADA DA ENTREGA - PORTO", 1},
          {"9301 - ZONA NORTE", 1},
          {"9302 - JOSE VENDEDOR", 1},
          {"5.000,00", 1},
          {"MARIA COMPRAS", 1},
          {"PAGA SEMPRE EM DIA", 1},
          {"ANA SOCIA", 1},
          {"529.982.247-25", 1},
          {"15/06/1980", 1},
          {"FORNECEDOR XYZ", 1},
          {"9399 - BANCO DOC", 1},
          {"98765-0", 1},
          {"GERENTE PAULO", 1}},
         {}},
        // The occurrence twice on one page.
        {"ov_ocorrencia_portaria_duplo",
         {"P_OCORRCOD=9343"},
         1,
         {{"OCORRÊNCIA DE PORTARIA Nº 009343", 2},
          {"1ª via", 1},
          {"2ª via", 1},
          {"RETIRADA DE PALETES", 2},
          {"9341 - CAMINHAO BAU - Placa ABC1D23/SP", 2},
          {"9340 - CARLOS MOTORISTA", 2},
          {"9342 - PESAGEM AVULSA", 2},
          {"45,00", 2},
          {"PORTAO DOIS", 2},
          {"10/12/2026 08:30 por JOSE VENDEDOR", 2},
          {"Motorista: CARLOS MOTORISTA", 2},
          {"Portaria", 2}},
         {}},
    };
    for (const Caso &caso : casos) {
        const QString nome = QString::fromLatin1(caso.Relatorio);
        // The same report appears in several cases, so the trace needs the parameters too to tell
        // which one failed.
        SCOPED_TRACE(nome.toStdString() + " " + caso.Parametros.join(u' ').toStdString());
        const QString pdf = Pdf(nome, caso.Parametros);
        EXPECT_EQ(PdfProbe::PageCount(pdf), caso.Paginas);
        EXPECT_TRUE(PdfProbe::PageSize(pdf).contains(QStringLiteral("A4")))
            << PdfProbe::PageSize(pdf).toStdString();
        // Text taken from a PDF can have runs of spaces between columns. Each line is simplified
        // by itself because simplified() turns line breaks into spaces as well, and the version
        // with its lines is still needed for the absence checks and the failure output.
        QStringList linhas;
        for (const QString &l : PdfProbe::Text(pdf).split(u'\n'))
            linhas << l.simplified();
        const QString texto = linhas.join(u'\n');
        // The words of a wrapped paragraph read on one line.
        const QString corrido = linhas.join(u' ');
        for (const auto &[trecho, vezes] : caso.Trechos) {
            const QString t = QString::fromUtf8(trecho);
            // An exact count and not mere presence: a note drawn twice, or one copy missing from
            // the two-copy occurrence, fails here although the text is on the page.
            EXPECT_EQ(Vezes(corrido, t), vezes) << trecho << "\n" << texto.toStdString();
        }
        for (const QString &ausente : caso.Ausentes)
            EXPECT_FALSE(texto.contains(ausente)) << ausente.toStdString();
        PdfProbe::SaveArtefact(pdf, 1, nome);
    }
}

// The notes follow the order the codes were marked; the letter's titles too.
TEST_F(RelatoriosDocumentosTest, OrdemDosCodigosMarcados)
{
    // Document 9320 is due in January 2027 and the instalments of account 9310 in April and May
    // 2026. Sorting by due date or by code would put the account first, so the document can lead
    // only if the marked order is kept.
    const QString notas =
        PdfProbe::Text(Pdf(QStringLiteral("ov_promissoria"), {"P_CODIGO=0,9320,9310", "P_STA="}));
    // Without a situation the request reaches both kinds of code.
    const qsizetype documento = notas.indexOf(QStringLiteral("777-1"));
    const qsizetype parcela = notas.indexOf(QStringLiteral("4410-1/3"));
    // indexOf gives -1 for a text that is not there, and -1 would pass as being before the other.
    // Both positions are therefore settled before they are compared.
    ASSERT_GE(documento, 0);
    ASSERT_GE(parcela, 0);
    EXPECT_LT(documento, parcela);

    const QString carta =
        PdfProbe::Text(Pdf(QStringLiteral("ov_carta_protesto"), {"P_DOCCOD=0,9331,9330"}));
    // Title 9330 has the lower code and the earlier protest, 1 December against 2 December, so
    // finding 9331 ahead of it comes from the order of the request.
    EXPECT_LT(carta.indexOf(QStringLiteral("NP-9331")), carta.indexOf(QStringLiteral("NP-9330")));
}

// A request for what does not exist (or is no longer open, or was never protested) is refused
// with a Portuguese text naming it: the user gets the warning, no page and no file.
TEST_F(RelatoriosDocumentosTest, PedidoSemDadosRecusado)
{
    // The refusal is compared as a whole sentence, with the codes or the parameter it names, and
    // the same text is expected from the report and from the viewer's warning.
    struct Caso
    {
        const char *Relatorio;
        QStringList Parametros;
        const char *Recusa;
    };
    // P_PARCELA pairs with P_CODIGO by position: "0,9310,9310" with "0,2,3" asks for instalments 2
    // and 3 of the account, and 3 is settled. "0,9310" with "0,1,2" has one number too many and is
    // an invalid parameter. One bad code refuses the whole request, even next to a good one, and
    // the bad ones are named in request order: 9332 has no protest date and 888888 has no row.
    const Caso casos[] = {
        {"ov_promissoria",
         {"P_CODIGO=0,9310,999999", "P_STA=A"},
         "Título não encontrado ou não mais em aberto: 999999."},
        // An account code asked as a document.
        {"ov_promissoria",
         {"P_CODIGO=0,9310", "P_STA=E"},
         "Título não encontrado ou não mais em aberto: 9310."},
        // A settled instalment is no longer a note.
        {"ov_promissoria",
         {"P_CODIGO=0,9310,9310", "P_STA=A", "P_PARCELA=0,2,3"},
         "Título não encontrado ou não mais em aberto: 9310 (parcela 3)."},
        {"ov_promissoria",
         {"P_CODIGO=0,9310", "P_STA=A", "P_PARCELA=0,1,2"},
         "Parâmetro inválido no relatório ov_promissoria: P_PARCELA=0,1,2."},
        {"ov_promissoria",
         {"P_CODIGO=0", "P_STA=A"},
         "Nenhum título informado para a nota promissória."},
        {"ov_promissoria",
         {"P_CODIGO=0,9310", "P_STA=X"},
         "Parâmetro inválido no relatório ov_promissoria: P_STA=X."},
        {"ov_promissoria",
         {"P_CODIGO=0,9310;drop table doc", "P_STA=A"},
         "Parâmetro inválido no relatório ov_promissoria: P_CODIGO=0,9310;drop table doc."},
        {"ov_carta_protesto",
         {"P_DOCCOD=0,9330,9332,888888"},
         "Título não encontrado ou não protestado: 9332, 888888."},
        {"ov_carta_protesto", {"P_DOCCOD=0"}, "Nenhum título informado para a carta de protesto."},
        {"ov_ficha_cliente", {"P_PARCOD=999999"}, "Cliente não encontrado: 999999."},
        // A party that is not a client.
        {"ov_ficha_cliente", {"P_PARCOD=9340"}, "Cliente não encontrado: 9340."},
        {"ov_ocorrencia_portaria_duplo",
         {"P_OCORRCOD=999999"},
         "Ocorrência de portaria não encontrada: 999999."},
    };
    // Each request is tried in three ways, as a document, as a workbook and through the viewer, so
    // no route may print part of what another refuses.
    for (const Caso &caso : casos) {
        const QString nome = QString::fromLatin1(caso.Relatorio);
        const QString recusa = QString::fromUtf8(caso.Recusa);
        SCOPED_TRACE(nome.toStdString() + " " + caso.Parametros.join(u' ').toStdString());
        const TParametrosRelatorio p(nome, caso.Parametros);
        // Caught by hand because EXPECT_THROW would prove only the type of the exception, and the
        // wording is what the user reads.
        try {
            Relatorio(nome).Documento(p);
            ADD_FAILURE() << "sem recusa";
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), recusa);
        }
        // A new folder for each case, removed at the end of the turn, so a workbook left by an
        // earlier case cannot affect the check that no file exists.
        QTemporaryDir pasta;
        const QString planilha = pasta.filePath(QStringLiteral("x.xlsx"));
        EXPECT_THROW(Relatorio(nome).Planilha(p, planilha), Exception);
        // The refusal must leave nothing behind, so the titles have to be checked before the
        // workbook is written, or the file removed again.
        EXPECT_FALSE(QFile::exists(planilha));

        // Through the viewer's request: the warning, and no file on the desktop.
        TRelatorioVisualizador pedido(nome);
        for (const QString &peca : caso.Parametros)
            pedido.AdicionarParametro(peca.section(u'=', 0, 0), peca.section(u'=', 1));
        // The refusal the report threw above reaches the user here as a warning, with the text
        // unchanged, and Gerar answers false in place of letting the exception out.
        EsperaMensagem(recusa, MENS_ADVERTENCIA);
        EXPECT_FALSE(pedido.Gerar(frPDF));
        // No request in this test succeeds, so the folder has to stay empty from the first case to
        // the last; a file left by one case would also fail those after it.
        EXPECT_TRUE(QDir(desktop_.Pasta()).entryList(QDir::Files).isEmpty());
    }
}

// The workbook of a document: its fields as rows (document, section, item, field, value), the
// same values the page prints.
TEST_F(RelatoriosDocumentosTest, PlanilhaComOsCamposDoDocumento)
{
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("carta.xlsx"));
    Relatorio(QStringLiteral("ov_carta_protesto"))
        .Planilha(TParametrosRelatorio(QStringLiteral("ov_carta_protesto"),
                                       {QStringLiteral("P_DOCCOD=0,9330,9331")}),
                  arquivo);
    QStringList linhas;
    // Each row becomes one string with a bar between cells, so an empty Item cell shows as two
    // bars together. toString() gives an empty text for a JSON value that is not a string, so an
    // amount such as "415,75" matches only when its cell is read back as text.
    for (const QJsonValue &linha : LeXLSX(arquivo).value(QStringLiteral("rows")).toArray()) {
        QStringList celulas;
        for (const QJsonValue &celula : linha.toArray())
            celulas << celula.toString();
        linhas << celulas.join(u'|');
    }
    // Stops the test here when no row was read, since first() may not be called on an empty list.
    ASSERT_FALSE(linhas.isEmpty());
    EXPECT_EQ(linhas.first(), QStringLiteral("Documento|Seção|Item|Campo|Valor"));
    // The first column repeats the document's title, with the client's name, on the rows checked
    // below, so it is put before each expected row.
    const QString carta = QStringLiteral("Carta de Protesto - MERCADO BOA VISTA LTDA|");
    // Fields of the whole letter leave Item empty, while the titles are numbered in request order:
    // 9330 is 1 and 9331, protested for 105,25, is 2. The list's contains() matches a complete
    // row, so a value under the wrong section or item fails.
    for (const QString &esperada :
         {carta + QStringLiteral("Empresa||Razão Social|EMPRESA TESTE"),
          carta + QStringLiteral("Carta||Órgão de protesto|2O TABELIONATO DE PROTESTO"),
          carta + QStringLiteral("Carta||Total a protestar|415,75"),
          carta + QStringLiteral("Títulos|1|Documento|NP-9330"),
          carta + QStringLiteral("Títulos|2|Vl.Protesto|105,25")})
        EXPECT_TRUE(linhas.contains(esperada)) << esperada.toStdString() << "\n"
                                               << linhas.join(u'\n').toStdString();
}

// A sheet longer than a page: the next page repeats the letterhead and names the client, and
// the last reference is printed.
TEST_F(RelatoriosDocumentosTest, FichaEmMaisDeUmaPagina)
{
    // A client of its own, so that the many references do not lengthen the sheet of 9301, which
    // another test expects on a single page.
    ExecutaSQL(QStringLiteral("insert into par (parcod, pardes, parfan, parcnpjcpf) values "
                              "(9304, 'CLIENTE DAS REFERENCIAS', 'REFERENCIAS', '52998224725')"));
    // This row is what makes the party a client; without it the sheet would be refused, as it is
    // for party 9340. The other fields stay unset, so the sheet is also drawn with nearly all of
    // its data missing.
    ExecutaSQL(QStringLiteral("insert into cli (cliparcod) values (9304)"));
    // Seventy references are too many for one page and still fit on two. A change in row height or
    // margins that alters this needs another number here.
    ExecutaSQL(QStringLiteral("insert into clir (clircliparcod, clircod, clircontato) select "
                              "9304, n, 'CONTATO ' || n from generate_series(1, 70) n"));
    const QString pdf = Pdf(QStringLiteral("ov_ficha_cliente"), {QStringLiteral("P_PARCOD=9304")});
    // Ends the test if the count differs, because the checks below read page 2.
    ASSERT_EQ(PdfProbe::PageCount(pdf), 2);
    const QString segunda = PdfProbe::PageText(pdf, 2);
    EXPECT_TRUE(segunda.contains(QStringLiteral("EMPRESA TESTE"))) << segunda.toStdString();
    EXPECT_TRUE(segunda.contains(QStringLiteral("00009304 - CLIENTE DAS REFERENCIAS")))
        << segunda.toStdString();
    EXPECT_TRUE(segunda.contains(QStringLiteral("CONTATO 70"))) << segunda.toStdString();
    EXPECT_TRUE(segunda.contains(QStringLiteral("Página 2 de 2"))) << segunda.toStdString();
    // Together with the check on page 2, this shows that the last reference was carried over and
    // not printed on both pages.
    EXPECT_FALSE(PdfProbe::PageText(pdf, 1).contains(QStringLiteral("CONTATO 70")));
}
