// The operations of transfers between companies as a user drives them: the active companies as
// origins, every other company as a destination, three operation cells written at every post.
#include "TelasFiscaisTestSupport.h"

#include "core/listings/CriadorLookupGrid.h"
#include "fiscal/RegistroTelasFiscal.h"
#include "fiscal/rules/FormTribEmpTransf.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Label.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/ToolBar.h"
#include "shell/MenuClassico.h"
#include "stock/FormTransfEstoque.h"
#include "stock/RegistroTelasEstoque.h"

namespace {

// A head office (41) with two branches (42, 43), an unrelated company (44) and an inactive one
// (45); the exit transfer operations 41 and 42 are used by company 41's layouts, 43 is
// inactive, 44 is an entry.
class TribEmpTransfTest : public TelasFiscaisTest
{
protected:
    void SetUp() override
    {
        TelasFiscaisTest::SetUp();
        RegistrarTelasFiscal();
        for (const char *sql : {
                 "delete from tribtransf",
                 "insert into par (parcod, pardes, parfan, parsit) values (99941, 'MATRIZ T', "
                 "'MATRIZ', 'A'), (99942, 'FILIAL UM T', 'FILIAL 1', 'A'), (99943, 'FILIAL DOIS "
                 "T', 'FILIAL 2', 'A'), (99944, 'OUTRA T', 'OUTRA', 'A'), (99945, 'INATIVA T', "
                 "'INATIVA', 'I'), (99946, 'USUARIO T', 'USUARIO', 'A') on conflict do nothing",
                 "insert into emp (empparcod) values (99941), (99944), (99945) on conflict do "
                 "nothing",
                 "insert into emp (empparcod, empmatrizempparcod) values (99942, 99941), "
                 "(99943, 99941) on conflict do nothing",
                 "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsit) values "
                 "(99941, 'TRANSF PRINCIPAL T', 'S', 'TF', 'A'), (99942, 'TRANSF ALTERN T', 'S', "
                 "'TF', 'A'), (99943, 'TRANSF INATIVA T', 'S', 'TF', 'I'), (99944, 'ENTRADA T', "
                 "'E', 'TF', 'A') on conflict do nothing",
                 "insert into eol (eolempparcod, eolopnfcod) select 99941, c from (values "
                 "(99941), (99942), (99943), (99944)) v (c) on conflict do nothing",
             })
            ExecutaSQL(QString::fromUtf8(sql));
        Sessao.CodigoUsuario = 99946;
    }

    // The current origin's rows among the companies of the test: "destino tipo códigos
    // presente", "-" for an empty value.
    static QString Destinos(TFormTribEmpTransf &f)
    {
        TQuery *q = f.QTribUF;
        return LinhasDados(
            q, {"dest_parcod", "tipo", "princ_opnfcod", "alt_opnfcod", "alt2_opnfcod", "presente"},
            [q] { return q->FieldByName(QStringLiteral("dest_parcod")).AsInteger() >= 99941; });
    }

    static QString Gravadas()
    {
        return Valor(QStringLiteral(
            "select string_agg(concat_ws(' ', tribtransforigempparcod, tribtransfdestempparcod, "
            "coalesce(cast(tribtransfprincopnfcod as text), '-'), "
            "coalesce(cast(tribtransfalternopnfcod as text), '-'), "
            "coalesce(cast(tribtransfalter2nopnfcod as text), '-')), ',' order by 1, 2) from "
            "tribtransf"));
    }

    static void Origem(TFormTribEmpTransf &f, int origem)
    {
        ASSERT_TRUE(f.QMestre->Locate(QStringLiteral("parcod"), origem));
        f.QMestreAfterScroll(*f.QMestre);
    }

    static void Edita(TFormTribEmpTransf &f, int destino,
                      std::initializer_list<std::pair<const char *, Variant>> valores,
                      bool posta = true)
    {
        ASSERT_TRUE(f.QTribUF->Locate(QStringLiteral("dest_parcod"), destino));
        f.QTribUF->Edit();
        for (const auto &[campo, valor] : valores)
            f.QTribUF->FieldByName(QString::fromLatin1(campo)).SetValue(valor);
        if (posta)
            f.QTribUF->Post();
    }

