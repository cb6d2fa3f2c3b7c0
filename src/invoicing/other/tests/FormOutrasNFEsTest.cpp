// "Saída de Outras NFs" driven as a user: the work copy offered at the opening, items typed on
// the entry panel reaching the database one by one, the place of exit of a partner abroad.
#include "invoicing/other/FormOutrasNFEs.h"
#include "../../tests/TelasFaturamentoTestSupport.h"
#include "core/listings/FormL2.h"
#include "invoicing/other/GravacaoOutrasNFEs.h"
#include "invoicing/other/NotaOutrasNFEs.h"
#include "platform/db/TDataSource.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Memo.h"
#include "platform/ui/StatusBar.h"
#include "testsupport/VisualizadorTeste.h"

#include <QKeyEvent>

using namespace faturamento_teste;

namespace {

class FormOutrasNFEsTest : public TelaFaturamentoTest
{
protected:
    static constexpr int Remessa = 7211;
    static constexpr int Exterior = 7212; // a client abroad

    void SetUp() override
    {
        TelaFaturamentoTest::SetUp();
        Operacao(Remessa, "S", "G", "opnftopnfcod = 'RE', opnfsit = 'A', opnfdes = 'REMESSA'");
        Sequencia(Remessa, 100);
        ExecutaSQL(QStringLiteral("insert into uf (ufsigla, ufdes) values ('EX', 'EXTERIOR'), "
                                  "('SP', 'SAO PAULO') on conflict do nothing"));
        ExecutaSQL(QStringLiteral("insert into mun (muncod, mundes, munufsigla) values (9999999, "
                                  "'EXTERIOR', 'EX'), (3550308, 'SAO PAULO', 'SP') on conflict "
                                  "do nothing"));
        ExecutaSQL(QStringLiteral("insert into par (parcod, pardes, parmuncod) values (:0, "
                                  "'CLIENTE EXTERIOR', 9999999) on conflict do nothing"),
                   Exterior);
        ExecutaSQL(QStringLiteral("insert into cli (cliparcod) values (:0) on conflict do "
                                  "nothing"),
                   Exterior);
        ExecutaSQL(QStringLiteral("update par set parmuncod = 3550308 where parcod = :0"), Cliente);
        for (int p : {7401, 7402, 7403})
            embalagens.push_back(Produto(p, {1}, 500)[0]);
        TributacaoBasica({7401, 7402, 7403});
    }

    // Types a product on the entry panel and confirms it with Enter on the additional info.
    void LancaProduto(TFormOutrasNFEs &t, int produto, const QString &qtde)
    {
        Digita(t.Edit10, QString::number(produto));
        t.EditValor->setFocus(); // leaving Edit10 settles the product and its packaging
        ASSERT_EQ(t.EditUveDes->Text(), QStringLiteral("EMB 1"));
        Digita(t.EditValor, QStringLiteral("4,50"));
        Digita(t.EditQtde, qtde);
        Digita(t.EditCSTIPI, QStringLiteral("53"));
        Digita(t.EditInfAdc, QStringLiteral("ITEM"));
        QTest::keyClick(t.EditInfAdc, Qt::Key_Return);
    }

    static int ItensRascunho()
    {
        return Inteiro(QStringLiteral("select count(*) from nfi where nfinfcod = :0"),
                       TNotaOutrasNFEs::ChaveRascunho());
    }

