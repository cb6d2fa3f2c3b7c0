// The entry tax rules as a user drives them: the suppliers of the company, each supplier's
// products with their rules (one row per operation, a red row without any), the repeat keys
// and the save of the changed rows; the goods-receipt entry reads and records the same rules.
#include "TelasFiscaisTestSupport.h"

#include "fiscal/RegistroTelasFiscal.h"
#include "fiscal/rules/FormTribEntrada.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Label.h"
#include "platform/ui/RadioGroup.h"
#include "receiving/ItensEntradaNF.h"

namespace {

constexpr int EmpresaEntrada = 99921;
constexpr int FornecedorA = 99931, FornecedorB = 99932;

class TribEntradaTest : public TelasFiscaisTest
{
protected:
    void SetUp() override
    {
        TelasFiscaisTest::SetUp();
        RegistrarTelasFiscal();
        for (const char *sql : {
                 "delete from tribentr",
                 "insert into depp (deppcod, deppdes) values (99921, 'OLEOS T') on conflict do "
                 "nothing",
                 "insert into par (parcod, pardes, parfan) values (99921, 'EMPRESA E', 'E'), "
                 "(99922, 'EMPRESA F', 'F'), (99931, 'FORNECEDOR A', 'FORN A'), (99932, "
                 "'FORNECEDOR B', 'FORN B') on conflict do nothing",
                 "insert into emp (empparcod) values (99921), (99922) on conflict do nothing",
                 "insert into pro (procod, prodes, prodeppcod) values (99921, 'OLEO A', 99921), "
                 "(99922, 'OLEO B', 99921), (99923, 'OLEO C', 99921) on conflict do nothing",
                 "insert into est (estempparcod, estprocod) values (99921, 99921), (99921, "
                 "99922), (99921, 99923), (99922, 99921) on conflict do nothing",
                 // A supplies products 1 and 2, B supplies 2 and 3 (and 1 in the other company).
                 "insert into fpe (fpeempparcod, fpeforparcod, fpeprocod) select * from (values "
                 "(99921, 99931, 99921), (99921, 99931, 99922), (99921, 99932, 99922), (99921, "
                 "99932, 99923), (99922, 99932, 99921)) v where not exists (select 1 from fpe f "
                 "where f.fpeempparcod = v.column1 and f.fpeforparcod = v.column2 and "
                 "f.fpeprocod = v.column3)",
                 "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod) values (99921, "
                 "'COMPRA T', 'E', 'CP'), (99922, 'BONIFICACAO T', 'E', 'BO') on conflict do "
                 "nothing",
                 "insert into cfop (cfopcod, cfopnat, cfopdes) values (1102, 'E', 'COMPRA T'), "
                 "(2102, 'E', 'COMPRA FORA T') on conflict do nothing",
                 "insert into cst (cstcod, csttributacao) values ('000', 'TRIBUTADA T'), ('060', "
                 "'ST T') on conflict do nothing",
             })
            ExecutaSQL(QString::fromUtf8(sql));
        DefineEmpresaSessao(EmpresaEntrada);
    }

    // The current supplier's rows: "produto operação icms benef st iva cfop cst presente",
    // "-" for an empty value.
    static QString Linhas(TFormTribEntrada &f)
    {
        return LinhasDados(f.QTribUF, {"procod", "tribentropnfcod", "tribentraliqicms",
                                       "tribentraliqicmsenef", "tribentraliqicmsst", "tribentriva",
                                       "tribentrcfopcod", "tribentrcsticms", "presente"});
    }

    // The stored rules: "fornecedor produto operação icms benef st iva cfop [cst]", "-" for
    // null.
    static QString Gravadas()
    {
        QStringList colunas;
        for (const char *c :
             {"tribentrforparcod", "tribentrprocod", "tribentropnfcod", "tribentraliqicms",
              "tribentraliqicmsenef", "tribentraliqicmsst", "tribentriva", "tribentrcfopcod"})
            colunas << QStringLiteral("coalesce(cast(%1 as text), '-')").arg(QLatin1String(c));
        colunas << QStringLiteral("'[' || tribentrcsticms || ']'");
        return Valor(QStringLiteral("select string_agg(concat_ws(' ', %1), ',' order by "
                                    "tribentrforparcod, tribentrprocod, tribentropnfcod) from "
                                    "tribentr")
                         .arg(colunas.join(u',')));
    }

    static void Seleciona(TFormTribEntrada &f, int situacao = 2)
    {
        f.RGSituacao->SetItemIndex(situacao);
        f.EditFiltro(QStringLiteral("EditDepp"))->SetText(QStringLiteral("99921"));
        f.tbBuscar->Click();
    }

