/*
 * Drives the CRM register screens through their own buttons and fields against a test database,
 * and reads the tables back with SQL to see what was really stored. Before each test the fixture
 * rebuilds a small web of rows: a client holding area 1 and group 1, a party in one municipality,
 * a locality in another. Dialogs are answered from a script shared by the helpers and the tests,
 * so a reply has to be queued before the click that raises its dialog. Most tests end by checking
 * that no reply is left over, which shows that the expected messages did appear.
 */
#include "../../registrations/tests/CadastrosTestSupport.h"
#include "core/data/ConsultaSQL.h"
#include "core/forms/ControleCRUD.h"
#include "core/printing/FormImpr.h"
#include "core/validation/Excecoes.h"
#include "crm/DMGrupoCliente.h"
#include "crm/DMMun.h"
#include "crm/FormArea_Venda.h"
#include "crm/FormCamp.h"
#include "crm/FormCanal_Atendimento.h"
#include "crm/FormCliente_Grupo.h"
#include "crm/FormMun.h"
#include "crm/RegistroTelasCRM.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/DBCheckBox.h"
#include "platform/ui/Edit.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Panel.h"
#include "platform/ui/SpeedButton.h"
#include "registrations/DMVen.h"
#include "shell/MenuClassico.h"
#include "testsupport/ImagemTela.h"

#include <QKeyEvent>

namespace {

// All three lie above 3599900, the range SetUp clears, so they are rebuilt for each test. The
// first two differ in what points at them, because the screen names the user of the municipality
// in its refusal.
constexpr int MunParceiro = 3599990;   // used by a party
constexpr int MunLocalidade = 3599991; // used by a locality only
constexpr int MunLivre = 3599992;      // used by nothing

// Holds the scripted dialogs and the helpers that press a button and check its dialog. Codes of
// 5301 mark the rows that belong to these tests in tables that may also hold others.
class RegistrosCRMTest : public ::testing::Test
{
protected:
    // Runs once before the first test; the connection is then shared by the whole suite, while the
    // rows are renewed by SetUp.
    static void SetUpTestSuite() { ConectaBancoTeste(); }

    // Leaves the same starting rows whatever the previous test wrote, since saves made through the
    // screens stay in the database.
    void SetUp() override
    {
        IniciaSessaoTeste();
        RegistrarTelasCRM();
        ObtemDMVen();
        // The campaign test expects this user in the stamp of the row it saves. The party inserted
        // below has the same code.
        Sessao.CodigoUsuario = 5301;
        // The order follows the references. Localities go before the book, route, square and
        // municipality they point to, clients before their party, and the area and group codes of
        // the remaining clients are emptied before those tables are. The inserts run the other way
        // round. Each setval leaves its sequence at 2, so the next area or group saved gets 3. The
        // municipality delete also covers 3399990 to 3399999, where a test saves one for RJ.
        for (const char *sql :
             {"delete from loc where loccod = 5301",
              "delete from lp where lpcod = 5301",
              "delete from rota where rotacod = 5301",
              "delete from prac where praccod = 5301",
              "delete from cli where cliparcod = 5301",
              "delete from camp",
              "delete from par where parcod in (5301, 5302)",
              "update cli set cli_av_codigo = null, cli_cg_codigo = null",
              "delete from area_venda",
              "delete from cliente_grupo",
              "delete from mun where muncod > 3599900 or muncod between 3399990 and 3399999",
              "delete from canal_atendimento",
              "insert into area_venda values (1, 'LITORAL'), (2, 'SERRA')",
              "select setval('seq_area_venda', 2)",
              "insert into cliente_grupo values (1, 'VAREJO', 'VR'), (2, 'ATACADO', 'AT')",
              "select setval('seq_cliente_grupo', 2)",
              "insert into mun (muncod, mundes, munufsigla, muncodibge) values "
              "(3599990, 'VILA DO PARCEIRO', 'SP', 3599990), "
              "(3599991, 'VILA DA LOCALIDADE', 'SP', 3599991), "
              "(3599992, 'VILA LIVRE', 'SP', 3599992)",
              "insert into par (parcod, pardes, parcnpjcpf, parmuncod) values "
              "(5301, 'CLIENTE AREA', '9', 3599990)",
              "insert into cli (cliparcod, cli_av_codigo, cli_cg_codigo) values (5301, 1, 1)",
              "insert into prac values (5301, 'PRACA CRM')",
              "insert into rota values (5301, 'ROTA CRM')",
              "insert into lp (lpcod, lpdes, lpuf) values (5301, 'LIVRO CRM', 'SP')",
              "insert into loc (loccod, locdes, locpraccod, locmuncod, locrotacod, loclpcod) "
              "values (5301, 'LOCALIDADE CRM', 5301, 3599991, 5301, 5301)"})
            ExecutaSQL(QString::fromUtf8(sql));
    }

