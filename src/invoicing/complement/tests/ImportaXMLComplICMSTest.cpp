// A supplier's complement note read from an XML file written by our NF-e writer: the checks,
// the log lines and their colours, the items and header filled, and the refusals that leave the
// complement as it was.
#include "invoicing/complement/ImportaXMLComplICMS.h"
#include "ComplementoICMSTeste.h"
#include "core/forms/FormProcesso.h"
#include "documents/core/nfe_model/FisNFeClasses.h"
#include "documents/nfe/component/FisNFe.h"
#include "documents/nfe/tests/EscritaNFeTeste.h"
#include "documents/nfe/tests/NotasReferencia.h"
#include "documents/nfe/tests/VariantesNotaTeste.h"
#include "platform/ui/Button.h"
#include "testsupport/ArquivoTeste.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextEdit>

#include <algorithm>

namespace {

using namespace complemento_teste;

constexpr int FornecedorComplemento = 7021;
const QString CnpjFornecedor = QStringLiteral("12345678000195"); // the reference note's issuer
const QString CnpjEmpresa = QStringLiteral("11222333000181");    // and its recipient

// One line received by the import's log callback, kept with its colour so that refusals can be
// told from progress.
struct TLinhaLog
{
    QString texto;
    int cor;
};

// Prepares a supplier, a company and a base purchase that match the reference note, then imports
// files written by Arquivo or Grava. The importer works directly on `dados` and `itens`, so a test
// reads the result there and the messages in `log`.
class ImportaXMLComplICMSTest : public ComplementoICMSTest
{
protected:
    void SetUp() override
    {
        ComplementoICMSTest::SetUp();
        // The upsert makes the supplier's CNPJ equal to the file's issuer even when the partner
        // row already exists. The import looks the supplier up by that number.
        ExecutaSQL(QStringLiteral("insert into par (parcod, pardes, parcnpjcpf) values (:0, "
                                  "'FORNECEDOR XML', :1) on conflict (parcod) do update set "
                                  "parcnpjcpf = excluded.parcnpjcpf"),
                   VarArrayOf({FornecedorComplemento, CnpjFornecedor}));
        ExecutaSQL(QStringLiteral("insert into forn (forparcod) values (:0) on conflict do "
                                  "nothing"),
                   FornecedorComplemento);
        // The company must carry the CNPJ of the file's recipient, otherwise the import refuses
        // the note as meant for another company.
        ExecutaSQL(QStringLiteral("update par set parcnpjcpf = :0 where parcod = :1"),
                   VarArrayOf({CnpjEmpresa, Empresa}));
        // The inherited fixture creates this operation with status "G", which the import does not
        // accept; "GC" is accepted.
        ExecutaSQL(QStringLiteral("update opnf set opnfsta = 'GC' where opnfcod = :0"),
                   ComplEntradaOp);
        // the base invoice is a purchase from the supplier
        ExecutaSQL(QStringLiteral("update nf set nfparcod = :0, nfopnfcod = :1 where nfcod = :2"),
                   VarArrayOf({FornecedorComplemento, Compra, base}));
        // The items hold their own copy of the partner code, so it is changed together with the
        // invoice header.
        ExecutaSQL(QStringLiteral("update nfi set nfinfparcod = :0 where nfinfcod = :1"),
                   VarArrayOf({FornecedorComplemento, base}));
        ExecutaSQL(QStringLiteral("update uve_base set uvedispentr = 'S' where uveprocod in (:0, "
                                  ":1, :2)"),
                   VarArrayOf({ProdA, ProdB, ProdC}));
        // Clearing the supplier's codes first leaves exactly three links: A-1 to ProdA, B-1 to
        // ProdB and C-1 to ProdC. The import uses them to get from a line of the file to an item
        // of the base invoice.
        ExecutaSQL(QStringLiteral("delete from fpe where fpeforparcod = :0"),
                   FornecedorComplemento);
        ExecutaSQL(QStringLiteral("insert into fpe (fpeempparcod, fpeforparcod, fpeprocod, "
                                  "fpecodproforn) values (:0, :1, :2, 'A-1'), (:0, :1, :3, "
                                  "'B-1'), (:0, :1, :4, 'C-1')"),
                   VarArrayOf({Empresa, FornecedorComplemento, ProdA, ProdB, ProdC}));
        // Header and items are loaded last, so that they reflect the updates made above.
        dados = Dados(ComplEntradaOp);
        dados.Parceiro = FornecedorComplemento;
        itens = CarregaItensNotaBase(base);
    }

