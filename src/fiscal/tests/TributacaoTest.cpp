// The tax-rule screens by NCM and by product as a user drives them: the combinations derived
// from the companies stocking the goods, the situation filters, the repeat keys and the save.
#include "TelasFiscaisTestSupport.h"

#include "core/data/Sessao.h"
#include "core/listings/CriadorLookup.h"
#include "fiscal/RegistroTelasFiscal.h"
#include "fiscal/rules/FormTributacao.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Label.h"
#include "platform/ui/RadioGroup.h"

#include <QCoreApplication>
#include <QDir>

namespace {

class TributacaoTest : public TelasFiscaisTest
{
protected:
    void SetUp() override
    {
        TelasFiscaisTest::SetUp();
        RegistrarTelasFiscal();
        for (const char *sql : {
                 "delete from trib where tribncm in ('10063021', '22021000')",
                 "delete from tribpro where tribproprocod between 99901 and 99903",
                 "insert into regtrib (regtribcod, regtribdes) values (99901, 'LUCRO REAL T'), "
                 "(99902, 'SIMPLES T') on conflict do nothing",
                 "insert into gt (gtcod, gtdes) values (99901, 'TRIBUTADO T'), (99902, "
                 "'ISENTO T') on conflict do nothing",
                 "insert into ncm (ncmnum, ncmdes) values ('10063021', 'ARROZ T'), ('22021000', "
                 "'AGUAS T') on conflict do nothing",
                 "insert into depp (deppcod, deppdes) values (99901, 'ALIMENTOS T') on conflict "
                 "do nothing",
                 // Company A (São Paulo, two price lists), B (Brasília, one), C (São Paulo, none).
                 "insert into par (parcod, pardes, parmuncod) values (99901, 'EMPRESA A', "
                 "3550308), (99902, 'EMPRESA B', 5300108), (99903, 'EMPRESA C', 3550308) on "
                 "conflict do nothing",
                 "insert into emp (empparcod, empregtribcod) values (99901, 99901), (99902, "
                 "99902), (99903, 99901) on conflict do nothing",
                 "insert into lp (lpdes, lpuf, lpempparcod) select 'LISTA ' || u, u, e from "
                 "(values ('SP', 99901), ('RJ', 99901), ('DF', 99902)) v (u, e) where not exists "
                 "(select 1 from lp where lpempparcod = e and lpuf = u)",
                 "insert into pro (procod, prodes, proncm, prodeppcod) values (99901, 'ARROZ A', "
                 "'10063021', 99901), (99902, 'ARROZ B', '10063021', 99901), (99903, 'AGUA "
                 "C', '22021000', 99901) on conflict do nothing",
                 "insert into est (estempparcod, estprocod) values (99901, 99901), (99902, "
                 "99901), (99903, 99901), (99901, 99902), (99901, 99903) on conflict do nothing",
             })
            ExecutaSQL(QString::fromUtf8(sql));
    }

    // The rule rows of the current master row: "regime origem destino grupo", in grid order.
    static QString Regras(TFormTributacao &f)
    {
        QStringList linhas;
        TQuery *q = f.QTribUF;
        for (q->First(); !q->Eof(); q->Next())
            linhas << QStringList{q->FieldByName(QStringLiteral("regtribcod")).AsString(),
                                  q->FieldByName(QStringLiteral("uforig")).AsString(),
                                  q->FieldByName(QStringLiteral("ufdest")).AsString(),
                                  q->FieldByName(QStringLiteral("gtcod")).AsString()}
                          .join(u' ');
        q->First();
        return linhas.join(u',');
    }

    static QString Gravadas()
    {
        return Valor(QStringLiteral(
            "select string_agg(concat_ws(' ', tribncm, tribregtribcod, tribuforig, tribufdest, "
            "tribgtcod), ',' order by tribncm, tribregtribcod, tribuforig, tribufdest) from trib "
            "where tribncm in ('10063021', '22021000')"));
    }

