#include "MenuTestSupport.h"

#include "shell/HistoricoAcesso.h"
#include "shell/MenuClassico.h"

// Opening a key twice leaves one screen, restored and in front; keys of one class share it.
TEST_F(MenuTest, SegundaAberturaTrazAMesmaTelaParaFrente)
{
    RegistraTela(QStringLiteral("formusr"), FormTelaTeste);
    RegistraTela(QStringLiteral("formusu"), FormTelaTeste);

    ASSERT_TRUE(AbrirTelaPorMenuForm(QStringLiteral("formusr")));
    QPointer<TTelaTeste> primeira = FormTelaTeste;
    ASSERT_TRUE(primeira);
    EXPECT_TRUE(primeira->isVisible());
    EXPECT_EQ(primeira->Mostrada, 2); // shown, and its show handler once more
    primeira->SetWindowState(wsMinimized);

    ASSERT_TRUE(AbrirTelaPorMenuForm(QStringLiteral("FormUsu")));
    EXPECT_EQ(FormTelaTeste.data(), primeira.data());
    EXPECT_NE(primeira->WindowState(), wsMinimized);
    EXPECT_EQ(primeira->Mostrada, 2);

    int entradas = 0;
    for (const TipoForm &e : ListaFormsAbertos) {
        ++entradas;
        EXPECT_TRUE(e.aberto);
        EXPECT_EQ(e.form.data(), primeira.data());
    }
    EXPECT_EQ(entradas, 1);

    // Closed and opened again: a new instance, the same registry entry.
    primeira->Close();
    ProcessaLiberacoes();
    EXPECT_FALSE(FormTelaTeste);
    ASSERT_TRUE(AbrirTelaPorMenuForm(QStringLiteral("formusr")));
    EXPECT_TRUE(FormTelaTeste);
    EXPECT_EQ(ListaFormsAbertos.size(), 1u);
}

// Keys that are known but not available never report success.
TEST_F(MenuTest, ChaveSemTelaConstruidaDizQueNaoEstaDisponivel)
{
    const char *chaves[] = {
        "formcat",        // a screen class nobody registered
        "formfat",        // a classic-menu handler nobody registered
        "nfe",            // the classic handler that does nothing
        "formpopro",      // idem
        "formmetarcacat", // the goals screen is not registered
    };
    for (const char *chave : chaves) {
        SCOPED_TRACE(chave);
        dialogs.AnswerForm(QStringLiteral("TFormMens"), mrOk);
        EXPECT_EQ(AbreChaveMenu(QString::fromLatin1(chave)), TResultadoAbertura::Indisponivel);
        EXPECT_TRUE(dialogs.LastShown().contains(MensagemTelaIndisponivel));
    }
    dialogs.AnswerForm(QStringLiteral("TFormMens"), mrOk);
    EXPECT_FALSE(AbrirTelaPorMenuForm(QStringLiteral("formcat")));
    // A key found nowhere, with no custom report: false and nothing said.
    EXPECT_EQ(AbreChaveMenu(QStringLiteral("formquenaoexiste")), TResultadoAbertura::NaoEncontrada);
    EXPECT_EQ(dialogs.Records().size(), 6);
}

// Classic-menu keys run the handler of their item; the receivables document management key opens
// the receivables preset.
TEST_F(MenuTest, ChaveDeItemDoMenuClassicoExecutaSeuItem)
{
    QStringList executados;
    for (const char *item : {"GerDocConPagar", "GerDocConRec", "vencardiv", "venexportaforcavendas",
                             "UtiExportaContabil"}) {
        const QString nome = QString::fromLatin1(item);
        RegistraItemMenuClassico(nome, [&executados, nome] {
            executados << nome + QLatin1Char('@') + ChaveTelaEmAbertura();
        });
    }
    for (const char *chave : {"formrecgercart", "formpaggercart", "formdivped", "FormDivPV",
                              "formexportaforcavendas", "formambientecontabil"})
        EXPECT_TRUE(AbrirTelaPorMenuForm(QString::fromLatin1(chave))) << chave;
    EXPECT_EQ(executados,
              QStringList({"GerDocConRec@formrecgercart", "GerDocConPagar@formpaggercart",
                           "vencardiv@formdivped", "vencardiv@formdivpv",
                           "venexportaforcavendas@formexportaforcavendas",
                           "UtiExportaContabil@formambientecontabil"}));
}

