// Drivers and checkers as a user works them: a party with its role row saved together, the
// document rules of the party save, deletions that keep the party, and the page "Relação" with
// its export and its printout.
#include "core/data/ConsultaSQL.h"
#include "core/printing/DMImpressao.h"
#include "core/printing/FormExportaArq.h"
#include "core/validation/Documentos.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/Button.h"
#include "platform/ui/DBCheckBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Edit.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Panel.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/SpeedButton.h"
#include "registrations/DMPar.h"
#include "registrations/tests/CadastrosTestSupport.h"
#include "transport/RegistroTelasTransporte.h"
#include "transport/fleet/DMConferente.h"
#include "transport/fleet/FormConferente.h"
#include "transport/fleet/FormMot.h"
#include "transport/fleet/RelacaoPessoalFrota.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

// The seed statements of SetUp write this code and the municipality's as literals, so a change
// here has to be made there too.
constexpr int Empresa = 7401;
constexpr int Municipio = 9900401;
// The check digits hold under the usual modulo 11 rule: weights 10 down to 2 over 529982247 sum to
// 295, remainder 9, digit 11 - 9 = 2; weights 11 down to 2 over 5299822472 sum to 347, remainder
// 6, digit 11 - 6 = 5. A changed digit would make it an invalid document.
constexpr const char *CPFValido = "529.982.247-25";

// Fixture shared by the driver and checker tests. A test stores its starting rows with Pessoa,
// works the real screen through its edits and buttons, and then compares the stored rows, read by
// Linhas, with the expected text. Messages are answered from the dialogs member, whose answers are
// queued before the action that raises them.
class PessoalFrotaTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ConectaBancoTeste(); }

    void SetUp() override
    {
        // The session is started first and the company set afterwards, so the tests work under
        // 7401 whatever company the start leaves.
        IniciaSessaoTeste();
        RegistrarTelasTransporte();
        Sessao.CodigoEmpresa = Empresa;
        // The rows go in by dependency: the municipality before the party that names it, the party
        // before its company row, the company before its settings. "on conflict do nothing" lets
        // this run before each test, but a row already there keeps the values it has, so a test
        // that depends on a setting must write it itself.
        for (const char *sql :
             {"insert into mun (muncod, mundes, munufsigla) values (9900401, 'CAMPINAS', 'SP') on "
              "conflict do nothing",
              "insert into par (parcod, pardes, parfan, parcnpjcpf, parmuncod) values (7401, "
              "'EMPRESA FROTA', 'E', '*', 9900401) on conflict do nothing",
              "insert into emp (empparcod) values (7401) on conflict do nothing",
              "insert into conf (confempparcod, conf_usa_dv_vux_par) values (7401, 'N') on "
              "conflict do nothing",
              "insert into cr (crcod, crdes) values (41, 'PROPRIO'), (42, 'TERCEIRO') on conflict "
              "do nothing"})
            ExecutaSQL(QString::fromLatin1(sql));
    }

    void TearDown() override
    {
        // Deleting a null pointer does nothing, so this serves tests that opened one screen, the
        // other or neither. The screens go before the common shutdown of the test screens.
        delete FormMot.data();
        delete FormConferente.data();
        EncerraTelasTeste();
    }

    // Flattens a result to one string, columns joined by "|" and rows by ";", as in "PEDRO
    // ALTERADO|42". No rows and a single empty column both give an empty string, which is why the
    // tests that prove a row is absent select count(*) instead.
    static QString Linhas(const QString &sql, const Variant &params = Variant())
    {
        QStringList linhas;
        std::unique_ptr<TQuery> q = AbreConsultaSQL(sql, params);
        for (; !q->Eof(); q->Next()) {
            QStringList colunas;
            for (int i = 0; i < q->FieldCount(); ++i)
                colunas << q->Fields(i).AsString();
            linhas << colunas.join(u'|');
        }
        return linhas.join(u';');
    }

    // A party stored directly, with the role row given (e.g. "insert into mot (motparcod,
    // motcrcod) values (:0, 41)").
    static int Pessoa(const char *nome, const char *documento, const char *situacao,
                      const char *papel)
    {
        // The insert bypasses the screen, so the document is stored exactly as given, with no
        // formatting or check. Parameter :0 is used twice, which makes the trade name equal to the
        // name, and "returning" hands back the code drawn from the sequence.
        const int codigo =
            RetornaValorSQL(QStringLiteral("insert into par (parcod, pardes, parfan, parcnpjcpf, "
                                           "parmuncod, parpaiscod, parsit, parcel) values "
                                           "(nextval('seq_par'), :0, :0, :1, :2, 1, :3, "
                                           "'99999-0000') returning parcod"),
                            VarArrayOf({QString::fromLatin1(nome), QString::fromLatin1(documento),
                                        Municipio, QString::fromLatin1(situacao)}))
                .AsInteger();
        // A null role leaves a plain party, neither driver nor checker. Otherwise the statement's
        // :0 receives the code just created, so the role row belongs to this party.
        if (papel)
            ExecutaSQL(QString::fromLatin1(papel), codigo);
        return codigo;
    }

    static void MostraMotorista(TFormMot &f, int codigo)
    {
        // The query is closed before its parameter changes and opened again after, since an open
        // result would go on showing the driver read earlier.
        f.QueryMot->Close();
        f.QueryMot->Params()[0].SetValue(Variant(codigo));
        f.QueryMot->Open();
    }

    // A new driver typed on the screen and stored.
    void NovoMotorista(TFormMot &f, const QString &documento, const QString &nome)
    {
        Clica(f.tbNovo);
        Digita(f.DBEditParCNPJCPF, documento);
        Digita(f.DBEditParDes, nome);
        Digita(f.DBEditParMunCod, QString::number(Municipio));
        Digita(f.DBEditMotCrCod, QStringLiteral("41"));
        // Typed in lower case on purpose: the stored category is later expected as "E".
        Digita(f.DBEditMotCNHCat, QStringLiteral("e"));
        // Clicking a button here does not take the focus out of an edit, so the field typed last
        // is left explicitly and its exit handling runs before the store.
        f.DBEditParDes->SetFocus();
        Clica(f.tbGravar);
    }

    // A new instance for each test. A test ends by checking that no answer is pending, which
    // proves that each message it queued an answer for was really shown.
    TScriptedDialogs dialogs;
};

