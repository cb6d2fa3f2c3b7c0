/*
 * Supplies the payables side of the renegotiation screen: titles, refused statuses, posting rules,
 * the label proposed for new rows and the way a settlement is opened. The base form drives it
 * through the overrides; PreparaNovaLinha stores a label in modeloParcela_, which ProximaParcela
 * then hands back.
 */
#include "finance/cash/FormRenDocCPag.h"

#include "core/forms/FormMens.h"
#include "finance/receivables/FormBaiRC.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "shell/RegistroTelas.h"

QPointer<TFormRenDocCPag> FormRenDocCPag;

TFormRenDocCPag::TFormRenDocCPag(QWidget *parent) : TFormRenDoc(parent)
{
    setObjectName(QStringLiteral("FormRenDocCPag"));
}

QString TFormRenDocCPag::TituloJanela() const
{
    return QStringLiteral("Renegocição de Títulos a Pagar");
}

QString TFormRenDocCPag::TituloPainel() const
{
    return QStringLiteral("RENEGOCIAÇÃO DE TÍTULOS [v21.08.12.01]");
}

QStringList TFormRenDocCPag::StatusRecusados() const
{
    return {QStringLiteral("RN"), QStringLiteral("BA"), QStringLiteral("EX")};
}

TRegrasRenegociacao TFormRenDocCPag::Regras() const
{
    TRegrasRenegociacao regras;
    regras.RecusaValorEConta = false;
    regras.MoveCredito = false;
    regras.ValorLiquido = false;
    regras.NaturezaMovimento = QStringLiteral("D");
    return regras;
}

void TFormRenDocCPag::PreparaNovaLinha()
{
    QStringList parcelas;
    PercorreDocumentosMarcados([&parcelas](TDataSet &d) {
        parcelas << d.FieldByName(QStringLiteral("docparc")).AsString();
    });
    // A single ticked document passes its label on unchanged, without the leading blank of the
    // joined form.
    if (parcelas.size() == 1) {
        modeloParcela_ = parcelas.first();
        return;
    }
    // " A, B": a blank before each label, a comma after each but the last.
    modeloParcela_.clear();
    // Labels 1/3 and 2/3 first give " 1/3, 2/3,", and the chop below leaves " 1/3, 2/3". With
    // nothing ticked the text is empty and stays so.
    for (const QString &p : parcelas)
        modeloParcela_ += u' ' + p + u',';
    modeloParcela_.chop(1);
}

void TFormRenDocCPag::BaixarSemDocumento()
{
    MostraMensagem(QStringLiteral("Selecione um documento para ser baixado."), MENS_INFORMACAO);
}

void TFormRenDocCPag::AbreBaixa(int parceiro, const QString &numero, const QDate &lancamento)
{
    // An open settlement screen of payables is closed and a new one made for this document.
    if (QPointer<TFormBaiRC> aberta = FormBaiRCPagar) {
        aberta->Close();
        // Closing may already have destroyed the form, so the guarded pointer is tested again
        // before it is used.
        if (aberta && !aberta->isHidden())
            return; // it refused to close
        delete aberta.data();
    }
    TFormRenDoc::AbreBaixa(parceiro, numero, lancamento);
}

TFormRenDocCPag *AbreRenDocCPagPreajustada(int parceiro, const QString &numero,
                                           const QDate &lancamento)
{
    TFormRenDocCPag *f = MostrarForm(FormRenDocCPag);
    // Without a form there is nothing to preset, and the caller receives the null.
    if (f)
        f->Preajusta(parceiro, numero, lancamento);
    return f;
}