    // F7/F8 with the grid's column `coluna` selected; `pergunta`: the question is expected.
    void Tecla(TFormTribEmpTransf &f, int tecla, int coluna, bool pergunta = true)
    {
        if (pergunta)
            Responde(QStringLiteral(
                         "Tem certeza que deseja repetir os valores dessa empresa para as demais?"),
                     mrYes);
        f.DBGridEmpTransf()->SetSelectedIndex(coluna);
        int key = tecla;
        f.DBGridTribUFKeyDown(f.DBGridEmpTransf(), key, {});
        EXPECT_EQ(dialogs.PendingAnswers(), 0);
    }
};

// The origins are the active companies; the destinations every other company, head office
// first, then branches; each post is written at once with its user, time and action; clearing
// the three codes removes the rule; a rule with only an alternative is red after a reload.
TEST_F(TribEmpTransfTest, DestinosEGravacaoImediata)
{
    TFormTribEmpTransf &f = AbreTelaAtiva(QStringLiteral("formtribtransf"), FormTribEmpTransf);
    EXPECT_EQ(f.PanelTitulo->Caption(),
              QStringLiteral("TRIBUTAÇÃO DE TRANSFERÊNCIA ENTRE FILIAIS [v15.08.27.01]"));
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Tributação de Transferência entre Filiais"));
    EXPECT_FALSE(f.TabSheetFiltros->TabVisible());
    EXPECT_EQ(f.tbAlterar, nullptr);
    EXPECT_EQ(f.tbGravar, nullptr);
    EXPECT_TRUE(f.QMestre->Locate(QStringLiteral("parcod"), 99944));
    EXPECT_FALSE(f.QMestre->Locate(QStringLiteral("parcod"), 99945));
    EXPECT_FALSE(f.QMestre->Locate(QStringLiteral("parcod"), 99946)); // a party, no company

    // Never its own destination; an inactive company is a destination all the same.
    const struct
    {
        int origem;
        const char *destinos;
    } casos[] = {
        {99941, "99942 FILIAL - - - N,99943 FILIAL - - - N,99944 - - - - N,99945 - - - - N"},
        {99942, "99941 MATRIZ - - - N,99943 FILIAL - - - N,99944 - - - - N,99945 - - - - N"},
        {99944, "99941 - - - - N,99942 - - - - N,99943 - - - - N,99945 - - - - N"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.origem);
        Origem(f, c.origem);
        EXPECT_EQ(Destinos(f), QLatin1String(c.destinos));
        EXPECT_FALSE(f.QTribUF->Locate(QStringLiteral("dest_parcod"), c.origem));
    }

    Origem(f, 99941);
    // Typed in the main operation's cell: the lookup fills its description.
    ASSERT_TRUE(f.QTribUF->Locate(QStringLiteral("dest_parcod"), 99942));
    f.DBGridEmpTransf()->SetFocus();
    f.DBGridEmpTransf()->SetSelectedIndex(2);
    TypeText(f.DBGridEmpTransf(), QStringLiteral("99941"));
    QTest::keyClick(f.DBGridEmpTransf(), Qt::Key_Return);
    if (f.QTribUF->EmEdicao())
        f.QTribUF->Post();
    EXPECT_EQ(f.QTribUF->FieldByName(QStringLiteral("princ_opnfdes")).AsString(),
              QStringLiteral("TRANSF PRINCIPAL T"));
    EXPECT_EQ(Gravadas(), QStringLiteral("99941 99942 99941 - -"));
    EXPECT_EQ(Valor(QStringLiteral("select tribtransfcadusuparcod || ' ' || tribtransfacao || ' ' "
                                   "|| (tribtransfcadhorario > now() - interval '1 hour') from "
                                   "tribtransf")),
              QStringLiteral("99946 INSERINDO TRIBUTAÇÃO DE TRANSFERENCIA ENTRE FILIAIS true"));

    // Only an alternative: kept with no main operation, red after a reload.
    Edita(f, 99943, {{"alt_opnfcod", 99942}});
    EXPECT_EQ(f.QTribUF->FieldByName(QStringLiteral("presente")).AsString(), QStringLiteral("S"));
    EXPECT_EQ(Gravadas(), QStringLiteral("99941 99942 99941 - -,99941 99943 - 99942 -"));
    f.tbBuscar->Click();
    Origem(f, 99941);
    EXPECT_EQ(Destinos(f), QStringLiteral("99942 FILIAL 99941 - - S,99943 FILIAL - 99942 - N,"
                                          "99944 - - - - N,99945 - - - - N"));
    Imagem(f, QStringLiteral("FormTribEmpTransf.png"));

    // The three codes cleared (an empty code as 0): the rule goes at once.
    Edita(f, 99942, {{"princ_opnfcod", 0}});
    EXPECT_EQ(f.QTribUF->FieldByName(QStringLiteral("presente")).AsString(), QStringLiteral("N"));
    EXPECT_TRUE(f.QTribUF->FieldByName(QStringLiteral("princ_opnfdes")).IsNull());
    EXPECT_EQ(Gravadas(), QStringLiteral("99941 99943 - 99942 -"));
}

// F8 on the alternative column fills only the rows without "presente" (even a row that has no
// alternative), F7 overwrites every row, each post written; the keys do nothing on another
// column; moving to another origin writes the row being edited.
TEST_F(TribEmpTransfTest, RepeticaoETrocaDeOrigem)
{
    ExecutaSQL(QStringLiteral("insert into tribtransf (tribtransforigempparcod, "
                              "tribtransfdestempparcod, tribtransfprincopnfcod) values (99941, "
                              "99943, 99941)"));
    TFormTribEmpTransf &f = AbreTelaAtiva(QStringLiteral("formtribtransf"), FormTribEmpTransf);
    Origem(f, 99941);
    Edita(f, 99942, {{"alt_opnfcod", 99942}, {"alt_opnfdes", QStringLiteral("TRANSF ALTERN T")}});
    Tecla(f, VK_F8, 1, false); // the destination's name: nothing, no question
    Tecla(f, VK_F8, 4);
    EXPECT_EQ(Destinos(f), QStringLiteral("99942 FILIAL - 99942 - S,99943 FILIAL 99941 - - S,"
                                          "99944 - - 99942 - S,99945 - - 99942 - S"));
    EXPECT_EQ(f.QTribUF->FieldByName(QStringLiteral("dest_parcod")).AsInteger(), 99942);
    Tecla(f, VK_F7, 4);
    EXPECT_EQ(Valor(QStringLiteral("select string_agg(concat_ws(' ', tribtransfdestempparcod, "
                                   "coalesce(cast(tribtransfprincopnfcod as text), '-'), "
                                   "tribtransfalternopnfcod), ',' order by 1) from tribtransf "
                                   "where tribtransforigempparcod = 99941 and "
                                   "tribtransfdestempparcod > 99941")),
              QStringLiteral("99942 - 99942,99943 99941 99942,99944 - 99942,99945 - 99942"));
    ASSERT_TRUE(f.QTribUF->Locate(QStringLiteral("dest_parcod"), 99943));
    EXPECT_EQ(f.QTribUF->FieldByName(QStringLiteral("alt_opnfdes")).AsString(),
              QStringLiteral("TRANSF ALTERN T"));

    // A row in edit is written before another origin is shown.
    Edita(f, 99944, {{"alt2_opnfcod", 99941}}, false);
    Origem(f, 99942);
    EXPECT_EQ(Contagem(QStringLiteral("select count(*) from tribtransf where "
                                      "tribtransforigempparcod = 99942")),
              0);
    EXPECT_EQ(Valor(QStringLiteral("select tribtransfalter2nopnfcod from tribtransf where "
                                   "tribtransforigempparcod = 99941 and tribtransfdestempparcod "
                                   "= 99944")),
              QStringLiteral("99941"));
}

// The operation lookups offer the origin's active exit transfer operations, the origin bound;
// a post refused by the database keeps the old rule and the row in edit; two stations saving
// one pair keep one row, the later values.
TEST_F(TribEmpTransfTest, LookupFalhaEConcorrencia)
{
    TFormTribEmpTransf &f = AbreTelaAtiva(QStringLiteral("formtribtransf"), FormTribEmpTransf);
    Origem(f, 99941);
    // The listing of each operation cell, the origin bound as its :1 (never in the text).
    const auto *criador = f.DBGridEmpTransf()->findChild<TCriadorLookupGrid *>();
    ASSERT_NE(criador, nullptr);
    ASSERT_EQ(criador->Quantidade(), 3);
    for (int i = 0; i < 3; ++i) {
        const QString sql = criador->Colunas(i)->Sql(2);
        EXPECT_FALSE(sql.contains(QStringLiteral("99941")));
        const QList<Variant> parametros = criador->Colunas(i)->Parametros();
        ASSERT_EQ(parametros.size(), 1);
        std::unique_ptr<TQuery> q =
            AbreConsultaSQL(sql, VarArrayOf({QStringLiteral("9994%"), parametros[0]}));
        QStringList codigos;
        for (; !q->Eof(); q->Next())
            codigos << q->Fields(0).AsString();
        EXPECT_EQ(codigos, QStringList({QStringLiteral("99941"), QStringLiteral("99942")}));
    }
    // Another origin uses none of them.
    Origem(f, 99942);
    EXPECT_FALSE(ExisteRegistroSQL(criador->Colunas(0)->Sql(1),
                                   VarArrayOf({99941, criador->Colunas(0)->Parametros()[0]})));
    Origem(f, 99941);
    // Typed in the cell: an inactive operation is not found there.
    ASSERT_TRUE(f.QTribUF->Locate(QStringLiteral("dest_parcod"), 99942));
    f.DBGridEmpTransf()->SetFocus();
    f.DBGridEmpTransf()->SetSelectedIndex(4);
    TypeText(f.DBGridEmpTransf(), QStringLiteral("99942"));
    QTest::keyClick(f.DBGridEmpTransf(), Qt::Key_Return);
    if (f.QTribUF->EmEdicao())
        f.QTribUF->Post();
    EXPECT_EQ(f.QTribUF->FieldByName(QStringLiteral("alt_opnfdes")).AsString(),
              QStringLiteral("TRANSF ALTERN T"));
    EXPECT_EQ(Gravadas(), QStringLiteral("99941 99942 - 99942 -"));

    // An operation unknown to opnf: the insert is refused, the delete undone with it.
    Edita(f, 99942, {{"princ_opnfcod", 99999}}, false);
    EXPECT_THROW(f.QTribUF->Post(), Exception);
    EXPECT_TRUE(f.QTribUF->EmEdicao());
    EXPECT_EQ(Gravadas(), QStringLiteral("99941 99942 - 99942 -"));
    f.QTribUF->Cancel();

    // Another station saves the pair meanwhile: this post's values stand, one row.
    {
        TQuery outra(&TestDatabase::OutraEstacao());
        outra.SQL().SetText(QStringLiteral(
            "insert into tribtransf (tribtransforigempparcod, tribtransfdestempparcod, "
            "tribtransfprincopnfcod) values (99941, 99943, 99942)"));
        outra.ExecSQL();
    }
    Edita(f, 99943, {{"princ_opnfcod", 99941}});
    EXPECT_EQ(Gravadas(), QStringLiteral("99941 99942 - 99942 -,99941 99943 99941 - -"));
}

// The stock-transfer screen offers, for the pair of its invoice, the operations saved here.
TEST_F(TribEmpTransfTest, TransferenciaDeEstoqueOfereceAsOperacoes)
{
    {
        TFormTribEmpTransf &f = AbreTelaAtiva(QStringLiteral("formtribtransf"), FormTribEmpTransf);
        Origem(f, 99941);
        Edita(f, 99942, {{"princ_opnfcod", 99941}, {"alt2_opnfcod", 99942}});
        f.Close();
    }
    RegistrarTelasEstoque();
    ASSERT_EQ(ExecutaItemMenuClassico(QStringLiteral("transfernciaentreFiliais1")),
              TResultadoAbertura::Aberta);
    ASSERT_FALSE(FormTransfEstoque.isNull());
    TFormTransfEstoque &t = *FormTransfEstoque;
    t.tbNovo->Click();
    t.QueryNF->FieldByName(QStringLiteral("nfempparcod")).SetAsInteger(99941);
    t.QueryNF->FieldByName(QStringLiteral("nfparcod")).SetAsInteger(99942);
    QString sql;
    t.SQLLookupTransf(t.bbOpnf, 2, sql);
    std::unique_ptr<TQuery> q = AbreConsultaSQL(sql, QStringLiteral("%"));
    QStringList codigos;
    for (; !q->Eof(); q->Next())
        codigos << q->Fields(0).AsString();
    codigos.sort();
    EXPECT_EQ(codigos, QStringList({QStringLiteral("99941"), QStringLiteral("99942")}));
    t.QueryNF->Cancel();
}

} // namespace