// A new driver's document as the party save keeps it ("*" as it is, a CPF as its digits), its
// code with check digits when the company asks for them, the trade name the name; the document
// read-only once a valid one is stored, editable while it is "*".
TEST_F(PessoalFrotaTest, MotoristaNovoComDocumentoECodigo)
{
    EXPECT_TRUE(ItensMenuClassicoRegistrados().contains(QStringLiteral("venmot")));
    TFormMot &f = AbreTelaAtiva(QStringLiteral("formmot"), FormMot);
    EXPECT_EQ(f.PanelTitulo->Caption(), QStringLiteral("MANUTENÇÃO DE MOTORISTAS [v26.08.25.01]"));
    struct Caso
    {
        const char *dv, *digitado, *gravado;
    };
    // The two cases run on the same open screen, so the company's check digit setting has to take
    // effect at the next store without reopening it. The first pairs no check digits with "*", the
    // second check digits with a formatted CPF stored as 11 digits.
    for (const Caso &c : {Caso{"N", "*", "*"}, Caso{"S", CPFValido, "52998224725"}}) {
        SCOPED_TRACE(c.digitado);
        ExecutaSQL(QStringLiteral("update conf set conf_usa_dv_vux_par = :0 where confempparcod "
                                  "= :1"),
                   VarArrayOf({QString::fromLatin1(c.dv), Empresa}));
        NovoMotorista(f, QString::fromLatin1(c.digitado), QStringLiteral("JOSE DA SILVA"));
        ASSERT_EQ(f.QueryMot->State(), dsBrowse);
        // currval gives the last number this database session drew from the sequence, so it must
        // be read after the store and before anything else draws one. It is the bare number,
        // without check digits.
        const qint64 sorteado =
            RetornaValorSQL(QStringLiteral("select currval('seq_par')")).AsLargeInt();
        // The QByteArray makes this a comparison of contents; two plain char pointers would
        // compare addresses.
        const qint64 codigo =
            QByteArray(c.dv) == "S" ? AcrescentaDigitosVerificadores(sorteado) : sorteado;
        EXPECT_EQ(f.QueryPar->FieldByName(QStringLiteral("parcod")).AsLargeInt(), codigo);
        EXPECT_EQ(Linhas(QStringLiteral("select parcnpjcpf, parfan, motcrcod, motcnhcat, "
                                        "motbloqauto from par join mot on motparcod = parcod "
                                        "where parcod = :0"),
                         Variant(codigo)),
                  QString::fromLatin1(c.gravado) + QStringLiteral("|JOSE DA SILVA|41|E|N"));
        // The description was not typed: it is looked up from category 41, which SetUp inserted as
        // PROPRIO.
        EXPECT_EQ(f.EditCrDes->Text(), QStringLiteral("PROPRIO"));

        Clica(f.tbAlterar);
        ASSERT_EQ(f.QueryPar->State(), dsEdit);
        // "*" expects an editable field, 52998224725 a read-only one.
        EXPECT_EQ(f.DBEditParCNPJCPF->ReadOnly(), QByteArray(c.gravado) != "*");
        // Cancelling the driver row must also take the party out of edit, as the next check shows.
        // It also leaves the screen browsing, ready for the next case to start a new driver.
        f.QueryMot->Cancel();
        EXPECT_EQ(f.QueryPar->State(), dsBrowse);
    }
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// A new driver whose CPF a party already holds takes that party (offered, accepted): the driver
// row is stored under its code and no other party is made.
TEST_F(PessoalFrotaTest, MotoristaDeParceiroExistente)
{
    // Stored as bare digits while the test types 123.456.789-09, so the party is found only if the
    // punctuation is dropped before the search.
    const int parceiro = Pessoa("RITA CLIENTE", "12345678909", "A", nullptr);
    // Counted before the screen is used, to compare at the end and show that the store added no
    // party.
    const int partes = RetornaValorSQL(QStringLiteral("select count(*) from par")).AsInteger();
    TFormMot &f = AbreTelaAtiva(QStringLiteral("formmot"), FormMot);
    Clica(f.tbNovo);
    // Queued before the document is typed, because the message comes up while the field is being
    // entered and left, and the script must already hold its answer.
    RespondeMensagem(dialogs,
                     QStringLiteral("Atenção as alterações efetuadas neste registro serão "
                                    "canceladas!"),
                     mrYes);
    Digita(f.DBEditParCNPJCPF, QStringLiteral("123.456.789-09"));
    f.DBEditParDes->SetFocus();
    // The party already exists but the driver row is still new: only the role is being inserted.
    ASSERT_EQ(f.QueryMot->State(), dsInsert);
    EXPECT_EQ(f.DBEditParDes->Text(), QStringLiteral("RITA CLIENTE"));
    Digita(f.DBEditMotCrCod, QStringLiteral("42"));
    f.DBEditParDes->SetFocus();
    Clica(f.tbGravar);
    EXPECT_EQ(f.QueryMot->State(), dsBrowse);
    EXPECT_EQ(Linhas(QStringLiteral("select motcrcod from mot where motparcod = :0"), parceiro),
              QStringLiteral("42"));
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select count(*) from par")).AsInteger(), partes);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// A store the database refuses shows its Portuguese text and leaves both rows in edit with what
// was typed; corrected, the same store goes through.
TEST_F(PessoalFrotaTest, MotoristaRecusadoPeloBancoFicaEmEdicao)
{
    const int codigo = Pessoa("PEDRO MOTORISTA", "*", "A",
                              "insert into mot (motparcod, motcrcod) values (:0, 41)");
    TFormMot &f = AbreTelaAtiva(QStringLiteral("formmot"), FormMot);
    MostraMotorista(f, codigo);
    Clica(f.tbAlterar);
    Digita(f.DBEditParDes, QStringLiteral("PEDRO ALTERADO"));
    // A category removed by another station meanwhile.
    f.QueryMot->FieldByName(QStringLiteral("motcrcod")).SetAsInteger(49);
    // Code 49 is not among the categories SetUp inserts, and it was set on the field directly,
    // past the edit and its lookup, so the refusal comes from the database at the store. The
    // wording is checked afterwards through LastShown.
    RespondeMensagem(dialogs, QString(), mrOk);
    Clica(f.tbGravar);
    EXPECT_TRUE(dialogs.LastShown().contains(QStringLiteral("Código informado não cadastrado")))
        << dialogs.LastShown().toStdString();
    EXPECT_EQ(f.QueryPar->State(), dsEdit);
    EXPECT_EQ(f.QueryMot->State(), dsEdit);
    EXPECT_EQ(f.DBEditParDes->Text(), QStringLiteral("PEDRO ALTERADO"));
    // The new name was valid by itself, yet the table keeps the old one: party and driver are
    // stored together, so the refused driver row also undoes the party's change.
    EXPECT_EQ(Linhas(QStringLiteral("select pardes from par where parcod = :0"), codigo),
              QStringLiteral("PEDRO MOTORISTA"));

    // Only the category is corrected. The name is not typed again, so finding PEDRO ALTERADO
    // stored proves that the refusal kept the pending edit.
    f.QueryMot->FieldByName(QStringLiteral("motcrcod")).SetAsInteger(42);
    Clica(f.tbGravar);
    EXPECT_EQ(f.QueryMot->State(), dsBrowse);
    EXPECT_EQ(Linhas(QStringLiteral("select pardes, motcrcod from par join mot on motparcod = "
                                    "parcod where parcod = :0"),
                     codigo),
              QStringLiteral("PEDRO ALTERADO|42"));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// The automatic block is the right's: disabled for a user without it, enabled with it.
TEST_F(PessoalFrotaTest, BloqueioAutomaticoSoComDireito)
{
    ExecutaSQL(QStringLiteral("delete from privesp where privespusucod = 7402"));
    // The order matters: the pass without the right comes first, because the grant inserted by the
    // second stays in the table.
    for (bool direito : {false, true}) {
        SCOPED_TRACE(direito);
        if (direito)
            ExecutaSQL(QStringLiteral("insert into privesp (privespusucod, privespacao) values "
                                      "(7402, 'DESBLOQUEAR_MOT_EFET_PENDENTE')"));
        Sessao.Login = QStringLiteral("MOTORISTAS");
        Sessao.CodigoUsuario = 7402;
        // Built anew in each pass, after the user is set, as the check box is examined right after
        // construction.
        TFormMot f;
        EXPECT_EQ(f.DBCheckBoxBloqueio->isEnabled(), direito);
    }
}

// A driver named on an invoice is refused with the screen's text, one a loading names by the
// database naming the loadings; a free one goes and its party stays.
TEST_F(PessoalFrotaTest, ExclusaoDeMotoristaMantemParceiro)
{
    const char *motorista = "insert into mot (motparcod, motcrcod) values (:0, 41)";
    const int naNota = Pessoa("MOTORISTA NOTA", "*", "A", motorista);
    const int noCarregamento = Pessoa("MOTORISTA CARGA", "*", "A", motorista);
    const int livre = Pessoa("MOTORISTA LIVRE", "*", "A", motorista);
    // Parameter :0 is both the company and the invoice's party, so the driver's only link to the
    // invoice is nfmotparcod.
    ExecutaSQL(QStringLiteral("insert into nf (nfempparcod, nfparcod, nfnum, nfserie, "
                              "nfmotparcod) values (:0, :0, 7401, '1', :1)"),
               VarArrayOf({Empresa, naNota}));
    ExecutaSQL(QStringLiteral("insert into car (carcod, carempparcod, carsta, carmotparcod) values "
                              "(nextval('car_carcod_seq'), :0, 'MT', :1)"),
               VarArrayOf({Empresa, noCarregamento}));

    TFormMot &f = AbreTelaAtiva(QStringLiteral("formmot"), FormMot);
    struct Caso
    {
        int codigo;
        const char *nome, *recusa;
        // Tells whether the confirmation is asked at all. The invoice check comes before the
        // question, so that case queues no confirmation; the loading's refusal comes only after
        // the user has said yes.
        bool pergunta;
    };
    for (const Caso &c :
         {Caso{naNota, "MOTORISTA NOTA",
               "Exclusão Rejeitada. Motorista está sendo usado em Notas Fiscais!", false},
          Caso{noCarregamento, "MOTORISTA CARGA",
               "Exclusão Rejeitada. Registro está sendo utilizado em Carregamentos!", true},
          Caso{livre, "MOTORISTA LIVRE", "", true}}) {
        SCOPED_TRACE(c.nome);
        MostraMotorista(f, c.codigo);
        if (c.pergunta)
            RespondeMensagem(dialogs,
                             QStringLiteral("tem certeza que deseja excluir o Motorista\r\n\"%1\"?")
                                 .arg(QString::fromLatin1(c.nome)),
                             mrYes);
        // An empty text means no refusal is expected. Queued after the confirmation, in the order
        // the two messages appear.
        if (*c.recusa)
            RespondeMensagem(dialogs, QString::fromUtf8(c.recusa), mrOk);
        Clica(f.tbExcluir);
        EXPECT_EQ(dialogs.PendingAnswers(), 0);
        // A refused deletion leaves one driver row and an accepted one leaves none; the party row
        // must be there in both outcomes.
        EXPECT_EQ(Linhas(QStringLiteral("select count(*) from mot where motparcod = :0"), c.codigo),
                  QString::fromLatin1(*c.recusa ? "1" : "0"));
        EXPECT_EQ(Linhas(QStringLiteral("select count(*) from par where parcod = :0"), c.codigo),
                  QStringLiteral("1"));
        // A refused deletion must not stay among the pending updates, where a later store would
        // send it again.
        EXPECT_FALSE(f.QueryMot->UpdatesPending());
    }
}

// The page "Relação": by category and situation, drivers without a category left out; exported
// to the desktop and read back; printed with the date and the count.
TEST_F(PessoalFrotaTest, RelacaoDeMotoristas)
{
    const int ativo = Pessoa("ANA ATIVA", "*", "A",
                             "insert into mot (motparcod, motcrcod, motcnhcat) values (:0, 41, "
                             "'D')");
    const int inativo =
        Pessoa("BETO INATIVO", "*", "I", "insert into mot (motparcod, motcrcod) values (:0, 41)");
    const int outra =
        Pessoa("CARLA TERCEIRA", "*", "A", "insert into mot (motparcod, motcrcod) values (:0, 42)");
    Pessoa("DIRCEU SEM CATEGORIA", "*", "A", "insert into mot (motparcod) values (:0)");
    // Clears the category of every other driver in the table. As the relation leaves out drivers
    // without one, the lists below can be compared exactly, whatever rows were there before.
    ExecutaSQL(QStringLiteral("update mot set motcrcod = null where motparcod not in (:0, :1, "
                              ":2)"),
               VarArrayOf({ativo, inativo, outra}));

    TFormMot &f = AbreTelaAtiva(QStringLiteral("formmot"), FormMot);
    TRelacaoPessoalFrota &r = *f.Relacao;
    f.PageControl1->SetActivePage(f.TabSheetRelacao);
    // Nothing has been selected yet, so printing has to answer with this message instead of a
    // report.
    RespondeMensagem(dialogs, QStringLiteral("Nao há o que ser Impresso"), mrOk);
    r.bbImprCob->Click();

    auto codigos = [&r] {
        QStringList lista;
        TQuery *q = r.QRelacao();
        // First is needed because each reading leaves the query at its end.
        for (q->First(); !q->Eof(); q->Next())
            lista << q->FieldByName(QStringLiteral("pardes")).AsString();
        return lista.join(u',');
    };
    struct Caso
    {
        const char *categoria;
        int situacao;
        const char *esperado;
    };
    // An empty category means all of them; situation 0 takes both, 1 the active and 2 the
    // inactive. The case listing only ANA ATIVA must stay last, since the printout and the export
    // below work on the selection it leaves.
    for (const Caso &c : {Caso{"", 0, "ANA ATIVA,BETO INATIVO,CARLA TERCEIRA"},
                          Caso{"41", 0, "ANA ATIVA,BETO INATIVO"}, Caso{"", 2, "BETO INATIVO"},
                          Caso{"41", 1, "ANA ATIVA"}}) {
        SCOPED_TRACE(c.esperado);
        r.EditCategoria->SetText(QString::fromLatin1(c.categoria));
        r.RadioGroupSituacao->SetItemIndex(c.situacao);
        r.bbSelecionar->Click();
        EXPECT_EQ(codigos(), QString::fromLatin1(c.esperado));
        // The expected count is the commas plus one: "ANA ATIVA,BETO INATIVO" has one comma, so 2.
        // An empty list would also count as 1, so this formula does not serve a case that expects
        // no rows.
        EXPECT_EQ(
            r.PanelQtde->Caption(),
            QStringLiteral("Qtde Total: %1").arg(QString::fromLatin1(c.esperado).count(u',') + 1));
    }

    // Printed: our project, with the company's city and the count.
    EXPECT_TRUE(TDMImpressao::ProjetoRaveRegistrado(QStringLiteral("RelMotSintetico.RAV")));
    // The display function is static and shared by the whole process, so it is kept here and put
    // back after printing. The replacement refers to a local variable and must not outlive this
    // test; no ASSERT stands in between, as it would return before the restoration.
    const auto mostra = TDMImpressao::MostraRelatorio;
    int paginas = 0;
    TDMImpressao::MostraRelatorio = [&paginas](const TReportDocument &d) {
        paginas = d.PageCount();
    };
    r.bbImprCob->Click();
    EXPECT_EQ(paginas, 1);
    // Static so that the project function below can reach it without a capture and it still exists
    // for as long as that function stays registered.
    static TParametrosRave recebidos;
    // Registers a probe under the real project's name, so the next print hands over its parameters
    // for checking.
    TDMImpressao::RegistrarProjetoRave(QStringLiteral("RelMotSintetico.RAV"),
                                       [](TReportCanvas &c, const TParametrosRave &p) {
                                           recebidos = p;
                                           c.PrintLeft(1, 1, p.Parametro(QStringLiteral("Qtde")));
                                       });
    r.bbImprCob->Click();
    TDMImpressao::MostraRelatorio = mostra;
    // Puts the real project back in place of the probe for whatever prints later in the same
    // process.
    RegistrarProjetoRelMotSintetico();
    EXPECT_EQ(recebidos.Parametro(QStringLiteral("Qtde")), QStringLiteral("1"));
    // CAMPINAS comes from the municipality of the company's party. Only the beginning is compared,
    // because the rest changes with the day.
    EXPECT_TRUE(
        recebidos.Parametro(QStringLiteral("Data")).startsWith(QStringLiteral("CAMPINAS, ")))
        << recebidos.Parametro(QStringLiteral("Data")).toStdString();
    ASSERT_NE(recebidos.DataSet(QStringLiteral("RvQRelMot")), nullptr);

    // Exported as text to the desktop, read back.
    QTemporaryDir casa;
    ASSERT_TRUE(casa.isValid());
    // The export writes to the Desktop folder under HOME, so HOME points to a temporary folder
    // during the export. This keeps the user's desktop untouched and guarantees that the only file
    // found is the one exported here.
    const QByteArray home = qgetenv("HOME");
    qputenv("HOME", casa.path().toUtf8());
    // Runs when the export form is shown: it picks the option that writes text and presses the
    // form's own button.
    dialogs.AnswerForm(QStringLiteral("TFormExportaArq"), [](TForm &form) {
        auto &e = dynamic_cast<TFormExportaArq &>(form);
        e.RadioGroup1->SetItemIndex(1);
        e.bbSelAb->Click();
        return mrNone;
    });
    RespondeMensagem(dialogs, QStringLiteral(".txt"), mrOk);
    r.BitBtn2->Click();
    // Restored before the assertions below, since a failing ASSERT returns at once and would leave
    // the process with a HOME that is about to be deleted.
    qputenv("HOME", home);
    const QDir desktop(casa.filePath(QStringLiteral("Desktop")));
    const QStringList arquivos = desktop.entryList(QDir::Files);
    ASSERT_EQ(arquivos.size(), 1);
    // The name ends in day-month-year and a six-digit time, such as "Relacao_de_Motoristas
    // 05-03-2024 101500.txt", so only its shape can be checked.
    EXPECT_TRUE(QRegularExpression(
                    QStringLiteral("^Relacao_de_Motoristas \\d{2}-\\d{2}-\\d{4} \\d{6}\\.txt$"))
                    .match(arquivos.first())
                    .hasMatch())
        << arquivos.first().toStdString();
    QFile arquivo(desktop.filePath(arquivos.first()));
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    // Read as Latin-1, one byte per character: a UTF-8 file would turn the accent of "Código" into
    // two characters and fail the heading check. The empty piece after the final line break is
    // skipped, leaving the heading and one driver.
    const QStringList linhas =
        QString::fromLatin1(arquivo.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(linhas.size(), 2);
    EXPECT_TRUE(
        linhas[0].startsWith(QStringLiteral("Código;Nome;CNPJ/CPF;Celular;Cat.;Categoria;C.N.H.")))
        << linhas[0].toStdString();
    EXPECT_TRUE(linhas[1].startsWith(QString::number(ativo) + QStringLiteral(";ANA ATIVA;")))
        << linhas[1].toStdString();
    EXPECT_EQ(dialogs.PendingAnswers(), 0);

    // The screen with a driver shown, for the record.
    f.PageControl1->SetActivePage(f.TabSheetMotoristas);
    MostraMotorista(f, ativo);
    // Saves a picture of the screen beside the test program, replacing that of an earlier run.
    EXPECT_TRUE(f.grab().save(
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("FormMot.png"))));
}

// Checkers: a new one with a document some party holds is offered that party; without a
// category the store is refused naming it; deleting keeps the party, which can be a checker
// again by its document; the relation by situation.
TEST_F(PessoalFrotaTest, Conferentes)
{
    const int parceiro = Pessoa("LUCAS ESTOQUE", "11144477735", "A", nullptr);
    TFormConferente &f = AbreTelaAtiva(QStringLiteral("formconferente"), FormConferente);
    EXPECT_EQ(f.PanelTitulo->Caption(), QStringLiteral("CONFERÊNCIA [v15.11.19.01]"));
    TQuery *conferente = f.DMConferente()->QueryConferente;
    TQuery *par = f.DMConferente()->DMPar->QPar;

    // Used twice: for the first registration and again after the deletion, to show that the same
    // party can return as a checker. It leaves the new row in insert with no category typed.
    auto novoPeloDocumento = [&] {
        Clica(f.tbNovo);
        RespondeMensagem(dialogs, QString(), mrYes); // take the party that holds it
        Digita(f.DBEditParCNPJCPF, QStringLiteral("111.444.777-35"));
        f.DBEditParDes->SetFocus();
        EXPECT_EQ(par->FieldByName(QStringLiteral("parcod")).AsInteger(), parceiro);
        EXPECT_EQ(conferente->State(), dsInsert);
    };
    novoPeloDocumento();
    // The refusal keeps the row in insert, so the following attempts go on from it without taking
    // the party again.
    RespondeMensagem(dialogs, QStringLiteral("\"Categoria\""), mrOk);
    Clica(f.tbGravar);
    EXPECT_EQ(conferente->State(), dsInsert);
    EXPECT_EQ(Linhas(QStringLiteral("select count(*) from conferente where conferenteparcod = "
                                    ":0"),
                     parceiro),
              QStringLiteral("0"));
    // A category code that does not exist, still in its edit.
    Digita(f.DBEditCategoria, QStringLiteral("999"));
    // The focus is not moved after typing 999, so the store itself has to pick up and validate the
    // edit still being typed in. The valid code 42 below is left normally before storing.
    RespondeMensagem(dialogs, QStringLiteral("Código \"Categoria\" inexistente!"), mrOk);
    Clica(f.tbGravar);
    EXPECT_EQ(conferente->State(), dsInsert);
    Digita(f.DBEditCategoria, QStringLiteral("42"));
    f.DBEditParDes->SetFocus();
    Clica(f.tbGravar);
    EXPECT_EQ(conferente->State(), dsBrowse);
    EXPECT_EQ(Linhas(QStringLiteral("select conferentecrcod, parfan from conferente join par on "
                                    "parcod = conferenteparcod where conferenteparcod = :0"),
                     parceiro),
              QStringLiteral("42|LUCAS ESTOQUE"));
    EXPECT_EQ(f.EditCategoriaDes->Text(), QStringLiteral("TERCEIRO"));

    Pessoa("MARTA INATIVA", "*", "I",
           "insert into conferente (conferenteparcod, conferentecrcod) values (:0, 41)");
    TRelacaoPessoalFrota &r = *f.Relacao;
    // Unlike the drivers' test, other rows are not cleared here, so the exact names require that
    // the relation finds no other checkers in either situation.
    for (const auto &[situacao, esperado] :
         {std::pair{1, "LUCAS ESTOQUE"}, std::pair{2, "MARTA INATIVA"}}) {
        r.RadioGroupSituacao->SetItemIndex(situacao);
        r.bbSelecionar->Click();
        QStringList nomes;
        for (TQuery *q = r.QRelacao(); !q->Eof(); q->Next())
            nomes << q->FieldByName(QStringLiteral("pardes")).AsString();
        EXPECT_EQ(nomes.join(u','), QString::fromLatin1(esperado));
    }

    // The question names LUCAS ESTOQUE although the relation last listed MARTA INATIVA: selecting
    // there does not change the record shown on the screen, which is the one deleted.
    RespondeMensagem(dialogs,
                     QStringLiteral("tem certeza que deseja excluir o Conferente\r\n\"LUCAS "
                                    "ESTOQUE\"?"),
                     mrYes);
    Clica(f.tbExcluir);
    EXPECT_EQ(Linhas(QStringLiteral("select count(*) from conferente where conferenteparcod = "
                                    ":0"),
                     parceiro),
              QStringLiteral("0"));
    EXPECT_EQ(Linhas(QStringLiteral("select pardes from par where parcod = :0"), parceiro),
              QStringLiteral("LUCAS ESTOQUE"));

    novoPeloDocumento();
    Digita(f.DBEditCategoria, QStringLiteral("41"));
    f.DBEditParDes->SetFocus();
    Clica(f.tbGravar);
    // Category 41 instead of the earlier 42 shows that this is a newly stored row and not a
    // remnant of the deleted one.
    EXPECT_EQ(Linhas(QStringLiteral("select conferentecrcod from conferente where "
                                    "conferenteparcod = :0"),
                     parceiro),
              QStringLiteral("41"));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

} // namespace
