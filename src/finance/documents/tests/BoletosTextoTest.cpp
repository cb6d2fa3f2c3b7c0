// Text-mode bank slips: each of the six layouts against its golden bytes, the computed
// instructions and the fields that must (or must not) be cut, the mark rule of the dispatch and
// the Banco do Brasil layout without its instructions.
#include "core/tests/ValidacaoTestSupport.h"

#include "finance/documents/BoletosTexto.h"
#include "finance/documents/RegistroTelasDocumentos.h"
#include "platform/db/TQuery.h"
#include "platform/print/TRawPrinter.h"
#include "platform/rtl/Exceptions.h"
#include "printing/engine/ImpressaoMatricial.h"
#include "sales/FaturamentoPVVarejo.h"
#include "testsupport/SaidaTextoTeste.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// One slip row; the defaults are a plain slip of 1.000,00.
struct TLinhaBoleto
{
    int Banco = 237;
    double Valor = 1000;
    QString Documento = QStringLiteral("10520-1/2");
    QString Sacado = QStringLiteral("MERCADO BOA VISTA LTDA");
    QString Documento_CPFCNPJ = QStringLiteral("11222333000181");
    QString Rua = QStringLiteral("RUA DAS FLORES 120");
    QString Marca = QStringLiteral("X");
};

class BoletosTextoTest : public ValidacaoTest
{
protected:
    void SetUp() override
    {
        ValidacaoTest::SetUp();
        ExecutaSQL(QStringLiteral("drop table if exists boletos_teste"));
        ExecutaSQL(QStringLiteral(
            "create temp table boletos_teste (ordem serial, cprpgdvenc date, cprdlan date, "
            "documento varchar(60), cprpgv numeric(14,2), tcban integer, pardes varchar(200), "
            "parcnpjcpf varchar(20), cliruacob varchar(200), clibaicob varchar(60), "
            "clicepcob varchar(9), mundes varchar(60), munufsigla varchar(2), "
            "nfrcaparcod integer, apelido varchar(60), nfpvcarcod integer, marca varchar(1))"));
        ExecutaSQL(QStringLiteral("delete from bol2"));
        ExecutaSQL(QStringLiteral("delete from bol"));
        ExecutaSQL(QStringLiteral(
            "insert into bol2 (bolcod, bolmulta, boljuros, boldiasprot, bollin1, bollin2, "
            "bollin3, bollin4, bollin5, bollin6) values (1, 0.02, 0.06, 5, 'LINHA 1', "
            "'LINHA 2', 'LINHA 3', 'NAO RECEBER APOS 30 DIAS.', '', 'SAC 0800 000 0000')"));
        ExecutaSQL(QStringLiteral("insert into bol (bolcodban, bollinhalivre) values "
                                  "(104, 'CONCEDER ABATIMENTO SOMENTE COM AUTORIZACAO.'), "
                                  "(409, 'APOS O VENCIMENTO PAGAVEL SOMENTE NO UNIBANCO.')"));
    }

    static void Insere(const TLinhaBoleto &l)
    {
        ExecutaSQL(
            QStringLiteral(
                "insert into boletos_teste (cprpgdvenc, cprdlan, documento, cprpgv, "
                "tcban, pardes, parcnpjcpf, cliruacob, clibaicob, clicepcob, mundes, "
                "munufsigla, nfrcaparcod, apelido, nfpvcarcod, marca) values ('2026-03-10', "
                "'2026-02-08', :0, :1, :2, :3, :4, :5, 'CENTRO', '13560-000', "
                "'SAO CARLOS', 'SP', 77, 'JOAO', 345, :6)"),
            VarArrayOf({Variant(l.Documento), Variant(l.Valor), Variant(l.Banco), Variant(l.Sacado),
                        Variant(l.Documento_CPFCNPJ), Variant(l.Rua), Variant(l.Marca)}));
    }

