// The supplier return screen as the clerk uses it: supplier, operation and reason typed, the
// entry invoice chosen in the entry-invoice list, quantities typed per item and lot (a refused
// one stays typed), the header frozen once items are loaded, the instalments, the save, the
// stored return shown and its map printed.
#include "../../../invoicing/tests/TelasFaturamentoTestSupport.h"
#include "DevolucaoNotaEntradaTestSupport.h"

#include "core/rules/OperacaoFiscal.h"
#include "invoicing/returns/FormLNF.h"
#include "platform/db/TMemTable.h"
#include "platform/db/TQuery.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/MaskEdit.h"
#include "platform/ui/Memo.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/StatusBar.h"
#include "receiving/imports/FormNFDev.h"
#include "receiving/imports/RegistroTelasImportacao.h"
#include "testsupport/VisualizadorTeste.h"

using namespace devolucao_entrada_teste;

namespace {

class FormNFDevTest : public TelaFaturamentoTestBase<DevolucaoNotaEntradaTest>
{
protected:
    void SetUp() override
    {
        TelaFaturamentoTestBase<DevolucaoNotaEntradaTest>::SetUp();
        RegistrarTelasImportacao();
        a = ProdutoMarca(871);
        b = ProdutoMarca(872);
        entrada = Entrada(71);
        Linha(entrada, 1, 871, a, 10, 100);
        Linha(entrada, 2, 872, b, 4, 80);
        LoteEntrada(entrada, 2, 872, b, 8701, 4);
        ExecutaSQL(QStringLiteral("update est set estqtde = 2 where estprocod = 871"));
    }

    static void Informa(TEdit *edit, const QString &texto, QWidget *proximo)
    {
        QApplication::setActiveWindow(edit->window());
        Digita(edit, texto);
        proximo->setFocus();
        QCoreApplication::processEvents();
    }

    // Novo, the header typed and the entry invoice chosen in the list.
    TFormNFDev &Cabecalho(int operacao = OpDevolucao, const QString &aviso = QString())
    {
        TFormNFDev &t = Abre(QStringLiteral("formnfdev"), FormNFDev);
        t.resize(1100, 700);
        Clica(t.tbNovo);
        Informa(t.nfparcod, QString::number(FornecedorDev), t.nfopnfcod);
        Informa(t.nfopnfcod, QString::number(operacao), t.nfmotivdevolnfcod);
        Informa(t.nfmotivdevolnfcod, QString::number(MotivoDev), t.Mnfobs);
        dialogs.AnswerForm("TFormLNF", [](TForm &f) {
            auto &d = static_cast<TFormLNF &>(f);
            EXPECT_TRUE(d.QueryNF->Locate(QStringLiteral("nfnum"), 71));
            return mrOk;
        });
        if (!aviso.isEmpty())
            Responde(aviso);
        SafeCall(t.bbLnf, [&t] { t.bbLnf->Click(); });
        return t;
    }

    // The quantities typed on the current row of `d` and posted.
    static void Quantidade(TDataSet &d, double qtde, double pend = 0)
    {
        d.Edit();
        d.FieldByName(QStringLiteral("qtde_devol")).SetAsFloat(qtde);
        d.FieldByName(QStringLiteral("qtdepend_devol")).SetAsFloat(pend);
        SafeCall(nullptr, [&d] { d.Post(); });
    }

