/*
 * Builds the text blocks a DANFE prints under an item and in its additional-information box. For
 * an item, ObterInfAdicionalProduto joins the base text, the approximate taxes and the blocks for
 * vehicles, medicines, lots, weapons and fuel, which collect their lines in a LinhasDetalhe. For
 * the box, MontarInformacoesAdicionais joins the note-level blocks and turns the configured
 * line-break marker into real line breaks as its last step. The note is only read; the public
 * options and the tax percentage mode decide what appears.
 */
#include "documents/nfe/danfe/FisNFeDANFEClass.h"

#include "core/validation/Documentos.h"
#include "documents/core/FisConversao.h"
#include "documents/core/FisDFeUtil.h"
#include "documents/core/nfe_model/FisNFeClasses.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/SysUtils.h"

#include <QList>

namespace {

const QString kDanfeCrLf = QStringLiteral("\r\n");

// A model date-time other than the "not set" serial 0.
bool DanfeDataInformada(const QDateTime &data)
{
    return data.isValid() && data.date() != DataZero();
}

QString DanfeNumero(double valor, int casas)
{
    // Three and four decimals have their own masks and any other count prints two: 1234.5 gives
    // "1.234,500" with 3 and "1.234,50" with 2.
    switch (casas) {
    case 3:
        return FormatarNumeroBR(QStringLiteral(",0.000"), valor);
    case 4:
        return FormatarNumeroBR(QStringLiteral(",0.0000"), valor);
    default:
        return FormatarNumeroBR(QStringLiteral(",0.00"), valor);
    }
}

// Appends label + value + separator when the condition holds.
class LinhasDetalhe
{
public:
    // The text starts with the separator, so a block stands apart from whatever precedes it. With
    // ";" as separator and one chassis line the result is ";CHASSI: X;". If no line passes its
    // condition, the result is still one separator, not an empty string.
    explicit LinhasDetalhe(const QString &separador) : sep_(separador), texto_(separador) {}
    void Linha(bool condicao, const QString &rotulo, const QString &valor = QString())
    {
        // The condition only decides whether the line is added. Callers have already evaluated the
        // value, so their conversions also run for lines that are not printed and must cope with
        // unset data.
        if (condicao)
            texto_ += rotulo + valor + sep_;
    }
    QString Texto() const { return texto_; }

private:
    QString sep_;
    QString texto_;
};

// Joins the referenced documents: each label is written once, before the first of its values.
class JuncaoReferencias
{
public:
    void Adicionar(const QString &rotulo, const QString &valor)
    {
        // Values a and b under "NFe Ref.:" followed by c under "CTe Ref.:" give "NFe Ref.:(a),
        // (b), CTe Ref.:(c)".
        if (texto_.isEmpty())
            texto_ = rotulo + u'(' + valor + u')';
        else if (rotulos_.contains(rotulo))
            texto_ += QStringLiteral(", (") + valor + u')';
        else
            texto_ += QStringLiteral(", ") + rotulo + u'(' + valor + u')';
        if (!rotulos_.contains(rotulo))
            rotulos_.append(rotulo);
    }
    QString Texto() const { return texto_; }

private:
    QString texto_;
    QList<QString> rotulos_; // at most the five labels
};

} // namespace

TFisNFeDANFEClass::TFisNFeDANFEClass(QObject *owner) : TFisDFeDANFeReport(owner) {}

// Leaving the custom mode discards the custom percentage, so going back to ptPersonalizado starts
// from 0 until a new value is set.
void TFisNFeDANFEClass::SetTributosPercentual(TfisPercentualTributos v)
{
    tributosPercentual_ = v;
    if (v != TfisPercentualTributos::ptPersonalizado)
        tributosPercentualPersonalizado_ = 0;
}

void TFisNFeDANFEClass::SetTributosPercentualPersonalizado(double v)
{
    // The mode must be set first: a percentage given while another mode is active is stored as 0,
    // not kept for later.
    tributosPercentualPersonalizado_ =
        tributosPercentual_ == TfisPercentualTributos::ptPersonalizado ? v : 0.0;
}

