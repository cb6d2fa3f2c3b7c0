// The invoicing documents the program draws: each requested as its screen requests it, written
// to PDF on the desktop and read back; the documents a request names wrongly refused.
#include "core/tests/ValidacaoTestSupport.h"

#include "core/printing/RelatorioJasper.h"
#include "core/printing/RelatorioPrograma.h"
#include "reports/RelatoriosNotas.h"
#include "testsupport/PdfProbe.h"
#include "testsupport/PlanilhaLida.h"
#include "testsupport/SaidaTextoTeste.h"

#include <QJsonArray>

namespace {

// These codes stand a second time as literals in the statements of SetUpTestSuite and in the
// expected texts ("8311 MANUTENCAO PREVENTIVA", "Operação: 8310"), so a change here must be made
// there too.
constexpr int EmpresaNota = 8300;
constexpr int ClienteNota = 8301;
constexpr int UsuarioNota = 8302;
// Owns the one invoice issued by another company. That invoice has a letter, so its refusal can
// come only from the company sent, not from a letter being absent.
constexpr int OutraEmpresaNota = 8303;
constexpr int OperacaoNota = 8310;
constexpr int ManutencaoNota = 8311;
constexpr int InstalacaoNota = 8312;
constexpr int DuplicataNota = 8320;

// Nota gives this key to number 12345 only. The letter of that invoice must print it whole after
// "Chave de Acesso: ".
const QString ChaveNota = QStringLiteral("52261211222333000181550010000123451000000017");

class RelatoriosNotasTest : public ValidacaoTest
{
protected:
    // Runs once for the whole suite. The people, operation, services and title type are shared by
    // the tests, while each test inserts its own notes and letters through Nota, NotaServico and
    // Carta.
    static void SetUpTestSuite()
    {
        ValidacaoTest::SetUpTestSuite();
        // The rows of par come first because emp and cli carry their codes. The first statement
        // takes its city from mun, so with mun empty it would insert nothing and company 8300
        // would not exist. The texts are kept free of accents: fromLatin1 would turn each UTF-8
        // accent into two characters.
        for (const char *sql : {
                 "insert into par (parcod, pardes, parcnpjcpf, parierg, parrua, parbai, parcep, "
                 "parfone, parmuncod) select 8300, 'DISTRIBUIDORA NOTAS', '11222333000181', "
                 "'101010', 'AV DAS NOTAS 10', 'CENTRO', '74000-000', '6232220000', muncod from "
                 "mun order by muncod limit 1",
                 "insert into par (parcod, pardes, parcnpjcpf, parierg, parrua, parbai, parcep, "
                 "parfone) values (8301, 'MERCADO DESTINO', '52998224725', 'ISENTO', 'RUA DO "
                 "CLIENTE 5', 'VILA NOVA', '74100-000', '6233330000'), (8302, 'OPERADOR', null, "
                 "null, null, null, null, null), (8303, 'OUTRA EMPRESA', null, null, null, null, "
                 "null, null)",
                 "insert into emp (empparcod) values (8300), (8303)",
                 "insert into cli (cliparcod) values (8301)",
                 "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, opnfesp, "
                 "opnfsit) values (8310, 'PRESTACAO DE SERVICO', 'S', 'SE', 'G', 'NF', 'A')",
                 "insert into proserv (proservcod, proservdes, proservref, proservvl) values "
                 "(8311, 'MANUTENCAO PREVENTIVA', 'MAN', 60), (8312, 'INSTALACAO ELETRICA', "
                 "'INS', 20)",
                 "insert into tc (tccod, tcdes, tctdoc) values (8320, 'DUPLICATA NOTAS', 'DH')",
             })
            ExecutaSQL(QString::fromLatin1(sql));
    }

    void SetUp() override
    {
        ValidacaoTest::SetUp();
        // The session works as company 8300, the issuer of the tests' notes. The requests for the
        // draft and for the spreadsheets name no company, unlike those of the letters, which send
        // P_EMP.
        DefineEmpresaSessao(EmpresaNota);
        RegistrarRelatoriosNotas();
    }