    std::vector<int> embalagens;
};

TEST_F(FormOutrasNFEsTest, DigitaItensNoRascunhoEMostraLocalDeSaida)
{
    auto &t = Abre(QStringLiteral("formoutrasnfes"), FormOutrasNFEs);
    EXPECT_EQ(t.windowTitle().left(19), QStringLiteral("Saída de Outras NFs"));
    Clica(t.tbNovo);
    ASSERT_TRUE(t.Nota->EmEdicao());

    // a partner abroad enables the place of exit; another disables it
    Digita(t.DBEditParCod, QString::number(Exterior));
    t.DBEditOpnfCod->setFocus();
    EXPECT_TRUE(t.GroupBoxLocalSaida->isEnabled());
    Digita(t.DBEditParCod, QString::number(Cliente));
    t.DBEditOpnfCod->setFocus();
    EXPECT_FALSE(t.GroupBoxLocalSaida->isEnabled());
    EXPECT_EQ(t.EditParDes->Text(), QStringLiteral("CLIENTE FATURAMENTO"));

    Digita(t.DBEditOpnfCod, QString::number(Remessa));
    t.DBEditDtSai->setFocus();
    EXPECT_EQ(t.EditOpNFDes->Text(), QStringLiteral("REMESSA - G"));
    EXPECT_EQ(t.cbModelo->Text(), QStringLiteral("01 - Formulário")); // status "G"

    LancaProduto(t, 7401, QStringLiteral("3"));
    EXPECT_EQ(ItensRascunho(), 1); // the first item wrote header and item
    LancaProduto(t, 7402, QStringLiteral("2"));
    LancaProduto(t, 7403, QStringLiteral("1"));
    EXPECT_EQ(ItensRascunho(), 3);
    EXPECT_EQ(t.StatusBar1->Panels()[3].Text(), QStringLiteral("Qtde. Itens: 3"));
    EXPECT_EQ(t.StatusBar1->Panels()[4].Text(), QStringLiteral("Valor Total: 27,00"));
    EXPECT_DOUBLE_EQ(Numero(QStringLiteral("select nfvl from nf where nfcod = :0"),
                            TNotaOutrasNFEs::ChaveRascunho()),
                     27);
    EXPECT_EQ(t.DBGrid2->DataSource()->DataSet()->RecordCount(), 3);
    Grava(t, QStringLiteral("FormOutrasNFEs.png"));
    Grava(*t.DBGrid2, QStringLiteral("FormOutrasNFEsItens.png"));

    // an item already launched offers alter, delete or cancel: cancelled, the entry is cleared
    Digita(t.Edit10, QStringLiteral("7401"));
    dialogs.AnswerForm("TFormMens", [](TForm &) { return TModalResult(mrCancel); });
    t.EditValor->setFocus();
    EXPECT_TRUE(t.Edit10->Text().isEmpty());

    // Esc leaves the work copy; closing with No deletes it
    Responde(QStringLiteral("Deseja salvar alterações antes de sair?"), mrNo);
    t.Close();
    EXPECT_EQ(ItensRascunho(), 0);
}

TEST_F(FormOutrasNFEsTest, AberturaOfereceORascunhoDoUsuario)
{
    {
        TNotaOutrasNFEs nota;
        nota.Novo();
        nota.QueryNF->FieldByName(QStringLiteral("nfparcod")).SetAsInteger(Cliente);
        nota.QueryNF->FieldByName(QStringLiteral("nfopnfcod")).SetAsInteger(Remessa);
        nota.CarregaOperacao(Remessa);
        TItemOutrasNFEs i;
        i.Produto = 7401;
        i.Embalagem = embalagens[0];
        i.Multiplicador = 1;
        i.Quantidade = QStringLiteral("2");
        i.Valor = 4;
        i.QtdeDisponivel = 500;
        i.CSTIPI = QStringLiteral("53");
        nota.ConfirmaItem(i);
    }
    Responde(QStringLiteral("Existe uma nota sendo digitada, deseja recuperar?"), mrYes);
    auto &t = Abre(QStringLiteral("formoutrasnfes"), FormOutrasNFEs);
    EXPECT_EQ(t.StatusBar1->Panels()[3].Text(), QStringLiteral("Qtde. Itens: 1"));
    EXPECT_EQ(t.StatusBar1->Panels()[4].Text(), QStringLiteral("Valor Total: 8,00"));
    EXPECT_TRUE(t.tbEditar->isEnabled());
    t.Close();
    EXPECT_EQ(ItensRascunho(), 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    Responde(QStringLiteral("Existe uma nota sendo digitada, deseja recuperar?"), mrNo);
    auto &t2 = Abre(QStringLiteral("formoutrasnfes"), FormOutrasNFEs);
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from nf where nfcod = :0"),
                      TNotaOutrasNFEs::ChaveRascunho()),
              0);
    t2.Close();
}

