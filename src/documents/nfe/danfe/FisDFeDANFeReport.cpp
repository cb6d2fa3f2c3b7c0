/*
 * Ties a report to its note component, answers print calls and builds the texts a printed note
 * shows. The link runs both ways: setting or dropping it here also updates the component, which in
 * turn supplies the line-break marker, the folders and the note list. The print operations throw
 * an exception naming the concrete class, save the cancelled print, which wraps the normal one.
 * The text builders take their data from the note or from plain values, and the report's own
 * settings decide what appears.
 */
#include "documents/nfe/danfe/FisDFeDANFeReport.h"

#include "core/text/Texto.h"
#include "documents/core/FisConversao.h"
#include "documents/core/nfe_model/FisNFeClasses.h"
#include "documents/nfe/component/FisNFe.h"

#include <QDateTime>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// 11 letters and digits as a CPF, 14 as a CNPJ; anything else unchanged.
QString FormatarDocumento(const QString &documento)
{
    // Letters are kept and punctuation dropped, so masked input and a CNPJ with letters work too:
    // "12345678000195" gives "12.345.678/0001-95".
    const QString d = ExtraiAlfanumericosMaiusculos(documento);
    if (d.size() == 11)
        return d.left(3) + u'.' + d.mid(3, 3) + u'.' + d.mid(6, 3) + u'-' + d.mid(9, 2);
    if (d.size() == 14)
        return d.left(2) + u'.' + d.mid(2, 3) + u'.' + d.mid(5, 3) + u'/' + d.mid(8, 4) + u'-' +
               d.mid(12, 2);
    return documento;
}

// "campo: texto" of each entry, the marker between entries, then the marker and a blank.
template <typename TLista> QString ListarObservacoes(const TLista &lista, const QString &quebra)
{
    QString texto;
    for (int i = 0; i < lista.Count(); ++i) {
        const auto *obs = lista.Items(i);
        texto += obs->xCampo + QStringLiteral(": ") + obs->xTexto;
        if (i < lista.Count() - 1)
            texto += quebra;
    }
    // Two entries with the marker "|" give "A: x|B: y| ". An empty list would still give the
    // marker and blank, so callers test the count first.
    return texto + quebra + u' ';
}

} // namespace

TFisDFeDANFeReport::TFisDFeDANFeReport(QObject *owner) : TFisDFeReport(owner) {}

TFisDFeDANFeReport::~TFisDFeDANFeReport()
{
    // The component forgets this DANFE before any part of it is gone.
    if (TFisNFe *nfe = fisNFe_) {
        // Cleared before the component is told, so a call back into this object during SetDANFE
        // finds the link already gone.
        fisNFe_ = nullptr;
        if (nfe->DANFE() == this)
            nfe->SetDANFE(nullptr);
    }
}

// Link ------------------------------------------------------------------------------------------

TFisNFe *TFisDFeDANFeReport::FisNFe() const
{
    return fisNFe_;
}

// Accepts null to unlink. Anything that is not a TFisNFe is refused before the link changes.
void TFisDFeDANFeReport::SetFisNFe(QObject *componente)
{
    // Ends the exchange between the two sides: when the component answers by setting the same link
    // again, nothing is left to do.
    if (componente == static_cast<QObject *>(fisNFe_.data()))
        return;
    auto *novo = dynamic_cast<TFisNFe *>(componente);
    if (componente && !novo)
        throw EFisNFeException(QStringLiteral("FisDANFE.NFE deve ser do tipo TFisNFe"));
    TFisNFe *antigo = fisNFe_;
    // The new link is stored before either component is told, so calls coming back see the final
    // state. The old one is released first, and just if it still points here.
    fisNFe_ = novo;
    if (antigo && antigo->DANFE() == this)
        antigo->SetDANFE(nullptr);
    if (novo && novo->DANFE() != this)
        novo->SetDANFE(this);
}

QString TFisDFeDANFeReport::ObterQuebraDeLinha() const
{
    // Without a component the marker falls back to "|".
    return fisNFe_ ? fisNFe_->Configuracoes().WebServices().QuebradeLinha : QStringLiteral("|");
}

void TFisDFeDANFeReport::SetTipoDANFE(TFisTipoImpressao v)
{
    if (v != tipoDANFE_)
        tipoDANFE_ = v;
}

// Joins the product name, its additional information and its order reference; each of the last two
// is empty when its setting is off or there is no data.
QString TFisDFeDANFeReport::MontarDescricaoProduto(const TNFe &nfe, int indice)
{
    if (indice < 0 || indice >= nfe.det.Count())
        return QString();
    return nfe.det.Items(indice)->prod.xProd + ObterInfAdicionalProduto(nfe, indice) +
           ObterPedidoItemProduto(nfe, indice);
}