    void Seleciona(TFormTributacao &f, const char *filtro = nullptr, const char *valor = nullptr)
    {
        for (const char *nome : {"EditNCM", "EditPro", "EditUFDest"})
            f.EditFiltro(QLatin1String(nome))->Clear();
        if (filtro)
            f.EditFiltro(QLatin1String(filtro))->SetText(QString::fromLatin1(valor));
        f.tbBuscar->Click();
    }

    void SetaGrupo(TFormTributacao &f, const Variant &grupo)
    {
        f.QTribUF->Edit();
        f.QTribUF->FieldByName(QStringLiteral("gtcod")).SetValue(grupo);
        f.QTribUF->Post();
    }

    void Tecla(TFormTributacao &f, int tecla, TShiftState shift, const QString &pergunta)
    {
        Responde(pergunta, mrYes);
        int key = tecla;
        f.DBGridTribUFKeyDown(f.DBGridTribUF, key, shift);
    }

    void Grava(TFormTributacao &f)
    {
        Responde(QStringLiteral("Tem certeza que deseja prosseguir?"), mrYes);
        Responde(QStringLiteral("Tributação por Produto atualizada com sucesso!"), mrOk);
        f.tbGravar->Click();
        EXPECT_EQ(dialogs.PendingAnswers(), 0) << dialogs.LastShown().toStdString();
    }

