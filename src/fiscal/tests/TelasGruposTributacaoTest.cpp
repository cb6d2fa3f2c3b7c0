// The tax-group screens as a user drives them: the outgoing groups on their four pages with
// their copy, the entry groups, and the special groups of a product per pair of states.
#include "TelasFiscaisTestSupport.h"

#include "core/forms/FormMens.h"
#include "core/listings/FormL.h"
#include "fiscal/RegistroTelasFiscal.h"
#include "fiscal/registers/FormEstGT.h"
#include "fiscal/registers/FormGruposTributacao.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Memo.h"
#include "platform/ui/SpeedButton.h"
#include "registrations/DMVen.h"

#include <QCoreApplication>
#include <QDir>

namespace {

constexpr int Empresa = 99802;
constexpr int OutraEmpresa = 99803;
constexpr int Produto = 99801;

class TelasGruposTributacaoTest : public TelasFiscaisTest
{
protected:
    void SetUp() override
    {
        TelasFiscaisTest::SetUp();
        RegistrarTelasFiscal();
        RegistrarParesColunasFiscal();
        for (const char *sql : {
                 "delete from estgt where estgtestprocod = 99801",
                 "delete from trib where tribgtcod between 99801 and 99810",
                 "delete from fpt where fptprocod = 99801",
                 "delete from gt where gtcod between 99801 and 99810",
                 "insert into cfop (cfopcod, cfopdes, cfopnat) values (5102, 'VENDA MERCADORIA', "
                 "'S'), (5405, 'VENDA ST', 'S'), (1102, 'COMPRA MERCADORIA', 'E') on conflict "
                 "(cfopcod) do update set cfopnat = excluded.cfopnat, cfopdes = excluded.cfopdes",
                 "insert into cst (cstcod, csttributacao, cstorigem) values ('000', 'TRIBUTADA', "
                 "'NACIONAL'), ('060', 'ICMS COBRADO ANTERIORMENTE', 'NACIONAL') on conflict do "
                 "nothing",
                 "insert into csosn (csosncod, csosndes) values ('102', 'SEM CREDITO') on "
                 "conflict do nothing",
                 "insert into classtrib (classtribcod, classtribcstcod, classtribdes) values "
                 "('000001', '000', 'TRIBUTACAO INTEGRAL') on conflict do nothing",
                 "insert into par (parcod, pardes) values (99802, 'EMPRESA GT'), (99803, 'FILIAL "
                 "GT') on conflict do nothing",
                 "insert into emp (empparcod) values (99802), (99803) on conflict do nothing",
                 "insert into marcas (marcascod, marcasdes) values (99801, 'MARCA GT') on "
                 "conflict do nothing",
                 "insert into pro (procod, prodes, promarcascod) values (99801, 'ARROZ GT', 99801) "
                 "on conflict do nothing",
                 "insert into uve_base (uvecod, uveprocod, uvetipo, uvedes, uveun, uvemult) values "
                 "(99801, 99801, 'P', 'FARDO 10X1', 'UN', 10) on conflict do nothing",
                 "insert into est (estempparcod, estprocod) values (99802, 99801), (99803, 99801) "
                 "on conflict do nothing",
                 "insert into gt (gtcod, gtdes) values (99801, 'TRIBUTADO 18'), (99802, "
                 "'SUBSTITUICAO'), (99803, 'ISENTO')",
             })
            ExecutaSQL(QString::fromUtf8(sql));
        Sessao.CodigoEmpresa = Empresa;
    }

    // A code typed and left: the lookup runs on exit.
    static void DigitaCodigo(TFormGruposTributacao &f, const char *campo, const QString &texto)
    {
        Digita(f.EditCampo(QLatin1String(campo)), texto);
        f.DBEditDescricao->SetFocus();
    }

    // The product's special groups in this company as stored: "SPRJ=99801,…".
    static QString linhas()
    {
        return Valor(QStringLiteral("select string_agg(estgtufsiglaorig || estgtufsigladest || "
                                    "'=' || estgtgtcod, ',' order by 1) from estgt where "
                                    "estgtestempparcod = 99802 and estgtestprocod = 99801"));
    }

