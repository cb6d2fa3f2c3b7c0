// Duplicatas in text mode: each layout against its golden bytes on a printer port, the text file
// without the set-up but with the in-line codes, the number of lines and form feeds of a run,
// the amount in words on layouts 0, 2 and 3 (whole, or the print refused) and the mark rule.
#include "core/tests/ValidacaoTestSupport.h"

#include "core/text/Extenso.h"
#include "core/text/Texto.h"
#include "finance/documents/DuplicatasTexto.h"
#include "platform/db/TQuery.h"
#include "platform/print/TRawPrinter.h"
#include "printing/engine/ImpressaoMatricial.h"
#include "testsupport/SaidaTextoTeste.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

// One bill row; the defaults are a bill of 1.234,56 of invoice 10520 (total 3.703,68).
struct TLinhaDuplicata
{
    double Valor = 1234.56;
    QString Documento = QStringLiteral("10520-1/2");
    QString Marca = QStringLiteral("X");
};

class DuplicatasTextoTest : public ValidacaoTest
{
protected:
    void SetUp() override
    {
        ValidacaoTest::SetUp();
        ASSERT_TRUE(portas_.isValid());
        TRawPrinter::SetPortMap({{QStringLiteral("LPT1"), Porta()}});
        for (const char *sql : {
                 "insert into mun (muncod, mundes, munufsigla) values (9990101, 'SÃO CARLOS', "
                 "'SP') on conflict do nothing",
                 "update par set pardes = 'EMPRESA TESTE', parfan = 'DISTRIBUIDORA TESTE', "
                 "parfone = '1633334444', parcel = '16999998888', parrua = 'AV. SAO CARLOS 100', "
                 "parbai = 'CENTRO', parierg = '637001234110', parmuncod = 9990101 "
                 "where parcod = 5001",
                 "drop table if exists duplicatas_teste",
                 "create temp table duplicatas_teste (ordem serial, dlan date, dvenc date, "
                 "documento varchar(40), valor numeric(14,2), nfnum integer, nfvc numeric(14,2), "
                 "cod_parcela integer, cprcod integer, pardes varchar(200), parcod integer, "
                 "cliruacob varchar(200), clibaicob varchar(60), clifonecob varchar(15), "
                 "clicepcob varchar(9), mundes varchar(60), munufsigla varchar(2), "
                 "locdes varchar(40), parcnpjcpf varchar(20), parierg varchar(20), "
                 "chk varchar(1))",
             })
            ExecutaSQL(QString::fromUtf8(sql));
    }

    void TearDown() override
    {
        TRawPrinter::SetPortMap({});
        ValidacaoTest::TearDown();
    }

    static void Insere(const TLinhaDuplicata &l)
    {
        ExecutaSQL(QStringLiteral(
                       "insert into duplicatas_teste (dlan, dvenc, documento, valor, nfnum, nfvc, "
                       "cod_parcela, cprcod, pardes, parcod, cliruacob, clibaicob, clifonecob, "
                       "clicepcob, mundes, munufsigla, locdes, parcnpjcpf, parierg, chk) values "
                       "('2026-02-08', '2026-03-10', :0, :1, 10520, 3703.68, 2, 88201, "
                       "'MERCADO BOA VISTA LTDA', 88001, 'RUA DAS FLORES 120', 'JARDIM AMÉRICA', "
                       "'1633221100', '13560-000', 'SÃO CARLOS', 'SP', 'VILA NOVA', "
                       "'11222333000181', '123456789', :2)"),
                   VarArrayOf({Variant(l.Documento), Variant(l.Valor), Variant(l.Marca)}));
    }

    QString Porta() const { return portas_.filePath(QStringLiteral("lpt1.prn")); }

