// The finance register screens (write-off, cash-movement, bonus and cheque-return types) opened
// as the menu opens them and driven through their toolbar and edits.
#include "registrations/tests/TabelaSimplesTestSupport.h"

#include "finance/receivables/FormGrupo_Conta.h"
#include "finance/receivables/FormTB.h"
#include "finance/receivables/FormTBon.h"
#include "finance/receivables/FormTCxMV.h"
#include "finance/receivables/FormTDvCh.h"
#include "finance/receivables/RegistroTelasReceber.h"
#include "platform/ui/DBCheckBox.h"
#include "platform/ui/Edit.h"
#include "platform/ui/SpeedButton.h"
#include "registrations/DMFin.h"

#include <QCoreApplication>
#include <QDir>

namespace {

class TelasRegistrosFinanceirosTest : public TabelaSimplesTest
{
protected:
    void SetUp() override
    {
        TabelaSimplesTest::SetUp();
        RegistrarTelasReceber();
        for (const char *sql : {
                 "delete from pctbon",
                 "delete from pc",

                 "delete from tbon",
                 "delete from tcxmv",
                 "delete from tb",
                 "delete from tdvch",
                 "insert into conta (conta_id, conta_descricao, conta_tipo) values (8801, "
                 "'BONIFICACOES', 'D') on conflict do nothing",
             })
            ExecutaSQL(QString::fromLatin1(sql));
    }

    static void Imagem(QWidget &tela, const QString &nome)
    {
        tela.grab().save(QDir(QCoreApplication::applicationDirPath()).filePath(nome));
    }
};

} // namespace