    int a = 0, b = 0, entrada = 0;
};

TEST_F(FormNFDevTest, DevolucaoDigitadaGravadaEImpressa)
{
    TFormNFDev &t = Cabecalho();
    EXPECT_EQ(t.EditFornDes->Text(), QStringLiteral("FORNECEDOR"));
    EXPECT_EQ(t.EditTDVNFDes->Text(), QStringLiteral("AVARIA"));
    EXPECT_EQ(t.nfdevolnum->Text(), QStringLiteral("71"));
    EXPECT_TRUE(t.Mnfobs->Text().startsWith(
        QStringLiteral("Nota de Devolução referente à Nota: 71  Serie:1  De: ")));
    ASSERT_EQ(t.QueryNFI->RecordCount(), 2);
    t.PageControl1->SetActivePage(t.TabItens);

    // above the stock: refused, the typed quantity stays for correction
    ASSERT_TRUE(t.QueryNFI->Locate(QStringLiteral("nfiprocod"), 871));
    Responde(QStringLiteral("Qtde. Devol.:3,00\r\nQtde.       :2,00"));
    Quantidade(*t.QueryNFI, 3);
    EXPECT_EQ(t.QueryNFI->State(), dsEdit);
    EXPECT_DOUBLE_EQ(t.QueryNFI->FieldByName(QStringLiteral("qtde_devol")).AsFloat(), 3);
    // Enter posts the row from any column (here the code's)
    t.DBGridNFEntr->SetSelectedIndex(0);
    t.DBGridNFEntr->setFocus();
    t.QueryNFI->FieldByName(QStringLiteral("qtde_devol")).SetAsFloat(2);
    QTest::keyClick(t.DBGridNFEntr, Qt::Key_Return);
    EXPECT_EQ(t.QueryNFI->State(), dsBrowse);
    EXPECT_DOUBLE_EQ(t.QueryNFI->FieldByName(QStringLiteral("qtde_devol")).AsFloat(), 2);
    EXPECT_FALSE(t.GroupLotes->isVisible());

    // the item with a lot: its lot shown, both typed
    ASSERT_TRUE(t.QueryNFI->Locate(QStringLiteral("nfiprocod"), 872));
    EXPECT_TRUE(t.GroupLotes->isVisible());
    EXPECT_EQ(t.QueryNFILote->RecordCount(), 1);
    Responde(QStringLiteral("Quantidade disponível para devolução!"));
    Quantidade(*t.QueryNFILote, 5);
    Quantidade(*t.QueryNFILote, 3);
    Quantidade(*t.QueryNFI, 3);
    EXPECT_EQ(t.StatusBar1->Panels()[2].Text(), QStringLiteral("Total: 80,00"));
    Grava(t, QStringLiteral("NFDevItens.png"));

    // rows are neither inserted nor deleted by hand
    SafeCall(nullptr, [&t] { t.QueryNFI->Append(); });
    EXPECT_EQ(t.QueryNFI->RecordCount(), 2);

    Clica(t.tbGravar);
    EXPECT_FALSE(t.Inserindo());
    const int nf = t.NotaMostrada();
    EXPECT_EQ(t.nfnum->Text(), QStringLiteral("501"));
    EXPECT_EQ(teste::Texto(QStringLiteral("select string_agg(nfiseq || ':' || nfiprocod || ':' || "
                                          "nfiqtde, ' ' order by nfiseq) from nfi where nfinfcod "
                                          "= :0"),
                           nf),
              QStringLiteral("1:871:2 2:872:3"));
    EXPECT_EQ(teste::Texto(QStringLiteral("select nfiloteqtde from nfilote where nfilotenfcod = "
                                          ":0"),
                           nf),
              QStringLiteral("3"));
    EXPECT_EQ(t.QueryNFI->RecordCount(), 2);
    EXPECT_TRUE(t.nfparcod->ReadOnly());
    Grava(t, QStringLiteral("NFDevGravada.png"));

    QString texto;
    {
        TVisualizadorTeste visualizador({QStringLiteral("ov_mapa_devolforn")});
        Clica(t.tbImprimir);
        ASSERT_EQ(visualizador.Iniciados.size(), 1);
        texto = visualizador.Iniciados[0].join(QLatin1Char(' '));
    }
    EXPECT_TRUE(texto.contains(QStringLiteral("ov_mapa_devolforn"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("P_NFCOD=") + QString::number(nf)))
        << texto.toStdString();
}

// Supplier and operation cannot change once items are loaded; an invoice whose item has no
// return CFOP under an operation without CFOPs is not taken.
TEST_F(FormNFDevTest, CabecalhoTravadoECargaDesfeita)
{
    TFormNFDev &t = Cabecalho();
    ASSERT_EQ(t.QueryNFI->RecordCount(), 2);
    Responde(QStringLiteral("O fornecedor não pode ser alterado quando se tem item lançado!"));
    Informa(t.nfparcod, QStringLiteral("7001"), t.nfmotivdevolnfcod);
    EXPECT_EQ(t.nfparcod->Text(), QString::number(FornecedorDev));
    Responde(QStringLiteral("A operação da nota não pode ser alterada quando se tem item "
                            "lançado!"));
    Informa(t.nfopnfcod, QString::number(OpSemCfop), t.nfmotivdevolnfcod);
    EXPECT_EQ(t.nfopnfcod->Text(), QString::number(OpDevolucao));
    Responde(QStringLiteral("Deseja realmente desistir da operação?"), mrYes);
    QTest::keyClick(&t, Qt::Key_Escape);

    TFormNFDev &u =
        Cabecalho(OpSemCfop, QStringLiteral("Não é possivel prosseguir com a devolução."));
    EXPECT_EQ(u.QueryNFI->RecordCount(), 0);
    EXPECT_TRUE(u.nfdevolnum->Text().isEmpty());
    EXPECT_TRUE(u.nfdevolserie->Text().isEmpty());
}

// Instalments: one typed with the number of another replaces it; all renumbered 1..n by due
// date; stored as the receivable title.
TEST_F(FormNFDevTest, ParcelasRenumeradasPorVencimento)
{
    ExecutaSQL(QStringLiteral("update conf set conf_perm_cpr_nfdev = 'S' where confempparcod = "
                              ":0"),
               Empresa);
    ExecutaSQL(QStringLiteral("update opnf set opnfcpr = 'S' where opnfcod = :0"), OpDevolucao);
    TFormNFDev &t = Cabecalho();
    EXPECT_TRUE(t.EditParc->isEnabled());
    // titles allowed and no instalment typed: asked, No stores nothing
    ASSERT_TRUE(t.QueryNFI->Locate(QStringLiteral("nfiprocod"), 871));
    Quantidade(*t.QueryNFI, 1);
    Responde(QStringLiteral("nenhuma parcela foi lançada. \r\nDeseja lançar mesmo assim ?"), mrNo);
    Clica(t.tbGravar);
    EXPECT_TRUE(t.Inserindo());
    const auto parcela = [&t](const char *n, const char *valor, const char *vencimento) {
        t.EditParc->SetText(QString::fromLatin1(n));
        t.EditTCCod->SetText(QString::number(CobrancaDev));
        t.Edit17->SetText(QString::fromLatin1(valor));
        t.MkVenc->SetText(QString::fromLatin1(vencimento));
        return t.IncluiParcela();
    };
    Responde(QStringLiteral("O valor deve ser maior que zero."));
    EXPECT_FALSE(parcela("1", "", "10/03/2099"));
    EXPECT_TRUE(parcela("1", "30,00", "10/03/2099"));
    EXPECT_TRUE(parcela("2", "20,00", "10/02/2099"));
    EXPECT_TRUE(parcela("1", "25,00", "10/04/2099")); // number 1 is now the February one
    QStringList v;
    for (t.QueryCPRPg->First(); !t.QueryCPRPg->Eof(); t.QueryCPRPg->Next())
        v << t.QueryCPRPg->FieldByName(QStringLiteral("cprpgcod")).AsString() + QLatin1Char(':') +
                 t.QueryCPRPg->FieldByName(QStringLiteral("cprpgv")).AsString();
    EXPECT_EQ(v, (QStringList{QStringLiteral("1:30"), QStringLiteral("2:25")}));
    Clica(t.tbGravar);
    EXPECT_EQ(teste::Texto(QStringLiteral("select string_agg(p.cprpgcod || ':' || p.cprpgv, ' ' "
                                          "order by p.cprpgcod) from cpr c join cprpg p on "
                                          "p.cprpgcprcod = c.cprcod where c.cprnfcod = :0"),
                           t.NotaMostrada()),
              QStringLiteral("1:30.00 2:25.00"));
    EXPECT_EQ(t.QueryCPRPg->RecordCount(), 2);
}

} // namespace
