// The letters of due-date extension: the invoices listed by period and range (the period bound
// as whole days on both roads), the filter checks, and the letters printed to a port: one letter
// against its golden bytes, copies, a letter without replaced instalments and a long letter
// continuing on a new page.
#include "core/tests/ValidacaoTestSupport.h"

#include "core/printing/FormImpressoras.h"
#include "finance/documents/FormECartaPr.h"
#include "finance/documents/RegistroTelasDocumentos.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/print/TRawPrinter.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/SpinEdit.h"
#include "platform/ui/ToolBar.h"
#include "printing/engine/ImpressaoMatricial.h"
#include "testsupport/SaidaTextoTeste.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

constexpr int FornecedorCarta = 88501;

class FormECartaPrTest : public ValidacaoTest
{
protected:
    void SetUp() override
    {
        ValidacaoTest::SetUp();
        ASSERT_TRUE(portas_.isValid());
        TRawPrinter::SetPortMap({{QStringLiteral("LPT1"), Porta()}});
        // Invoices of 10/03/2026 with extension days: 2, 6, 12, 15, 20, 22, 30; 40 at 23:30
        // of that day; 41 at midnight of the next day, 42 without extension days, 43 an exit.
        for (const char *sql : {
                 "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, opnfesp) "
                 "values (9801, 'COMPRA', 'E', 'CO', 'G', 'NF'), (9802, 'VENDA', 'S', 'VE', "
                 "'G', 'NF') on conflict do nothing",
                 "insert into par (parcod, pardes, parcnpjcpf) values (88501, 'FORNECEDOR "
                 "ATRASADO LTDA', '11444777000161') on conflict do nothing",
                 "delete from nf where nfparcod = 88501",
                 "insert into nf (nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfqtdediasp, "
                 "nfdlan, nfdemi, nfdsai) select 5001, 88501, n, '1', 9801, 10, "
                 "'2026-03-10 08:00', '2026-03-01', '2026-03-02' from unnest(array[2, 6, 12, 15, "
                 "20, 22, 30]) n",
                 "insert into nf (nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfqtdediasp, "
                 "nfdlan) values (5001, 88501, 40, '1', 9801, 5, '2026-03-10 23:30'), (5001, "
                 "88501, 41, '1', 9801, 5, '2026-03-11 00:00'), (5001, 88501, 42, '1', 9801, 0, "
                 "'2026-03-10 09:00'), (5001, 88501, 43, '1', 9802, 5, '2026-03-10 09:00')",
                 // Invoice 6: instalment 1 replaced by 2; invoice 20: thirty replaced ones.
                 "delete from cprpg where cprpgcprcod in (88601, 88602)",
                 "delete from cpr where cprcod in (88601, 88602)",
                 "insert into cpr (cprempparcod, cprcod, cprtipo, cprparcod, cprdocnum, "
                 "cprdocserie) values (5001, 88601, 'CPF', 88501, 6, '1'), (5001, 88602, 'CPF', "
                 "88501, 20, '1')",
                 "insert into cprpg (cprpgcprempparcod, cprpgcprcod, cprpgcod, cprpgv, cprpgsta, "
                 "cprpgdvenc, cprpgcodo) values (5001, 88601, 1, 1500, 'D', '2026-04-01', null), "
                 "(5001, 88601, 2, 1500, 'A', '2026-04-11', 1)",
                 "insert into cprpg (cprpgcprempparcod, cprpgcprcod, cprpgcod, cprpgv, cprpgsta, "
                 "cprpgdvenc, cprpgcodo) select 5001, 88602, n, 10, 'D', date '2026-04-01', null "
                 "from "
                 "generate_series(1, 30) n union all select 5001, 88602, 100 + n, 10, 'A', "
                 "date '2026-04-11', n from generate_series(1, 30) n",
             })
            ExecutaSQL(QString::fromUtf8(sql));
        tela_ = new TFormECartaPr();
        tela_->Dinicio->SetDate(QDate(2026, 3, 10));
        tela_->Dfim->SetDate(QDate(2026, 3, 10));
    }