// Extends the base class text instead of replacing it. ImprimeDetalhamentoEspecifico switches the
// five product blocks as a group; the tax text does not depend on it and follows
// ExibeTotalTributosItem. The blocks that do not apply to the item come back empty, so they can
// simply be concatenated.
QString TFisNFeDANFEClass::ObterInfAdicionalProduto(const TNFe &nfe, int indice)
{
    if (indice < 0 || indice >= nfe.det.Count())
        return QString();
    QString texto =
        TFisDFeDANFeReport::ObterInfAdicionalProduto(nfe, indice) + MontarTributosItem(nfe, indice);
    if (ImprimeDetalhamentoEspecifico)
        texto += MontarDetVeiculos(nfe, indice) + MontarDetMedicamentos(nfe, indice) +
                 MontarDetRastros(nfe, indice) + MontarDetArmamentos(nfe, indice) +
                 MontarDetCombustiveis(nfe, indice);
    return texto;
}

QString TFisNFeDANFEClass::MontarTributosItem(const TNFe &nfe, int indice)
{
    if (!ExibeTotalTributosItem || indice < 0 || indice >= nfe.det.Count())
        return QString();
    const TDetCollectionItem &item = *nfe.det.Items(indice);
    const Currency tributos = item.imposto.vTotTrib;
    if (tributos == Currency())
        return QString();
    QString texto = ObterSeparadorDetalhamentos() + QStringLiteral("Val Aprox Tributos: ") +
                    DanfeNumero(tributos.ToDouble(), 2);
    // The percentage is taken on the product value unless the mode is ptValorNF, which adds
    // freight, other expenses, insurance, IPI and ICMS-ST. With taxes of 30, a product of 100,
    // freight of 10 and IPI of 10, it is 30,00% in the first case and 25,00% in the second. The
    // custom percentage is not used for items.
    Currency base = item.prod.vProd;
    if (tributosPercentual_ == TfisPercentualTributos::ptValorNF)
        base = item.prod.vProd + item.prod.vFrete + item.prod.vOutro + item.prod.vSeg +
               item.imposto.IPI.vIPI + item.imposto.ICMS.vICMSST;
    // A zero base would divide by zero, so the amount is then printed without a percentage.
    if (base != Currency())
        texto += QStringLiteral(" (") +
                 DanfeNumero(tributos.ToDouble() * 100.0 / base.ToDouble(), 2) +
                 QStringLiteral("%)");
    return texto;
}