    // An own invoice of the client, number `numero`; its code.
    static int Nota(int numero, int empresa = EmpresaNota)
    {
        // The insert returns the new code, which the tests need for the request and for the
        // refusal texts. The issue date is fixed at 2026-12-01 so that the letter can be compared
        // with "Emissão: 01/12/2026".
        return RetornaValorSQL(
                   QStringLiteral("insert into nf (nfempparcod, nfparcod, nfnum, nfserie, "
                                  "nfopnfcod, nfsta, nfdtemi, nfcadhorario, nftipoemissao, "
                                  "nfnfechave, nfvl) values (:0, :1, :2, '1', :3, 'FT', "
                                  "date '2026-12-01', now(), 'P', :4, 300) returning nfcod"),
                   VarArrayOf({empresa, ClienteNota, numero, OperacaoNota,
                               numero == 12345 ? ChaveNota : QString()}))
            .AsInteger();
    }

    // A service note of the client in `status`, number `numero`, with both services (60 and
    // 2 x 20), two instalments and an observation; its code.
    static int NotaServico(int numero, const char *status = "FT")
    {
        // The total of 100 has to agree with the rows inserted next: services 60 + 40 and
        // instalments 55 + 45. The issue date (2 December) differs from the entry date (1
        // December), so the expected "Emissão: 02/12/2026" tells which of the two is printed.
        const int serv =
            RetornaValorSQL(
                QStringLiteral(
                    "insert into serv (servempparcod, servsta, servcliparcod, servopnfcod, "
                    "servnfnum, servnfserie, servdtemi, servdtlanc, servtipofrete, servobs, "
                    "servvltotal, servcadhorario) values (:0, :1, :2, :3, :4, '1', date "
                    "'2026-12-02', date '2026-12-01', '1', 'SERVICO EXECUTADO NA SEDE DO "
                    "CLIENTE', 100, now()) returning servcod"),
                VarArrayOf(
                    {EmpresaNota, QString::fromLatin1(status), ClienteNota, OperacaoNota, numero}))
                .AsInteger();
        // One statement inserts both services, using :0 and :1 twice. Only the first has a
        // provider, so the second covers the empty provider. No unit value is stored here: the
        // 20,00 expected for the second agrees both with 40 / 2 and with the price of the service.
        ExecutaSQL(QStringLiteral("insert into servi (serviservempparcod, serviservcod, "
                                  "serviproservcod, serviqtde, servivltotal, serviprestcod) "
                                  "values (:0, :1, :2, 1, 60, :3), (:0, :1, :4, 2, 40, null)"),
                   VarArrayOf({EmpresaNota, serv, ManutencaoNota, UsuarioNota, InstalacaoNota}));
        // The due dates fall in different months and the values differ (55 and 45), so swapped or
        // repeated instalments would show in the draft.
        ExecutaSQL(QStringLiteral("insert into servplpg (servplpgpvcod, servplpgparc, "
                                  "servplpgtccod, servplpgv, servplpgdtvenc) values (:0, 1, :1, "
                                  "55, date '2027-01-05'), (:0, 2, :1, 45, date '2027-02-05')"),
                   VarArrayOf({serv, DuplicataNota}));
        return serv;
    }

    // A letter of the invoice (`servico` false) or of the service note, number `seq`, with one
    // row per sentence; its code.
    static int Carta(int documento, bool servico, int seq, const QStringList &frases)
    {
        // The document goes into one of two columns and the other is left null, which is what
        // tells an invoice's letter from a service note's. The date is the same for each letter,
        // so between two letters of one document only `seq` can decide which is the latest.
        const int carta =
            RetornaValorSQL(
                QStringLiteral("insert into nfcce (nfccenfcod, nfcceservcod, nfcceseq, "
                               "nfccecadusuparcod, nfccecadhorario) values (:0, :1, :2, :3, "
                               "timestamp '2026-12-10 14:30') returning nfccecod"),
                VarArrayOf({servico ? Variant::Null() : Variant(documento),
                            servico ? Variant(documento) : Variant::Null(), seq, UsuarioNota}))
                .AsInteger();
        // Sentences are numbered from 1, and the printed letter shows that number before the text
        // ("1 No campo..."). An empty list leaves a letter without rows, which
        // CartaRecusadaSemDocumentoOuSemCarta uses on purpose.
        for (int i = 0; i < frases.size(); ++i)
            ExecutaSQL(QStringLiteral("insert into nfccei (nfcceinfccecod, nfcceiseq, "
                                      "nfcceiitem, nfcceidescricao) values (:0, :1, 'OBS', :2)"),
                       VarArrayOf({carta, i + 1, frases.at(i)}));
        return carta;
    }

