// The label layout editor against PostgreSQL, opened as the menu opens it and driven as a user:
// details typed before the first save stored under the new code, a second entry for one key
// changing its row, the strips' defaults, the view and column refusals, the delete of the four
// tables, and a save the database refuses.
#include "registrations/tests/CadastrosTestSupport.h"

#include "core/data/ConsultaSQL.h"
#include "core/tests/FormsTestSupport.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/PageControl.h"
#include "reports/FormLayEtiqZebra.h"
#include "reports/RegistroRelatorios.h"
#include "reports/tests/EtiquetasTestSupport.h"

namespace {

class FormLayEtiqZebraTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        ConectaBancoTeste();
        for (const char *sql :
             {"insert into par (parcod, pardes) values (1, 'EMPRESA UM'), (2, 'EMPRESA DOIS') "
              "on conflict do nothing",
              "insert into emp (empparcod) values (1), (2) on conflict do nothing",
              "create table if not exists etq_gondola (procod integer, prodes varchar(40), "
              "proean varchar(14))",
              "create or replace view etq_caixa as select procod, prodes as caixa_des "
              "from etq_gondola"})
            ExecutaSQL(QString::fromLatin1(sql));
    }

    void SetUp() override
    {
        IniciaSessaoTeste();
        RegistrarTelasRelatorios();
        DefineEmpresaSessao(1);
        ExecutaSQL(QStringLiteral("delete from layetiq"));
    }

    void TearDown() override
    {
        delete FormLayEtiqZebra.data();
        EncerraTelasTeste();
    }

    TFormLayEtiqZebra &Abre()
    {
        return AbreTelaAtiva(QStringLiteral("formlayetiqzebra"), FormLayEtiqZebra);
    }

    // The header as a user types it; the view is left (Tab) so that its columns load.
    void Cabecalho(TFormLayEtiqZebra &f, const QString &view, const QString &colunas)
    {
        DigitaOuApaga(f.DBEditLeDes, QStringLiteral("GONDOLA"));
        DigitaOuApaga(f.DBEditLeView, view);
        f.DBEditLePorta->SetFocus(); // leaves "View"
        DigitaOuApaga(f.DBEditLePorta, QStringLiteral("LPT1"));
        DigitaOuApaga(f.DBEditLeColunas, colunas);
        DigitaOuApaga(f.DBEditLeDifColunas, QStringLiteral("400"));
    }

    // One row of a strip: the field (or nothing), the edits in order (empty ones left empty),
    // then Enter in the strip's last control.
    static void Linha(TComboBox *campo, const QString &nomeCampo, const QList<TEdit *> &edits,
                      const QStringList &valores, int orientacao = 0, TComboBox *ori = nullptr)
    {
        if (ori)
            ori->SetItemIndex(orientacao);
        if (campo)
            campo->SetItemIndex(campo->Items().IndexOf(nomeCampo));
        for (int i = 0; i < edits.size(); ++i)
            EscreveEdit(edits[i], valores.value(i));
        edits.last()->SetFocus();
        QTest::keyClick(edits.last(), Qt::Key_Return);
    }

    static QList<TEdit *> EditsTexto(TFormLayEtiqZebra &f)
    {
        return {f.EditITFonte,      f.EditITMultiplicadorH, f.EditITMultiplicadorV,
                f.EditITHorizontal, f.EditITVertical,       f.EditITSubFonte,
                f.EditITReverso};
    }
    static QList<TEdit *> EditsBarras(TFormLayEtiqZebra &f)
    {
        return {f.EditICBTipo,          f.EditICBLargBarraLarga, f.EditICBLargBarraFina,
                f.EditICBHorizontal,    f.EditICBVertical,       f.EditICBAltura,
                f.EditICBExibeCodBarras};
    }
    static QList<TEdit *> EditsCaixas(TFormLayEtiqZebra &f)
    {
        return {f.EditICXHorizontal, f.EditICXVertical,         f.EditICXLargura,
                f.EditICXAltura,     f.EditICXEspessHorizontal, f.EditICXEspessVertical,
                f.EditICXNum};
    }

    static QString Valor(const QString &sql, const Variant &params = Variant())
    {
        return VarToStr(RetornaValorSQL(sql, params));
    }

    // Every detail row of a layout, one table per line.
    static QStringList Detalhes(int layout)
    {
        return {Valor(QStringLiteral("select coalesce(string_agg(concat_ws('|', itempparcod, "
                                     "itcampo, itorientacao, itfonte, itmultiplicadorh, "
                                     "itmultiplicadorv, ithorizontal, itvertical, itsubfonte, "
                                     "itimprimirreverso), ';' order by itcampo), '') from "
                                     "layetiq_it where itlecod = :0"),
                      Variant(layout)),
                Valor(QStringLiteral("select coalesce(string_agg(concat_ws('|', icbempparcod, "
                                     "icbcampo, icborientacao, icbtipobarras, "
                                     "icblargurabarralarga, icblargurabarrafina, icbhorizontal, "
                                     "icbvertical, icbalturacodbarras, icbexibecodigo), ';' order "
                                     "by icbcampo), '') from layetiq_icb where icblecod = :0"),
                      Variant(layout)),
                Valor(QStringLiteral("select coalesce(string_agg(concat_ws('|', icxempparcod, "
                                     "icxnum, icxhorizontal, icxvertical, icxlargura, icxaltura, "
                                     "icxespessurahorizontal, icxespessuravertical), ';' order by "
                                     "icxnum), '') from layetiq_icx where icxlecod = :0"),
                      Variant(layout))};
    }

    static void Mostra(TFormLayEtiqZebra &f, int layout)
    {
        f.QueryCadastro->Close();
        f.QueryCadastro->Params()[0].SetValue(Variant(layout));
        f.QueryCadastro->Params()[1].SetValue(Variant(1));
        f.QueryCadastro->Open();
    }

    TScriptedDialogs dialogs;
};

} // namespace

