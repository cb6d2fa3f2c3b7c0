#include "core/tests/ValidacaoTestSupport.h"

#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TMemTable.h"
#include "platform/ui/DBGrid.h"
#include "sales/NumeroCheque.h"

#include <QLineEdit>

namespace {

constexpr int TipoCheque = 9101;
constexpr int TipoDinheiro = 9102;

// A documents grid as the effectivation and renegotiation screens have it: collection type,
// bank, agency, account and a number field of 18 characters that takes a whole CMC7 line.
class NumeroChequeTest : public ValidacaoTest
{
protected:
    static void SetUpTestSuite()
    {
        ValidacaoTest::SetUpTestSuite();
        ExecutaSQL(QStringLiteral("insert into tc (tccod, tcdes, tctdoc) values (:0, 'CHEQUE', "
                                  "'CH'), (:1, 'DINHEIRO', 'DH') on conflict do nothing"),
                   VarArrayOf({Variant(TipoCheque), Variant(TipoDinheiro)}));
    }

    void SetUp() override
    {
        ValidacaoTest::SetUp();
        UltimoDocumentoDigitado.clear();
        form = std::make_unique<TForm>();
        form->resize(700, 300);
        tabela = new TMemTable(form.get());
        tabela->AddField(QStringLiteral("doctccod"), ftInteger);
        tabela->AddField(QStringLiteral("docbancod"), ftString, 3);
        tabela->AddField(QStringLiteral("docag"), ftString, 10);
        tabela->AddField(QStringLiteral("doccc"), ftString, 10);
        tabela->AddField(QStringLiteral("docnum"), ftString, 18).SetEditLimit(34);
        tabela->AddField(QStringLiteral("docobs"), ftString, 40);
        tabela->Open();
        Numero().OnValidate = [](TField &campo) { UltimoDocumentoDigitado = campo.Text(); };
        fonte = new TDataSource(form.get());
        fonte->SetDataSet(tabela);
        grid = new TDBGrid(form.get());
        grid->setGeometry(5, 5, 680, 280);
        grid->SetDataSource(fonte);
        for (const char *campo : {"doctccod", "docbancod", "docag", "doccc", "docnum", "docobs"})
            grid->Columns().Add()->SetFieldName(QString::fromLatin1(campo));
        grid->OnColExit = [this](QObject *) {
            if (grid->SelectedField() == &Numero())
                ValidaNumeroCheque(Numero(), Campo("doctccod").Value(), Campo("docbancod"),
                                   Campo("docag"), Campo("doccc"));
        };
    }

    TField &Campo(const char *nome) { return tabela->FieldByName(QString::fromLatin1(nome)); }
    TField &Numero() { return Campo("docnum"); }

    // A new row of the collection type, the cursor in its number cell.
    void NovaLinha(int tipo)
    {
        tabela->Append();
        Campo("doctccod").SetAsInteger(tipo);
        grid->SetSelectedIndex(4);
    }

    // Types the text into the number cell as a reader or the cashier would, then Tab.
    void DigitaETab(const QString &texto)
    {
        grid->SetFocus();
        for (QChar c : texto)
            PressKeyText(c);
        Tecla(Qt::Key_Tab);
    }

    static void PressKeyText(QChar c)
    {
        Tecla(c.isDigit() ? Qt::Key_0 + c.digitValue() : Qt::Key_A, QString(c));
    }

    std::unique_ptr<TForm> form;
    TMemTable *tabela = nullptr;
    TDataSource *fonte = nullptr;
    TDBGrid *grid = nullptr;
};

const QString MensagemFormato =
    QStringLiteral("O Número do cheque deve ter um formato de 6 dígitos - 000000.");

} // namespace

