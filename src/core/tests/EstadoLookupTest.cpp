#include "ListagensTestSupport.h"

#include "core/listings/EstadoLookup.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TMemTable.h"
#include "platform/ui/Button.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/Edit.h"

namespace {

// A screen with a code edit, a data-aware code edit over a memory table, two descriptions and
// a list button.
class TelaCodigo : public TForm
{
public:
    TelaCodigo()
    {
        resize(400, 200);
        tabela = new TMemTable(this);
        tabela->AddField(QStringLiteral("cod"), ftString, 10);
        tabela->AddField(QStringLiteral("des"), ftString, 40);
        tabela->Open();
        tabela->Append();
        tabela->FieldByName(QStringLiteral("cod")).SetAsString(QStringLiteral("007"));
        tabela->FieldByName(QStringLiteral("des")).SetAsString(QStringLiteral("SETE"));
        tabela->Post();
        fonte = new TDataSource(this);
        fonte->SetDataSet(tabela);

        EditCod = Cria<TEdit>("EditCod", 10);
        EditDes = Cria<TEdit>("EditDes", 40);
        EditDes2 = Cria<TEdit>("EditDes2", 70);
        EditDBCod = Cria<TDBEdit>("EditDBCod", 100);
        EditDBCod->SetDataSource(fonte);
        EditDBCod->SetDataField(QStringLiteral("cod"));
        EditOutro = Cria<TEdit>("EditOutro", 130);
        Botao = Cria<TButton>("sbLista", 160);
        Botao->OnClick = [this](QObject *sender) { cliques << sender; };
    }

    template <class T> T *Cria(const char *nome, int topo)
    {
        T *c = new T(this);
        c->SetName(QString::fromLatin1(nome));
        c->SetBounds(10, topo, 120, 22);
        return c;
    }

    TMemTable *tabela;
    TDataSource *fonte;
    TEdit *EditCod;
    TEdit *EditDes;
    TEdit *EditDes2;
    TDBEdit *EditDBCod;
    TEdit *EditOutro;
    TButton *Botao;
    QList<QObject *> cliques;
};

class EstadoLookupTest : public FormsTest
{
protected:
    void SetUp() override
    {
        FormsTest::SetUp();
        tela = CreateForm<TelaCodigo>();
        LookupConcluido = true;
        CodigoLookupAtual.clear();
        MemorizaDescricoes({}, 'p'); // no buffer left from another test
    }
    void TearDown() override
    {
        delete tela;
        FormsTest::TearDown();
    }
    QList<QWidget *> Descricoes() const { return {tela->EditDes, tela->EditDes2}; }

