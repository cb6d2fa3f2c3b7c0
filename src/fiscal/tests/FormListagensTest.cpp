// The screens of the fiscal text listings as a user drives them: opened from the menu, the
// period check, "Arquivo" writing the desktop file and opening it, the printer dialog (cancelled,
// or a port with copies), a database failure shown with nothing delivered, and their pictures.
#include "core/forms/FormAguarde.h"
#include "core/printing/FormImpressoras.h"
#include "fiscal/RegistroTelasFiscal.h"
#include "fiscal/listings/FormListagemFiscal.h"
#include "fiscal/listings/ListagemCFOP.h"
#include "fiscal/listings/ListagemInventarioCredito.h"
#include "fiscal/tests/ListagensTestSupport.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Menus.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/SpinEdit.h"
#include "platform/ui/ToolBar.h"
#include "shell/MenuClassico.h"
#include "shell/RegistroTelas.h"

#include <QCoreApplication>
#include <QDir>
#include <QScopeGuard>

namespace {

using F = TFixtureFiscal;

class FormListagensTest : public ListagensTestBase
{
protected:
    void SetUp() override
    {
        ListagensTestBase::SetUp();
        LimpaRegistroTelas();
        RegistrarTelasFiscal();
    }

    void TearDown() override
    {
        delete FormLFListaCFOP.data();
        delete FormLFRegItem.data();
        delete FormLFRegInvCredito.data();
        ListagensTestBase::TearDown();
    }

    // The printer dialog answered with the port "LPT1" and `copias` copies, or cancelled.
    void RespondeImpressora(int copias, bool confirma = true)
    {
        dialogs.AnswerForm(QStringLiteral("TFormImpressoras"),
                           [copias, confirma](TForm &form) -> TModalResult {
                               auto &f = dynamic_cast<TFormImpressoras &>(form);
                               if (!confirma)
                                   return mrCancel;
                               f.ComboBox1->addItem(QStringLiteral("Matricial"));
                               const int i = f.ComboBox1->count() - 1;
                               while (f.ListPorta.size() <= i)
                                   f.ListPorta << QString();
                               f.ListPorta[i] = QStringLiteral("LPT1");
                               f.ComboBox1->setCurrentIndex(i);
                               f.SpinEdit1->SetValue(copias);
                               f.Button2->Click();
                               return mrNone;
                           });
    }

    static void Imagem(QWidget &tela, const QString &nome)
    {
        EXPECT_TRUE(tela.grab().save(QDir(QCoreApplication::applicationDirPath()).filePath(nome)));
    }

    // The CFOP screen on the fixture month's exits, species "NF".
    TFormLFListaCFOP *AbreCFOP()
    {
        AberturaTela(QStringLiteral("formlflistacfop"))();
        TFormLFListaCFOP *f = FormLFListaCFOP.data();
        f->DtInicio->SetDate(F::InicioMes());
        f->DtFim->SetDate(F::FimMes());
        f->RgNatureza->SetItemIndex(1);
        f->EditEspecie->SetText(QStringLiteral("NF"));
        return f;
    }
};

} // namespace

// The key and the classic items open the three screens with their inputs' defaults: the
// server's date, "Entrada", "Impressora", an empty "Página Inicial"; pictures of each.
TEST_F(FormListagensTest, AbremPeloMenu)
{
    QWidget janela;
    auto *raiz = CriaMenuClassico(&janela);
    AberturaTela(QStringLiteral("formlflistacfop"))();
    ASSERT_TRUE(FormLFListaCFOP);
    for (const char *item : {"contlfregsaiItem", "contlfreginvcred"}) {
        auto *m = raiz->findChild<TMenuItem *>(QString::fromLatin1(item));
        ASSERT_NE(m, nullptr) << item;
        m->trigger();
    }
    ASSERT_TRUE(FormLFRegItem);
    ASSERT_TRUE(FormLFRegInvCredito);
    const QDate hoje(2024, 4, 2);
    TFormLFListaCFOP &cfop = *FormLFListaCFOP;
    EXPECT_EQ(cfop.Caption().section(QStringLiteral(" - ["), 0, 0),
              QStringLiteral("Registro de Entradas/Saídas por CFOP"));
    EXPECT_EQ(cfop.DtInicio->Date(), hoje);
    EXPECT_EQ(cfop.DtFim->Date(), hoje);
    EXPECT_EQ(cfop.RgNatureza->ItemIndex(), 0);
    EXPECT_EQ(cfop.RgSaida->ItemIndex(), 0);
    EXPECT_TRUE(cfop.EditPaginaInicial->Text().isEmpty());
    EXPECT_EQ(FormLFRegItem->Caption().section(QStringLiteral(" - ["), 0, 0),
              QStringLiteral("Registro de Saídas por Item da Portaria e por CFOP"));
    EXPECT_EQ(FormLFRegInvCredito->Caption().section(QStringLiteral(" - ["), 0, 0),
              QStringLiteral("Registro de Inventário  - credito"));
    EXPECT_EQ(FormLFRegInvCredito->DtEstoque->Date(), hoje);
    EXPECT_EQ(FormLFRegInvCredito->tbGerar->objectName(), QStringLiteral("tbImprimir"));
    Imagem(cfop, QStringLiteral("FormLFListaCFOP.png"));
    Imagem(*FormLFRegItem, QStringLiteral("FormLFRegItem.png"));
    Imagem(*FormLFRegInvCredito, QStringLiteral("FormLFRegInvCredito.png"));
}