    // The request drawn to PDF on the desktop as the screens send it; the PDF's file.
    QString Pdf(const QString &relatorio, const QStringList &parametros)
    {
        // The message is announced before the request because it comes up while the request is
        // being carried out.
        EsperaMensagem(QStringLiteral("Arquivo gerado com sucesso na sua Área de trabalho."),
                       MENS_INFORMACAO);
        // EXPECT and not ASSERT: the fatal assertions of gtest work only in functions returning
        // void. After a failure the helper therefore goes on, and the caller receives whatever
        // file name was last recorded.
        EXPECT_TRUE(
            ExecutaJasperViewer(relatorio, parametros, QStringLiteral("PDF"), QStringLiteral("N")));
        // Taken right after the request, as it names the last file only. It must lie in the folder
        // of the `desktop` member, not anywhere else.
        const QString arquivo = UltimoArquivoRelatorioPrograma();
        EXPECT_TRUE(arquivo.startsWith(desktop.Pasta())) << arquivo.toStdString();
        return arquivo;
    }

    // Text of a page (0: the whole file) with its blanks and line ends made single spaces.
    static QString Texto(const QString &pdf, int pagina = 0)
    {
        // With the blanks reduced, an expected text may run across a wrapped line or across the
        // cells of a row. "8312 INSTALACAO ELETRICA 2 20,00 40,00" is matched this way although
        // each value stands in its own column.
        return (pagina == 0 ? PdfProbe::Text(pdf) : PdfProbe::PageText(pdf, pagina)).simplified();
    }

    // The refusal a document raises.
    static QString Recusa(const char *relatorio, const QStringList &parametros)
    {
        // Asks the registered report for its document directly, without a PDF, a file or a success
        // message, so a case needs no EsperaMensagem.
        const auto r = RelatorioJasperRegistrado(QString::fromLatin1(relatorio));
        // A name that is not registered gives a text of its own, so it can't be taken for an
        // accepted request, which gives an empty string.
        if (!r)
            return QStringLiteral("não registrado");
        // Only the program's Exception becomes a text to compare. Another kind of exception leaves
        // the helper and fails the test.
        try {
            r->Documento(TParametrosRelatorio(QString::fromLatin1(relatorio), parametros));
        } catch (const Exception &e) {
            return e.Message();
        }
        return QString();
    }

    // A member of the fixture, so each test has its own: gtest builds a new fixture object per
    // test, and this one exists before SetUp runs.
    TAreaDeTrabalhoTeste desktop;
};

} // namespace

