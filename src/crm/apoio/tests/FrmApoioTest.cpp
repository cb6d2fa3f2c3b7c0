#include "crm/apoio/FrmApoio.h"
#include "../../../registrations/tests/CadastrosTestSupport.h"
#include "core/data/ConsultaSQL.h"
#include "core/listings/FormL2.h"
#include "core/tests/EstacaoTestSupport.h"
#include "core/validation/Documentos.h"
#include "crm/RegistroTelasCRM.h"
#include "crm/apoio/FrmApoioViewCad.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Variant.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ScriptedDialogs.h"
#include "testsupport/EstacoesConcorrentes.h"
#include "testsupport/ImagemTela.h"

#include <QKeyEvent>
#include <QRegularExpression>

namespace apoio_teste {

constexpr int Empresa = 8100;
constexpr int Agente = 8300;        // the logged user ("ana")
constexpr int Representante = 8600; // a representative with an rca row
constexpr int MunSP = 9900002;
constexpr int MunMG = 9900003;
constexpr int BarreiraDocumento = 338001;

// Company 8100; the agent "ana" (8300, not a representative) and "jose" (8400); the
// representative 8600; municipalities in SP and MG; an activity; the prospect area 1 and the area
// 2, group 1 and book 1 that a new client takes; a client 8200 in area 2 (CNPJ 11222333000181).
class FrmApoioTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ConectaBancoTeste(); }

    void SetUp() override
    {
        IniciaSessaoTeste();
        Prepara();
        RegistrarTelasCRM();
        DefineEmpresaSessao(Empresa);
        Sessao.CodigoUsuario = Agente;
    }

    static void Prepara()
    {
        for (const char *sql : {
                 "insert into par (parcod, pardes, parfan) values (8100, 'DISTRIBUIDORA', "
                 "'DIST'), (8300, 'ANA PAULA', 'ANA'), (8400, 'JOSE CARLOS', 'JOSE'), "
                 "(8600, 'REPRESENTANTE', 'REP')",
                 "insert into emp (empparcod) values (8100)",
                 "insert into conf (confempparcod) values (8100)",
                 "insert into usu (usulogin, usufunparcod) values ('ana', 8300), ('jose', 8400)",
                 "insert into cr (crcod, crdes, crdesc) values (8001, 'CATEGORIA', 7)",
                 "insert into rca (rcaparcod, rcacrcod) values (8600, 8001)",
                 "insert into mun values (9900002, 'SAO PAULO', 'SP'), (9900003, 'BELO "
                 "HORIZONTE', 'MG')",
                 "insert into ra (racod, rades) values (8001, 'MERCEARIA')",
                 "insert into area_venda values (1, 'PROSPECT'), (2, 'CENTRO')",
                 "insert into cliente_grupo values (1, 'GERAL', 'GE')",
                 "insert into lp (lpcod, lpdes, lpuf) values (1, 'LIVRO', 'SP')",
                 "insert into par (parcod, pardes, parfan, parcnpjcpf, parierg, parmuncod, "
                 "parsit, parfone) values (8200, 'MERCADO MATRIZ', 'MATRIZ', '11222333000181', "
                 "'110042490114', 9900002, 'A', '1133334444')",
                 "insert into cli (cliparcod, clista, cliparcodm, clibloq, cli_av_codigo, "
                 "cli_cg_codigo, clircaparcod) values (8200, 'M', 8200, 'N', 2, 1, 8600)",
             })
            ExecutaSQL(QString::fromUtf8(sql));
    }

    void TearDown() override
    {
        if (FrmApoio)
            delete FrmApoio.data();
        EncerraTelasTeste();
        Limpa();
    }

    static void Limpa()
    {
        for (const char *sql : {"delete from doc where docempparcod = 8100",
                                "delete from tc where tccod = 8001",
                                "delete from clir",
                                "delete from cliban",
                                "delete from cli",
                                "delete from usu where usulogin in ('ana', 'jose')",
                                "delete from rca",
                                "delete from cr where crcod = 8001",
                                "delete from loc where loccod = 8001",
                                "delete from rota where rotacod = 8001",
                                "delete from prac where praccod = 8001",
                                "delete from conf where confempparcod = 8100",
                                "delete from emp where empparcod = 8100",
                                "delete from lpclp where lpclplpcod = 1",
                                "delete from plpg where plpgcod >= 8000",
                                "delete from opnf where opnfcod in (213, 223, 8102, 8103)",
                                "delete from ban where bancod = 8001",
                                "delete from area_venda",
                                "delete from cliente_grupo",
                                "delete from lp where lpcod = 1",
                                "delete from ra where racod = 8001",
                                "delete from par where parcod >= 1000",
                                "delete from mun where muncod >= 9900001"})
            ExecutaSQL(QString::fromUtf8(sql));
    }

    TFrmApoio &Abre(const char *item = "venpvapoioor")
    {
        const TAcaoItemMenu abre = AcaoItemMenuClassico(QString::fromLatin1(item));
        EXPECT_TRUE(bool(abre));
        abre();
        EXPECT_FALSE(FrmApoio.isNull());
        return *FrmApoio;
    }

    static QStringList Itens(TComboBox *c)
    {
        QStringList itens;
        for (int i = 0; i < c->Items().Count(); ++i)
            itens << c->Items()[i];
        return itens;
    }

    static void Poe(TDataSet *d, const char *campo, const Variant &valor)
    {
        d->FieldByName(QString::fromLatin1(campo)).SetValue(valor);
    }
    static QString Texto(const QString &sql, const Variant &params = Variant())
    {
        return VarToStr(RetornaValorSQL(sql, params));
    }
    static int Contagem(const QString &sql, const Variant &params = Variant())
    {
        return RetornaValorSQL(sql, params).AsInteger();
    }

    // A new attendance and a new client in it.
    void NovoCliente(TFrmApoio &f)
    {
        Clica(f.tbNovo);
        ASSERT_TRUE(f.tbclinovo->isEnabled());
        Clica(f.tbclinovo);
        ASSERT_EQ(f.QueryPar->State(), dsInsert);
        ASSERT_EQ(f.QueryCli->State(), dsInsert);
    }

    // A new attendance of the client 8200 (as the agenda or the order brings him).
    TFrmApoio &AtendeCliente8200()
    {
        TFrmApoio &f = Abre();
        Clica(f.tbNovo);
        f.AbreCliente(8200);
        f.DsPVStateChange(f.DsPV);
        return f;
    }

    // A new client in a new attendance: a person with his name, phone, municipality and
    // document (none when empty).
    void NovaPessoa(TFrmApoio &f, const QString &nome, const QString &documento)
    {
        NovoCliente(f);
        Poe(f.QueryPar, "pardes", nome);
        Poe(f.QueryPar, "parfone", QStringLiteral("1130000000"));
        Poe(f.QueryPar, "parmuncod", MunSP);
        if (!documento.isEmpty())
            Poe(f.QueryPar, "parcnpjcpf", documento);
    }

    // tbGravar; the refusal shown (with `recusa`; without, no message may show).
    QString Grava(TFrmApoio &f, bool recusa = true)
    {
        QString texto;
        if (recusa)
            dialogs.AnswerForm("TFormMens", [&texto](TForm &mens) {
                texto = mens.DialogText();
                return mrOk;
            });
        Clica(f.tbGravar);
        return texto;
    }

    TScriptedDialogs dialogs;
};

