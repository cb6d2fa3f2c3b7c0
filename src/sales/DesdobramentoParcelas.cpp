/*
 * Marks open instalments in an in-memory list with a running count and total, then fills, totals
 * and checks the documents that replace them. One routine marks a single row and is reused for the
 * whole list, so the caller's count and total move together with the check field. A new document
 * is filled from the current instalment, which has to be marked. Document totals and the client's
 * remaining credit are computed again from the rows on each call, with collection kinds looked up
 * in the database. A refusal comes back as a text, as false after a warning, or as EAbort after a
 * message, depending on the routine.
 */
#include "sales/DesdobramentoParcelas.h"

#include "core/data/ConsultaSQL.h"
#include "core/forms/FormMens.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Variant.h"

#include <QDate>

#include <cmath>

bool ParcelaMarcada(TDataSet &parcelas)
{
    // Unmarking writes a single blank, so the text is trimmed; anything but X, an empty field
    // included, counts as unmarked.
    return parcelas.FieldByName(QStringLiteral("check")).AsString().trimmed() == QLatin1String("X");
}

void MarcaRegistro(TDataSet &lista, bool marca, TCamposMarcacao campos, const QDateTime &data,
                   TParcelasMarcadas &marcadas)
{
    // A row already in the wanted state is left alone, so no value is counted twice: marking all
    // after one manual mark adds only the remaining rows.
    if (ParcelaMarcada(lista) == marca)
        return;
    const double valor = lista.FieldByName(QString::fromLatin1(campos.Valor)).AsFloat();
    // Stays null for a list without a date field, and then neither date branch below runs.
    TField *dataMarcacao =
        campos.Data ? &lista.FieldByName(QString::fromLatin1(campos.Data)) : nullptr;
    lista.Edit();
    lista.FieldByName(QStringLiteral("check"))
        .SetAsString(marca ? QStringLiteral("X") : QStringLiteral(" "));
    if (dataMarcacao && marca)
        dataMarcacao->SetAsDateTime(data);
    else if (dataMarcacao)
        dataMarcacao->Clear();
    // With two marked rows totalling 150.00, unmarking one of 50.00 leaves a count of 1 and a
    // total of 100.00.
    marcadas.Total += marca ? valor : -valor;
    marcadas.Quantidade += marca ? 1 : -1;
    lista.Post();
}

void MarcaTodosRegistros(TDataSet &lista, bool marca, TCamposMarcacao campos, const QDateTime &data,
                         TParcelasMarcadas &marcadas)
{
    lista.DisableControls();
    for (lista.First(); !lista.Eof(); lista.Next())
        MarcaRegistro(lista, marca, campos, data, marcadas);
    lista.First();
    lista.EnableControls();
    // Adding and subtracting doubles can leave a tiny residue, so the total is reset to an exact
    // zero instead of relying on the subtractions.
    if (!marca)
        marcadas = {};
}

void CompletaNumerosParcela(TDataSet &parcela)
{
    // Each number is tested on its own: one already typed stays, and only the blank one takes the
    // invoice text.
    for (const char *campo : {"cprpgnumdoc", "cprdocnum"}) {
        TField &f = parcela.FieldByName(QString::fromLatin1(campo));
        if (f.AsString().trimmed().isEmpty())
            f.SetValue(parcela.FieldByName(QStringLiteral("cpr_notafiscal")).Value());
    }
}

QString TipoDocumentoCobranca(int tipoCobranca)
{
    // A code of 0 or less skips the query; the empty kind returned equals none of the kinds
    // compared here (DC, CH, BO).
    if (tipoCobranca <= 0)
        return QString();
    return RetornaValorSQL(QStringLiteral("select tctdoc from tc where tccod = :0"), tipoCobranca)
        .AsString()
        .trimmed();
}

