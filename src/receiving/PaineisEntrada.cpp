/*
 * Checks, stores and shows back what is typed in two groups of editors of the goods-receipt
 * screens, an expense document and an instalment. For a document, Valida completes the editors'
 * text in place and hands back the server's date and time; Grava then reads the same editors into
 * the dataset row and posts it, so what Valida rewrote is what gets stored. JaLancado looks for
 * the typed document in the database, while Localiza looks for it in the open dataset. Carrega and
 * Limpa fill and empty the same editors.
 */
#include "receiving/PaineisEntrada.h"

#include "core/data/ConsultaSQL.h"
#include "core/forms/FormMens.h"
#include "core/text/Texto.h"
#include "core/text/Valores.h"
#include "core/validation/ValidacoesTela.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Edit.h"
#include "receiving/EditoresNF.h"

#include <cmath>

namespace entrada {

// The time is fixed at midnight, so two typed dates compare by day. Text that does not read as
// dd/MM/yyyy after completion gives an invalid QDate and so an invalid QDateTime, which the
// callers test with isValid.
QDateTime DataDigitada(const QString &texto)
{
    return QDateTime(QDate::fromString(CompletaData(texto), QStringLiteral("dd/MM/yyyy")),
                     QTime(0, 0));
}

namespace {

// Empty text fails toInt as well, so it also comes back as 0 and callers cannot tell it from a
// typed 0.
int InteiroOuZeroPainel(const TEdit *e)
{
    bool ok = false;
    const int n = e->Text().trimmed().toInt(&ok);
    return ok ? n : 0;
}

// The result is false on purpose: a check can show its message, focus the editor and refuse in a
// single return.
bool RecusaPainel(const QString &texto, TEdit *edit, int flag = MENS_ADVERTENCIA)
{
    MostraMensagem(texto, flag);
    edit->SetFocus();
    return false;
}

} // namespace

// The checks stop at the first refusal, so the user gets one message at a time. The const covers
// the pointers and not the editors, whose text may already have been rewritten when a later check
// refuses.
bool TEditoresOutroDocumento::Valida(QDateTime &lancamento) const
{
    if (Operacao->Text().trimmed().isEmpty())
        return RecusaPainel(QStringLiteral("Informe a operação da nota fiscal."), Operacao);
    if (Fornecedor->Text().trimmed().isEmpty())
        return RecusaPainel(QStringLiteral("Informe o fornecedor."), Fornecedor);
    if (Numero->Text().trimmed().isEmpty())
        return RecusaPainel(QStringLiteral("Informe o número da nota."), Numero);
    if (Serie->Text().trimmed().isEmpty())
        return RecusaPainel(QStringLiteral("Informe a série da nota fiscal."), Serie);
    for (TEdit *e : {BaseICMS, ValorICMS})
        if (e->Text().trimmed().isEmpty())
            e->SetText(QStringLiteral("0"));
    if (Observacao && Observacao->Text().trimmed().isEmpty())
        Observacao->SetText(
            QStringLiteral("Lancamento automatico ref despesas entrada mercadoria"));
    if (Cobranca->Text().trimmed().isEmpty())
        return RecusaPainel(QStringLiteral("Informe o Tipo de Cobrança."), Cobranca);
    if (Valor->Text().trimmed().isEmpty())
        Valor->SetText(QStringLiteral("0"));
    // The completed text goes back into the editor before it is tested, so the comparisons below
    // and Grava parse the same full date.
    for (TEdit *e : {Emissao, Saida, Vencimento}) {
        e->SetText(CompletaData(e->Text()));
        if (!ValidaData(e->Text()) || !DataDigitada(e->Text()).isValid()) {
            e->SetFocus();
            return false;
        }
    }
    // A refusal above this point leaves the caller's value untouched; one below leaves it set
    // although the result is false.
    lancamento = DataHoraServidor();
    const QDateTime emissao = DataDigitada(Emissao->Text()), saida = DataDigitada(Saida->Text()),
                    vencimento = DataDigitada(Vencimento->Text());
    if (emissao > saida)
        return RecusaPainel(
            QStringLiteral("A data de emissão não pode ser posterior à data de saída."), Emissao);
    // The server's value carries the time of day and the typed date is midnight, so a document
    // issued today passes: 10/05 00:00 is not after 10/05 14:30.
    if (emissao > lancamento)
        return RecusaPainel(
            QStringLiteral("A data de emissão não pode ser posterior à data atual."), Emissao);
    // The question appears just when the due date is before the exit date. Any answer but Yes
    // refuses without moving the focus.
    if (saida > vencimento &&
        MostraMensagem(QStringLiteral("A data de vencimento é anterior à data de saída.\r\nDeseja "
                                      "lançar mesmo assim?"),
                       MENS_CONFIRMACAO) != mrYes)
        return false;
    if (ExtraiValor(Valor->Text()) <= 0)
        return RecusaPainel(
            QStringLiteral("O valor desta nota de despesas deve ser maior que zero!"), Valor,
            MENS_INFORMACAO);
    // Comparing whole cents keeps floating-point noise from refusing equal amounts. ICMS 18.00 on
    // a base of 100.00 compares 1800 with 10000 and passes; two amounts left empty became "0"
    // above and pass too.
    if (std::llround(ExtraiValor(ValorICMS->Text()) * 100) >
        std::llround(ExtraiValor(BaseICMS->Text()) * 100))
        return RecusaPainel(
            QStringLiteral("O valor da base de cálculo deve ser maior que o valor do "
                           "ICMS!"),
            BaseICMS, MENS_INFORMACAO);
    return true;
}

// Columns not assigned here keep what the row already holds, among them nfodnfempparcod, on which
// JaLancado filters.
void TEditoresOutroDocumento::Grava(TQuery *q, const QDateTime &lancamento) const
{
    auto campo = [q](const char *nome) -> TField & {
        return q->FieldByName(QString::fromLatin1(nome));
    };
    try {
        // The conversions that can raise come before the first assignment, so a bad number is
        // reported before any typed value reaches the row.
        const int operacao = InteiroEditor(Operacao, QStringLiteral("Operação"));
        const int fornecedor = InteiroEditor(Fornecedor, QStringLiteral("Fornecedor"));
        const int numero = InteiroEditor(Numero, QStringLiteral("Nota Fiscal"));
        const int cobranca = InteiroEditor(Cobranca, QStringLiteral("Tipo de Cobrança"));
        const double base = ValorEditor(BaseICMS, QStringLiteral("B. Cálc. ICMS"));
        const double icms = ValorEditor(ValorICMS, QStringLiteral("Valor ICMS"));
        const double valor = ValorEditor(Valor, QStringLiteral("Valor Total"));
        campo("nfodopnfcod").SetAsInteger(operacao);
        campo("nfodforparcod").SetAsInteger(fornecedor);
        campo("nfodnum").SetAsInteger(numero);
        campo("nfodtccod").SetAsInteger(cobranca);
        campo("nfodserie").SetAsString(Serie->Text());
        campo("nfoddemi").SetAsDateTime(DataDigitada(Emissao->Text()));
        campo("nfoddsai").SetAsDateTime(DataDigitada(Saida->Text()));
        campo("nfoddvenc").SetAsDateTime(DataDigitada(Vencimento->Text()));
        // An invalid date and time from the caller falls back to the server's current one.
        campo("nfoddlan").SetAsDateTime(lancamento.isValid() ? lancamento : DataHoraServidor());
        campo("nfodbcicms").SetAsFloat(base);
        campo("nfodvicms").SetAsFloat(icms);
        campo("nfodvc").SetAsFloat(valor);
        if (Observacao)
            campo("nfodobs").SetAsString(Observacao->Text());
        q->Post();
    } catch (const Exception &) {
        // Cancelling first takes the dataset out of insert or edit, so a failed post leaves no
        // half-filled row pending when the error reaches the caller.
        q->Cancel();
        throw;
    }
}

// Besides the nfod columns, the query behind q has to supply TCDes for the CobrancaDes editor.
void TEditoresOutroDocumento::Carrega(TQuery *q) const
{
    auto campo = [q](const char *nome) -> TField & {
        return q->FieldByName(QString::fromLatin1(nome));
    };
    // A null date becomes an empty editor instead of a formatted placeholder date.
    const auto data = [&campo](const char *nome) {
        return campo(nome).IsNull()
                   ? QString()
                   : FormatDateTime(QStringLiteral("dd/mm/yyyy"), campo(nome).AsDateTime());
    };
    Fornecedor->SetText(campo("nfodforparcod").AsString());
    Numero->SetText(campo("nfodnum").AsString());
    Serie->SetText(campo("nfodserie").AsString());
    Emissao->SetText(data("nfoddemi"));
    Saida->SetText(data("nfoddsai"));
    BaseICMS->SetText(FormatFloat(QStringLiteral("#0.00"), campo("nfodbcicms").AsFloat()));
    ValorICMS->SetText(FormatFloat(QStringLiteral("#0.00"), campo("nfodvicms").AsFloat()));
    if (Observacao)
        Observacao->SetText(campo("nfodobs").AsString());
    Cobranca->SetText(campo("nfodtccod").AsString());
    CobrancaDes->SetText(campo("TCDes").AsString());
    Valor->SetText(FormatFloat(QStringLiteral("#0.00"), campo("nfodvc").AsFloat()));
    Vencimento->SetText(data("nfoddvenc"));
}

void TEditoresOutroDocumento::Limpa() const
{
    // The null test is there for Observacao, which a screen may lack. The Descricoes loop has no
    // such test, so that list must not hold a null pointer.
    for (TEdit *e : {Operacao, Fornecedor, Numero, Serie, BaseICMS, ValorICMS, Valor, Observacao,
                     Emissao, Saida, Vencimento, Cobranca, CobrancaDes})
        if (e)
            e->Clear();
    for (TEdit *e : Descricoes)
        e->Clear();
}

int TEditoresOutroDocumento::FornecedorDigitado() const
{
    return InteiroOuZeroPainel(Fornecedor);
}

int TEditoresOutroDocumento::NumeroDigitado() const
{
    return InteiroOuZeroPainel(Numero);
}

// The values bind by position: number, series, issuer, company. The series is compared as typed,
// untrimmed, which is also how Grava stores it.
bool TEditoresOutroDocumento::JaLancado(int empresa) const
{
    return ExisteRegistroSQL(
        QStringLiteral("Select nfodnum from nfod where nfodnum=:0 and "
                       "nfodserie=:1 and nfodforparcod=:2 and "
                       "nfodnfempparcod=:3"),
        VarArrayOf({NumeroDigitado(), Serie->Text(), FornecedorDigitado(), empresa}));
}

// A closed dataset gives false before Locate is reached. The values must follow the order of the
// key list, issuer first, unlike the order in JaLancado, and the company takes no part in the
// match.
bool TEditoresOutroDocumento::Localiza(TQuery *q) const
{
    return q->Active() &&
           q->Locate(QStringLiteral("nfodforparcod;nfodnum;nfodserie"),
                     VarArrayOf({FornecedorDigitado(), NumeroDigitado(), Serie->Text()}));
}

bool ValidaValoresParcela(TEdit *cobranca, TEdit *valor, TEdit *vencimento, bool *confirmado)
{
    if (cobranca->Text().trimmed().isEmpty())
        return RecusaPainel(QStringLiteral("Informe o Tipo de Cobrança."), cobranca);
    if (valor->Text().trimmed().isEmpty())
        valor->SetText(QStringLiteral("0"));
    // The amount is read here but judged last, so a past due date is asked about before a zero
    // amount is refused.
    const double v = ExtraiValor(valor->Text());
    vencimento->SetText(CompletaData(vencimento->Text()));
    if (!ValidaData(vencimento->Text()) || !DataDigitada(vencimento->Text()).isValid()) {
        vencimento->SetFocus();
        return false;
    }
    // Comparing the date parts lets an instalment due today pass without a question, whatever the
    // server's time. Without a flag from the caller the question returns on each call.
    if (!(confirmado && *confirmado) &&
        DataHoraServidor().date() > DataDigitada(vencimento->Text()).date()) {
        if (MostraMensagem(QStringLiteral("A data de vencimento é anterior à data atual.\r\nDeseja "
                                          "lançar mesmo assim?"),
                           MENS_CONFIRMACAO) != mrYes) {
            vencimento->SetFocus();
            return false;
        }
        // While the caller keeps this flag set, later calls skip the question, even if the due
        // date has been changed to another past date.
        if (confirmado)
            *confirmado = true;
    }
    if (v > 0)
        return true;
    return RecusaPainel(QStringLiteral("O valor deve ser maior que zero."), valor);
}

} // namespace entrada
