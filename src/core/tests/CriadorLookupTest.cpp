#include "LookupTestSupport.h"

#include "core/listings/CriadorLookup.h"
#include "core/listings/CriadorSQL.h"
#include "core/listings/FormL.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TMemTable.h"
#include "platform/db/TQuery.h"
#include "platform/ui/Button.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/Edit.h"

namespace {

// A screen with a code edit, two description edits, a list button and an edit to move to.
class CriadorLookupTest : public LookupTest
{
protected:
    void SetUp() override
    {
        LookupTest::SetUp();
        tela = CreateForm<TForm>();
        tela->resize(400, 200);
        EditCod = NovoEdit("EditCod", 10);
        EditDes = NovoEdit("EditDes", 40);
        EditFan = NovoEdit("EditFan", 70);
        bbCod = new TBitBtn(tela);
        bbCod->SetName(QStringLiteral("bbCod"));
        bbCod->SetBounds(200, 10, 30, 22);
        EditOutro = NovoEdit("EditOutro", 100);
        sqlTst = TCriadorSQL::Create("tstlk", "cod", "des as Descricao,fan as Fantasia", tela);
    }
    void TearDown() override
    {
        delete tela;
        LookupTest::TearDown();
    }

    TEdit *NovoEdit(const char *nome, int top)
    {
        auto *edit = new TEdit(tela);
        edit->SetName(QString::fromLatin1(nome));
        edit->SetBounds(10, top, 150, 22);
        return edit;
    }

    // The lookup over tstlk; kind-1 requests are counted.
    TCriadorLookup *CriaLookup()
    {
        return TCriadorLookup::Create(EditCod, {EditDes, EditFan}, bbCod,
                                      [this](QObject *sender, int tipo, QString &sql) {
                                          if (tipo == 1)
                                              ++consultasCodigo;
                                          sqlTst->RetornaSQL(sender, tipo, sql);
                                      });
    }

    // Types a code into the edit as a user and leaves it for EditOutro.
    void DigitaESai(const QString &codigo)
    {
        EditCod->SetFocus();
        EditCod->selectAll();
        Tecla(Qt::Key_Backspace, QStringLiteral("\b"));
        TypeText(EditCod, codigo);
        EditOutro->SetFocus();
    }

    // Answers the next listing by choosing the row with that code.
    void EscolheNaListagem(int codigo, bool *destaque = nullptr)
    {
        dialogs.AnswerForm("TFormL", [codigo, destaque](TForm &form) -> TModalResult {
            auto &d = dynamic_cast<TFormL &>(form);
            if (destaque)
                *destaque = d.DestaqueLigado();
            EXPECT_TRUE(d.QueryLoc->Locate(QStringLiteral("Codigo"), Variant(codigo), 0));
            d.DBGridBDblClick(d.DBGridB);
            return mrNone;
        });
    }

