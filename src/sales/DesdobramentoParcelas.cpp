#include "sales/DesdobramentoParcelas.h"

#include "core/data/ConsultaSQL.h"
#include "core/forms/FormMens.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Variant.h"
#include "platform/ui/Dialogs.h"

#include <QDate>

bool ParcelaMarcada(TDataSet &parcelas)
{
    return parcelas.FieldByName(QStringLiteral("check")).AsString().trimmed() == QLatin1String("X");
}

void MarcaParcela(TDataSet &parcelas, bool marca, const QDateTime &pagamento,
                  TParcelasMarcadas &marcadas)
{
    if (ParcelaMarcada(parcelas) == marca)
        return;
    const double valor = parcelas.FieldByName(QStringLiteral("cprpgv")).AsFloat();
    parcelas.Edit();
    if (marca) {
        parcelas.FieldByName(QStringLiteral("check")).SetAsString(QStringLiteral("X"));
        parcelas.FieldByName(QStringLiteral("cprpgdpag")).SetAsDateTime(pagamento);
        marcadas.Total += valor;
        ++marcadas.Quantidade;
    } else {
        parcelas.FieldByName(QStringLiteral("check")).SetAsString(QStringLiteral(" "));
        parcelas.FieldByName(QStringLiteral("cprpgdpag")).Clear();
        marcadas.Total -= valor;
        --marcadas.Quantidade;
    }
    parcelas.Post();
}

void MarcaTodasParcelas(TDataSet &parcelas, bool marca, const QDateTime &pagamento,
                        TParcelasMarcadas &marcadas)
{
    parcelas.DisableControls();
    for (parcelas.First(); !parcelas.Eof(); parcelas.Next())
        MarcaParcela(parcelas, marca, pagamento, marcadas);
    parcelas.First();
    parcelas.EnableControls();
    if (!marca)
        marcadas = {};
}

void BuscaParcelaPorCampo(TDataSet &parcelas, TField &campo)
{
    QString valor;
    if (!InputQuery(QStringLiteral("Busca de Parcelas"),
                    QStringLiteral("Informe (o/a) ") + campo.DisplayLabel() + QStringLiteral("."),
                    valor))
        return;
    if (!parcelas.Locate(campo.FieldName(), valor.trimmed(),
                         TLocateOptions(loCaseInsensitive | loPartialKey)))
        MostraMensagem(QStringLiteral("Parcela não encontrada."), MENS_INFORMACAO);
}

QString TipoDocumentoCobranca(int tipoCobranca)
{
    if (tipoCobranca <= 0)
        return QString();
    return RetornaValorSQL(QStringLiteral("select tctdoc from tc where tccod = :0"), tipoCobranca)
        .AsString()
        .trimmed();
}

TTotaisDocumentos TotaisDocumentos(TDataSet &documentos)
{
    TTotaisDocumentos t;
    if (!documentos.Active())
        return t;
    for (int k = 0; k < documentos.DisplayRowCount(); ++k) {
        TDataSetRowScope linha(documentos, k);
        if (!linha.Valid())
            continue;
        const double valor = documentos.FieldByName(QStringLiteral("docv")).AsFloat();
        const double baixado = documentos.FieldByName(QStringLiteral("docbaicredcli")).AsFloat();
        t.Total +=
            valor - documentos.FieldByName(QStringLiteral("doclanccredcli")).AsFloat() + baixado;
        t.CreditoBaixado += baixado;
        if (TipoDocumentoCobranca(documentos.FieldByName(QStringLiteral("doctccod")).AsInteger()) ==
            QLatin1String("DC")) {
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
    const double credito =
        RetornaValorSQL(QStringLiteral("select clicred from cli where cliparcod = :0"),
                        documentos.FieldByName(QStringLiteral("docdevparcod")).AsInteger())
            .AsFloat();
    return credito - TotaisDocumentos(documentos).CreditoBaixado;
}

void ExigeParcelaPadrao(TDataSet &parcelas)
{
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
    documento.FieldByName(QString::fromLatin1(destino))
        .SetValue(parcela.FieldByName(QString::fromLatin1(origem)).Value());
}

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
    if (!vencimento.IsNull() && vencimento.AsDateTime().date() < QDate(1900, 1, 1)) {
        MostraMensagem(QStringLiteral("Data de Vencimento não pode ser INFERIOR ao ano de 1900."),
                       MENS_ADVERTENCIA);
        throw EAbort();
    }
}

QString RecusaDocumento(TDataSet &d, bool completo)
{
    const auto campo = [&d](const char *nome) -> TField & {
        return d.FieldByName(QString::fromLatin1(nome));
    };
    if (campo("docdvenc").IsNull())
        return QStringLiteral("Informe a data de vencimento.");
    if (campo("doctccod").AsInteger() <= 0)
        return QStringLiteral("Informe o Tipo de Cobrança.");
    if (campo("doc_conta_id").AsInteger() <= 0)
        return QStringLiteral("Informe a Conta.");
    if (completo) {
        if (campo("doc_cc_id").AsInteger() <= 0)
            return QStringLiteral("Informe o Centro de Custo.");
        if (campo("docv").AsFloat() <= 0)
            return QStringLiteral("O valor do Documento deve ser maior que zero.");
    }
    if (campo("docdvenco").IsNull())
        campo("docdvenco").SetValue(campo("docdvenc").Value());
    if (TipoDocumentoCobranca(campo("doctccod").AsInteger()) == QLatin1String("BO") &&
        campo("docnum").AsString().trimmed().isEmpty())
        campo("docnum").SetValue(campo("doc_notafiscal").Value());
    return QString();
}