// ---- The frame ----

// Each menu item opens the one screen with its profile, and the profile gives ComboSit's two
// statuses; another value none. An open screen takes the new profile unless an order is being
// edited. The price channel is the telemarketing one.
TEST_F(FrmApoioTest, PerfilDeStatusPorItemDeMenu)
{
    struct Caso
    {
        const char *Item;
        QStringList Status;
    };
    const Caso casos[] = {
        {"venpvapoioor",
         {QStringLiteral("NC - Orçamento"), QStringLiteral("AP - Aceito Pendente")}},
        {"VenPvApoioAC",
         {QStringLiteral("AP - Aceito Pendente"), QStringLiteral("CA - Crédito Analisado")}},
        {"venpvapoioap",
         {QStringLiteral("CA - Crédito Analisado"), QStringLiteral("AA - Aceito Aprovado")}},
    };
    for (const Caso &c : casos) {
        TFrmApoio &f = Abre(c.Item);
        EXPECT_EQ(Itens(f.ComboSit), c.Status) << c.Item;
    }
    EXPECT_EQ(ChavesTelasRegistradas().count(QStringLiteral("frmapoio")), 1);
    AberturaTela(QStringLiteral("frmapoio"))();
    EXPECT_EQ(FrmApoio->PerfilStatus, QStringLiteral("OR"));
    FrmApoio->DefinePerfilStatus(QStringLiteral("XX"));
    EXPECT_TRUE(Itens(FrmApoio->ComboSit).isEmpty());
    // An order in edit keeps the profile it was opened with.
    Abre("venpvapoioor");
    Clica(FrmApoio->tbNovo);
    Abre("venpvapoioap");
    EXPECT_EQ(FrmApoio->PerfilStatus, QStringLiteral("OR"));
    EXPECT_EQ(TFrmApoio::CanalPreco, QStringLiteral("TL"));
    EXPECT_EQ(FrmApoio->Caption().left(21), QStringLiteral("Apoio - Feldor Gestão"));
}

// What the creation and the showing read of the agent and the company: without an rca row the
// agent is no representative and has no category discount; the herd field's caption by the
// company's setting.
TEST_F(FrmApoioTest, AgenteEConfiguracaoNaAbertura)
{
    {
        TFrmApoio &f = Abre();
        EXPECT_FALSE(f.AgenteRepresentante);
        EXPECT_EQ(f.DescontoCategoriaAgente, 0.0);
        EXPECT_EQ(f.Label23->Caption(), QStringLiteral("Qtde. de Funcionarios"));
        EXPECT_EQ(f.ComboSit->Items().Count(), 2);
        delete FrmApoio.data();
    }
    ExecutaSQL(QStringLiteral("update conf set conf_usa_clicabecas_gado = 'S'"));
    Sessao.CodigoUsuario = Representante;
    TFrmApoio &f = Abre();
    EXPECT_TRUE(f.AgenteRepresentante);
    EXPECT_EQ(f.DescontoCategoriaAgente, 7.0);
    EXPECT_EQ(f.Label23->Caption(), QStringLiteral("Qtde. de animais"));
    EXPECT_TRUE(f.ComboVendedor->Text().startsWith(QStringLiteral("8600")));
}

