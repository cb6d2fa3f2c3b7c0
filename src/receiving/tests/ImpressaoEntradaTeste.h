#pragma once

// What the tests of the entry screens' "&Imprimir" share: the printer-kind and printer dialogs
// answered, the page reports recorded (read back as PDF text) and the draft print recorded.
#include "core/data/ConsultaSQL.h"
#include "core/printing/DMImpressao.h"
#include "core/printing/FormImpressoras.h"
#include "platform/print/TReportDocument.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/Panel.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/ScriptedDialogs.h"
#include "platform/ui/ToolBar.h"
#include "sales/FaturamentoPVVarejo.h"
#include "sales/FormEscolheImpr.h"
#include "testsupport/PdfProbe.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace impressao_entrada_teste {

// The printer-kind dialog answered with its item 0 ("Impressora Matricial") or 1 ("Impressora
// Jato de Tinta").
inline void RespondeTipo(TScriptedDialogs &dialogs, int item)
{
    dialogs.AnswerForm(QStringLiteral("TFormEscolheImpr"), [item](TForm &form) {
        dynamic_cast<TFormEscolheImpr &>(form).RadioGroup1->SetItemIndex(item);
        return mrOk;
    });
}

// The printer dialog answered "to a file"; its message must be `mensagem`.
inline void RespondeImpressora(TScriptedDialogs &dialogs, const QString &mensagem)
{
    dialogs.AnswerForm(QStringLiteral("TFormImpressoras"), [mensagem](TForm &form) -> TModalResult {
        auto &f = dynamic_cast<TFormImpressoras &>(form);
        EXPECT_EQ(f.PanelMensagem->Caption(), mensagem);
        f.CheckArq->SetChecked(true);
        f.Button2->Click();
        return mrNone;
    });
}

// The page reports shown while it lives.
class TRelatoriosGravados
{
public:
    TRelatoriosGravados()
    {
        anterior_ = TDMImpressao::MostraRelatorio;
        TDMImpressao::MostraRelatorio = [this](const TReportDocument &d) { Lista << d; };
    }
    ~TRelatoriosGravados() { TDMImpressao::MostraRelatorio = anterior_; }
    TRelatoriosGravados(const TRelatoriosGravados &) = delete;
    TRelatoriosGravados &operator=(const TRelatoriosGravados &) = delete;

    // The text of report `i` saved as PDF; its first page kept as the artefact `artefato` when
    // one is named.
    QString TextoPdf(qsizetype i, const QString &artefato = QString()) const
    {
        QTemporaryDir pasta;
        const QString pdf = pasta.filePath(QStringLiteral("entrada.pdf"));
        Lista.at(i).SaveToPdf(pdf);
        if (!artefato.isEmpty())
            PdfProbe::SaveArtefact(pdf, 1, artefato);
        return PdfProbe::Text(pdf);
    }

    QList<TReportDocument> Lista;

private:
    std::function<void(const TReportDocument &)> anterior_;
};

// The draft print registered while it lives, recording what it was handed and whether `botao`
// (when given) was enabled while it printed.
class TRascunhoGravado
{
public:
    explicit TRascunhoGravado(std::function<TToolButton *()> botao = {})
    {
        TImpressoesVendas impressoes;
        impressoes.ImprimeRascunhoNF = [this, botao](const std::vector<TChaveNotaPV> &notas,
                                                     const QString &impressora, bool total,
                                                     bool copias) {
            BotaoDurante = botao && botao() && botao()->Enabled();
            Notas = notas;
            Porta = impressora;
            MostraTotal = total;
            Autorizacao = copias;
        };
        RegistrarImpressoesVendas(impressoes);
    }
    ~TRascunhoGravado() { LimpaImpressoesVendas(); }
    TRascunhoGravado(const TRascunhoGravado &) = delete;
    TRascunhoGravado &operator=(const TRascunhoGravado &) = delete;

    // It was handed one entry, number `numero` of series "1" of `parceiro` in `empresa`, a port
    // and the goods receipt's flags (the count shown, no authorization copies), with the button
    // disabled while it printed.
    void ConfereEntrada(int numero, int parceiro, int empresa) const
    {
        ASSERT_EQ(Notas.size(), 1u);
        EXPECT_EQ(Notas[0].Numero, numero);
        EXPECT_EQ(Notas[0].Serie, QStringLiteral("1"));
        EXPECT_EQ(Notas[0].Parceiro, parceiro);
        EXPECT_EQ(Notas[0].Empresa, empresa);
        EXPECT_FALSE(Porta.isEmpty());
        EXPECT_TRUE(MostraTotal);
        EXPECT_FALSE(Autorizacao);
        EXPECT_FALSE(BotaoDurante);
    }

    std::vector<TChaveNotaPV> Notas;
    QString Porta;
    bool MostraTotal = false, Autorizacao = true, BotaoDurante = true;
};

// The test company (5001) with an address in Campinas-SP, phone and fax, as its page reports'
// header prints them.
inline void EnderecoEmpresaTeste()
{
    for (const char *sql :
         {"insert into mun (muncod, mundes, munufsigla) values (5999, 'Campinas', 'SP') on "
          "conflict do nothing",
          "update par set parmuncod = 5999, parrua = 'AV. BRASIL 500', parbai = 'GUANABARA', "
          "parcep = '13073000', parfone = '1932320000', parfax = '1932320001', parierg = "
          "'244111222113' where parcod = 5001"})
        ExecutaSQL(QString::fromLatin1(sql));
}

// Every text of `esperados` in `texto`.
inline void ContemTextos(const QString &texto, std::initializer_list<const char *> esperados)
{
    for (const char *esperado : esperados)
        EXPECT_TRUE(texto.contains(QString::fromUtf8(esperado))) << esperado << "\n"
                                                                 << texto.toStdString();
}

} // namespace impressao_entrada_teste
