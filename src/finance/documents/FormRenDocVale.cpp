/*
 * Turns the general renegotiation screen into the one for vouchers. The constructor hides and
 * renames controls the base has already created, and the overrides answer the base's questions
 * about titles, refused statuses, saving rules, the value filter and the checks on a new row.
 * FormCreate wraps the debtor's exit handler, so leaving the field with another debtor runs the
 * selection, with parceiroSelecionado_ remembering the last one.
 */
#include "finance/documents/FormRenDocVale.h"

#include "core/data/ConsultaSQL.h"
#include "core/forms/FormMens.h"
#include "finance/receivables/FiltroSelecao.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"

#include <QGridLayout>
#include <QLabel>

#include <utility>

QPointer<TFormRenDocVale> FormRenDocVale;

namespace {

// Hides a filter control of the base with its label.
void EscondeFiltro(QWidget *controle)
{
    // The label is found by its buddy link among all the labels under the same parent; one without
    // that link stays visible, and a control without a parent is hidden alone.
    controle->setVisible(false);
    if (QWidget *pai = controle->parentWidget())
        for (QLabel *rotulo : pai->findChildren<QLabel *>())
            if (rotulo->buddy() == controle)
                rotulo->setVisible(false);
}

} // namespace

// The base constructor has run by now, so its controls can be changed here.
TFormRenDocVale::TFormRenDocVale(QWidget *parent) : TFormRenDoc(parent)
{
    setObjectName(QStringLiteral("FormRenDocVale"));
    // What the vouchers' screen has not: the settlement shortcut, the number filters and the
    // client credit.
    ToolButton4->setVisible(false);
    for (QWidget *w : {static_cast<QWidget *>(EditNF), static_cast<QWidget *>(EditDoc),
                       static_cast<QWidget *>(Editnn), static_cast<QWidget *>(EditObsBoleto)})
        EscondeFiltro(w);
    // The columns are hidden, not removed, which keeps the indexes of the others valid.
    for (int coluna : {ColCreditoLancado, ColCreditoBaixado})
        DBGrid2->Columns()[coluna]->SetVisible(false);
    GroupBoxDocumentos->SetCaption(QStringLiteral("Vales a Receber"));
    GroupBoxNovos->SetCaption(QStringLiteral("Vales e Recibos"));
    for (const auto &[barra, rotulos] :
         {std::pair{StatusSelect,
                    QStringList{QStringLiteral("Qt Documentos selecionados"),
                                QStringLiteral("Valor Total Documentos selecionados")}},
          std::pair{StatusLanc, QStringList{QStringLiteral("Qt Documentos lançados"),
                                            QStringLiteral("Valor Total Documentos lançados")}}})
        for (int i = 0; i < 2; ++i) {
            // The captions sit in panels 0 and 2; panels 1 and 3 stay as the base left them.
            TStatusPanel &painel = barra->Panels()[2 * i];
            painel.SetText(rotulos.at(i));
            painel.SetWidth(i == 0 ? 180 : 240);
        }
}

void TFormRenDocVale::FormCreate(QObject *sender)
{
    TFormRenDoc::FormCreate(sender);
    // A debtor typed and left selects at once (after its lookup).
    const auto saida = EditDev->OnExit;
    // The base's handler is copied before being replaced and runs first, so the text is read after
    // the lookup. With "15" selected, leaving again with "15 " does nothing, while clearing the
    // field selects again.
    EditDev->OnExit = [this, saida](QObject *s) {
        if (saida)
            saida(s);
        const QString parceiro = EditDev->Text().trimmed();
        if (parceiro == parceiroSelecionado_)
            return;
        // Stored before the selection, so that a second exit event raised while it runs returns at
        // once.
        parceiroSelecionado_ = parceiro;
        tbSelecionarClick(tbSelecionar);
    };
}

QString TFormRenDocVale::TituloJanela() const
{
    return QStringLiteral("Renegociação de Títulos");
}

QString TFormRenDocVale::TituloPainel() const
{
    return QStringLiteral("RENEGOCIAÇÃO DE VALES");
}

QStringList TFormRenDocVale::StatusRecusados() const
{
    return {QStringLiteral("RN"), QStringLiteral("BA"), QStringLiteral("EX")};
}

// Fields not set here keep the defaults of TRegrasRenegociacao.
TRegrasRenegociacao TFormRenDocVale::Regras() const
{
    TRegrasRenegociacao r;
    r.RecusaValorEConta = false;
    r.MoveCredito = false;
    r.ValorLiquido = false;
    r.TextoTotaisDiferentes =
        QStringLiteral("Soma total das parcelas não confere com a soma total dos documentos.");
    r.ContaMovimento = QStringLiteral("RETORNO DE VALE");
    r.EsvaziaNossoNumeroBoleto = true;
    return r;
}

// The column passed by the base is ignored. As the match is on text, "12,5" also finds 112.5, and
// a value must be typed without a thousands point.
void TFormRenDocVale::FiltroValor(TFiltroSelecao &filtro, const QString &,
                                  const QString &texto) const
{
    // The typed text anywhere in the value as text ("12,5" as "12.5").
    filtro.Contem(QStringLiteral("cast(d.docv as varchar(254))"),
                  texto.trimmed().replace(QLatin1Char(','), QLatin1Char('.')));
}

// Checks run in order and stop at the first refusal.
void TFormRenDocVale::VerificaNovoDocumento(TDataSet &d)
{
    // Abort leaves by exception, so nothing after a refusal runs and no return is needed.
    const auto recusa = [&d](const char *campo, const char *mensagem) {
        MostraMensagem(QString::fromUtf8(mensagem), MENS_ADVERTENCIA);
        d.FieldByName(QString::fromLatin1(campo)).FocusControl();
        Abort();
    };
    // A field holding just spaces counts as empty.
    const auto vazio = [&d](const char *campo) {
        return d.FieldByName(QString::fromLatin1(campo)).AsString().trimmed().isEmpty();
    };
    const QString tipo = RetornaValorSQL(QStringLiteral("select tctdoc from tc where tccod=:0"),
                                         d.FieldByName(QStringLiteral("doctccod")).Value())
                             .AsString()
                             .trimmed();
    // "CH" is in this list too, so a cheque is asked for its number before its bank data.
    if (QStringList({QStringLiteral("CH"), QStringLiteral("DP"), QStringLiteral("NP"),
                     QStringLiteral("BO")})
            .contains(tipo) &&
        vazio("docnum"))
        recusa("docnum", "Informe o Documento.");
    if (d.FieldByName(QStringLiteral("doc_conta_id")).IsNull())
        recusa("doc_conta_id", "Informe a Conta.");
    // Other kinds end here: a "DP" with number and account passes, a "CH" goes on to bank, agency
    // and current account.
    if (tipo != QStringLiteral("CH"))
        return;
    if (vazio("docbancod"))
        recusa("docbancod", "Informe o Banco.");
    if (vazio("docag"))
        recusa("docag", "Informe a Agência.");
    if (vazio("doccc"))
        recusa("doccc", "Informe a Conta Corrente.");
}