// The listings the lookups give, run as the screen runs them.
TEST_F(FrmApoioTest, ListasDasBuscas)
{
    for (const char *sql : {
             "insert into opnf (opnfcod, opnfdes, opnfsta, opnfnat, opnfsit, opnftopnfcod) values "
             "(213, 'VENDA REP', 'G', 'S', 'A', 'VE'), (223, 'BONIF REP', 'G', 'S', 'A', 'BO'), "
             "(8102, 'VENDA', 'G', 'S', 'A', 'VE'), (8103, 'INATIVA', 'G', 'S', 'I', 'VE')",
             "insert into plpg (plpgcod, plpgdes, plpgnumparc, plpgpzmedio, plpgdisp, plpgcol) "
             "values (8002, 'A VISTA', 0, 0, 'S', 1), (8004, '30 DIAS', 1, 30, 'S', 2), (8005, "
             "'60 DIAS', 2, 60, 'S', 3)",
             "insert into lpclp (lpclplpcod, lpclpclpcod) values (1, 1), (1, 2), (1, 3)",
             "update cli set clipz = 30, clilpcod = 1 where cliparcod = 8200",
             "insert into area_venda values (3, 'SUL')",
             "insert into par (parcod, pardes) values (8201, 'OUTRO')",
             "insert into cli (cliparcod, cli_av_codigo, clircaparcod) values (8201, 3, null)",
         })
        ExecutaSQL(QString::fromUtf8(sql));
    TFrmApoio &f = Abre();
    auto lista = [](const QString &sql) {
        TQuery q(&dbvux());
        q.SQL().SetText(sql);
        q.Params()[0].SetAsString(QStringLiteral("%"));
        q.Open();
        QStringList codigos;
        for (; !q.Eof(); q.Next())
            codigos << q.Fields(0).AsString();
        return codigos;
    };
    f.AbreCliente(8200);
    const QStringList operacoes = lista(f.MontaSQLBusca(TLookupApoio::Operacao, 2));
    EXPECT_TRUE(operacoes.contains(QStringLiteral("8102")));
    EXPECT_FALSE(operacoes.contains(QStringLiteral("8103"))); // inactive
    f.AgenteRepresentante = true;
    EXPECT_EQ(lista(f.MontaSQLBusca(TLookupApoio::Operacao, 2)),
              QStringList({QStringLiteral("223"), QStringLiteral("213")}));
    // Plans of the book within the client's 30 days.
    QStringList planos = lista(f.MontaSQLBusca(TLookupApoio::Plano, 2));
    planos.sort();
    EXPECT_EQ(planos, QStringList({QStringLiteral("8002"), QStringLiteral("8004")}));
    // Sales areas of the user's own clients only: the representative's client 8200 is in area 2.
    EXPECT_TRUE(lista(f.MontaSQLBusca(TLookupApoio::AreaVenda, 2)).isEmpty());
    DefineUsuarioBuscaApoio(Representante);
    EXPECT_EQ(lista(f.MontaSQLBusca(TLookupApoio::AreaVenda, 2)),
              QStringList({QStringLiteral("2")}));
    EXPECT_EQ(lista(f.MontaSQLBusca(TLookupApoio::GrupoCliente, 2)),
              QStringList({QStringLiteral("1")}));
    // The user's code is a bound setting, not part of the text.
    EXPECT_FALSE(f.MontaSQLBusca(TLookupApoio::AreaVenda, 1).contains(QStringLiteral("8600")));
}

// Esc on "Referências" while a reference row is typed is left to the grid: nothing closes or is
// cancelled; on the client tab with the client edited it asks about the client.
TEST_F(FrmApoioTest, EscNasReferencias)
{
    TFrmApoio &f = Abre();
    NovoCliente(f);
    f.PageControlCLI->SetActivePage(f.TabSheetReferencias);
    f.QueryCliR->Append();
    int tecla = VK_ESCAPE;
    f.FormKeyDown(&f, tecla, {});
    EXPECT_FALSE(FrmApoio.isNull());
    EXPECT_EQ(f.QueryPar->State(), dsInsert);
    EXPECT_EQ(f.QueryCliR->State(), dsInsert);
    f.QueryCliR->Cancel();
    RespondeMensagem(dialogs, QStringLiteral("DESEJA CANCELAR ALTERAÇÃO DESTE CLIENTE?"), mrYes);
    tecla = VK_ESCAPE;
    f.FormKeyDown(&f, tecla, {});
    EXPECT_EQ(f.QueryPar->State(), dsBrowse);
    EXPECT_EQ(f.QueryCli->State(), dsBrowse);
    RespondeMensagem(dialogs, QStringLiteral("DESEJA CANCELAR ALTERAÇÕES DESTE ATENDIMENTO?"),
                     mrYes);
    tecla = VK_ESCAPE;
    f.FormKeyDown(&f, tecla, {});
    EXPECT_FALSE(f.Editando());
}

// The state table: which controls the order's and the client's states enable.
TEST_F(FrmApoioTest, EstadosDosControles)
{
    TFrmApoio &f = Abre();
    struct Estado
    {
        const char *Nome;
        bool ItemLinha, Situacao, Atendimento, Simular, ClienteNovo, ClienteBusca, Municipio,
            Satisfacao;
    };
    auto confere = [&f](const Estado &e) {
        EXPECT_EQ(f.GroupBox19->isEnabled(), e.ItemLinha) << e.Nome;
        EXPECT_EQ(f.ComboSit->isEnabled(), e.Situacao) << e.Nome;
        EXPECT_EQ(f.ComboAtend->isEnabled(), e.Atendimento) << e.Nome;
        EXPECT_EQ(f.bbRCA->isEnabled(), e.Atendimento) << e.Nome;
        EXPECT_EQ(f.bbSimular->isEnabled(), e.Simular) << e.Nome;
        EXPECT_EQ(f.tbclinovo->isEnabled(), e.ClienteNovo) << e.Nome;
        EXPECT_EQ(f.tbclibuscar->isEnabled(), e.ClienteBusca) << e.Nome;
        EXPECT_EQ(f.bbMun->isEnabled(), e.Municipio) << e.Nome;
        EXPECT_EQ(f.Combosatis->isEnabled(), e.Satisfacao) << e.Nome;
        EXPECT_EQ(f.MemoCliObs->isReadOnly(), !e.Municipio) << e.Nome;
    };
    confere({"consulta", false, false, false, true, false, false, false, false});
    EXPECT_TRUE(f.tbBuscar->isEnabled()); // orders are searched while none is edited
    Clica(f.tbNovo);
    confere({"pedido novo", true, true, true, false, true, true, false, false});
    Clica(f.tbclinovo);
    confere({"cliente novo", true, true, true, false, false, false, true, true});
}

