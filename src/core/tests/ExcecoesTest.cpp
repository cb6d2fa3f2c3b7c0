#include "ValidacaoTestSupport.h"

#include "core/data/ControleTransacao.h"
#include "core/data/TransacaoEstacoes.h"
#include "core/validation/ExcecaoMemo.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TMemTable.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Memo.h"
#include "platform/ui/PageControl.h"

#include <functional>
#include <memory>

namespace {

// A shown form with two plain edits, so focus moves are visible.
struct TelaEdits
{
    TForm form;
    TEdit *edit = new TEdit(&form);
    TEdit *outro = new TEdit(&form);

    TelaEdits()
    {
        edit->SetHint(QStringLiteral("Produto"));
        outro->move(0, 40);
        MostraAtivo(form);
        outro->SetFocus();
    }
};

// Each control check with the text that fails it: the message raised, and the control carried.
TEST_F(ValidacaoTest, ValidarEditMensagensPadraoEProprias)
{
    TelaEdits tela;
    const QString simNao = QStringLiteral(
        "Informe o valor para \"Vende Fracionado\", \"S\" para Sim ou \"N\" para Não");
    struct Caso
    {
        const char *nome;
        QString texto;
        std::function<void(TCustomEdit *)> check;
        QString mensagem; // empty: passes
    };
    const QList<Caso> casos = {
        {"preenchido vazio", "", [](TCustomEdit *e) { Validar::EditPreenchido(e); },
         "Preencha o campo: Produto"},
        {"preenchido com mensagem", "",
         [](TCustomEdit *e) { Validar::EditPreenchido(e, "Informe o produto."); },
         "Informe o produto."},
        {"preenchido com espaço", " ", [](TCustomEdit *e) { Validar::EditPreenchido(e); }, ""},
        {"maior que zero, zero", "0", [](TCustomEdit *e) { Validar::EditMaiorQueZero(e); },
         "O campo: Produto deve ser maior que zero"},
        {"maior que zero, negativo", "-1,50", [](TCustomEdit *e) { Validar::EditMaiorQueZero(e); },
         "O campo: Produto deve ser maior que zero"},
        {"maior que zero, letras", "abc", [](TCustomEdit *e) { Validar::EditMaiorQueZero(e); },
         "O campo: Produto deve ser maior que zero"},
        {"maior que zero, decimal", "0,01", [](TCustomEdit *e) { Validar::EditMaiorQueZero(e); },
         ""},
        {"preenchido maior que zero, vazio", "",
         [](TCustomEdit *e) { Validar::EditPreenchidoMaiorQueZero(e); },
         "Preencha o campo: Produto"},
        {"preenchido maior que zero, zero", "0",
         [](TCustomEdit *e) { Validar::EditPreenchidoMaiorQueZero(e, "Sem valor."); },
         "Sem valor."},
        {"preenchido maior que zero, 1.234,5", "1.234,5",
         [](TCustomEdit *e) { Validar::EditPreenchidoMaiorQueZero(e); }, ""},
        {"sim/não vazio", "", [](TCustomEdit *e) { Validar::EditSimNao(e, "Vende Fracionado"); },
         simNao},
        {"sim/não minúsculo", "s",
         [](TCustomEdit *e) { Validar::EditSimNao(e, "Vende Fracionado"); }, simNao},
        {"sim/não com espaço", "S ",
         [](TCustomEdit *e) { Validar::EditSimNao(e, "Vende Fracionado"); }, simNao},
        {"sim", "S", [](TCustomEdit *e) { Validar::EditSimNao(e, "Vende Fracionado"); }, ""},
        {"não", "N", [](TCustomEdit *e) { Validar::EditSimNao(e, "Vende Fracionado"); }, ""},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        tela.edit->SetText(caso.texto);
        tela.outro->SetFocus();
        if (caso.mensagem.isEmpty()) {
            EXPECT_NO_THROW(caso.check(tela.edit));
            EXPECT_TRUE(tela.outro->Focused());
            continue;
        }
        try {
            caso.check(tela.edit);
            ADD_FAILURE() << "no exception";
        } catch (const TExcecaoEdit &e) {
            EXPECT_EQ(e.Message(), caso.mensagem);
            EXPECT_EQ(e.ClassName(), QStringLiteral("TExcecaoEdit"));
            EXPECT_EQ(e.Controle(), tela.edit);
            EXPECT_TRUE(tela.edit->Focused()); // focus on by default, and always for S/N
        }
    }
}

// The focus argument is the exception's: off leaves the focus where it is; MostraExcecaoEdit
// then brings the user to the control and shows the message as a warning.
TEST_F(ValidacaoTest, MostraExcecaoEditFocaEMostra)
{
    TelaEdits tela;
    tela.edit->SetText(QStringLiteral("0"));
    try {
        Validar::EditPreenchidoMaiorQueZero(tela.edit, QStringLiteral("Informe o produto."), false);
        FAIL() << "no exception";
    } catch (const TExcecaoEdit &e) {
        EXPECT_TRUE(tela.outro->Focused());
        EsperaMensagem(QStringLiteral("Informe o produto."));
        MostraExcecaoEdit(e);
        EXPECT_TRUE(tela.edit->Focused());
    }
    EXPECT_EQ(dialogs.PendingAnswers(), 0);

    // A control that went away is dropped, and the message still shows.
    auto *efemero = new TEdit(&tela.form);
    try {
        Validar::EditPreenchido(efemero, QString(), false);
        FAIL() << "no exception";
    } catch (const TExcecaoEdit &e) {
        delete efemero;
        EXPECT_EQ(e.Controle(), nullptr);
        EsperaMensagem(QStringLiteral("Preencha o campo: "));
        MostraExcecaoEdit(e);
    }
}

// The memo check: only a whole text of '' fails (blanks and line breaks pass), with the given
// message or "Preencha o campo: " + the hint; the focus moves only when asked; Mostrar focuses
// the memo and warns, also after the focus went elsewhere.
TEST_F(ValidacaoTest, ValidarMemoPreenchido)
{
    TelaEdits tela;
    auto *memo = new TMemo(&tela.form);
    memo->SetHint(QStringLiteral("Motivo"));
    memo->move(0, 80);
    memo->show();
    struct Caso
    {
        const char *texto;
        const char *mensagem; // the one given
        bool foco;
        const char *esperada; // '': passes
    };
    const Caso casos[] = {
        {"", "", true, "Preencha o campo: Motivo"},
        {"", "Informe o motivo do cancelamento.", false, "Informe o motivo do cancelamento."},
        {"   ", "Informe o motivo do cancelamento.", true, ""},
        {"\r\n", "", true, ""},
        {"CLIENTE DESISTIU", "", true, ""},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.texto);
        memo->SetText(QString::fromUtf8(caso.texto));
        tela.outro->SetFocus();
        try {
            ValidarMemo::MemoPreenchido(memo, QString::fromUtf8(caso.mensagem), caso.foco);
            EXPECT_STREQ(caso.esperada, "");
            EXPECT_TRUE(tela.outro->Focused());
        } catch (const TExcecaoMemo &e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(caso.esperada));
            EXPECT_EQ(e.ClassName(), QStringLiteral("TExcecaoMemo"));
            EXPECT_EQ(e.Memo(), memo);
            EXPECT_EQ(memo->Focused(), caso.foco);
            tela.outro->SetFocus();
            EsperaMensagem(QString::fromUtf8(caso.esperada));
            e.Mostrar();
            EXPECT_TRUE(memo->Focused());
        }
    }
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// A form whose fields are spread over the pages of a page control (the field's tag is its
// page), and one field outside the pages.
struct TelaPaginas
{
    TMemTable tabela;
    TDataSource fonte;
    TForm form;
    TPageControl *paginas = new TPageControl(&form);
    TDBEdit *editNome;
    TDBEdit *editLimite;
    TDBEdit *editObs;

