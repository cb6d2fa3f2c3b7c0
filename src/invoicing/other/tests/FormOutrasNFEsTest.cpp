// "Saída de Outras NFs" driven as a user: the work copy offered at the opening, items typed on
// the entry panel reaching the database one by one, the place of exit of a partner abroad.
#include "invoicing/other/FormOutrasNFEs.h"
#include "../../tests/TelasFaturamentoTestSupport.h"
#include "core/listings/FormL.h"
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
#include "platform/ui/SpeedButton.h"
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

    // Novo, then the partner and the operation typed on the header.
    void NovoCabecalho(TFormOutrasNFEs &t, int parceiro = Cliente)
    {
        Clica(t.tbNovo);
        Digita(t.DBEditParCod, QString::number(parceiro));
        t.DBEditOpnfCod->setFocus();
        Digita(t.DBEditOpnfCod, QString::number(Remessa));
        t.DBEditDtSai->setFocus();
    }

    // The next listing chooses the row whose second column (the packaging) is `embalagem`, or
    // is cancelled when it is 0; `titulo` receives the title of that column.
    void EscolheNaLista(int embalagem, QString *titulo = nullptr)
    {
        dialogs.AnswerForm("TFormL", [=](TForm &form) -> TModalResult {
            auto &lista = dynamic_cast<TFormL &>(form);
            TQuery &q = *lista.Consulta();
            if (titulo)
                *titulo = q.Fields(1).FieldName();
            if (embalagem <= 0)
                return mrCancel;
            EXPECT_TRUE(q.Locate(q.Fields(1).FieldName(), embalagem));
            lista.DBGridBDblClick(lista.DBGridB);
            return mrNone;
        });
    }

    // The user's work copy with one item (2 × 4,00 of 7401), typed without the screen.
    void RascunhoUmItem()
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
    RascunhoUmItem();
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

// Esc gives up the header's editing (asked first) and leaves the work copy with its items and
// the observation typed on the header: a second Esc closes the screen without a question, the
// next opening recovers the copy with its observation, and the first item of Novo replaces it.
TEST_F(FormOutrasNFEsTest, EscMantemORascunhoComObservacao)
{
    const QString obs = QStringLiteral("DEVOLVER ATE SEXTA");
    {
        auto &t = Abre(QStringLiteral("formoutrasnfes"), FormOutrasNFEs);
        NovoCabecalho(t);
        Digita(t.MemoObs, obs);
        LancaProduto(t, 7401, QStringLiteral("3"));
        LancaProduto(t, 7402, QStringLiteral("2"));
        EXPECT_EQ(Texto(QStringLiteral("select nfobs from nf where nfcod = :0"),
                        TNotaOutrasNFEs::ChaveRascunho()),
                  obs);
        Responde(QStringLiteral("Deseja realmente desistir da operação?"), mrYes);
        QTest::keyClick(&t, Qt::Key_Escape);
        EXPECT_FALSE(t.Nota->EmEdicao());
        EXPECT_EQ(dialogs.PendingAnswers(), 0);
        QTest::keyClick(&t, Qt::Key_Escape); // nothing under edit: closes without asking
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_TRUE(FormOutrasNFEs.isNull());
    EXPECT_EQ(ItensRascunho(), 2);

    Responde(QStringLiteral("Existe uma nota sendo digitada, deseja recuperar?"), mrYes);
    auto &t = Abre(QStringLiteral("formoutrasnfes"), FormOutrasNFEs);
    EXPECT_EQ(t.MemoObs->Text(), obs);
    EXPECT_EQ(t.StatusBar1->Panels()[3].Text(), QStringLiteral("Qtde. Itens: 2"));
    ASSERT_TRUE(t.DBEditParCod->hasFocus()); // closed over the recovered items
    NovoCabecalho(t); // the partner was closed over the recovered items, the new invoice has none
    EXPECT_EQ(t.Nota->QueryNF->FieldByName(QStringLiteral("nfparcod")).AsInteger(), Cliente);
    EXPECT_EQ(ItensRascunho(), 2); // replaced only when the new invoice is first written
    LancaProduto(t, 7403, QStringLiteral("1"));
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(nfiprocod::text, ',') || ' ' || "
                                   "coalesce(max(nfobs), '-') from nfi join nf on nfcod = nfinfcod "
                                   "where nfinfcod = :0"),
                    TNotaOutrasNFEs::ChaveRascunho()),
              QStringLiteral("7403 -"));
    Responde(QStringLiteral("Deseja salvar alterações antes de sair?"), mrNo);
    t.Close();
}