TEST_F(NumeroChequeTest, SixDigitNumbersOnlyForChequeTypes)
{
    struct Caso
    {
        int tipo;
        QString digitado;
        bool aceito;
    };
    // A 34-character line with "x" where the reader puts ">" is a plain (refused) number.
    QString semSeparador = QStringLiteral("<23712345<0186543215>200012345674:");
    semSeparador[20] = u'x';
    const QList<Caso> casos = {
        {TipoCheque, "123456", true},       {TipoCheque, "12345", false},
        {TipoCheque, "1234567", false},     {TipoCheque, "000000", false},
        {TipoCheque, "12a456", false},      {TipoCheque, semSeparador, false},
        {TipoDinheiro, "12a4567890", true}, {TipoDinheiro, semSeparador, true},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.digitado.toStdString());
        tabela->Append();
        Campo("doctccod").SetAsInteger(caso.tipo);
        UltimoDocumentoDigitado = caso.digitado;
        Numero().SetAsString(caso.digitado);
        if (!caso.aceito)
            EsperaMensagem(MensagemFormato, MENS_INFORMACAO);
        bool abortou = false;
        try {
            ValidaNumeroCheque(Numero(), Campo("doctccod").Value(), Campo("docbancod"),
                               Campo("docag"), Campo("doccc"));
        } catch (const EAbort &) {
            abortou = true;
        }
        EXPECT_EQ(abortou, !caso.aceito);
        EXPECT_EQ(Numero().AsString(), caso.aceito ? caso.digitado.left(18) : QString());
        tabela->Cancel();
    }

    // Nothing typed since the program started: nothing is checked.
    UltimoDocumentoDigitado.clear();
    tabela->Append();
    Campo("doctccod").SetAsInteger(TipoCheque);
    Numero().SetAsString(QStringLiteral("12"));
    UltimoDocumentoDigitado.clear();
    EXPECT_NO_THROW(ValidaNumeroCheque(Numero(), Campo("doctccod").Value(), Campo("docbancod"),
                                       Campo("docag"), Campo("doccc")));
    EXPECT_EQ(Numero().AsString(), QStringLiteral("12"));
}

TEST_F(NumeroChequeTest, ReaderLineTypedInTheGridFillsBankAgencyAccountAndNumber)
{
    MostraAtivo(*form);
    struct Caso
    {
        QString linha;
        QString banco, agencia, conta, numero;
    };
    const QList<Caso> casos = {
        {"<23712345<0186543215>200012345674:", "237", "1234", "123456-7", "654321"},
        {"<00143216<0188765435>400876543216:", "001", "4321", "8765432-1", "876543"},
        {".34156785.0180012345.698765432103C", "341", "5678", "987654321-0", "001234"},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.linha.toStdString());
        ASSERT_EQ(caso.linha.size(), 34);
        NovaLinha(TipoCheque);
        DigitaETab(caso.linha);
        EXPECT_EQ(Campo("docbancod").AsString(), caso.banco);
        EXPECT_EQ(Campo("docag").AsString(), caso.agencia);
        EXPECT_EQ(Campo("doccc").AsString(), caso.conta);
        EXPECT_EQ(Numero().AsString(), caso.numero);
        EXPECT_EQ(grid->SelectedIndex(), 5);
        tabela->Cancel();
    }
}

// A band whose check digits do not match (misread in one digit, or letters in its account) is
// refused with a warning: bank, agency and account stay empty and the cursor stays in the cell.
TEST_F(NumeroChequeTest, MisreadBandRefusedWithItsReason)
{
    MostraAtivo(*form);
    for (const char *linha :
         {"<23712345<0186543215>200012345684:", "<23712345<0186543215>300012345674:",
          "<23712345<0186543215>2000123a5674:"}) {
        SCOPED_TRACE(linha);
        NovaLinha(TipoCheque);
        EsperaMensagem(TextoBandaCMC7Invalida, MENS_ADVERTENCIA);
        DigitaETab(QString::fromLatin1(linha));
        for (const char *campo : {"docbancod", "docag", "doccc", "docnum"})
            EXPECT_EQ(Campo(campo).AsString(), QString()) << campo;
        EXPECT_EQ(grid->SelectedIndex(), 4);
        tabela->Cancel();
    }
}

TEST_F(NumeroChequeTest, RefusedNumberInTheGridKeepsTheCursorInTheCell)
{
    // The number is the row's last column: Tab would go on to the next row.
    grid->Columns().Items(5)->SetVisible(false);
    MostraAtivo(*form);
    NovaLinha(TipoCheque);
    const int linhas = tabela->RecordCount();
    EsperaMensagem(MensagemFormato, MENS_INFORMACAO);
    DigitaETab(QStringLiteral("12345"));
    EXPECT_EQ(grid->SelectedIndex(), 4);
    EXPECT_EQ(tabela->State(), dsInsert);
    EXPECT_EQ(tabela->RecordCount(), linhas);
    EXPECT_EQ(Numero().AsString(), QString());

    // Typed again correctly, the row is posted and the cursor goes on to the next one.
    DigitaETab(QStringLiteral("123456"));
    EXPECT_EQ(grid->SelectedIndex(), 0);
    EXPECT_GT(tabela->RecordCount(), linhas);
    tabela->Cancel();
    tabela->First();
    EXPECT_EQ(Numero().AsString(), QStringLiteral("123456"));
}