// Writes one line for each vehicle field selected in DetVeiculos. Only the selection is tested,
// not the value: a selected field that is empty still prints its label, and a zero year prints as
// "0".
QString TFisNFeDANFEClass::MontarDetVeiculos(const TNFe &nfe, int indice)
{
    if (indice < 0 || indice >= nfe.det.Count())
        return QString();
    const TveicProd &v = nfe.det.Items(indice)->prod.veicProd;
    // The chassis tells whether the item is a vehicle; without it the other vehicle fields are
    // ignored.
    if (v.chassi.isEmpty())
        return QString();
    const TDetVeiculos &d = DetVeiculos;
    using enum TDetVeiculo;
    LinhasDetalhe l(ObterSeparadorDetalhamentos());
    l.Linha(d.Contem(dv_tpOp), QStringLiteral("TIPO DA OPERAÇÃO: "),
            ConverteTpOpParaTextoDANFE(v.tpOp));
    l.Linha(d.Contem(dv_chassi), QStringLiteral("CHASSI: "), v.chassi);
    l.Linha(d.Contem(dv_cCor), QStringLiteral("CÓDIGO DA COR: "), v.cCor);
    l.Linha(d.Contem(dv_xCor), QStringLiteral("NOME DA COR: "), v.xCor);
    l.Linha(d.Contem(dv_pot), QStringLiteral("POTÊNCIA DO MOTOR: "), v.pot);
    l.Linha(d.Contem(dv_cilin), QStringLiteral("CILINDRADAS: "), v.cilin);
    l.Linha(d.Contem(dv_pesoL), QStringLiteral("PESO LÍQUIDO: "), v.pesoL);
    l.Linha(d.Contem(dv_pesoB), QStringLiteral("PESO BRUTO: "), v.pesoB);
    l.Linha(d.Contem(dv_nSerie), QStringLiteral("NÚMERO DE SÉRIE: "), v.nSerie);
    l.Linha(d.Contem(dv_tpComb), QStringLiteral("COMBUSTÍVEL: "),
            ConverteTpCombParaTextoDANFE(v.tpComb));
    l.Linha(d.Contem(dv_nMotor), QStringLiteral("NÚMERO DO MOTOR: "), v.nMotor);
    l.Linha(d.Contem(dv_CMT), QStringLiteral("CAP. MÁX. TRAÇÃO: "), v.CMT);
    l.Linha(d.Contem(dv_dist), QStringLiteral("DISTÂNCIA ENTRE EIXOS: "), v.dist);
    l.Linha(d.Contem(dv_anoMod), QStringLiteral("ANO DO MODELO: "), QString::number(v.anoMod));
    l.Linha(d.Contem(dv_anoFab), QStringLiteral("ANO DE FABRICAÇÃO: "), QString::number(v.anoFab));
    l.Linha(d.Contem(dv_tpPint), QStringLiteral("TIPO DE PINTURA: "), v.tpPint);
    l.Linha(d.Contem(dv_tpVeic), QStringLiteral("TIPO DE VEÍCULO: "),
            ConverteTpVeicParaTextoDANFE(v.tpVeic));
    l.Linha(d.Contem(dv_espVeic), QStringLiteral("ESPÉCIE DO VEÍCULO: "),
            ConverteEspVeicParaTextoDANFE(v.espVeic));
    l.Linha(d.Contem(dv_VIN), QStringLiteral("VIN (CHASSI): "), ConverteVINParaTextoDANFE(v.VIN));
    l.Linha(d.Contem(dv_condVeic), QStringLiteral("CONDIÇÃO DO VEÍCULO: "),
            ConverteCondVeicParaTextoDANFE(v.condVeic));
    l.Linha(d.Contem(dv_cMod), QStringLiteral("CÓDIGO MARCA MODELO: "), v.cMod);
    l.Linha(d.Contem(dv_cCorDENATRAN), QStringLiteral("CÓDIGO COR DENATRAN: "),
            ConverteCorDENATRANParaTextoDANFE(v.cCorDENATRAN));
    l.Linha(d.Contem(dv_lota), QStringLiteral("CAPACIDADE MÁXIMA DE LOTAÇÃO: "),
            QString::number(v.lota));
    l.Linha(d.Contem(dv_tpRest), QStringLiteral("RESTRIÇÃO: "),
            ConverteTpRestParaTextoDANFE(v.tpRest));
    return l.Texto();
}

QString TFisNFeDANFEClass::MontarDetMedicamentos(const TNFe &nfe, int indice)
{
    if (indice < 0 || indice >= nfe.det.Count())
        return QString();
    const TMedCollection &lista = nfe.det.Items(indice)->prod.med;
    if (lista.Count() == 0)
        return QString();
    const TDetMedicamentos &d = DetMedicamentos;
    using enum TDetMedicamento;
    // The small tolerance lets a version held as a double count as 4.00 even when it is a hair
    // below it.
    const bool versao4 = nfe.infNFe.versao >= 4.0 - 1e-9;
    LinhasDetalhe l(ObterSeparadorDetalhamentos());
    for (int i = 0; i < lista.Count(); ++i) {
        const TMedCollectionItem &m = *lista.Items(i);
        // From layout 4.00 on, the ANVISA registration replaces the lot, quantity and date lines,
        // and it prints whatever DetMedicamentos selects. Lots kept in the item's rastro list are
        // printed by MontarDetRastros.
        if (versao4) {
            l.Linha(true, QStringLiteral("Registro ANVISA "), m.cProdANVISA);
        } else {
            l.Linha(d.Contem(dm_nLote) && !m.nLote.isEmpty(), QStringLiteral("LOTE: "), m.nLote);
            l.Linha(d.Contem(dm_qLote) && m.qLote != Currency(), QStringLiteral("QTD: "),
                    DanfeNumero(m.qLote.ToDouble(), 3));
            l.Linha(d.Contem(dm_dFab) && DanfeDataInformada(m.dFab), QStringLiteral("FAB: "),
                    DateToStr(m.dFab));
            l.Linha(d.Contem(dm_dVal) && DanfeDataInformada(m.dVal), QStringLiteral("VAL: "),
                    DateToStr(m.dVal));
        }
        // Outside the version branch, so the maximum price can print in both layouts, provided it
        // is selected and above zero.
        l.Linha(d.Contem(dm_vPMC) && m.vPMC > Currency(), QStringLiteral("PMC: R$"),
                DanfeNumero(m.vPMC.ToDouble(), 2));
    }
    return l.Texto();
}

