// Promissory notes in text mode: the frame against its golden bytes (a short and a long amount
// in words), the columns that must hold, the mark and layout rules, and what a printer gets that
// the text file does not.
#include "core/tests/ValidacaoTestSupport.h"

#include "finance/documents/PromissoriasTexto.h"
#include "platform/db/TQuery.h"
#include "platform/print/TRawPrinter.h"
#include "printing/engine/ImpressaoMatricial.h"
#include "testsupport/SaidaTextoTeste.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

struct TNotaTeste
{
    QString Numero = QStringLiteral("4510-1");
    double Valor = 10;
    QString Marca = QStringLiteral("X");
};

class PromissoriasTextoTest : public ValidacaoTest
{
protected:
    void SetUp() override
    {
        ValidacaoTest::SetUp();
        for (const char *sql : {
                 "insert into mun (muncod, mundes, munufsigla) values (9990351, 'SANTA BARBARA "
                 "D''OESTE', 'SP'), (9990352, 'VILA NOTA', 'MG') on conflict do nothing",
                 "update par set parmuncod = 9990351, parcnpjcpf = '98765432100' where parcod = "
                 "5001",
                 "insert into par (parcod, pardes, parcnpjcpf, parfan) values (88351, 'MERCADO "
                 "BOA VISTA LTDA', '12345678909', 'BOA VISTA') on conflict do nothing",
                 "insert into cli (cliparcod, cliruacob, clibaicob, climuncodcob) values (88351, "
                 "'RUA UM 1', 'CENTRO', 9990352) on conflict do nothing",
                 "drop table if exists notas_teste",
                 "create temp table notas_teste (ordem serial, empcod integer, clicod integer, "
                 "nfnum varchar(30), dtvenc date, valor numeric(14,2), rcacod integer, rcafan "
                 "varchar(40), chk varchar(1))",
             })
            ExecutaSQL(QString::fromUtf8(sql));
    }

    static void Insere(const TNotaTeste &n)
    {
        ExecutaSQL(QStringLiteral("insert into notas_teste (empcod, clicod, nfnum, dtvenc, valor, "
                                  "rcacod, rcafan, chk) values (5001, 88351, :0, '2026-09-15', "
                                  ":1, 77, 'JOAO', :2)"),
                   VarArrayOf({Variant(n.Numero), Variant(n.Valor), Variant(n.Marca)}));
    }

    // The bytes of ImprimePromissoriasTexto over the rows inserted so far.
    static QByteArray Imprime(const QString &destino, int layout = 0,
                              const QString &marca = QStringLiteral("chk"))
    {
        TQuery notas(&dbvux());
        notas.SQL().SetText(QStringLiteral("select * from notas_teste order by ordem"));
        notas.Open();
        TImpressaoMatricial saida(
            destino, TImpressaoMatricial::ArquivoNaAreaDeTrabalho(QStringLiteral("P.txt")));
        saida.ControleInicial.clear();
        saida.Iniciar();
        ImprimePromissoriasTexto(saida, notas, marca, layout);
        return saida.Dados();
    }

    TRelogioServidorFixo relogio_{QDateTime(QDate(2026, 3, 5), QTime(10, 0))};
    TAreaDeTrabalhoTeste area_;
};

} // namespace

// A short amount in words is one promise line (22 lines; the payee a person, whose CPF is shorter
// than a CNPJ); a long one wraps at 90 and adds a line per piece. Every line of the frame ends at
// column 95; the date in the place line is the server's, and a municipality with an apostrophe is
// written as it is.
TEST_F(PromissoriasTextoTest, NotaConfereComGolden)
{
    const struct
    {
        const char *caso;
        double valor;
        int linhas;
    } casos[] = {{"curta", 10, 22}, {"longa", 1987654.32, 24}};
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.caso);
        ExecutaSQL(QStringLiteral("delete from notas_teste"));
        TNotaTeste nota;
        nota.Valor = caso.valor;
        Insere(nota);
        const QByteArray dados = Imprime(TImpressaoMatricial::DestinoArquivo);
        EXPECT_EQ(ComparaComGoldenTexto(
                      dados, ArquivoGoldenTexto(QStringLiteral("src/finance/documents/tests"),
                                                QStringLiteral("promissoria"),
                                                QString::fromLatin1(caso.caso))),
                  QString());
        const TLeitorSaidaTexto leitor(dados);
        const QStringList linhas = leitor.Linhas(1);
        EXPECT_EQ(linhas.size(), caso.linhas);
        for (int i = 1; i < linhas.size() - 1; ++i)
            EXPECT_EQ(linhas[i].size(), 95) << "linha " << i + 1;
        EXPECT_EQ(linhas[1].mid(2, 17), QStringLiteral("| Numero: 4510-1 "));
        EXPECT_TRUE(linhas[1].endsWith(QStringLiteral("15 de setembro de 2026 |")));
        const QString lugar = QStringLiteral("SANTA BARBARA D'OESTE, 05 de março de 2026");
        EXPECT_EQ(linhas[caso.linhas - 4].mid(4, lugar.size()), lugar);
        EXPECT_GT(leitor.Procura(QStringLiteral("CPF/CNPJ:   123.456.789-09")).Linha, 0);
        EXPECT_GT(leitor.Procura(QStringLiteral("Endereco:   RUA UM 1 CENTRO VILA NOTA MG")).Linha,
                  0);
        EXPECT_FALSE(dados.contains('\f'));
    }
}