// Extends the PDF folder with the parts the settings ask for, taken from the note at IndiceNota.
// Without a component or notes the folder comes back unchanged.
QString TFisDFeDANFeReport::AplicarSeparadorPathPDF(const QString &pasta)
{
    TFisNFe *componente = fisNFe_;
    if (!componente || componente->NotasFiscais().Count() == 0)
        return pasta;
    TFisDFeDANFeReport *danfe = componente->DANFE();
    const QString classe = danfe ? danfe->ClassName() : QString();
    int indice = IndiceNota;
    // These classes count from 1, as NotaFiscal::ImprimirPDF sets it: IndiceNota 3 means list
    // position 2. A value below 1 is raised to 1 and stored, so it stands for the first note. The
    // class looked at is that of the component's DANFE.
    if (classe == u"TFisNFeDANFCEFR" || classe == u"TFisNFeDANFEFR") {
        if (IndiceNota < 1)
            IndiceNota = 1;
        indice = IndiceNota - 1;
    }
    // A position outside the list keeps the folder as it is.
    if (indice < 0 || indice >= componente->NotasFiscais().Count())
        return pasta;
    const TNFe &nfe = componente->NotasFiscais().Items(indice)->NFe();
    TArquivosConfNFe &arquivos = componente->Configuracoes().Arquivos();
    const QDateTime data = arquivos.EmissaoPathNFe ? nfe.ide.dhEmi : QDateTime::currentDateTime();
    QString modelo;
    switch (nfe.ide.mod) {
    // A note without a model yet takes the component's model name; a model other than 0, 55 or 65
    // leaves the name empty.
    case 0:
        modelo = componente->GetNomeModeloDFe();
        break;
    case 55:
        modelo = QStringLiteral("NFe");
        break;
    case 65:
        modelo = QStringLiteral("NFCe");
        break;
    default:
        break;
    }
    // The setting controls just the literal folder; the model name goes to ObterPath in either
    // case.
    const QString literal = arquivos.AdicionarLiteral ? modelo : QString();
    return arquivos.ObterPath(pasta, literal, nfe.emit.CNPJCPF, nfe.emit.IE, data, modelo);
}

// Print entry points ------------------------------------------------------------------------------

void TFisDFeDANFeReport::NaoImplementado(const QString &operacao) const
{
    // ClassName tells which concrete report lacks the operation.
    throw EFisNFeException(operacao + QStringLiteral(" não implementado em: ") + ClassName());
}

void TFisDFeDANFeReport::ImprimirDANFE(const TNFe *)
{
    NaoImplementado(QStringLiteral("ImprimirDANFE"));
}

void TFisDFeDANFeReport::ImprimirDANFECancelado(const TNFe *nfe)
{
    // The flag tells ImprimirDANFE to print the note as cancelled. It is lowered on both ways out,
    // so a failed print does not mark the next one, and the original exception goes on to the
    // caller.
    Cancelada = true;
    try {
        ImprimirDANFE(nfe);
    } catch (...) {
        Cancelada = false;
        throw;
    }
    Cancelada = false;
}

void TFisDFeDANFeReport::ImprimirDANFEResumido(const TNFe *)
{
    NaoImplementado(QStringLiteral("ImprimirDANFEResumido"));
}

void TFisDFeDANFeReport::ImprimirDANFEPDF(const TNFe *)
{
    NaoImplementado(QStringLiteral("ImprimirDANFEPDF"));
}

void TFisDFeDANFeReport::ImprimirDANFEPDFStream(QIODevice *, const TNFe *)
{
    // The stream forms report the same operation name as the file forms.
    NaoImplementado(QStringLiteral("ImprimirDANFEPDF"));
}

void TFisDFeDANFeReport::ImprimirDANFEResumidoPDF(const TNFe *)
{
    NaoImplementado(QStringLiteral("ImprimirDANFEResumidoPDF"));
}

void TFisDFeDANFeReport::ImprimirDANFEResumidoPDFStream(QIODevice *, const TNFe *)
{
    NaoImplementado(QStringLiteral("ImprimirDANFEResumidoPDF"));
}

void TFisDFeDANFeReport::ImprimirEVENTO(const TNFe *)
{
    NaoImplementado(QStringLiteral("ImprimirEVENTO"));
}

void TFisDFeDANFeReport::ImprimirEVENTOPDF(const TNFe *)
{
    NaoImplementado(QStringLiteral("ImprimirEVENTOPDF"));
}