    // The bytes of ImprimeBoletosTexto over the rows inserted so far (the text file's output).
    static QByteArray Imprime(const QString &marca = QString(), int banco = 0)
    {
        TQuery boletos(&dbvux());
        boletos.SQL().SetText(QStringLiteral(
            "select cprpgdvenc, cprdlan, documento, cprpgv, tcban, pardes, parcnpjcpf, "
            "cliruacob, clibaicob, clicepcob, mundes, munufsigla, nfrcaparcod, apelido, "
            "nfpvcarcod, marca from boletos_teste order by ordem"));
        boletos.Open();
        TImpressaoMatricial saida(
            TImpressaoMatricial::DestinoArquivo,
            TImpressaoMatricial::ArquivoNaAreaDeTrabalho(QStringLiteral("Boleto.txt")));
        saida.Iniciar();
        ImprimeBoletosTexto(saida, boletos, marca, banco);
        EXPECT_TRUE(boletos.Eof());
        return saida.Dados();
    }

    static QByteArray ImprimeUm(const TLinhaBoleto &linha)
    {
        ExecutaSQL(QStringLiteral("delete from boletos_teste"));
        Insere(linha);
        return Imprime();
    }

    TAreaDeTrabalhoTeste area_;
};

} // namespace

// One slip of 1.000,00 per layout against its golden bytes: the number of lines, the field
// columns, the rates of each bank (daily interest 2,67 at 8% a month, 2,00 at 6%) and the
// closing form feed.
TEST_F(BoletosTextoTest, LayoutsConferemComGolden)
{
    const struct
    {
        int banco;
        const char *caso;
        int linhas;
        const char *juros;
    } casos[] = {{1, "bb", 23, "NAO DISPENSAR MORA DE R$ 2,00 POR DIA DE ATRASO."},
                 {104, "104", 23, "NAO DISPENSAR MORA DE R$ 2,00 POR DIA DE ATRASO."},
                 {237, "237", 24, "NAO DISPENSAR MORA DE R$ 2,67 POR DIA DE ATRASO."},
                 {356, "356", 23, "NAO DISPENSAR MORA DE R$ 2,00 POR DIA DE ATRASO."},
                 {399, "399", 25, "NAO DISPENSAR MORA DE R$ 2,00 POR DIA DE ATRASO."},
                 {409, "409", 25, "NAO DISPENSAR MORA DE R$ 2,00 POR DIA DE ATRASO."}};
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.caso);
        TLinhaBoleto linha;
        linha.Banco = caso.banco;
        const QByteArray dados = ImprimeUm(linha);
        EXPECT_EQ(ComparaComGoldenTexto(
                      dados,
                      ArquivoGoldenTexto(QStringLiteral("src/finance/documents/tests"),
                                         QStringLiteral("boleto"), QString::fromLatin1(caso.caso))),
                  QString());
        EXPECT_EQ(dados.count("\r\n"), caso.linhas);
        EXPECT_TRUE(dados.endsWith("\r\n\f"));
        EXPECT_EQ(dados.count('\f'), 1);
        const TLeitorSaidaTexto leitor(dados);
        EXPECT_GT(leitor.Procura(QString::fromLatin1(caso.juros)).Linha, 0);
        EXPECT_GT(leitor.Procura(QStringLiteral("COBRAR R$ 20,00 DE MULTA APOS VENCIMENTO.")).Linha,
                  0);
    }
}