    TForm *tela = nullptr;
    TEdit *EditCod = nullptr;
    TEdit *EditDes = nullptr;
    TEdit *EditFan = nullptr;
    TBitBtn *bbCod = nullptr;
    TEdit *EditOutro = nullptr;
    TCriadorSQL *sqlTst = nullptr;
    int consultasCodigo = 0;
};

TEST_F(CriadorLookupTest, SaidaPreencheDescricoesEUsaOUltimoCodigo)
{
    CriaLookup();
    MostraAtivo(*tela);

    DigitaESai(QStringLiteral("7"));
    EXPECT_EQ(EditDes->Text(), QStringLiteral("SETE"));
    EXPECT_EQ(EditFan->Text(), QStringLiteral("Loja 7"));
    EXPECT_TRUE(LookupConcluido);
    EXPECT_EQ(consultasCodigo, 1);

    // Back in and out with the same code and a filled description: no query.
    EditCod->SetFocus();
    EXPECT_EQ(CodigoLookupAtual, QStringLiteral("7"));
    EditOutro->SetFocus();
    EXPECT_EQ(consultasCodigo, 1);
    EXPECT_EQ(EditDes->Text(), QStringLiteral("SETE"));

    // The same code with an empty first description is searched again.
    EditDes->SetText(QString());
    EditCod->SetFocus();
    EditOutro->SetFocus();
    EXPECT_EQ(consultasCodigo, 2);
    EXPECT_EQ(EditDes->Text(), QStringLiteral("SETE"));

    // Typing clears the descriptions at once; the new code is searched on exit.
    EditCod->SetFocus();
    EditCod->selectAll();
    TypeText(EditCod, QStringLiteral("120"));
    EXPECT_EQ(EditDes->Text(), QString());
    EXPECT_EQ(EditFan->Text(), QString());
    EditOutro->SetFocus();
    EXPECT_EQ(EditDes->Text(), QStringLiteral("CENTO E VINTE"));

    // "007": the last code keeps the zeros, the comparison drops them, so every exit searches.
    EditCod->SetText(QStringLiteral("007"));
    EditCod->SetFocus();
    EditOutro->SetFocus();
    const int antes = consultasCodigo;
    EditCod->SetFocus();
    EditOutro->SetFocus();
    EXPECT_EQ(consultasCodigo, antes + 1);
    EXPECT_EQ(EditDes->Text(), QStringLiteral("SETE"));
    EXPECT_TRUE(dialogs.Records().isEmpty());
}

// Only the keys of a number reach the edit (letter codes switch it off); a space opens the
// listing and is not typed.
TEST_F(CriadorLookupTest, TeclasEEspacoAbreListagem)
{
    TCriadorLookup *lookup = CriaLookup();
    MostraAtivo(*tela);
    EditCod->SetFocus();
    TypeText(EditCod, QStringLiteral("1a,-2"));
    EXPECT_EQ(EditCod->Text(), QStringLiteral("1,2"));

    EditCod->SetText(QString());
    EscolheNaListagem(12);
    TypeText(EditCod, QStringLiteral(" "));
    EXPECT_EQ(EditCod->Text(), QStringLiteral("12"));
    EXPECT_EQ(EditDes->Text(), QStringLiteral("DOZE"));
    EXPECT_EQ(EditFan->Text(), QStringLiteral("Loja 12"));
    EXPECT_FALSE(ListagemAberta);

    lookup->SetFiltrarNumeros(false);
    EditCod->SetText(QString());
    TypeText(EditCod, QStringLiteral("ab"));
    EXPECT_EQ(EditCod->Text(), QStringLiteral("ab"));
}

TEST_F(CriadorLookupTest, BotaoAbreListagemComOuSemDestaque)
{
    TCriadorLookup *lookup = CriaLookup();
    MostraAtivo(*tela);

    bool destaque = true;
    EscolheNaListagem(1, &destaque);
    bbCod->Click();
    EXPECT_FALSE(destaque);
    EXPECT_EQ(EditCod->Text(), QStringLiteral("1"));
    EXPECT_EQ(EditDes->Text(), QStringLiteral("ALFA"));

    lookup->DefinirDestaque(QStringLiteral("bloq"), QStringLiteral("S"), clRed);
    EscolheNaListagem(7, &destaque);
    EXPECT_TRUE(lookup->Executar(bbCod));
    EXPECT_TRUE(destaque);
    EXPECT_EQ(EditDes->Text(), QStringLiteral("SETE"));

    // A code that is not found opens the lookup's own listing, with its highlight; the
    // result says whether the choice changed the code.
    EditCod->SetText(QStringLiteral("99"));
    EscolheNaListagem(12, &destaque);
    EXPECT_TRUE(lookup->Executar(EditCod));
    EXPECT_TRUE(destaque);
    EXPECT_EQ(EditCod->Text(), QStringLiteral("12"));
    EXPECT_EQ(EditFan->Text(), QStringLiteral("Loja 12"));

    // Cancelled: nothing changes.
    EditCod->SetText(QStringLiteral("98"));
    dialogs.AnswerForm("TFormL", mrCancel);
    EXPECT_FALSE(lookup->Executar(EditCod));
    EXPECT_EQ(EditCod->Text(), QStringLiteral("98"));
}

// A code the kind-1 statement does not know, with an empty listing: "Listagem vazia!", the
// code and descriptions emptied.
TEST_F(CriadorLookupTest, CodigoDesconhecidoComListagemVazia)
{
    auto *sqlVazio = TCriadorSQL::Create("tstlkvazio", "cod", "des", tela);
    TCriadorLookup::Create(EditCod, {EditDes}, bbCod, sqlVazio->Callback());
    MostraAtivo(*tela);
    EditDes->SetText(QStringLiteral("antiga"));
    dialogs.AnswerForm("TFormMens", mrOk);
    DigitaESai(QStringLiteral("5"));
    ASSERT_EQ(dialogs.Records().size(), 1);
    EXPECT_TRUE(dialogs.Records().first().Text.endsWith(QStringLiteral("Listagem vazia!")));
    EXPECT_EQ(EditCod->Text(), QString());
    EXPECT_EQ(EditDes->Text(), QString());
    EXPECT_FALSE(ListagemAberta);
}

// Changing a code clears its dependants (and, through their own lookups, their descriptions).
TEST_F(CriadorLookupTest, DependentesLimposEmCadeia)
{
    TEdit *EditSubCod = NovoEdit("EditSubCod", 130);
    TEdit *EditSubDes = NovoEdit("EditSubDes", 160);
    CriaLookup()->DefinirDependentes({EditSubCod});
    TCriadorLookup::Create(EditSubCod, {EditSubDes}, nullptr, sqlTst->Callback());
    MostraAtivo(*tela);

    DigitaESai(QStringLiteral("7"));
    EditSubCod->SetText(QStringLiteral("1"));
    EditSubDes->SetText(QStringLiteral("ALFA"));
    EditCod->SetFocus();
    TypeText(EditCod, QStringLiteral("2"));
    EXPECT_EQ(EditDes->Text(), QString());
    EXPECT_EQ(EditSubCod->Text(), QString());
    EXPECT_EQ(EditSubDes->Text(), QString());
}

// The screen's own exit handler stays in force: no search on exit, while enter, change and
// key handling still come from the lookup.
TEST_F(CriadorLookupTest, SaidaDaTelaPermanece)
{
    int saidasTela = 0;
    EditCod->OnExit = [&](QObject *) { ++saidasTela; };
    CriaLookup();
    MostraAtivo(*tela);
    EditDes->SetText(QStringLiteral("antiga"));
    DigitaESai(QStringLiteral("7a"));
    EXPECT_EQ(saidasTela, 1);
    EXPECT_EQ(consultasCodigo, 0);
    EXPECT_EQ(EditDes->Text(), QString()); // cleared by the lookup's change handler
    EXPECT_EQ(EditCod->Text(), QStringLiteral("7"));
}

// A screen's own click handler on the list button is what leaving the edit with a code runs,
// with the edit as sender; leaving it empty runs nothing.
TEST_F(CriadorLookupTest, CliqueDaTelaRodaNaSaida)
{
    QObject *remetente = nullptr;
    bbCod->OnClick = [&](QObject *sender) { remetente = sender; };
    CriaLookup();
    MostraAtivo(*tela);
    DigitaESai(QStringLiteral("12"));
    EXPECT_EQ(remetente, EditCod);
    EXPECT_EQ(consultasCodigo, 0);

    remetente = nullptr;
    DigitaESai(QString());
    EXPECT_EQ(remetente, nullptr);
}

// A failing search on exit empties the code and reaches the application's handler.
TEST_F(CriadorLookupTest, ErroNaSaidaLimpaOCodigo)
{
    TCriadorLookup::Create(EditCod, {EditDes}, bbCod, [](QObject *, int tipo, QString &sql) {
        sql = tipo == 1 ? QStringLiteral("select des from tabela_que_nao_existe where cod = :0")
                        : QStringLiteral("select cod, des from tstlk where cast(cod as "
                                         "varchar(20)) like :0 order by cod");
    });
    QString erro;
    Application().OnException = [&](QObject *, const Exception &e) { erro = e.Message(); };
    MostraAtivo(*tela);
    DigitaESai(QStringLiteral("7"));
    EXPECT_TRUE(erro.contains(QStringLiteral("tabela_que_nao_existe"))) << erro.toStdString();
    EXPECT_EQ(EditCod->Text(), QString());
}

// A numeric code edit refuses a text with anything but digits (pasted, or set by code) in
// Portuguese before any statement, and is left empty.
TEST_F(CriadorLookupTest, CodigoNumericoComLetrasRecusadoSemConsulta)
{
    CriaLookup();
    QString erro;
    Application().OnException = [&](QObject *, const Exception &e) { erro = e.Message(); };
    MostraAtivo(*tela);
    for (const char *colado : {"7A", "1 2", "-5", "1e3", "१२"}) {
        SCOPED_TRACE(colado);
        erro.clear();
        const quint64 viagens = dbvux().RoundTrips();
        EditCod->SetFocus();
        EditCod->SetText(QString::fromUtf8(colado));
        EditOutro->SetFocus();
        EXPECT_EQ(erro, QStringLiteral("Valor inválido para o campo."));
        EXPECT_EQ(dbvux().RoundTrips(), viagens);
        EXPECT_EQ(EditCod->Text(), QString());
    }
    EXPECT_EQ(consultasCodigo, 0);
    // Digits only: looked up as ever.
    EditCod->SetFocus();
    EditCod->SetText(QStringLiteral("7"));
    EditOutro->SetFocus();
    EXPECT_EQ(EditDes->Text(), QStringLiteral("SETE"));
    EXPECT_EQ(consultasCodigo, 1);
}

// A code beyond its column's range (integer, or any number at all) is refused as an invalid code,
// never with the server's text or the statement, and the edit is left empty.
TEST_F(CriadorLookupTest, CodigoForaDaFaixaRecusado)
{
    CriaLookup();
    QString erro;
    Application().OnException = [&](QObject *, const Exception &e) { erro = e.Message(); };
    MostraAtivo(*tela);
    for (const char *codigo : {"99999999999", "999999999999999999999999"}) {
        SCOPED_TRACE(codigo);
        erro.clear();
        DigitaESai(QString::fromLatin1(codigo));
        EXPECT_EQ(erro, QStringLiteral("Código inválido: ") + QLatin1String(codigo));
        EXPECT_EQ(EditCod->Text(), QString());
        EXPECT_TRUE(dialogs.Records().isEmpty());
    }
}

// Resolved through the listing statement: the typed code alone (no dialog), every row when it
// finds nothing (a dialog), "Listagem vazia!" when there are none.
TEST_F(CriadorLookupTest, BuscaPorListagem)
{
    TCriadorLookup *lookup = CriaLookup();
    lookup->SetUsarSQLCodigo(false);
    MostraAtivo(*tela);

    DigitaESai(QStringLiteral("12"));
    EXPECT_EQ(EditDes->Text(), QStringLiteral("DOZE"));
    EXPECT_TRUE(dialogs.Records().isEmpty());
    EXPECT_EQ(consultasCodigo, 0);

    EscolheNaListagem(120);
    DigitaESai(QStringLiteral("5"));
    EXPECT_EQ(dialogs.Records().size(), 1);
    EXPECT_EQ(EditCod->Text(), QStringLiteral("120"));
    EXPECT_EQ(EditFan->Text(), QStringLiteral("Loja 120"));

    EditCod->SetText(QStringLiteral("6"));
    dialogs.AnswerForm("TFormL", mrCancel);
    EXPECT_FALSE(lookup->BuscaPorListagem(sqlTst->SQLListagem()));
    EXPECT_EQ(EditCod->Text(), QStringLiteral("6"));

    dialogs.AnswerForm("TFormMens", mrOk);
    EXPECT_FALSE(lookup->BuscaPorListagem(
        QStringLiteral("select cod as Codigo, des from tstlkvazio where cast(cod as "
                       "varchar(20)) like :0 order by cod;")));
    EXPECT_EQ(EditCod->Text(), QString());
    EXPECT_FALSE(ListagemAberta);
}

TEST_F(CriadorLookupTest, CodigosSQLIn)
{
    TCriadorLookup *lookup = CriaLookup();
    const struct
    {
        const char *codigo;
        const char *lista;
        const char *esperado;
    } casos[] = {
        {"", "", ""},
        {"5", "", "'5'"},
        {"VÁRIOS", "3,7,9", "'3','7','9'"},
        {"VÁRIOS", "", ""},
        // Typed text stays inside its literal.
        {"1');drop table x;--", "", "'1'');drop table x;--'"},
    };
    for (const auto &caso : casos) {
        EditCod->SetText(QString::fromUtf8(caso.codigo));
        EditDes->SetText(QString::fromUtf8(caso.lista));
        EXPECT_EQ(lookup->CodigosSQLIn(), QString::fromUtf8(caso.esperado)) << caso.codigo;
    }
    // A NUL pasted into the list stays out of it (and so out of the statement).
    EditCod->SetText(QStringLiteral("VÁRIOS"));
    EditDes->SetText(QString());
    EditDes->insert(QStringLiteral("3,") + QChar(0) + QStringLiteral("7"));
    EXPECT_EQ(lookup->CodigosSQLIn(), QStringLiteral("'3','7'"));
}

// A data-aware code edit: its dataset is the lookup's, the listing fills its field.
TEST_F(CriadorLookupTest, EditDeDados)
{
    TMemTable tabela;
    tabela.AddField(QStringLiteral("cod"), ftInteger);
    tabela.Open();
    tabela.Append();
    TDataSource fonte;
    fonte.SetDataSet(&tabela);
    auto *DBEditCod = new TDBEdit(tela);
    DBEditCod->SetDataSource(&fonte);
    DBEditCod->SetDataField(QStringLiteral("cod"));
    TCriadorLookup *lookup =
        TCriadorLookup::Create(DBEditCod, {EditDes}, bbCod, sqlTst->Callback());
    EXPECT_EQ(lookup->DataSet(), &tabela);
    MostraAtivo(*tela);

    EscolheNaListagem(7);
    DBEditCod->SetFocus();
    TypeText(DBEditCod, QStringLiteral(" "));
    EXPECT_EQ(tabela.FieldByName(QStringLiteral("cod")).AsInteger(), 7);
    EXPECT_EQ(EditDes->Text(), QStringLiteral("SETE"));
    delete DBEditCod;
}

} // namespace