    const QString repeteEstados = QStringLiteral(
        "Tem certeza que deseja repetir os valores desse estado para os demais estados?");
};

// Both screens derive the combinations from the companies stocking the goods: each company's
// regime and state times its price lists' states; the NCM screen keeps a company without a
// price list with an empty destination, the product screen drops it. The situation filters
// narrow the lists.
TEST_F(TributacaoTest, CombinacoesDerivadasEFiltros)
{
    ExecutaSQL(QStringLiteral("insert into trib values (99901, 'SP', 'SP', '10063021', 99901)"));
    ExecutaSQL(QStringLiteral("insert into tribpro (tribproregtribcod, tribprouforig, "
                              "tribproufdest, tribproprocod, tribprogtcod) values (99902, 'DF', "
                              "'DF', 99901, 99902)"));
    {
        TFormTrib &f = AbreTelaAtiva(QStringLiteral("formtrib"), FormTrib);
        EXPECT_EQ(f.PanelTitulo->Caption(), QStringLiteral("TRIBUTAÇÃO POR NCM [V24.05.27.01]"));
        EXPECT_EQ(f.tbBuscar->Caption(), QStringLiteral("&Selecionar"));
        EXPECT_FALSE(f.tbAlterar->Enabled());
        const struct
        {
            int situacao;
            const char *ncm, *regras;
            int ncms;
        } casos[] = {
            {2, "10063021", "99901 SP RJ ,99901 SP SP 99901,99901 SP  ,99902 DF DF ", 1},
            {1, "10063021", "99901 SP SP 99901", 1},
            {0, "10063021", "99901 SP RJ ,99901 SP  ,99902 DF DF ", 1},
            {1, "22021000", "", 0},
        };
        for (const auto &c : casos) {
            SCOPED_TRACE(c.ncm);
            SCOPED_TRACE(c.situacao);
            f.RGSituacao->SetItemIndex(c.situacao);
            Seleciona(f, "EditNCM", c.ncm);
            EXPECT_EQ(f.QMestre->RecordCount(), c.ncms);
            EXPECT_EQ(f.LabelRegistros->Caption(),
                      QStringLiteral("Número de registros: ") + QString::number(c.ncms));
            EXPECT_EQ(Regras(f), QLatin1String(c.regras));
            EXPECT_EQ(f.PageControl1->ActivePage(), f.TabSheetResultado);
        }
        f.RGSituacao->SetItemIndex(2);
        Seleciona(f, "EditNCM", "10063021");
        Imagem(f, QStringLiteral("FormTrib-resultado.png"));
        f.PageControl1->SetActivePage(f.TabSheetFiltros);
        Imagem(f, QStringLiteral("FormTrib-filtros.png"));
        f.Close();
    }
    TFormTribPro &f = AbreTelaAtiva(QStringLiteral("formtribpro"), FormTribPro);
    EXPECT_EQ(f.PanelTitulo->Caption(), QStringLiteral("TRIBUTAÇÃO POR PRODUTO [v24.05.27.01]"));
    Seleciona(f, "EditNCM", "10063021");
    EXPECT_EQ(f.QMestre->RecordCount(), 2);
    ASSERT_TRUE(f.QMestre->Locate(QStringLiteral("procod"), 99901));
    EXPECT_EQ(Regras(f), QStringLiteral("99901 SP RJ ,99901 SP SP ,99902 DF DF 99902"));
    ASSERT_TRUE(f.QMestre->Locate(QStringLiteral("procod"), 99902));
    EXPECT_EQ(Regras(f), QStringLiteral("99901 SP RJ ,99901 SP SP "));
    Imagem(f, QStringLiteral("FormTribPro-resultado.png"));
    f.PageControl1->SetActivePage(f.TabSheetFiltros);
    Imagem(f, QStringLiteral("FormTribPro-filtros.png"));
}

// In editing mode: F8 fills only the rows without a group, F7 overwrites the NCM's rows,
// Ctrl+F7 every NCM, the cursor staying where it was; "&Gravar" writes only the changed rows
// (a company without a price list has no destination and no rule) and a group of 0 removes
// the rule.
TEST_F(TributacaoTest, RepeticoesEGravacao)
{
    ExecutaSQL(QStringLiteral("insert into trib values (99902, 'DF', 'DF', '10063021', 99902)"));
    TFormTrib &f = AbreTelaAtiva(QStringLiteral("formtrib"), FormTrib);
    f.EditFiltro(QStringLiteral("EditDepp"))->SetText(QStringLiteral("99901"));
    Seleciona(f);
    ASSERT_TRUE(f.QMestre->Locate(QStringLiteral("ncmnum"), QStringLiteral("10063021")));
    f.tbAlterar->Click();
    ASSERT_TRUE(f.EmEdicao());
    EXPECT_FALSE(f.tbBuscar->Enabled());
    EXPECT_FALSE(f.EditFiltro(QStringLiteral("EditNCM"))->Enabled());

    ASSERT_TRUE(f.QTribUF->Locate(QStringLiteral("regtribcod;ufdest"),
                                  VarArrayOf({99901, QStringLiteral("SP")})));
    // Typed in the grid's group cell: the lookup fills the group's description.
    f.DBGridTribUF->SetFocus();
    f.DBGridTribUF->SetSelectedIndex(4);
    TypeText(f.DBGridTribUF, QStringLiteral("99901"));
    QTest::keyClick(f.DBGridTribUF, Qt::Key_Return);
    if (f.QTribUF->EmEdicao())
        f.QTribUF->Post();
    EXPECT_EQ(f.QTribUF->FieldByName(QStringLiteral("gtdes")).AsString(),
              QStringLiteral("TRIBUTADO T"));
    Tecla(f, VK_F8, {}, repeteEstados);
    EXPECT_EQ(Regras(f), QStringLiteral("99901 SP RJ 99901,99901 SP SP 99901,99901 SP  99901,"
                                        "99902 DF DF 99902"));
    Tecla(f, VK_F7, {}, repeteEstados);
    EXPECT_EQ(Regras(f), QStringLiteral("99901 SP RJ 99901,99901 SP SP 99901,99901 SP  99901,"
                                        "99902 DF DF 99901"));
    // Ctrl+F7 from the other NCM's row, which stays current.
    ASSERT_TRUE(f.QMestre->Locate(QStringLiteral("ncmnum"), QStringLiteral("22021000")));
    ASSERT_TRUE(f.QTribUF->Locate(QStringLiteral("ufdest"), QStringLiteral("RJ")));
    SetaGrupo(f, 99902);
    Tecla(
        f, VK_F7, ssCtrl,
        QStringLiteral("Tem certeza que deseja repetir os valores desse NCM para os demais NCMs?"));
    EXPECT_EQ(f.QMestre->FieldByName(QStringLiteral("ncmnum")).AsString(),
              QStringLiteral("22021000"));
    EXPECT_EQ(f.QTribUF->FieldByName(QStringLiteral("ufdest")).AsString(), QStringLiteral("RJ"));
    EXPECT_EQ(Gravadas(), QStringLiteral("10063021 99902 DF DF 99902")); // nothing written yet
    Grava(f);
    EXPECT_FALSE(f.EmEdicao());
    EXPECT_EQ(Gravadas(),
              QStringLiteral("10063021 99901 SP RJ 99902,10063021 99901 SP SP 99902,10063021 "
                             "99902 DF DF 99902,22021000 99901 SP RJ 99902,22021000 99901 SP SP "
                             "99902"));
    // Reloaded: no red row is left but the one without a destination.
    ASSERT_TRUE(f.QMestre->Locate(QStringLiteral("ncmnum"), QStringLiteral("10063021")));
    int vermelhas = 0;
    for (f.QTribUF->First(); !f.QTribUF->Eof(); f.QTribUF->Next())
        vermelhas +=
            f.QTribUF->FieldByName(QStringLiteral("presente")).AsString() == QLatin1String("N");
    EXPECT_EQ(vermelhas, 1);

    // Only changed rows are written: another station's rule of an untouched row stays; a
    // group of 0 removes the rule.
    ExecutaSQL(QStringLiteral("update trib set tribgtcod = 99901 where tribncm = '22021000' and "
                              "tribufdest = 'SP'"));
    f.tbAlterar->Click();
    ASSERT_TRUE(f.QTribUF->Locate(QStringLiteral("ufdest"), QStringLiteral("RJ")));
    SetaGrupo(f, 0);
    Grava(f);
    EXPECT_EQ(Gravadas(),
              QStringLiteral("10063021 99901 SP SP 99902,10063021 99902 DF DF 99902,22021000 "
                             "99901 SP RJ 99902,22021000 99901 SP SP 99901"));
}

// Two workstations save the same key: the later save's group stands, one row, no refusal. A
// save refused in its middle leaves every rule as it was and the screen in editing mode with
// the changed rows.
TEST_F(TributacaoTest, GravacaoConcorrenteEFalha)
{
    TFormTribPro &f = AbreTelaAtiva(QStringLiteral("formtribpro"), FormTribPro);
    Seleciona(f, "EditPro", "99902");
    f.tbAlterar->Click();
    EXPECT_FALSE(f.tbSair->Enabled());
    ASSERT_TRUE(f.QTribUF->Locate(QStringLiteral("ufdest"), QStringLiteral("SP")));
    SetaGrupo(f, 99901);
    {
        TQuery outra(&TestDatabase::OutraEstacao());
        outra.SQL().SetText(QStringLiteral("insert into tribpro (tribproregtribcod, "
                                           "tribprouforig, tribproufdest, tribproprocod, "
                                           "tribprogtcod) values (99901, 'SP', 'SP', 99902, "
                                           "99902)"));
        outra.ExecSQL();
    }
    Grava(f);
    const QString gravadas = QStringLiteral(
        "select string_agg(concat_ws(' ', tribproufdest, tribprogtcod), ',' order by 1) from "
        "tribpro where tribproprocod = 99902");
    EXPECT_EQ(Valor(gravadas), QStringLiteral("SP 99901"));

    // The second row's group is unknown to gt: its insert is refused, the first row's
    // statements are undone with it.
    f.tbAlterar->Click();
    ASSERT_TRUE(f.QTribUF->Locate(QStringLiteral("ufdest"), QStringLiteral("RJ")));
    SetaGrupo(f, 99902);
    ASSERT_TRUE(f.QTribUF->Locate(QStringLiteral("ufdest"), QStringLiteral("SP")));
    SetaGrupo(f, 99999);
    Responde(QStringLiteral("Tem certeza que deseja prosseguir?"), mrYes);
    dialogs.AnswerForm("TFormMens", mrOk);
    f.tbGravar->Click();
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    EXPECT_EQ(Valor(gravadas), QStringLiteral("SP 99901"));
    EXPECT_TRUE(f.EmEdicao());
    EXPECT_EQ(f.QTribUF->RecordCount(), 2);
    // Esc asks: No keeps editing mode, Yes leaves it.
    Responde(QStringLiteral("Deseja realmente desistir da operação?"), mrNo);
    QTest::keyClick(&f, Qt::Key_Escape);
    EXPECT_TRUE(f.EmEdicao());
    Responde(QStringLiteral("Deseja realmente desistir da operação?"), mrYes);
    QTest::keyClick(&f, Qt::Key_Escape);
    EXPECT_FALSE(f.EmEdicao());
    EXPECT_TRUE(f.tbSair->Enabled());

    // "&Gravar" with nothing changed: nothing written, reloaded, the success text all the same.
    Seleciona(f, "EditPro", "99902");
    f.tbAlterar->Click();
    Grava(f);
    EXPECT_EQ(Valor(gravadas), QStringLiteral("SP 99901"));
    EXPECT_FALSE(f.EmEdicao());
}

// The state filters take letters only, in capitals, and are compared as bound values.
TEST_F(TributacaoTest, FiltroDeEstadoSoLetras)
{
    TFormTrib &f = AbreTelaAtiva(QStringLiteral("formtrib"), FormTrib);
    TEdit *destino = f.EditFiltro(QStringLiteral("EditUFDest"));
    destino->SetFocus();
    TypeText(destino, QStringLiteral("r1j"));
    EXPECT_EQ(destino->Text(), QStringLiteral("RJ"));
    f.EditFiltro(QStringLiteral("EditNCM"))->SetText(QStringLiteral("10063021' or '1'='1"));
    f.tbBuscar->Click();
    EXPECT_EQ(f.QMestre->RecordCount(), 0);
    Seleciona(f, "EditNCM", "10063021");
    EXPECT_EQ(f.QMestre->RecordCount(), 1);
}

// The product filter finds a product by code only among the current company's stock, filling
// its description, its packaging and the packaging's hidden code.
TEST_F(TributacaoTest, ProdutoDoEstoqueDaEmpresa)
{
    TFormTribPro &f = AbreTelaAtiva(QStringLiteral("formtribpro"), FormTribPro);
    ExecutaSQL(QStringLiteral("insert into uve_base (uvecod, uveprocod, uvetipo, uvedes, uveun, "
                              "uvemult) values (99902, 99902, 'P', 'FARDO T', 'FD', 1)"));
    TEdit *produto = f.EditFiltro(QStringLiteral("EditPro"));
    auto *lookup = produto->findChild<TCriadorLookup *>();
    ASSERT_NE(lookup, nullptr);
    const int empresa = Sessao.CodigoEmpresa;
    const struct
    {
        int empresa;
        const char *embalagem, *descricao, *caixa;
    } casos[] = {{99901, "x", "ARROZ B", "FARDO T"}, {99902, "", "", ""}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.empresa);
        Sessao.CodigoEmpresa = c.empresa;
        produto->SetText(QStringLiteral("99902"));
        if (!*c.descricao)
            dialogs.AnswerForm("TFormMens", mrOk); // not stocked: an empty listing
        lookup->Executar(produto);
        EXPECT_EQ(dialogs.PendingAnswers(), 0);
        const QString codigo = f.EditFiltro(QStringLiteral("EditEmbCod"))->Text();
        EXPECT_EQ(codigo.isEmpty(), !*c.embalagem);
        EXPECT_EQ(f.EditFiltro(QStringLiteral("EditProDes"))->Text(), QLatin1String(c.descricao));
        EXPECT_EQ(f.EditFiltro(QStringLiteral("EditProEmb"))->Text(), QLatin1String(c.caixa));
        produto->Clear();
    }
    Sessao.CodigoEmpresa = empresa;
}

} // namespace