// The product listings of the entry panel: a space in Edit10, an unknown code, a product with
// two packagings (the packaging listing), the mode button cancelled and "Listagem de Produtos"
// without a partner.
TEST_F(FormOutrasNFEsTest, ListagensDeProdutosEEmbalagens)
{
    const std::vector<int> duas = Produto(7404, {1, 12}, 240);
    ExecutaSQL(QStringLiteral("update pro set proncm = '12345678' where procod = 7404"));
    auto &t = Abre(QStringLiteral("formoutrasnfes"), FormOutrasNFEs);
    Clica(t.tbNovo);
    Digita(t.Edit10, QStringLiteral("7401"));
    Responde(QStringLiteral("Informe a Empresa Origem desta nota fiscal."));
    t.bbPro2->Click();
    EXPECT_TRUE(t.Edit10->Text().isEmpty());
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    Digita(t.DBEditParCod, QString::number(Cliente));
    t.DBEditOpnfCod->setFocus();
    Digita(t.DBEditOpnfCod, QString::number(Remessa));
    t.DBEditDtSai->setFocus();

    struct Caso
    {
        const char *digitado; // " ": a space in the empty edit
        int escolha;          // index into the packagings below; -1 cancels the listing
        const char *coluna;   // the listing's packaging column
        const char *produto, *embalagem, *multiplicador;
    };
    const std::vector<int> opcoes{embalagens[1], embalagens[2], duas[1]};
    const Caso casos[] = {
        {" ", 0, "codigo_embalagem", "7402", "EMB 1", "1"},
        {"999999", 1, "codigo_embalagem", "7403", "EMB 1", "1"},
        {"7404", 2, "embalagem", "7404", "EMB 12", "12"},
        {"7404", -1, "embalagem", "7404", "", ""},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.digitado);
        QString coluna;
        EscolheNaLista(c.escolha < 0 ? 0 : opcoes[c.escolha], &coluna);
        t.Edit10->setFocus();
        if (QLatin1String(c.digitado) == QLatin1String(" "))
            QTest::keyClick(t.Edit10, Qt::Key_Space);
        else
            Digita(t.Edit10, QString::fromLatin1(c.digitado));
        t.EditValor->setFocus();
        EXPECT_EQ(dialogs.PendingAnswers(), 0);
        EXPECT_EQ(coluna.toLower(), QString::fromLatin1(c.coluna));
        EXPECT_EQ(t.Edit10->Text(), QString::fromLatin1(c.produto));
        EXPECT_EQ(t.EditUveDes->Text(), QString::fromLatin1(c.embalagem));
        EXPECT_EQ(t.EditMult->Text(), QString::fromLatin1(c.multiplicador));
        if (*c.embalagem) {
            EXPECT_EQ(t.EditProDes->Text(), QStringLiteral("PRODUTO ") + t.Edit10->Text());
        }
    }

    // the mode button's listing cancelled leaves the entry as it was; a choice settles the
    // product and its packaging, and the item so chosen is confirmed like a typed one
    Digita(t.Edit10, QStringLiteral("7401"));
    t.EditValor->setFocus();
    ASSERT_EQ(t.EditUveDes->Text(), QStringLiteral("EMB 1"));
    EscolheNaLista(0);
    t.bbPro->Click();
    EXPECT_EQ(t.Edit10->Text(), QStringLiteral("7401"));
    EXPECT_EQ(t.EditProDes->Text(), QStringLiteral("PRODUTO 7401"));
    EXPECT_EQ(t.EditUveCod->Text(), QString::number(embalagens[0]));
    EscolheNaLista(duas[0]);
    t.bbPro->Click();
    EXPECT_EQ(t.Edit10->Text(), QStringLiteral("7404"));
    EXPECT_EQ(t.EditQtdeDisp->Text(), QStringLiteral("240"));
    Digita(t.EditQtde, QStringLiteral("2"));
    Digita(t.EditCSTIPI, QStringLiteral("53"));
    Digita(t.EditInfAdc, QStringLiteral("ITEM"));
    QTest::keyClick(t.EditInfAdc, Qt::Key_Return);
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(nfiprocod || '/' || nfiuvecod, ',') from "
                                   "nfi where nfinfcod = :0"),
                    TNotaOutrasNFEs::ChaveRascunho()),
              QStringLiteral("7404/") + QString::number(duas[0]));
    Responde(QStringLiteral("Deseja salvar alterações antes de sair?"), mrNo);
    t.Close();
}