    // "&Buscar" on the special groups: the product chosen in the listing.
    void EscolheProduto(TFormEstGT &f)
    {
        dialogs.AnswerForm("TFormL", [](TForm &form) -> TModalResult {
            auto &lista = dynamic_cast<TFormL &>(form);
            EXPECT_TRUE(lista.QueryLoc->Locate(lista.QueryLoc->Fields(0).FieldName(), Produto));
            lista.DBGridBDblClick(lista.DBGridB);
            return mrNone;
        });
        f.tbBuscar->Click();
    }

    // The listing that a code not found opens: it must come, and is closed without a choice.
    void EsperaListagemFechada() { dialogs.AnswerForm("TFormL", mrCancel); }
};

// A new group: code 0 and the boxes on their first item; typed on the four pages, saved with
// its own code from the sequence, both names of each value stored; the observation written
// with it and later only when changed; "Duplicar" gives a new group with every column.
TEST_F(TelasGruposTributacaoTest, GrupoDigitadoNasQuatroPaginasGravadoEDuplicado)
{
    TFormGT &f = AbreTela(QStringLiteral("formgt"), FormGT);
    EXPECT_EQ(f.Caption().section(QStringLiteral(" - ["), 0, 0),
              QStringLiteral("Manutenção de Grupos de Tributações"));
    EXPECT_EQ(f.tbCopiar->Caption(), QStringLiteral("Duplicar"));
    EXPECT_FALSE(f.tbCopiar->Enabled());
    TQuery *q = f.QueryGT;

    f.tbNovo->Click();
    EXPECT_EQ(q->FieldByName(QStringLiteral("gtcod")).AsInteger(), 0);
    EXPECT_EQ(q->FieldByName(QStringLiteral("gtisento")).AsString(), QStringLiteral("N"));
    for (const char *m : {"gtmodalidbcicms", "gtncontribmodalidbcicms", "gtstmodalidbcicms"}) {
        EXPECT_EQ(f.ModalidadeCampo(QLatin1String(m))->ItemIndex(), 0) << m;
        EXPECT_TRUE(f.ModalidadeCampo(QLatin1String(m))->Enabled()) << m;
    }
    EXPECT_EQ(f.ModalidadeCampo(QStringLiteral("gtstmodalidbcicms"))->Items().Count(), 6);
    EXPECT_FALSE(f.MemoMensagem->ReadOnly());

    Digita(f.DBEditDescricao, QStringLiteral("venda tributada"));
    const struct
    {
        const char *campo, *texto;
    } valores[] = {
        {"gtaliqicms", "18"},         {"gtpercredbc", "61,11"},    {"gtaliqefet", "7,2"},
        {"gtfcpaliqicms", "2"},       {"gtstaliqicms", "12"},      {"gtstiva", "35,5"},
        {"gtstpercredbc", "10"},      {"gtperccredicmssn", "2,5"}, {"gtncontribaliqicms", "17"},
        {"gtncontribpercredbc", "5"}, {"gtecfaliqicms", "18"},     {"gtecfletraaliqpdv", "t1"},
        {"gtaliqissqn", "5"},         {"gtibsaliquf", "0,1"},      {"gtibsaliqmun", "0,05"},
        {"gtcbsaliq", "0,9"},         {"gtcbspercred", "60"},
    };
    for (const auto &v : valores)
        Digita(f.EditCampo(QLatin1String(v.campo)), QString::fromLatin1(v.texto));
    DigitaCodigo(f, "gtcfopcod", QStringLiteral("5102"));
    DigitaCodigo(f, "gtncontribcfopcod", QStringLiteral("5405"));
    DigitaCodigo(f, "gtcstcod", QStringLiteral("060"));
    DigitaCodigo(f, "gtcsosncod", QStringLiteral("102"));
    DigitaCodigo(f, "gtclasstribcod", QStringLiteral("000001"));
    EXPECT_EQ(f.DescricaoCampo(QStringLiteral("gtcfopcod"))->Text(),
              QStringLiteral("VENDA MERCADORIA"));
    EXPECT_EQ(f.DescricaoCampo(QStringLiteral("gtclasstribcod"))->Text(),
              QStringLiteral("TRIBUTACAO INTEGRAL"));
    EXPECT_EQ(f.DescricaoCampo(QStringLiteral("gtcstcod")), nullptr);
    f.ModalidadeCampo(QStringLiteral("gtmodalidbcicms"))->SetItemIndex(3);
    f.ModalidadeCampo(QStringLiteral("gtstmodalidbcicms"))->SetItemIndex(4);
    f.MemoMensagem->SetText(QStringLiteral("ICMS RETIDO POR ST"));
    f.tbGravar->Click();
    ASSERT_EQ(q->State(), dsBrowse) << dialogs.LastShown().toStdString();
    const int codigo = q->FieldByName(QStringLiteral("gtcod")).AsInteger();
    EXPECT_EQ(codigo, Contagem(QStringLiteral("select last_value from seq_gt")));
    EXPECT_EQ(f.textoMensagem(), QStringLiteral("ICMS RETIDO POR ST"));
    const QString linha = QStringLiteral(
        "select concat_ws('|', gtdes, gtcfopcod, gtcstcod, gtcst, gtaliqicms, gtpercredbc, "
        "gtpercrbcicms, gtstiva, gtaliqiva, gtstaliqicms, gtaliqicmsret, gtmodalidbcicms, "
        "gtmodbcicms, gtstmodalidbcicms, gtmodbcicmsret, gtncontribmodalidbcicms, "
        "gtncontribcfopcod, gtcfopncontricms, gtperccredicmssn, gtpcredsn, gtecfletraaliqpdv, "
        "gtaliqissqn, gtcbspercred, gtclasstribcod, gtmensagem, gtmens, gtisento) from gt where "
        "gtcod = :0");
    EXPECT_EQ(Valor(linha, codigo),
              QStringLiteral("VENDA TRIBUTADA|5102|060|060|18|61.11|61.11|35.5|35.5|12|12|3|3|4|4|"
                             "0|5405|5405|2.5|2.5|T1|5|60|000001|ICMS RETIDO POR ST|ICMS RETIDO "
                             "POR ST|N"));
    for (int i = 0; i < 4; ++i) {
        f.PageControl1->SetActivePageIndex(i);
        Imagem(f, QStringLiteral("FormGT-pagina%1.png").arg(i + 1));
    }

    // An unchanged observation is not written again: what another screen stored stays.
    ExecutaSQL(QStringLiteral("update gt set gtmensagem = 'OUTRA ESTACAO', gtlegenda = 'L1', "
                              "gtpercdescisencaocond = 7 where gtcod = :0"),
               codigo);
    f.tbAlterar->Click();
    Digita(f.EditCampo(QStringLiteral("gtaliqicms")), QStringLiteral("12"));
    f.tbGravar->Click();
    ASSERT_EQ(q->State(), dsBrowse);
    EXPECT_EQ(Valor(QStringLiteral("select gtmensagem || '|' || gtaliqicms from gt where gtcod = "
                                   ":0"),
                    codigo),
              QStringLiteral("OUTRA ESTACAO|12"));
    EXPECT_EQ(f.MemoMensagem->Text(), QStringLiteral("OUTRA ESTACAO"));

    // The copy: every column of the source (the hidden two and the observation included), its
    // own code, " - COPIA"; the displays keep the source's descriptions.
    EXPECT_TRUE(f.tbCopiar->Enabled());
    f.tbCopiar->Click();
    ASSERT_EQ(q->State(), dsInsert);
    EXPECT_EQ(q->FieldByName(QStringLiteral("gtcod")).AsInteger(), 0);
    EXPECT_EQ(f.DescricaoCampo(QStringLiteral("gtcfopcod"))->Text(),
              QStringLiteral("VENDA MERCADORIA"));
    f.tbGravar->Click();
    ASSERT_EQ(q->State(), dsBrowse) << dialogs.LastShown().toStdString();
    const int copia = q->FieldByName(QStringLiteral("gtcod")).AsInteger();
    EXPECT_NE(copia, codigo);
    EXPECT_EQ(Valor(QStringLiteral("select gtdes from gt where gtcod = :0"), copia),
              QStringLiteral("VENDA TRIBUTADA - COPIA"));
    EXPECT_EQ(Valor(QStringLiteral(
                        "select string_agg(o.key, ',') from gt a, gt b, jsonb_each(to_jsonb(a)) o "
                        "where a.gtcod = :0 and b.gtcod = :1 and o.key not in ('gtcod', 'gtdes') "
                        "and o.value is distinct from to_jsonb(b) -> o.key"),
                    VarArrayOf({codigo, copia}))
                  .toStdString(),
              "")
        << Valor(QStringLiteral("select string_agg(concat_ws(':', gtcod, gtmodalidbcicms, "
                                "gtmodbcicms, gtstmodalidbcicms, gtmodbcicmsret, "
                                "gtncontribmodalidbcicms, gtmodbcicmsncontr), ' ') from gt "
                                "where gtcod in (:0, :1)"),
                 VarArrayOf({codigo, copia}))
               .toStdString();
    EXPECT_EQ(Valor(QStringLiteral("select gtlegenda || '|' || gtpercdescisencaocond || '|' || "
                                   "gtmens || '|' || gtcst from gt where gtcod = :0"),
                    copia),
              QStringLiteral("L1|7|OUTRA ESTACAO|060"));
}

// The code inputs accept only their own register's codes: an entry CFOP in an outgoing field
// and an exit CFOP in the entry one open the listing; the entry group's CST is required.
TEST_F(TelasGruposTributacaoTest, CodigosRecusadosECSTObrigatorio)
{
    {
        TFormGT &f = AbreTela(QStringLiteral("formgt"), FormGT);
        f.tbNovo->Click();
        for (const char *campo : {"gtcfopcod", "gtncontribcfopcod", "gtecfcfopcod"}) {
            SCOPED_TRACE(campo);
            EsperaListagemFechada();
            DigitaCodigo(f, campo, QStringLiteral("1102"));
            EXPECT_EQ(dialogs.PendingAnswers(), 0);
            DigitaCodigo(f, campo, QString());
        }
        Responde(QStringLiteral("Deseja realmente desistir da operação?"), mrYes);
        QTest::keyClick(&f, Qt::Key_Escape);
        f.Close();
    }
    TFormGtEntr &f = AbreTela(QStringLiteral("formgtentr"), FormGtEntr);
    EXPECT_EQ(f.Caption().section(QStringLiteral(" - ["), 0, 0),
              QStringLiteral("Manutenção de Grupos de Tributações de Entrada"));
    f.tbNovo->Click();
    EsperaListagemFechada();
    DigitaCodigo(f, "gtentr_cfopcod", QStringLiteral("5102"));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    DigitaCodigo(f, "gtentr_cfopcod", QStringLiteral("1102"));
    EXPECT_EQ(f.DescricaoCampo(QStringLiteral("gtentr_cfopcod"))->Text(),
              QStringLiteral("COMPRA MERCADORIA"));
    Digita(f.DBEditDescricao, QStringLiteral("compra tributada"));
    f.MemoMensagem->SetText(QStringLiteral("CREDITO INTEGRAL"));
    dialogs.AnswerForm("TFormMens", [](TForm &mens) {
        EXPECT_TRUE(mens.DialogText().contains(QStringLiteral("\"Sit.Tributária(CST)\"")))
            << mens.DialogText().toStdString();
        return mrOk;
    });
    f.tbGravar->Click();
    EXPECT_EQ(f.QueryGT->State(), dsInsert);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    // The CST listing: every row (no row limit), searched by the origin text.
    ExecutaSQL(QStringLiteral("insert into cst (cstcod, csttributacao, cstorigem) select 'Z' || "
                              "i, 'SITUACAO ' || i, 'ESTRANGEIRA' from generate_series(1, 60) i "
                              "on conflict do nothing"));
    dialogs.AnswerForm("TFormL", [](TForm &form) {
        auto &lista = dynamic_cast<TFormL &>(form);
        EXPECT_GE(lista.QueryLoc->RecordCount(), 62);
        EXPECT_TRUE(lista.QueryLoc->SQL().Text().contains(QStringLiteral("cstorigem like")));
        return mrCancel;
    });
    f.BotaoCampo(QStringLiteral("gtentr_cst"))->Click();
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    EsperaListagemFechada();
    DigitaCodigo(f, "gtentr_cst", QStringLiteral("999"));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    DigitaCodigo(f, "gtentr_cst", QStringLiteral("060"));
    f.ModalidadeCampo(QStringLiteral("gtentr_modbcicmsret"))->SetItemIndex(5);
    f.tbGravar->Click();
    ASSERT_EQ(f.QueryGT->State(), dsBrowse) << dialogs.LastShown().toStdString();
    const int codigo = f.QueryGT->FieldByName(QStringLiteral("gtentrcod")).AsInteger();
    EXPECT_GT(codigo, 0);
    EXPECT_EQ(Valor(QStringLiteral("select concat_ws('|', gtentr_des, gtentr_cfopcod, gtentr_cst, "
                                   "gtentr_modbcicms, gtentr_modbcicmsret, gtentr_isento, "
                                   "gtentr_mens) from gtentr where gtentrcod = :0"),
                    codigo),
              QStringLiteral("COMPRA TRIBUTADA|1102|060|0|5|N|CREDITO INTEGRAL"));
    Imagem(f, QStringLiteral("FormGtEntr.png"));

    // Delete: refused while a supplier's product names it, then deleted after the question.
    ExecutaSQL(QStringLiteral("insert into par (parcod, pardes) values (99804, 'FORNECEDOR GT') "
                              "on conflict do nothing"));
    ExecutaSQL(QStringLiteral("insert into forn (forparcod) values (99804) on conflict do "
                              "nothing"));
    ExecutaSQL(QStringLiteral("insert into fpt (fptforparcod, fptprocod, fptgtentrcod) values "
                              "(99804, 99801, :0)"),
               codigo);
    Responde(QStringLiteral("Grupo de Tributação de Entrada está sendo utilizado em Produto do "
                            "Fornecedor!"),
             mrOk);
    f.tbExcluir->Click();
    EXPECT_EQ(Contagem(QStringLiteral("select count(*) from gtentr where gtentrcod = :0"), codigo),
              1);
    ExecutaSQL(QStringLiteral("delete from fpt where fptgtentrcod = :0"), codigo);
    Responde(QStringLiteral("\"COMPRA TRIBUTADA\"?"), mrYes);
    f.tbExcluir->Click();
    EXPECT_EQ(Contagem(QStringLiteral("select count(*) from gtentr where gtentrcod = :0"), codigo),
              0);
}

// A group named by a rule by NCM is refused with the register's text, one named by a special
// group by the key's; a free one is deleted after the question.
TEST_F(TelasGruposTributacaoTest, ExclusaoDoGrupoPelaTela)
{
    ExecutaSQL(QStringLiteral("insert into regtrib (regtribcod, regtribdes) values (99801, "
                              "'REGIME GT') on conflict do nothing"));
    ExecutaSQL(QStringLiteral("insert into trib (tribregtribcod, tribuforig, tribufdest, tribncm, "
                              "tribgtcod) values (99801, 'SP', 'SP', '10063021', 99801)"));
    ExecutaSQL(QStringLiteral("insert into estgt values (99802, 99801, 'SP', 'RJ', 99802)"));
    TFormGT &f = AbreTela(QStringLiteral("formgt"), FormGT);
    const QString chave = QStringLiteral(
        "Exclusão Rejeitada. Registro está sendo utilizado em Grupos de Tributações Especiais!");
    const struct
    {
        int codigo;
        QList<QPair<QString, TModalResult>> mensagens;
        int restam;
    } casos[] = {
        {99801,
         {{QStringLiteral(
               "Exclusão Rejeitada. Grupo de Tributação está sendo utilizado em Produto!"),
           mrOk}},
         1},
        // The question first, then the key's refusal.
        {99802, {{QStringLiteral("\"SUBSTITUICAO\"?"), mrYes}, {chave, mrOk}}, 1},
        {99803, {{QStringLiteral("\"ISENTO\"?"), mrYes}}, 0},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.codigo);
        Busca(f, c.codigo);
        for (const auto &[texto, resposta] : c.mensagens)
            Responde(texto, resposta);
        f.tbExcluir->Click();
        EXPECT_EQ(dialogs.PendingAnswers(), 0);
        EXPECT_EQ(Contagem(QStringLiteral("select count(*) from gt where gtcod = :0"), c.codigo),
                  c.restam);
    }
}