    TelaPaginas()
    {
        tabela.AddField(QStringLiteral("nome"), ftString, 40).SetDisplayLabel("Nome");
        tabela.AddField(QStringLiteral("limite"), ftFloat).SetDisplayLabel("Limite").SetTag(1);
        tabela.AddField(QStringLiteral("obs"), ftString, 40).SetDisplayLabel("Obs").SetTag(3);
        tabela.Open();
        tabela.Append();
        tabela.FieldByName("nome").SetAsString("JOSE");
        tabela.FieldByName("limite").SetAsFloat(10);
        fonte.SetDataSet(&tabela);
        paginas->resize(300, 200);
        editNome = Editor(paginas->AddPage("Dados"), "nome");
        editLimite = Editor(paginas->AddPage("Crédito"), "limite");
        paginas->AddPage("Outros");
        editObs = Editor(&form, "obs");
        editObs->move(0, 220);
        form.resize(320, 260);
        MostraAtivo(form);
    }

    TDBEdit *Editor(QWidget *pai, const char *campo)
    {
        auto *edit = new TDBEdit(pai);
        edit->SetDataSource(&fonte);
        edit->SetDataField(QString::fromLatin1(campo));
        return edit;
    }
};

TEST_F(ValidacaoTest, MostraExcecaoDataSetSelecionaPaginaEFocaCampo)
{
    TelaPaginas tela;
    tela.editNome->SetFocus();

    TExcecaoDataSet limite(QStringLiteral("Informe o limite."), false,
                           &tela.tabela.FieldByName("limite"));
    EsperaMensagem(QStringLiteral("Informe o limite."));
    MostraExcecaoDataSet(limite, tela.paginas);
    EXPECT_EQ(tela.paginas->ActivePageIndex(), 1);
    EXPECT_TRUE(tela.editLimite->Focused());

    // Tag 3 on three pages: the page stays, the field is still focused and the message shown.
    TExcecaoDataSet obs(QStringLiteral("Informe a observação."), false,
                        &tela.tabela.FieldByName("obs"));
    EsperaMensagem(QStringLiteral("Informe a observação."));
    MostraExcecaoDataSet(obs, tela.paginas);
    EXPECT_EQ(tela.paginas->ActivePageIndex(), 1);
    EXPECT_TRUE(tela.editObs->Focused());

    // Without a page control no page is chosen; the message still shows.
    TExcecaoDataSet nome(QStringLiteral("Informe o nome."), false,
                         &tela.tabela.FieldByName("nome"));
    EsperaMensagem(QStringLiteral("Informe o nome."));
    MostraExcecaoDataSet(nome);
    EXPECT_EQ(tela.paginas->ActivePageIndex(), 1);
}

