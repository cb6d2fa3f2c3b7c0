// The receivables request screens: what a registered report receives from each (blanks, several
// codes, "Qualquer data", the spreadsheet form of the collection request, a decimal comma), and
// each screen opened by its key and printed to PDF as a user does.
#include "reports/tests/RelatoriosTestSupport.h"

#include "core/printing/DMImpressao.h"
#include "core/printing/RelatorioPrograma.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/RadioGroup.h"
#include "reports/FormRelCReceb.h"
#include "reports/RegistroRelatorios.h"
#include "shell/RegistroTelas.h"
#include "testsupport/PdfProbe.h"
#include "testsupport/SaidaTextoTeste.h"

#include <QDir>

namespace {

// Keeps what it is asked for: the report's name and its parameters.
class TRelatorioGravado : public TRelatorioPrograma
{
public:
    // The list is only borrowed through the pointer, so it must outlive this report and each use
    // of it.
    TRelatorioGravado(QString nome, QList<QStringList> *pedidos)
        : nome_(std::move(nome)), pedidos_(pedidos)
    {
    }
    // Records the request and hands back an empty document, so nothing needs to be drawn from the
    // database for the check.
    TReportDocument Documento(const TParametrosRelatorio &p) const override
    {
        Grava(p);
        return TReportDocument();
    }
    // The spreadsheet route records in the same form as the document route. The list does not tell
    // which of the two ran; only the report's name separates them.
    void Planilha(const TParametrosRelatorio &p, const QString &) const override { Grava(p); }

private:
    void Grava(const TParametrosRelatorio &p) const
    {
        // The name comes first, then "NAME=value" pairs in the order of the list below, whatever
        // order the screen used. A parameter that was not sent leaves no entry, so absence can be
        // tested apart from an empty value.
        QStringList pedido{nome_};
        for (const char *n :
             {"P_DTQD1", "P_DTDE1", "P_DTATE1", "P_TPDT1", "P_EMP", "P_CLI", "P_SIT", "P_VL",
              "P_VALOR", "P_TCTDOC", "P_STA", "P_CRFORN", "P_RENE", "P_AGRUP", "P_CLASSIF"}) {
            const QString nome = QString::fromLatin1(n);
            if (p.Presente(nome))
                pedido << nome + QLatin1Char('=') + p.Bruto(nome);
        }
        *pedidos_ << pedido;
    }

    QString nome_;
    // A pointer, because the report's methods are const and still have to append to the test's
    // list.
    QList<QStringList> *pedidos_;
};

class FormRelCRecebTest : public TelasRelatoriosTest
{
protected:
    // Every report of these screens recorded instead of drawn.
    void GravaPedidos()
    {
        // Each recorder gets the address of this fixture's list, so the requests of different
        // reports land in one sequence. Call this before clicking a print button.
        for (const char *nome :
             {"ov_creceb_aberto", "ov_creceb_aberto_cob", "ov_creceb_aberto_cob_excel",
              "ov_creceb_quitada", "ov_creceb_quitada_contabil"})
            RegistrarRelatorioJasper(
                QString::fromLatin1(nome),
                std::make_shared<TRelatorioGravado>(QString::fromLatin1(nome), &pedidos));
    }

    // The screen's global pointer is taken by reference and read only after the opening function
    // has run, since it is that function that fills it.
    template <class T> T *Abre(const char *chave, QPointer<T> &variavel)
    {
        AberturaTela(QString::fromLatin1(chave))();
        EXPECT_TRUE(variavel);
        return variavel.data();
    }