    // What one run on `layout` delivers to `destino` (the port's file or the Desktop's).
    QByteArray Imprime(int layout, const QString &destino = QStringLiteral("LPT1"),
                       const QString &marca = QStringLiteral("chk"))
    {
        TQuery duplicatas(&dbvux());
        duplicatas.SQL().SetText(QStringLiteral("select * from duplicatas_teste order by ordem"));
        duplicatas.Open();
        ImprimeDuplicatasArquivo(duplicatas, marca, layout, destino);
        EXPECT_TRUE(duplicatas.Eof());
        QFile f(destino == TImpressaoMatricial::DestinoArquivo
                    ? area_.Arquivo(QStringLiteral("Duplicata.txt"))
                    : Porta());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    TAreaDeTrabalhoTeste area_;
    TAbridorGravado abridor_;
    QTemporaryDir portas_;
};

} // namespace

// One bill per layout on a port against its golden bytes (the set-up first), its lines and form
// feeds; the same run into "<Arquivo>" is those bytes without the set-up (the in-line SO, 15,
// ESC G and ESC H kept) and opens "Duplicata.txt".
TEST_F(DuplicatasTextoTest, LayoutsConferemComGolden)
{
    const struct
    {
        int layout;
        int linhas;
        int avancos;
        const char *codigoNaLinha;
    } casos[] = {{0, 32, 1, "\x1bG"}, {1, 39, 1, nullptr}, {2, 47, 0, "\x0e"}, {3, 45, 0, "\x0f"}};
    Insere(TLinhaDuplicata{});
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.layout);
        const QByteArray porta = Imprime(caso.layout);
        EXPECT_EQ(ComparaComGoldenTexto(
                      porta, ArquivoGoldenTexto(QStringLiteral("src/finance/documents/tests"),
                                                QStringLiteral("duplicata"),
                                                QString::number(caso.layout))),
                  QString());
        const QByteArray controle = ControleDuplicata(caso.layout);
        ASSERT_FALSE(controle.isEmpty());
        EXPECT_TRUE(porta.startsWith(controle));
        EXPECT_EQ(porta.count("\r\n"), caso.linhas);
        EXPECT_EQ(porta.count('\f'), caso.avancos);

        abridor_.Abertos.clear();
        const QByteArray arquivo = Imprime(caso.layout, TImpressaoMatricial::DestinoArquivo);
        EXPECT_EQ(arquivo, porta.mid(controle.size()));
        if (caso.codigoNaLinha) {
            EXPECT_TRUE(arquivo.contains(caso.codigoNaLinha));
        }
        EXPECT_EQ(abridor_.Abertos, QStringList{area_.Arquivo(QStringLiteral("Duplicata.txt"))});
    }
    // No layout of that number: nothing, not even the set-up.
    EXPECT_TRUE(Imprime(4).isEmpty());
}

// A run of two marked rows: layout 1 gives two 39-line bills each ended by a form feed, with one
// set-up at the start; layout 2 gives 94 lines without a form feed, the second bill right after
// line 47; a blank mark skips its row (on every layout), no mark column prints every row.
TEST_F(DuplicatasTextoTest, ContagemDeLinhasEMarcas)
{
    TLinhaDuplicata segunda;
    segunda.Documento = QStringLiteral("10520-1/3");
    TLinhaDuplicata desmarcada;
    desmarcada.Documento = QStringLiteral("55555-1/1");
    desmarcada.Marca = QStringLiteral(" ");
    for (const TLinhaDuplicata &l : {TLinhaDuplicata{}, segunda, desmarcada})
        Insere(l);

    const QByteArray layout1 = Imprime(1);
    EXPECT_EQ(layout1.count(ControleDuplicata(1)), 1);
    EXPECT_EQ(layout1.count("\r\n"), 78);
    EXPECT_EQ(layout1.count('\f'), 2);
    const TLeitorSaidaTexto leitor1(layout1);
    EXPECT_EQ(leitor1.Linhas(1).size(), 39);
    EXPECT_TRUE(leitor1.Linha(1, 13).startsWith(QStringLiteral("10520-1/2")));
    EXPECT_TRUE(leitor1.Linha(2, 13).startsWith(QStringLiteral("10520-1/3")));

    const QByteArray layout2 = Imprime(2);
    EXPECT_EQ(layout2.count("\r\n"), 94);
    EXPECT_EQ(layout2.count('\f'), 0);
    const TLeitorSaidaTexto leitor2(layout2);
    EXPECT_TRUE(leitor2.Linha(1, 14).contains(QStringLiteral("10520-1/2")));
    EXPECT_TRUE(leitor2.Linha(1, 47 + 14).contains(QStringLiteral("10520-1/3")));

    for (int layout = 0; layout <= 3; ++layout)
        EXPECT_FALSE(Imprime(layout).contains("55555")) << layout;
    EXPECT_TRUE(Imprime(3, QStringLiteral("LPT1"), QString()).contains("55555"));
}