// Esc on the order's tab asks about the order; closing while an order is typed asks whether to
// save, and "Não" gives the order up and closes.
TEST_F(FrmApoioTest, EscNoPedidoEFechamento)
{
    TFrmApoio &f = Abre();
    Clica(f.tbNovo);
    f.PageControlPV->SetActivePage(f.TabSheetPV);
    RespondeMensagem(dialogs, QStringLiteral("DESEJA CANCELAR ALTERAÇÕES NESTE PEDIDO?"), mrNo);
    int tecla = VK_ESCAPE;
    f.FormKeyDown(&f, tecla, {});
    EXPECT_TRUE(f.Editando());
    RespondeMensagem(dialogs, QStringLiteral("Deseja salvar alterações antes de sair?"), mrNo);
    f.Close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(FrmApoio.isNull() || !FrmApoio->isVisible());
}

// The client shown: his descriptions, available limit and days without buying (from his last
// live order of the company; none without one).
TEST_F(FrmApoioTest, ClienteMostrado)
{
    TFrmApoio &f = Abre();
    f.AbreCliente(8200);
    EXPECT_EQ(f.EditDiasSemCompra->Text(), QString());
    EXPECT_EQ(f.PanelCodCli->Caption(), QStringLiteral(" Código => 00008200"));
    ExecutaSQL(QStringLiteral("insert into pv (pvempparcod, pvcod, pvcliparcod, pvsta, pvdlanc) "
                              "values (8100, 990001, 8200, 'AA', now() - interval '5 days'), "
                              "(8100, 990002, 8200, 'EX', now())"));
    f.AbreCliente(8200);
    EXPECT_EQ(f.EditDiasSemCompra->Text(), QStringLiteral("5"));
    EXPECT_EQ(f.EditMunDes->Text(), QStringLiteral("SAO PAULO"));
    EXPECT_EQ(f.EditAreaDes->Text(), QStringLiteral("CENTRO"));
    EXPECT_EQ(f.EditGrupoDes->Text(), QStringLiteral("GERAL"));
    EXPECT_EQ(f.ComboBen->ItemIndex(), 0); // no benefit: the blank item
    ExecutaSQL(QStringLiteral("delete from pv where pvcod in (990001, 990002)"));
}

// ---- The client registration ----

// A registered client (area 2) is refused with each check's text, in order, until complete;
// nothing is written before; then it is saved with a code from "seq_par" and its check digits.
TEST_F(FrmApoioTest, RecusasDoClienteEmOrdem)
{
    TFrmApoio &f = Abre();
    NovoCliente(f);
    TDataSet *p = f.QueryPar;
    TDataSet *c = f.QueryCli;
    Poe(c, "cli_av_codigo", 2);
    struct Passo
    {
        const char *Esperado;
        std::function<void()> Completa;
    };
    const std::vector<Passo> passos = {
        {"CPF inválido!", [&] { Poe(p, "parcnpjcpf", QStringLiteral("11444777000100")); }},
        {"CNPJ inválido!",
         [&] {
             Poe(p, "parcnpjcpf", QStringLiteral("11444777000161"));
             Poe(p, "parmuncod", MunMG);
             Poe(p, "parierg", QStringLiteral("123"));
         }},
        {"Inscrição Estadual Inválida para o estado MG",
         [&] { Poe(p, "parierg", QStringLiteral("ISENTO")); }},
        {"INFORME O NOME FANTASIA DO CLIENTE!", [&] { Poe(p, "parfan", QStringLiteral("NOVO")); }},
        {"INFORME O MUNICÍPIO DO ENDEREÇO DE ENTREGA DO CLIENTE!",
         [&] { Poe(c, "climuncodent", MunSP); }},
        {"INFORME O MUNICÍPIO DO ENDEREÇO DE COBRANÇA DO CLIENTE!",
         [&] { Poe(c, "climuncodcob", MunSP); }},
        {"INFORME O RAMO DE ATIVIDADE DO CLIENTE!", [&] { Poe(c, "cliracod", 8001); }},
        {"COMPLETE O ENDEREÇO DO CLIENTE!",
         [&] {
             Poe(p, "parrua", QStringLiteral("RUA A"));
             Poe(p, "parbai", QStringLiteral("CENTRO"));
             Poe(p, "parcep", QStringLiteral("30100-000"));
         }},
        {"COMPLETE O ENDEREÇO DE ENTREGA DO CLIENTE!",
         [&] {
             Poe(c, "cliruaent", QStringLiteral("RUA B"));
             Poe(c, "clibaient", QStringLiteral("CENTRO"));
             Poe(c, "clicepent", QStringLiteral("01001000"));
         }},
        {"COMPLETE O ENDEREÇO DE COBRANÇA DO CLIENTE!",
         [&] {
             Poe(c, "cliruacob", QStringLiteral("RUA C"));
             Poe(c, "clibaicob", QStringLiteral("CENTRO"));
             Poe(c, "clicepcob", QStringLiteral("01001000"));
         }},
        {"INFORME A RAZÃO SOCIAL OU NOME DO CLIENTE!",
         [&] { Poe(p, "pardes", QStringLiteral("MERCADO NOVO LTDA")); }},
        {"INFORME O TELEFONE DO CLIENTE!",
         [&] { Poe(p, "parfone", QStringLiteral("3133334444")); }},
    };
    Poe(p, "parcnpjcpf", QStringLiteral("123"));
    for (const Passo &passo : passos) {
        const QString mensagem = Grava(f);
        EXPECT_TRUE(mensagem.endsWith(QString::fromUtf8(passo.Esperado)))
            << passo.Esperado << " / " << mensagem.toStdString();
        EXPECT_EQ(f.QueryPar->State(), dsInsert) << passo.Esperado;
        EXPECT_EQ(Contagem(QStringLiteral("select count(*) from par where parcod >= 100000")), 0)
            << passo.Esperado;
        passo.Completa();
    }
    EXPECT_EQ(Grava(f, false), QString());
    const int codigo = f.QueryPar->FieldByName(QStringLiteral("parcod")).AsInteger();
    const int sequencia = Contagem(QStringLiteral("select last_value from seq_par"));
    EXPECT_EQ(codigo, AcrescentaDigitosVerificadores(sequencia));
    EXPECT_EQ(Texto(QStringLiteral("select parcnpjcpf||parsit from par where parcod = :0"), codigo),
              QStringLiteral("11444777000161A"));
    EXPECT_EQ(Texto(QStringLiteral("select concat_ws('/', cliparcodm, clista, cli_av_codigo, "
                                   "cli_cg_codigo, clilpcod, clibloq, clibloqauto, "
                                   "cli_aceita_visita, clircaparcod) from cli where cliparcod = "
                                   ":0"),
                    codigo),
              QString::number(codigo) + QStringLiteral("/M/2/1/1/N/S/S"));
}