// Both letters as their screens request them (company, the user's trade name, the document): the
// document's latest letter with its number and date, the document's number, series, issue date,
// key and recipient, every sentence whole (a long one wrapped over lines), the user in the
// footer; the earlier letter's sentences nowhere.
TEST_F(RelatoriosNotasTest, CartaDeCorrecaoDaNotaEDaNotaDeServico)
{
    // Long enough to need more than one line on the page. The test looks for it in one piece,
    // which works because Texto joins the lines again.
    const QString longa = QStringLiteral(
        "No campo observação, onde se lê: ENTREGA NO PERIODO DA MANHA CONFORME COMBINADO COM O "
        "COMPRADOR leia-se: ENTREGA NO PERIODO DA TARDE CONFORME COMBINADO COM O COMPRADOR E "
        "COM O GERENTE DA LOJA");
    const int nf = Nota(12345);
    // The earlier letter exists only to be left out. Its words "CARTA ANTERIOR" occur in no other
    // sentence, so the check at the end of the loop can search for them.
    Carta(nf, false, 1, {QStringLiteral("FRASE DA CARTA ANTERIOR")});
    Carta(nf, false, 2,
          {QStringLiteral("No campo Endereço do destinatário, onde se lê: RUA 1 leia-se: RUA "
                          "NOVA 200"),
           longa});
    const int serv = NotaServico(777);
    Carta(serv, true, 1,
          {QStringLiteral("Serviço:8311. No campo CFOP, onde se lê: 5933 leia-se: 6933")});

    struct Caso
    {
        const char *relatorio;
        int documento;
        QStringList esperados;
    };
    // The values are those of the inserts in printed form: CPF 52998224725 becomes 529.982.247-25,
    // and the letter's timestamp 2026-12-10 14:30 becomes "10/12/2026 14:30". The invoice must
    // show letter 2, the higher of its two numbers.
    const QList<Caso> casos = {
        {"ov_carta_correcao_nfcce",
         nf,
         {"CARTA DE CORREÇÃO", "Carta Nº 2", "Nota Fiscal: 12345", "Série: 1",
          "Emissão: 01/12/2026", "Carta de Correção: 2 de 10/12/2026 14:30",
          "Chave de Acesso: " + ChaveNota, "Destinatário: 8301 - MERCADO DESTINO",
          "CNPJ/CPF: 529.982.247-25", "DISTRIBUIDORA NOTAS", "CNPJ: 11.222.333/0001-81",
          "1 No campo Endereço do destinatário, onde se lê: RUA 1 leia-se: RUA NOVA 200",
          "2 " + longa, "Impresso por: OPERADOR CARTA"}},
        {"ov_carta_correcao_nfcce_serv",
         serv,
         {"CARTA DE CORREÇÃO - NOTA DE SERVIÇO", "Carta Nº 1", "Nota de Serviço: 777",
          "Emissão: 02/12/2026", "Destinatário: 8301 - MERCADO DESTINO",
          "1 Serviço:8311. No campo CFOP, onde se lê: 5933 leia-se: 6933",
          "Impresso por: OPERADOR CARTA"}},
    };
    for (const Caso &caso : casos) {
        // The code travels as P_NFCOD in both requests, even when the document is a service note.
        // P_USU is free text, printed as sent after "Impresso por: ", and names nobody in the
        // fixture.
        const QString pdf = Pdf(QString::fromLatin1(caso.relatorio),
                                {QStringLiteral("P_EMP=%1").arg(EmpresaNota),
                                 QStringLiteral("P_USU=OPERADOR CARTA"),
                                 QStringLiteral("P_NFCOD=%1").arg(caso.documento)});
        // The wrapped sentence must not push the letter onto a second page.
        EXPECT_EQ(PdfProbe::PageCount(pdf), 1) << caso.relatorio;
        PdfProbe::SaveArtefact(pdf, 1, QString::fromLatin1(caso.relatorio));
        const QString texto = Texto(pdf);
        for (const QString &esperado : caso.esperados)
            EXPECT_TRUE(texto.contains(esperado))
                << caso.relatorio << ": " << esperado.toStdString() << "\n"
                << texto.toStdString();
        EXPECT_FALSE(texto.contains(QStringLiteral("CARTA ANTERIOR"))) << caso.relatorio;
    }
}

