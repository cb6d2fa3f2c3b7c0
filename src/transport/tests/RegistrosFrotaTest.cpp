// The small fleet registers as a user works them: fleet categories and trip commission
// regions created, refused and deleted through their screens.
#include "core/data/ConsultaSQL.h"
#include "core/listings/FormL.h"
#include "platform/db/TQuery.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Panel.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/StatusBar.h"
#include "registrations/tests/CadastrosTestSupport.h"
#include "transport/RegistroTelasTransporte.h"
#include "transport/fleet/DMCategFrota.h"
#include "transport/fleet/DMComissViagem.h"
#include "transport/fleet/DMZona.h"
#include "transport/fleet/FormCategFrota.h"
#include "transport/fleet/FormComissViagem.h"
#include "transport/fleet/FormZona.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>

namespace {

// Gives each test emptied fleet registers and takes down the screens it opened. A test inserts its
// rows by SQL or types them, scripts the answers to the messages it expects, then clicks, and
// finally reads the tables back through Linhas, apart from the screen's own query.
class RegistrosFrotaTest : public ::testing::Test
{
protected:
    // Runs once for the suite, so rows written by one test are still there for the next; the clean
    // start comes from the deletes in SetUp.
    static void SetUpTestSuite() { ConectaBancoTeste(); }

    void SetUp() override
    {
        IniciaSessaoTeste();
        RegistrarTelasTransporte();
        // References go before what they point at: commission lines name both categories and
        // regions, so they are deleted first. Vehicles and suppliers are kept and only have their
        // category or zone set to null, since a row still naming one would make the delete fail.
        for (const char *sql :
             {"delete from comissaoviagem", "update vei set veicategfrotacod = null",
              "delete from categoriafrota", "delete from comissaoregiao",
              "update forn set fornzonacod = null", "delete from zona"})
            ExecutaSQL(QString::fromLatin1(sql));
    }

    void TearDown() override
    {
        // The casts give the list one common type. A screen the test never opened yields a null
        // pointer here, on which delete does nothing.
        for (QWidget *w : {static_cast<QWidget *>(FormCategFrota.data()),
                           static_cast<QWidget *>(FormComissRegiao.data()),
                           static_cast<QWidget *>(FormComissViagem.data()),
                           static_cast<QWidget *>(FormZona.data())})
            delete w;
        EncerraTelasTeste();
    }

    // Shows one record in a screen's query without going through its search. The query must take
    // the key as its first parameter, and it is closed first so that Open runs again with the new
    // value.
    static void Abre(TQuery *q, const Variant &codigo)
    {
        q->Close();
        q->Params()[0].SetValue(codigo);
        q->Open();
    }

    // Turns a result into one comparable text, fields joined by "|" and rows by ";", so two rows
    // of three fields read "CIDADE|0|0;INTERIOR|50,5|300". No rows give an empty text. Rows come
    // in the order the query returns them, so a query with several rows needs an "order by".
    // Separators inside a value are not escaped.
    static QString Linhas(const QString &sql)
    {
        QStringList linhas;
        std::unique_ptr<TQuery> q = AbreConsultaSQL(sql);
        for (; !q->Eof(); q->Next()) {
            QStringList colunas;
            for (int i = 0; i < q->FieldCount(); ++i)
                colunas << q->Fields(i).AsString();
            linhas << colunas.join(u'|');
        }
        return linhas.join(u';');
    }

    // Scripts the answer to a message that only informs. It has to be called before the action
    // that raises the message, because the click does not return until the message is answered.
    void Responde(const QString &texto) { RespondeMensagem(dialogs, texto, mrOk); }