    // Grows by one entry per report run and is not cleared between screens, so indexes go on from
    // one screen to the next within a test.
    QList<QStringList> pedidos;
    TAreaDeTrabalhoTeste desktop;
};

// The parameters as the Part lists them, in their order, for blank filters.
TEST_F(FormRelCRecebTest, PedidoEmBranco)
{
    auto *f = Abre("formrelcrecebaberto", FormRelCRecebAberto);
    // One date fills the four %1 places below: both ends of both periods start as today.
    const QString hoje = Hoje().toString(QStringLiteral("yyyy-MM-dd"));
    QStringList pares;
    // Joining the pairs into one text makes their order part of the comparison, not just their
    // values.
    for (const auto &[nome, valor] : f->Pedido().Pares())
        pares << nome + QLatin1Char('=') + valor;
    EXPECT_EQ(pares.join(QLatin1Char(' ')),
              QStringLiteral("P_DTQD1=N P_DTDE1=%1 P_DTATE1=%1 P_DTQD2=N P_DTDE2=%1 P_DTATE2=%1 "
                             "P_EMP=0 P_CLI=0 P_GRUPOCLI=0 P_RCA=0 P_NF=0 P_DOCNUM=0 P_NNUM=0 "
                             "P_POSICAO=0 P_TCTDOC=Todos P_CARCOD=0 P_CONTAG=0 P_CARTCLI=0 "
                             "P_CRFORN=CRO P_CRVALE=CRV P_CRCLI=CRC P_COB=0 P_CART=0 P_SIT=0 "
                             "P_CUSTODIA=0 P_DEPOSITAR=0 P_ANTECIPAR=0 P_ANTECIPARPERIODO=0 "
                             "P_CC=0 P_AVALISTA=0 P_AGRUP=0 P_CLASSIF=0 P_AV=0 P_LOC=0 P_VL=0 "
                             "P_RENE=N")
                  .arg(hoje));
    EXPECT_GE(f->cbTipoCobranca->Items().Count(), 3); // "Todos", "BO", "DH" …
    EXPECT_EQ(f->cbTipoCobranca->Text(), QStringLiteral("Todos"));
}

// What a registered report receives from the screens' controls.
TEST_F(FormRelCRecebTest, PedidosDasTelas)
{
    GravaPedidos();
    const QString hoje = Hoje().toString(QStringLiteral("yyyy-MM-dd"));

    auto *a = Abre("formrelcrecebaberto", FormRelCRecebAberto);
    // With several companies the code box holds a word and the codes sit in the description box;
    // P_EMP must then carry "3,7,12".
    a->EditEmp->SetText(QStringLiteral("VÁRIOS"));
    a->EditEmpDes->SetText(QStringLiteral("3,7,12"));
    // "Qualquer data" only turns P_DTQD1 to S. The two dates are still sent, as today.
    a->Emissao.Qualquer->SetChecked(true);
    a->EditValor->SetText(QStringLiteral("10,5"));
    // SetText moves no focus, so the exit handler is called by hand. The typed "10,5" must reach
    // the report as 10.5.
    a->EditValor->OnExit(a->EditValor);
    // Unchecked sends P_CRFORN=0, where the blank request above sends CRO.
    a->chkCRFORN->SetChecked(false);
    a->cbAgrup->SetItemIndex(2);
    a->bbImprimir->Click();
    ASSERT_EQ(pedidos.size(), 1);
    EXPECT_EQ(pedidos.last().join(' '),
              QStringLiteral("ov_creceb_aberto P_DTQD1=S P_DTDE1=%1 P_DTATE1=%1 P_EMP=3,7,12 "
                             "P_CLI=0 P_SIT=0 P_VL=10.5 P_TCTDOC=Todos P_CRFORN=0 P_RENE=N "
                             "P_AGRUP=2 P_CLASSIF=0")
                  .arg(hoje));

    auto *c = Abre("formrelcrecebabertocob", FormRelCRecebAbertoCob);
    c->rgTipoconta->SetItemIndex(1);
    c->cbStatus->SetItemIndex(4);
    // Item 2 selects the spreadsheet report and item 0, further down, the ordinary one.
    c->rgFormato->SetItemIndex(2);
    // Queued before the click because the message appears during it. Only one is queued: the
    // second print, with format 0, is expected to show none.
    EsperaMensagem(QStringLiteral("Arquivo gerado com sucesso na sua Área de trabalho."),
                   MENS_INFORMACAO);
    c->bbImprimir->Click();
    c->rgFormato->SetItemIndex(0);
    c->bbImprimir->Click();
    // Entry 0 is still the first screen's request, so this screen's two prints are entries 1 and
    // 2.
    ASSERT_EQ(pedidos.size(), 3);
    EXPECT_TRUE(pedidos[1].first() == QLatin1String("ov_creceb_aberto_cob_excel"));
    // The spreadsheet request leaves P_SIT out altogether, although the same account type gives
    // P_SIT=1 in the ordinary one.
    EXPECT_FALSE(pedidos[1].join(' ').contains(QStringLiteral("P_SIT")));
    EXPECT_TRUE(pedidos[1].contains(QStringLiteral("P_STA=DR")));
    EXPECT_EQ(pedidos[2].first(), QStringLiteral("ov_creceb_aberto_cob"));
    EXPECT_TRUE(pedidos[2].contains(QStringLiteral("P_SIT=1")));

    auto *q = Abre("formrelcrecebquitado", FormRelCRecebQuitado);
    // This box changes which report is asked for, not just a parameter of it.
    q->chkRelContabil->SetChecked(true);
    // The date type is sent counting from one: item 1 becomes P_TPDT1=2.
    q->Data1.Tipo->SetItemIndex(1);
    q->cbTipoCobranca->SetItemIndex(5);
    q->cbStatus->SetItemIndex(1);
    q->EditValor->SetText(QStringLiteral("7,25"));
    q->EditValor->OnExit(q->EditValor);
    q->bbImprimir->Click();
    ASSERT_EQ(pedidos.size(), 4);
    EXPECT_EQ(pedidos[3].first(), QStringLiteral("ov_creceb_quitada_contabil"));
    for (const char *par : {"P_TPDT1=2", "P_TCTDOC=5", "P_STA=AN", "P_VALOR=7.25", "P_DTQD1=N"})
        EXPECT_TRUE(pedidos[3].contains(QString::fromLatin1(par))) << par;
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// As a user: each screen by its key, "&Imprimir" in PDF; the file on the desktop holds the
// report's rows. PNGs of the screens.
TEST_F(FormRelCRecebTest, ImprimeEmPDF)
{
    struct Caso
    {
        const char *Chave;
        const char *Titulo;
        const char *Trecho;
    };
    const Caso casos[] = {
        {"formrelcrecebaberto", "Contas a Receber em Aberto", "12%3"},
        {"formrelcrecebabertocob", "Contas a Receber em Aberto - Cobrança", "CLIENTE BETA"},
        {"formrelcrecebquitado", "Contas a Receber Quitadas", "B6"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.Chave);
        AberturaTela(QString::fromLatin1(c.Chave))();
        // Comparing through QByteArray compares the characters, not the addresses. The casts give
        // the three branches one common type, since each screen has its own class.
        TFormRelBase *f = c.Chave == QByteArray("formrelcrecebaberto")
                              ? static_cast<TFormRelBase *>(FormRelCRecebAberto.data())
                          : c.Chave == QByteArray("formrelcrecebabertocob")
                              ? static_cast<TFormRelBase *>(FormRelCRecebAbertoCob.data())
                              : static_cast<TFormRelBase *>(FormRelCRecebQuitado.data());
        ASSERT_TRUE(f);
        ASSERT_TRUE(f->findChild<TEdit *>(QStringLiteral("EditEmp")));
        QualquerDataEEmpresa(f);
        const QString pdf = GeraNaAreaDeTrabalho(f, 1, QString::fromLatin1(c.Chave));
        // Stops before the text is read if the file went anywhere but the test's desktop folder.
        ASSERT_TRUE(pdf.startsWith(desktop.Pasta())) << pdf.toStdString();
        const QString texto = PdfProbe::Text(pdf);
        EXPECT_TRUE(texto.contains(QString::fromUtf8(c.Titulo))) << texto.toStdString();
        EXPECT_TRUE(texto.contains(QString::fromUtf8(c.Trecho))) << texto.toStdString();
        EXPECT_TRUE(texto.contains(QStringLiteral("Empresa: 7100")));
        f->Close();
        ProcessaLiberacoes();
    }
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

} // namespace