TEST_F(MenuTest, ProgramaCompanheiroIniciadoConformeTabela)
{
    struct Caso
    {
        const char *chave;
        bool emExecucao;
        bool iniciaOk;
        int inicios;
        TResultadoAbertura resultado;
        const char *mensagem; // what the user is told, if anything
        const char *nota;
    } casos[] = {
        {"formpro", false, true, 1, TResultadoAbertura::Aberta, nullptr,
         "started when not running"},
        {"formpro", true, true, 0, TResultadoAbertura::Aberta,
         "O programa \"CadastroProdutos\" já está aberto nesta estação: a sua janela está na "
         "barra de tarefas.",
         "running: nothing started, said where it is"},
        {"nfe40", true, true, 0, TResultadoAbertura::Aberta,
         "O programa \"Envio de NF-e\" já está aberto nesta estação",
         "the sender running: said by the name of its window"},
        {"formsped", true, true, 1, TResultadoAbertura::Aberta, nullptr, "always started"},
        {"nfe40", false, false, 1, TResultadoAbertura::Indisponivel,
         "Não foi possível iniciar o programa orvalek-nfe.", "cannot start: said so"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nota);
        QStringList iniciados;
        DefineLancadorModulos({[&c](const QString &) { return c.emExecucao; },
                               [&c, &iniciados](const QString &exe) {
                                   iniciados << exe;
                                   return c.iniciaOk;
                               },
                               {}});
        if (c.mensagem)
            dialogs.AnswerForm(QStringLiteral("TFormMens"), mrOk);
        EXPECT_EQ(AbreChaveMenu(QString::fromLatin1(c.chave)), c.resultado);
        EXPECT_EQ(iniciados.size(), c.inicios);
        if (c.mensagem) {
            EXPECT_TRUE(dialogs.LastShown().contains(QString::fromUtf8(c.mensagem)))
                << dialogs.LastShown().toStdString();
        }
    }
    EXPECT_EQ(DestinoChaveMenu(QStringLiteral("formpro")).Tipo, TTipoChaveMenu::Modulo);
    // The NF-e and NFC-e entries start the NF-e sender built beside the program.
    for (const char *chave : {"nfe40", "nfce40"}) {
        EXPECT_EQ(DestinoChaveMenu(QString::fromLatin1(chave)).Tipo, TTipoChaveMenu::Modulo);
        EXPECT_EQ(DestinoChaveMenu(QString::fromLatin1(chave)).Alvo, QStringLiteral("orvalek-nfe"));
    }
    EXPECT_EQ(DestinoChaveMenu(QStringLiteral("formrobonfe")).Alvo,
              DestinoChaveMenu(QStringLiteral("formservidorsefaz")).Alvo);
}

// A companion program that is not installed is an entry not available in this version, not a
// broken installation; nothing is started.
TEST_F(MenuTest, ProgramaCompanheiroNaoInstaladoNaoEstaDisponivel)
{
    QStringList iniciados;
    for (const bool lancadorProprio : {true, false}) {
        SCOPED_TRACE(lancadorProprio ? "launcher says not installed" : "no file beside program");
        if (lancadorProprio)
            DefineLancadorModulos({[](const QString &) { return false; },
                                   [&iniciados](const QString &exe) {
                                       iniciados << exe;
                                       return true;
                                   },
                                   [](const QString &) { return false; }});
        else
            DefineLancadorModulos({[](const QString &) { return false; }, nullptr, nullptr});
        dialogs.AnswerForm(QStringLiteral("TFormMens"), mrOk);
        EXPECT_EQ(AbreChaveMenu(QStringLiteral("formpro")), TResultadoAbertura::Indisponivel);
        EXPECT_TRUE(dialogs.LastShown().contains(MensagemTelaIndisponivel));
    }
    EXPECT_TRUE(iniciados.isEmpty());
    DefineLancadorModulos({});

    // The same for the companion programs the classic menu's own items start (the sales-force
    // export, the laser bank slips): not installed here, so not available.
    for (const char *chave : {"formexportaforcavendas", "boletolaser"}) {
        SCOPED_TRACE(chave);
        dialogs.AnswerForm(QStringLiteral("TFormMens"), mrOk);
        EXPECT_EQ(AbreChaveMenu(QString::fromLatin1(chave)), TResultadoAbertura::Indisponivel);
        EXPECT_TRUE(dialogs.LastShown().contains(MensagemTelaIndisponivel))
            << dialogs.LastShown().toStdString();
    }
}