// The special groups of a product as a table edited in the cache: three pairs added and saved;
// an existing pair altered in place; Esc gives up every change since "Alterar" (a deletion
// included) while what this workstation's other screens and another workstation saved
// meanwhile stays; a refused save keeps the editing mode; an empty list is refused; each company
// keeps its own list; "Excluir" removes the product's whole list.
TEST_F(TelasGruposTributacaoTest, TributacoesEspeciaisDoProduto)
{
    ExecutaSQL(QStringLiteral("insert into estgt values (99803, 99801, 'SP', 'PR', 99801)"));
    TFormEstGT &f = AbreTelaAtiva(QStringLiteral("formestgt"), FormEstGT);
    TQuery *q = f.QueryEstGT;
    EXPECT_FALSE(f.tbAlterar->Enabled());
    EXPECT_FALSE(f.Edit1->Enabled());

    EscolheProduto(f);
    ASSERT_EQ(f.EditProCod->Text(), QString::number(Produto));
    EXPECT_EQ(f.EditProDes->Text(), QStringLiteral("ARROZ GT MARCA GT FARDO 10X1"));
    EXPECT_TRUE(q->IsEmpty()); // the other company's list is not this one's
    EXPECT_TRUE(f.tbAlterar->Enabled());
    EXPECT_FALSE(f.tbExcluir->Enabled());

    const auto par = [&f](const char *origem, const char *destino) {
        TypeAndLeave(f.Edit1, QString::fromLatin1(origem));
        TypeAndLeave(f.Edit2, QString::fromLatin1(destino));
    };
    const auto grupo = [&f](int gt) {
        f.Edit3->SetFocus();
        f.Edit3->SelectAll();
        TypeText(f.Edit3, QString::number(gt));
        QTest::keyClick(f.Edit3, Qt::Key_Return);
    };

    f.tbAlterar->Click();
    ASSERT_TRUE(f.EmEdicao());
    EXPECT_TRUE(f.Edit1->Enabled());
    EXPECT_FALSE(f.tbBuscar->Enabled());
    EXPECT_EQ(f.StatusBar1->Panels()[1].Text(), QStringLiteral("Alterando"));
    // The three warnings in order, the focus going to the missing input.
    Responde(QStringLiteral("Informe o Estado de origem."), mrOk);
    grupo(99801);
    EXPECT_TRUE(f.Edit1->hasFocus());
    par("SP", "");
    Responde(QStringLiteral("Informe o Estado de Destino."), mrOk);
    grupo(99801);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    par("SP", "RJ");
    grupo(99801);
    par("DF", "GO");
    grupo(99802);
    par("MG", "SP");
    grupo(99803);
    EXPECT_EQ(q->RecordCount(), 3);
    EXPECT_EQ(linhas(), QString()); // nothing written before "Gravar"
    Imagem(f, QStringLiteral("FormEstGT-edicao.png"));
    f.tbGravar->Click();
    EXPECT_FALSE(f.EmEdicao());
    EXPECT_EQ(linhas(), QStringLiteral("DFGO=99802,MGSP=99803,SPRJ=99801"));
    EXPECT_TRUE(f.tbExcluir->Enabled());

    // An existing pair: alter puts its group in the input; the new group replaces it.
    f.tbAlterar->Click();
    Responde(QStringLiteral("Registro já existente. O que deseja fazer?"), mrYes);
    par("SP", "RJ");
    EXPECT_EQ(f.Edit3->Text(), QStringLiteral("99801"));
    EXPECT_EQ(f.EditGTDes->Text(), QStringLiteral("TRIBUTADO 18"));
    grupo(99802);
    EXPECT_EQ(q->RecordCount(), 3);
    f.tbGravar->Click();
    EXPECT_EQ(linhas(), QStringLiteral("DFGO=99802,MGSP=99803,SPRJ=99802"));

    // Esc gives up a deletion and an addition; what was saved meanwhile on this workstation and
    // on another stays.
    f.tbAlterar->Click();
    Responde(QStringLiteral("Registro já existente. O que deseja fazer?"), mrNo);
    Responde(QStringLiteral("Tem certeza que deseja excluir?"), mrYes);
    par("DF", "GO");
    EXPECT_EQ(q->RecordCount(), 2);
    par("PR", "SC");
    grupo(99801);
    ExecutaSQL(QStringLiteral("insert into gt (gtcod, gtdes) values (99810, 'OUTRA TELA')"));
    {
        TQuery outra(&TestDatabase::OutraEstacao());
        outra.SQL().SetText(QStringLiteral("insert into estgt values (99802, 99801, 'RS', 'SC', "
                                           "99801)"));
        outra.ExecSQL();
    }
    Responde(QStringLiteral("Deseja realmente desistir da operação?"), mrYes);
    QTest::keyClick(&f, Qt::Key_Escape);
    EXPECT_FALSE(f.EmEdicao());
    EXPECT_EQ(linhas(), QStringLiteral("DFGO=99802,MGSP=99803,RSSC=99801,SPRJ=99802"));
    EXPECT_EQ(q->RecordCount(), 4);
    EXPECT_EQ(Contagem(QStringLiteral("select count(*) from gt where gtcod = 99810")), 1);

    // A save the database refuses (the group deleted meanwhile): shown, editing goes on.
    f.tbAlterar->Click();
    par("AM", "AC");
    grupo(99803);
    ExecutaSQL(QStringLiteral("delete from estgt where estgtgtcod = 99803"));
    ExecutaSQL(QStringLiteral("delete from gt where gtcod = 99803"));
    dialogs.AnswerForm("TFormMens", mrOk);
    f.tbGravar->Click();
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    EXPECT_TRUE(f.EmEdicao());
    EXPECT_EQ(linhas(), QStringLiteral("DFGO=99802,RSSC=99801,SPRJ=99802"));
    Responde(QStringLiteral("Deseja realmente desistir da operação?"), mrYes);
    QTest::keyClick(&f, Qt::Key_Escape);
    EXPECT_EQ(q->RecordCount(), 3);

    // An empty list is refused; the editing mode goes on.
    f.tbAlterar->Click();
    while (!q->IsEmpty()) {
        Responde(QStringLiteral("Registro já existente. O que deseja fazer?"), mrNo);
        Responde(QStringLiteral("Tem certeza que deseja excluir?"), mrYes);
        f.DBGridColDblClick(f.DBGrid);
    }
    Responde(QStringLiteral("Informe ao menos uma Tributação Especial para o Produto: ARROZ GT "
                            "MARCA GT FARDO 10X1"),
             mrOk);
    f.tbGravar->Click();
    EXPECT_TRUE(f.EmEdicao());
    Responde(QStringLiteral("Deseja realmente desistir da operação?"), mrYes);
    QTest::keyClick(&f, Qt::Key_Escape);

    // Closing in editing mode: Cancelar stays; Sim saves and closes.
    f.tbAlterar->Click();
    par("BA", "SE");
    grupo(99801);
    Responde(QStringLiteral("Deseja salvar alterações antes de sair?"), mrCancel);
    f.Close();
    EXPECT_TRUE(f.EmEdicao());
    Responde(QStringLiteral("Deseja salvar alterações antes de sair?"), mrYes);
    f.Close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(FormEstGT.isNull());
    EXPECT_EQ(linhas(), QStringLiteral("BASE=99801,DFGO=99802,RSSC=99801,SPRJ=99802"));
}

// "Excluir" outside editing mode removes the product's whole list of this company; the other
// company's stays.
TEST_F(TelasGruposTributacaoTest, ExclusaoDasTributacoesEspeciaisDaEmpresa)
{
    ExecutaSQL(QStringLiteral("insert into estgt values (99803, 99801, 'SP', 'PR', 99801), "
                              "(99802, 99801, 'SP', 'RJ', 99802), (99802, 99801, 'SP', 'MG', "
                              "99802)"));
    TFormEstGT &f = AbreTelaAtiva(QStringLiteral("formestgt"), FormEstGT);
    TQuery *q = f.QueryEstGT;
    EscolheProduto(f);
    EXPECT_EQ(q->RecordCount(), 2);
    // "Excluir": the whole list of this company; the other company's stays.
    Responde(QStringLiteral("Tem certeza que deseja excluir?"), mrYes);
    f.tbExcluir->Click();
    EXPECT_EQ(linhas(), QString());
    EXPECT_TRUE(q->IsEmpty());
    EXPECT_FALSE(f.tbExcluir->Enabled());
    EXPECT_EQ(Contagem(QStringLiteral("select count(*) from estgt where estgtestempparcod = "
                                      "99803")),
              1);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

} // namespace