void TFisDFeDANFeReport::ImprimirEVENTOPDFStream(QIODevice *, const TNFe *)
{
    NaoImplementado(QStringLiteral("ImprimirEVENTOPDF"));
}

void TFisDFeDANFeReport::ImprimirINUTILIZACAO(const TNFe *)
{
    NaoImplementado(QStringLiteral("ImprimirINUTILIZACAO"));
}

void TFisDFeDANFeReport::ImprimirINUTILIZACAOPDF(const TNFe *)
{
    NaoImplementado(QStringLiteral("ImprimirINUTILIZACAOPDF"));
}

void TFisDFeDANFeReport::ImprimirINUTILIZACAOPDFStream(QIODevice *, const TNFe *)
{
    NaoImplementado(QStringLiteral("ImprimirINUTILIZACAOPDF"));
}

void TFisDFeDANFeReport::ImprimirCupomVerde(const TNFe *)
{
    NaoImplementado(QStringLiteral("ImprimirCupomVerde"));
}

// Text builders ---------------------------------------------------------------------------------

QString TFisDFeDANFeReport::ObterSeparadorDetalhamentos() const
{
    // Used between the parts of a product description: a line break, or a dash on the same line.
    return QuebraLinhaEmDetalhamentos ? kCrLf : QStringLiteral(" - ");
}

QString TFisDFeDANFeReport::ObterCodigoProdutoImpresso(const QString &cEAN, const QString &cProd)
{
    const QString ean = cEAN.trimmed();
    // "SEM GTIN" is the text a note carries for a product without a bar code, so it counts as no
    // code and the product's own code is printed.
    if (!ImprimeCodigoEan || ean.isEmpty() || ean == u"SEM GTIN")
        return cProd.trimmed();
    return ean;
}

QString TFisDFeDANFeReport::ObterNomeEmitenteImpresso(const QString &xNome, const QString &xFant)
{
    // The trade name needs both the setting and a value; without either the registered name is
    // printed.
    return ImprimeNomeFantasia && !xFant.isEmpty() ? xFant : xNome;
}

QString TFisDFeDANFeReport::FormatarUnidades(const QString &unidade1, const QString &unidade2)
{
    QString texto = unidade1.trimmed();
    // The second unit goes on a second line, where the quantity and unit-price texts put their
    // second value as well, so the columns of a product line up.
    if (!unidade2.trimmed().isEmpty())
        texto += kCrLf + unidade2.trimmed();
    return texto;
}

QString TFisDFeDANFeReport::FormatarQuantidades(double quantidade1, double quantidade2)
{
    QString texto = FormatarQuantidade(quantidade1, true);
    // Zero means there is no second quantity, so no empty second line is printed.
    if (quantidade2 > 0)
        texto += kCrLf + FormatarQuantidade(quantidade2, true);
    return texto;
}

QString TFisDFeDANFeReport::FormatarValoresUnitarios(double valor1, double valor2)
{
    QString texto = FormatarValorUnitario(valor1);
    if (valor2 > 0)
        texto += kCrLf + FormatarValorUnitario(valor2);
    return texto;
}

QString TFisDFeDANFeReport::ObterInformacoesComplementares(const TNFe &nfe)
{
    QString texto = nfe.infAdic.infCpl;
    // Drops one final line break, so a text made of nothing else counts as empty.
    if (texto.endsWith(kCrLf))
        texto.chop(kCrLf.size());
    if (texto.isEmpty())
        return QString();
    const TInfAdic &adic = nfe.infAdic;
    // The marker is added just when some other information follows, to separate it from this text.
    const bool haMais = !adic.infAdFisco.isEmpty() || adic.obsCont.Count() > 0 ||
                        adic.obsFisco.Count() > 0 || adic.procRef.Count() > 0;
    const QString quebra = ObterQuebraDeLinha();
    // No second marker after a text whose last character is the marker.
    if (haMais && texto.right(1) != quebra)
        return texto + quebra;
    return texto;
}

QString TFisDFeDANFeReport::FormatarRotuloCNPJCPF(const QString &documento)
{
    if (documento.isEmpty())
        return QString();
    // Length alone picks the label: 14 letters and digits read as CNPJ, any other length as CPF.
    // The mask is applied separately.
    const QString rotulo = ExtraiAlfanumericosMaiusculos(documento).size() == 14
                               ? QStringLiteral(" CNPJ: ")
                               : QStringLiteral(" CPF: ");
    return rotulo + FormatarDocumento(documento);
}

