/*
 * Cleans up the print settings that the document reports share and formats their numbers. The PDF
 * folder and file name are kept apart but can arrive together, so either setter splits a full path
 * and may change both. PathPDF works out the folder on demand from the stored one. Quantities,
 * unit values and rates meet in FormatarPorCasas, which picks a mask and hands it to
 * FormatarNumeroBR.
 */
#include "documents/nfe/danfe/FisDFeReport.h"

#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/MathUtils.h"
#include "platform/rtl/NomeClasse.h"
#include "platform/rtl/SysUtils.h"
#include "platform/system/Paths.h"

#include <QFileInfo>

#include <typeinfo>

namespace {

// A folder with "/" separators and a trailing "/" (empty stays empty).
QString PastaComBarra(const QString &pasta)
{
    QString p = pasta;
    p.replace(u'\\', u'/');
    if (!p.isEmpty() && !p.endsWith(u'/'))
        p += u'/';
    return p;
}

// The mask of n decimals: "0" below 1, else ",0." followed by n zeros.
QString MascaraDeCasas(int casas)
{
    // 3 gives ",0.000". Without decimals the mask also has no thousands comma, so 1234 prints as
    // "1234", not "1.234".
    return casas < 1 ? QStringLiteral("0") : QStringLiteral(",0.") + QString(casas, u'0');
}

} // namespace

QString FormatarNumeroBR(const QString &mascara, double valor)
{
    return FormatFloat(mascara.isEmpty() ? QStringLiteral(",0.00") : mascara, valor,
                       FormatSettings::PtBr());
}

// Sub-components -------------------------------------------------------------------------------

TCasasDecimais::TCasasDecimais(QObject *owner) : TFisComponent(owner)
{
    setObjectName(QStringLiteral("CasasDecimais"));
}

void TCasasDecimais::SetqCom(int v)
{
    qCom_ = qBound(0, v, 4);
}

void TCasasDecimais::SetvUnCom(int v)
{
    vUnCom_ = qBound(0, v, 10);
}

void TCasasDecimais::SetAliquota(int v)
{
    aliquota_ = qBound(0, v, 4);
}

TExpandeLogoMarcaConfig::TExpandeLogoMarcaConfig(QObject *owner) : TFisComponent(owner)
{
    setObjectName(QStringLiteral("ExpandeLogoMarcaConfig"));
}

// Report ---------------------------------------------------------------------------------------

TFisDFeReport::TFisDFeReport(QObject *owner)
    : TFisComponent(owner)
    , Sistema(QStringLiteral("Impresso pelo Orvalek"))
    , expandeLogoMarcaConfig_(new TExpandeLogoMarcaConfig(this))
    , casasDecimais_(new TCasasDecimais(this))
{
}

TFisDFeReport::~TFisDFeReport() = default;

QString TFisDFeReport::ClassName() const
{
    // typeid on a polymorphic object gives the run-time type, but inside a constructor or
    // destructor it gives the class being built or destroyed.
    return NomeClasse(typeid(*this));
}

void TFisDFeReport::SetNomeDocumento(const QString &v)
{
    if (v == nomeDocumento_)
        return;
    QString nome = v.trimmed();
    nome.replace(u'\\', u'/');
    const int barra = nome.lastIndexOf(u'/');
    if (barra >= 0) {
        pathPDF_ = PastaComBarra(nome.left(barra + 1));
        nome = nome.mid(barra + 1);
    }
    // A value ending in a slash, such as "C:/notas/", has already set the folder by now and leaves
    // the stored file name as it was.
    if (nome.isEmpty())
        return;
    if (QFileInfo(nome).suffix().isEmpty())
        nome += QStringLiteral(".pdf");
    nomeDocumento_ = nome;
}

void TFisDFeReport::SetNumCopias(int v)
{
    if (v >= 0)
        numCopias_ = v;
}

QString TFisDFeReport::PathPDF()
{
    QString pasta = pathPDF_.trimmed();
    if (pasta.isEmpty())
        pasta = PastaComBarra(ProgramFolder()) + QStringLiteral("pdf/");
    // The separator goes on a local copy, so repeated calls do not pile up subfolders.
    // PastaComBarra runs again because an override may return a folder without its final slash.
    if (UsaSeparadorPathPDF)
        pasta = PastaComBarra(AplicarSeparadorPathPDF(pasta));
    return pasta;
}

void TFisDFeReport::SetPathPDF(const QString &v)
{
    if (v == pathPDF_)
        return;
    QString pasta = v.trimmed();
    pasta.replace(u'\\', u'/');
    QString arquivo;
    // An extension marks the last segment as a file: "C:\pdf\n1.pdf" is split into "C:/pdf/" and
    // "n1.pdf".
    if (!QFileInfo(pasta).suffix().isEmpty()) {
        const int barra = pasta.lastIndexOf(u'/');
        arquivo = pasta.mid(barra + 1);
        pasta = barra >= 0 ? pasta.left(barra + 1) : QString();
    }
    if (!pasta.isEmpty())
        pathPDF_ = PastaComBarra(pasta);
    // The name holds no slash here, so SetNomeDocumento cannot overwrite the folder stored just
    // above.
    if (!arquivo.isEmpty())
        SetNomeDocumento(arquivo);
}

QString TFisDFeReport::AplicarSeparadorPathPDF(const QString &pasta)
{
    return pasta;
}

QString TFisDFeReport::FormatarQuantidade(double valor, bool forcarDecimais)
{
    // With the default two places 2.5 prints as "2,50", while 5 prints as "5" unless decimals are
    // forced.
    if (Frac(valor) > 0 || forcarDecimais)
        return FormatarPorCasas(casasDecimais_->MaskqCom, casasDecimais_->qCom(), valor);
    return FloatToStr(valor, FormatSettings::PtBr());
}

QString TFisDFeReport::FormatarValorUnitario(double valor)
{
    return FormatarPorCasas(casasDecimais_->MaskvUnCom, casasDecimais_->vUnCom(), valor);
}

QString TFisDFeReport::FormatarAliquota(double valor)
{
    return FormatarPorCasas(casasDecimais_->MaskAliquota, casasDecimais_->Aliquota(), valor);
}

QString TFisDFeReport::FormatarPorCasas(const QString &mascara, int casas, double valor) const
{
    return FormatarNumeroBR(
        casasDecimais_->Formato == TDetFormato::tdetMascara ? mascara : MascaraDeCasas(casas),
        valor);
}
