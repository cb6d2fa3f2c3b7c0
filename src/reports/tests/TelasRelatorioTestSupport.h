#pragma once

// The request screens as a user drives them, over any data fixture `Base`: screens opened by
// form key as the menu does, the print manager's strings kept by a recording manager, a
// recording report for the viewer requests, and a case printed from its screen to PDF and to a
// workbook on the test Desktop.
#include "core/forms/FormMens.h"
#include "core/printing/DMImpressao.h"
#include "core/printing/RelatorioPrograma.h"
#include "core/tests/FormsTestSupport.h"
#include "platform/ui/Button.h"
#include "platform/ui/RadioGroup.h"
#include "printing/RegistroImpressao.h"
#include "printing/manager/FormGerImpr.h"
#include "reports/FormRelBase.h"
#include "reports/RegistroRelatorios.h"
#include "reports/tests/RelatoriosTestSupport.h"
#include "shell/RegistroTelas.h"
#include "testsupport/PdfProbe.h"
#include "testsupport/PlanilhaLida.h"
#include "testsupport/SaidaTextoTeste.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>

#include <functional>

// A report printed from its screen: the screen's key, what the user sets, the button clicked
// (none: "&Imprimir"), the file's name, texts of the PDF (the first also in the workbook), and
// whether the print manager answers.
struct TCasoImpressaoRel
{
    const char *Chave;
    std::function<void(TFormRelBase *)> Faz;
    const char *Arquivo;
    QStringList Textos;
    bool Gerenciador = false;
    const char *Botao = nullptr;
};

// A screen's request: its key, its caption, what the user sets, and the pairs it sends, in order.
struct TCasoPedidoRel
{
    const char *Chave, *Titulo;
    std::function<void(TFormRelBase *)> Faz;
    QString Pares;
};

template <class Base> class TelasRelatorioTest : public Base
{
protected:
    void SetUp() override
    {
        Base::SetUp();
        LimpaRegistroTelas();
        RegistrarTelasRelatorios();
        RegistrarRelatoriosPrograma();
        anterior_ = TDMImpressao::MostraRelatorio;
        TDMImpressao::MostraRelatorio = [](const TReportDocument &) {};
        // The print manager's strings, as the screens send them.
        RegistrarGerenciadorImpressao([this](const QString &operacao, const QString &parametros) {
            gerenciador << operacao + QLatin1Char('|') + parametros;
            return true;
        });
    }
    void TearDown() override
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *f = qobject_cast<TFormRelBase *>(w))
                delete f;
        RegistrarGerenciadorImpressao(nullptr);
        TDMImpressao::MostraRelatorio = anterior_;
        RegistrarRelatoriosPrograma();
        Base::TearDown();
    }

    // The screen of the key, opened as the menu does.
    TFormRelBase *Abre(const QString &chave)
    {
        AberturaTela(chave)();
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *f = qobject_cast<TFormRelBase *>(w); f && f->isVisible())
                return f;
        return nullptr;
    }

    static void Fecha(TFormRelBase *f)
    {
        f->Close();
        ProcessaLiberacoes();
    }

    // A request's pairs as "NAME=value" joined by blanks.
    static QString Juntos(const QList<QPair<QString, QString>> &pares)
    {
        QStringList r;
        for (const auto &[nome, valor] : pares)
            r << nome + QLatin1Char('=') + valor;
        return r.join(QLatin1Char(' '));
    }

    // Each case's screen opened, set and asked for its request's pairs.
    void ConferePedidos(const QList<TCasoPedidoRel> &casos)
    {
        for (const auto &c : casos) {
            SCOPED_TRACE(c.Chave);
            TFormRelBase *f = Abre(QString::fromLatin1(c.Chave));
            ASSERT_TRUE(f);
            EXPECT_EQ(f->Caption(), QString::fromUtf8(c.Titulo));
            c.Faz(f);
            EXPECT_EQ(Juntos(f->Pedido().Pares()).toStdString(), c.Pares.toStdString());
            Fecha(f);
        }
    }

    // The print-manager string's pairs, decoded.
    static QStringList Pares(const QString &parametros)
    {
        QStringList pares;
        for (const QString &p : parametros.split(QLatin1Char('&')))
            pares << QUrl::fromPercentEncoding(p.toUtf8());
        return pares;
    }

    // Each case to PDF (pdftotext, page 1 kept as PNG, the screen as PNG) and to a workbook
    // (openpyxl), through the real print manager where the case says so.
    void ImprimeCasos(const QList<TCasoImpressaoRel> &casos)
    {
        TAreaDeTrabalhoTeste desktop;
        RegistrarTelasImpressao();
        int n = 0;
        for (const auto &c : casos) {
            SCOPED_TRACE(c.Arquivo);
            for (const bool planilha : {false, true}) {
                TFormRelBase *f = Abre(QString::fromLatin1(c.Chave));
                ASSERT_TRUE(f);
                c.Faz(f);
                if (!planilha)
                    SalvaImagem(
                        *f, QStringLiteral("%1-%2.png").arg(QString::fromLatin1(c.Chave)).arg(++n));
                if (c.Gerenciador)
                    this->dialogs.AnswerForm(
                        QStringLiteral("TFormGerImpr"), [planilha](TForm &form) {
                            auto &d = dynamic_cast<TFormGerImpr &>(form);
                            d.RGFormato->SetItemIndex(planilha ? 1 : 2);
                            d.BtnImprimir->Click();
                            return d.ModalResult() == mrNone ? mrOk : d.ModalResult();
                        });
                else
                    f->rgFormato->SetItemIndex(planilha ? 2 : 1);
                this->EsperaMensagem(
                    QStringLiteral("Arquivo gerado com sucesso na sua Área de trabalho."),
                    MENS_INFORMACAO);
                TBitBtn *botao =
                    c.Botao ? f->findChild<TBitBtn *>(QString::fromLatin1(c.Botao)) : f->bbImprimir;
                ASSERT_TRUE(botao);
                botao->Click();
                const QString arquivo = UltimoArquivoRelatorioPrograma();
                EXPECT_TRUE(arquivo.startsWith(desktop.Pasta() + QLatin1Char('/') +
                                               QString::fromLatin1(c.Arquivo) + QLatin1Char(' ')))
                    << arquivo.toStdString();
                if (planilha) {
                    EXPECT_TRUE(arquivo.endsWith(QStringLiteral(".xlsx")));
                    const QString linhas = QString::fromUtf8(
                        QJsonDocument(LeXLSX(arquivo).value(QStringLiteral("rows")).toArray())
                            .toJson(QJsonDocument::Compact));
                    EXPECT_TRUE(linhas.contains(c.Textos.first())) << linhas.toStdString();
                } else {
                    EXPECT_TRUE(arquivo.endsWith(QStringLiteral(".pdf")));
                    const QString texto = PdfProbe::Text(arquivo);
                    for (const QString &t : c.Textos)
                        EXPECT_TRUE(texto.contains(t)) << t.toStdString() << "\n"
                                                       << texto.toStdString();
                    PdfProbe::SaveArtefact(arquivo, 1, QString::fromLatin1(c.Arquivo));
                }
                Fecha(f);
            }
        }
        EXPECT_EQ(this->dialogs.PendingAnswers(), 0);
    }

    QList<TParametrosRelatorio> pedidos;
    QStringList gerenciador;

private:
    std::function<void(const TReportDocument &)> anterior_;
};