QString TFisDFeDANFeReport::ObterInfAdicionalProduto(const TNFe &nfe, int indice)
{
    if (ExibeInforAdicProduto != TinfAdcProd::infDescricao || indice < 0 ||
        indice >= nfe.det.Count())
        return QString();
    const QString separador = ObterSeparadorDetalhamentos();
    QString texto = nfe.det.Items(indice)->infAdProd.trimmed();
    const QString quebra = ObterQuebraDeLinha();
    // Qt's replace with an empty search text would insert the separator at every character, so an
    // empty marker skips it.
    if (!quebra.isEmpty())
        texto.replace(quebra, separador, Qt::CaseInsensitive);
    // The leading separator parts this from the product name: "Lote 5|Val 12" becomes " - Lote 5 -
    // Val 12" with the dash separator.
    return texto.isEmpty() ? texto : separador + texto;
}

QString TFisDFeDANFeReport::ObterPedidoItemProduto(const TNFe &nfe, int indice)
{
    if (!ImprimeXPedNItemPed || indice < 0 || indice >= nfe.det.Count())
        return QString();
    const TProd &prod = nfe.det.Items(indice)->prod;
    if (prod.xPed.isEmpty() && prod.nItemPed.isEmpty())
        return QString();
    QString texto =
        QStringLiteral(";N.Pedido = ") + prod.xPed + QStringLiteral("  N.Item = ") + prod.nItemPed;
    // The semicolon in front stands for the separator: order 123, item 4 gives " - N.Pedido = 123
    // N.Item = 4". Semicolons inside the order number are replaced as well.
    texto.replace(u';', ObterSeparadorDetalhamentos());
    return texto;
}

QString TFisDFeDANFeReport::ObterInformacoesFisco(const TNFe &nfe)
{
    return nfe.infAdic.infAdFisco;
}

QString TFisDFeDANFeReport::ObterObservacoesContribuinte(const TNFe &nfe)
{
    // ImprimeInfContr can hide the taxpayer's remarks; the tax authority's remarks below have no
    // such switch.
    if (!ImprimeInfContr || nfe.infAdic.obsCont.Count() == 0)
        return QString();
    return ListarObservacoes(nfe.infAdic.obsCont, ObterQuebraDeLinha());
}

QString TFisDFeDANFeReport::ObterObservacoesFisco(const TNFe &nfe)
{
    if (nfe.infAdic.obsFisco.Count() == 0)
        return QString();
    return ListarObservacoes(nfe.infAdic.obsFisco, ObterQuebraDeLinha());
}

QString TFisDFeDANFeReport::ObterProcessosReferenciados(const TNFe &nfe)
{
    const TprocRefCollection &lista = nfe.infAdic.procRef;
    if (lista.Count() == 0)
        return QString();
    // Same layout as ListarObservacoes, with a marker between entries and a marker and blank at
    // the end.
    const QString quebra = ObterQuebraDeLinha();
    QString texto;
    for (int i = 0; i < lista.Count(); ++i) {
        const TprocRefCollectionItem *proc = lista.Items(i);
        texto += QStringLiteral("PROCESSO OU ATO CONCESSÓRIO Nº: ") + proc->nProc +
                 QStringLiteral(" - ORIGEM: ") + ConverteIndProcParaDescricao(proc->indProc);
        if (i < lista.Count() - 1)
            texto += quebra;
    }
    return texto + quebra + u' ';
}

QString TFisDFeDANFeReport::FormatarValorTotalProduto(double valorProduto, double desconto)
{
    // With ImprimeTotalLiquido, 100.00 less a discount of 10.00 prints as 90,00; otherwise the
    // gross 100,00 is shown.
    return FormatarNumeroBR(QStringLiteral(",0.00"),
                            ImprimeTotalLiquido ? valorProduto - desconto : valorProduto);
}

QString TFisDFeDANFeReport::ObterCSTOuCSOSN(TCRT crt, TCSOSNIcms csosn, TCSTIcms cst)
{
    const bool simples = crt == TCRT::crt1 || crt == TCRT::crt4;
    // These four codes print as CST even for an issuer under crt1 or crt4: crt1 with cst61 gives
    // the CST text, while crt1 with another CST gives the CSOSN.
    const bool excecao = cst == TCSTIcms::cst02 || cst == TCSTIcms::cst15 ||
                         cst == TCSTIcms::cst53 || cst == TCSTIcms::cst61;
    return simples && !excecao ? ConverteCSOSNParaStr(csosn) : ConverteCSTICMSParaStr(cst);
}

QString TFisDFeDANFeReport::FormatarTotalTributosItem(double valor)
{
    // Switched off, the amount prints as a formatted zero, not as an empty text.
    return FormatarNumeroBR(QStringLiteral(",0.00"), ExibeTotalTributosItem ? valor : 0.0);
}