    void TearDown() override
    {
        delete tela_;
        TRawPrinter::SetPortMap({});
        ValidacaoTest::TearDown();
    }

    QString Porta() const { return portas_.filePath(QStringLiteral("lpt1.prn")); }

    // The invoices listed after choosing `faixa` ("" for all letters).
    QList<int> Notas(const QString &faixa)
    {
        tela_->RGImpr->SetItemIndex(faixa.isEmpty() ? 0 : 1);
        tela_->Edit1->SetText(faixa);
        tela_->Seleciona();
        QList<int> notas;
        if (!tela_->QueryProrr->Active())
            return notas;
        for (tela_->QueryProrr->First(); !tela_->QueryProrr->Eof(); tela_->QueryProrr->Next())
            notas << tela_->QueryProrr->FieldByName(QStringLiteral("nfnum")).AsInteger();
        return notas;
    }

    // "&Imprimir" on LPT1 with `copias` copies; the port's bytes.
    QByteArray Imprime(const QString &faixa, int copias)
    {
        tela_->RGImpr->SetItemIndex(1);
        tela_->Edit1->SetText(faixa);
        dialogs.AnswerForm(QStringLiteral("TFormImpressoras"), [copias](TForm &form) {
            auto &f = dynamic_cast<TFormImpressoras &>(form);
            const int indice = f.ListPorta.indexOf(QStringLiteral("LPT1"));
            f.ComboBox1->setCurrentIndex(indice);
            Q_EMIT f.ComboBox1->activated(indice);
            f.SpinEdit1->SetValue(copias);
            f.Button2->Click();
            return mrNone;
        });
        tela_->TBImprimir->Click();
        QFile f(Porta());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    static void SetUpTestSuite()
    {
        ValidacaoTest::SetUpTestSuite();
        ExecutaSQL(QStringLiteral("insert into impressora (impr_nome, impr_porta) values "
                                  "('Matricial Compras', 'LPT1')"));
    }

    TFormECartaPr *tela_ = nullptr;
    QTemporaryDir portas_;
    TRelogioServidorFixo relogio_{QDateTime(QDate(2026, 3, 20), QTime(9, 15))};
};

} // namespace

// The range items: single numbers and closed ranges, "?-4" below 4, "25-?" above 25; all
// letters lists every entry invoice of the period with extension days, also at 23:30 of the last
// day, never the next day's; the range road gives the same invoices for the same period.
TEST_F(FormECartaPrTest, NotasPorPeriodoEFaixa)
{
    const struct
    {
        const char *faixa;
        QList<int> notas;
    } casos[] = {{"6;12-20", {6, 12, 15, 20}},
                 {"?-4", {2}},
                 {"25-?", {30, 40}},
                 {"", {2, 6, 12, 15, 20, 22, 30, 40}},
                 {"1-1000", {2, 6, 12, 15, 20, 22, 30, 40}}};
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.faixa);
        EXPECT_EQ(Notas(QString::fromLatin1(caso.faixa)), caso.notas);
        EXPECT_TRUE(tela_->TBImprimir->Enabled());
    }
    EXPECT_EQ(tela_->DataImpressao(), QDateTime(QDate(2026, 3, 20), QTime(9, 15)));
    // Back to all letters: the range emptied and disabled, the list selected again.
    tela_->RGImpr->SetItemIndex(1);
    tela_->Edit1->SetText(QStringLiteral("6"));
    tela_->Seleciona();
    tela_->RGImpr->SetItemIndex(0);
    EXPECT_TRUE(tela_->Edit1->Text().isEmpty());
    EXPECT_FALSE(tela_->Edit1->Enabled());
    EXPECT_EQ(tela_->QueryProrr->RecordCount(), 8);

    tela_->show();
    tela_->Dinicio->SetDate(QDate(2026, 3, 10));
    tela_->Dfim->SetDate(QDate(2026, 3, 10));
    tela_->Seleciona();
    EXPECT_LE(tela_->width(), 1100);
    EXPECT_LE(tela_->height(), 690);
    EXPECT_FALSE(SalvaImagem(*tela_, QStringLiteral("FormECartaPr.png")).isEmpty());
}