    // The supplier's note 321, series 1, of the normal regime: line 1 of "A-1" with ICMS and
    // ST, line 2 of "B-1" under CST 41, line 3 of "A-1" again; `ajuste`, then authorised.
    QString Arquivo(const std::function<void(TNFe &)> &ajuste = {})
    {
        TNFe nfe;
        PrepararNFeRegimeNormal(nfe, 3);
        nfe.ide.nNF = 321;
        nfe.ide.finNFe = TfinNFe::finNFe2;
        const char *codigos[] = {"A-1", "B-1", "A-1"};
        for (int i = 0; i < 3; ++i)
            nfe.det.Items(i)->prod.cProd = QString::fromLatin1(codigos[i]);
        fisnfe::TICMS &st = nfe.det.Items(0)->imposto.ICMS;
        st.CST = TCSTIcms::cst10;
        // The ST figures agree with each other: 50 x 12% = 6.
        st.vBCST = Currency(50);
        st.pICMSST = Currency(12);
        st.vICMSST = Currency(6);
        // The ICMS fields are zeroed because an exempt line carries none; its amount is expected
        // in nfivlisento instead.
        fisnfe::TICMS &isento = nfe.det.Items(1)->imposto.ICMS;
        isento.CST = TCSTIcms::cst41;
        isento.vBC = Currency(0);
        isento.pICMS = Currency(0);
        isento.vICMS = Currency(0);
        nfe.det.Items(2)->imposto.IPI.vIPI = Currency(1.5);
        // One day after the emission date, so a test can tell whether the exit date was read or
        // merely copied from the emission.
        nfe.ide.dhSaiEnt = QDateTime(QDate(2024, 12, 11), QTime(8, 0), Qt::UTC);
        // The adjustment comes after the defaults and before the authorisation, so it can override
        // any of them and the protocol belongs to the note as it is finally written.
        if (ajuste)
            ajuste(nfe);
        Autorizar(nfe);
        return Grava(Escrever(nfe).xml);
    }

    QString Grava(const QString &texto)
    {
        // The counter gives each file its own name, nota1.xml, nota2.xml and so on. A test may
        // create several files before importing the first, and none may overwrite another.
        return GravaArquivoTeste(pasta.filePath(QStringLiteral("nota%1.xml").arg(++arquivos)),
                                 texto);
    }

    bool Importa(const QString &arquivo)
    {
        // The log is emptied so that it holds the lines of the latest import only. `dados` and
        // `itens` are not reset here; a test that imports again must restore them itself.
        log.clear();
        TImportaXMLComplICMS importacao(fisNFe, dados, itens, [this](const QString &t, int cor) {
            log.push_back({t, cor});
        });
        return importacao.ImportaXML(arquivo);
    }

    // Joins the red lines in log order, one per row. An empty result means that nothing was
    // refused.
    QString Vermelhas() const
    {
        QStringList linhas;
        for (const auto &l : log)
            if (l.cor == CorLogVermelho)
                linhas << l.texto;
        return linhas.join(u'\n');
    }

    double Num(int item, const char *coluna) const
    {
        return itens[item].Valor(QString::fromLatin1(coluna)).AsFloat();
    }