    TelaCodigo *tela = nullptr;
};

TEST_F(EstadoLookupTest, EntradaRegistraOCodigoSemZerosEUmaVezSo)
{
    tela->EditCod->SetText(QStringLiteral("007"));
    tela->EditDes->SetText(QStringLiteral("SETE"));
    RegistraCodigoEntrada(tela->EditCod, Descricoes());
    EXPECT_EQ(CodigoLookupAtual, QStringLiteral("7"));
    EXPECT_FALSE(LookupConcluido);
    EXPECT_EQ(DescricoesMemorizadas, (QStringList{"SETE", ""}));

    // Back from a dialog (the flag still off): nothing registered again.
    tela->EditCod->SetText(QStringLiteral("9"));
    tela->EditDes->SetText(QStringLiteral("NOVE"));
    RegistraCodigoEntrada(tela->EditCod, Descricoes());
    EXPECT_EQ(CodigoLookupAtual, QStringLiteral("7"));
    EXPECT_EQ(DescricoesMemorizadas, (QStringList{"SETE", ""}));

    // 'p' restores what was saved and releases the buffer.
    MemorizaDescricoes(Descricoes(), 'p');
    EXPECT_EQ(tela->EditDes->Text(), QStringLiteral("SETE"));
    EXPECT_TRUE(DescricoesMemorizadas.isEmpty());

    // A grid code keeps its zeros.
    LookupConcluido = true;
    RegistraCodigoCampo(&tela->tabela->FieldByName(QStringLiteral("cod")));
    EXPECT_EQ(CodigoLookupAtual, QStringLiteral("007"));
    EXPECT_FALSE(LookupConcluido);
}

TEST_F(EstadoLookupTest, BufferDasDescricoes)
{
    // Entering an empty code edit empties the buffer; 'p' then restores nothing.
    tela->EditDes->SetText(QStringLiteral("ANTIGA"));
    RegistraCodigoEntrada(tela->EditCod, Descricoes());
    EXPECT_EQ(CodigoLookupAtual, QString());
    EXPECT_EQ(DescricoesMemorizadas, (QStringList{"", ""}));
    tela->EditDes->SetText(QStringLiteral("DIGITADA"));
    MemorizaDescricoes(Descricoes(), 'p');
    EXPECT_EQ(tela->EditDes->Text(), QStringLiteral("DIGITADA"));

    // 'p' after 'r' with another number of controls restores empty texts.
    CodigoLookupAtual = QStringLiteral("5");
    MemorizaDescricoes({tela->EditDes}, 'r');
    EXPECT_EQ(DescricoesMemorizadas, QStringList{"DIGITADA"});
    tela->EditDes2->SetText(QStringLiteral("X"));
    MemorizaDescricoes(Descricoes(), 'p');
    EXPECT_EQ(tela->EditDes->Text(), QString());
    EXPECT_EQ(tela->EditDes2->Text(), QString());
}

TEST_F(EstadoLookupTest, MudancaDoCodigoLimpaDescricoes)
{
    tela->EditDes->SetText(QStringLiteral("SETE"));
    tela->EditDes2->SetText(QStringLiteral("LOJA"));
    LimpaDescricoesCodigo(tela->EditCod, Descricoes());
    EXPECT_EQ(tela->EditDes->Text(), QString());
    EXPECT_EQ(tela->EditDes2->Text(), QString());

    // An empty first description leaves the others alone.
    tela->EditDes2->SetText(QStringLiteral("LOJA"));
    LimpaDescricoesCodigo(tela->EditCod, Descricoes());
    EXPECT_EQ(tela->EditDes2->Text(), QStringLiteral("LOJA"));

    // A data-aware edit showing its field's code (zeros aside) clears nothing; a typed code does.
    tela->EditDes->SetText(QStringLiteral("SETE"));
    tela->EditDBCod->setText(QStringLiteral("7"));
    LimpaDescricoesCodigo(tela->EditDBCod, Descricoes());
    EXPECT_EQ(tela->EditDes->Text(), QStringLiteral("SETE"));
    tela->EditDBCod->setText(QStringLiteral("8"));
    LimpaDescricoesCodigo(tela->EditDBCod, Descricoes());
    EXPECT_EQ(tela->EditDes->Text(), QString());
}

TEST_F(EstadoLookupTest, EspacoAbreAListagemSoOndeSePodeDigitar)
{
    struct Caso
    {
        const char *nome;
        std::function<void()> prepara;
        QWidget *edit;
        bool abre;
    };
    const std::vector<Caso> casos = {
        {"edit", [] {}, tela->EditCod, true},
        {"edit somente leitura", [this] { tela->EditCod->SetReadOnly(true); }, tela->EditCod,
         false},
        {"data-aware navegando", [] {}, tela->EditDBCod, false},
        {"data-aware editando", [this] { tela->tabela->Edit(); }, tela->EditDBCod, true},
        {"data-aware somente leitura", [this] { tela->EditDBCod->SetReadOnly(true); },
         tela->EditDBCod, false},
    };
    for (const Caso &c : casos) {
        // A fresh list, not clear(): Qt compares two empty lists of pointers with memcmp, and a
        // cleared list keeps its buffer while an empty one has none (memcmp with a null pointer).
        tela->cliques = QList<QObject *>();
        c.prepara();
        QChar tecla(u' ');
        EspacoAbreListagem(c.edit, tecla, tela->tabela, tela->Botao);
        EXPECT_TRUE(tecla.isNull()) << c.nome;
        EXPECT_EQ(tela->cliques, c.abre ? QList<QObject *>{tela->Botao} : QList<QObject *>())
            << c.nome;
    }
    QChar outra(u'5');
    EspacoAbreListagem(tela->EditCod, outra, nullptr, tela->Botao);
    EXPECT_EQ(outra, QChar(u'5'));
}

TEST_F(EstadoLookupTest, CarregaLinhaDaGradeNosEdits)
{
    MostraAtivo(*tela);
    QStringList log;
    tela->EditCod->OnExit = [&](QObject *s) {
        log << QStringLiteral("exit cod ") + CodigoLookupAtual + u' ' + ControlOf(s)->Name();
    };
    tela->EditDes->OnExit = [&](QObject *) { log << QStringLiteral("exit des"); };
    tela->EditDes->OnKeyPress = [&](QObject *, QChar &k) {
        log << QStringLiteral("tecla %1").arg(k.unicode());
    };
    const QList<QWidget *> edits = {tela->EditCod, tela->EditDes};
    const QStringList campos = {QStringLiteral("cod"), QStringLiteral("des")};

    // The focus starts elsewhere, on an edit without handlers.
    tela->EditOutro->SetFocus();
    log.clear();
    CodigoLookupAtual = QStringLiteral("1");
    CarregaRegistroGridEdits(tela->fonte, edits, false, campos);
    EXPECT_EQ(tela->EditCod->Text(), QStringLiteral("007"));
    EXPECT_EQ(tela->EditDes->Text(), QStringLiteral("SETE"));
    EXPECT_EQ(log, (QStringList{"exit cod  EditCod", "exit des", "tecla 13"}));
    EXPECT_TRUE(tela->EditDes->hasFocus());

    // Without exit handlers (only the focus leaving the last edit runs its own), then the
    // focus moves on from the last edit.
    tela->EditOutro->SetFocus();
    log.clear();
    CarregaRegistroGridEditsAvanca(tela->fonte, edits, true, campos);
    EXPECT_EQ(log, QStringList{"exit des"});
    EXPECT_TRUE(tela->EditDes2->hasFocus());

    // Only the first edit's exit handler; the first edit takes the focus.
    tela->EditOutro->SetFocus();
    log.clear();
    CarregaRegistroGridPrimeiroEdit(tela->fonte, edits, false, campos);
    EXPECT_EQ(log, QStringList{"exit cod  EditCod"});
    EXPECT_TRUE(tela->EditCod->hasFocus());

    // A hidden last edit: the first takes the focus. A disabled first edit: nothing at all.
    tela->EditOutro->SetFocus();
    tela->EditDes->SetVisible(false);
    CarregaRegistroGridEdits(tela->fonte, edits, true, {QStringLiteral("cod")});
    EXPECT_EQ(tela->EditDes->Text(), QStringLiteral("007"));
    EXPECT_TRUE(tela->EditCod->hasFocus());
    tela->EditCod->SetText(QString());
    tela->EditCod->SetEnabled(false);
    log.clear();
    CarregaRegistroGridEdits(tela->fonte, edits, false, campos);
    EXPECT_EQ(tela->EditCod->Text(), QString());
    EXPECT_TRUE(log.isEmpty());
}

} // namespace