// The fields read on paper: the amount's last column on 237, the Banco do Brasil instructions
// computed or replaced by the stored lines, CPF and CNPJ formatted, a long document number not
// cut on 237, 356's address cut at 127 and its name not, no free line of 104 -> 90 spaces.
TEST_F(BoletosTextoTest, CamposNoPapel)
{
    {
        const TLeitorSaidaTexto leitor(ImprimeUm(TLinhaBoleto{}));
        EXPECT_EQ(leitor.Linha(1, 9), QString(117, QLatin1Char(' ')) + QStringLiteral("1.000,00"));
        EXPECT_EQ(leitor.Linha(1, 13).trimmed(),
                  QStringLiteral("COBRAR R$ 20,00 DE MULTA APOS VENCIMENTO."));
        EXPECT_EQ(leitor.Linha(1, 22),
                  QStringLiteral("MERCADO BOA VISTA LTDA CNPJ/CPF: 11.222.333/0001-81"));
        EXPECT_EQ(leitor.Linha(1, 23),
                  QStringLiteral("RUA DAS FLORES 120 CENTRO 13560-000 SAO CARLOS-SP"));
        EXPECT_EQ(leitor.Linha(1, 17).trimmed(), QStringLiteral("R.C.A.: JOAO-77 Car: 345"));
    }
    {
        TLinhaBoleto linha;
        linha.Banco = 1;
        linha.Documento_CPFCNPJ = QStringLiteral("12345678909");
        const TLeitorSaidaTexto leitor(ImprimeUm(linha));
        EXPECT_EQ(leitor.Linha(1, 14).trimmed(),
                  QStringLiteral("PROTESTAR COM 05 (CINCO) DIAS APOS VENCIMENTO."));
        EXPECT_EQ(leitor.Linha(1, 15), QStringLiteral("NAO RECEBER APOS 30 DIAS."));
        EXPECT_EQ(leitor.Linha(1, 21),
                  QStringLiteral("MERCADO BOA VISTA LTDA CNPJ/CPF: 123.456.789-09"));
    }
    {
        ExecutaSQL(QStringLiteral("update bol2 set bolmulta = 0, boljuros = 0, boldiasprot = 0"));
        TLinhaBoleto linha;
        linha.Banco = 1;
        const TLeitorSaidaTexto leitor(ImprimeUm(linha));
        const QStringList esperadas = {QStringLiteral("LINHA 1"),
                                       QStringLiteral("LINHA 2"),
                                       QStringLiteral("LINHA 3"),
                                       QStringLiteral("NAO RECEBER APOS 30 DIAS."),
                                       QString(),
                                       QStringLiteral("SAC 0800 000 0000")};
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(leitor.Linha(1, 12 + i), esperadas[i]) << i;
    }
    {
        TLinhaBoleto linha;
        linha.Documento = QStringLiteral("123456789012345678901234-1/2");
        const TLeitorSaidaTexto leitor(ImprimeUm(linha));
        EXPECT_EQ(leitor.Texto(1, 7, 36),
                  linha.Documento + QString(9, QLatin1Char(' ')) + QStringLiteral("N"));
    }
    {
        TLinhaBoleto linha;
        linha.Banco = 356;
        linha.Sacado = QString(90, QLatin1Char('S'));
        linha.Rua = QString(130, QLatin1Char('R'));
        const TLeitorSaidaTexto leitor(ImprimeUm(linha));
        EXPECT_EQ(leitor.Linha(1, 21), linha.Sacado + QStringLiteral("11.222.333/0001-81"));
        EXPECT_EQ(leitor.Linha(1, 22), QString(127, QLatin1Char('R')));
    }
    {
        ExecutaSQL(QStringLiteral("delete from bol"));
        TLinhaBoleto linha;
        linha.Banco = 104;
        const TLeitorSaidaTexto leitor(ImprimeUm(linha));
        EXPECT_EQ(leitor.Linha(1, 15), QString(90, QLatin1Char(' ')));
    }
}

// With a mark column only the marked rows of the bank passed are printed: a marked 104 row and
// an unmarked 237 row are skipped when passing 237; a bank without a layout prints nothing.
TEST_F(BoletosTextoTest, MarcaEBancoDoPasse)
{
    TLinhaBoleto b104;
    b104.Banco = 104;
    TLinhaBoleto marcado;
    marcado.Documento = QStringLiteral("111-1/1");
    TLinhaBoleto desmarcado;
    desmarcado.Documento = QStringLiteral("222-1/1");
    desmarcado.Marca = QString();
    TLinhaBoleto semLayout;
    semLayout.Banco = 341;
    for (const TLinhaBoleto &l : {b104, marcado, desmarcado, semLayout})
        Insere(l);
    const QByteArray marcados = Imprime(QStringLiteral("marca"), 237);
    EXPECT_EQ(marcados.count('\f'), 1);
    EXPECT_TRUE(marcados.contains("111-1/1"));
    // Without a mark column every row with a layout.
    EXPECT_EQ(Imprime().count('\f'), 3);
}