// A letter is printed only for a document of the company sent that has one: a document of another
// company, a work copy (negative code), a document without a letter and a missing code are
// refused naming it; a letter saved without corrections says so.
TEST_F(RelatoriosNotasTest, CartaRecusadaSemDocumentoOuSemCarta)
{
    const int nf = Nota(501);
    Carta(nf, false, 1, {QStringLiteral("FRASE")});
    const int outra = Nota(502, OutraEmpresaNota);
    Carta(outra, false, 1, {QStringLiteral("FRASE")});
    const int semCarta = Nota(503);
    const int copia = -8504; // a work copy
    // Inserted by hand because Nota lets the database choose the code, and here it must be
    // negative. The copy belongs to the company sent and gets a letter, so the sign of its code is
    // the one reason left to refuse it.
    ExecutaSQL(QStringLiteral("insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, "
                              "nfopnfcod, nfsta, nfdtemi, nftipoemissao) values (:0, :1, :2, "
                              "504, '1', :3, 'FT', now(), 'P')"),
               VarArrayOf({copia, EmpresaNota, ClienteNota, OperacaoNota}));
    Carta(copia, false, 1, {QStringLiteral("FRASE")});
    const int serv = NotaServico(601);
    // Sends company 8300 for each document, including the one of company 8303, which is what makes
    // that request a mismatch.
    const auto p = [](int documento) {
        return QStringList{QStringLiteral("P_EMP=%1").arg(EmpresaNota), QStringLiteral("P_USU=X"),
                           QStringLiteral("P_NFCOD=%1").arg(documento)};
    };

    // An empty `recusa` means the request is accepted. Without P_NFCOD the code counts as 0 and
    // the refusal is "não encontrada: 0", while "abc" is refused earlier as an invalid parameter,
    // with the report and the piece named.
    const struct
    {
        const char *relatorio;
        QStringList parametros;
        QString recusa;
    } casos[] = {
        {"ov_carta_correcao_nfcce", p(nf), QString()},
        {"ov_carta_correcao_nfcce", p(outra),
         QStringLiteral("Nota Fiscal não encontrada: %1").arg(outra)},
        {"ov_carta_correcao_nfcce", p(copia),
         QStringLiteral("Nota Fiscal não encontrada: %1").arg(copia)},
        {"ov_carta_correcao_nfcce", p(semCarta),
         QStringLiteral("Nota Fiscal %1 não tem carta de correção.").arg(semCarta)},
        {"ov_carta_correcao_nfcce",
         {QStringLiteral("P_EMP=%1").arg(EmpresaNota)},
         QStringLiteral("Nota Fiscal não encontrada: 0")},
        {"ov_carta_correcao_nfcce_serv", p(serv),
         QStringLiteral("Nota de Serviço %1 não tem carta de correção.").arg(serv)},
        {"ov_carta_correcao_nfcce_serv", p(999999),
         QStringLiteral("Nota de Serviço não encontrada: 999999")},
        {"ov_carta_correcao_nfcce",
         {QStringLiteral("P_NFCOD=abc")},
         QStringLiteral("Parâmetro inválido no relatório ov_carta_correcao_nfcce: P_NFCOD=abc.")},
    };
    for (const auto &caso : casos)
        EXPECT_EQ(Recusa(caso.relatorio, caso.parametros), caso.recusa)
            << caso.relatorio << " " << caso.parametros.join(u' ').toStdString();

    // A letter without rows is not refused, unlike a document without a letter. It goes through
    // the full drawing, since what matters is the sentence printed in place of the corrections.
    const int vazia = Nota(505);
    Carta(vazia, false, 1, {});
    EXPECT_TRUE(Texto(Pdf(QStringLiteral("ov_carta_correcao_nfcce"), p(vazia)))
                    .contains(QStringLiteral("Nenhuma correção registrada nesta carta.")));
}

// The service note's draft as its screen requests it: two copies, each on its own page with the
// issuer, the note, its client and address, its services with quantity, unit and total values,
// the total, the instalments and the observation. A cancelled note has no draft.
TEST_F(RelatoriosNotasTest, RascunhoDaNotaDeServicoEmDuasVias)
{
    const int serv = NotaServico(888);
    TRelatorioVisualizador pedido(QStringLiteral("ov_rascunho_nfserv_2vias"));
    // The request carries the note's code alone, with no company and no user.
    pedido.AdicionarParametro(QStringLiteral("P_SERVCOD"), QString::number(serv));
    EsperaMensagem(QStringLiteral("Arquivo gerado com sucesso na sua Área de trabalho."),
                   MENS_INFORMACAO);
    ASSERT_TRUE(pedido.Gerar(frPDF));
    const QString pdf = UltimoArquivoRelatorioPrograma();
    // Fatal, because the loop below reads page 2 and has nothing to read if there is only one
    // page.
    ASSERT_EQ(PdfProbe::PageCount(pdf), 2);
    PdfProbe::SaveArtefact(pdf, 2, QStringLiteral("ov_rascunho_nfserv_2vias"));
    // Checked on both pages, so neither copy may be shortened. In the row of service 8312 the
    // quantity follows the name directly, as that service has no provider.
    const QStringList esperados = {"RASCUNHO DA NOTA FISCAL DE SERVIÇO",
                                   "DISTRIBUIDORA NOTAS",
                                   "Código: " + QString::number(serv),
                                   "Número: 888",
                                   "Emissão: 02/12/2026",
                                   "Operação: 8310 - PRESTACAO DE SERVICO",
                                   "Tipo de Frete: 1 - Destinatário",
                                   "Cliente: 8301 - MERCADO DESTINO",
                                   "CNPJ/CPF: 529.982.247-25",
                                   "RUA DO CLIENTE 5 - VILA NOVA",
                                   "8311 MANUTENCAO PREVENTIVA OPERADOR 1 60,00 60,00",
                                   "8312 INSTALACAO ELETRICA 2 20,00 40,00",
                                   "Total dos Serviços: 100,00",
                                   "1 05/01/2027 DUPLICATA NOTAS 55,00",
                                   "2 05/02/2027 DUPLICATA NOTAS 45,00",
                                   "SERVICO EXECUTADO NA SEDE DO CLIENTE"};
    for (int pagina = 1; pagina <= 2; ++pagina) {
        const QString texto = Texto(pdf, pagina);
        // Each page shows the mark "ª VIA" exactly twice, and the next check wants the page's own
        // number in front of it: "1ª VIA" on the first page and "2ª VIA" on the second.
        EXPECT_EQ(texto.count(QStringLiteral("ª VIA")), 2) << texto.toStdString();
        EXPECT_TRUE(texto.contains(QString::number(pagina) + QStringLiteral("ª VIA"))) << pagina;
        for (const QString &esperado : esperados)
            EXPECT_TRUE(texto.contains(esperado))
                << pagina << ": " << esperado.toStdString() << "\n"
                << texto.toStdString();
    }

    // Same contents as the valid note and only the status changed to EX, so the refusal depends on
    // the status alone. It reads like that of an unknown code.
    const int cancelada = NotaServico(889, "EX");
    EXPECT_EQ(Recusa("ov_rascunho_nfserv_2vias",
                     {QStringLiteral("P_USU=1"), QStringLiteral("P_SERVCOD=%1").arg(cancelada)}),
              QStringLiteral("Nota de Serviço não encontrada: %1").arg(cancelada));
}