// A start after the end, an empty range and a malformed one: the message, no list and
// "&Imprimir" disabled.
TEST_F(FormECartaPrTest, FiltroInvalidoFechaALista)
{
    ASSERT_FALSE(Notas(QString()).isEmpty());
    tela_->Dinicio->SetDate(QDate(2026, 3, 11));
    EsperaMensagem(QStringLiteral("A data final não pode ser anterior a data inicial."),
                   MENS_INFORMACAO);
    EXPECT_TRUE(Notas(QString()).isEmpty());
    EXPECT_FALSE(tela_->QueryProrr->Active());
    EXPECT_FALSE(tela_->TBImprimir->Enabled());

    tela_->Dinicio->SetDate(QDate(2026, 3, 10));
    EsperaMensagem(QStringLiteral("Informe o intervalo das notas."), MENS_INFORMACAO);
    EXPECT_TRUE(Notas(QStringLiteral(" ")).isEmpty());
    EXPECT_FALSE(tela_->TBImprimir->Enabled());
    EsperaMensagem(QStringLiteral("Sintaxe da fórmula incorreta."));
    EXPECT_TRUE(Notas(QStringLiteral("6--")).isEmpty());
    EXPECT_FALSE(tela_->TBImprimir->Enabled());
}

// One letter against its golden bytes (set-up, heads, the replaced instalment's line, closing,
// form feed); two copies of letters 6 and 12 print 6, 12, 6, 12, each copy with its set-up, the
// letter of 12 with heads and no instalment line; the letter of 20 (65 lines) breaks after line
// 62.
TEST_F(FormECartaPrTest, CartasImpressas)
{
    const QByteArray uma = Imprime(QStringLiteral("6"), 1);
    EXPECT_EQ(
        ComparaComGoldenTexto(uma, ArquivoGoldenTexto(QStringLiteral("src/finance/documents/tests"),
                                                      QStringLiteral("carta-prorrogacao"),
                                                      QStringLiteral("nf6"))),
        QString());
    EXPECT_TRUE(uma.startsWith(ControleCartasProrrogacao()));
    EXPECT_TRUE(uma.endsWith("\r\n\f"));
    {
        const TLeitorSaidaTexto leitor(uma);
        EXPECT_EQ(leitor.Linha(1, 19), QStringLiteral("6        1      01/03/2026  02/03/2026  "
                                                      "10/03/2026  01/04/2026  11/04/2026      "
                                                      "1.500,00       "));
        EXPECT_EQ(leitor.Linha(1, 6), QStringLiteral("CNPJ: 11.444.777/0001-61"));
    }

    const QByteArray copias = Imprime(QStringLiteral("6;12"), 2);
    EXPECT_EQ(copias.count(ControleCartasProrrogacao()), 2);
    EXPECT_EQ(copias.count('\f'), 4);
    const TLeitorSaidaTexto leitor(copias);
    for (int pagina : {1, 3}) {
        EXPECT_TRUE(leitor.Linha(pagina, 19).startsWith(QStringLiteral("6 "))) << pagina;
        EXPECT_EQ(leitor.Linhas(pagina).size(), 36) << pagina;
    }
    for (int pagina : {2, 4}) {
        EXPECT_TRUE(leitor.Linha(pagina, 18).startsWith(QStringLiteral("NR.NF."))) << pagina;
        EXPECT_TRUE(leitor.Linha(pagina, 19).isEmpty()) << pagina;
        EXPECT_EQ(leitor.Linhas(pagina).size(), 35) << pagina;
    }

    const TLeitorSaidaTexto longa(Imprime(QStringLiteral("20"), 1));
    EXPECT_EQ(longa.Linhas(1).size(), 62);
    EXPECT_EQ(longa.Linhas(2).size(), 3);
    EXPECT_EQ(longa.Linha(2, 3), QString(48, QLatin1Char('_')));
}