// A prospect (area 1) needs no document, registration or address; the birth date only for a
// person when the company asks for it. "*" is neither validated nor checked for duplicates; the
// same CNPJ with another state registration is no duplicate, with the same one it is.
TEST_F(FrmApoioTest, ProspectDocumentoEDuplicados)
{
    ExecutaSQL(QStringLiteral("update conf set conf_clidtnasc_required = 'S'"));
    ExecutaSQL(QStringLiteral("insert into par (parcod, pardes, parcnpjcpf) values (8210, 'SEM "
                              "DOCUMENTO', '*')"));
    struct Caso
    {
        const char *Nome;
        int Area;
        const char *Documento;
        const char *Inscricao;
        bool Nascimento;
        const char *Esperado; // "" saved
    };
    const Caso casos[] = {
        {"prospect sem documento, sem nascimento", 1, "", "", false,
         "Informe a data de nascimento."},
        {"prospect sem documento", 1, "", "", true, ""},
        {"prospect com CPF", 1, "52998224725", "", true, ""},
        {"asterisco na area 2", 2, "*", "ISENTO", true, ""},
        {"mesmo CNPJ, outra inscricao", 2, "11222333000181", "ISENTO", false, ""},
        {"mesmo CNPJ e inscricao", 2, "11222333000181", "110042490114", false,
         "Cliente já cadastrado!"},
    };
    TFrmApoio &f = Abre();
    for (const Caso &caso : casos) {
        NovoCliente(f);
        TDataSet *p = f.QueryPar;
        TDataSet *c = f.QueryCli;
        Poe(c, "cli_av_codigo", caso.Area);
        Poe(p, "pardes", QStringLiteral("CLIENTE ") + QString::fromUtf8(caso.Nome));
        Poe(p, "parfone", QStringLiteral("1130000000"));
        Poe(p, "parmuncod", MunSP);
        Poe(p, "parcnpjcpf", QString::fromUtf8(caso.Documento));
        Poe(p, "parierg", QString::fromUtf8(caso.Inscricao));
        if (caso.Nascimento)
            Poe(c, "clidnasc", QDateTime(QDate(1980, 5, 1), QTime()));
        if (caso.Area == 2) {
            Poe(p, "parfan", QStringLiteral("FANTASIA"));
            for (const char *campo : {"climuncodent", "climuncodcob"})
                Poe(c, campo, MunSP);
            Poe(c, "cliracod", 8001);
            for (const char *s : {"ent", "cob"}) {
                Poe(c, (QByteArray("clirua") + s).constData(), QStringLiteral("RUA"));
                Poe(c, (QByteArray("clibai") + s).constData(), QStringLiteral("BAIRRO"));
                Poe(c, (QByteArray("clicep") + s).constData(), QStringLiteral("01001000"));
            }
            Poe(p, "parrua", QStringLiteral("RUA"));
            Poe(p, "parbai", QStringLiteral("BAIRRO"));
            Poe(p, "parcep", QStringLiteral("01001-000"));
        }
        const QString mensagem = Grava(f, *caso.Esperado != 0);
        if (*caso.Esperado)
            EXPECT_TRUE(mensagem.endsWith(QString::fromUtf8(caso.Esperado))) << caso.Nome;
        else
            EXPECT_TRUE(mensagem.isEmpty()) << caso.Nome << " / " << mensagem.toStdString();
        EXPECT_EQ(Contagem(QStringLiteral("select count(*) from par where pardes = :0"),
                           QStringLiteral("CLIENTE ") + QString::fromUtf8(caso.Nome)),
                  *caso.Esperado ? 0 : 1)
            << caso.Nome;
        if (f.ClienteEditando()) {
            RespondeMensagem(dialogs, QStringLiteral("DESEJA CANCELAR ALTERAÇÃO DESTE CLIENTE?"),
                             mrYes);
            int tecla = VK_ESCAPE;
            f.FormKeyDown(&f, tecla, {});
        }
        RespondeMensagem(dialogs, QStringLiteral("DESEJA CANCELAR ALTERAÇÕES DESTE ATENDIMENTO?"),
                         mrYes);
        int tecla = VK_ESCAPE;
        f.FormKeyDown(&f, tecla, {});
    }
}