    QTemporaryDir pasta;
    int arquivos = 0;
    TFisNFe fisNFe;
    TDadosComplICMS dados;
    std::vector<TItemComplICMS> itens;
    std::vector<TLinhaLog> log;
};

// A note of the normal regime: lines of one product add up, CST 41 exempt, ST from the line with
// an ST rate; header, key and protocol; the log's lines and colours; then saved, and the same
// file again is refused as a stored note.
TEST_F(ImportaXMLComplICMSTest, ImportaNotaDoFornecedorEDepoisRecusaAMesmaNota)
{
    ASSERT_TRUE(Importa(Arquivo())) << Vermelhas().toStdString();
    EXPECT_DOUBLE_EQ(Num(0, "nfibcicms"), 42);
    EXPECT_DOUBLE_EQ(Num(0, "nfivlicms"), 7.56);
    EXPECT_DOUBLE_EQ(Num(0, "nfialiqicms"), 18);
    EXPECT_DOUBLE_EQ(Num(0, "nfibcicmsst"), 50);
    EXPECT_DOUBLE_EQ(Num(0, "nfialiqicmsst"), 12);
    EXPECT_DOUBLE_EQ(Num(0, "nfivlicmsst"), 6);
    EXPECT_DOUBLE_EQ(Num(0, "nfivlipi"), 1.5);
    EXPECT_DOUBLE_EQ(Num(1, "nfivlisento"), 21);
    // The third item has no line in the file, so it stays unaltered.
    EXPECT_TRUE(itens[0].Alterado && itens[1].Alterado && !itens[2].Alterado);
    EXPECT_EQ(dados.Numero, 321);
    EXPECT_EQ(dados.Serie, QStringLiteral("1"));
    EXPECT_EQ(dados.Emissao.date(), QDate(2024, 12, 10));
    EXPECT_EQ(dados.Saida.date(), QDate(2024, 12, 11));
    // The stored key has the prefix "NFe" before its 44 digits, hence 47 characters.
    const QString chave = dados.NFe.value(QStringLiteral("nfechave")).AsString();
    EXPECT_TRUE(chave.startsWith(QStringLiteral("NFe35")) && chave.size() == 47)
        << chave.toStdString();
    EXPECT_EQ(dados.NFe.value(QStringLiteral("nfe_infprot_nprot")).AsString(),
              QStringLiteral("135240000000001"));
    EXPECT_EQ(dados.NFe.value(QStringLiteral("nfe_infprot_cstat")).AsString(),
              QStringLiteral("100"));
    EXPECT_EQ(dados.NFe.value(QStringLiteral("nfe_infprot_tpamb")).AsString(), QStringLiteral("2"));

    // Descriptions are padded to 55 characters: "PRODUTO DE TESTE 1" has 18 and gets 37 spaces,
    // "PRODUTO 7511" has 12 and gets 43. Each line of the file is followed by the product it was
    // matched to.
    const std::vector<std::pair<QString, int>> esperado{
        {QStringLiteral("1-NF: 321-10/12/2024"), CorLogPreto},
        {QStringLiteral("Validando Produtos"), CorLogPreto},
        {QStringLiteral("Ok             - A-1      - PRODUTO DE TESTE 1") + QString(55 - 18, u' '),
         CorLogVerde},
        {QStringLiteral("Orvalek     - %1     - PRODUTO %1").arg(ProdA) + QString(55 - 12, u' '),
         CorLogVerde},
        {QString(33, u'-'), CorLogVerde},
    };
    // Asserted before any indexing, because a shorter log would make the accesses below, from both
    // the start and the end, run out of range.
    ASSERT_GE(log.size(), esperado.size() + 6);
    for (size_t i = 0; i < esperado.size(); ++i) {
        EXPECT_EQ(log[i].texto, esperado[i].first) << i;
        EXPECT_EQ(log[i].cor, esperado[i].second) << i;
    }
    // The closing lines are counted from the end, so the lines in between can vary without
    // breaking the test.
    EXPECT_EQ(log[log.size() - 3].texto, QStringLiteral("+---------------------------+"));
    EXPECT_EQ(log.back().texto, QStringLiteral("Leitura de XML finalizada"));
    EXPECT_EQ(log.back().cor, CorLogVerde);

    const TComplICMSGravado g = GravaComplementoICMS(dados, itens, this);
    // An entry complement keeps the supplier's number from the file; it takes none from a
    // sequence.
    EXPECT_EQ(g.Numero, 321);
    EXPECT_EQ(Texto(QStringLiteral("select nfechave || '|' || nfe_infprot_nprot || '|' || "
                                   "to_char(nfe_infprot_dhrecbto, 'DD/MM/YYYY HH24:MI:SS') from "
                                   "nfe where nfenfcod = :0"),
                    g.Codigo),
              chave + QStringLiteral("|135240000000001|10/12/2024 10:05:30"));

    // Items and header are loaded afresh. What the second import leaves behind can then be told
    // from what the first one filled in, and a Numero of 0 shows that the header was not touched.
    itens = CarregaItensNotaBase(base);
    dados = Dados(ComplEntradaOp);
    dados.Parceiro = FornecedorComplemento;
    EXPECT_FALSE(Importa(Arquivo()));
    EXPECT_EQ(Vermelhas(), QStringLiteral("! NOTA: 321") + MensagemNotaCadastradaComplICMS);
    EXPECT_EQ(dados.Numero, 0);
    EXPECT_FALSE(itens[0].Alterado);
}

// Simples Nacional: CSOSN and its credit instead of the ICMS; no exit date in the file: the
// exit is the emission date.
TEST_F(ImportaXMLComplICMSTest, FornecedorDoSimplesSemDataDeSaida)
{
    ASSERT_TRUE(Importa(Arquivo([](TNFe &nfe) {
        nfe.emit.CRT = TCRT::crt1;
        nfe.ide.dhSaiEnt = DataHoraNaoInformada();
        for (const auto &d : nfe.det) {
            fisnfe::TICMS &icms = d->imposto.ICMS;
            // Assigning an empty TICMS drops the ICMS, ST and CST 41 values set by Arquivo;
            // otherwise they would remain beside the CSOSN.
            icms = fisnfe::TICMS();
            icms.CST = TCSTIcms::cstSN;
            icms.CSOSN = TCSOSNIcms::csosn101;
            icms.pCredSN = Currency(1.25);
            icms.vCredICMSSN = Currency(0.26);
        }
    }))) << Vermelhas().toStdString();
    EXPECT_EQ(itens[0].Valor(QStringLiteral("nficsosncod")).AsInteger(), 101);
    EXPECT_DOUBLE_EQ(Num(0, "nfialiqcredsn"), 1.25);
    // Each line has a credit of 21 x 1.25% = 0.26 after rounding. Both A-1 lines fall on this item
    // and it still holds 0.26, so the credit is not added up as the ICMS value is.
    EXPECT_DOUBLE_EQ(Num(0, "nfivlcredicmssn"), 0.26);
    // Null, not zero: the import writes no ICMS value for a line under CSOSN.
    EXPECT_TRUE(itens[0].Valor(QStringLiteral("nfivlicms")).IsNull());
    EXPECT_DOUBLE_EQ(Num(1, "nfivlisento"), 0);
    EXPECT_EQ(dados.Saida, dados.Emissao);
    EXPECT_EQ(dados.Saida.date(), QDate(2024, 12, 10));
}

// Every refusal is logged in red, answers false and leaves items and header as they were.
TEST_F(ImportaXMLComplICMSTest, RecusasNaoImportamNada)
{
    QFile f(Arquivo());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString texto = QString::fromUtf8(f.readAll());
    // Cuts off the XML declaration, which may stand only at the very start of a document. The
    // DOCTYPE cases put their own declaration and DOCTYPE before this text.
    const QString semDeclaracao = texto.mid(texto.indexOf(QStringLiteral("<nfeProc")));
    struct Caso
    {
        const char *nome;
        QString arquivo;
        QString vermelhas; // prefix of the red lines
    };
    // The first three cases change the note before it is written, and the others change the text,
    // since the writer would not produce such files. Any DOCTYPE is refused with one message,
    // whether or not its entity is used. An undeclared entity without a DOCTYPE is refused as
    // invalid XML instead. The unknown product also logs the dashed separator in red.
    const std::vector<Caso> casos{
        {"fornecedor desconhecido", Arquivo([](TNFe &n) {
             n.emit.CNPJCPF = QStringLiteral("99887766000155");
             n.emit.xNome = QStringLiteral("OUTRO");
         }),
         QStringLiteral("! Fornecedor: 99887766000155 - OUTRO não encontrado.")},
        {"outro destinatário",
         Arquivo([](TNFe &n) { n.dest.CNPJCPF = QStringLiteral("55666777000100"); }),
         QStringLiteral("Este XML não está destinada à esta empresa.\r\nDestinatário no "
                        "XML:55666777000100 - ")},
        {"produto fora da nota base",
         Arquivo([](TNFe &n) { n.det.Items(1)->prod.cProd = QStringLiteral("Z-9"); }),
         QStringLiteral("NAO CADASTRADO - Z-9      - PRODUTO DE TESTE 2") + QString(55 - 18, u' ') +
             QLatin1Char('\n') + QString(33, u'-')},
        {"DOCTYPE",
         Grava(QStringLiteral("<?xml version=\"1.0\"?>\n<!DOCTYPE nfeProc [<!ENTITY x "
                              "\"y\">]>\n") +
               semDeclaracao),
         QStringLiteral("XML com DOCTYPE não é aceito.")},
        {"entidade externa",
         Grava(QStringLiteral("<?xml version=\"1.0\"?>\n<!DOCTYPE nfeProc [<!ENTITY x SYSTEM "
                              "\"file:///etc/passwd\">]>\n") +
               QString(semDeclaracao)
                   .replace(QStringLiteral(">PRODUTO DE TESTE 1<"), QStringLiteral(">&x;<"))),
         QStringLiteral("XML com DOCTYPE não é aceito.")},
        {"entidade não declarada",
         Grava(QString(texto).replace(QStringLiteral(">PRODUTO DE TESTE 1<"),
                                      QStringLiteral(">&x;<"))),
         QStringLiteral("XML inválido")},
        {"não é uma NF-e", Grava(QStringLiteral("<?xml version=\"1.0\"?><outro>1</outro>")),
         QStringLiteral("Arquivo XML desconhecido")},
    };
    // These copies are put back before each case, so a change made by one import cannot hide or
    // cause a failure in the next.
    const TDadosComplICMS dadosAntes = dados;
    const auto itensAntes = itens;
    for (const Caso &c : casos) {
        dados = dadosAntes;
        itens = itensAntes;
        EXPECT_FALSE(Importa(c.arquivo)) << c.nome;
        // Only the beginning is compared, which leaves room for details after the fixed text, such
        // as those of a parsing error.
        EXPECT_TRUE(Vermelhas().startsWith(c.vermelhas))
            << c.nome << ": " << Vermelhas().toStdString();
        EXPECT_EQ(dados.Numero, 0) << c.nome;
        EXPECT_TRUE(dados.NFe.isEmpty()) << c.nome;
        EXPECT_TRUE(std::none_of(itens.begin(), itens.end(), [](const TItemComplICMS &i) {
            return i.Alterado;
        })) << c.nome;
    }
}

// What must stand before a file is chosen, in its order.
TEST_F(ImportaXMLComplICMSTest, CondicoesAntesDoArquivo)
{
    // With complete data there is no message, so each refusal below comes from the single field
    // its case changes.
    EXPECT_EQ(MensagemDe([&] { VerificaImportacaoXMLComplICMS(dados); }), QString());
    struct Caso
    {
        std::function<void(TDadosComplICMS &)> ajuste;
        QString mensagem;
    };
    const std::vector<Caso> casos{
        {[](TDadosComplICMS &d) { d.Parceiro = 0; },
         QStringLiteral("Selecione o Fornecedor da Nota fiscal Base antes de importar o arquivo "
                        "XML.")},
        {[](TDadosComplICMS &d) { d.NotaBase = 0; },
         QStringLiteral("Selecione a Nota fiscal Base antes de importar o arquivo XML.")},
        {[](TDadosComplICMS &d) { d.Operacao = 0; },
         QStringLiteral("Selecione a operação de nota fiscal antes de importar o arquivo XML.")},
        {[](TDadosComplICMS &d) { d.Operacao = Compra; }, // status "G"
         QStringLiteral("Só é possivel importar arquivos XML se a operação for \"Contábil\" ou "
                        "\"Gerencial Contábil\".")},
    };
    for (const Caso &c : casos) {
        // A fresh copy per case keeps the changes from piling up.
        TDadosComplICMS d = dados;
        c.ajuste(d);
        EXPECT_EQ(MensagemDe([&] { VerificaImportacaoXMLComplICMS(d); }), c.mensagem);
    }
}

// The import inside the processing window: each line in its colour after the time stamp, the
// window left open with "&Fechar" enabled.
TEST_F(ImportaXMLComplICMSTest, LinhasNaJanelaDeProcessamento)
{
    const QString arquivo =
        Arquivo([](TNFe &n) { n.det.Items(2)->prod.cProd = QStringLiteral("Z-9"); });
    // Starts as true, so the false expected below can only come from the import having run inside
    // the window.
    bool importou = true;
    TProcessamento p(
        [&](TFormProcesso *janela) {
            TImportaXMLComplICMS importacao(
                fisNFe, dados, itens,
                [janela](const QString &t, int cor) { janela->AdicionarMensagem(t, cor); });
            importou = importacao.ImportaXML(arquivo);
        },
        nullptr);
    p.Executar();
    EXPECT_FALSE(importou);
    ASSERT_NE(p.Janela(), nullptr);
    QTextEdit *memo = p.Janela()->MemoLog;
    // Finds the first line whose text after the time stamp begins with `inicio` and returns the
    // colour of that text.
    const auto cor = [memo](const QString &inicio) {
        for (QTextBlock b = memo->document()->begin(); b.isValid(); b = b.next()) {
            // A line without "] " gives -1 + 2 = 1, which the test for at least 2 rejects; with
            // the mark at index 9, the text starts at 11.
            const int pos = b.text().indexOf(QStringLiteral("] ")) + 2;
            if (pos >= 2 && b.text().mid(pos).startsWith(inicio)) {
                QTextCursor c(b);
                // A cursor's charFormat describes the character before it, so the position goes
                // one past the first letter. Without the +1 it would give the format of the
                // stamp's last space.
                c.setPosition(b.position() + pos + 1);
                return c.charFormat().foreground().color();
            }
        }
        // An invalid colour differs from every expected one, black included, so a missing line
        // fails the comparison.
        return QColor();
    };
    EXPECT_EQ(cor(QStringLiteral("1-NF: 321-10/12/2024")), QColor(0, 0, 0));
    EXPECT_EQ(cor(QStringLiteral("Ok             - A-1")), QColor(0, 128, 0));
    EXPECT_EQ(cor(QStringLiteral("NAO CADASTRADO - Z-9")), QColor(255, 0, 0));
    // One unknown product is enough to stop the import before the step that logs the insertion,
    // although other lines were accepted.
    EXPECT_FALSE(memo->toPlainText().contains(QStringLiteral("Inserindo nota")));
    EXPECT_TRUE(p.Janela()->bbFechar->Enabled());
    // The window outlives Executar, so the test closes it itself.
    p.Janela()->close();
}

} // namespace