// A new layout: texts, barcodes and boxes typed before the first save are stored under the new
// code with the company; a second text for one field changes its row; a row with only its key
// takes the defaults; "s" stays lower case; the model comes from its choice. PNGs of each tab.
TEST_F(FormLayEtiqZebraTest, NovoLayoutComDetalhes)
{
    TFormLayEtiqZebra &f = Abre();
    EXPECT_EQ(f.PageControl1->ActivePage(), f.TabTextos);
    EXPECT_FALSE(f.gbTextos->isEnabled());
    Clica(f.tbNovo);
    ASSERT_TRUE(f.gbTextos->isEnabled());
    Cabecalho(f, QStringLiteral("etq_gondola"), QStringLiteral("2"));
    EXPECT_EQ(f.cbITCampo->Items().ToStringList(),
              (QStringList{QStringLiteral("procod"), QStringLiteral("prodes"),
                           QStringLiteral("proean")}));
    EXPECT_EQ(f.cbICBCampo->Items().Count(), 3);
    f.cbModelo->SetItemIndex(3);

    // No field chosen: refused, nothing added.
    RespondeMensagem(dialogs, QStringLiteral("Informe o campo."), mrOk);
    Linha(f.cbITCampo, QString(), EditsTexto(f), {QStringLiteral("1")});
    EXPECT_EQ(QApplication::focusWidget(), f.cbITCampo);
    EXPECT_EQ(f.QueryIT->RecordCount(), 0);

    Linha(f.cbITCampo, QStringLiteral("prodes"), EditsTexto(f),
          {QStringLiteral("3"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("20"),
           QStringLiteral("10"), QStringLiteral("0"), QStringLiteral("s")},
          1, f.cbITOrientacao);
    EXPECT_EQ(QApplication::focusWidget(), f.cbITCampo);
    EXPECT_TRUE(f.EditITFonte->Text().isEmpty()); // the strip cleared
    EXPECT_EQ(f.cbITOrientacao->ItemIndex(), 0);
    Linha(f.cbITCampo, QStringLiteral("procod"), EditsTexto(f), {});
    // The same field again: its row changes.
    Linha(f.cbITCampo, QStringLiteral("prodes"), EditsTexto(f),
          {QStringLiteral("4"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("20"),
           QStringLiteral("10"), QStringLiteral("0"), QStringLiteral("s")},
          1, f.cbITOrientacao);
    EXPECT_EQ(f.QueryIT->RecordCount(), 2);

    f.PageControl1->SetActivePage(f.TabCodBarras);
    Linha(f.cbICBCampo, QStringLiteral("proean"), EditsBarras(f), {});
    f.PageControl1->SetActivePage(f.TabCaixas);
    RespondeMensagem(dialogs, QStringLiteral("Informe o Número."), mrOk);
    Linha(nullptr, QString(), EditsCaixas(f), {QStringLiteral("5")});
    EXPECT_EQ(QApplication::focusWidget(), f.EditICXNum);
    // A measure with a comma is no whole number: refused, nothing added.
    RespondeMensagem(dialogs, QStringLiteral("Valor inválido para o campo."), mrOk);
    Linha(nullptr, QString(), EditsCaixas(f),
          {QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("38,5"), QStringLiteral("250"),
           QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("1")});
    EXPECT_EQ(QApplication::focusWidget(), f.EditICXLargura);
    EXPECT_EQ(f.QueryICX->RecordCount(), 0);
    Linha(nullptr, QString(), EditsCaixas(f),
          {QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("380"), QStringLiteral("250"),
           QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("1")});
    EXPECT_EQ(f.QueryICX->FieldByName(QStringLiteral("icxlecod")).AsInteger(), 0);

    Clica(f.tbGravar);
    ASSERT_EQ(f.QueryCadastro->State(), dsBrowse);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    const int codigo = f.QueryCadastro->FieldByName(QStringLiteral("lecod")).AsInteger();
    ASSERT_GT(codigo, 0);
    EXPECT_EQ(Valor(QStringLiteral("select concat_ws('|', leempparcod, ledes, letipo, leview, "
                                   "lemodelo, leporta, lecolunas, le_dif_colunas) from layetiq "
                                   "where lecod = :0"),
                    Variant(codigo)),
              QStringLiteral("1|GONDOLA|0|ETQ_GONDOLA|3|LPT1|2|400"));
    EXPECT_EQ(Detalhes(codigo),
              (QStringList{QStringLiteral("1|procod|0|0|0|0|0|0|0|N;1|prodes|1|4|1|2|20|10|0|s"),
                           QStringLiteral("1|proean|0|E30|0|0|0|0|0|S"),
                           QStringLiteral("1|1|5|6|380|250|2|3")}));
    EXPECT_EQ(Valor(QStringLiteral("select count(*) from layetiq_it where itlecod = 0")),
              QStringLiteral("0"));
    // Shown again from the database, the orientation by its caption.
    EXPECT_EQ(f.QueryIT->RecordCount(), 2);
    ASSERT_TRUE(f.QueryIT->Locate(QStringLiteral("itcampo"), Variant(QStringLiteral("prodes"))));
    EXPECT_EQ(f.QueryIT->FieldByName(QStringLiteral("ori_des")).AsString(), QStringLiteral("270º"));
    EXPECT_EQ(f.cbModelo->ItemIndex(), 3);

    for (TTabSheet *aba : {f.TabTextos, f.TabCodBarras, f.TabCaixas}) {
        f.PageControl1->SetActivePage(aba);
        SalvaImagem(f, QStringLiteral("FormLayEtiqZebra-%1.png").arg(aba->objectName()));
    }
}

// An existing layout altered: a double-click offers its row (alter loads it and Enter changes
// that row; delete asks twice and drops it); the save writes only those changes. Then the
// delete removes the layout and its three detail tables' rows together.
TEST_F(FormLayEtiqZebraTest, AlteracaoEExclusao)
{
    for (const char *sql :
         {"insert into layetiq (lecod, leempparcod, ledes, letipo, leview, lemodelo, leporta, "
          "lecolunas, le_dif_colunas) values (701, 1, 'PRATELEIRA', 0, 'etq_gondola', 4, "
          "'LPT1', 1, 0)",
          "insert into layetiq_it (itempparcod, itlecod, itcampo, itorientacao, itfonte, "
          "itmultiplicadorh, itmultiplicadorv, itvertical, ithorizontal, itsubfonte, "
          "itimprimirreverso) values (1, 701, 'prodes', 0, 2, 1, 1, 10, 20, 0, 'N')",
          "insert into layetiq_icb (icbempparcod, icblecod, icbcampo) values (1, 701, 'proean')",
          "insert into layetiq_icx (icxempparcod, icxlecod, icxnum, icxlargura) values "
          "(1, 701, 1, 100), (1, 701, 2, 200)"})
        ExecutaSQL(QString::fromLatin1(sql));
    TFormLayEtiqZebra &f = Abre();
    Mostra(f, 701);
    EXPECT_EQ(f.cbModelo->ItemIndex(), 4);
    EXPECT_EQ(f.QueryICX->RecordCount(), 2);

    // Browsing: nothing asked.
    f.DBGridDocquiDblClick(f.DBGridDocqui);
    EXPECT_EQ(f.cbITCampo->ItemIndex(), -1);

    Clica(f.tbAlterar);
    RespondeMensagem(dialogs, QStringLiteral("Registro já existente. O que deseja fazer?"), mrYes);
    f.DBGridDocquiDblClick(f.DBGridDocqui);
    EXPECT_EQ(f.cbITCampo->Text(), QStringLiteral("prodes"));
    EXPECT_EQ(f.EditITFonte->Text(), QStringLiteral("2"));
    EXPECT_EQ(f.EditITHorizontal->Text(), QStringLiteral("20"));
    EXPECT_EQ(QApplication::focusWidget(), f.cbITOrientacao);
    EscreveEdit(f.EditITFonte, QStringLiteral("5"));
    f.EditITReverso->SetFocus();
    QTest::keyClick(f.EditITReverso, Qt::Key_Return);

    f.PageControl1->SetActivePage(f.TabCaixas);
    ASSERT_TRUE(f.QueryICX->Locate(QStringLiteral("icxnum"), Variant(2)));
    RespondeMensagem(dialogs, QStringLiteral("Registro já existente. O que deseja fazer?"), mrNo);
    RespondeMensagem(dialogs, QStringLiteral("Tem certeza que deseja excluir?"), mrYes);
    f.DBGrid2DblClick(f.DBGrid2);
    EXPECT_EQ(f.QueryICX->RecordCount(), 1);
    EXPECT_TRUE(f.EditICXNum->Text().isEmpty());
    Clica(f.tbGravar);
    ASSERT_EQ(f.QueryCadastro->State(), dsBrowse);
    EXPECT_EQ(Detalhes(701), (QStringList{QStringLiteral("1|prodes|0|5|1|1|20|10|0|N"),
                                          QStringLiteral("1|proean"), QStringLiteral("1|1|100")}));

    RespondeMensagem(
        dialogs, QStringLiteral("Tem certeza que deseja excluir o registro: PRATELEIRA?"), mrYes);
    Clica(f.tbExcluir);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    EXPECT_EQ(Valor(QStringLiteral("select count(*) from layetiq where lecod = 701")),
              QStringLiteral("0"));
    EXPECT_EQ(Detalhes(701), (QStringList{QString(), QString(), QString()}));
}

// What a save refuses, each with its message and nothing written: a view that does not exist,
// one without procod, names with a quote or a semicolon (never run), no label column. Leaving
// "View" on a missing view says so and keeps the field lists; a view with procod is accepted.
TEST_F(FormLayEtiqZebraTest, RecusasDaViewEDasColunas)
{
    TFormLayEtiqZebra &f = Abre();
    Clica(f.tbNovo);
    Cabecalho(f, QStringLiteral("etq_gondola"), QStringLiteral("1"));
    ASSERT_EQ(f.cbITCampo->Items().Count(), 3);

    // Typed, the name is upper case as every text of the screen; the catalogue ignores case.
    RespondeMensagem(dialogs, QStringLiteral("View ETQ_NADA não existe."), mrOk);
    DigitaOuApaga(f.DBEditLeView, QStringLiteral("etq_nada"));
    f.DBEditLePorta->SetFocus();
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    EXPECT_EQ(QApplication::focusWidget(), f.DBEditLeView);
    EXPECT_EQ(f.cbITCampo->Items().Count(), 3);

    const struct
    {
        const char *view;
        const char *colunas;
        const char *mensagem;
    } casos[] = {
        {"etq_nada", "1", "View etq_nada não existe."},
        {"par", "1", "View par não existe."},
        {"etq_gondola\"; drop table etq_gondola; --", "1",
         "View etq_gondola\"; drop table etq_gondola; -- não existe."},
        {"etq_gondola;", "1", "View etq_gondola; não existe."},
        {"etq_gondola", "0", "O layout de etiquetas deve ter ao menos uma coluna."},
        {"etq_gondola", "", "O layout de etiquetas deve ter ao menos uma coluna."},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.view);
        f.QueryCadastro->FieldByName(QStringLiteral("leview"))
            .SetAsString(QString::fromUtf8(caso.view));
        f.QueryCadastro->FieldByName(QStringLiteral("lecolunas"))
            .SetAsString(QString::fromLatin1(caso.colunas));
        RespondeMensagem(dialogs, QString::fromUtf8(caso.mensagem), mrOk);
        Clica(f.tbGravar);
        EXPECT_EQ(dialogs.PendingAnswers(), 0);
        EXPECT_EQ(f.QueryCadastro->State(), dsInsert);
        EXPECT_EQ(Valor(QStringLiteral("select count(*) from layetiq")), QStringLiteral("0"));
    }
    EXPECT_EQ(Valor(QStringLiteral("select count(*) from etq_gondola")), QStringLiteral("0"));

    // A view with procod, in another case: accepted.
    f.QueryCadastro->FieldByName(QStringLiteral("leview")).SetAsString(QStringLiteral("ETQ_Caixa"));
    f.QueryCadastro->FieldByName(QStringLiteral("lecolunas")).SetAsInteger(1);
    Clica(f.tbGravar);
    EXPECT_EQ(f.QueryCadastro->State(), dsBrowse);
    EXPECT_EQ(Valor(QStringLiteral("select leview from layetiq")), QStringLiteral("ETQ_Caixa"));
    EXPECT_EQ(f.cbITCampo->Items().ToStringList(),
              (QStringList{QStringLiteral("procod"), QStringLiteral("caixa_des")}));
}

// A save the database refuses (a box row it rejects): the error is shown, nothing is written,
// the header stays in insert and every detail typed is kept; the next save stores them all.
TEST_F(FormLayEtiqZebraTest, GravacaoRecusadaMantemOsDetalhes)
{
    for (const char *sql :
         {"create or replace function etq_recusa_caixa() returns trigger language plpgsql as $$ "
          "begin if new.icxlargura = 9999 then raise exception 'Caixa larga demais'; end if; "
          "return new; end $$",
          "create trigger etq_recusa_caixa before insert on layetiq_icx for each row execute "
          "function etq_recusa_caixa()"})
        ExecutaSQL(QString::fromLatin1(sql));
    TFormLayEtiqZebra &f = Abre();
    Clica(f.tbNovo);
    Cabecalho(f, QStringLiteral("etq_gondola"), QStringLiteral("1"));
    Linha(f.cbITCampo, QStringLiteral("prodes"), EditsTexto(f), {});
    f.PageControl1->SetActivePage(f.TabCaixas);
    Linha(nullptr, QString(), EditsCaixas(f),
          {QString(), QString(), QStringLiteral("9999"), QString(), QString(), QString(),
           QStringLiteral("1")});

    RespondeMensagemContendo(dialogs, QStringLiteral("Caixa larga demais"), mrOk);
    Clica(f.tbGravar);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    EXPECT_TRUE(f.QueryCadastro->EmEdicao());
    EXPECT_EQ(Valor(QStringLiteral("select count(*) from layetiq")), QStringLiteral("0"));
    EXPECT_EQ(f.QueryIT->RecordCount(), 1);
    ASSERT_EQ(f.QueryICX->RecordCount(), 1);

    ExecutaSQL(QStringLiteral("drop trigger etq_recusa_caixa on layetiq_icx"));
    Clica(f.tbGravar);
    ASSERT_EQ(f.QueryCadastro->State(), dsBrowse);
    const int codigo = f.QueryCadastro->FieldByName(QStringLiteral("lecod")).AsInteger();
    EXPECT_EQ(Detalhes(codigo), (QStringList{QStringLiteral("1|prodes|0|0|0|0|0|0|0|N"), QString(),
                                             QStringLiteral("1|1|0|0|9999|0|0|0")}));

    // A delete the database refuses says so and leaves the layout whole.
    for (const char *sql :
         {"create or replace function etq_recusa_exclusao() returns trigger language plpgsql as "
          "$$ begin raise exception 'Layout em uso'; end $$",
          "create trigger etq_recusa_exclusao before delete on layetiq_it for each row execute "
          "function etq_recusa_exclusao()"})
        ExecutaSQL(QString::fromLatin1(sql));
    RespondeMensagem(dialogs, QStringLiteral("Tem certeza que deseja excluir o registro: GONDOLA?"),
                     mrYes);
    RespondeMensagemContendo(dialogs, QStringLiteral("Layout em uso"), mrOk);
    Clica(f.tbExcluir);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    ExecutaSQL(QStringLiteral("drop trigger etq_recusa_exclusao on layetiq_it"));
    EXPECT_EQ(
        Valor(QStringLiteral("select count(*) from layetiq where lecod = :0"), Variant(codigo)),
        QStringLiteral("1"));
    EXPECT_EQ(Detalhes(codigo)[0], QStringLiteral("1|prodes|0|0|0|0|0|0|0|N"));
}

// The toolbar's search finds a layout by its description and shows it by its company and code,
// with its details and the view's fields.
TEST_F(FormLayEtiqZebraTest, BuscaPelaDescricao)
{
    for (const char *sql :
         {"insert into layetiq (lecod, leempparcod, ledes, letipo, leview, lemodelo, leporta, "
          "lecolunas, le_dif_colunas) values (711, 1, 'GONDOLA A', 0, 'etq_gondola', 4, 'LPT1', "
          "1, 0), (712, 1, 'CAIXA B', 0, 'etq_caixa', 3, 'LPT2', 2, 300)",
          "insert into layetiq_icx (icxempparcod, icxlecod, icxnum) values (1, 712, 1), "
          "(1, 712, 2)"})
        ExecutaSQL(QString::fromLatin1(sql));
    TFormLayEtiqZebra &f = Abre();
    dialogs.AnswerForm("TFormL2", [](TForm &form) {
        auto &busca = dynamic_cast<TFormL2 &>(form);
        EXPECT_EQ(busca.Consulta()->RecordCount(), 2);
        EXPECT_TRUE(busca.Consulta()->Locate(QStringLiteral("lecod"), Variant(712)));
        busca.DBGridBDblClick(busca.DBGridB);
        return mrNone;
    });
    Clica(f.tbBuscar);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    EXPECT_EQ(f.QueryCadastro->FieldByName(QStringLiteral("ledes")).AsString(),
              QStringLiteral("CAIXA B"));
    EXPECT_EQ(f.cbModelo->ItemIndex(), 3);
    EXPECT_EQ(f.QueryICX->RecordCount(), 2);
    EXPECT_EQ(f.cbICBCampo->Items().ToStringList(),
              (QStringList{QStringLiteral("procod"), QStringLiteral("caixa_des")}));
}
