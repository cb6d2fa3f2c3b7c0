#pragma once

// TFisDFeDANFeReport: the base of every DANFE print component. It adds to the report base the
// DANFE print options, the two-way link to the NF-e component, the print entry points the
// concrete DANFE overrides (here they raise) and the text builders the layouts use for item
// columns and the additional-information box, each built from the note model handed in.

#include "documents/core/FisConversaoNFe.h"
#include "documents/core/FisDFeConversao.h"
#include "documents/nfe/danfe/FisDFeReport.h"

#include <QPointer>
#include <QString>

class QIODevice;
class TFisNFe;
class TNFe;

enum class TfisTributos : std::uint8_t { trbNenhum, trbNormal, trbSeparadamente };
enum class TinfAdcProd : std::uint8_t { infNenhum, infDescricao, infSeparadamente };

class TFisDFeDANFeReport : public TFisDFeReport
{
public:
    explicit TFisDFeDANFeReport(QObject *owner = nullptr);
    ~TFisDFeDANFeReport() override;

    // The linked NF-e component. Only a TFisNFe is accepted ("FisDANFE.NFE deve ser do tipo
    // TFisNFe", the old link kept); linking either side links both, and freeing either side
    // clears the other's link.
    TFisNFe *FisNFe() const;
    void SetFisNFe(QObject *componente);

    TFisTipoImpressao TipoDANFE() const { return tipoDANFE_; }
    virtual void SetTipoDANFE(TFisTipoImpressao v);
    bool QuebraLinhaEmDetalhamentos = true;
    bool ImprimeTotalLiquido = false;
    TfisTributos ImprimeTributos = TfisTributos::trbNormal;
    bool ExibeICMSDesoneradoComoDesconto = false;
    bool ExibeTotalTributosItem = false;
    TinfAdcProd ExibeInforAdicProduto = TinfAdcProd::infDescricao;
    bool ImprimeCodigoEan = false;
    bool ImprimeInfContr = true;
    bool ImprimeNomeFantasia = false;
    bool ImprimeXPedNItemPed = false;

    // Printed instead of the note's own protocol number and date when not empty.
    QString Protocolo;
    // Set only while ImprimirDANFECancelado runs.
    bool Cancelada = false;

    // The line-break marker of the linked component's configuration, or "|" without one.
    QString ObterQuebraDeLinha() const;
    // xProd followed by the item's additional information and purchase-order reference; empty
    // for an index outside the note's items.
    QString MontarDescricaoProduto(const TNFe &nfe, int indice);

    QString AplicarSeparadorPathPDF(const QString &pasta) override;

    // Print entry points: each raises "<operation> não implementado em: <class>" until a
    // concrete DANFE overrides it.
    virtual void ImprimirDANFE(const TNFe *nfe = nullptr);
    // Cancelada while ImprimirDANFE runs, cleared also when it raises.
    virtual void ImprimirDANFECancelado(const TNFe *nfe = nullptr);
    virtual void ImprimirDANFEResumido(const TNFe *nfe = nullptr);
    virtual void ImprimirDANFEPDF(const TNFe *nfe = nullptr);
    virtual void ImprimirDANFEPDFStream(QIODevice *stream, const TNFe *nfe = nullptr);
    virtual void ImprimirDANFEResumidoPDF(const TNFe *nfe = nullptr);
    virtual void ImprimirDANFEResumidoPDFStream(QIODevice *stream, const TNFe *nfe = nullptr);
    virtual void ImprimirEVENTO(const TNFe *nfe = nullptr);
    virtual void ImprimirEVENTOPDF(const TNFe *nfe = nullptr);
    virtual void ImprimirEVENTOPDFStream(QIODevice *stream, const TNFe *nfe = nullptr);
    virtual void ImprimirINUTILIZACAO(const TNFe *nfe = nullptr);
    virtual void ImprimirINUTILIZACAOPDF(const TNFe *nfe = nullptr);
    virtual void ImprimirINUTILIZACAOPDFStream(QIODevice *stream, const TNFe *nfe = nullptr);
    virtual void ImprimirCupomVerde(const TNFe *nfe = nullptr);

    // Text builders of the layouts.
    virtual QString ObterSeparadorDetalhamentos() const;
    virtual QString ObterCodigoProdutoImpresso(const QString &cEAN, const QString &cProd);
    virtual QString ObterNomeEmitenteImpresso(const QString &xNome, const QString &xFant);
    virtual QString FormatarUnidades(const QString &unidade1, const QString &unidade2);
    virtual QString FormatarQuantidades(double quantidade1, double quantidade2);
    virtual QString FormatarValoresUnitarios(double valor1, double valor2);
    virtual QString ObterInformacoesComplementares(const TNFe &nfe);
    // " CNPJ: " for 14 letters and digits, " CPF: " otherwise, then the formatted document.
    virtual QString FormatarRotuloCNPJCPF(const QString &documento);
    virtual QString ObterInfAdicionalProduto(const TNFe &nfe, int indice);
    virtual QString ObterPedidoItemProduto(const TNFe &nfe, int indice);
    virtual QString ObterInformacoesFisco(const TNFe &nfe);
    virtual QString ObterObservacoesContribuinte(const TNFe &nfe);
    virtual QString ObterObservacoesFisco(const TNFe &nfe);
    virtual QString ObterProcessosReferenciados(const TNFe &nfe);
    virtual QString FormatarValorTotalProduto(double valorProduto, double desconto);
    virtual QString ObterCSTOuCSOSN(TCRT crt, TCSOSNIcms csosn, TCSTIcms cst);
    virtual QString FormatarTotalTributosItem(double valor);

private:
    [[noreturn]] void NaoImplementado(const QString &operacao) const;

    TFisTipoImpressao tipoDANFE_ = TFisTipoImpressao::tiRetrato;
    QPointer<TFisNFe> fisNFe_;
};
