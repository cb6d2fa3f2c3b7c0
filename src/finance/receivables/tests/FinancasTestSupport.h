#pragma once

// What the finance tests share besides the values they read back (testsupport/ValoresLidos.h):
// the reports a screen shows, caught and read back from their PDF; and, for the two title
// screens (receivable and payable, both on TFormTitulo), the instalments generated through the
// division dialog, the instalments as text and the panel's instalment recorded.
#include "core/data/ConsultaSQL.h"
#include "core/forms/ControladorCadastro.h"
#include "core/printing/DMImpressao.h"
#include "finance/receivables/FormDivParc.h"
#include "finance/receivables/FormTitulo.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/print/TReportDocument.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Keys.h"
#include "platform/ui/MaskEdit.h"
#include "platform/ui/ScriptedDialogs.h"
#include "testsupport/PdfProbe.h"
#include "testsupport/ValoresLidos.h"

#include <QDate>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>

namespace financas_teste {

using teste::DataBR;
using teste::Inteiro;
using teste::Numero;
using teste::Texto;

// The statements run in their order (the rows a fixture needs).
inline void Executa(std::initializer_list<const char *> sqls)
{
    for (const char *sql : sqls)
        ExecutaSQL(QString::fromLatin1(sql));
}

// The reports shown while it lives (TDMImpressao::MostraRelatorio as it was, after it).
class TRelatoriosMostrados
{
public:
    TRelatoriosMostrados() : anterior_(TDMImpressao::MostraRelatorio)
    {
        TDMImpressao::MostraRelatorio = [this](const TReportDocument &d) { Mostrados << d; };
    }
    ~TRelatoriosMostrados() { TDMImpressao::MostraRelatorio = anterior_; }
    TRelatoriosMostrados(const TRelatoriosMostrados &) = delete;
    TRelatoriosMostrados &operator=(const TRelatoriosMostrados &) = delete;

    // The text of the one report shown, saved as the PDF `arquivo`; a failure (and an empty
    // text) when there was not exactly one.
    QString TextoUnico(const QString &arquivo) const
    {
        EXPECT_EQ(Mostrados.size(), 1);
        if (Mostrados.size() != 1)
            return QString();
        QTemporaryDir pasta;
        const QString pdf = pasta.filePath(arquivo);
        Mostrados.first().SaveToPdf(pdf);
        return PdfProbe::Text(pdf);
    }

    QList<TReportDocument> Mostrados;

private:
    std::function<void(const TReportDocument &)> anterior_;
};

// Each of `esperados` is in `texto` (each one missing, a failure that names it).
inline void EsperaTextos(const QString &texto, std::initializer_list<const char *> esperados)
{
    for (const char *esperado : esperados)
        EXPECT_TRUE(texto.contains(QString::fromUtf8(esperado))) << esperado << "\n"
                                                                 << texto.toStdString();
}

// The title screen kept in `tela` (created, shown and given every right when there is none).
template <class Tela> Tela *TelaTitulo(QPointer<Tela> &tela)
{
    if (!tela) {
        tela = CreateForm<Tela>();
        tela->Show();
        tela->Cadastro()->DefinePrivilegios(true, true, true);
    }
    return tela;
}

// A field of the title on a title screen.
inline TField &CampoTitulo(TFormTitulo &f, const char *nome)
{
    return f.QueryCPR->FieldByName(QString::fromLatin1(nome));
}

// "Qt.Parcelas" set to `quantidade` and Enter: the division dialog answered with the collection
// type, the first due date, the interval and the same-day option; `antesDoEnter` scripts what
// the division asks besides.
inline void GeraParcelas(TScriptedDialogs &dialogs, TFormTitulo &f, int tipoCobranca,
                         const QString &quantidade, const QDate &primeiro, int intervalo,
                         bool mesmoDia, const std::function<void()> &antesDoEnter = {})
{
    f.EditQtdePar->SetText(quantidade);
    dialogs.AnswerForm(QStringLiteral("FormDivParc"), [=](TForm &form) {
        auto &d = dynamic_cast<TFormDivParc &>(form);
        d.EditTCCod->SetText(QString::number(tipoCobranca));
        d.DtVenc->SetDate(primeiro);
        d.EditDias->SetText(QString::number(intervalo));
        d.CheckMesmodia->SetChecked(mesmoDia);
        d.bbOk->Click();
        return mrNone;
    });
    if (antesDoEnter)
        antesDoEnter();
    int tecla = VK_RETURN;
    f.EditQtdeParKeyDown(f.EditQtdePar, tecla, {});
}

// The instalments in the grid: "number value dd/MM/yyyy" in row order.
inline QString Parcelas(TFormTitulo &f)
{
    QStringList r;
    TQuery &p = *f.QueryCPRPg;
    for (p.First(); !p.Eof(); p.Next())
        r << QStringLiteral("%1 %2 %3")
                 .arg(p.FieldByName(QStringLiteral("cprpgcod")).AsInteger())
                 .arg(p.FieldByName(QStringLiteral("cprpgv")).AsFloat(), 0, 'f', 2)
                 .arg(teste::DataBR(
                     p.FieldByName(QStringLiteral("cprpgdvenc")).AsDateTime().date()));
    return r.join(QStringLiteral(", "));
}

// The panel's instalment (its number, value, collection type and due date, the competence that
// date too), recorded with Enter in the competence date.
inline void LancaParcela(TFormTitulo &f, int tipoCobranca, const QString &numero,
                         const QString &valor, const QDate &venc)
{
    f.EditParcela->SetText(numero);
    f.Edit2->SetText(valor);
    f.EditTCCod->SetText(QString::number(tipoCobranca));
    f.MEditVenc->SetText(teste::DataBR(venc));
    f.MkEditComp->SetText(teste::DataBR(venc));
    f.LancaParcela();
}

} // namespace financas_teste
