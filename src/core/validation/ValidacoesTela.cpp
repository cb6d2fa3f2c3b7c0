/*
 * Runs checks on typed values and turns their results into a message for the user and a true or
 * false for the caller. The rules themselves come from the document, text, value and printer
 * helpers; this code picks the message and, for a refused document, resets the edit through
 * Recusa.
 */
#include "core/validation/ValidacoesTela.h"

#include "core/forms/FormMens.h"
#include "core/system/ECF.h"
#include "core/text/Texto.h"
#include "core/text/Valores.h"
#include "core/validation/Documentos.h"
#include "platform/db/TField.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Edit.h"

namespace {

void Recusa(TCustomEdit *edit, const QString &mensagem)
{
    MostraMensagem(mensagem, MENS_ADVERTENCIA);
    // Cleared after the message, so the refused text is still in the edit while the user reads
    // why.
    edit->Clear();
    if (edit->CanFocus())
        edit->SetFocus();
}

} // namespace

bool ValidaCPFCNPJEdit(TCustomEdit *edit, QChar tipo)
{
    if (!edit)
        return false;
    const QString t = ExtraiAlfanumericosMaiusculos(edit->Text());
    // Resolves 'A' before the branches below: 11 characters become 'F', 12 or more become 'J'.
    if (tipo == u'A')
        tipo = t.size() < 12 ? u'F' : u'J';
    if (tipo == u'J' && ContemLetra(t)) {
        // Handled ahead of the numeric branch, which would check and punctuate the text as digits.
        if (t.size() == 14)
            return true;
        Recusa(edit, QStringLiteral("Informe CNPJ válido."));
        return false;
    }
    if (tipo == u'F') {
        if (!ValidaCPFCNPJ(t, u'F')) {
            Recusa(edit, QStringLiteral("Informe CPF válido."));
            return false;
        }
        edit->SetText(FormataCPFCNPJ(t));
        return true;
    }
    if (tipo == u'J') {
        if (!ValidaCPFCNPJ(t, u'J')) {
            Recusa(edit, QStringLiteral("Informe CNPJ válido."));
            return false;
        }
        edit->SetText(FormataCPFCNPJ(t));
        return true;
    }
    // A kind other than 'A', 'F' or 'J' fails without a message and leaves the edit as it was.
    return false;
}

void AplicaMascaraCPFCNPJ(TField &campo)
{
    const std::optional<QString> mascara = MascaraCPFCNPJ(campo.Value());
    // No value means no decision, so the field keeps the mask it has.
    if (mascara)
        campo.SetEditMask(*mascara);
}

bool ValidaFormula(const QString &formula, QStringList &itens)
{
    switch (AnalisaFormula(formula, itens)) {
    case SituacaoFormula::Correta:
        return true;
    case SituacaoFormula::Vazia:
        MostraMensagem(MensagemFormulaVazia, MENS_ADVERTENCIA);
        return false;
    case SituacaoFormula::SintaxeIncorreta:
        MostraMensagem(MensagemFormulaIncorreta, MENS_ADVERTENCIA);
        return false;
    }
    return false;
}

bool ValidaData(const QString &texto)
{
    if (DataDigitadaValida(texto))
        return true;
    MostraMensagem(MensagemDataIncorreta, MENS_ADVERTENCIA);
    return false;
}

bool TrataRetornoBematech(int codigo)
{
    const std::optional<MensagemRetornoECF> mensagem = MensagemRetornoBematech(codigo);
    if (!mensagem)
        return true;
    MessageDlg(mensagem->Texto, mensagem->Titulo, mensagem->Icone == 16 ? mtError : mtInformation,
               mbOK, mbOK);
    return false;
}
