#pragma once

// TFisNFeDANFEClass: the NF-e layer of the DANFE chain. It holds the NF-e print options and
// builds the texts the DANFE layouts print but do not compose themselves: an item's specific
// details (vehicle, medicine, arms, fuel, batches) and approximate taxes, the item discount as a
// value or a percentage, the referenced documents, the contingency, protocol, SUFRAMA and payment
// lines and the whole additional-information box. It draws nothing; every text comes from the
// note model handed in.

#include "documents/nfe/danfe/FisDFeDANFeReport.h"

#include <cstdint>
#include <initializer_list>

enum class TDetVeiculo : std::uint8_t {
    dv_tpOp,
    dv_chassi,
    dv_cCor,
    dv_xCor,
    dv_pot,
    dv_cilin,
    dv_pesoL,
    dv_pesoB,
    dv_nSerie,
    dv_tpComb,
    dv_nMotor,
    dv_CMT,
    dv_dist,
    dv_anoMod,
    dv_anoFab,
    dv_tpPint,
    dv_tpVeic,
    dv_espVeic,
    dv_VIN,
    dv_condVeic,
    dv_cMod,
    dv_cCorDENATRAN,
    dv_lota,
    dv_tpRest
};
enum class TDetMedicamento : std::uint8_t { dm_nLote, dm_qLote, dm_dFab, dm_dVal, dm_vPMC };
enum class TDetArmamento : std::uint8_t { da_tpArma, da_nSerie, da_nCano, da_descr };
enum class TDetCombustivel : std::uint8_t {
    dc_cProdANP,
    dc_CODIF,
    dc_qTemp,
    dc_UFCons,
    dc_CIDE,
    dc_qBCProd,
    dc_vAliqProd,
    dc_vCIDE
};
enum class TDetRastro : std::uint8_t { dr_nLote, dr_qLote, dr_dFab, dr_dVal, dr_cAgreg };

// A set of detail members stored as a bit mask over the enumeration's value order (bit 0 is the
// first member), so the stored defaults read as the masks the settings files hold.
template <typename E> class TConjuntoDet
{
public:
    constexpr TConjuntoDet() = default;
    constexpr explicit TConjuntoDet(std::uint32_t mascara) : mascara_(mascara) {}
    constexpr TConjuntoDet(std::initializer_list<E> membros)
    {
        for (E m : membros)
            Incluir(m);
    }
    constexpr bool Contem(E m) const { return (mascara_ & Bit(m)) != 0; }
    constexpr void Incluir(E m) { mascara_ |= Bit(m); }
    constexpr void Excluir(E m) { mascara_ &= ~Bit(m); }
    constexpr bool Vazio() const { return mascara_ == 0; }
    constexpr std::uint32_t Mascara() const { return mascara_; }
    constexpr bool operator==(const TConjuntoDet &) const = default;

private:
    static constexpr std::uint32_t Bit(E m) { return std::uint32_t(1) << unsigned(m); }
    std::uint32_t mascara_ = 0;
};

using TDetVeiculos = TConjuntoDet<TDetVeiculo>;
using TDetMedicamentos = TConjuntoDet<TDetMedicamento>;
using TDetArmamentos = TConjuntoDet<TDetArmamento>;
using TDetCombustiveis = TConjuntoDet<TDetCombustivel>;
using TDetRastros = TConjuntoDet<TDetRastro>;

class TFisNFeDANFEClass : public TFisDFeDANFeReport
{
public:
    explicit TFisNFeDANFEClass(QObject *owner = nullptr);

    // Stored defaults of the detail sets.
    static constexpr std::uint32_t DetVeiculosPadrao = 26378;
    static constexpr std::uint32_t DetMedicamentosPadrao = 31;
    static constexpr std::uint32_t DetArmamentosPadrao = 15;
    static constexpr std::uint32_t DetCombustiveisPadrao = 255;
    static constexpr std::uint32_t DetRastrosPadrao = 31;