// The document typed that a party already has shows "Cadastros Já Existentes"; the party chosen
// replaces the one typed and, having no client row, gets one ("P", area 1, group 1).
TEST_F(FrmApoioTest, DocumentoExistenteEscolhidoNoDialogo)
{
    ExecutaSQL(QStringLiteral("insert into par (parcod, pardes, parfan, parcnpjcpf, parmuncod) "
                              "values (8220, 'FORNECEDOR ANTIGO', 'ANTIGO', '52998224725', "
                              "9900002)"));
    TFrmApoio &f = Abre();
    NovoCliente(f);
    dialogs.AnswerForm("TFrmApoioViewCad", [](TForm &form) {
        auto &d = dynamic_cast<TFrmApoioViewCad &>(form);
        EXPECT_EQ(d.DBGrid1->DataSource()->DataSet()->RecordCount(), 1);
        GuardaImagemTela(d, QStringLiteral("FrmApoioViewCad"));
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(&d, &enter);
        return d.ModalResult();
    });
    f.DBEditCNPJCPF->SetFocus();
    TypeText(f.DBEditCNPJCPF, QStringLiteral("52998224725"));
    f.DBEditCNPJCPFExit(f.DBEditCNPJCPF);
    EXPECT_EQ(f.QueryPar->State(), dsBrowse);
    EXPECT_EQ(f.QueryPar->FieldByName(QStringLiteral("parcod")).AsInteger(), 8220);
    EXPECT_EQ(f.ClienteAtual(), 8220);
    EXPECT_EQ(Texto(QStringLiteral("select concat_ws('/', clista, cli_av_codigo, cli_cg_codigo, "
                                   "clibloq, clicontricms, clilpcod) from cli where cliparcod = "
                                   "8220")),
              QStringLiteral("P/1/1/N/S/1"));
    EXPECT_EQ(Contagem(QStringLiteral("select count(*) from par where parcnpjcpf = "
                                      "'52998224725'")),
              1);
}

// A client marked by another user cannot be altered; his mark is left alone.
TEST_F(FrmApoioTest, ClienteEmEdicaoPorOutroUsuario)
{
    ExecutaSQL(
        QStringLiteral("update cli set cliusuparcodalterando = 8400 where cliparcod = 8200"));
    TFrmApoio &f = AtendeCliente8200();
    ASSERT_TRUE(f.tbclialterar->isEnabled());
    RespondeMensagem(dialogs,
                     QStringLiteral("Este cliente não pode ser alterado pois já está sendo pelo "
                                    "usuário :JOSE CARLOS!"),
                     mrOk);
    Clica(f.tbclialterar);
    EXPECT_FALSE(f.ClienteEditando());
    EXPECT_EQ(Contagem(QStringLiteral("select cliusuparcodalterando from cli where cliparcod = "
                                      "8200")),
              8400);
}

// Altering a client with a representative and no order keeps his representative; the mark is
// taken and released with the save, and the client memo changed is written.
TEST_F(FrmApoioTest, AlteracaoMantemRepresentanteEMemos)
{
    ExecutaSQL(QStringLiteral("update cli set cli_av_codigo = 1 where cliparcod = 8200"));
    TFrmApoio &f = AtendeCliente8200();
    Clica(f.tbclialterar);
    ASSERT_TRUE(f.ClienteEditando());
    EXPECT_EQ(Contagem(QStringLiteral("select cliusuparcodalterando from cli where cliparcod = "
                                      "8200")),
              Agente);
    Poe(f.QueryPar, "parfone", QStringLiteral("1144445555"));
    f.MemoCliObs->SetText(QStringLiteral("PAGA EM DIA"));
    EXPECT_EQ(Grava(f, false), QString());
    EXPECT_EQ(Texto(QStringLiteral("select concat_ws('/', parfone, clircaparcod, cliobs, "
                                   "coalesce(cliusuparcodalterando, 0)) from par join cli on "
                                   "cliparcod = parcod where parcod = 8200")),
              QStringLiteral("1144445555/8600/PAGA EM DIA/0"));
}

// A write refused inside the save (a bank reference whose bank does not exist) leaves nothing
// written and the client in edit with what was typed; corrected, the next save writes him once,
// his locality taken from his municipality's state.
TEST_F(FrmApoioTest, FalhaNaGravacaoNaoDeixaNada)
{
    for (const char *sql :
         {"insert into ban (bancod, bandes) values (8001, 'BANCO TESTE')",
          "insert into prac values (8001, 'CENTRO')", "insert into rota values (8001, 'ROTA A')",
          "insert into loc (loccod, locdes, locpraccod, locmuncod, locrotacod, "
          "loclpcod) values (8001, 'SAO PAULO', 8001, 9900002, 8001, 1)"})
        ExecutaSQL(QString::fromUtf8(sql));
    TFrmApoio &f = Abre();
    NovaPessoa(f, QStringLiteral("CLIENTE COM BANCO"), QString());
    f.QueryCliR->Append();
    Poe(f.QueryCliR, "clirtipo", QStringLiteral("P"));
    Poe(f.QueryCliR, "clircontato", QStringLiteral("PEDRO"));
    Poe(f.QueryCliR, "clirfone", QStringLiteral("1120000000"));
    f.QueryCliR->Post();
    f.QueryCliBan->Append();
    Poe(f.QueryCliBan, "clibanbancod", 8999);
    f.QueryCliBan->Post();
    EXPECT_FALSE(Grava(f).isEmpty());
    EXPECT_TRUE(f.ClienteEditando());
    EXPECT_EQ(f.QueryPar->FieldByName(QStringLiteral("pardes")).AsString(),
              QStringLiteral("CLIENTE COM BANCO"));
    const QString escrito =
        QStringLiteral("select (select count(*) from par where pardes = 'CLIENTE "
                       "COM BANCO') || '/' || (select count(*) from clir) || "
                       "'/' || (select count(*) from cliban)");
    EXPECT_EQ(Texto(escrito), QStringLiteral("0/0/0"));
    f.QueryCliBan->Edit();
    Poe(f.QueryCliBan, "clibanbancod", 8001);
    f.QueryCliBan->Post();
    EXPECT_EQ(Grava(f, false), QString());
    EXPECT_EQ(Texto(escrito), QStringLiteral("1/1/1"));
    EXPECT_EQ(Contagem(QStringLiteral("select clircod from clir")), 1);
    EXPECT_EQ(Contagem(QStringLiteral("select cliloccod from cli join par on parcod = cliparcod "
                                      "where pardes = 'CLIENTE COM BANCO'")),
              8001);
}

