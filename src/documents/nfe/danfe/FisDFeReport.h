#pragma once

// TFisDFeReport: the base of every print component of the electronic documents (the DANFE chain
// and the CT-e's DACTE). It holds the settings every document print shares (printer, preview,
// copies, margins, logo, footer texts, PDF folder and file name, scale) and the number formatting
// of quantities, unit values and rates by a decimal-places setting. It draws nothing itself.

#include "documents/core/fis/FisComponent.h"

#include <QString>

enum class TDetFormato : std::uint8_t { tdetInteger, tdetMascara };

// Decimal places and masks of quantities, unit values and rates; a sub-component of the report.
class TCasasDecimais : public TFisComponent
{
public:
    explicit TCasasDecimais(QObject *owner = nullptr);

    TDetFormato Formato = TDetFormato::tdetInteger;
    int qCom() const { return qCom_; }
    void SetqCom(int v); // 0..4
    int vUnCom() const { return vUnCom_; }
    void SetvUnCom(int v); // 0..10
    int Aliquota() const { return aliquota_; }
    void SetAliquota(int v); // 0..4
    QString MaskqCom = QStringLiteral(",0.00");
    QString MaskvUnCom = QStringLiteral(",0.00");
    QString MaskAliquota = QStringLiteral(",0.00");

private:
    int qCom_ = 2;
    int vUnCom_ = 2;
    int aliquota_ = 2;
};

// Placement of a logo expanded over the whole issuer box; a sub-component of the report.
class TExpandeLogoMarcaConfig : public TFisComponent
{
public:
    explicit TExpandeLogoMarcaConfig(QObject *owner = nullptr);

    int Altura = 0;
    int Esquerda = 0;
    int Topo = 0;
    int Largura = 0;
    bool Dimensionar = false;
    bool Esticar = true;
};

class TFisDFeReport : public TFisComponent
{
public:
    explicit TFisDFeReport(QObject *owner = nullptr);
    ~TFisDFeReport() override;

    // The class name of the actual component (the layouts and the messages name it).
    QString ClassName() const;

    QString Impressora;
    // File name (with extension) of the PDF to write. A name holding a folder gives the folder
    // to PathPDF; a name without extension gets ".pdf"; an empty name changes nothing.
    QString NomeDocumento() const { return nomeDocumento_; }
    void SetNomeDocumento(const QString &v);
    int NumCopias() const { return numCopias_; }
    void SetNumCopias(int v); // negative values are ignored
    bool MostraPreview = true;
    bool MostraSetup = false;
    bool MostraStatus = true;
    // The stored folder, else the program folder + "pdf/"; with UsaSeparadorPathPDF, passed
    // through AplicarSeparadorPathPDF. Always ends with "/".
    QString PathPDF();
    // A full file name keeps its folder here and gives its name to NomeDocumento; an empty
    // value changes nothing.
    void SetPathPDF(const QString &v);
    QString ArquivoPDF() const { return arquivoPDF_; }
    bool UsaSeparadorPathPDF = false;
    QString Logo;
    QString Sistema;
    QString Usuario;
    QString Site;
    QString Email;
    double MargemInferior = 8.0;
    double MargemSuperior = 8.0;
    double MargemEsquerda = 6.0;
    double MargemDireita = 5.1;
    bool ExpandeLogoMarca = false;
    TExpandeLogoMarcaConfig &ExpandeLogoMarcaConfig() { return *expandeLogoMarcaConfig_; }
    TCasasDecimais &CasasDecimais() { return *casasDecimais_; }
    bool AlterarEscalaPadrao = false;
    int NovaEscala = 96;

    bool FormularioContinuo = false;
    // The note of the component's note list that a single-note PDF export is about.
    int IndiceNota = 0;

    virtual QString AplicarSeparadorPathPDF(const QString &pasta);
    virtual QString FormatarQuantidade(double valor, bool forcarDecimais = false);
    virtual QString FormatarValorUnitario(double valor);
    virtual QString FormatarAliquota(double valor);

protected:
    void SetArquivoPDF(const QString &v) { arquivoPDF_ = v; }
    // The mask with tdetMascara, else the mask of the number of decimals.
    QString FormatarPorCasas(const QString &mascara, int casas, double valor) const;

private:
    QString nomeDocumento_;
    int numCopias_ = 1;
    QString pathPDF_;
    QString arquivoPDF_;
    TExpandeLogoMarcaConfig *expandeLogoMarcaConfig_; // child of this report
    TCasasDecimais *casasDecimais_;                   // child of this report
};

// Brazilian number formatting of the print layouts: the mask (",0.00" when empty) with ","
// decimal and "." thousands separators.
QString FormatarNumeroBR(const QString &mascara, double valor);