// An end before the start warns and puts the focus on the start; nothing is asked or written.
// A cancelled printer dialog writes nothing. "Arquivo" writes the desktop file and opens it
// once; a port with two copies receives the listing twice.
TEST_F(FormListagensTest, GerarPeloUsuario)
{
    TFormLFListaCFOP *f = AbreCFOP();
    f->show();
    f->DtFim->SetDate(QDate(2024, 2, 29));
    EsperaMensagem(QStringLiteral("A data de início está posterior a data de fim do período."));
    f->tbGerar->Click();
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    EXPECT_TRUE(f->DtInicio->hasFocus() || QApplication::focusWidget() == nullptr);
    f->DtFim->SetDate(F::FimMes());

    RespondeImpressora(1, false);
    f->tbGerar->Click();
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    EXPECT_FALSE(QFile::exists(Porta()));
    EXPECT_TRUE(QDir(area_.Pasta()).entryList(QDir::Files).isEmpty());

    f->RgSaida->SetItemIndex(1);
    f->EditPaginaInicial->SetText(QStringLiteral("5"));
    f->tbGerar->Click();
    const QString arquivo =
        area_.Arquivo(TListagemPeriodo::NomeArquivoPeriodo(F::InicioMes(), F::FimMes()));
    EXPECT_EQ(abridor_.Abertos, QStringList{arquivo});
    const TLeitorSaidaTexto leitor(LeArquivoListagem(arquivo));
    EXPECT_TRUE(leitor.Linha(1, 2).contains(QStringLiteral("REGISTRO  DE  SAIDAS  POR  CFOP")));
    EXPECT_TRUE(leitor.Linha(1, 5).startsWith(QStringLiteral("| Folha : 000005")));

    f->RgSaida->SetItemIndex(0);
    f->EditPaginaInicial->Clear();
    PortaFila();
    RespondeImpressora(2);
    f->tbGerar->Click();
    EXPECT_EQ(dialogs.PendingAnswers(), 0) << dialogs.LastShown().toStdString();
    const QByteArray duas = LeArquivoListagem(Porta());
    EXPECT_EQ(duas.count('\x0c'), 2);
    EXPECT_EQ(duas.count(TListagemTextoFiscal::ConfiguracaoPorta), 2);
    EXPECT_EQ(abridor_.Abertos.size(), 1);
}

// A database failure during the run: its error shown, no file (the earlier one kept), no
// viewer, the wait window closed. The inventory's screen prints to the file with "Listar
// somente o total".
TEST_F(FormListagensTest, FalhaDoBancoMostraOErro)
{
    TFormLFListaCFOP *f = AbreCFOP();
    f->RgSaida->SetItemIndex(1);
    ExecutaSQL(QStringLiteral("alter table nfi rename column nfivdescrat to nfivdescrat_fora"));
    {
        const auto restaura = qScopeGuard([] {
            ExecutaSQL(
                QStringLiteral("alter table nfi rename column nfivdescrat_fora to nfivdescrat"));
        });
        dialogs.Answer(mrOk, QStringLiteral("nfivdescrat"));
        f->tbGerar->Click();
        EXPECT_EQ(dialogs.PendingAnswers(), 0);
    }
    EXPECT_TRUE(QDir(area_.Pasta()).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(abridor_.Abertos.isEmpty());
    EXPECT_TRUE(FormAguarde.isNull());

    TFormLFRegInvCredito *inv = MostrarForm(FormLFRegInvCredito);
    ASSERT_NE(inv, nullptr);
    inv->DtEstoque->SetDate(QDate(2024, 3, 1));
    inv->CheckTotal->SetChecked(true);
    inv->RgSaida->SetItemIndex(1);
    inv->tbGerar->Click();
    const QString arquivo =
        area_.Arquivo(TListagemInventarioCredito::NomeArquivoData(QDate(2024, 3, 1)));
    EXPECT_EQ(abridor_.Abertos, QStringList{arquivo});
    EXPECT_EQ(TLeitorSaidaTexto(LeArquivoListagem(arquivo)).Linhas(1).size(), 13);
}