// No Banco do Brasil instructions: the message, a silent abort and not one slip written, also
// of the rows before the Banco do Brasil one.
TEST_F(BoletosTextoTest, BancoBrasilSemInstrucoesNaoEscreve)
{
    ExecutaSQL(QStringLiteral("delete from bol2"));
    Insere(TLinhaBoleto{});
    TLinhaBoleto bb;
    bb.Banco = 1;
    Insere(bb);
    EsperaMensagem(QStringLiteral("É necessário configurar o Layout Banco do Brasil."),
                   MENS_INFORMACAO);
    TQuery boletos(&dbvux());
    boletos.SQL().SetText(QStringLiteral("select * from boletos_teste order by ordem"));
    boletos.Open();
    TImpressaoMatricial saida(
        TImpressaoMatricial::DestinoArquivo,
        TImpressaoMatricial::ArquivoNaAreaDeTrabalho(QStringLiteral("Boleto.txt")));
    saida.Iniciar();
    EXPECT_THROW(ImprimeBoletosTexto(saida, boletos, QString(), 0), EAbort);
    EXPECT_TRUE(saida.Dados().isEmpty());
}

namespace {

constexpr int ClienteBoletos = 88001;
constexpr int Carregamento = 900;

// Two invoices of loading 900 of the test company: 7001 with slips of two 237 collection types,
// one of 104 and a cancelled one; 7002 with one 237 slip. The company's 237 slips go to LPT1.
class CarregamentoBoletosTest : public BoletosTextoTest
{
protected:
    void SetUp() override
    {
        BoletosTextoTest::SetUp();
        ASSERT_TRUE(portas_.isValid());
        TRawPrinter::SetPortMap({{QStringLiteral("LPT1"), Porta()}});
        for (const char *sql : {
                 "delete from cprpg where cprpgcprcod in (88201, 88202)",
                 "delete from cpr where cprcod in (88201, 88202)",
                 "delete from nf where nfnum in (7001, 7002) and nfparcod = 88001",
                 "delete from esi",
                 "insert into mun (muncod, mundes, munufsigla) values (9990001, 'VILA BOLETO', "
                 "'SP') on conflict do nothing",
                 "insert into par (parcod, pardes, parcnpjcpf) values (88001, 'CLIENTE BOLETO', "
                 "'12345678909') on conflict do nothing",
                 "insert into cli (cliparcod, cliruacob, clibaicob, clicepcob, climuncodcob) "
                 "values (88001, 'RUA UM 1', 'CENTRO', '13560-000', 9990001) on conflict do "
                 "nothing",
                 "insert into ban (bancod, bandes) values (1, 'BRASIL'), (104, 'CAIXA'), "
                 "(237, 'BRADESCO') on conflict do nothing",
                 "insert into tc (tccod, tcdes, tctdoc, tcban) values (88101, 'BRADESCO A', "
                 "'BO', 237), (88102, 'BRADESCO B', 'BO', 237), (88103, 'CAIXA', 'BO', 104), "
                 "(88104, 'BRASIL', 'BO', 1) on conflict do nothing",
                 "insert into esi (esiempparcod, esiserv, esilay, esiimp) values (5001, 'BO', "
                 "237, ' LPT1 ')",
                 "insert into car (carcod, carempparcod) values (900, 5001) on conflict do "
                 "nothing",
                 "insert into nf (nfempparcod, nfparcod, nfnum, nfserie, nfpvcarcod) values "
                 "(5001, 88001, 7001, '1', 900), (5001, 88001, 7002, '1', 900)",
                 "insert into cpr (cprempparcod, cprcod, cprparcod, cprdocnum, cprdocserie, "
                 "cprdlan) values (5001, 88201, 88001, 7001, '1', '2026-02-08'), (5001, 88202, "
                 "88001, 7002, '1', '2026-02-09')",
                 "insert into cprpg (cprpgcprempparcod, cprpgcprcod, cprpgcod, cprpgv, "
                 "cprpgtccod, cprpgsta, cprpgdvenc) values (5001, 88201, 1, 100, 88101, 'A', "
                 "'2026-03-10'), (5001, 88201, 2, 200, 88102, 'A', '2026-04-10'), (5001, 88201, "
                 "3, 300, 88103, 'A', '2026-05-10'), (5001, 88201, 4, 400, 88101, 'X', "
                 "'2026-06-10'), (5001, 88202, 1, 500, 88101, 'A', '2026-03-11')",
             })
            ExecutaSQL(QString::fromUtf8(sql));
    }