// Another station writes the same person between the checks and the save: the save is refused
// under the document's lock; the agent types another CPF and the next save writes the party and
// his client row under the new code.
TEST_F(FrmApoioTest, RecusaNaGravacaoESegundaTentativa)
{
    TFrmApoio &f = Abre();
    NovaPessoa(f, QStringLiteral("PESSOA NOVA"), QStringLiteral("52998224725"));
    f.QueryPar->AfterPost = [](TDataSet &) {
        ExecutaSQL(QStringLiteral("insert into par (parcod, pardes, parcnpjcpf) values (8230, "
                                  "'OUTRA ESTACAO', '52998224725')"));
    };
    EXPECT_TRUE(Grava(f).endsWith(QStringLiteral("Cliente já cadastrado!")));
    EXPECT_TRUE(f.ClienteEditando());
    f.QueryPar->AfterPost = nullptr;
    Poe(f.QueryPar, "parcnpjcpf", QStringLiteral("11144477735"));
    EXPECT_EQ(Grava(f, false), QString());
    const int codigo = f.ClienteAtual();
    ASSERT_GT(codigo, 100000);
    EXPECT_EQ(Texto(QStringLiteral("select concat_ws('/', parcnpjcpf, cliparcodm) from par join "
                                   "cli on cliparcod = parcod where parcod = :0"),
                    codigo),
              QStringLiteral("11144477735/") + QString::number(codigo));
}

// The document field: a valid document stays read-only while the client is altered; a new
// client's document is typed without a mask and gets the CPF or CNPJ mask by its digits when
// left ("*" none, and no duplicate look-up).
TEST_F(FrmApoioTest, CampoDoDocumento)
{
    TFrmApoio &f = AtendeCliente8200();
    Clica(f.tbclialterar);
    ASSERT_TRUE(f.ClienteEditando());
    EXPECT_TRUE(f.DBEditCNPJCPF->ReadOnly());
    RespondeMensagem(dialogs, QStringLiteral("DESEJA CANCELAR ALTERAÇÃO DESTE CLIENTE?"), mrYes);
    int tecla = VK_ESCAPE;
    f.FormKeyDown(&f, tecla, {});
    EXPECT_EQ(Contagem(QStringLiteral("select coalesce(cliusuparcodalterando, 0) from cli where "
                                      "cliparcod = 8200")),
              0);
    Clica(f.tbclinovo);
    EXPECT_FALSE(f.DBEditCNPJCPF->ReadOnly());
    TField &documento = f.QueryPar->FieldByName(QStringLiteral("parcnpjcpf"));
    const std::pair<const char *, QString> casos[] = {
        {"52998224725", MascaraCPF}, {"11444777000161", MascaraCNPJ}, {"*", QString()}};
    for (const auto &[texto, mascara] : casos) {
        f.DBEditCNPJCPF->SetFocus();
        f.DBEditCNPJCPFEnter(f.DBEditCNPJCPF);
        EXPECT_TRUE(documento.EditMask().isEmpty()) << texto;
        f.DBEditCNPJCPF->SetText(QString::fromLatin1(texto));
        f.DBEditCNPJCPFExit(f.DBEditCNPJCPF);
        EXPECT_EQ(documento.EditMask(), mascara) << texto;
    }
}

// ---- Two stations registering one CPF ----

// One workstation of the race, run by it as a child process on the parent's database: a new
// person with the race's CPF past its checks waits at the barrier, then saves and prints "OK" or
// the message shown.
class FrmApoioEstacao : public FrmApoioTest
{
protected:
    static void SetUpTestSuite() {}

    void SetUp() override
    {
        const QByteArray banco = estacoes_teste::BancoEstacao();
        if (banco.isEmpty())
            GTEST_SKIP() << "a workstation of the concurrency test, run by it";
        estacoes_teste::ConectaEstacao(banco);
        IniciaSessaoTeste();
        RegistrarTelasCRM();
        DefineEmpresaSessao(Empresa);
        Sessao.CodigoUsuario = Agente;
    }

    // The parent's rows stay for the other station and the parent's checks.
    void TearDown() override
    {
        if (FrmApoio)
            delete FrmApoio.data();
        EncerraTelasTeste();
    }
};

TEST_F(FrmApoioEstacao, Estacao)
{
    TFrmApoio &f = Abre();
    NovaPessoa(f, QStringLiteral("PESSOA DUPLA"), QStringLiteral("52998224725"));
    bool esperou = false;
    // Both stations past the checks before either writes.
    f.QueryPar->AfterPost = [&esperou](TDataSet &) {
        if (!std::exchange(esperou, true))
            estacoes_teste::EsperaBarreira(dbvux(), BarreiraDocumento);
    };
    dialogs.OnFailure = [](const QString &) {}; // the station that saves shows nothing
    const QString mensagem = Grava(f);
    estacoes_teste::InformaResultado(mensagem.isEmpty() ? QStringLiteral("OK") : mensagem);
}