    static void Fornecedor(TFormTribEntrada &f, int fornecedor)
    {
        ASSERT_TRUE(f.QMestre->Locate(QStringLiteral("parcod"), fornecedor));
        f.QMestreAfterScroll(*f.QMestre);
    }

    static void Edita(TFormTribEntrada &f, int produto,
                      std::initializer_list<std::pair<const char *, Variant>> valores,
                      int operacao = -1)
    {
        ASSERT_TRUE(f.QTribUF->Locate(QStringLiteral("procod;opnfcarregada"),
                                      VarArrayOf({produto, operacao})));
        f.QTribUF->Edit();
        for (const auto &[campo, valor] : valores)
            f.QTribUF->FieldByName(QString::fromLatin1(campo)).SetValue(valor);
        f.QTribUF->Post();
    }

    void Tecla(TFormTribEntrada &f, int tecla, TShiftState shift = {})
    {
        Responde(shift.testFlag(ssCtrl)
                     ? QStringLiteral("Tem certeza que deseja repetir os valores desse "
                                      "Fornecedor para os demais Fornecedores?")
                     : QStringLiteral("Tem certeza que deseja repetir os valores desse estado "
                                      "para os demais estados?"),
                 mrYes);
        int key = tecla;
        f.DBGridTribUFKeyDown(f.DBGridTribEntr(), key, shift);
        EXPECT_EQ(dialogs.PendingAnswers(), 0);
    }