// The amount in words, broken at spaces over the form's lines and printed whole: layout 0 on
// line 24 (130 characters, no accents), layout 2 on lines 32 and 34 (47), layout 3 on lines 33
// to 35 (30, no accents). An amount that does not fit refuses the whole print: nothing reaches
// the port and the message shows the amount. Layout 0 puts the invoice's total (not the bill's
// amount) under "FATURA".
TEST_F(DuplicatasTextoTest, ValorPorExtensoNosFormularios)
{
    const struct
    {
        int layout;
        double valor;
        QList<int> linhas; // where the amount goes; empty: it does not fit
        const char *recusa;
    } casos[] = {
        {0, 777777777.77, {24}, nullptr},    {0, 777777777777.77, {}, "1 linha de 130 caracteres"},
        {2, 777777.77, {32, 34}, nullptr},   {2, 7777777.77, {}, "2 linhas de 47 caracteres"},
        {3, 1234.56, {33, 34, 35}, nullptr}, {3, 777777.77, {}, "3 linhas de 30 caracteres"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(QStringLiteral("layout %1, %2").arg(c.layout).arg(c.valor).toStdString());
        ExecutaSQL(QStringLiteral("delete from duplicatas_teste"));
        QFile::remove(Porta());
        TLinhaDuplicata linha;
        linha.Valor = c.valor;
        Insere(linha);
        QString extenso = ValorPorExtenso(true, c.valor);
        if (c.layout != 2)
            extenso = RemoveAcentos(extenso, false, false);
        const int largura = c.layout == 0 ? 130 : c.layout == 2 ? 47 : 30;
        if (c.recusa) {
            try {
                Imprime(c.layout);
                ADD_FAILURE() << "impressa";
            } catch (const Exception &e) {
                EXPECT_EQ(e.Message(),
                          QStringLiteral("O valor por extenso não cabe no formulário da duplicata "
                                         "(%1):\r\n%2\r\nNenhuma duplicata foi impressa.")
                              .arg(QString::fromUtf8(c.recusa), extenso));
            }
            EXPECT_FALSE(QFile::exists(Porta()));
            continue;
        }
        const TLeitorSaidaTexto saida(Imprime(c.layout));
        QStringList impressas;
        for (int n : c.linhas) {
            const QString texto = c.layout == 0 ? saida.Texto(1, n, 6, largura).trimmed()
                                                : saida.Linha(1, n).trimmed();
            EXPECT_LE(texto.size(), largura) << n;
            if (!texto.isEmpty())
                impressas << texto;
        }
        EXPECT_EQ(impressas.join(QLatin1Char(' ')), extenso);
        EXPECT_GT(impressas.size(), c.layout == 0 ? 0 : 1);
        if (c.layout == 0) {
            EXPECT_EQ(saida.Linha(1, 24).size(), 136);
            EXPECT_TRUE(saida.Linha(1, 24).endsWith(QLatin1Char('|')));
            EXPECT_EQ(saida.Texto(1, 14, 6, 20).trimmed(), QStringLiteral("3.703,68"));
            EXPECT_EQ(saida.Texto(1, 14, 48, 20).trimmed(), QStringLiteral("777.777.777,77"));
            EXPECT_GT(saida.Procura(QStringLiteral("| EMPRESA TESTE")).Linha, 0);
            EXPECT_GT(saida.Procura(QStringLiteral("CNPJ: 11.222.333/0001-81")).Linha, 0);
        }
        if (c.layout == 2) {
            EXPECT_TRUE(saida.Linha(1, 33).isEmpty());
        }
    }
    EXPECT_EQ(QuebraExtensoDuplicata3(QStringLiteral("dez reais")),
              (QStringList{QStringLiteral("dez reais"), QString(), QString()}));
}