TTotaisDocumentos TotaisDocumentos(TDataSet &documentos, bool descontaTroco)
{
    TTotaisDocumentos t;
    if (!documentos.Active())
        return t;
    for (int k = 0; k < documentos.DisplayRowCount(); ++k) {
        // The scope makes the field reads below refer to row k for this turn of the loop, and a
        // row it can't reach is left out of the count as well as the sums.
        TDataSetRowScope linha(documentos, k);
        if (!linha.Valid())
            continue;
        const double valor = documentos.FieldByName(QStringLiteral("docv")).AsFloat();
        const double baixado = documentos.FieldByName(QStringLiteral("docbaicredcli")).AsFloat();
        // A document of 100.00 with 30.00 in doclanccredcli and 20.00 in docbaicredcli adds 90.00;
        // with 5.00 of change to deduct it adds 85.00.
        t.Total +=
            valor - documentos.FieldByName(QStringLiteral("doclanccredcli")).AsFloat() + baixado;
        if (descontaTroco)
            t.Total -= documentos.FieldByName(QStringLiteral("doctroco")).AsFloat();
        t.CreditoBaixado += baixado;
        if (TipoDocumentoCobranca(documentos.FieldByName(QStringLiteral("doctccod")).AsInteger()) ==
            QLatin1String("DC")) {
            // The whole docv counts as return credit, without the adjustments made to the total
            // above.
            t.DevolucaoLancada += valor;
            t.TemDevolucao = true;
        }
        ++t.Quantidade;
    }
    return t;
}

double CreditoDisponivelCliente(TDataSet &documentos)
{
    if (!documentos.Active() || documentos.DisplayRowCount() == 0)
        return 0;
    // The balance belongs to the current document's debtor, while the credit subtracted is summed
    // over the list, so the two match when the documents share one debtor. A balance of 200.00
    // with documents using 120.00 and 50.00 leaves 30.00.
    const double credito =
        RetornaValorSQL(QStringLiteral("select clicred from cli where cliparcod = :0"),
                        documentos.FieldByName(QStringLiteral("docdevparcod")).AsInteger())
            .AsFloat();
    return credito - TotaisDocumentos(documentos).CreditoBaixado;
}

// With 0.30 of credit and 0.10 plus 0.20 used, the difference is a tiny negative number that
// rounds to 0 cents and passes; 0.01 too much gives -1 and is refused.
bool ValidaCreditoCliente(TDataSet &documentos, TField &editado)
{
    // Compared in cents: a credit used to the last cent is not refused by a rounding residue.
    if (std::llround(CreditoDisponivelCliente(documentos) * 100.0) >= 0)
        return true;
    MostraMensagem(QStringLiteral("Crédito insuficiente para esse cliente. "), MENS_ADVERTENCIA);
    editado.Clear();
    return false;
}

void ExigeParcelaPadrao(TDataSet &parcelas)
{
    // The list's state is tested before the check field is read, so a closed or empty list gets
    // the same message as an unmarked row.
    if (!parcelas.Active() || parcelas.IsEmpty() || !ParcelaMarcada(parcelas)) {
        MostraMensagem(QStringLiteral("Indique o Parceiro padrão para a renegociação posicionando "
                                      "o cursor no registro desejado."),
                       MENS_INFORMACAO);
        throw EAbort();
    }
}

void CopiaCampoDaParcela(TDataSet &documento, TDataSet &parcela, const char *destino,
                         const char *origem)
{
    // The value travels as a variant, so one helper serves codes, texts and dates alike.
    documento.FieldByName(QString::fromLatin1(destino))
        .SetValue(parcela.FieldByName(QString::fromLatin1(origem)).Value());
}