// The field named for clearing goes to NULL; the focus goes to the exception's field.
TEST_F(ValidacaoTest, MostraExcecaoLimpandoCampoLimpaOutroCampo)
{
    TelaPaginas tela;
    tela.paginas->SetActivePageIndex(1);
    tela.editLimite->SetFocus();
    try {
        Validar::CampoEntre(tela.tabela.FieldByName("limite"), QString(), 20, 100);
        FAIL() << "no exception";
    } catch (const TExcecaoDataSet &e) {
        EsperaMensagem(QStringLiteral("O valor de: Limite deve ser maior que 20,00"));
        MostraExcecaoLimpandoCampo(e, tela.tabela.FieldByName("nome"));
    }
    EXPECT_TRUE(tela.tabela.FieldByName("nome").IsNull());
    EXPECT_EQ(tela.tabela.FieldByName("limite").AsFloat(), 10.0);
    EXPECT_TRUE(tela.editLimite->Focused());
}

// The code typed in a data-aware code edit must name a row of the callback's kind-1 statement.
TEST_F(ValidacaoTest, ValidaCodigoExistente)
{
    ExecutaSQL(QStringLiteral("create table if not exists tstmarca (marcacod integer primary "
                              "key, marcades varchar(40))"));
    ExecutaSQL(QStringLiteral("delete from tstmarca"));
    ExecutaSQL(QStringLiteral("insert into tstmarca values (7, 'SETE')"));

    TMemTable tabela;
    tabela.AddField(QStringLiteral("pro_marca"), ftInteger).SetDisplayLabel("Marca");
    tabela.Open();
    tabela.Append();
    TDataSource fonte;
    fonte.SetDataSet(&tabela);
    TForm form;
    auto *codigo = new TDBEdit(&form);
    codigo->SetDataSource(&fonte);
    codigo->SetDataField(QStringLiteral("pro_marca"));
    auto *simples = new TEdit(&form);

    QStringList pedidos;
    QString sqlCodigo = QStringLiteral("select marcades from tstmarca where marcacod = :0");
    const auto callback = [&](QObject *sender, int tipo, QString &sql) {
        pedidos << QStringLiteral("%1:%2").arg(sender->objectName()).arg(tipo);
        if (tipo == 1)
            sql = sqlCodigo;
    };
    codigo->setObjectName(QStringLiteral("DBEditMarca"));

    // Not a data-aware edit: passes without asking.
    simples->SetText(QStringLiteral("999"));
    EXPECT_TRUE(ValidaCodigoExistente(simples, callback));
    EXPECT_TRUE(ValidaCodigoExistente(nullptr, callback));
    EXPECT_TRUE(pedidos.isEmpty());

    tabela.FieldByName("pro_marca").SetAsInteger(7);
    EXPECT_TRUE(ValidaCodigoExistente(codigo, callback));
    EXPECT_EQ(pedidos, QStringList{QStringLiteral("DBEditMarca:1")});

    tabela.FieldByName("pro_marca").SetAsInteger(8);
    try {
        ValidaCodigoExistente(codigo, callback);
        FAIL() << "no exception";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Código \"Marca\" inexistente!"));
    }

    // An empty code passes without querying (a statement that cannot run shows it); so does a
    // callback without a kind-1 statement.
    sqlCodigo = QStringLiteral("select nada from tabela_que_nao_existe where cod = :0");
    tabela.FieldByName("pro_marca").Clear();
    EXPECT_TRUE(ValidaCodigoExistente(codigo, callback));
    sqlCodigo.clear();
    tabela.FieldByName("pro_marca").SetAsInteger(8);
    EXPECT_TRUE(ValidaCodigoExistente(codigo, callback));

    // A number typed beyond the code column's range is an invalid code, never the server's text.
    sqlCodigo = QStringLiteral("select marcades from tstmarca where marcacod = :0");
    codigo->SetText(QStringLiteral("99999999999"));
    try {
        ValidaCodigoExistente(codigo, callback);
        FAIL() << "no exception";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Código inválido: 99999999999"));
    }
}

} // namespace