    void Grava(TFormTribEntrada &f)
    {
        Responde(QStringLiteral("Tem certeza que deseja prosseguir?"), mrYes);
        Responde(QStringLiteral("Tributação de Entrada atualizada com sucesso!"), mrOk);
        f.tbGravar->Click();
        EXPECT_EQ(dialogs.PendingAnswers(), 0) << dialogs.LastShown().toStdString();
    }
};

// The suppliers of the company and each one's products, red without a rule; the situation
// narrows both lists; a pair with rules under two operations shows two rows.
TEST_F(TribEntradaTest, FornecedoresProdutosESituacao)
{
    ExecutaSQL(QStringLiteral(
        "insert into tribentr (tribentrempparcod, tribentrprocod, tribentrforparcod, "
        "tribentropnfcod, tribentraliqicms, tribentrcfopcod, tribentrcsticms) values (99921, "
        "99922, 99932, 0, 12, 1102, '000'), (99921, 99922, 99932, 99922, 7, null, '060'), "
        "(99922, 99921, 99932, 0, 4, null, '')"));
    TFormTribEntrada &f = AbreTelaAtiva(QStringLiteral("formtribentr"), FormTribEntrada);
    EXPECT_EQ(f.PanelTitulo->Caption(), QStringLiteral("TRIBUTAÇÃO DE ENTRADA[v23.09.13.01]"));
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Tributação de Entrada"));
    EXPECT_EQ(f.RGSituacao->ItemIndex(), 2);
    EXPECT_EQ(f.EditFiltro(QStringLiteral("EditNCM")), nullptr);
    EXPECT_FALSE(f.tbAlterar->Enabled());
    const struct
    {
        int situacao;
        int fornecedores;
        const char *linhasA, *linhasB;
    } casos[] = {
        {2, 2, "99921 - - - - - - - N,99922 - - - - - - - N",
         "99922 0 12 - - - 1102 000 S,99922 99922 7 - - - - 060 S,99923 - - - - - - - N"},
        {0, 2, "99921 - - - - - - - N,99922 - - - - - - - N", "99923 - - - - - - - N"},
        {1, 1, nullptr, "99922 0 12 - - - 1102 000 S,99922 99922 7 - - - - 060 S"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.situacao);
        Seleciona(f, c.situacao);
        EXPECT_EQ(f.LabelRegistros->Caption(),
                  QStringLiteral("Número de registros: ") + QString::number(c.fornecedores));
        EXPECT_EQ(f.QMestre->RecordCount(), c.fornecedores);
        if (c.linhasA) {
            Fornecedor(f, FornecedorA);
            EXPECT_EQ(Linhas(f), QLatin1String(c.linhasA));
        }
        Fornecedor(f, FornecedorB);
        EXPECT_EQ(Linhas(f), QLatin1String(c.linhasB));
    }
    // Descriptions of the operation, CFOP and CST.
    ASSERT_TRUE(f.QTribUF->Locate(QStringLiteral("opnfcarregada"), 99922));
    EXPECT_EQ(f.QTribUF->FieldByName(QStringLiteral("opnfdes")).AsString(),
              QStringLiteral("BONIFICACAO T"));
    EXPECT_EQ(f.QTribUF->FieldByName(QStringLiteral("csttributacao")).AsString(),
              QStringLiteral("ST T"));
    // The supplier filter.
    f.RGSituacao->SetItemIndex(2);
    f.EditFiltro(QStringLiteral("EditForn"))->SetText(QString::number(FornecedorA));
    f.tbBuscar->Click();
    EXPECT_EQ(f.QMestre->RecordCount(), 1);
    EXPECT_EQ(Linhas(f), QStringLiteral("99921 - - - - - - - N,99922 - - - - - - - N"));
    f.EditFiltro(QStringLiteral("EditForn"))->Clear();
    Seleciona(f);
    Fornecedor(f, FornecedorB);
    Imagem(f, QStringLiteral("FormTribEntrada-resultado.png"));
    f.PageControl1->SetActivePage(f.TabSheetFiltros);
    Imagem(f, QStringLiteral("FormTribEntrada-filtros.png"));
}

// In editing mode F8 fills the red rows and F7 every row of the supplier with the ICMS
// aliquot, the CFOP and the CST only; Ctrl+F7 every supplier's; the edits of every supplier
// are saved, each under its own supplier and product; a cleared CFOP is stored null, an
// operation never chosen as 0; saving one rule of a pair leaves its other operation's rule.
TEST_F(TribEntradaTest, RepeticoesEGravacao)
{
    ExecutaSQL(QStringLiteral(
        "insert into tribentr (tribentrempparcod, tribentrprocod, tribentrforparcod, "
        "tribentropnfcod, tribentraliqicms, tribentrcfopcod, tribentrcsticms, "
        "tribentraliqicmsst, tribentriva, tribentraliqicmsenef) values (99921, 99922, 99932, "
        "0, 12, 1102, '000', 0, 0, 0), (99921, 99922, 99932, 99922, 7, null, '060', 18, 40, "
        "3)"));
    TFormTribEntrada &f = AbreTelaAtiva(QStringLiteral("formtribentr"), FormTribEntrada);
    Seleciona(f);
    Fornecedor(f, FornecedorA);
    // Outside editing mode the keys do nothing.
    int key = VK_F8;
    f.DBGridTribUFKeyDown(f.DBGridTribEntr(), key, {});
    EXPECT_EQ(Linhas(f), QStringLiteral("99921 - - - - - - - N,99922 - - - - - - - N"));
    f.tbAlterar->Click();
    ASSERT_TRUE(f.EmEdicao());
    EXPECT_FALSE(f.tbSair->Enabled());
    EXPECT_FALSE(f.tbBuscar->Enabled());

    // Supplier A: the first product's values, then F8 to the other (red) row.
    Edita(f, 99921,
          {{"tribentraliqicms", 18.0},
           {"tribentrcfopcod", 2102},
           {"tribentrcsticms", QStringLiteral("000")},
           {"tribentraliqicmsst", 12.0},
           {"tribentriva", 35.0},
           {"tribentraliqicmsenef", 2.0},
           {"tribentropnfcod", 99921}});
    EXPECT_EQ(Linhas(f), QStringLiteral("99921 99921 18 2 12 35 2102 000 S,99922 - - - - - - - N"));
    Tecla(f, VK_F8);
    EXPECT_EQ(Linhas(f), QStringLiteral("99921 99921 18 2 12 35 2102 000 S,"
                                        "99922 - 18 - - - 2102 000 S"));
    EXPECT_EQ(f.QTribUF->FieldByName(QStringLiteral("procod")).AsInteger(), 99921);

    // Supplier B: F8 leaves the rows with a rule, F7 overwrites them (values only).
    Fornecedor(f, FornecedorB);
    ASSERT_TRUE(f.QTribUF->Locate(QStringLiteral("procod;opnfcarregada"), VarArrayOf({99922, 0})));
    Tecla(f, VK_F8);
    EXPECT_EQ(Linhas(f), QStringLiteral("99922 0 12 0 0 0 1102 000 S,99922 99922 7 3 18 40 - 060 "
                                        "S,99923 - 12 - - - 1102 000 S"));
    Tecla(f, VK_F7);
    EXPECT_EQ(Linhas(f), QStringLiteral("99922 0 12 0 0 0 1102 000 S,99922 99922 12 3 18 40 1102 "
                                        "000 S,99923 - 12 - - - 1102 000 S"));
    // A cleared CFOP.
    Edita(f, 99923, {{"tribentrcfopcod", Variant::Null()}});
    EXPECT_EQ(f.QTribUF->FieldByName(QStringLiteral("cfopdes")).AsString(), QString());

    // Back on A: its edits are still there.
    Fornecedor(f, FornecedorA);
    EXPECT_EQ(Linhas(f), QStringLiteral("99921 99921 18 2 12 35 2102 000 S,"
                                        "99922 - 18 - - - 2102 000 S"));
    Grava(f);
    EXPECT_FALSE(f.EmEdicao());
    EXPECT_EQ(Gravadas(), QStringLiteral("99931 99921 99921 18 2 12 35 2102 [000],"
                                         "99931 99922 0 18 0 0 0 2102 [000],"
                                         "99932 99922 0 12 0 0 0 1102 [000],"
                                         "99932 99922 99922 12 3 18 40 1102 [000],"
                                         "99932 99923 0 12 0 0 0 - [000]"));

    // Ctrl+F7 from supplier B's product 3 over every supplier; only the first rule of B's
    // product 2 is edited apart: the other operation's rule of the pair is left as it is.
    f.tbAlterar->Click();
    Fornecedor(f, FornecedorB);
    Edita(f, 99923, {{"tribentraliqicms", 7.0}, {"tribentrcfopcod", 1102}}, 0);
    Tecla(f, VK_F7, ssCtrl);
    EXPECT_EQ(f.QMestre->FieldByName(QStringLiteral("parcod")).AsInteger(), FornecedorB);
    EXPECT_EQ(f.QTribUF->FieldByName(QStringLiteral("procod")).AsInteger(), 99923);
    Fornecedor(f, FornecedorA);
    EXPECT_EQ(Linhas(f), QStringLiteral("99921 99921 7 2 12 35 1102 000 S,"
                                        "99922 0 7 0 0 0 1102 000 S"));
    Grava(f);
    EXPECT_EQ(Gravadas(), QStringLiteral("99931 99921 99921 7 2 12 35 1102 [000],"
                                         "99931 99922 0 7 0 0 0 1102 [000],"
                                         "99932 99922 0 7 0 0 0 1102 [000],"
                                         "99932 99922 99922 7 3 18 40 1102 [000],"
                                         "99932 99923 0 7 0 0 0 1102 [000]"));
    // Only one of the pair's two rules saved.
    f.tbAlterar->Click();
    Fornecedor(f, FornecedorB);
    Edita(f, 99922, {{"tribentriva", 50.0}}, 99922);
    Grava(f);
    EXPECT_EQ(Valor(QStringLiteral("select string_agg(concat_ws(' ', tribentropnfcod, "
                                   "tribentriva), ',' order by tribentropnfcod) from tribentr "
                                   "where tribentrforparcod = 99932 and tribentrprocod = 99922")),
              QStringLiteral("0 0,99922 50"));
}

// A cleared rule is kept as zeros and counts as "Tributado"; changing a row's operation to
// one the pair has a rule for replaces that rule; a rule recorded by the goods-receipt entry
// is shown and edited here, and the entry reads the edit back.
TEST_F(TribEntradaTest, RegraDoRecebimentoOperacaoELimpeza)
{
    ASSERT_TRUE(TServicoItensEntradaNF::RegistraRegra(EmpresaEntrada, 99921, FornecedorA, 99921, 17,
                                                      1102, QStringLiteral("000"), 0));
    ExecutaSQL(QStringLiteral(
        "insert into tribentr (tribentrempparcod, tribentrprocod, tribentrforparcod, "
        "tribentropnfcod, tribentraliqicms, tribentrcfopcod, tribentrcsticms) values (99921, "
        "99921, 99931, 0, 12, 1102, '000')"));
    TFormTribEntrada &f = AbreTelaAtiva(QStringLiteral("formtribentr"), FormTribEntrada);
    Seleciona(f);
    Fornecedor(f, FornecedorA);
    EXPECT_EQ(Linhas(f), QStringLiteral("99921 0 12 - - - 1102 000 S,99921 99921 17 - 0 - 1102 000 "
                                        "S,99922 - - - - - - - N"));
    f.tbAlterar->Click();
    Edita(f, 99921, {{"tribentraliqicms", 19.0}, {"tribentrcsticms", QStringLiteral("060")}},
          99921);
    // A red row with every value cleared and an operation chosen.
    Edita(f, 99922,
          {{"tribentraliqicms", 0.0},
           {"tribentrcfopcod", 0},
           {"tribentrcsticms", QString()},
           {"tribentropnfcod", 99922}});
    EXPECT_EQ(f.QTribUF->FieldByName(QStringLiteral("presente")).AsString(), QStringLiteral("N"));
    Grava(f);
    const TRegraEntradaNF regra =
        TServicoItensEntradaNF::LeRegra(EmpresaEntrada, 99921, FornecedorA, 99921);
    EXPECT_TRUE(regra.Existe);
    EXPECT_EQ(regra.AliqICMS, 19);
    EXPECT_EQ(regra.CST, QStringLiteral("060"));
    // Cleared: zeros, no CFOP, an empty CST, kept and "Tributado".
    EXPECT_EQ(Gravadas(), QStringLiteral("99931 99921 0 12 - - - 1102 [000],"
                                         "99931 99921 99921 19 0 0 0 1102 [060],"
                                         "99931 99922 99922 0 0 0 0 - []"));
    Seleciona(f, 1);
    Fornecedor(f, FornecedorA);
    EXPECT_EQ(Linhas(f), QStringLiteral("99921 0 12 - - - 1102 000 S,99921 99921 19 0 0 0 1102 060 "
                                        "S,99922 99922 0 0 0 0 - - S"));

    // Operation 0's rule moved onto 99921: one rule remains under 99921, with this row's values.
    f.tbAlterar->Click();
    Edita(f, 99921, {{"tribentropnfcod", 99921}, {"tribentraliqicms", 4.0}}, 0);
    Grava(f);
    EXPECT_EQ(Valor(QStringLiteral("select string_agg(concat_ws(' ', tribentropnfcod, "
                                   "tribentraliqicms), ',' order by tribentropnfcod) from "
                                   "tribentr where tribentrforparcod = 99931 and tribentrprocod "
                                   "= 99921")),
              QStringLiteral("99921 4"));
}

// Two stations saving the same rule: one row, the later values. A save refused by the
// database (an unknown CFOP) keeps every rule as it was and the screen in editing mode.
TEST_F(TribEntradaTest, ConcorrenciaEFalha)
{
    TFormTribEntrada &f = AbreTelaAtiva(QStringLiteral("formtribentr"), FormTribEntrada);
    Seleciona(f);
    Fornecedor(f, FornecedorA);
    f.tbAlterar->Click();
    Edita(f, 99921, {{"tribentraliqicms", 18.0}});
    {
        TQuery outra(&TestDatabase::OutraEstacao());
        outra.SQL().SetText(QStringLiteral(
            "insert into tribentr (tribentrempparcod, tribentrprocod, tribentrforparcod, "
            "tribentropnfcod, tribentraliqicms, tribentriva) values (99921, 99921, 99931, 0, "
            "7, 30)"));
        outra.ExecSQL();
    }
    Grava(f);
    EXPECT_EQ(Gravadas(), QStringLiteral("99931 99921 0 18 0 0 0 - []"));
    // The other station saves the pair later: its values stand.
    {
        TQuery outra(&TestDatabase::OutraEstacao());
        outra.SQL().SetText(QStringLiteral(
            "insert into tribentr (tribentrempparcod, tribentrprocod, tribentrforparcod, "
            "tribentropnfcod, tribentraliqicms) values (99921, 99921, 99931, 0, 9) on conflict "
            "(tribentrempparcod, tribentrprocod, tribentrforparcod, tribentropnfcod) do update "
            "set tribentraliqicms = excluded.tribentraliqicms"));
        outra.ExecSQL();
    }
    EXPECT_EQ(Valor(QStringLiteral("select count(*) || ' ' || max(tribentraliqicms) from "
                                   "tribentr")),
              QStringLiteral("1 9"));

    f.tbAlterar->Click();
    Edita(f, 99922, {{"tribentraliqicms", 12.0}});
    Edita(f, 99921, {{"tribentrcfopcod", 9999}}, 0);
    Responde(QStringLiteral("Tem certeza que deseja prosseguir?"), mrYes);
    dialogs.AnswerForm("TFormMens", mrOk);
    f.tbGravar->Click();
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    EXPECT_EQ(Gravadas(), QStringLiteral("99931 99921 0 9 0 0 0 - []"));
    EXPECT_TRUE(f.EmEdicao());
    // Esc asks; Yes leaves editing mode.
    Responde(QStringLiteral("Tem certeza que deseja desistir dessa operação?"), mrYes);
    QTest::keyClick(&f, Qt::Key_Escape);
    EXPECT_FALSE(f.EmEdicao());
    EXPECT_TRUE(f.tbSair->Enabled());
}

} // namespace