// Only sets fields: putting the row in insert and posting it stay with the caller. The value docv
// and the collection type doctccod are not set here either, though RecusaDocumento tests the type,
// and the value when `completo`.
void DocumentoDaParcela(TDataSet &documento, TDataSet &parcela, int usuario)
{
    const auto copia = [&](const char *destino, const char *origem) {
        CopiaCampoDaParcela(documento, parcela, destino, origem);
    };
    documento.FieldByName(QStringLiteral("doccod")).SetAsInteger(0);
    documento.FieldByName(QStringLiteral("docsta")).SetAsString(QStringLiteral("LA"));
    copia("docdevparcod", "cprdevparcod");
    copia("docrcaparcod", "cprrcaparcod");
    for (const char *zero : {"docdesc", "docjuros", "docdescb", "docjurosb"})
        documento.FieldByName(QString::fromLatin1(zero)).SetAsFloat(0);
    copia("doc_conta_id", "cpr_conta_id");
    copia("doc_cc_id", "cpr_cc_id");
    copia("doc_cart_codigo", "cpr_cart_codigo");
    copia("doc_notafiscal", "cpr_notafiscal");
    documento.FieldByName(QStringLiteral("docfunparcod")).SetAsInteger(usuario);
    copia("docdvenc", "cprpgdvenc");
    copia("doc_d_competencia", "cprpg_d_competencia");
}

void ValidaVencimentoDocumento(TField &vencimento)
{
    // A null date passes here and is refused later by RecusaDocumento. 31/12/1899 is refused,
    // 01/01/1900 accepted.
    if (!vencimento.IsNull() && vencimento.AsDateTime().date() < QDate(1900, 1, 1)) {
        MostraMensagem(QStringLiteral("Data de Vencimento não pode ser INFERIOR ao ano de 1900."),
                       MENS_ADVERTENCIA);
        throw EAbort();
    }
}

void ConfirmaVencimentoDocumento(TField &vencimento)
{
    const QDate hoje = DataHoraServidor().date();
    // The question is reached only for a filled date before today; today itself passes without
    // asking.
    if (!vencimento.IsNull() && vencimento.AsDateTime().date() < hoje &&
        MostraMensagem(QStringLiteral("Data de Vencimento INFERIOR a data de hoje (") +
                           hoje.toString(QStringLiteral("dd/MM/yyyy")) +
                           QStringLiteral("). Continuar mesmo assim?"),
                       MENS_CONFIRMACAO) != mrYes)
        throw EAbort();
}

// The first failed check ends the routine, and the two fields it may fill are written only after
// all the checks, so a refused document stays as it was typed.
QString RecusaDocumento(TDataSet &d, bool completo, bool cheque)
{
    const auto campo = [&d](const char *nome) -> TField & {
        return d.FieldByName(QString::fromLatin1(nome));
    };
    if (campo("docdvenc").IsNull())
        return QStringLiteral("Informe a data de vencimento.");
    if (campo("doctccod").AsInteger() <= 0)
        return QStringLiteral("Informe o Tipo de Cobrança.");
    if (cheque && TipoDocumentoCobranca(campo("doctccod").AsInteger()) == QLatin1String("CH")) {
        if (campo("docbancod").AsInteger() <= 0)
            return QStringLiteral("Informe o Banco.");
        if (campo("docag").AsString().trimmed().isEmpty())
            return QStringLiteral("Informe a Agência.");
        if (campo("doccc").AsString().trimmed().isEmpty())
            return QStringLiteral("Informe a Conta Corrente.");
        if (campo("docnum").AsString().trimmed().isEmpty())
            return QStringLiteral("Informe o número do cheque.");
    }
    if (campo("doc_conta_id").AsInteger() <= 0)
        return QStringLiteral("Informe a Conta.");
    if (completo) {
        if (campo("doc_cc_id").AsInteger() <= 0)
            return QStringLiteral("Informe o Centro de Custo.");
        if (campo("docv").AsFloat() <= 0)
            return QStringLiteral("O valor do Documento deve ser maior que zero.");
    }
    // Filled only while null, so changing docdvenc later does not alter a docdvenco already set.
    if (campo("docdvenco").IsNull())
        campo("docdvenco").SetValue(campo("docdvenc").Value());
    if (TipoDocumentoCobranca(campo("doctccod").AsInteger()) == QLatin1String("BO") &&
        campo("docnum").AsString().trimmed().isEmpty())
        campo("docnum").SetValue(campo("doc_notafiscal").Value());
    return QString();
}