    // Belongs to the fixture object, which is new for each test, so answers left over do not reach
    // the next one. A test that ends by expecting PendingAnswers() to be 0 fails when a scripted
    // message never came up.
    TScriptedDialogs dialogs;
};

// A band is stored with its kilometres; one whose last kilometre is below the first is refused
// on the first, staying in insert with what was typed; equal ends pass.
TEST_F(RegistrosFrotaTest, RegiaoComFaixaDeQuilometros)
{
    TFormComissRegiao &f = AbreTelaAtiva(QStringLiteral("formcomissregiao"), FormComissRegiao);
    // The screen's own query, kept at hand so the test can tell from its state whether a save went
    // through (dsBrowse) or was refused (dsInsert or dsEdit).
    TQuery *q = f.DMComissRegiao()->QComissReg;
    EXPECT_EQ(f.PanelTitulo->Caption(), QStringLiteral("REGIÃO DE FROTA[v16.05.02.01]"));

    // The kilometres are texts because they are typed into the edits as a user would; recusa is
    // the message expected on saving.
    struct Caso
    {
        const char *des, *de, *ate, *recusa;
    };
    // Each case breaks one rule only: 100 to 50 has a description but a reversed band, while 0 to
    // 10 is a good band with no description. The message therefore shows which rule refused it.
    for (const Caso &c :
         {Caso{"longe", "100", "50", "O Quilômetro inicial deve ser menor que o final"},
          Caso{"", "0", "10", "É obrigatório o preenchimento do campo \"Descrição\""}}) {
        f.tbNovo->Click();
        Digita(f.DBEditDescricao, QString::fromUtf8(c.des));
        Digita(f.DBEditInicial, QString::fromLatin1(c.de));
        Digita(f.DBEditFinal, QString::fromLatin1(c.ate));
        Responde(QString::fromUtf8(c.recusa));
        f.tbGravar->Click();
        EXPECT_EQ(q->State(), dsInsert) << c.recusa;
        // The refused row is still being inserted, so it is dropped here to let the next round
        // start from a fresh one.
        f.DMComissRegiao()->QComissReg->Cancel();
    }
    EXPECT_EQ(Linhas(QStringLiteral("select count(*) from comissaoregiao")), QStringLiteral("0"));

    f.tbNovo->Click();
    Digita(f.DBEditDescricao, QStringLiteral("cidade"));
    Digita(f.DBEditInicial, QStringLiteral("0"));
    // The limit case: 0 to 0 is accepted because only a last kilometre below the first is refused.
    Digita(f.DBEditFinal, QStringLiteral("0"));
    f.tbGravar->Click();
    f.tbNovo->Click();
    Digita(f.DBEditDescricao, QStringLiteral("interior"));
    // Typed with a decimal comma, and the description in small letters; the check below expects
    // 50,5 back and the description in capitals.
    Digita(f.DBEditInicial, QStringLiteral("50,5"));
    Digita(f.DBEditFinal, QStringLiteral("300"));
    f.tbGravar->Click();
    EXPECT_EQ(q->State(), dsBrowse);
    // Ordering by key puts the rows in the order they were saved, as long as later rows get higher
    // keys.
    EXPECT_EQ(Linhas(QStringLiteral("select comissregdes, comissregkmde, comissregkmate from "
                                    "comissaoregiao order by comissregcod")),
              QStringLiteral("CIDADE|0|0;INTERIOR|50,5|300"));
    EXPECT_GT(q->FieldByName(QStringLiteral("comissregcod")).AsInteger(), 0);

    // Changed into a wrong band, the stored row stays as it was.
    f.tbAlterar->Click();
    // The row being altered is the one just saved, INTERIOR, which starts at 50,5; an end of 10
    // falls below that.
    Digita(f.DBEditFinal, QStringLiteral("10"));
    Responde(QStringLiteral("O Quilômetro inicial deve ser menor que o final"));
    f.tbGravar->Click();
    EXPECT_EQ(q->State(), dsEdit);
    // Read by a separate query, because the screen's own one is still in edit and holds the 10
    // that was typed.
    EXPECT_EQ(Linhas(QStringLiteral("select comissregkmate from comissaoregiao where "
                                    "comissregdes = 'INTERIOR'")),
              QStringLiteral("300"));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// A category or region a trip commission uses is refused with the register's own text; one a
// vehicle names is refused by the database naming the vehicles; an unused one goes.
TEST_F(RegistrosFrotaTest, ExclusaoDeCategoriaERegiaoEmUso)
{
    // "returning" hands back the key the database gave, which later inserts and the delete cases
    // refer to.
    const int usada = RetornaValorSQL(QStringLiteral("insert into categoriafrota (categfrotades) "
                                                     "values ('TRUCK') returning categfrotacod"))
                          .AsInteger();
    const int doVeiculo =
        RetornaValorSQL(QStringLiteral("insert into categoriafrota (categfrotades) values "
                                       "('CARRETA') returning categfrotacod"))
            .AsInteger();
    const int livre = RetornaValorSQL(QStringLiteral("insert into categoriafrota (categfrotades) "
                                                     "values ('VAN') returning categfrotacod"))
                          .AsInteger();
    const int regiao = RetornaValorSQL(QStringLiteral("insert into comissaoregiao (comissregdes, "
                                                      "comissregkmde, comissregkmate) values "
                                                      "('PERTO', 0, 50) returning comissregcod"))
                           .AsInteger();
    // This single line names both the region and the TRUCK category, so it is what blocks the
    // deletion of each of them further down.
    ExecutaSQL(QStringLiteral("insert into comissaoviagem (comissviagcomissregcod, "
                              "comissviagcategfrotacod, comissviagvlpton) values (:0, :1, 10)"),
               VarArrayOf({regiao, usada}));
    ExecutaSQL(QStringLiteral("insert into vei (veides, veiplaca, veicategfrotacod) values "
                              "('BITREM', 'XYZ9A99', :0)"),
               doVeiculo);

    TFormCategFrota &f = AbreTelaAtiva(QStringLiteral("formcategfrota"), FormCategFrota);
    TQuery *q = f.DMCategFrota()->QCategFrota;
    // An empty recusa marks the case where the deletion must succeed.
    struct Caso
    {
        int codigo;
        const char *nome, *recusa;
    };
    for (const Caso &c : {Caso{usada, "TRUCK",
                               "Nãó é possível excluir a Categoria de Frota pois está sendo "
                               "utilizada na comissão por viagem"},
                          Caso{doVeiculo, "CARRETA",
                               "Exclusão Rejeitada. Registro está sendo utilizado em Veículos!"},
                          Caso{livre, "VAN", ""}}) {
        Abre(q, c.codigo);
        // The question is answered with yes in each case, so a row that stays was kept by a rule
        // or by the database and not by the user's choice. The name inside the question also
        // proves that the right record was loaded.
        RespondeMensagem(dialogs,
                         QStringLiteral("tem certeza que deseja excluir a Categoria\r\n\"%1\"?")
                             .arg(QString::fromLatin1(c.nome)),
                         mrYes);
        // A refusal is a second message after the question, so it is queued second. For VAN the
        // text is empty and nothing more is scripted.
        if (*c.recusa)
            Responde(QString::fromUtf8(c.recusa));
        f.tbExcluir->Click();
        // Looks for this key alone: 1 while a refused category is still stored, 0 once VAN is
        // gone.
        EXPECT_EQ(Linhas(QStringLiteral("select count(*) from categoriafrota where "
                                        "categfrotacod = %1")
                             .arg(c.codigo)),
                  QString::fromLatin1(*c.recusa ? "1" : "0"))
            << c.nome;
        // Holds for both outcomes: a deletion was either carried out or taken back, and none may
        // be left waiting in the query for a later save.
        EXPECT_FALSE(q->UpdatesPending());
    }
    f.Close();

    TFormComissRegiao &r = AbreTelaAtiva(QStringLiteral("formcomissregiao"), FormComissRegiao);
    Abre(r.DMComissRegiao()->QComissReg, regiao);
    RespondeMensagem(
        dialogs, QStringLiteral("tem certeza que deseja excluir a Região\r\n\"PERTO\"?"), mrYes);
    Responde(QStringLiteral(
        "Nãó é possível excluir a Região pois está sendo utilizada na comissão por viagem"));
    r.tbExcluir->Click();
    // Reads the whole table without a filter, which works because SetUp emptied it and PERTO is
    // the only region inserted.
    EXPECT_EQ(Linhas(QStringLiteral("select comissregdes from comissaoregiao")),
              QStringLiteral("PERTO"));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// A zone a supplier names is refused with the register's text and stays; "&Copiar" inserts the
// shown zone as a new row, stored under a key of its own while the original is kept.
TEST_F(RegistrosFrotaTest, ZonaCopiadaERecusadaQuandoUsada)
{
    const int usada = RetornaValorSQL(QStringLiteral("insert into zona (zonades) values "
                                                     "('NORTE') returning zonacod"))
                          .AsInteger();
    // SetUp does not delete from par or forn, so supplier 7301 may remain from an earlier run; "on
    // conflict do nothing" accepts that.
    ExecutaSQL(QStringLiteral("insert into par (parcod, pardes, parsit) values (7301, "
                              "'FORNECEDOR ZONA', 'A') on conflict do nothing"));
    ExecutaSQL(QStringLiteral("insert into forn (forparcod) values (7301) on conflict do nothing"));
    // A separate update, because an existing forn row would skip the insert and keep the null zone
    // SetUp gave it.
    ExecutaSQL(QStringLiteral("update forn set fornzonacod = :0 where forparcod = 7301"), usada);

    TFormZona &f = AbreTelaAtiva(QStringLiteral("formzona"), FormZona);
    TQuery *q = f.DmZona()->QZona;
    EXPECT_EQ(f.PanelTitulo->Caption(), QStringLiteral("ZONA DE FRETE [v20.07.07.01]"));
    // Nothing is shown yet, so there is nothing to copy; the button follows the query and becomes
    // available once a zone is opened.
    EXPECT_FALSE(f.tbCopiar->Enabled());
    Abre(q, usada);
    ASSERT_TRUE(f.tbCopiar->Enabled());

    // Two messages in the order they appear: the question, then the refusal.
    RespondeMensagem(dialogs,
                     QStringLiteral("tem certeza que deseja excluir  a Zona\r\n\"NORTE\"?"), mrYes);
    Responde(QStringLiteral("Exclusão Rejeitada. Zona está sendo utilizado em pelo menos um "
                            "fornecedor!"));
    f.tbExcluir->Click();
    EXPECT_EQ(Linhas(QStringLiteral("select zonades from zona")), QStringLiteral("NORTE"));

    f.tbCopiar->Click();
    ASSERT_EQ(q->State(), dsInsert);
    EXPECT_FALSE(f.tbCopiar->Enabled());
    EXPECT_EQ(f.DBEditDescricao->Text(), QStringLiteral("NORTE - COPIA"));
    // Replaces the suggested "NORTE - COPIA", so the stored name is what the user typed, in
    // capitals.
    Digita(f.DBEditDescricao, QStringLiteral("norte litoral"));
    f.tbGravar->Click();
    EXPECT_EQ(q->State(), dsBrowse);
    // Read from the screen's query after saving, which shows that the new row's key reached the
    // screen. Being above usada, it cannot be the original's key.
    const int copia = q->FieldByName(QStringLiteral("zonacod")).AsInteger();
    EXPECT_GT(copia, usada);
    EXPECT_EQ(Linhas(QStringLiteral("select zonacod, zonades from zona order by zonacod")),
              QStringLiteral("%1|NORTE;%2|NORTE LITORAL").arg(usada).arg(copia));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// A region's trip commissions: an empty region refused naming it, a line without category or
// with value 0 refused with its text, a fixed value of 0 accepted; stored, every line has a key.
TEST_F(RegistrosFrotaTest, ComissoesDeUmaRegiao)
{
    const int regiao = RetornaValorSQL(QStringLiteral("insert into comissaoregiao (comissregdes, "
                                                      "comissregkmde, comissregkmate) values "
                                                      "('PERTO', 0, 50) returning comissregcod"))
                           .AsInteger();
    const int truck = RetornaValorSQL(QStringLiteral("insert into categoriafrota (categfrotades) "
                                                     "values ('TRUCK') returning categfrotacod"))
                          .AsInteger();
    const int van = RetornaValorSQL(QStringLiteral("insert into categoriafrota (categfrotades) "
                                                   "values ('VAN') returning categfrotacod"))
                        .AsInteger();
    // Uses the data module without its screen, so a refusal reaches the test as an exception and
    // no dialog has to be scripted.
    TDMComissViagem dm;
    TQuery *q = dm.QComissViag;
    dm.AbreRegiao(regiao);
    // Runs an action and returns the text of its refusal, or an empty text when it passes, so
    // accepted and refused cases share one comparison. Only Exception is caught; anything else
    // thrown fails the test.
    auto recusa = [](const std::function<void()> &acao) {
        try {
            acao();
        } catch (const Exception &e) {
            return e.Message();
        }
        return QString();
    };
    // No line has been added yet. The region's name in the message is the one passed to Gravar.
    EXPECT_EQ(recusa([&] { dm.Gravar(QStringLiteral("PERTO")); }),
              QStringLiteral("Informe ao menos uma Categoria de Frota para a Região: PERTO"));

    struct Caso
    {
        int categoria;
        double fixo, valor;
        const char *recusa;
    };
    // The first two cases each lack one thing: a category, then a value above zero. TRUCK comes
    // back with a fixed value of 0 and a value of 10, showing that zero is refused in one field
    // and allowed in the other.
    for (const Caso &c : {Caso{0, 5, 10, "É obrigatório o preenchimento do campo \"Categoria\""},
                          Caso{truck, 5, 0, "O Valor da Comissão deve ser maior que zero"},
                          Caso{truck, 0, 10, ""}, Caso{van, 2.5, 7, ""}}) {
        q->Append();
        q->FieldByName(QStringLiteral("comissviagcomissregcod")).SetAsInteger(regiao);
        // A 0 means no category: the field is left unset so that the required-field check is what
        // answers.
        if (c.categoria)
            q->FieldByName(QStringLiteral("comissviagcategfrotacod")).SetAsInteger(c.categoria);
        q->FieldByName(QStringLiteral("comissviagvlptab")).SetAsFloat(c.fixo);
        q->FieldByName(QStringLiteral("comissviagvlpton")).SetAsFloat(c.valor);
        EXPECT_EQ(recusa([&] { q->Post(); }), QString::fromUtf8(c.recusa));
        // Takes the refused line out, so the next Append starts clean and Gravar finds only the
        // two accepted lines.
        if (*c.recusa)
            q->Cancel();
    }
    dm.Gravar(QStringLiteral("PERTO"));
    EXPECT_FALSE(q->UpdatesPending());
    // The comparison with 0 checks that a key exists without depending on its number; it reads
    // back as True. The 2.5 set above reads back as "2,5".
    EXPECT_EQ(Linhas(QStringLiteral("select categfrotades, comissviagvlptab, comissviagvlpton, "
                                    "comissviagcod > 0 from comissaoviagem join categoriafrota "
                                    "on categfrotacod = comissviagcategfrotacod order by "
                                    "categfrotades")),
              QStringLiteral("TRUCK|0|10|True;VAN|2,5|7|True"));
}

// The trip-commission screen as a user works it: a region chosen by "&Buscar", its lines typed in
// the panel (Enter in the value confirms), an empty region and a value of 0 refused, the lines
// stored together with keys of their own; closing while altering asks to save first.
TEST_F(RegistrosFrotaTest, TelaDeComissoesPorRegiao)
{
    const int regiao = RetornaValorSQL(QStringLiteral("insert into comissaoregiao (comissregdes, "
                                                      "comissregkmde, comissregkmate) values "
                                                      "('CAPITAL', 0, 30) returning comissregcod"))
                           .AsInteger();
    const int truck = RetornaValorSQL(QStringLiteral("insert into categoriafrota (categfrotades) "
                                                     "values ('TRUCK') returning categfrotacod"))
                          .AsInteger();
    const int van = RetornaValorSQL(QStringLiteral("insert into categoriafrota (categfrotades) "
                                                   "values ('VAN') returning categfrotacod"))
                        .AsInteger();
    // Used only at the end, for the line that is typed and then given up.
    const int bitrem =
        RetornaValorSQL(QStringLiteral("insert into categoriafrota (categfrotades) values "
                                       "('BITREM') returning categfrotacod"))
            .AsInteger();
    TFormComissViagem &f = AbreTelaAtiva(QStringLiteral("formcomissviagem"), FormComissViagem);
    EXPECT_EQ(f.PanelTitulo->Caption(),
              QStringLiteral("MANUTENÇÃO DE COMISSÕES DE FROTA[v16.09.12.01]"));
    // Until a region is chosen, neither altering nor typing a line is possible.
    EXPECT_FALSE(f.tbAlterar->Enabled());
    EXPECT_FALSE(f.EditCategCod->isEnabled());

    // Runs when the search list opens: it finds the region by the list's first field and
    // double-clicks the grid as a user would. The double click makes the choice; mrNone adds no
    // result of its own.
    dialogs.AnswerForm("TFormL", [regiao](TForm &form) -> TModalResult {
        auto &lista = dynamic_cast<TFormL &>(form);
        TQuery &q = *lista.QueryLoc;
        EXPECT_TRUE(q.Locate(q.Fields(0).FieldName(), regiao));
        lista.DBGridBDblClick(lista.DBGridB);
        return mrNone;
    });
    f.tbBuscar->Click();
    ASSERT_EQ(f.Regiao(), regiao);
    EXPECT_EQ(f.PanelCodigo->Caption(), QStringLiteral(" Código => %1").arg(regiao));
    EXPECT_EQ(f.StatusBar1->Panels()[1].Text(), QStringLiteral("Consultando"));
    ASSERT_TRUE(f.tbAlterar->Enabled());

    f.tbAlterar->Click();
    EXPECT_EQ(f.StatusBar1->Panels()[1].Text(), QStringLiteral("Alterando"));
    EXPECT_TRUE(f.EditCategCod->isEnabled());
    // Searching and leaving by the button are closed during an alteration, so the region cannot be
    // changed under lines not yet saved.
    EXPECT_FALSE(f.tbBuscar->Enabled());
    EXPECT_FALSE(f.tbSair->Enabled());
    Responde(QStringLiteral("Informe ao menos uma Categoria de Frota para a Região: CAPITAL"));
    f.tbGravar->Click();
    EXPECT_TRUE(f.Editando());

    // A line typed: the category looked up on leaving its code, Enter in the value confirms.
    auto digita = [](TEdit *e, const char *texto) {
        // Selecting the old content first makes the typing replace it, as when 12,5 becomes 12
        // below.
        e->SetFocus();
        e->SelectAll();
        TypeText(e, QString::fromLatin1(texto));
    };
    // Enters one line through the panel. The final Enter confirms it, so an answer to a message it
    // may raise must already be queued.
    auto linha = [&](int categoria, const char *fixo, const char *valor) {
        f.EditCategCod->SetFocus();
        TypeAndLeave(f.EditCategCod, QString::number(categoria));
        digita(f.EditVlFixo, fixo);
        digita(f.EditValor, valor);
        QTest::keyClick(f.EditValor, Qt::Key_Return);
    };
    Responde(QStringLiteral("O Valor da Comissão deve ser maior que zero"));
    linha(truck, "5", "0");
    // The refused line must not stay in the query, or the later counts would be one too high.
    EXPECT_EQ(f.DMComissViagem()->QComissViag->RecordCount(), 0);
    linha(truck, "0", "12,5");
    // An empty code shows that a confirmed line clears the editors for the next one.
    EXPECT_EQ(f.EditCategCod->Text(), QString());
    linha(van, "3", "8");
    EXPECT_EQ(f.DMComissViagem()->QComissViag->RecordCount(), 2);
    // A category already in the grid: "Alterar" brings its line back into the editors.
    RespondeMensagem(dialogs, QStringLiteral("Registro já existente. O que deseja fazer?"), mrYes);
    f.EditCategCod->SetFocus();
    TypeAndLeave(f.EditCategCod, QString::number(truck));
    EXPECT_EQ(f.EditValor->Text(), QStringLiteral("12,5"));
    digita(f.EditValor, "12");
    QTest::keyClick(f.EditValor, Qt::Key_Return);
    // Still 2, since confirming a recalled line rewrites it and does not add a second TRUCK.
    EXPECT_EQ(f.DMComissViagem()->QComissViag->RecordCount(), 2);

    // Closing while altering asks first; Cancelar keeps the screen and its lines.
    RespondeMensagem(dialogs, QStringLiteral("Deseja salvar alterações antes de sair?"), mrCancel);
    SafeCall(&f, [&f] { f.Close(); });
    // This pointer would be null if the form had been destroyed, and the steps below still use f.
    EXPECT_FALSE(FormComissViagem.isNull());
    EXPECT_TRUE(f.Editando());

    f.tbGravar->Click();
    EXPECT_FALSE(f.Editando());
    EXPECT_EQ(f.StatusBar1->Panels()[1].Text(), QStringLiteral("Consultando"));
    // TRUCK shows 12, the corrected value and not the 12,5 first typed. The last column compares
    // each line's region with the chosen one, which was never typed in the panel.
    EXPECT_EQ(Linhas(QStringLiteral("select categfrotades, comissviagvlptab, comissviagvlpton, "
                                    "comissviagcod > 0, comissviagcomissregcod = %1 from "
                                    "comissaoviagem join categoriafrota on categfrotacod = "
                                    "comissviagcategfrotacod order by categfrotades")
                         .arg(regiao)),
              QStringLiteral("TRUCK|0|12|True|True;VAN|3|8|True|True"));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    // Leaves a picture of the screen beside the test program; the test fails if the picture cannot
    // be written.
    EXPECT_TRUE(f.grab().save(QDir(QCoreApplication::applicationDirPath())
                                  .filePath(QStringLiteral("FormComissViagem.png"))));

    // Esc gives an alteration up: the line typed is dropped, the stored ones shown again.
    f.tbAlterar->Click();
    // Brings the count to 3 in the query only, as nothing is saved before Esc.
    linha(bitrem, "1", "5");
    EXPECT_EQ(f.DMComissViagem()->QComissViag->RecordCount(), 3);
    RespondeMensagem(dialogs, QStringLiteral("Deseja realmente desistir da operação?"), mrYes);
    QTest::keyClick(f.EditCategCod, Qt::Key_Escape);
    EXPECT_FALSE(f.Editando());
    EXPECT_EQ(f.DMComissViagem()->QComissViag->RecordCount(), 2);
    // The count of 2 alone would not show that BITREM was really dropped; no change may be left
    // waiting either.
    EXPECT_FALSE(f.DMComissViagem()->QComissViag->UpdatesPending());
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

} // namespace