    void TearDown() override
    {
        TRawPrinter::SetPortMap({});
        LimpaImpressoesVendas();
        BoletosTextoTest::TearDown();
    }

    QString Porta() const { return portas_.filePath(QStringLiteral("lpt1.prn")); }
    QString Porta2() const { return portas_.filePath(QStringLiteral("lpt2.prn")); }

    static QByteArray Le(const QString &caminho)
    {
        QFile f(caminho);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    static QString Arquivo()
    {
        return TImpressaoMatricial::ArquivoNaAreaDeTrabalho(QStringLiteral("Boleto.txt"));
    }

    static QString Aviso(const char *tipos)
    {
        return QStringLiteral("Coloque o Layout do \"") + QString::fromUtf8(tipos) +
               QStringLiteral("\" na impressora e clique \"OK\"");
    }

    TAbridorGravado abridor_;
    QTemporaryDir portas_;
};

} // namespace

// The loading's banks one by one, on the company's esi printers with the set-up: 104, then 237
// with its two collection types in one pass; every slip a page of 24 (104: 23) lines with its
// form feed, the cancelled instalment left out, in due-date order.
TEST_F(CarregamentoBoletosTest, UmPassePorBanco)
{
    ExecutaSQL(QStringLiteral("insert into esi (esiempparcod, esiserv, esilay, esiimp) values "
                              "(5001, 'BO', 104, 'LPT2')"));
    TRawPrinter::SetPortMap(
        {{QStringLiteral("LPT1"), Porta()}, {QStringLiteral("LPT2"), Porta2()}});
    EsperaMensagem(Aviso("CAIXA"), MENS_INFORMACAO);
    EsperaMensagem(Aviso("BRADESCO A, BRADESCO B"), MENS_INFORMACAO);
    ImprimeBoletosCarregamento(Carregamento, QString(), true);
    const QByteArray caixa = Le(Porta2());
    ASSERT_TRUE(caixa.startsWith(ControleBoletos()));
    EXPECT_EQ(caixa.count('\f'), 1);
    EXPECT_EQ(caixa.count("\r\n"), 23);
    const QByteArray porta = Le(Porta());
    ASSERT_TRUE(porta.startsWith(ControleBoletos()));
    const QByteArray slips = porta.mid(ControleBoletos().size());
    EXPECT_EQ(slips.count('\f'), 3);
    EXPECT_EQ(slips.count("\r\n"), 3 * 24);
    const TLeitorSaidaTexto leitor(slips);
    EXPECT_EQ(leitor.Texto(1, 7, 36, 8), QStringLiteral("7001-1/1"));
    EXPECT_EQ(leitor.Texto(2, 7, 36, 8), QStringLiteral("7002-1/1"));
    EXPECT_EQ(leitor.Texto(3, 7, 36, 8), QStringLiteral("7001-1/2"));
    EXPECT_EQ(leitor.Procura(QStringLiteral("7001-1/4")).Linha, 0);
    EXPECT_EQ(leitor.Linha(1, 22), QStringLiteral("CLIENTE BOLETO CNPJ/CPF: 123.456.789-09"));
    EXPECT_FALSE(QFile::exists(Arquivo()));
}

// The origins of a run: the given invoices instead of the loading (loading 0 from the counter
// screen, through the sales registry), a loading 0 without invoices prints nothing, an empty
// loading warns, a cancelled printer choice stops the run, and without the Banco do Brasil
// instructions nothing is printed at all.
TEST_F(CarregamentoBoletosTest, OrigensDaImpressao)
{
    RegistrarTelasDocumentos();
    const TChaveNotaPV nota{7002, QStringLiteral("1"), ClienteBoletos, EmpresaTeste};
    ::ImprimeBoletosCarregamento(0, TImpressaoMatricial::DestinoArquivo, false, {nota});
    const QByteArray arquivo = Le(Arquivo());
    EXPECT_EQ(arquivo.count('\f'), 1);
    EXPECT_TRUE(arquivo.contains("7002-1/1"));
    EXPECT_FALSE(arquivo.contains("\x1b"));
    EXPECT_EQ(abridor_.Abertos, QStringList{Arquivo()});

    QFile::remove(Arquivo());
    ImprimeBoletosCarregamento(0, TImpressaoMatricial::DestinoArquivo, true);
    EXPECT_FALSE(QFile::exists(Arquivo()));

    EsperaMensagem(QStringLiteral("Não existem parcelas a serem impressas!"));
    ImprimeBoletosCarregamento(901, TImpressaoMatricial::DestinoArquivo, true);

    // No printer for 104 and the dialog cancelled: the run stops, nothing written.
    dialogs.AnswerForm(QStringLiteral("TFormImpressoras"), [](TForm &) { return mrCancel; });
    ImprimeBoletosCarregamento(Carregamento, QString(), false);
    EXPECT_FALSE(QFile::exists(Porta()));

    ExecutaSQL(QStringLiteral("delete from bol2"));
    ExecutaSQL(QStringLiteral("update cprpg set cprpgtccod = 88104 where cprpgcprcod = 88202"));
    EsperaMensagem(QStringLiteral("É necessário configurar o Layout Banco do Brasil."),
                   MENS_INFORMACAO);
    ImprimeBoletosCarregamento(Carregamento, QString(), false);
    EXPECT_FALSE(QFile::exists(Porta()));
    EXPECT_FALSE(QFile::exists(Arquivo()));
}

// The print screen's run to "<Arquivo>": the banks of the list in order (237 on two rows is one
// prompt naming both types), only the marked rows of each bank, all in one "Boleto.txt" opened
// once at the end.
TEST_F(BoletosTextoTest, BancosDaTelaNumArquivo)
{
    TAbridorGravado abridor;
    TLinhaBoleto b237;
    b237.Documento = QStringLiteral("237-1/1");
    TLinhaBoleto b104;
    b104.Banco = 104;
    b104.Documento = QStringLiteral("104-1/1");
    TLinhaBoleto desmarcado;
    desmarcado.Documento = QStringLiteral("237-2/1");
    desmarcado.Marca = QString();
    for (const TLinhaBoleto &l : {b237, b104, desmarcado})
        Insere(l);
    TQuery bancos(&dbvux());
    bancos.SQL().SetText(QStringLiteral(
        "select * from (values (237, 'BRADESCO A'), (104, 'CAIXA'), (237, 'BRADESCO B')) "
        "as t (tcban, tcdes)"));
    bancos.Open();
    TQuery boletos(&dbvux());
    boletos.SQL().SetText(QStringLiteral(
        "select cprpgdvenc, cprdlan, documento, cprpgv, tcban, pardes, parcnpjcpf, cliruacob, "
        "clibaicob, clicepcob, mundes, munufsigla, nfrcaparcod, apelido, nfpvcarcod, marca as "
        "chk from boletos_teste order by ordem"));
    boletos.Open();
    EsperaMensagem(QStringLiteral("Coloque o Layout do \"BRADESCO A, BRADESCO B\" na impressora e "
                                  "clique \"OK\""),
                   MENS_INFORMACAO);
    EsperaMensagem(QStringLiteral("Coloque o Layout do \"CAIXA\" na impressora e clique \"OK\""),
                   MENS_INFORMACAO);
    ImprimeBoletosBancos(bancos, boletos, QStringLiteral("chk"),
                         TImpressaoMatricial::DestinoArquivo);
    const QString arquivo =
        TImpressaoMatricial::ArquivoNaAreaDeTrabalho(QStringLiteral("Boleto.txt"));
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray dados = f.readAll();
    EXPECT_EQ(dados.count('\f'), 2);
    EXPECT_LT(dados.indexOf("237-1/1"), dados.indexOf("104-1/1"));
    EXPECT_FALSE(dados.contains("237-2/1"));
    EXPECT_EQ(abridor.Abertos, QStringList{arquivo});

    bancos.Close();
    bancos.SQL().SetText(QStringLiteral("select 0 as tcban, '' as tcdes where false"));
    bancos.Open();
    EsperaMensagem(QStringLiteral("Não existem parcelas a serem impressas!"));
    ImprimeBoletosBancos(bancos, boletos, QStringLiteral("chk"),
                         TImpressaoMatricial::DestinoArquivo);
}