    TImprimirUnidQtdeValor ImprimeValor = TImprimirUnidQtdeValor::iuComercial;
    bool ImprimeDescPorPercentual = false;
    bool ImprimeDetalhamentoEspecifico = true;
    TfisImprimeDescAcrescItem ImprimeDescAcrescItem = TfisImprimeDescAcrescItem::idaiSempre;
    TPosRecibo PosCanhoto = TPosRecibo::prCabecalho;
    TPosReciboLayout PosCanhotoLayout = TPosReciboLayout::prlPadrao;
    bool ExibeResumoCanhoto = true;
    QString TextoResumoCanhoto;
    bool ExibeCampoFatura = true;
    bool ExibeDadosISSQN = false;
    bool ExibeDadosDocReferenciados = true;
    bool ExibeDadosInscricaoSuframa = true;
    TDetVeiculos DetVeiculos{DetVeiculosPadrao};
    TDetMedicamentos DetMedicamentos{DetMedicamentosPadrao};
    TDetArmamentos DetArmamentos{DetArmamentosPadrao};
    TDetCombustiveis DetCombustiveis{DetCombustiveisPadrao};
    TDetRastros DetRastros{DetRastrosPadrao};
    bool ExpandirDadosAdicionaisAuto = false;
    TfisInformacoesDePagamento ExibeCampoDePagamento = TfisInformacoesDePagamento::eipNunca;
    bool Etiqueta = false;
    bool FormatarNumeroDocumento = true;
    bool ExibeCampoDuplicata = true;
    bool LogoemCima = false;

    // Any base but ptPersonalizado also sets the fixed percentage to 0.
    TfisPercentualTributos TributosPercentual() const { return tributosPercentual_; }
    void SetTributosPercentual(TfisPercentualTributos v);
    // Stored only while TributosPercentual is ptPersonalizado; otherwise 0 is stored.
    double TributosPercentualPersonalizado() const { return tributosPercentualPersonalizado_; }
    void SetTributosPercentualPersonalizado(double v);

    // The inherited text, the approximate taxes, then (with ImprimeDetalhamentoEspecifico) the
    // vehicle, medicine, batch, arms and fuel details in that order.
    QString ObterInfAdicionalProduto(const TNFe &nfe, int indice) override;

    // Item texts: an index outside the items gives an empty text.
    virtual QString MontarDetVeiculos(const TNFe &nfe, int indice);
    virtual QString MontarDetMedicamentos(const TNFe &nfe, int indice);
    virtual QString MontarDetArmamentos(const TNFe &nfe, int indice);
    virtual QString MontarDetCombustiveis(const TNFe &nfe, int indice);
    virtual QString MontarDetRastros(const TNFe &nfe, int indice);
    // vDesc, or with ImprimeDescPorPercentual its percentage of qCom × vUnCom (0 when any of the
    // three is not above 0).
    virtual double ValorDescontoItem(double qCom, double vUnCom, double vDesc);
    virtual QString MontarDocReferenciados(const TNFe &nfe);
    virtual QString MontarDadosContingencia(const TNFe &nfe);
    virtual double PercentualTributos(double totalNota, double totalProdutos, double totalTributos);
    virtual QString MontarTributosItem(const TNFe &nfe, int indice);

    bool ExibirDescAcrescItem(double valor) const;
    QString MontarProtocoloAutorizacao(const TNFe &nfe);
    QString MontarInscricaoSuframa(const TNFe &nfe);
    QString MontarPagamentos(const TNFe &nfe);
    // Protocol, SUFRAMA, payments, referenced documents, the base's complementary information,
    // fiscal and taxpayer observations, processes and fiscal information, then the contingency
    // text; every line-break marker becomes CR LF.
    QString MontarInformacoesAdicionais(const TNFe &nfe);

private:
    TfisPercentualTributos tributosPercentual_ = TfisPercentualTributos::ptValorProdutos;
    double tributosPercentualPersonalizado_ = 0;
};