    // Deletes the screens before the common closing step. A test opens only some of them; deleting
    // a null pointer does nothing, so the list can name all five.
    void TearDown() override
    {
        for (QWidget *f : std::initializer_list<QWidget *>{
                 FormArea_Venda, FormCliente_Grupo, FormMun, FormCamp, FormCanal_Atendimento})
            delete f;
        EncerraTelasTeste();
    }

    // Queues one reply to a message containing `texto`; it does not show or check anything by
    // itself. The default suits notices and refusals, while confirmations are given mrYes. Several
    // calls before one click script the messages of that click in turn.
    void Responde(const QString &texto, TModalResult resultado = mrOk)
    {
        RespondeMensagemContendo(dialogs, texto, resultado);
    }

    // "&Buscar", the row of `codigo` chosen in the search dialog.
    void Busca(TTelaCadastro &f, const char *chave, int codigo)
    {
        // The handler runs while the click below is being processed, so it must be queued first.
        // The cast is to a reference: a dialog of another class throws instead of being used by
        // mistake.
        dialogs.AnswerForm("TFormL2", [chave, codigo](TForm &form) -> TModalResult {
            auto &d = dynamic_cast<TFormL2 &>(form);
            EXPECT_TRUE(d.Consulta()->Locate(QString::fromUtf8(chave), Variant(codigo)));
            // Return is sent straight to the grid, as a user would choose the located row. The
            // handler then gives mrNone, no result of its own, so the choice rests on the key
            // alone.
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
            QApplication::sendEvent(d.DBGridB, &enter);
            return mrNone;
        });
        f.tbBuscar->Click();
    }

    // "&Listar": the listing's title and its rows' second column.
    void Lista(TTelaCadastro &f, const QString &titulo, const QStringList &linhas)
    {
        // Title and rows are captured by copy, and the check happens inside the dialog, while its
        // query is open. The lists are compared whole: a missing row, an extra one or another
        // order fails. Field 1 is the second column, as fields count from 0.
        dialogs.AnswerForm("TFormImpr", [titulo, linhas](TForm &form) -> TModalResult {
            auto &impr = dynamic_cast<TFormImpr &>(form);
            EXPECT_EQ(impr.TituloListagem, titulo);
            QStringList lidas;
            for (impr.Query1->First(); !impr.Query1->Eof(); impr.Query1->Next())
                lidas << impr.Query1->Fields(1).AsString();
            EXPECT_EQ(lidas, linhas);
            return mrCancel;
        });
        f.tbListagem->Click();
    }

    // Wraps the query as a subquery cast to text, so counts, codes and names are all compared as
    // strings. No row, or a null, comes back as "(nenhum)", which keeps a deleted row apart from
    // an empty text. The query must give one column and at most one row; `codigo` fills its `:0`
    // when it has one.
    static QString Valor(const QString &sql, const Variant &codigo = Variant())
    {
        return VarToStr(RetornaValorSQL(QStringLiteral("select coalesce((") + sql +
                                            QStringLiteral(")::text, '(nenhum)')"),
                                        codigo));
    }

    // Puts one municipality on the screen without the search dialog. The query is closed first and
    // reopened after the parameter is set, so that it is run again with the new code.
    static void AbreMun(TFormMun &f, int codigo)
    {
        TQuery *q = f.DMMun()->Query;
        q->Close();
        q->Params()[0].SetValue(Variant(codigo));
        q->Open();
    }

