#pragma once

// TCTeXmlReader: the XML of one CT-e, CT-e OS, GTV-e or simplified CT-e read into its model
// TCTe, the inverse of TCTeXmlWriter. Reads the bare document or its processed wrapper
// (cteProc, cteOSProc, cteSimpProc, GTVeProc) with the protocol, read first. Elements are found
// by local name, except the few the layout names exactly (CNPJ/CPF, ISUFEmit, gCompraGov,
// pgtoVinc, IBSCBS and everything inside it, qrCodCTe). A group that is absent touches nothing;
// an absent value of a present group stores its empty value. Lists are emptied before they are
// filled, except pass, ObsCont, ObsFisco and pgto, which are appended to (a second read into the
// same model doubles them). Codes of the CT-e's own lists never stop a read (an unknown code
// gives the list's first value); the shared conversions raise on a code outside their table.

#include "documents/core/FisXmlReader.h"
#include "documents/cte/model/CTeClasses.h"

namespace fiscte {

class TCTeXmlReader : public TFisXmlReader
{
public:
    explicit TCTeXmlReader(TCTe *cte = nullptr) : CTe(cte) {}

    bool LerXml() override;

    TCTe *CTe; // not owned

private:
    using TNo = const TFisXmlNode *;

    // Typed reads of the first child of that local name. A whole number is digits only and
    // fits an int; a decimal is plain (sign, digits, separators) within a Currency's range;
    // anything else raises EFisException naming the tag and the value (absent or empty: 0).
    QString Texto(TNo pai, const char *tag);
    int Inteiro(TNo pai, const char *tag);
    double Numero(TNo pai, const char *tag);
    Currency Valor(TNo pai, const char *tag);
    // The decimal of that element (tag names it in the refusal).
    double Decimal(TNo no, const char *tag);
    // An access key (44 digits), a CNPJ (14 characters, the last two digits) or a CPF (11
    // digits), or empty; another length or character raises as above.
    QString Chave(TNo pai, const char *tag);
    QString Cnpj(TNo pai, const char *tag);
    QString Cpf(TNo pai, const char *tag);
    // The party's CNPJ, or its CPF when that is empty, each checked as above (exact names).
    QString CNPJCPF(TNo no);
    QDateTime DataHora(TNo pai, const char *tag);
    QDateTime Hora(TNo pai, const char *tag);
    // Text that must be a whole number: anything else raises EFisException naming the tag.
    int TextoInteiro(TNo pai, const char *tag);
    // A code of the CT-e's own lists: an unknown or absent code gives the first value.
    template <typename E>
    E Codigo(TNo pai, const char *tag, E (*conversor)(bool &, const QString &))
    {
        bool ok = false;
        return conversor(ok, Texto(pai, tag));
    }
    // A shared code read only when its element is present (and not empty).
    template <typename E>
    void CodigoSePresente(TNo pai, const char *tag, E (*conversor)(const QString &), E &destino)
    {
        if (!FilhoLocal(pai, tag))
            return;
        const QString texto = Texto(pai, tag);
        if (!texto.isEmpty())
            destino = conversor(texto);
    }

    void LerProtCTe(TNo protCTe);
    void LerInfCTeSupl(TNo supl);
    void LerAssinatura(TNo signature);

    // Identification, complement and parties.
    void LerIde(TNo ide);
    void LerCompl(TNo compl_);
    void LerEntrega(TNo entrega);
    void LerEmit(TNo emit);
    void LerEndereco(TNo ender, TEndereco &e);
    void LerEnderecoCurto(TNo ender, TEnderEmit &e);
    template <class TParte>
    void LerParte(TNo no, TParte &p, TEndereco &ender, const char *grupoEnder);
    void LerRem(TNo no);
    void LerExped(TNo no);
    void LerReceb(TNo no);
    void LerDest(TNo no);
    void LerToma(TNo no);

    // Small groups of infCte and the GTV-e.
    void LerComplementoAnulacao(TNo inf);
    void LerAutXML(TNo inf);
    void LerInfRespTec(TNo no);
    void LerPgtoVinc(TNo no);
    void LerDetGTV(TNo no);

    // The normal content, its cargo, documents, modals and the simplified CT-e's own groups.
    void LerInfCTeNorm(TNo no);
    void LerInfCarga(TNo no, TInfCarga &c);
    void LerInfDoc(TNo no);
    void LerUnidadesTransp(TNo pai, TinfUnidTranspCollection &lista);
    void LerUnidadesCarga(TNo pai, TinfUnidCargaCollection &lista);
    void LerInfNFe(TNo pai, TInfNFeCollection &lista);
    void LerDocAnt(TNo no);
    void LerCobr(TNo no, TCobr &c);
    void LerInfCteSub(TNo no, TInfCteSub &s);
    void LerRodo(TNo no, TRodo &r);
    void LerRodoOS(TNo no);
    void LerAereo(TNo no, TAereo &a);
    void LerAquav(TNo no, TAquav &a);
    void LerFerrov(TNo no);
    void LerDuto(TNo no);
    void LerMultimodal(TNo no);
    void LerDet(TNo inf);

    // Values and taxes.
    void LerVPrest(TNo no);
    void LerImp(TNo no);
    void LerICMS(TNo no);
    void LerIBSCBS(TNo no);
};

} // namespace fiscte