// Two stations registering one CPF at once, both past the checks: one party is written, the
// other station is refused with "Cliente já cadastrado!".
TEST_F(FrmApoioTest, DuasEstacoesMesmoCPF)
{
    const QStringList resultados = estacoes_teste::RodaEstacoes(
        QStringLiteral("FrmApoioEstacao.Estacao"), BarreiraDocumento, {{}, {}});
    ASSERT_EQ(resultados.size(), 2);
    EXPECT_EQ(resultados.filter(QRegularExpression(QStringLiteral("^OK$"))).size(), 1)
        << resultados.join(u'|').toStdString();
    EXPECT_EQ(resultados.filter(QStringLiteral("Cliente já cadastrado!")).size(), 1)
        << resultados.join(u'|').toStdString();
    EXPECT_EQ(Contagem(QStringLiteral("select count(*) from par where parcnpjcpf = "
                                      "'52998224725'")),
              1);
}

// ---- As a user ----

// "Apoio Orçamento" opened, a client searched (an overdue title of his warned), then a new client
// typed with two references and a bank reference and saved: the references numbered 1 and 2, the
// bank reference keyed from "seq_cliban".
TEST_F(FrmApoioTest, AtendimentoComNovoClienteComoUsuario)
{
    ExecutaSQL(QStringLiteral("insert into ban (bancod, bandes) values (8001, 'BANCO TESTE')"));
    ExecutaSQL(QStringLiteral("insert into tc (tccod, tcdes) values (8001, 'BOLETO')"));
    ExecutaSQL(QStringLiteral("insert into doc (docempparcod, docdevparcod, doctipo, docsta, "
                              "docdvenc, doctccod, docv) values (8100, 8200, 'CRC', 'LA', now() - "
                              "interval '10 days', 8001, 100)"));
    TFrmApoio &f = Abre("venpvapoioor");
    QApplication::setActiveWindow(&f);
    Clica(f.tbNovo);
    dialogs.AnswerForm("TFormL2", [](TForm &form) -> TModalResult {
        auto &d = dynamic_cast<TFormL2 &>(form);
        EXPECT_TRUE(d.Consulta()->Locate(QStringLiteral("parcod"), Variant(8200)));
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(d.DBGridB, &enter);
        return mrNone;
    });
    RespondeMensagem(dialogs, QStringLiteral("Este cliente possui pendência financeira."), mrOk);
    Clica(f.tbclibuscar);
    EXPECT_EQ(f.ClienteAtual(), 8200);
    EXPECT_EQ(f.EditMunDes->Text(), QStringLiteral("SAO PAULO"));
    EXPECT_EQ(f.EditAreaDes->Text(), QStringLiteral("CENTRO"));

    Clica(f.tbclinovo);
    ASSERT_TRUE(f.ClienteEditando());
    Digita(f.DBEditPardes, QStringLiteral("MERCEARIA DO BAIRRO"));
    Digita(f.DBEditParfan, QStringLiteral("BAIRRO"));
    Digita(f.DBEditParfone, QStringLiteral("1130303030"));
    Digita(f.DBEdit8, QString::number(MunSP));
    f.DBEditParfone->SetFocus(); // leaving the municipality looks it up
    EXPECT_EQ(f.EditMunDes->Text(), QStringLiteral("SAO PAULO"));
    GuardaImagemTela(f, QStringLiteral("FrmApoio-Cadastro"));
    f.PageControlCLI->SetActivePage(f.TabSheetEnderecos);
    Digita(f.DBEditRuaEnt, QStringLiteral("RUA DA ENTREGA"));
    f.DBEditBaiEnt->SetFocus();
    f.bbCopiaEntrega->Click();
    EXPECT_EQ(f.QueryCli->FieldByName(QStringLiteral("cliruacob")).AsString(),
              QStringLiteral("RUA DA ENTREGA"));
    GuardaImagemTela(f, QStringLiteral("FrmApoio-Enderecos"));
    f.PageControlCLI->SetActivePage(f.TabSheetReferencias);
    for (const char *contato : {"PEDRO", "MARIA"}) {
        f.QueryCliR->Append();
        Poe(f.QueryCliR, "clirtipo", QStringLiteral("C"));
        Poe(f.QueryCliR, "clircontato", QString::fromLatin1(contato));
        Poe(f.QueryCliR, "clirfone", QStringLiteral("1120000000"));
        f.QueryCliR->Post();
    }
    f.QueryCliBan->Append();
    Poe(f.QueryCliBan, "clibanbancod", 8001);
    Poe(f.QueryCliBan, "clibanag", QStringLiteral("1234"));
    f.QueryCliBan->Post();
    GuardaImagemTela(f, QStringLiteral("FrmApoio-Referencias"));
    EXPECT_EQ(Grava(f, false), QString());
    const int codigo = f.ClienteAtual();
    ASSERT_GT(codigo, 0);
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(clircod || clircontato, ',' order by "
                                   "clircod) from clir where clircliparcod = :0"),
                    codigo),
              QStringLiteral("1PEDRO,2MARIA"));
    EXPECT_EQ(
        Contagem(QStringLiteral("select clibanid from cliban where clibancliparcod = :0"), codigo),
        Contagem(QStringLiteral("select last_value from seq_cliban")));
    EXPECT_EQ(Texto(QStringLiteral("select cliruacob from cli where cliparcod = :0"), codigo),
              QStringLiteral("RUA DA ENTREGA"));
}

} // namespace apoio_teste