namespace {

// The server's refusals reach the user as Portuguese texts with the register's name, never the
// server's own text: each statement is refused for real, then shown by the handlers' routine.
TEST_F(ValidacaoTest, RecusasDoBancoEmPortugues)
{
    TDatabase &banco = dbvux();
    for (const char *sql :
         {"delete from cli where cliparcod = 9201",
          "delete from plpg where plpgcod in (9101, 9102)",
          "delete from emp where empparcod = 9201", "delete from par where parcod = 9201",
          "drop table if exists tst_recusa"})
        banco.Execute(QString::fromLatin1(sql));
    banco.Execute(QStringLiteral("insert into plpg (plpgcod, plpgdes) values (9101, 'PLANO')"));
    banco.Execute(QStringLiteral("insert into par (parcod, pardes) values (9201, 'CLIENTE')"));
    banco.Execute(QStringLiteral("insert into emp (empparcod) values (9201)"));
    banco.Execute(
        QStringLiteral("insert into cli (cliparcod, cli_plano_pagamento) values (9201, 9101)"));
    banco.Execute(QStringLiteral("create table tst_recusa (id integer primary key, "
                                 "valor integer check (valor > 0), preco numeric(10, 2))"));
    banco.Execute(QStringLiteral("insert into tst_recusa values (1, 1)"));

    const struct
    {
        const char *sql;
        const char *texto;
    } casos[] = {
        {"delete from plpg where plpgcod = 9101",
         "Exclusão Rejeitada. Registro está sendo utilizado em Clientes!"},
        {"update plpg set plpgcod = 9102 where plpgcod = 9101",
         "Alteração Rejeitada. Registro está sendo utilizado em Clientes!"},
        {"update cli set cli_plano_pagamento = 9999 where cliparcod = 9201",
         "Código informado não cadastrado em Planos de Pagamento."},
        {"insert into uf (ufsigla, ufdes) values ('SP', 'OUTRO')", "Registro já cadastrado em UF."},
        {"insert into tst_recusa values (1, 2)", "Registro já cadastrado em tst_recusa."},
        {"insert into par (parcod) values (null)",
         "É obrigatório o preenchimento do campo \"PARCOD\" em Parceiros."},
        {"insert into tst_recusa values (2, 0)", "Valor não permitido em tst_recusa."},
        // A number beyond its column (integer, numeric with its digits).
        {"insert into tst_recusa values (99999999999, 1)",
         "Valor fora do limite permitido para o campo."},
        {"insert into tst_recusa values (3, 1, 99999999999)",
         "Valor fora do limite permitido para o campo."},
        {"update par set parmuncod = 1 where parcod = 9201",
         "Código informado não cadastrado em Municípios."},
        // A stock row of a product that does not exist: the key is checked at the end of the
        // transaction (here the statement's own).
        {"insert into est (estempparcod, estprocod) values (9201, 9999)",
         "Código informado não cadastrado em Produtos."},
        // The record-in-use mark: 0 is nobody, any other code a party.
        {"update cli set cliusuparcodalterando = 9999 where cliparcod = 9201",
         "Código informado não cadastrado em Parceiros."},
        // Two workstations writing the same rows: never the server's text.
        {"do $$ begin raise exception 'deadlock detected' using errcode = 'deadlock_detected'; "
         "end $$",
         "Operação não concluída: outra estação alterava os mesmos registros. Tente novamente."},
        {"do $$ begin raise exception 'could not serialize access' using errcode = "
         "'serialization_failure'; end $$",
         "Operação não concluída: outra estação alterava os mesmos registros. Tente novamente."},
    };
    for (const auto &caso : casos) {
        try {
            banco.Execute(QString::fromUtf8(caso.sql));
            ADD_FAILURE() << "accepted: " << caso.sql;
        } catch (const EDatabaseError &e) {
            EXPECT_EQ(TextoRecusaBanco(e), QString::fromUtf8(caso.texto)) << caso.sql;
            EXPECT_EQ(TextoExcecao(e), QString::fromUtf8(caso.texto)) << caso.sql;
            EsperaMensagem(QString::fromUtf8(caso.texto));
            MostraTextoExcecao(e);
        }
    }
    banco.Execute(
        QStringLiteral("update cli set cliusuparcodalterando = 9201 where cliparcod = 9201"));
    banco.Execute(
        QStringLiteral("update cli set cliusuparcodalterando = 0 where cliparcod = 9201"));
    // The data layer's own texts for a value a field refused are told in Portuguese.
    EXPECT_EQ(TextoExcecao(EDatabaseError(QStringLiteral(
                  "99999999999 is not a valid value for field 'Empresa'. The allowed range is "
                  "-2147483648 to 2147483647"))),
              QStringLiteral("Valor inválido para o campo."));
    EXPECT_EQ(TextoExcecao(EConvertError(QStringLiteral("'99999999999' is not a valid date"))),
              QStringLiteral("Data inválida, proceda a correção."));
    // Anything else keeps its own message.
    const Exception outra(QStringLiteral("Preencha o campo: Nome"));
    EXPECT_EQ(TextoRecusaBanco(outra), QString());
    EXPECT_EQ(TextoExcecao(outra), QStringLiteral("Preencha o campo: Nome"));
    EXPECT_EQ(NomeTabelaUsuario(QStringLiteral("LOC")), QStringLiteral("Localidades"));

    banco.Execute(QStringLiteral("drop table tst_recusa"));
    banco.Execute(QStringLiteral("delete from cli where cliparcod = 9201"));
    banco.Execute(QStringLiteral("delete from emp where empparcod = 9201"));
    banco.Execute(QStringLiteral("delete from par where parcod = 9201"));
    banco.Execute(QStringLiteral("delete from plpg where plpgcod = 9101"));
}

// A transaction of the caller's own refused as a conflict between workstations runs once more
// (a second refusal passes); inside a transaction somebody else holds, and for any other error,
// it runs once and the error passes.
TEST_F(ValidacaoTest, RepeteUmaVezTransacaoEmConflito)
{
    TDatabase &banco = dbvux();
    const QString conflito = QStringLiteral(
        "do $$ begin raise exception 'deadlock detected' using errcode = 'deadlock_detected'; "
        "end $$");
    const QString outroErro = QStringLiteral("select 1/0");
    struct Caso
    {
        const char *nome;
        bool dentroDeOutra;
        int falhas; // attempts refused before one succeeds
        QString erro;
        int vezesEsperadas;
        bool passa;
    };
    for (const Caso &c : {Caso{"um conflito", false, 1, conflito, 2, true},
                          Caso{"dois conflitos", false, 2, conflito, 2, false},
                          Caso{"outro erro", false, 1, outroErro, 1, false},
                          Caso{"transação de outro dono", true, 1, conflito, 1, false}}) {
        SCOPED_TRACE(c.nome);
        int vezes = 0;
        std::unique_ptr<TEscopoTransacao> fora;
        if (c.dentroDeOutra)
            fora = std::make_unique<TEscopoTransacao>();
        bool passou = true;
        try {
            RepeteSeConflito(banco, [&] {
                TEscopoTransacao transacao;
                ++vezes;
                banco.Execute(QStringLiteral("select 1"));
                if (vezes <= c.falhas)
                    banco.Execute(c.erro);
                transacao.Confirmar();
            });
        } catch (const EDatabaseError &) {
            passou = false;
        }
        fora.reset();
        EXPECT_EQ(vezes, c.vezesEsperadas);
        EXPECT_EQ(passou, c.passa);
        EXPECT_FALSE(banco.InTransaction());
    }
}

} // namespace