QString TFisNFeDANFEClass::MontarDetArmamentos(const TNFe &nfe, int indice)
{
    if (indice < 0 || indice >= nfe.det.Count())
        return QString();
    const TArmaCollection &lista = nfe.det.Items(indice)->prod.arma;
    if (lista.Count() == 0)
        return QString();
    const TDetArmamentos &d = DetArmamentos;
    using enum TDetArmamento;
    LinhasDetalhe l(ObterSeparadorDetalhamentos());
    // The selected lines repeat for each weapon in list order, with no emptiness test, so a
    // missing serial number still shows its label.
    for (int i = 0; i < lista.Count(); ++i) {
        const TArmaCollectionItem &a = *lista.Items(i);
        l.Linha(d.Contem(da_tpArma), QStringLiteral("TIPO DE ARMA: "),
                ConverteTpArmaParaTextoDANFE(a.tpArma));
        l.Linha(d.Contem(da_nSerie), QStringLiteral("No. SÉRIE ARMA: "), a.nSerie);
        l.Linha(d.Contem(da_nCano), QStringLiteral("No. SÉRIE CANO: "), a.nCano);
        l.Linha(d.Contem(da_descr), QStringLiteral("DESCRIÇÃO ARMA: "), a.descr);
    }
    return l.Texto();
}

QString TFisNFeDANFEClass::MontarDetCombustiveis(const TNFe &nfe, int indice)
{
    if (indice < 0 || indice >= nfe.det.Count())
        return QString();
    const TComb &c = nfe.det.Items(indice)->prod.comb;
    // The ANP product code marks an item as fuel; zero or less leaves out the whole block, pump
    // readings included.
    if (c.cProdANP <= 0)
        return QString();
    const TDetCombustiveis &d = DetCombustiveis;
    using enum TDetCombustivel;
    LinhasDetalhe l(ObterSeparadorDetalhamentos());
    l.Linha(d.Contem(dc_cProdANP), QStringLiteral("CÓD. PRODUTO ANP: "),
            QString::number(c.cProdANP));
    l.Linha(d.Contem(dc_CODIF) && !c.CODIF.isEmpty(), QStringLiteral("AUTORIZAÇÃO/CODIF: "),
            c.CODIF);
    l.Linha(d.Contem(dc_qTemp) && c.qTemp > Currency(),
            QStringLiteral("QTD. FATURADA TEMP. AMBIENTE: "), DanfeNumero(c.qTemp.ToDouble(), 4));
    l.Linha(d.Contem(dc_UFCons), QStringLiteral("UF DE CONSUMO: "), c.UFCons);
    // The CIDE base switches all three CIDE lines: when it is zero, the rate and value stay out
    // even if they are filled and selected.
    const bool cide = c.CIDE.qBCProd > Currency();
    l.Linha(cide && d.Contem(dc_qBCProd), QStringLiteral("BASE DE CÁLCULO CIDE: "),
            DanfeNumero(c.CIDE.qBCProd.ToDouble(), 4));
    l.Linha(cide && d.Contem(dc_vAliqProd), QStringLiteral("ALÍQUOTA CIDE: "),
            DanfeNumero(c.CIDE.vAliqProd.ToDouble(), 4));
    l.Linha(cide && d.Contem(dc_vCIDE), QStringLiteral("VALOR CIDE: "),
            DanfeNumero(c.CIDE.vCIDE.ToDouble(), 2));
    const Tencerrante &e = c.encerrante;
    // The pump readings depend on the nozzle number alone, not on DetCombustiveis. With nozzle 2,
    // pump 0 and tank 0 the block shows "BICO: 2", skips the pump and still prints "TANQUE: 0".
    const bool bico = e.nBico > 0;
    l.Linha(bico, QStringLiteral("ENCERRANTE"));
    l.Linha(bico, QStringLiteral("BICO: "), QString::number(e.nBico));
    l.Linha(bico && e.nBomba > 0, QStringLiteral("BOMBA: "), QString::number(e.nBomba));
    l.Linha(bico, QStringLiteral("TANQUE: "), QString::number(e.nTanque));
    l.Linha(bico, QStringLiteral("NO INÍCIO: "), DanfeNumero(e.vEncIni.ToDouble(), 3));
    l.Linha(bico, QStringLiteral("NO FINAL: "), DanfeNumero(e.vEncFin.ToDouble(), 3));
    return l.Texto();
}