// The header edits outside the dataset (here the place of exit) go into the work copy with its
// items and come back with it at the next opening, the place of exit enabled again.
TEST_F(FormOutrasNFEsTest, RascunhoRecuperadoComLocalDeSaida)
{
    ExecutaSQL(QStringLiteral("insert into lp (lpdes, lpuf, lpempparcod) values ('EX', 'EX', :0)"),
               Empresa);
    ExecutaSQL(QStringLiteral("insert into trib (tribregtribcod, tribuforig, tribufdest, tribncm, "
                              "tribgtcod) values (7301, 'GO', 'EX', '12345678', 7321)"));
    {
        auto &t = Abre(QStringLiteral("formoutrasnfes"), FormOutrasNFEs);
        NovoCabecalho(t, Exterior);
        ASSERT_TRUE(t.GroupBoxLocalSaida->isEnabled());
        Digita(t.EditUF, QStringLiteral("EX"));
        Digita(t.EditMun, QStringLiteral("9999999"));
        LancaProduto(t, 7401, QStringLiteral("3"));
        EXPECT_EQ(Texto(QStringLiteral("select concat_ws('|', nfufsigla, nfmuncod) from nf where "
                                       "nfcod = :0"),
                        TNotaOutrasNFEs::ChaveRascunho()),
                  QStringLiteral("EX|9999999"));
        t.Nota->Cancela(); // as Esc does: the work copy stays
        t.Close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    Responde(QStringLiteral("Existe uma nota sendo digitada, deseja recuperar?"), mrYes);
    auto &t = Abre(QStringLiteral("formoutrasnfes"), FormOutrasNFEs);
    EXPECT_EQ(t.EditUF->Text(), QStringLiteral("EX"));
    EXPECT_EQ(t.EditUFDes->Text(), QStringLiteral("EXTERIOR"));
    EXPECT_EQ(t.EditMun->Text(), QStringLiteral("9999999"));
    EXPECT_TRUE(t.GroupBoxLocalSaida->isEnabled());
    EXPECT_EQ(t.StatusBar1->Panels()[3].Text(), QStringLiteral("Qtde. Itens: 1"));
    t.Close();
}

// Gravar on the screen: the invoice gets number 101, its header edits and observation; Imprimir
// asks the viewer for "ov_mapa_sep_nf" with its key; Duplicar opens a copy in the user's work
// copy with every item column of the source, which Gravar numbers 102.
TEST_F(FormOutrasNFEsTest, GravaDuplicaEImprime)
{
    ExecutaSQL(QStringLiteral("update opnf set opnf_nao_mov_est = 'N' where opnfcod = :0"),
               Remessa);
    auto &t = Abre(QStringLiteral("formoutrasnfes"), FormOutrasNFEs);
    NovoCabecalho(t);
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
        TVisualizadorTeste visualizador({QStringLiteral("ov_mapa_sep_nf")});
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
    NovoCabecalho(t);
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
        RascunhoUmItem();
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