    // Replies are used up as dialogs appear. PendingAnswers at 0 after a test means that every
    // scripted message was really shown.
    TScriptedDialogs dialogs;
};

// The sales areas, as a user meets them: opened by their key, a new area typed and saved with
// the sequence's code, listed, searched, an area in use by a client refused with its text,
// a free one deleted after the confirmation.
TEST_F(RegistrosCRMTest, AreaDeVenda)
{
    TFormArea_Venda &f = AbreTelaAtiva(QStringLiteral("formarea_venda"), FormArea_Venda);
    EXPECT_TRUE(f.Caption().startsWith(QStringLiteral("Manutenção de Área de Venda")));
    EXPECT_EQ(f.PanelTitulo->Caption(), QStringLiteral("ÁREA DE VENDA"));
    TDataSet *q = DMVen->QueryArea_Venda;

    f.tbNovo->Click();
    EXPECT_EQ(q->State(), dsInsert);
    f.DBEdit1->setFocus();
    TypeText(f.DBEdit1, QStringLiteral("planalto"));
    f.tbGravar->Click();
    EXPECT_EQ(q->State(), dsBrowse);
    // SetUp left the sequence at 2, so the first area saved gets 3.
    EXPECT_EQ(q->Fields(0).AsInteger(), 3);
    EXPECT_EQ(Valor(QStringLiteral("select av_descricao from area_venda where av_codigo = 3")),
              QStringLiteral("PLANALTO"));

    // The order is by description, not by code: PLANALTO, code 3, comes between codes 1 and 2.
    Lista(f, QStringLiteral("Listagem de Áreas de Venda"), {"LITORAL", "PLANALTO", "SERRA"});

    Busca(f, "av_codigo", 1);
    EXPECT_EQ(q->Fields(0).AsInteger(), 1);
    // No confirmation is scripted here, only the refusal: an area in use is refused without the
    // question. The client group screen differs, as it asks first and refuses afterwards.
    Responde(QStringLiteral("Exclusão Rejeitada. Área de Venda está sendo utilizada em Cliente!"));
    f.tbExcluir->Click();
    EXPECT_EQ(Valor(QStringLiteral("select av_descricao from area_venda where av_codigo = 1")),
              QStringLiteral("LITORAL"));

    Busca(f, "av_codigo", 2);
    Responde(QStringLiteral("a Área de Venda"), mrYes);
    f.tbExcluir->Click();
    EXPECT_EQ(Valor(QStringLiteral("select av_descricao from area_venda where av_codigo = 2")),
              QStringLiteral("(nenhum)"));
    // Checked after both a refused and an accepted deletion: neither may leave a transaction open
    // on the shared connection.
    EXPECT_FALSE(dbvux().InTransaction());
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    GuardaImagemTela(f, QStringLiteral("crm-area-venda"));
}

// The classic menu's items open the registers they name.
TEST_F(RegistrosCRMTest, ItensDoMenuClassico)
{
    // Each screen is read through a function because its global is filled only when the menu item
    // opens it. A pointer taken while this table is built would be the value from before the
    // opening.
    const std::pair<const char *, std::function<QWidget *()>> itens[] = {
        {"venav", [] { return static_cast<QWidget *>(FormArea_Venda.data()); }},
        {"vencg", [] { return static_cast<QWidget *>(FormCliente_Grupo.data()); }},
        {"apoio_canal_atendimento",
         [] { return static_cast<QWidget *>(FormCanal_Atendimento.data()); }},
    };
    for (const auto &[item, tela] : itens) {
        EXPECT_EQ(ExecutaItemMenuClassico(QString::fromLatin1(item)), TResultadoAbertura::Aberta)
            << item;
        EXPECT_NE(tela(), nullptr) << item;
    }
}

// The client groups: a new group shows 0 until it is saved, then the sequence's value; the
// texts are upper case; listed and searched; a group a client belongs to is refused with its
// text and stays, a free one goes. The screen's module is its own (several may exist).
TEST_F(RegistrosCRMTest, GrupoDeCliente)
{
    TFormCliente_Grupo &f = AbreTelaAtiva(QStringLiteral("formcliente_grupo"), FormCliente_Grupo);
    EXPECT_TRUE(f.Caption().startsWith(QStringLiteral("Manutenção de Grupos de Cliente")));
    EXPECT_EQ(f.PanelTitulo->Caption(), QStringLiteral("GRUPOS DE CLIENTE"));
    EXPECT_TRUE(f.DMGrupoCliente()->objectName().isEmpty());
    TQuery *q = f.DMGrupoCliente()->Query;

    f.tbNovo->Click();
    EXPECT_EQ(q->State(), dsInsert);
    // The sequence is not used when the insert starts, so a cancelled group does not show a code
    // that was never stored.
    EXPECT_EQ(q->FieldByName(QStringLiteral("cg_codigo")).AsInteger(), 0);
    // The screen itself puts the focus on the description, so the typing below needs no setFocus,
    // unlike in the sales area test.
    EXPECT_EQ(QApplication::focusWidget(), f.DBEditDescricao);
    TypeText(f.DBEditDescricao, QStringLiteral("distribuidores"));
    Digita(f.DBEditSigla, QStringLiteral("dt"));
    f.tbGravar->Click();
    EXPECT_EQ(q->State(), dsBrowse);
    EXPECT_EQ(q->FieldByName(QStringLiteral("cg_codigo")).AsInteger(), 3);
    EXPECT_EQ(Valor(QStringLiteral("select cg_descricao || '/' || cg_sigla from cliente_grupo "
                                   "where cg_codigo = 3")),
              QStringLiteral("DISTRIBUIDORES/DT"));

    Lista(f, QStringLiteral("Listagem de Grupos de Cliente"),
          {"ATACADO", "DISTRIBUIDORES", "VAREJO"});

    Busca(f, "cg_codigo", 1);
    EXPECT_EQ(f.DBEditDescricao->Text(), QStringLiteral("VAREJO"));
    // Two replies for one click: the deletion is confirmed, and only then does the group's use by
    // client 5301 refuse it.
    Responde(QStringLiteral("o Grupo de Cliente "), mrYes);
    Responde(
        QStringLiteral("Exclusão Rejeitada. Grupo de Cliente está sendo utilizado em Cliente!"));
    f.tbExcluir->Click();
    EXPECT_EQ(Valor(QStringLiteral("select cg_descricao from cliente_grupo where cg_codigo = 1")),
              QStringLiteral("VAREJO"));
    // The refused group is still the current record, so the screen goes on showing what the table
    // holds.
    EXPECT_EQ(q->FieldByName(QStringLiteral("cg_codigo")).AsInteger(), 1);

    Busca(f, "cg_codigo", 2);
    Responde(QStringLiteral("o Grupo de Cliente "), mrYes);
    f.tbExcluir->Click();
    EXPECT_EQ(Valor(QStringLiteral("select cg_descricao from cliente_grupo where cg_codigo = 2")),
              QStringLiteral("(nenhum)"));
    EXPECT_FALSE(dbvux().InTransaction());
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    GuardaImagemTela(f, QStringLiteral("crm-grupo-cliente"));
}

// A new municipality is keyed by its IBGE code: seven digits opening with its state's code and
// not taken yet; a refused code writes nothing. Then the one accepted, with its name in capitals.
TEST_F(RegistrosCRMTest, MunicipioPeloCodigoIBGE)
{
    TFormMun &f = AbreTelaAtiva(QStringLiteral("formmun"), FormMun);
    EXPECT_TRUE(f.Caption().startsWith(QStringLiteral("Manutenção de Municípios")));
    EXPECT_EQ(f.TabSheetMunicipios->Caption(), QStringLiteral("Municípios"));
    EXPECT_FALSE(f.bbUF->Enabled());
    TQuery *q = f.DMMun()->Query;
    // The table also holds loaded municipalities, so the count is taken here and compared after
    // each refusal instead of being written as a fixed number.
    const QString total = Valor(QStringLiteral("select count(*) from mun"));

    struct Caso
    {
        const char *ibge;
        const char *mensagem;
    };
    // Each code breaks one rule, with SP as the state. 3312345 has the right length but opens with
    // 33, where SP codes open with 35. The last two have length and state right and fail only
    // because they are taken, 3550308 by a loaded row and 3599992 by one from SetUp.
    const Caso casos[] = {
        {"", "Código IBGE inválido."},
        {"359999", "Código IBGE inválido."},       // six digits
        {"35999999", "Código IBGE inválido."},     // eight
        {"3312345", "Código IBGE inválido."},      // a state other than SP
        {"3550308", "Código IBGE já cadastrado."}, // São Paulo
        {"3599992", "Código IBGE já cadastrado."},
    };
    for (const Caso &caso : casos) {
        f.tbNovo->Click();
        EXPECT_EQ(q->FieldByName(QStringLiteral("muncod")).AsInteger(), 0);
        EXPECT_EQ(QApplication::focusWidget(), f.DBEditMunDes);
        EXPECT_TRUE(f.bbUF->Enabled());
        TypeText(f.DBEditMunDes, QStringLiteral("vila nova"));
        Digita(f.DBEditUF, QStringLiteral("sp"));
        DigitaOuApaga(f.DBEditMunCodIBGE, QString::fromUtf8(caso.ibge));
        Responde(QString::fromUtf8(caso.mensagem));
        f.tbGravar->Click();
        // A refusal keeps the insert open with what was typed, so the user can correct it. That is
        // why each round ends with Cancelar: the next one must start from a fresh record.
        EXPECT_EQ(q->State(), dsInsert) << caso.ibge;
        EXPECT_EQ(Valor(QStringLiteral("select count(*) from mun")), total) << caso.ibge;
        f.Controle()->Cancelar();
    }

    f.tbNovo->Click();
    TypeText(f.DBEditMunDes, QStringLiteral("vila nova"));
    Digita(f.DBEditUF, QStringLiteral("sp"));
    Digita(f.DBEditMunCodIBGE, QStringLiteral("3599999"));
    f.tbGravar->Click();
    EXPECT_EQ(q->State(), dsBrowse);
    // The key is the typed IBGE code itself, replacing the 0 shown during the insert; no sequence
    // takes part.
    EXPECT_EQ(q->FieldByName(QStringLiteral("muncod")).AsInteger(), 3599999);
    // The state's name is filled in from the typed abbreviation.
    EXPECT_EQ(f.EditUFDes->Text(), QStringLiteral("SAO PAULO"));
    EXPECT_EQ(Valor(QStringLiteral("select mundes || '/' || munufsigla || '/' || muncodibge "
                                   "from mun where muncod = 3599999")),
              QStringLiteral("VILA NOVA/SP/3599999"));
    // Listed with the loaded ones, by name.
    dialogs.AnswerForm("TFormImpr", [](TForm &form) -> TModalResult {
        auto &impr = dynamic_cast<TFormImpr &>(form);
        EXPECT_EQ(impr.TituloListagem, QStringLiteral("Listagem de Municípios"));
        // Only the new row is looked for. The loaded municipalities are listed too, so the whole
        // column cannot be compared as the Lista helper does.
        EXPECT_TRUE(impr.Query1->Locate(QStringLiteral("muncod"), Variant(3599999)));
        EXPECT_EQ(impr.Query1->FieldByName(QStringLiteral("mundes")).AsString(),
                  QStringLiteral("VILA NOVA"));
        return mrCancel;
    });
    f.tbListagem->Click();
    // The code is the key: it is not typed on an alteration.
    f.tbAlterar->Click();
    EXPECT_TRUE(f.DBEditMunCodIBGE->ReadOnly());
    f.Controle()->Cancelar();
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    GuardaImagemTela(f, QStringLiteral("crm-municipio"));
}

// One name per state, whatever its case, on insert and on alter, from this station or another:
// the unique index decides and its refusal reads as the register's text; nothing is written.
TEST_F(RegistrosCRMTest, MunicipioDeNomeRepetidoNaUF)
{
    TFormMun &f = AbreTelaAtiva(QStringLiteral("formmun"), FormMun);
    TQuery *q = f.DMMun()->Query;
    const QString repetido =
        QStringLiteral("Já existe um município cadastrado com essa descrição.");

    struct Caso
    {
        const char *nome;
        const char *uf;
        const char *ibge;
        bool aceito;
    };
    // The codes are free and fit their states, so only the name can cause a refusal. "vila livre"
    // is refused in SP, where 3599992 has it, and accepted in RJ under 3399999: the name is unique
    // together with the state, not alone.
    const Caso casos[] = {
        {"campinas", "sp", "3599998", false}, // the loaded "Campinas"
        {"vila livre", "sp", "3599997", false},
        {"vila livre", "rj", "3399999", true}, // another state
    };
    for (const Caso &caso : casos) {
        f.tbNovo->Click();
        TypeText(f.DBEditMunDes, QString::fromUtf8(caso.nome));
        Digita(f.DBEditUF, QString::fromUtf8(caso.uf));
        Digita(f.DBEditMunCodIBGE, QString::fromUtf8(caso.ibge));
        if (!caso.aceito)
            Responde(repetido);
        f.tbGravar->Click();
        // One check for both outcomes: an accepted row leaves the dataset browsing, a refused one
        // leaves it inserting.
        EXPECT_EQ(q->State() == dsBrowse, caso.aceito) << caso.nome;
        EXPECT_EQ(Valor(QStringLiteral("select count(*) from mun where muncod = :0"),
                        Variant(QString::fromUtf8(caso.ibge).toInt())),
                  caso.aceito ? QStringLiteral("1") : QStringLiteral("0"))
            << caso.nome;
        // Only a refused insert is still open and needs cancelling.
        if (!caso.aceito)
            f.Controle()->Cancelar();
    }

    // Altering a name onto another municipality's of the same state.
    AbreMun(f, MunLivre);
    f.tbAlterar->Click();
    Digita(f.DBEditMunDes, QStringLiteral("vila do parceiro"));
    Responde(repetido);
    f.tbGravar->Click();
    // As with an insert, the refused alteration stays open for correction; the stored name is
    // unchanged, as the query after Cancelar shows.
    EXPECT_EQ(q->State(), dsEdit);
    f.Controle()->Cancelar();
    EXPECT_EQ(Valor(QStringLiteral("select mundes from mun where muncod = :0"), MunLivre),
              QStringLiteral("VILA LIVRE"));

    // Another station saves the same name first: this one's save is refused.
    f.tbNovo->Click();
    TypeText(f.DBEditMunDes, QStringLiteral("vila outra"));
    Digita(f.DBEditUF, QStringLiteral("sp"));
    Digita(f.DBEditMunCodIBGE, QStringLiteral("3599996"));
    // Written after this station has typed its record and before it saves. The codes differ,
    // 3599995 against 3599996, and so does the case of the name, so the refusal can come only from
    // the name compared without regard to case.
    TestDatabase::OutraEstacao().Execute(
        QStringLiteral("insert into mun (muncod, mundes, munufsigla, muncodibge) values "
                       "(3599995, 'Vila Outra', 'SP', 3599995)"));
    Responde(repetido);
    f.tbGravar->Click();
    f.Controle()->Cancelar();
    // Only the other station's code is found. Had this save gone through, the text would also hold
    // 3599996.
    EXPECT_EQ(Valor(QStringLiteral("select string_agg(muncod::text, ',') from mun "
                                   "where upper(mundes) = 'VILA OUTRA'")),
              QStringLiteral("3599995"));
    EXPECT_FALSE(dbvux().InTransaction());
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// A municipality a party uses, or only a locality, is refused with the text of what uses it;
// a free one is deleted after the confirmation.
TEST_F(RegistrosCRMTest, ExclusaoDeMunicipio)
{
    TFormMun &f = AbreTelaAtiva(QStringLiteral("formmun"), FormMun);
    struct Caso
    {
        int codigo;
        const char *recusa; // empty: deleted
    };
    const Caso casos[] = {
        {MunParceiro, "Exclusão Rejeitada. Município está sendo utilizado em Parceiros!"},
        {MunLocalidade, "Exclusão Rejeitada. Município está sendo utilizado em Localidades!"},
        {MunLivre, ""},
    };
    // The confirmation is scripted in every round because the question comes before the use is
    // known. The refusal is added only for rows in use; scripting it for the free one would leave
    // a reply pending and fail the last check.
    for (const Caso &caso : casos) {
        AbreMun(f, caso.codigo);
        Responde(QStringLiteral("o Município"), mrYes);
        if (*caso.recusa)
            Responde(QString::fromUtf8(caso.recusa));
        f.tbExcluir->Click();
        EXPECT_EQ(Valor(QStringLiteral("select count(*) from mun where muncod = :0"), caso.codigo),
                  *caso.recusa ? QStringLiteral("1") : QStringLiteral("0"))
            << caso.codigo;
    }
    EXPECT_FALSE(dbvux().InTransaction());
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// The keys are the guarantee behind the registers' checks: what another station writes between
// a check and the write is refused by the database, and the refusal reads as the register's
// text; a missing code in the other direction keeps the general text.
TEST_F(RegistrosCRMTest, RecusasDasChavesComOsTextosDosCadastros)
{
    struct Caso
    {
        const char *sql;
        const char *texto;
    };
    // Each statement skips the screens and breaks one key of the SetUp rows. Client 5301 holds
    // group 1 and area 1; "vila livre" meets 3599992 in the same state; the insert repeats that
    // code under a name of its own; group 99 does not exist. As all are refused, no case changes
    // the rows the next one relies on.
    const Caso casos[] = {
        {"delete from cliente_grupo where cg_codigo = 1",
         "Exclusão Rejeitada. Grupo de Cliente está sendo utilizado em Cliente!"},
        {"delete from area_venda where av_codigo = 1",
         "Exclusão Rejeitada. Área de Venda está sendo utilizada em Cliente!"},
        {"delete from mun where muncod = 3599990",
         "Exclusão Rejeitada. Município está sendo utilizado em Parceiros!"},
        {"delete from mun where muncod = 3599991",
         "Exclusão Rejeitada. Município está sendo utilizado em Localidades!"},
        {"update mun set mundes = 'vila livre' where muncod = 3599990",
         "Já existe um município cadastrado com essa descrição."},
        {"insert into mun (muncod, mundes, munufsigla) values (3599992, 'OUTRA', 'SP')",
         "Código IBGE já cadastrado."},
        {"update cli set cli_cg_codigo = 99 where cliparcod = 5301",
         "Código informado não cadastrado em "},
    };
    for (const Caso &caso : casos) {
        try {
            dbvux().Execute(QString::fromUtf8(caso.sql));
            // Reached only if the database accepted the statement. The failure is recorded without
            // ending the test, so the remaining cases still run.
            ADD_FAILURE() << "accepted: " << caso.sql;
        } catch (const EDatabaseError &e) {
            // Only the beginning is compared, because the general text of the last case goes on
            // after "cadastrado em ".
            EXPECT_TRUE(TextoRecusaBanco(e).startsWith(QString::fromUtf8(caso.texto)))
                << caso.sql << " -> " << TextoRecusaBanco(e).toStdString();
        }
    }
}

// Campaigns: a new one saved with its stamps (time and user); never deleted from the screen.
TEST_F(RegistrosCRMTest, CampanhaNuncaExcluida)
{
    TFormCamp &f = AbreTelaAtiva(QStringLiteral("formcamp"), FormCamp);
    EXPECT_TRUE(f.Caption().startsWith(QStringLiteral("Manutenção de Campanhas")));
    EXPECT_EQ(f.PanelTitulo->Caption(), QStringLiteral("Campanhas"));
    TDataSet *q = DMVen->QueryCamp;
    EXPECT_FALSE(f.tbExcluir->Enabled());

    f.tbNovo->Click();
    f.DBEdit1->setFocus();
    TypeText(f.DBEdit1, QStringLiteral("verao"));
    Digita(f.DBEditSigla, QStringLiteral("v"));
    f.tbGravar->Click();
    EXPECT_EQ(q->State(), dsBrowse);
    // Read from the saved record, since SetUp empties the campaigns but sets no sequence for them
    // and the number is not known beforehand.
    const int codigo = q->FieldByName(QStringLiteral("campcod")).AsInteger();
    // The user is the one SetUp placed in the session. The time cannot be foreseen, so it is only
    // checked to be present: the comparison joins the text as "true".
    EXPECT_EQ(Valor(QStringLiteral("select campdes || '/' || campsigla || '/' || campfunparcod || "
                                   "'/' || (campdlanc is not null) from camp where campcod = :0"),
                    codigo),
              QStringLiteral("VERAO/V/5301/true"));
    EXPECT_FALSE(f.tbExcluir->Enabled());

    Lista(f, QStringLiteral("Listagem de Campanhas"), {"VERAO"});
    Busca(f, "campcod", codigo);
    EXPECT_EQ(f.DBEdit1->Text(), QStringLiteral("VERAO"));
    EXPECT_FALSE(f.tbExcluir->Enabled());
    // Clicking the disabled button must do nothing. No reply is scripted for it, and the count
    // below shows the campaign still there.
    f.tbExcluir->Click();
    EXPECT_EQ(Valor(QStringLiteral("select count(*) from camp")), QStringLiteral("1"));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    GuardaImagemTela(f, QStringLiteral("crm-campanha"));
}

// Service channels: the screen's own caption; "Ativo" unticked is stored as "N", ticked as "S".
TEST_F(RegistrosCRMTest, CanalDeAtendimentoAtivo)
{
    TFormCanal_Atendimento &f =
        AbreTelaAtiva(QStringLiteral("formcanal_atendimento"), FormCanal_Atendimento);
    EXPECT_TRUE(f.Caption().startsWith(QStringLiteral("Manutenção de Canais de Atendimento")));
    EXPECT_EQ(f.PanelTitulo->Caption(), QStringLiteral("CANAL DE ATENDIMENTO"));
    TDataSet *q = DMVen->QCanal_Atendimento;

    // The unticked channel is saved first, so the second round also shows that a new record starts
    // ticked again and does not keep the previous choice.
    for (const bool ativo : {false, true}) {
        f.tbNovo->Click();
        EXPECT_TRUE(f.DBCheckBoxAtivo->Checked());
        f.DBEdit1->setFocus();
        TypeText(f.DBEdit1, ativo ? QStringLiteral("loja") : QStringLiteral("telefone"));
        // Typed day first. The stored text reads year, month, day, so a save that swapped day and
        // month would fail the comparison below.
        Digita(f.DBEditInicio, QStringLiteral("01/02/2026"));
        if (!ativo)
            f.DBCheckBoxAtivo->click();
        EXPECT_EQ(f.DBCheckBoxAtivo->Checked(), ativo);
        f.tbGravar->Click();
        EXPECT_EQ(q->State(), dsBrowse);
        EXPECT_EQ(
            Valor(QStringLiteral("select ca_des || '/' || ca_ativo || '/' || "
                                 "ca_dt_vinc_inicio from canal_atendimento where ca_cod = :0"),
                  q->FieldByName(QStringLiteral("ca_cod")).Value()),
            ativo ? QStringLiteral("LOJA/S/2026-02-01") : QStringLiteral("TELEFONE/N/2026-02-01"));
    }
    // Listed by description: LOJA comes first although it was saved second.
    Lista(f, QStringLiteral("Listagem de Canal de Atendimento"), {"LOJA", "TELEFONE"});
    // The code is looked up by name because SetUp does not set this sequence either.
    const int loja = VarToStr(RetornaValorSQL(QStringLiteral(
                                  "select ca_cod from canal_atendimento where ca_des = 'LOJA'")))
                         .toInt();
    Busca(f, "ca_cod", loja);
    EXPECT_EQ(f.DBEdit1->Text(), QStringLiteral("LOJA"));
    EXPECT_TRUE(f.DBCheckBoxAtivo->Checked());
    Responde(QStringLiteral("o Canal"), mrYes);
    f.tbExcluir->Click();
    // Joining the names into one text shows at once that LOJA is gone and that TELEFONE was left
    // alone.
    EXPECT_EQ(Valor(QStringLiteral("select string_agg(ca_des, ',') from canal_atendimento")),
              QStringLiteral("TELEFONE"));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    GuardaImagemTela(f, QStringLiteral("crm-canal-atendimento"));
}

} // namespace