QString TFisNFeDANFEClass::MontarDetRastros(const TNFe &nfe, int indice)
{
    // With nothing selected this returns an empty string, where LinhasDetalhe would have left a
    // lone separator.
    if (DetRastros.Vazio() || indice < 0 || indice >= nfe.det.Count())
        return QString();
    const TRastroCollection &lista = nfe.det.Items(indice)->prod.rastro;
    if (lista.Count() == 0)
        return QString();
    const TDetRastros &d = DetRastros;
    using enum TDetRastro;
    const QString formato = QStringLiteral("dd/mm/yyyy");
    LinhasDetalhe l(ObterSeparadorDetalhamentos());
    for (int i = 0; i < lista.Count(); ++i) {
        const TRastroCollectionItem &r = *lista.Items(i);
        // A lot field needs both its selection and a value, so unset dates, zero quantities and
        // empty codes leave no bare labels.
        l.Linha(d.Contem(dr_nLote) && !r.nLote.isEmpty(), QStringLiteral("LOTE: "), r.nLote);
        l.Linha(d.Contem(dr_qLote) && r.qLote != Currency(), QStringLiteral("QTD: "),
                DanfeNumero(r.qLote.ToDouble(), 3));
        l.Linha(d.Contem(dr_dFab) && DanfeDataInformada(r.dFab), QStringLiteral("FAB: "),
                FormatDateTime(formato, r.dFab));
        l.Linha(d.Contem(dr_dVal) && DanfeDataInformada(r.dVal), QStringLiteral("VAL: "),
                FormatDateTime(formato, r.dVal));
        l.Linha(d.Contem(dr_cAgreg) && !r.cAgreg.isEmpty(), QStringLiteral("C.AGREGAÇÃO: "),
                r.cAgreg);
    }
    return l.Texto();
}

// The result is an amount or a percentage depending on ImprimeDescPorPercentual, so the caller
// must label it to match. As a percentage, a discount of 5 on 2 units at 50 gives 5 * 100 / 100 =
// 5.
double TFisNFeDANFEClass::ValorDescontoItem(double qCom, double vUnCom, double vDesc)
{
    if (!ImprimeDescPorPercentual)
        return vDesc;
    // Quantity and unit price must be positive because their product is the divisor; otherwise the
    // percentage is 0.
    if (vDesc > 0 && vUnCom > 0 && qCom > 0)
        return vDesc * 100.0 / (vUnCom * qCom);
    return 0.0;
}

// Gives the tax share for the whole note, using the same mode as the items. Taxes of 30 on
// products of 200 give 15; a base that is not positive gives 0 instead of dividing. In custom mode
// the arguments are ignored and the stored percentage is returned.
double TFisNFeDANFEClass::PercentualTributos(double totalNota, double totalProdutos,
                                             double totalTributos)
{
    switch (tributosPercentual_) {
    case TfisPercentualTributos::ptValorProdutos:
        return totalProdutos > 0 ? totalTributos * 100.0 / totalProdutos : 0.0;
    case TfisPercentualTributos::ptValorNF:
        return totalNota > 0 ? totalTributos * 100.0 / totalNota : 0.0;
    case TfisPercentualTributos::ptPersonalizado:
        return tributosPercentualPersonalizado_;
    }
    return 0.0;
}