// Gravar on the screen: the invoice gets number 101, its header edits and observation; Imprimir
// asks the viewer for "ov_mapa_sep_nf" with its key; Duplicar opens a copy in the user's work
// copy with every item column of the source, which Gravar numbers 102.
TEST_F(FormOutrasNFEsTest, GravaDuplicaEImprime)
{
    ExecutaSQL(QStringLiteral("update opnf set opnf_nao_mov_est = 'N' where opnfcod = :0"),
               Remessa);
    auto &t = Abre(QStringLiteral("formoutrasnfes"), FormOutrasNFEs);
    Clica(t.tbNovo);
    Digita(t.DBEditParCod, QString::number(Cliente));
    t.DBEditOpnfCod->setFocus();
    Digita(t.DBEditOpnfCod, QString::number(Remessa));
    t.DBEditDtSai->setFocus();
    LancaProduto(t, 7401, QStringLiteral("3"));
    LancaProduto(t, 7402, QStringLiteral("2"));
    t.MemoObs->SetText(QStringLiteral("REMESSA PARA CONSERTO"));
    t.EditUF->SetText(QStringLiteral("SP"));
    Responde(QStringLiteral("Nota fiscal gravada com sucesso."));
    Clica(t.tbGravar);
    const int nf = Inteiro(QStringLiteral("select nfcod from nf where nfnum = 101"));
    ASSERT_GT(nf, 0);
    EXPECT_FALSE(t.Nota->EmEdicao());
    EXPECT_EQ(t.Nota->QueryNF->FieldByName(QStringLiteral("nfcod")).AsInteger(), nf);
    EXPECT_EQ(
        Texto(QStringLiteral("select nfobs || ' ' || nfufsigla from nf where nfcod = :0"), nf),
        QStringLiteral("REMESSA PARA CONSERTO SP"));
    EXPECT_EQ(ItensRascunho(), 0);
    EXPECT_DOUBLE_EQ(Estoque(7401), 497);
    EXPECT_TRUE(t.tbEditar->isEnabled());
    EXPECT_TRUE(t.tbDuplicar->isEnabled());

    // Imprimir: the viewer stand-in records the request
    QString texto;
    {
        TVisualizadorTeste visualizador;
        Clica(t.tbImprimir);
        ASSERT_EQ(visualizador.Iniciados.size(), 1);
        texto = visualizador.Iniciados[0].join(QLatin1Char(' '));
    }
    EXPECT_TRUE(texto.contains(QStringLiteral("ov_mapa_sep_nf"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("P_NFCOD=") + QString::number(nf)))
        << texto.toStdString();

    // Duplicar, then Gravar: a new key and number, the items equal to the source's
    Clica(t.tbDuplicar);
    EXPECT_TRUE(t.Nota->EmEdicao());
    EXPECT_TRUE(t.Nota->Duplicada);
    EXPECT_EQ(ItensRascunho(), 2);
    Responde(QStringLiteral("Nota fiscal gravada com sucesso."));
    Clica(t.tbGravar);
    const int copia = Inteiro(QStringLiteral("select nfcod from nf where nfnum = 102"));
    ASSERT_GT(copia, nf);
    EXPECT_FALSE(t.Nota->Duplicada);
    const QString itens = QStringLiteral(
        "select string_agg(concat_ws('|', nfiseq, nfiprocod, nfiuvecod, nfiqtde, nfivl, "
        "nfivlunit, nficustoreal, nficstipicod, nfiinfadprod, nfipuvecod), ';' order by nfiseq) "
        "from nfi where nfinfcod = :0");
    EXPECT_EQ(Texto(itens, copia), Texto(itens, nf));
    EXPECT_DOUBLE_EQ(Estoque(7401), 494);
    t.Close();
}

// Leaving the quantity proposes the item's taxes from its tax row: a pauta of 2,50 on 4 units at
// 18 % gives base 10,00 and ICMS 1,80, the same after leaving the rate edit; the confirmed item
// carries them with the row's CFOP.
TEST_F(FormOutrasNFEsTest, PropoeTributosAoSairDaQuantidade)
{
    ExecutaSQL(QStringLiteral("update est set estvlpautaicms = 2.5 where estprocod = 7401"));
    auto &t = Abre(QStringLiteral("formoutrasnfes"), FormOutrasNFEs);
    Clica(t.tbNovo);
    Digita(t.DBEditParCod, QString::number(Cliente));
    t.DBEditOpnfCod->setFocus();
    Digita(t.DBEditOpnfCod, QString::number(Remessa));
    t.DBEditDtSai->setFocus();
    Digita(t.Edit10, QStringLiteral("7401"));
    t.EditValor->setFocus();
    Digita(t.EditValor, QStringLiteral("4,50"));
    Digita(t.EditQtde, QStringLiteral("4"));
    t.EditCSTIPI->setFocus(); // leaves the quantity
    const auto edit = [&t](const char *coluna) {
        return t.EditsTributos.value(QString::fromLatin1(coluna))->Text();
    };
    EXPECT_EQ(edit("nficfopcod"), QStringLiteral("5102"));
    EXPECT_EQ(edit("nfialiqicms"), QStringLiteral("18,00"));
    EXPECT_EQ(edit("nfibcicms"), QStringLiteral("10,00"));
    EXPECT_EQ(edit("nfivlicms"), QStringLiteral("1,80"));
    t.EditAliqICMS->setFocus();
    t.EditCSTIPI->setFocus(); // leaves the rate
    EXPECT_EQ(edit("nfibcicms"), QStringLiteral("10,00"));
    EXPECT_EQ(edit("nfivlicms"), QStringLiteral("1,80"));
    Grava(t, QStringLiteral("FormOutrasNFEsTributos.png"));

    Digita(t.EditCSTIPI, QStringLiteral("53"));
    Digita(t.EditInfAdc, QStringLiteral("ITEM"));
    QTest::keyClick(t.EditInfAdc, Qt::Key_Return);
    EXPECT_EQ(Texto(QStringLiteral("select nficfopcod || ' ' || nfibcicms || ' ' || nfivlicms "
                                   "|| ' ' || nfivlpautaicms from nfi where nfinfcod = :0"),
                    TNotaOutrasNFEs::ChaveRascunho()),
              QStringLiteral("5102 10.0000 1.8000 2.5000"));
    Responde(QStringLiteral("Deseja salvar alterações antes de sair?"), mrNo);
    t.Close();
}

// Buscar lists saved invoices (never a work copy) and loads the one chosen; Editar is refused
// for an NF-e the authority answered and allowed otherwise.
TEST_F(FormOutrasNFEsTest, BuscaEEditaComRecusa)
{
    QList<int> salvas;
    for (int n = 0; n < 2; ++n) {
        TNotaOutrasNFEs nota;
        nota.Novo();
        nota.QueryNF->FieldByName(QStringLiteral("nfparcod")).SetAsInteger(Cliente);
        nota.QueryNF->FieldByName(QStringLiteral("nfopnfcod")).SetAsInteger(Remessa);
        nota.CarregaOperacao(Remessa);
        TItemOutrasNFEs i;
        i.Produto = 7401;
        i.Embalagem = embalagens[0];
        i.Multiplicador = 1;
        i.Quantidade = QStringLiteral("2");
        i.Valor = 4;
        i.QtdeDisponivel = 500;
        i.CSTIPI = QStringLiteral("53");
        nota.ConfirmaItem(i);
        if (n == 1)
            break; // the second stays a work copy
        TDadosGravacaoOutrasNFEs d;
        d.Nota = TNotaOutrasNFEs::ChaveRascunho();
        d.Empresa = Empresa;
        d.Usuario = Usuario;
        salvas << GravaOutrasNFEs(d, nullptr).Codigo;
    }
    Responde(QStringLiteral("Existe uma nota sendo digitada, deseja recuperar?"), mrYes);
    auto &t = Abre(QStringLiteral("formoutrasnfes"), FormOutrasNFEs);
    QList<int> listadas;
    dialogs.AnswerForm("TFormL2", [&listadas, &salvas](TForm &form) -> TModalResult {
        auto &d = dynamic_cast<TFormL2 &>(form);
        TDataSet *c = d.Consulta();
        for (c->First(); !c->Eof(); c->Next())
            listadas << c->Fields(0).AsInteger();
        EXPECT_TRUE(c->Locate(QStringLiteral("nfcod"), Variant(salvas[0])));
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(d.DBGridB, &enter);
        return mrNone;
    });
    Clica(t.tbSelecionar);
    EXPECT_EQ(listadas, salvas);
    EXPECT_EQ(t.Nota->QueryNF->FieldByName(QStringLiteral("nfnum")).AsInteger(), 101);
    EXPECT_EQ(t.StatusBar1->Panels()[3].Text(), QStringLiteral("Qtde. Itens: 1"));

    ExecutaSQL(QStringLiteral("update conf set conf_usa_nfe = 'S' where confempparcod = :0"),
               Empresa);
    ExecutaSQL(QStringLiteral("update opnf set opnfsta = 'GC', opnfesp = 'NF' where opnfcod = :0"),
               Remessa);
    ExecutaSQL(QStringLiteral("update nfe set nfe_infprot_nprot = '135' where nfenfcod = :0"),
               salvas[0]);
    Responde(QStringLiteral("Não é possível alterar a nota.\r\nEssa nota já foi enviada para "
                            "receita."));
    Clica(t.tbEditar);
    EXPECT_FALSE(t.Nota->EmEdicao());
    ExecutaSQL(QStringLiteral("update nfe set nfe_infprot_nprot = null where nfenfcod = :0"),
               salvas[0]);
    Clica(t.tbEditar);
    EXPECT_TRUE(t.Nota->EmEdicao());
    t.Nota->Cancela();
    t.Close();
}

} // namespace