// "Excel(XLS)": the letter's rows (tag, value read, value to read, sentence) and the draft's
// services, each with its titles.
TEST_F(RelatoriosNotasTest, PlanilhasDaCartaEDoRascunho)
{
    const int nf = Nota(701);
    const int carta = Carta(nf, false, 1, {QStringLiteral("FRASE UM")});
    // Carta fills only the item 'OBS' and the sentence, so the tag and the two values are added
    // here. The update has no row number and reaches every row of the letter, which is just one.
    ExecutaSQL(QStringLiteral("update nfccei set nfcceiitem = 'CEP_DESTINATARIO', "
                              "nfcceivaloranterior = '74000000', nfcceivaloratual = '74100000' "
                              "where nfcceinfccecod = :0"),
               carta);
    const int serv = NotaServico(702);
    // Draws one report as a spreadsheet and returns each row as its cells joined by "|", titles
    // first. The success message is announced anew for each call, since each call draws a file.
    const auto linhas = [this](const char *relatorio, const QStringList &parametros) {
        EsperaMensagem(QStringLiteral("Arquivo gerado com sucesso na sua Área de trabalho."),
                       MENS_INFORMACAO);
        EXPECT_TRUE(ExecutaJasperViewer(QString::fromLatin1(relatorio), parametros,
                                        QStringLiteral("XLS"), QStringLiteral("N")));
        const QString arquivo = UltimoArquivoRelatorioPrograma();
        // The format asked for is "XLS", yet the file written is an .xlsx, which is what LeXLSX
        // reads.
        EXPECT_TRUE(arquivo.endsWith(QStringLiteral(".xlsx"))) << arquivo.toStdString();
        QStringList texto;
        // QJsonValue::toString gives an empty string for a value that is not text, so a cell read
        // as a number would come out blank. The expected "1,00" and "60,00" therefore also hold
        // the cells to being text.
        for (const QJsonValue &linha : LeXLSX(arquivo).value(QStringLiteral("rows")).toArray()) {
            QStringList celulas;
            for (const QJsonValue &c : linha.toArray())
                celulas << c.toString();
            texto << celulas.join(u'|');
        }
        return texto;
    };
    EXPECT_EQ(linhas("ov_carta_correcao_nfcce", {QStringLiteral("P_NFCOD=%1").arg(nf)}),
              (QStringList{"Item|Campo|Onde se lê|Leia-se|Correção",
                           "1|CEP_DESTINATARIO|74000000|74100000|FRASE UM"}));
    // The quantity has two decimals here ("1,00"), while the printed draft shows "1". The "||" of
    // service 8312 is its empty provider, and the "|" closing each row is the empty observation.
    EXPECT_EQ(linhas("ov_rascunho_nfserv_2vias", {QStringLiteral("P_SERVCOD=%1").arg(serv)}),
              (QStringList{"Código|Serviço|Prestador|Qtde|Vl.Unit|Vl.Total|Obs.",
                           "8311|MANUTENCAO PREVENTIVA|OPERADOR|1,00|60,00|60,00|",
                           "8312|INSTALACAO ELETRICA||2,00|20,00|40,00|"}));
}