bool TFisNFeDANFEClass::ExibirDescAcrescItem(double valor) const
{
    switch (ImprimeDescAcrescItem) {
    case TfisImprimeDescAcrescItem::idaiSempre:
        return true;
    case TfisImprimeDescAcrescItem::idaiNunca:
        return false;
    case TfisImprimeDescAcrescItem::idaiComValor:
        // A zero or negative value counts as having nothing to show.
        return valor > 0;
    }
    return false;
}

QString TFisNFeDANFEClass::MontarDocReferenciados(const TNFe &nfe)
{
    const TNFrefCollection &lista = nfe.ide.NFref;
    if (!ExibeDadosDocReferenciados || lista.Count() == 0)
        return QString();
    JuncaoReferencias j;
    for (int i = 0; i < lista.Count(); ++i) {
        const TNFrefCollectionItem &r = *lista.Items(i);
        // The tests below are independent, so one list entry may add several references. Each kind
        // is recognised by its own key field: the access key, the ECF model, the issuer's CNPJ or
        // the note number.
        if (!r.refNFe.isEmpty()) {
            // In the 44-digit access key the model follows the state (2), year and month (4) and
            // CNPJ (14), which puts it at zero-based position 20. Keys of models other than 59 and
            // 65 get the NFe label.
            const QString modelo = r.refNFe.mid(20, 2);
            const QString rotulo = modelo == u"59"   ? QStringLiteral("CFe-SAT Ref.:")
                                   : modelo == u"65" ? QStringLiteral("NFCe Ref.:")
                                                     : QStringLiteral("NFe Ref.:");
            j.Adicionar(rotulo, AgruparChaveEmBlocos(r.refNFe));
        }
        if (!r.refCTe.isEmpty())
            j.Adicionar(QStringLiteral("CTe Ref.:"), AgruparChaveEmBlocos(r.refCTe));
        if (r.refECF.mod != TmodRefECF::modRefECFNenhum)
            j.Adicionar(QStringLiteral("ECF Ref.:"), QStringLiteral("modelo: ") +
                                                         ConverteModeloECFParaStr(r.refECF.mod) +
                                                         QStringLiteral(" ECF: ") + r.refECF.nECF +
                                                         QStringLiteral(" COO: ") + r.refECF.nCOO);
        if (!r.refNF.CNPJ.isEmpty())
            j.Adicionar(QStringLiteral("NF Ref.:"),
                        QStringLiteral("série: ") + QString::number(r.refNF.serie) +
                            QStringLiteral(" número: ") + QString::number(r.refNF.nNF) +
                            QStringLiteral(" emit: ") + FormataCPFCNPJ(r.refNF.CNPJ) +
                            QStringLiteral(" modelo: ") + QString::number(r.refNF.mod));
        if (r.refNFP.nNF > 0)
            j.Adicionar(QStringLiteral("NFP Ref.:"),
                        QStringLiteral("série: ") + QString::number(r.refNFP.serie) +
                            QStringLiteral(" número: ") + QString::number(r.refNFP.nNF) +
                            QStringLiteral(" modelo: ") + r.refNFP.mod + QStringLiteral(" emit: ") +
                            FormataCPFCNPJ(r.refNFP.CNPJCPF) + QStringLiteral(" IE: ") +
                            r.refNFP.IE + QStringLiteral(" UF: ") +
                            ConverteCodigoUFParaSigla(r.refNFP.cUF));
    }
    const QString texto = j.Texto();
    // Entries with none of the key fields filled add nothing, and the closing separator is then
    // left out too, so no blank gap appears in the box.
    return texto.isEmpty() ? texto : texto + ObterSeparadorDetalhamentos();
}