TEST_F(MenuTest, TelaDeMetasPreajustadaSoQuandoCriada)
{
    RegistraTela(QStringLiteral("formmeta"), FormMetaTeste);
    RegistraTelaMeta(FormMetaTeste);

    ASSERT_TRUE(AbrirTelaPorMenuForm(QStringLiteral("formmetarcacat")));
    ASSERT_TRUE(FormMetaTeste);
    EXPECT_EQ(FormMetaTeste->Ordem, QStringList({"show", "show", "tipos 1 6 [] S"}));
    EXPECT_TRUE(!ListaFormsAbertos.empty() && ListaFormsAbertos.front().aberto);

    // Open already (as "formmeta" left it or as now): brought to front, kinds unchanged.
    ASSERT_TRUE(AbrirTelaPorMenuForm(QStringLiteral("formmetaemprca")));
    EXPECT_EQ(FormMetaTeste->Ordem.size(), 3);

    delete FormMetaTeste.data();
    ASSERT_TRUE(AbrirTelaPorMenuForm(QStringLiteral("formmeta")));
    ASSERT_TRUE(AbrirTelaPorMenuForm(QStringLiteral("formmetarcadistri")));
    EXPECT_EQ(FormMetaTeste->Ordem, QStringList({"show", "show"}));

    delete FormMetaTeste.data();
    ASSERT_TRUE(AbrirTelaPorMenuForm(QStringLiteral("formmetaemprca")));
    EXPECT_EQ(FormMetaTeste->Ordem.last(), QStringLiteral("tipos 3 1 [ and empparcod  = 7] N"));
}

TEST_F(MenuTest, RelatorioPersonalizadoAbertoPelaChaveDoMenurel)
{
    Executa(QStringLiteral("insert into relatorio (relatoriocod, relatoriodes, relatorioarqjasper, "
                           "relatorioxml) values (12, 'Vendas por Região', 'ov_vendas', "
                           "'<filtros/>')"));
    Executa(
        QStringLiteral("insert into menurel (menucod, menudes, menugrupo, menuatalho, menuform, "
                       "menurelatoriocod) values (1, 'Vendas por Região', null, '501', "
                       "'relvendasregiao', 12)"));

    // Without the report screens: known, but not available.
    dialogs.AnswerForm(QStringLiteral("TFormMens"), mrOk);
    EXPECT_FALSE(AbrirTelaPorMenuForm(QStringLiteral("RelVendasRegiao")));
    EXPECT_TRUE(dialogs.LastShown().contains(MensagemTelaIndisponivel));

    QStringList abertos;
    RegistraAberturaRelatorioPersonalizado(
        [&abertos](const QString &chave, int codigo, const QString &descricao) {
            abertos << QStringLiteral("%1 %2 %3").arg(chave).arg(codigo).arg(descricao);
        });
    EXPECT_TRUE(AbrirTelaPorMenuForm(QStringLiteral("RelVendasRegiao")));
    EXPECT_EQ(abertos, QStringList({"relvendasregiao 12 Vendas por Região"}));
    EXPECT_FALSE(AbrirRelatorioMenu(QStringLiteral("relsemrelatorio")));
    EXPECT_EQ(abertos.size(), 1);
}

TEST_F(MenuTest, TabelaDoDespachanteCobreAsChavesDoMenu)
{
    // Every form key of the seeded menu is known to the dispatcher.
    TPgParams nenhum;
    TPgResult r = dbvux().Exec("select distinct menuform from menu where menuform <> '' "
                               "and menucod < 90000",
                               nenhum);
    const QStringList chaves = ChavesMenu();
    for (int i = 0; i < PQntuples(r.get()); ++i) {
        const QString chave = QString::fromUtf8(PQgetvalue(r.get(), i, 0));
        EXPECT_NE(DestinoChaveMenu(chave).Tipo, TTipoChaveMenu::Nenhum) << chave.toStdString();
    }
    EXPECT_EQ(DestinoChaveMenu(QStringLiteral("FormCli")).Alvo, QStringLiteral("TFormCli"));
    EXPECT_EQ(DestinoChaveMenu(QStringLiteral("formrecgercart")).Alvo,
              QStringLiteral("GerDocConRec"));
}