// Each screen opens by its key (the cheque-return types through their classic item), starts
// empty, and saves a new row under its sequence's next key.
TEST_F(TelasRegistrosFinanceirosTest, NovaLinhaComChaveDaSequencia)
{
    struct Caso
    {
        const char *chave;
        const char *tabela;
        const char *campoChave;
        const char *sequencia;
        const char *titulo;
        std::function<TFormTabelaSimples *()> tela;
        std::function<TDBEdit *()> descricao;
        const char *png;
    };
    const QList<Caso> casos{
        {"formtb", "tb", "tbcod", "seq_tb", "Manutenção de Tipos de Baixa",
         [] { return FormTB.data(); }, [] { return FormTB->DBEditDescricao; }, "FormTB.png"},
        {"formtcxmv", "tcxmv", "tcxmvcod", "seq_tcxmv",
         "Manutenção de Tipos de Movimentação do Caixa", [] { return FormTCxMV.data(); },
         [] { return FormTCxMV->DBEditDescricao; }, "FormTCxMV.png"},
        {"formtbon", "tbon", "tboncod", "seq_tbon", "Manutenção de Tipos de Bônus",
         [] { return FormTBon.data(); }, [] { return FormTBon->DBEditDescricao; }, "FormTBon.png"},
        {"formtdvch", "tdvch", "tdvchcod", "seq_tdvch",
         "Manutenção de Tipos de Devolução de Cheques", [] { return FormTDvCh.data(); },
         [] { return FormTDvCh->DBEditDescricao; }, "FormTDvCh.png"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.chave);
        ASSERT_TRUE(AbrirTelaPorMenuForm(QString::fromLatin1(c.chave)));
        TFormTabelaSimples *f = c.tela();
        ASSERT_NE(f, nullptr);
        QApplication::setActiveWindow(f);
        ASSERT_TRUE(QTest::qWaitForWindowActive(f));
        EXPECT_TRUE(f->Caption().startsWith(QString::fromUtf8(c.titulo)));
        EXPECT_TRUE(f->Dados()->IsEmpty());
        const int proxima =
            Valor(QStringLiteral("select case when is_called then last_value + 1 else "
                                 "last_value end from ") +
                  QString::fromLatin1(c.sequencia))
                .toInt();
        f->tbNovo->Click();
        Digita(c.descricao(), QStringLiteral("novo tipo"));
        if (QByteArray(c.chave) == "formtcxmv")
            Digita(FormTCxMV->DBEditSigla, QStringLiteral("xy"));
        f->tbGravar->Click();
        EXPECT_EQ(f->Dados()->State(), dsBrowse);
        const int codigo = f->Dados()->FieldByName(QString::fromLatin1(c.campoChave)).AsInteger();
        EXPECT_GE(codigo, proxima);
        EXPECT_EQ(Valor(QStringLiteral("select count(*) from %1 where %2 = :0")
                            .arg(QString::fromLatin1(c.tabela), QString::fromLatin1(c.campoChave)),
                        Variant(codigo)),
                  QStringLiteral("1"));
        Imagem(*f, QString::fromLatin1(c.png));
        delete f;
    }
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// The reversal type "EL" cannot be altered, not even its description; another type can; no
// type is deleted here.
TEST_F(TelasRegistrosFinanceirosTest, TipoDeMovimentoEstornoNaoAltera)
{
    ExecutaSQL(QStringLiteral("insert into tcxmv (tcxmvcod, tcxmvdes, tcxmvsigla) values (61, "
                              "'ESTORNO', 'EL'), (62, 'SUPRIMENTO', 'SU')"));
    TFormTCxMV &f = AbreTela(QStringLiteral("formtcxmv"), FormTCxMV);
    Busca(f, Variant(61));
    Responde(QStringLiteral("Este tipo de movimento não pode ser alterado."), mrOk);
    f.tbAlterar->Click();
    EXPECT_EQ(f.Dados()->State(), dsBrowse);
    f.tbExcluir->Click();
    EXPECT_EQ(Valor(QStringLiteral("select count(*) from tcxmv where tcxmvcod = 61")),
              QStringLiteral("1"));

    Busca(f, Variant(62));
    f.tbAlterar->Click();
    EXPECT_EQ(f.Dados()->State(), dsEdit);
    Digita(f.DBEditDescricao, QStringLiteral("suprimento de caixa"));
    f.tbGravar->Click();
    EXPECT_EQ(Valor(QStringLiteral("select tcxmvdes from tcxmv where tcxmvcod = 62")),
              QStringLiteral("SUPRIMENTO DE CAIXA"));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// A bonus type a purchase order's bonus uses is kept with its message; an unused one is deleted
// after the confirmation. The account's description follows the row and a typed code; its list
// button only while editing.
TEST_F(TelasRegistrosFinanceirosTest, TipoDeBonusContaEExclusao)
{
    ExecutaSQL(QStringLiteral("insert into tbon (tboncod, tbondes, tbonpp, tbon_conta_id) values "
                              "(71, 'BONUS USADO', 'S', 8801), (72, 'BONUS LIVRE', 'N', null)"));
    ExecutaSQL(QStringLiteral("insert into pc (pccod) values (9101)"));
    ExecutaSQL(QStringLiteral("insert into pctbon (pctbonpccod, pctbontboncod) values (9101, 71)"));
    TFormTBon &f = AbreTela(QStringLiteral("formtbon"), FormTBon);
    Busca(f, Variant(71));
    EXPECT_EQ(f.EditContaDes->Text(), QStringLiteral("BONIFICACOES"));
    EXPECT_TRUE(f.DBCheckBoxPP->isChecked());
    EXPECT_FALSE(f.bbConta->isEnabled());
    Responde(QStringLiteral("Exclusão Rejeitada. Tipo de Bonificação está sendo utilizado em "
                            "Bônus!"),
             mrOk);
    f.tbExcluir->Click();
    EXPECT_EQ(Valor(QStringLiteral("select count(*) from tbon where tboncod = 71")),
              QStringLiteral("1"));

    Busca(f, Variant(72));
    EXPECT_EQ(f.EditContaDes->Text(), QString());
    f.tbAlterar->Click();
    EXPECT_TRUE(f.bbConta->isEnabled());
    Digita(f.DBEditConta, QStringLiteral("8801"));
    f.DBEditDescricao->SetFocus();
    EXPECT_EQ(f.EditContaDes->Text(), QStringLiteral("BONIFICACOES"));
    f.tbGravar->Click();
    EXPECT_EQ(Valor(QStringLiteral("select tbon_conta_id from tbon where tboncod = 72")),
              QStringLiteral("8801"));
    Responde(QStringLiteral("tem certeza que deseja excluir o Tipo de Bônus\r\n\"BONUS LIVRE\"?"),
             mrYes);
    f.tbExcluir->Click();
    EXPECT_EQ(Valor(QStringLiteral("select count(*) from tbon where tboncod = 72")),
              QStringLiteral("0"));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// Account groups: a new group takes its key from "seq_gc"; a group with accounts is kept with
// its warning; the second key opens the same screen.
TEST_F(TelasRegistrosFinanceirosTest, GrupoDeContas)
{
    ExecutaSQL(QStringLiteral("insert into grupo_conta (gc_id, gc_descricao) values (8901, "
                              "'DESPESAS')"));
    ExecutaSQL(QStringLiteral("update conta set conta_gc_id = 8901 where conta_id = 8801"));
    ASSERT_TRUE(AbrirTelaPorMenuForm(QStringLiteral("formgrupo_conta")));
    ASSERT_TRUE(FormGrupo_Conta);
    TFormGrupo_Conta *f = FormGrupo_Conta;
    ASSERT_TRUE(AbrirTelaPorMenuForm(QStringLiteral("formgc")));
    EXPECT_EQ(FormGrupo_Conta.data(), f);
    QApplication::setActiveWindow(f);
    ASSERT_TRUE(QTest::qWaitForWindowActive(f));
    EXPECT_TRUE(f->Caption().startsWith(QStringLiteral("Manutenção de Grupo de Contas")));

    const int proxima =
        Valor(QStringLiteral("select case when is_called then last_value + 1 else last_value end "
                             "from seq_gc"))
            .toInt();
    f->tbNovo->Click();
    Digita(f->DBEditDescricao, QStringLiteral("receitas"));
    Digita(f->DBEditCodigo, QStringLiteral("3.1"));
    f->tbGravar->Click();
    const int codigo = f->QueryCadastro->FieldByName(QStringLiteral("gc_id")).AsInteger();
    EXPECT_GE(codigo, proxima);
    EXPECT_EQ(Valor(QStringLiteral("select gc_descricao || ' ' || gc_codigo from grupo_conta "
                                   "where gc_id = :0"),
                    Variant(codigo)),
              QStringLiteral("RECEITAS 3.1"));
    f->QueryCadastro->Close();
    f->QueryCadastro->Params()[0].SetValue(Variant(8901));
    f->QueryCadastro->Open();
    dialogs.AnswerForm("TFormMens", [](TForm &mens) {
        EXPECT_TRUE(mens.DialogText().endsWith(
            QStringLiteral("Exclusão rejeitada: este grupo possui contas vinculadas!")));
        EXPECT_EQ(mens.Caption(), QStringLiteral("Mensagem de Advertência"));
        return mrOk;
    });
    f->tbExcluir->Click();
    EXPECT_EQ(Valor(QStringLiteral("select count(*) from grupo_conta where gc_id = 8901")),
              QStringLiteral("1"));
    Imagem(*f, QStringLiteral("FormGrupo_Conta.png"));
    delete f;
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}