// Normal emission prints nothing and DPEC has its own text with start time and reason. Any other
// emission type, including one added later, falls into the general contingency sentence.
QString TFisNFeDANFEClass::MontarDadosContingencia(const TNFe &nfe)
{
    const QString lb = ObterQuebraDeLinha();
    switch (nfe.ide.tpEmis) {
    case TFisTipoEmissao::teNormal:
        return QString();
    case TFisTipoEmissao::teDPEC:
        // A missing start time or reason prints as a single blank, which keeps both labels in
        // place.
        return QStringLiteral("DANFE IMPRESSO EM CONTINGÊNCIA - DPEC REGULARMENTE RECEBIDA PELA "
                              "RECEITA FEDERAL DO BRASIL") +
               lb + QStringLiteral("DATA/HORA INÍCIO: ") +
               (DanfeDataInformada(nfe.ide.dhCont) ? DateTimeToStr(nfe.ide.dhCont)
                                                   : QStringLiteral(" ")) +
               lb + QStringLiteral("MOTIVO CONTINGÊNCIA: ") +
               (nfe.ide.xJust.isEmpty() ? QStringLiteral(" ") : nfe.ide.xJust) + lb;
    default:
        return QStringLiteral(
                   "DANFE EM CONTINGÊNCIA, IMPRESSO EM DECORRÊNCIA DE PROBLEMAS TÉCNICOS") +
               lb;
    }
}

QString TFisNFeDANFEClass::MontarProtocoloAutorizacao(const TNFe &nfe)
{
    const TFisTipoEmissao tipo = nfe.ide.tpEmis;
    // Both conditions must hold: emission as teContingencia or teFSDA, and status 100 in the
    // protocol. Otherwise the box gets no protocol line.
    if ((tipo != TFisTipoEmissao::teContingencia && tipo != TFisTipoEmissao::teFSDA) ||
        nfe.procNFe.cStat != 100)
        return QString();
    // In this mask "mm" is the month and "nn" the minutes.
    return QStringLiteral("PROTOCOLO DE AUTORIZAÇÃO DE USO: ") + nfe.procNFe.nProt + u' ' +
           FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn:ss"), nfe.procNFe.dhRecbto) +
           ObterQuebraDeLinha();
}

QString TFisNFeDANFEClass::MontarInscricaoSuframa(const TNFe &nfe)
{
    if (nfe.dest.ISUF.isEmpty() || !ExibeDadosInscricaoSuframa)
        return QString();
    return QStringLiteral("INSCRIÇÃO SUFRAMA: ") + nfe.dest.ISUF + ObterQuebraDeLinha();
}

QString TFisNFeDANFEClass::MontarPagamentos(const TNFe &nfe)
{
    // Payments go into this box only when the option is eipAdicionais; other settings leave this
    // block empty.
    if (ExibeCampoDePagamento != TfisInformacoesDePagamento::eipAdicionais || nfe.pag.Count() == 0)
        return QString();
    QString texto = QStringLiteral("Pagamento(s): (");
    for (int i = 0; i < nfe.pag.Count(); ++i) {
        const TpagCollectionItem &p = *nfe.pag.Items(i);
        if (i > 0)
            texto += QStringLiteral(", ");
        // Payments of 10 and 5.5 give "Pagamento(s): (A R$10,00, B R$5,50)", where A and B are the
        // descriptions of the payment forms.
        texto += ConverteFormaPagamentoParaDescricao(p.tPag, p.xPag) + QStringLiteral(" R$") +
                 DanfeNumero(p.vPag.ToDouble(), 2);
    }
    return texto + u')' + ObterSeparadorDetalhamentos();
}

QString TFisNFeDANFEClass::MontarInformacoesAdicionais(const TNFe &nfe)
{
    // The order of the calls is the order on paper. The Obter builders are virtual, so a layout
    // that overrides one changes its part of the box here as well. Blocks bring their own closing
    // separator or line break, as nothing is inserted between them.
    QString texto = MontarProtocoloAutorizacao(nfe) + MontarInscricaoSuframa(nfe) +
                    MontarPagamentos(nfe) + MontarDocReferenciados(nfe) +
                    ObterInformacoesComplementares(nfe) + ObterObservacoesFisco(nfe) +
                    ObterProcessosReferenciados(nfe) + ObterObservacoesContribuinte(nfe) +
                    ObterInformacoesFisco(nfe) + MontarDadosContingencia(nfe);
    const QString lb = ObterQuebraDeLinha();
    // Replacing an empty string in a QString would insert a line break around every character,
    // hence the test. The replacement covers the joined text, so markers typed in the note's own
    // fields break lines too: with "|", "A|B" prints on two lines.
    if (!lb.isEmpty())
        texto.replace(lb, kDanfeCrLf, Qt::CaseSensitive);
    return texto;
}