// A key whose subsystem registered its screen is refused as its classic-menu item is, before the
// screen is created: during a full stock count of the company, and (invoicing by loading) while
// an order screen is open. Keys of items without refusals and counts of another company never
// stop it.
TEST_F(MenuTest, ChaveRegistradaRecusadaComoSeuItemDoMenuClassico)
{
    Executa(QStringLiteral("insert into par (parcod, pardes) values (5090, 'EMPRESA CONTAGEM'), "
                           "(5091, 'OUTRA EMPRESA')"));
    Executa(QStringLiteral("insert into emp (empparcod) values (5090), (5091)"));
    DefineEmpresaSessao(5090);
    for (const char *chave : {"formpvtl", "formfat", "formcbo"})
        RegistraTela(QString::fromLatin1(chave), FormTelaTeste);

    struct Caso
    {
        const char *contagem; // the count open: "" none, "S" partial, "N" full, "O" another
                              // company's full one
        bool telaPedido;      // an order screen open
        const char *chave;
        const QString recusa; // the refusal shown; empty: the screen opens
    };
    const Caso casos[] = {
        {"N", false, "formpvtl", MensagemContagemEstoque},
        {"S", false, "formpvtl", {}},
        {"O", false, "formpvtl", {}},
        {"", false, "formpvtl", {}},
        {"N", false, "formfat", MensagemContagemEstoque},
        {"", true, "formfat", MensagemTelaPedidoAberta},
        {"", false, "formfat", {}},
        {"N", true, "formcbo", {}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.chave) + " count '" + c.contagem + "' order screen " +
                     (c.telaPedido ? "open" : "closed"));
        Executa(QStringLiteral("delete from inventario"));
        if (*c.contagem)
            Executa(QStringLiteral("insert into inventario (inv_empparcod, inv_sta, inv_parcial) "
                                   "values (%1, 'AB', '%2')")
                        .arg(*c.contagem == 'O' ? 5091 : 5090)
                        .arg(*c.contagem == 'O' ? QLatin1Char('N') : QLatin1Char(*c.contagem)));
        TForm pedido;
        pedido.setObjectName(QStringLiteral("FormPV"));
        if (c.telaPedido)
            RegistraFormAberto(ListaFormsAbertos, &pedido);
        if (!c.recusa.isEmpty())
            dialogs.AnswerForm(QStringLiteral("TFormMens"), mrOk);
        const int mostradas = int(dialogs.Records().size());

        const TResultadoAbertura r = AbreChaveMenu(QString::fromLatin1(c.chave));

        EXPECT_EQ(r, c.recusa.isEmpty() ? TResultadoAbertura::Aberta
                                        : TResultadoAbertura::Indisponivel);
        EXPECT_EQ(FormTelaTeste.isNull(), !c.recusa.isEmpty());
        if (c.recusa.isEmpty())
            EXPECT_EQ(dialogs.Records().size(), mostradas);
        else
            EXPECT_TRUE(dialogs.LastShown().contains(c.recusa))
                << dialogs.LastShown().toStdString();
        FechaTelas();
    }
    // Every order screen counts, the counter order's too.
    for (const char *nome : {"FormPVAprov", "FormPVvarejo", "FormPVBalcao"}) {
        SCOPED_TRACE(nome);
        TForm tela;
        tela.setObjectName(QString::fromLatin1(nome));
        RegistraFormAberto(ListaFormsAbertos, &tela);
        EXPECT_TRUE(TelaPedidoAberta());
        FechaTelas();
        EXPECT_FALSE(TelaPedidoAberta());
    }
    Executa(QStringLiteral("delete from inventario"));
    Executa(QStringLiteral("delete from emp where empparcod in (5090, 5091)"));
}