// The marks and the layout: a blank mark is skipped, no mark column prints every row, layout 1
// prints nothing; a payee name past the field is cut so the closing bar stays at column 95.
TEST_F(PromissoriasTextoTest, MarcasLayoutENomeLongo)
{
    TNotaTeste marcada;
    TNotaTeste emBranco;
    emBranco.Numero = QStringLiteral("4511-1");
    emBranco.Marca = QStringLiteral(" ");
    Insere(marcada);
    Insere(emBranco);
    const TLeitorSaidaTexto leitor(Imprime(TImpressaoMatricial::DestinoArquivo));
    EXPECT_EQ(leitor.Linhas(1).size(), 22);
    EXPECT_EQ(leitor.Procura(QStringLiteral("4511-1")).Linha, 0);
    EXPECT_EQ(TLeitorSaidaTexto(Imprime(TImpressaoMatricial::DestinoArquivo, 0, QString()))
                  .Linhas(1)
                  .size(),
              44);
    EXPECT_TRUE(Imprime(TImpressaoMatricial::DestinoArquivo, 1).isEmpty());

    ExecutaSQL(QStringLiteral("update par set pardes = :0 where parcod = 5001"),
               QString(60, QLatin1Char('N')));
    const TLeitorSaidaTexto longo(Imprime(TImpressaoMatricial::DestinoArquivo));
    const QString linha9 = longo.Linha(1, 9);
    EXPECT_EQ(linha9.size(), 95);
    EXPECT_TRUE(linha9.endsWith(QStringLiteral("NNNN|")));
}

// A printer gets the set-up once, before the first note, and a form feed after each note; the
// file gets neither. The whole run through ImprimePromissoriasArquivo to a port and to the file.
TEST_F(PromissoriasTextoTest, ImpressoraEArquivo)
{
    Insere(TNotaTeste{});
    TNotaTeste segunda;
    segunda.Numero = QStringLiteral("4512-2");
    Insere(segunda);
    QTemporaryDir portas;
    ASSERT_TRUE(portas.isValid());
    const QString porta = portas.filePath(QStringLiteral("lpt1.prn"));
    TRawPrinter::SetPortMap({{QStringLiteral("LPT1"), porta}});
    {
        TQuery notas(&dbvux());
        notas.SQL().SetText(QStringLiteral("select * from notas_teste order by ordem"));
        notas.Open();
        ImprimePromissoriasArquivo(0, QStringLiteral("LPT1"), notas, QStringLiteral("chk"));
    }
    TRawPrinter::SetPortMap({});
    QFile arquivoPorta(porta);
    ASSERT_TRUE(arquivoPorta.open(QIODevice::ReadOnly));
    const QByteArray impressora = arquivoPorta.readAll();
    ASSERT_TRUE(impressora.startsWith(ControlePromissorias()));
    EXPECT_EQ(impressora.count(ControlePromissorias()), 1);
    EXPECT_EQ(impressora.count('\f'), 2);
    EXPECT_TRUE(impressora.endsWith("\r\n\f"));
    EXPECT_EQ(TLeitorSaidaTexto(impressora).Paginas(), 2);

    TAbridorGravado abridor;
    {
        TQuery notas(&dbvux());
        notas.SQL().SetText(QStringLiteral("select * from notas_teste order by ordem"));
        notas.Open();
        ImprimePromissoriasArquivo(0, TImpressaoMatricial::DestinoArquivo, notas,
                                   QStringLiteral("chk"));
    }
    const QString arquivo = area_.Arquivo(QStringLiteral("Promissoria.txt"));
    ASSERT_EQ(abridor.Abertos, QStringList{arquivo});
    QFile texto(arquivo);
    ASSERT_TRUE(texto.open(QIODevice::ReadOnly));
    const QByteArray dados = texto.readAll();
    EXPECT_FALSE(dados.contains('\f'));
    EXPECT_FALSE(dados.contains('\x1b'));
    EXPECT_EQ(dados.count("\r\n"), 44);
}
